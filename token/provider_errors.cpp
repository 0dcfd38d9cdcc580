#include "token/provider_errors.h"

#include "token/p11_session.h"

std::uint32_t ProviderErrorOf(CK_RV rv) {
  if (TokenWasRemoved(rv)) return kScardRemovedCard;
  switch (rv) {
    case CKR_PIN_INCORRECT:
      return kScardWrongChv;
    case CKR_PIN_LOCKED:
      return kScardChvBlocked;
    case CKR_USER_NOT_LOGGED_IN:
      return kScardCardNotAuthenticated;
    case CKR_HOST_MEMORY:
    case CKR_DEVICE_MEMORY:
      return kNteNoMemory;
    default:
      return kNteFail;
  }
}
