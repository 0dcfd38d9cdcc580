#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "testbed/service/certificate_desk.h"
#include "testbed/service/scenario.h"
#include "testbed/service/world_state.h"
#include "ws/operations.h"
#include "ws/service_values.h"

// One world that lasts across the service's starts, kept in a state file: the certificates the service
// knows, with their subscriber records and contacts, and the queued requests carried out. It shapes the
// accepted answers of a scenario, so that what a holder did on one start still holds on the next.
namespace testsvc {

// A certificate issued for one record of a sendCsr.
struct Issuance {
  ws::CertificateRequest request;
  IssuedCertificate certificate;
};

class ServiceWorld {
 public:
  // The world in the state file; without one, a new world of the certificates that the scenario's
  // default answers to getCertificateTypes and getCustomerInfo describe, written out at once. Throws
  // std::runtime_error naming the file when it cannot be read or written.
  ServiceWorld(std::filesystem::path stateFile, const Scenario& scenario);

  // The highest serial number this service has issued in the world (0: none), for the desk to go on
  // after: a certificate issued on a later start never takes the serial of an earlier one.
  unsigned long HighestIssuedSerial() const;

  // Shapes an accepted answer from the world and keeps what the call changed:
  // - getTokenInfo: a queued request carried out is left out; one that names a certificate since
  //   replaced names the certificate that replaced it (serial and thumbprints);
  // - getCustomerInfo, getCertificateTypes: the records of the certificates asked for;
  // - setCustomerInfo: the contacts are kept; setStatusInfo: the requests reported are carried out;
  // - sendCsr: each issued certificate is known, with the subscriber record and contacts of the
  //   certificate it replaces, else those the request carries. It stands for the replaced one once
  //   its request is carried out.
  void Shape(ws::Operation operation, const ws::TokenWsRequest& request, ws::TokenWsResponse& response,
             const std::vector<Issuance>& issued);

 private:
  const WorldCertificate* ReplacementOf(const std::wstring& serial) const;
  void FollowReplacement(ws::CertificateRequest& queued) const;
  void AnswerTokenInfo(ws::TokenWsResponse& response) const;
  void AnswerCustomerInfo(const ws::TokenWsRequest& request, ws::TokenWsResponse& response) const;
  void AnswerCertificateTypes(const ws::TokenWsRequest& request, ws::TokenWsResponse& response) const;
  void KeepContacts(const ws::TokenWsRequest& request);
  void KeepCarriedOut(const ws::TokenWsRequest& request);
  void KeepIssued(const std::vector<Issuance>& issued);
  void Save() const;

  std::filesystem::path m_stateFile;
  mutable std::mutex m_mutex;
  WorldState m_state;
};

}  // namespace testsvc
