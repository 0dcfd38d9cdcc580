#include "testbed/token/module/container_template.h"

#include "token/vendor_extensions.h"

namespace tokenmodule {

CK_RV SplitContainerName(CK_ATTRIBUTE* entries, CK_ULONG count, SplitTemplate& split) {
  split = {};
  if (entries == nullptr && count != 0) return CKR_ARGUMENTS_BAD;
  for (CK_ULONG i = 0; i < count; ++i) {
    if (entries[i].type == CKA_CONTAINER_NAME) {
      split.containerEntries.push_back(i);
    } else {
      split.forwarded.push_back(entries[i]);
    }
  }
  return CKR_OK;
}

CK_RV ContainerNameOf(const CK_ATTRIBUTE* entries, const SplitTemplate& split, std::optional<std::string>& name) {
  name.reset();
  for (const std::size_t index : split.containerEntries) {
    const CK_ATTRIBUTE& entry = entries[index];
    if (entry.ulValueLen > kMaxContainerNameLength) return CKR_ATTRIBUTE_VALUE_INVALID;
    if (entry.pValue == nullptr && entry.ulValueLen != 0) return CKR_ATTRIBUTE_VALUE_INVALID;
    std::string value = entry.ulValueLen == 0 ? std::string()
                                              : std::string(static_cast<const char*>(entry.pValue), entry.ulValueLen);
    if (name && *name != value) return CKR_TEMPLATE_INCONSISTENT;
    name = std::move(value);
  }
  return CKR_OK;
}

void ReturnForwardedLengths(CK_ATTRIBUTE* entries, const SplitTemplate& split) {
  std::size_t next = 0;
  for (const CK_ATTRIBUTE& forwarded : split.forwarded) {
    while (entries[next].type == CKA_CONTAINER_NAME) ++next;
    entries[next++].ulValueLen = forwarded.ulValueLen;
  }
}

}  // namespace tokenmodule
