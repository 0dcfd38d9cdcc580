#include "app/sync/sync_page_runner.h"

#include "pages/certs/confirm_cert_info.h"
#include "pages/enrol/re_issue_cert.h"
#include "pages/enrol/reg_cert.h"
#include "pages/renewal/auto_renew.h"
#include "pages/renewal/confirm_req.h"
#include "pages/subscriber/cus_info.h"
#include "ui/ui_bridge.h"

namespace {

template <class Value>
void SetWhenPresent(Value& member, const std::optional<Value>& value) {
  if (value) member = *value;
}

// The prepared request into an enrolment form, as a prepared run starts.
void PrepareForm(CEnrolmentForm& form, const PreparedEnrolment& values, const EnrolmentProfiles& profiles) {
  form.m_nLastResponseCode = 0;
  form.m_bPreparedRequest = true;
  for (std::wstring* field : {&form.m_strField1, &form.m_strField2, &form.m_strField3, &form.m_strField4,
                              &form.m_strField5, &form.m_strField6, &form.m_strField7, &form.m_strField8,
                              &form.m_strField9, &form.m_strProvince}) {
    field->clear();
  }
  form.m_strSessionId = values.sessionId;
  form.m_strSubjectDn = values.subjectDn;
  form.m_strPhoneContract = values.phone;
  form.m_strEmailContract = values.email;
  form.m_strWsUrl = values.endpoint;
  form.m_nRequestId = values.requestId;
  form.m_nRequestType = values.requestType;
  form.m_strCertType = values.customerType;
  form.m_nProfileId = values.profileId;
  // Without a name the profile is found by its id, never by an earlier run's name.
  form.m_strProfileName = values.profileName.value_or(std::wstring());
  form.m_nKeySize = values.keySize;
  form.m_bBackupKeyEnabled = values.backupKey;
  form.m_pProfilesAndCAs = profiles.profilesAndCAs;
  form.m_pCaProfiles = profiles.defaultProfiles;
  form.m_provinces = profiles.provinces;
}

}  // namespace

SyncPageRunner::SyncPageRunner(Pages pages, std::function<EnrolmentProfiles()> profiles)
    : m_pages(pages), m_profiles(std::move(profiles)) {}

int SyncPageRunner::RunCertificateConfirmation(const CertificateConfirmation& values) {
  return ui::RunOnUiAndWait([&] {
    CConfirmCertInfo& page = m_pages.confirmCertInfo;
    page.m_nRequestType = values.requestType;
    page.m_strCustomerType = values.customerType;
    page.m_strCertificate = values.certificate;
    return page.DoModal();
  });
}

int SyncPageRunner::RunContactPrompt(const ContactPrompt& values) {
  return ui::RunOnUiAndWait([&] {
    CCusInfo& page = m_pages.cusInfo;
    page.m_strWsUrl = values.endpoint;
    page.m_bContactRequired = true;
    page.m_certificateInfos = values.certificateInfos;
    page.m_strTokenSerial = values.tokenSerial;
    return page.DoModal();
  });
}

EnrolmentOutcome SyncPageRunner::RunPreparedIssue(const PreparedEnrolment& values) {
  return ui::RunOnUiAndWait([&] {
    CRegCert& page = m_pages.regCert;
    PrepareForm(page, values, m_profiles());
    const EnrolmentOutcome outcome{page.DoModal(), page.m_nLastResponseCode};
    page.m_bPreparedRequest = false;
    return outcome;
  });
}

EnrolmentOutcome SyncPageRunner::RunPreparedReissue(const PreparedEnrolment& values) {
  return ui::RunOnUiAndWait([&] {
    CReIssueCert& page = m_pages.reIssueCert;
    PrepareForm(page, values, m_profiles());
    page.m_bGenerateNewKeyPair = values.generateNewKeyPair;
    if (values.keyBackup) {
      page.m_strKeyBackup = values.keyBackup->pkcs8PrivateKey;
      page.m_nEncryptionId = values.keyBackup->encryptionId;
      SetWhenPresent(page.m_strEncryptionKey, values.keyBackup->encryptionKey);
    }
    const EnrolmentOutcome outcome{page.DoModal(), page.m_nLastResponseCode};
    page.m_bPreparedRequest = true;  // the re-issue form stays in its prepared mode
    return outcome;
  });
}

int SyncPageRunner::RunPreparedRenewal(const PreparedRenewal& values) {
  return ui::RunOnUiAndWait([&] {
    CConfirmReq& page = m_pages.confirmReq;
    // Every member comes from this request: what it lacks is empty, never an earlier request's.
    page.m_strSessionId = values.sessionId;
    page.m_nRequestType = values.requestType;
    page.m_requestId = values.requestId;
    page.m_profileId = values.profileId;
    page.m_strCertType = values.customerType;
    page.m_strProfileName = values.profileName.value_or(std::wstring());
    page.m_strOldThumbprint = values.thumbprintOldCert.value_or(std::wstring());
    page.m_strSubjectDn = values.subjectDn;
    page.m_strOldSerial = values.oldSerialNumber;
    page.m_serviceCas = values.serviceCas;
    page.m_bNewKeyPair = values.generateNewKeyPair;
    page.m_bDeleteOldCert = values.deleteOldCert;
    page.m_nKeySize = values.keySize;
    page.m_bBackupKey = values.backupKey;
    page.m_strHashList = values.hashList;
    page.m_strWsUrl = values.endpoint;
    page.m_strEmail = values.email.value_or(std::wstring());
    page.m_strPhone = values.phone.value_or(std::wstring());
    return page.DoModal();
  });
}

int SyncPageRunner::RunCompensation(const CompensationRenewal& values) {
  return ui::RunOnUiAndWait([&] {
    CAutoRenew& page = m_pages.autoRenew;
    page.m_strMessage = values.message;
    page.m_strOldSerial = values.oldSerialNumber;
    page.m_strThumbprint = values.thumbprint;
    page.m_serviceCas = values.serviceCas;
    page.m_strSessionId = values.sessionId;
    page.m_strWsUrl = values.endpoint;
    page.m_requestId = values.requestId;
    page.m_profileId = values.profileId;
    page.m_bNewKeyPair = values.generateNewKeyPair;
    page.m_bDeleteOldCert = values.deleteOldCert;
    page.m_nKeySize = values.keySize;
    return page.DoModal();
  });
}
