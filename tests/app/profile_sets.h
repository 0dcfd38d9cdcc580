#pragma once

#include "ws/service_values.h"

// A certification authority's profile set as the service sends it, for the profile tests.
inline ws::CertificationProfiles ProfileSet(const wchar_t* caName, bool usedAsDefault) {
  ws::CertificationProfiles set;
  set.caName = caName;
  set.usedAsDefault = usedAsDefault;
  return set;
}
