#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testbed/service/tls_server.h"

// The HTTP/1.1 the service speaks: one request per connection, bodies by Content-Length.
namespace testsvc {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;  // in arrival order, names as sent

// The value of the first header of that name (compared without regard to case), or nothing.
std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  std::string method;
  std::string target;
  HttpHeaders headers;
  std::string body;

  std::optional<std::string> Header(std::string_view name) const { return FindHeader(headers, name); }
};

// Nothing when the connection ends early or the request is malformed or too large.
std::optional<HttpRequest> ReadHttpRequest(TlsConnection& connection);

// A whole answer with Content-Length and "Connection: close".
std::string HttpResponse(int status, std::string_view contentType, std::string_view body);

// The start line and headers of an answer whose body of the given length follows.
std::string HttpResponseHead(int status, std::string_view contentType, std::size_t bodyLength);

}  // namespace testsvc
