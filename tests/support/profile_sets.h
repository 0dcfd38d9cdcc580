#pragma once

#include "ws/service_values.h"

// A certification authority's profile set as the service sends it.
inline ws::CertificationProfiles ProfileSet(const wchar_t* caName, bool usedAsDefault) {
  ws::CertificationProfiles set;
  set.caName = caName;
  set.usedAsDefault = usedAsDefault;
  return set;
}

// An accepted getCertificationProfilesAndCAs answer whose one profile set names the CA: how the service
// names the CA that issues the holder's certificates.
inline ws::TokenWsResponse ProfilesNaming(const wchar_t* caName) {
  ws::TokenWsResponse answer;
  answer.certificationProfilesAndCAs.emplace();
  answer.certificationProfilesAndCAs->certificationProfiles = {ProfileSet(caName, true)};
  answer.certificationProfilesAndCAs->provinces = {L"Hà Nội"};
  return answer;
}
