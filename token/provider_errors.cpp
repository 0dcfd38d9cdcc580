#include "token/provider_errors.h"

std::uint32_t ProviderErrorOf(CK_RV rv) {
  switch (rv) {
    case CKR_PIN_INCORRECT:
      return kScardWrongChv;
    case CKR_PIN_LOCKED:
      return kScardChvBlocked;
    case CKR_USER_NOT_LOGGED_IN:
      return kScardCardNotAuthenticated;
    case CKR_DEVICE_REMOVED:
    case CKR_TOKEN_NOT_PRESENT:
    case CKR_SESSION_CLOSED:
    case CKR_SESSION_HANDLE_INVALID:
      return kScardRemovedCard;
    case CKR_HOST_MEMORY:
    case CKR_DEVICE_MEMORY:
      return kNteNoMemory;
    default:
      return kNteFail;
  }
}
