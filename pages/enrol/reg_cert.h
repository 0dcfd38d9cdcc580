#pragma once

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

  // Every row editable and white again, then the layout of the chosen type.
  void OnCbnSelchangeCustomerType() override;
  // An identity kind chosen: the identity rows take its label.
  void OnCbnSelchangePersonIdType();
  void OnCbnSelchangeOrgIdType();

 private:
  // The prepared request split into the rows and locked.
  void ShowPreparedRequest();
};
