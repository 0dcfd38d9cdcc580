#pragma once

#include <string>

#include "pages/enrol/enrolment_form.h"

// The registration of a new certificate (template 1230): the subscriber form, free for the user to
// fill in, or filled from a request that the service prepared and then locked.
class CRegCert : public CEnrolmentForm {
 public:
  CRegCert();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // Enter leaves the form open: nothing is submitted on it.
  void OnOK() override {}
  // Typed "=", "\", "+" and double quotes are refused in every field; pasting passes.
  bool PreTranslateMessage(const KeyMessage& message) override;

  // The customer type chosen: the rows' meanings and labels, the identity combos and the profiles.
  void OnCbnSelchangeCustomerType();
  // An identity kind chosen: the identity rows take its label.
  void OnCbnSelchangePersonIdType();
  void OnCbnSelchangeOrgIdType();

  // The customer type of the prepared subject.
  int m_nCustomerType = ENTERPRISE;
  // The country of the subject ("VN" unless a prepared subject names another).
  std::wstring m_strCountry = L"VN";

 private:
  int CustomerTypeChosen() const;
  void RelabelIdentityRows();
  void FillProfiles();
  // The prepared request split into the rows and locked.
  void ShowPreparedRequest();
  void ChoosePreparedProfile();
  // A row typed into: its text copied where the customer type mirrors it.
  void MirrorRow(int row);
};
