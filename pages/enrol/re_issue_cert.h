#pragma once

#include <string>

#include "pages/enrol/enrolment_form.h"

// The re-issue of a certificate (template 2050): the request that the service prepared, shown locked,
// with its key options.
class CReIssueCert : public CEnrolmentForm {
 public:
  CReIssueCert();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // The request is sent with a new key or with the key restored from the service's backup.
  void OnBnClickedGenCsr() override;

  // The layout of the request's type; the rows stay read-only and every profile of the group is listed.
  void OnCbnSelchangeCustomerType() override;

  // The request asks for a new key pair; otherwise the service's key backup below is restored.
  bool m_bGenerateNewKeyPair = false;
  // The service's key backup: the enciphered PKCS#8 key, the cipher's id and its key (none for id 3).
  std::wstring m_strKeyBackup;
  int m_nEncryptionId = 0;
  std::wstring m_strEncryptionKey;
};
