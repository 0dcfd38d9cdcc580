#include "pages/enrol/reg_cert.h"

CRegCert::CRegCert()
    : CEnrolmentForm(1230, ISSUE,
                     {.title = 1241,
                      .cancelButton = 1240,
                      .rowLabels = {1073, 1074, 1076, 1152, 1078, 1029, 1080, 1082, 1171},
                      .customerTypeLabel = 1025,
                      .profileLabel = 1085,
                      .provinceLabel = 1084,
                      .personFrame = 1039,
                      .organisationFrame = 1041,
                      .contactPhoneLabel = 1094,
                      .contactEmailLabel = 1175,
                      .contactPhone = 1101,
                      .contactEmail = 1216}) {
  UseFocusColours({1062, 1063, 1065, 1203, 1067, 1022, 1069, 1071, 1213, 1101, 1216});
}

bool CRegCert::OnInitDialog() {
  m_strCountry = L"VN";
  InitForm(L"239=");
  return true;
}

void CRegCert::OnShowWindow(bool show) {
  if (show) ShowForm(L"239=");
  ShowContact();
}
