#include "testbed/service/http_message.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace testsvc {
namespace {

constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

bool SameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [headerName, value] : headers) {
    if (SameText(headerName, name)) return value;
  }
  return std::nullopt;
}

std::optional<HttpRequest> ReadHttpRequest(TlsConnection& connection) {
  std::string data;
  std::size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHeadBytes || !connection.Read(data)) return std::nullopt;
  }
  HttpRequest request;
  std::string_view head(data.data(), headEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string_view startLine = head.substr(0, lineEnd);
  const std::size_t firstBlank = startLine.find(' ');
  const std::size_t secondBlank = startLine.find(' ', firstBlank + 1);
  if (firstBlank == std::string_view::npos || secondBlank == std::string_view::npos) return std::nullopt;
  request.method = startLine.substr(0, firstBlank);
  request.target = startLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
  while (lineEnd != std::string_view::npos) {
    head.remove_prefix(lineEnd + 2);
    lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(Trimmed(line.substr(colon + 1))));
  }
  std::size_t length = 0;
  if (const auto contentLength = request.Header("Content-Length")) {
    const auto [end, error] = std::from_chars(contentLength->data(), contentLength->data() + contentLength->size(), length);
    if (error != std::errc() || end != contentLength->data() + contentLength->size() || length > kMaxBodyBytes) {
      return std::nullopt;
    }
  } else if (request.Header("Transfer-Encoding")) {
    return std::nullopt;  // neither the client nor the downloads send chunked requests
  }
  request.body = data.substr(headEnd + 4);
  while (request.body.size() < length) {
    if (!connection.Read(request.body)) return std::nullopt;
  }
  request.body.resize(length);
  return request;
}

std::string HttpResponseHead(int status, std::string_view contentType, std::size_t bodyLength) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
  head += "Server: kw-test-service\r\n";
  if (!contentType.empty()) head += "Content-Type: " + std::string(contentType) + "\r\n";
  head += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head;
}

std::string HttpResponse(int status, std::string_view contentType, std::string_view body) {
  return HttpResponseHead(status, contentType, body.size()).append(body);
}

}  // namespace testsvc
