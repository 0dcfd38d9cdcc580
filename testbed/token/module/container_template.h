#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <p11-kit/pkcs11.h>

// The container-name attribute never reaches SoftHSM2, which rejects attributes it does not know and can
// leave a half-made object behind when it does; templates are split before they are passed on.
namespace tokenmodule {

inline constexpr CK_ULONG kMaxContainerNameLength = 255;

struct SplitTemplate {
  std::vector<CK_ATTRIBUTE> forwarded;  // the caller's other entries (same buffers)
  std::vector<std::size_t> containerEntries;  // positions of CKA_CONTAINER_NAME in the caller's template

  CK_ATTRIBUTE* ForwardedData() { return forwarded.empty() ? nullptr : forwarded.data(); }
  CK_ULONG ForwardedCount() const { return static_cast<CK_ULONG>(forwarded.size()); }
  bool HasContainerName() const { return !containerEntries.empty(); }
};

// Null with a non-zero count is the caller's fault: CKR_ARGUMENTS_BAD.
CK_RV SplitContainerName(CK_ATTRIBUTE* entries, CK_ULONG count, SplitTemplate& split);

// The name a creating or searching template gives (none when it gives none): CKR_ATTRIBUTE_VALUE_INVALID
// for a value that is null with a length or longer than kMaxContainerNameLength, CKR_TEMPLATE_INCONSISTENT
// for two different names.
CK_RV ContainerNameOf(const CK_ATTRIBUTE* entries, const SplitTemplate& split, std::optional<std::string>& name);

// Copies the forwarded entries' lengths back into the caller's template after a read.
void ReturnForwardedLengths(CK_ATTRIBUTE* entries, const SplitTemplate& split);

}  // namespace tokenmodule
