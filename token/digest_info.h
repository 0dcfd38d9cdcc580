#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Hash kinds by their length, as the signing requests name them: 32 bytes SHA-256, anything else SHA-1.
enum class HashKind { Sha1, Sha256 };

inline constexpr std::uint32_t kCalgSha1 = 0x8004;    // CALG_SHA1
inline constexpr std::uint32_t kCalgSha256 = 0x800C;  // CALG_SHA_256

HashKind HashKindOfLength(std::size_t length);
std::uint32_t AlgorithmId(HashKind kind);
std::size_t HashLength(HashKind kind);

// The PKCS#1 v1.5 DigestInfo: the DER prefix of the kind followed by the hash as given.
std::string DigestInfo(HashKind kind, std::string_view hash);
