#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flows/service_records.h"
#include "ws/service_values.h"

// The main window's two requests on behalf of its pages: the service's records of the token's
// certificates (getCertificateTypes, whose request flows/service_records.h makes) and the certification
// profiles with the provinces (getCertificationProfilesAndCAs). What they send and how their answers
// are kept.

// The profile set the enrolment pages preselect: the first one, replaced by every later one marked
// usedAsDefault, so that the last one so marked wins; none when the answer holds no set.
std::optional<std::size_t> DefaultProfilesIndex(const ws::CertificationProfilesAndCAs& answer);

// Keeps an accepted answer as the main window's profile data: a copy of the whole answer, its provinces
// and its default set, which points into that copy. An answer without any set keeps the default set
// there was. The records are shared and never changed: a new answer replaces the pointers, and a page
// that holds the old ones keeps them whole.
void KeepProfilesAnswer(const ws::CertificationProfilesAndCAs& answer, std::vector<std::wstring>& provinces,
                        std::shared_ptr<const ws::CertificationProfiles>& defaultProfiles,
                        std::shared_ptr<const ws::CertificationProfilesAndCAs>& profilesAndCAs);
