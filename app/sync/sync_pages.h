#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flows/certificate_installation.h"
#include "flows/issuers_meant.h"
#include "ws/service_values.h"

// The pages that the synchronisation and the prepared-request worker run modally, with the values of
// the service's request that each page receives. SyncPageRunner (sync_page_runner.h) runs the main
// window's pages; tests answer with their own. A run is called on the worker thread, never while the
// token lock is held, and returns when the page has closed.

// CCusInfo asking for the holder's contact data.
struct ContactPrompt {
  std::string endpoint;
  std::vector<ws::CertificateInfo> certificateInfos;  // the main window's, just refreshed
  std::wstring tokenSerial;  // the page's when it cannot read the token's own
};

// The service's key backup of a prepared re-issue that keeps its key.
struct KeyBackup {
  std::wstring pkcs8PrivateKey;
  int encryptionId = 0;
  std::optional<std::wstring> encryptionKey;  // absent when encryptionId is 3
};

// A prepared ISSUE (CRegCert) or REISSUE (CReIssueCert).
struct PreparedEnrolment {
  int requestType = 0;  // ISSUE or REISSUE
  std::string endpoint;
  std::wstring sessionId;
  std::wstring subjectDn;
  std::wstring phone;  // a REISSUE without phoneContract or emailContract gets empty text
  std::wstring email;
  std::wstring customerType;               // certType; empty when absent
  std::optional<std::wstring> profileName;  // certificationProfileName; absent: the page finds the profile by its id
  std::optional<int> requestId;
  std::optional<int> profileId;
  int keySize = 0;
  bool backupKey = false;
  bool generateNewKeyPair = true;     // REISSUE only
  std::optional<KeyBackup> keyBackup;  // REISSUE without a new key pair
};

// What an enrolment page left: its end code and the responseCode of its last certificate request.
struct EnrolmentOutcome {
  int endCode = 0;
  int sendResult = 0;
};

// A prepared RENEWAL or CHANGE_INFO (CConfirmReq). An absent optional member leaves the page's empty.
struct PreparedRenewal {
  int requestType = 0;
  std::string endpoint;
  std::wstring sessionId;
  std::optional<int> requestId;
  std::optional<int> profileId;
  std::wstring customerType;
  std::optional<std::wstring> profileName;
  // The certificate to be replaced as the service named it (flows/certificate_meant.h), with the
  // service's CAs the synchronisation learned (none learned: a thumbprint named it).
  std::optional<std::wstring> thumbprintOldCert;
  std::wstring oldSerialNumber;
  IssuersMeant serviceCas;
  std::wstring subjectDn;
  bool generateNewKeyPair = false;
  bool deleteOldCert = false;
  int keySize = 0;
  bool backupKey = false;
  std::wstring hashList;
  std::optional<std::wstring> email;
  std::optional<std::wstring> phone;
};

// A COMPENSATION: the renewal of a certificate about to expire (CAutoRenew).
struct CompensationRenewal {
  std::wstring message;  // the five-line prompt
  // The certificate renewed as the service named it (flows/certificate_meant.h): thumbprint empty when
  // it sent none; and the service's CAs as for PreparedRenewal.
  std::wstring oldSerialNumber;
  std::wstring thumbprint;
  IssuersMeant serviceCas;
  std::wstring sessionId;
  std::string endpoint;
  std::optional<int> requestId;
  std::optional<int> profileId;
  bool generateNewKeyPair = false;
  bool deleteOldCert = false;
  int keySize = 0;
};

class SyncPages {
 public:
  virtual ~SyncPages() = default;

  // Each returns the page's end code (IDOK, IDCANCEL, ...).
  virtual int RunCertificateConfirmation(const CertificateConfirmation& values) = 0;
  virtual int RunContactPrompt(const ContactPrompt& values) = 0;
  virtual EnrolmentOutcome RunPreparedIssue(const PreparedEnrolment& values) = 0;
  virtual EnrolmentOutcome RunPreparedReissue(const PreparedEnrolment& values) = 0;
  virtual int RunPreparedRenewal(const PreparedRenewal& values) = 0;
  virtual int RunCompensation(const CompensationRenewal& values) = 0;
};
