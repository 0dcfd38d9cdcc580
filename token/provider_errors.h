#pragma once

#include <cstdint>

#include <p11-kit/pkcs11.h>

// The last-error values the key-container layer leaves behind, as the maker's provider reports them.
inline constexpr std::uint32_t kNteBadHash = 0x80090002;         // NTE_BAD_HASH
inline constexpr std::uint32_t kNteBadKey = 0x80090003;          // NTE_BAD_KEY
inline constexpr std::uint32_t kNteBadLen = 0x80090004;          // NTE_BAD_LEN
inline constexpr std::uint32_t kNteNoMemory = 0x8009000E;        // NTE_NO_MEMORY
inline constexpr std::uint32_t kNteBadPublicKey = 0x80090015;    // NTE_BAD_PUBLIC_KEY
inline constexpr std::uint32_t kNteBadKeyset = 0x80090016;       // NTE_BAD_KEYSET
inline constexpr std::uint32_t kNteFail = 0x80090020;            // NTE_FAIL
inline constexpr std::uint32_t kCryptNoKeyProperty = 0x8009200B;  // CRYPT_E_NO_KEY_PROPERTY
inline constexpr std::uint32_t kScardNoSmartcard = 0x8010000C;   // SCARD_E_NO_SMARTCARD
inline constexpr std::uint32_t kScardRemovedCard = 0x80100069;   // SCARD_W_REMOVED_CARD
inline constexpr std::uint32_t kScardWrongChv = 0x8010006B;      // SCARD_W_WRONG_CHV
inline constexpr std::uint32_t kScardChvBlocked = 0x8010006C;    // SCARD_W_CHV_BLOCKED
inline constexpr std::uint32_t kScardCancelledByUser = 0x8010006E;        // SCARD_W_CANCELLED_BY_USER
inline constexpr std::uint32_t kScardCardNotAuthenticated = 0x8010006F;  // SCARD_W_CARD_NOT_AUTHENTICATED

// The provider's error for a failing token call.
std::uint32_t ProviderErrorOf(CK_RV rv);
