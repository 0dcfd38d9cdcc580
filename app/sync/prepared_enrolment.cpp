#include "app/sync/prepared_enrolment.h"

#include "core/lang_text.h"
#include "core/service_enums.h"

namespace {

constexpr int kEncryptionWithoutKey = 3;

std::optional<KeyBackup> KeyBackupOf(const ws::CertificateRequest& request) {
  if (!request.pkcs8PrivateKey) return std::nullopt;
  KeyBackup backup{*request.pkcs8PrivateKey, request.encryptionId, std::nullopt};
  if (request.encryptionId != kEncryptionWithoutKey) {
    if (!request.encryptionKey) return std::nullopt;
    backup.encryptionKey = *request.encryptionKey;
  }
  return backup;
}

}  // namespace

bool UsableKeySize(int keySize) { return keySize != 0 && keySize % 2 == 0; }

std::optional<PreparedEnrolment> PreparedEnrolmentOf(const ws::CertificateRequest& request, int requestType,
                                                     const std::string& endpoint) {
  if (requestType != ISSUE && requestType != REISSUE) return std::nullopt;
  if (!request.sessionId || !request.subjectDn || !request.certificationProfileId) return std::nullopt;
  if (!UsableKeySize(request.keysize)) return std::nullopt;
  if (requestType == ISSUE && (!request.phoneContract || !request.emailContract)) return std::nullopt;

  PreparedEnrolment values;
  values.requestType = requestType;
  values.endpoint = endpoint;
  values.sessionId = *request.sessionId;
  values.subjectDn = *request.subjectDn;
  values.phone = request.phoneContract.value_or(std::wstring());
  values.email = request.emailContract.value_or(std::wstring());
  values.customerType = request.certType.value_or(std::wstring());
  values.profileName = request.certificationProfileName;
  values.requestId = request.requestId;
  values.profileId = request.certificationProfileId;
  values.keySize = request.keysize;
  values.backupKey = request.backupKeyEnabled;
  if (requestType == REISSUE) {
    values.generateNewKeyPair = request.generateNewKeyPair;
    if (!request.generateNewKeyPair) {
      values.keyBackup = KeyBackupOf(request);
      if (!values.keyBackup) return std::nullopt;
    }
  }
  return values;
}

void RunPreparedEnrolment(TokenSyncHost& host, SyncPages& pages, const PreparedEnrolment& values) {
  // The registration form offers nothing to choose without the provinces and profiles: it is not run.
  if (!host.EnsureCertificationProfiles() && values.requestType == ISSUE) {
    host.ShowMessage(LangText(L"305="), MB_ICONERROR);
    return;
  }
  const EnrolmentOutcome outcome =
      values.requestType == ISSUE ? pages.RunPreparedIssue(values) : pages.RunPreparedReissue(values);
  if (outcome.endCode != IDOK || outcome.sendResult != 0) return;
  host.SetTokenState(kTokenStateReady);
  host.ClearNoCertificate();
}
