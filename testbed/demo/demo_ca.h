#pragma once

// The demo's one certificate authority: it issued the demo token's certificates, the demo service
// issues from it (kw-test-service --issuing-ca) and its records list them, which shows the program this
// CA by its exact name; the demo's profile set names it as its caName.
namespace demo {

inline constexpr char kDemoCaName[] = "ZEL Demo CA";

}  // namespace demo
