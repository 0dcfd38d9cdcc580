#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "ws/service_values.h"

// What the service's world holds between its starts: the certificates it knows with their subscriber
// records and contacts, and the queued requests the holder carried out.
namespace testsvc {

struct WorldCertificate {
  ws::CertificateInfo record;  // serialNumber, thumbprint, certType, certificationId, subjectDn, emailContract
  ws::OptionalText phone;
  ws::OptionalText email;
  // Set for a certificate this service issued: the request it was issued for, and the serial of the
  // certificate that request replaces (none for a new registration).
  std::optional<int> requestId;
  ws::OptionalText replaces;
};

struct WorldState {
  std::vector<WorldCertificate> certificates;  // in the order they became known
  std::set<int> doneRequests;                  // requestIds whose outcome was reported
};

// The state file's content; none when there is no file. Throws std::runtime_error naming the file when
// it cannot be read or does not hold a world.
std::optional<WorldState> ReadWorldState(const std::filesystem::path& path);
void WriteWorldState(const std::filesystem::path& path, const WorldState& state);

}  // namespace testsvc
