#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/certs/confirm_cert_info.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// What the registration and the re-issue forms share: the request that the main window copies in
// before a run, the profile data they offer, the result of their last submission and the nested
// issued-certificate check.
class CEnrolmentForm : public CPopupDialog {
 public:
  // A subject split into the form's texts: nine subscriber rows and the province.
  static constexpr std::size_t kSubjectFieldCount = 10;

  // Closes the issued-certificate check when it is open, then ends the form with IDCANCEL.
  void OnBnClickedCancel();

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // Set while the form serves a request that the service prepared; the form then fills itself from it.
  bool m_bPrepared = false;
  // The prepared request.
  std::wstring m_strSessionId;
  std::wstring m_strSubjectDn;
  std::wstring m_strPhone;
  std::wstring m_strEmail;
  std::wstring m_strCustomerType;  // the certType, a customer type's name
  std::wstring m_strProfileName;
  std::optional<int> m_nRequestId;
  std::optional<int> m_nProfileId;
  int m_nRequestType;
  int m_nKeySize = 0;
  bool m_bBackupKey = false;
  // The prepared subject as the form's texts (the caller empties them before a prepared run).
  std::array<std::wstring, kSubjectFieldCount> m_strSubjectFields{};
  // The main window's profile data: its province list, its default profile set and the whole
  // profiles-and-CAs answer. The pointers share the main window's copies, which no later answer changes.
  std::vector<std::wstring> m_provinces;
  std::shared_ptr<const ws::CertificationProfiles> m_pDefaultProfiles;
  std::shared_ptr<const ws::CertificationProfilesAndCAs> m_pProfilesAndCAs;
  // The responseCode of the form's last certificate request (0: accepted).
  int m_nSendResult = 0;
  // The check of the issued certificate before it is installed.
  CConfirmCertInfo m_confirmCertInfo;

 protected:
  // The controls that both forms set up alike, by their ids in each form's template.
  struct FormControls {
    int title;
    int cancelButton;
    std::array<int, 9> rowLabels;  // the subscriber rows 1 to 9
    int customerTypeLabel;
    int profileLabel;
    int provinceLabel;
    int personFrame;
    int organisationFrame;
    int contactPhoneLabel;
    int contactEmailLabel;
    int contactPhone;
    int contactEmail;
  };

  CEnrolmentForm(int templateId, int requestType, const FormControls& controls);

  // The caption, the title, the labels' fonts and the marks of the required fields, then the layout.
  void InitForm(const wchar_t* captionKey);
  // When the form is shown: its title in the shown title font, and no result of a submission yet.
  void ShowForm(const wchar_t* titleKey);
  // The contact edits show the request's telephone number and e-mail.
  void ShowContact();

 private:
  FormControls m_controls;
};
