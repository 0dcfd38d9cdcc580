#pragma once

#include "pages/enrol/enrolment_form.h"

// The registration of a new certificate (template 1230): the subscriber form, free for the user to
// fill in, or filled from a request that the service prepared and then locked.
class CRegCert : public CEnrolmentForm {
 public:
  CRegCert();

  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  // A request the service prepared is sent with its key (sendCsr); otherwise the subscriber's data go
  // to the service, which prepares the request (requestCertificate).
  void OnBnClickedGenCsr() override;

  // Every row editable and white again, then the layout of the chosen type.
  void OnCbnSelchangeCustomerType() override;
  // An identity kind chosen: the identity rows take its label.
  void OnCbnSelchangePersonIdType();
  void OnCbnSelchangeOrgIdType();

  // The profile chosen for a request without key: its position among the listed profiles.
  int m_nProfileIndex = 0;

 private:
  // The prepared request split into the rows and locked.
  void ShowPreparedRequest();
  void SendCsr();
  void RequestCertificate();
};
