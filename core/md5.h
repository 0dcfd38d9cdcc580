#pragma once

#include <string>
#include <string_view>

// MD5 digest as lower-case hexadecimal text. A failing step leaves its text in place of the digest
// ("Error acquiring context", "Error creating hash", "Error hashing data", "Error getting hash param").
class Cmd5Capi {
 public:
  virtual ~Cmd5Capi() = default;

  const std::wstring& Digest(std::string_view bytes);

  std::wstring m_digest;
};
