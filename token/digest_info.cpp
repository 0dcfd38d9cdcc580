#include "token/digest_info.h"

namespace {

constexpr std::string_view kSha1Prefix("\x30\x21\x30\x09\x06\x05\x2b\x0e\x03\x02\x1a\x05\x00\x04\x14", 15);
constexpr std::string_view kSha256Prefix(
    "\x30\x31\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20", 19);

}  // namespace

HashKind HashKindOfLength(std::size_t length) { return length == 32 ? HashKind::Sha256 : HashKind::Sha1; }

std::uint32_t AlgorithmId(HashKind kind) { return kind == HashKind::Sha256 ? kCalgSha256 : kCalgSha1; }

std::size_t HashLength(HashKind kind) { return kind == HashKind::Sha256 ? 32 : 20; }

std::string DigestInfo(HashKind kind, std::string_view hash) {
  std::string info(kind == HashKind::Sha256 ? kSha256Prefix : kSha1Prefix);
  info += hash;
  return info;
}
