#pragma once

#include <string>

#include "pages/enrol/enrolment_form.h"

// The registration of a new certificate (template 1230): the subscriber form, free for the user to
// fill in, or filled from a request that the service prepared.
class CRegCert : public CEnrolmentForm {
 public:
  CRegCert();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter leaves the form open: nothing is submitted on it.
  void OnOK() override {}

  // The country of the subject ("VN" unless a prepared subject names another).
  std::wstring m_strCountry = L"VN";
};
