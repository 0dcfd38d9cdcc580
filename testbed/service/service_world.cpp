/*
 * Keeps a lasting model of certificates across service starts and uses it to rewrite accepted
 * answers. The constructor loads the state file, or seeds a world from the scenario's default
 * getCertificateTypes and getCustomerInfo answers. Shape, under the mutex, dispatches each
 * operation either to read-only answer builders or to Keep functions that change the state and
 * save it at once. Certificates are matched by thumbprint first, then by hex serial ignoring case
 * and leading zeros. Replacement chains built from sendCsr issuances and completed by
 * setStatusInfo let getTokenInfo point queued requests at the newest carried-out certificate.
 */
#include "testbed/service/service_world.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "platform/text_convert.h"

namespace testsvc {
namespace {

// Serial texts compare as numbers written in hex: case and leading zeros aside.
bool SameSerial(std::wstring_view a, std::wstring_view b) {
  // All-zero or empty text becomes empty, so "000" and "" compare equal.
  const auto significant = [](std::wstring_view text) {
    const std::size_t first = text.find_first_not_of(L'0');
    return first == std::wstring_view::npos ? std::wstring_view() : text.substr(first);
  };
  a = significant(a);
  b = significant(b);
  // The four-iterator form also compares lengths: "0a1" equals "A1", but "A1" does not equal
  // "A10".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// An empty first thumbprint never matches; otherwise the serial comparison applies.
bool SameThumbprint(std::wstring_view a, std::wstring_view b) { return !a.empty() && SameSerial(a, b); }

// By its thumbprint when one is given and known, else by its serial.
template <class Certificates>
auto Find(Certificates& certificates, const ws::OptionalText& serial, const ws::OptionalText& thumbprint)
    -> decltype(&certificates.front()) {
  // A given thumbprint that matches nothing falls back to the serial, and certificates without a
  // thumbprint are skipped in the first pass. The first match in list order wins. The serial pass
  // dereferences each stored serial, which relies on every certificate added in this file getting
  // one.
  if (thumbprint) {
    for (auto& known : certificates) {
      if (known.record.thumbprint && SameThumbprint(*thumbprint, *known.record.thumbprint)) return &known;
    }
  }
  if (serial) {
    for (auto& known : certificates) {
      if (SameSerial(*serial, *known.record.serialNumber)) return &known;
    }
  }
  return nullptr;
}

const ws::TokenWsResponse* DefaultResponse(const Scenario& scenario, ws::Operation operation) {
  const auto found = scenario.defaults.find(operation);
  // A Fault or other non-Response default still holds the factory's empty response, so it seeds no
  // records; only WithoutReturn gives null here.
  if (found == scenario.defaults.end() || !found->second.response) return nullptr;
  return &*found->second.response;
}

// The certificates the scenario's default answers describe: getCertificateTypes' records joined with
// getCustomerInfo's contacts by serial number.
WorldState SeedFrom(const Scenario& scenario) {
  WorldState state;
  const auto find = [&state](const ws::OptionalText& serial) { return Find(state.certificates, serial, std::nullopt); };
  if (const ws::TokenWsResponse* types = DefaultResponse(scenario, ws::Operation::GetCertificateTypes)) {
    for (const ws::CertificateInfo& record : types->certificateInfos) {
      // Records without a serial are skipped, and for a duplicate serial the first record is kept.
      if (record.serialNumber && !find(record.serialNumber)) state.certificates.emplace_back().record = record;
    }
  }
  if (const ws::TokenWsResponse* contacts = DefaultResponse(scenario, ws::Operation::GetCustomerInfo)) {
    for (const ws::CustomerInfo& record : contacts->customerInfo) {
      if (!record.serialNumber) continue;
      // Contacts for a serial missing from the types answer still create a certificate holding
      // only its serial and thumbprint.
      WorldCertificate* known = find(record.serialNumber);
      if (!known) {
        known = &state.certificates.emplace_back();
        known->record.serialNumber = record.serialNumber;
        known->record.thumbprint = record.thumbprint;
      }
      // Overwritten even when empty, so for a repeated serial the last contact record wins.
      known->phone = record.phone;
      known->email = record.email;
    }
  }
  return state;
}

}  // namespace

ServiceWorld::ServiceWorld(std::filesystem::path stateFile, const Scenario& scenario)
    : m_stateFile(std::move(stateFile)) {
  // A kept state file wins over the scenario, so changed default answers take effect only once the
  // file is gone.
  if (std::optional<WorldState> kept = ReadWorldState(m_stateFile)) {
    m_state = std::move(*kept);
  } else {
    m_state = SeedFrom(scenario);
    // Saved at once, so the seeded world is on disk even if no call changes it.
    Save();
  }
}

unsigned long ServiceWorld::HighestIssuedSerial() const {
  std::lock_guard lock(m_mutex);
  unsigned long highest = 0;
  for (const WorldCertificate& certificate : m_state.certificates) {
    // Only certificates from KeepIssued carry a requestId, so seeded or contact-made certificates
    // set no bound.
    if (!certificate.requestId) continue;
    try {
      // Parsed as hex, so "1A" counts as 26; invalid_argument and out_of_range from stoul are both
      // caught below.
      highest = std::max(highest, std::stoul(WideToUtf8(*certificate.record.serialNumber), nullptr, 16));
    } catch (const std::exception&) {
      // Not a serial this service wrote: it sets no bound.
    }
  }
  return highest;
}

void ServiceWorld::Shape(ws::Operation operation, const ws::TokenWsRequest& request, ws::TokenWsResponse& response,
                         const std::vector<Issuance>& issued) {
  // One lock covers the whole dispatch, including each Save, so calls are serialised against each
  // other.
  std::lock_guard lock(m_mutex);
  switch (operation) {
    case ws::Operation::GetTokenInfo:
      AnswerTokenInfo(response);
      break;
    case ws::Operation::GetCustomerInfo:
      AnswerCustomerInfo(request, response);
      break;
    case ws::Operation::GetCertificateTypes:
      AnswerCertificateTypes(request, response);
      break;
    case ws::Operation::SetCustomerInfo:
      KeepContacts(request);
      break;
    case ws::Operation::SetStatusInfo:
      KeepCarriedOut(request);
      break;
    case ws::Operation::SendCsr:
      KeepIssued(issued);
      break;
    // Other operations pass the scenario's response through unchanged.
    default:
      break;
  }
}

// The certificate that stands for the one of this serial now: the last issued to replace it whose
// request was carried out, and so on from there; none when it was not replaced.
const WorldCertificate* ServiceWorld::ReplacementOf(const std::wstring& serial) const {
  // Example: A replaced by B whose request is done, and B replaced by C whose request is not,
  // gives B for A.
  const WorldCertificate* current = nullptr;
  std::wstring followed = serial;
  // Each step takes a certificate issued later than the one before, so a chain ends within the list.
  for (std::size_t step = 0; step < m_state.certificates.size(); ++step) {
    // Searches from the newest end, so the last issued carried-out replacement wins. A certificate
    // without a requestId is looked up as 0.
    const auto replacing = std::find_if(m_state.certificates.rbegin(), m_state.certificates.rend(),
                                        [&](const WorldCertificate& known) {
                                          return known.replaces && SameSerial(*known.replaces, followed) &&
                                                 m_state.doneRequests.contains(known.requestId.value_or(0));
                                        });
    // Also stops when the same certificate is found again, such as one naming its own serial as
    // replaced.
    if (replacing == m_state.certificates.rend() || &*replacing == current) break;
    current = &*replacing;
    followed = *current->record.serialNumber;
  }
  return current;
}

void ServiceWorld::FollowReplacement(ws::CertificateRequest& queued) const {
  // An explicit oldSerialNumber wins; otherwise the old certificate is found by thumbprintOldCert,
  // or by thumbprint when that is absent.
  const ws::OptionalText& oldThumbprint = queued.thumbprintOldCert ? queued.thumbprintOldCert : queued.thumbprint;
  ws::OptionalText named = queued.oldSerialNumber;
  if (!named) {
    if (const WorldCertificate* known = Find(m_state.certificates, std::nullopt, oldThumbprint)) {
      named = known->record.serialNumber;
    }
  }
  if (!named) return;
  const WorldCertificate* current = ReplacementOf(*named);
  if (!current) return;
  // Only fields the queued request already carries are rewritten, so its shape stays the same. A
  // replacement without a thumbprint empties those thumbprints.
  if (queued.oldSerialNumber) queued.oldSerialNumber = current->record.serialNumber;
  if (queued.thumbprintOldCert) queued.thumbprintOldCert = current->record.thumbprint;
  if (queued.thumbprint) queued.thumbprint = current->record.thumbprint;
}

void ServiceWorld::AnswerTokenInfo(ws::TokenWsResponse& response) const {
  // Requests reported carried out through setStatusInfo are dropped before the rest are followed.
  std::erase_if(response.certificateRequests, [this](const ws::CertificateRequest& queued) {
    return queued.requestId && m_state.doneRequests.contains(*queued.requestId);
  });
  for (ws::CertificateRequest& queued : response.certificateRequests) FollowReplacement(queued);
}

void ServiceWorld::AnswerCustomerInfo(const ws::TokenWsRequest& request, ws::TokenWsResponse& response) const {
  // The scenario's records are replaced by the world's, and entries the world does not know are
  // left out.
  response.customerInfo.clear();
  for (const ws::CustomerInfo& asked : request.customerInfo) {
    const WorldCertificate* known = Find(m_state.certificates, asked.serialNumber, asked.thumbprint);
    if (!known) continue;
    ws::CustomerInfo record;
    // Echoes the serial as asked, keeping its case and leading zeros.
    record.serialNumber = asked.serialNumber ? asked.serialNumber : known->record.serialNumber;
    record.thumbprint = known->record.thumbprint;
    record.phone = known->phone;
    record.email = known->email;
    response.customerInfo.push_back(std::move(record));
  }
}

void ServiceWorld::AnswerCertificateTypes(const ws::TokenWsRequest& request, ws::TokenWsResponse& response) const {
  // Each asked request yields the stored record as is, so asking twice gives it twice; unknown
  // ones are left out.
  response.certificateInfos.clear();
  for (const ws::CertificateRequest& asked : request.certificateRequests) {
    if (const WorldCertificate* known = Find(m_state.certificates, asked.serialNumber, asked.thumbprint)) {
      response.certificateInfos.push_back(known->record);
    }
  }
}

// A certificate the world did not know yet is known from here on with its contacts.
void ServiceWorld::KeepContacts(const ws::TokenWsRequest& request) {
  for (const ws::CustomerInfo& sent : request.customerInfo) {
    WorldCertificate* known = Find(m_state.certificates, sent.serialNumber, sent.thumbprint);
    if (!known) {
      // An unknown certificate without a serial is skipped, since every stored certificate needs
      // one.
      if (!sent.serialNumber) continue;
      known = &m_state.certificates.emplace_back();
      known->record.serialNumber = sent.serialNumber;
      known->record.thumbprint = sent.thumbprint;
    }
    // Only contacts actually sent overwrite the kept ones.
    if (sent.phone) known->phone = sent.phone;
    if (sent.email) known->email = sent.email;
  }
  Save();
}

void ServiceWorld::KeepCarriedOut(const ws::TokenWsRequest& request) {
  for (const ws::CertificateRequest& reported : request.certificateRequests) {
    // doneRequests is a set, so reporting the same request again changes nothing.
    if (reported.requestId) m_state.doneRequests.insert(*reported.requestId);
  }
  Save();
}

void ServiceWorld::KeepIssued(const std::vector<Issuance>& issued) {
  for (const Issuance& issuance : issued) {
    const ws::CertificateRequest& sent = issuance.request;
    WorldCertificate certificate;
    if (const WorldCertificate* replaced = Find(m_state.certificates, sent.oldSerialNumber, sent.thumbprintOldCert)) {
      // Copies the replaced certificate's record and contacts; serial, thumbprint and requestId
      // are overwritten below.
      certificate = *replaced;
      certificate.replaces = replaced->record.serialNumber;
    } else {
      certificate.record.certType = sent.certType;
      certificate.record.subjectDn = sent.subjectDn;
      certificate.record.emailContract = sent.emailContract;
      certificate.phone = sent.phoneContract;
      certificate.email = sent.emailContract;
      // With no known predecessor the named old serial is still kept, so a chain can start from a
      // serial the world never saw.
      certificate.replaces = sent.oldSerialNumber;
    }
    certificate.record.serialNumber = Utf8ToWide(issuance.certificate.serialHex);
    certificate.record.thumbprint = Utf8ToWide(issuance.certificate.thumbprint);
    certificate.requestId = issuance.certificate.requestId;
    // Appended in issue order, which ReplacementOf's newest-first search relies on.
    m_state.certificates.push_back(std::move(certificate));
  }
  Save();
}

// Each Keep step calls this before Shape returns, while the lock is held.
void ServiceWorld::Save() const { WriteWorldState(m_stateFile, m_state); }

}  // namespace testsvc
