#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/service_enums.h"
#include "flows/certificate_submission.h"
#include "flows/profile_choice.h"
#include "flows/request_key.h"
#include "flows/subject_text.h"
#include "pages/certs/confirm_cert_info.h"
#include "ui/dialog.h"
#include "ws/service_values.h"

// What the registration and the re-issue forms share: the request that the main window copies in
// before a run, the profile data they offer, the result of their last submission and the nested
// issued-certificate check.
class CEnrolmentForm : public CPopupDialog {
 public:
  // Closes the issued-certificate check when it is open, then ends the form with IDCANCEL.
  void OnBnClickedCancel();
  // "=", "\", "+" and double quotes are refused in every field, typed or pasted.
  bool PreTranslateMessage(const KeyMessage& message) override;
  // The customer type chosen: the rows' meanings and labels, the identity combos and the profiles.
  virtual void OnCbnSelchangeCustomerType() = 0;
  // GenCSR: the form's request is checked and sent, one run at a time. Enter does the same.
  virtual void OnBnClickedGenCsr() = 0;
  void OnOK() override { OnBnClickedGenCsr(); }
  // How the form's sendCsr ended (UI thread): GenCSR enabled again; a refusal keeps its code and closes
  // the form as cancelled, an accepted request ends it with IDOK.
  void SubmissionEnded(int genCsrButton, const SubmissionResult& result);

  // The service endpoint (UTF-8), copied in by the main window before every run.
  std::string m_strWsUrl;
  // Set while the form serves a request that the service prepared; the form then fills itself from it.
  bool m_bPreparedRequest = false;
  // The prepared request.
  std::wstring m_strSessionId;
  std::wstring m_strSubjectDn;
  std::wstring m_strPhoneContract;
  std::wstring m_strEmailContract;
  std::wstring m_strCertType;  // the certType, a customer type's name
  std::wstring m_strProfileName;
  std::optional<int> m_nRequestId;
  std::optional<int> m_nProfileId;
  int m_nRequestType;
  int m_nKeySize = 0;
  bool m_bBackupKeyEnabled = false;
  // The prepared subject as the form's texts: the nine subscriber rows and the province (the caller
  // empties them before a prepared run).
  std::wstring m_strField1, m_strField2, m_strField3, m_strField4, m_strField5, m_strField6, m_strField7,
      m_strField8, m_strField9;
  std::wstring m_strProvince;
  // The main window's profile data: its province list, its default profile set and the whole
  // profiles-and-CAs answer. The pointers share the main window's copies, which no later answer changes.
  std::vector<std::wstring> m_provinces;
  std::shared_ptr<const ws::CertificationProfiles> m_pCaProfiles;
  std::shared_ptr<const ws::CertificationProfilesAndCAs> m_pProfilesAndCAs;
  // The customer type of the prepared subject.
  int m_nCustomerType = ENTERPRISE;
  // The country of the subject ("VN" unless a prepared subject names another).
  std::wstring m_strCountry = L"VN";
  // The responseCode of the form's last certificate request (0: accepted).
  int m_nLastResponseCode = 0;
  // The check of the issued certificate before it is installed.
  CConfirmCertInfo m_confirmCertInfo;
  // The token serial the last request was sent with.
  std::wstring m_strTokenSerial;
  // The key of a request that did not reach the service, for the form's next GenCSR. Shared with the
  // worker, which may outlive a run of the form.
  std::shared_ptr<KeptRequestKey> m_keptRequestKey = std::make_shared<KeptRequestKey>();

 protected:
  // The controls that both forms set up alike, by their ids in each form's template.
  struct FormControls {
    int title;
    int cancelButton;
    std::array<int, kSubscriberRowCount> rowEdits;   // the subscriber rows 1 to 9
    std::array<int, kSubscriberRowCount> rowLabels;
    int customerType;
    int profile;
    int province;
    int personIdType;
    int orgIdType;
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

  // The customer type, identity-kind and province combos filled afresh, then the layout; the rows
  // labelled as for an organisation with its first document kind chosen.
  void ShowSelectors();
  int CustomerTypeChosen() const;
  // The rows, identity combos and profiles for the chosen customer type (nothing for none). The free
  // form refills the person kinds it offers; the profiles are listed after a prompt when only those
  // for issue are listed.
  void LayOutCustomerType(bool refillPersonKinds, ListedProfiles listed);
  // The identity rows labelled by the chosen kinds.
  void RelabelIdentityRows();
  // The prepared subject read into the rows, the country and the combos, the customer type locked.
  void ReadPreparedSubject(EscapedCommas commas);
  // The prepared request's profile, by name or else by id, and its province, shown and locked.
  void ShowPreparedProfile(ListedProfiles listed);
  void ShowPreparedProvince();
  // The rows take the subject's texts; the combos are locked.
  void ShowPreparedRows();
  // A row changed: its text copied where the customer type mirrors it.
  void MirrorRow(int row, bool intoOrganisationRow);

  // The form read as the request's values (the customer type also into m_nCustomerType) and checked;
  // nothing after the message of a missing value ("241=") or a country that cannot be written ("184=").
  std::optional<SubjectFields> ReadCheckedSubject();
  // A prepared request's sendCsr values, with the subject; the contract telephone number loses its
  // blanks, in the member too. Reads the token serial.
  CertificateSubmission PreparedSubmission(const SubjectFields& fields);

  const FormControls& Controls() const { return m_controls; }
  // m_strField1 to m_strField9 in row order.
  std::array<std::wstring*, kSubscriberRowCount> Fields();

 private:
  FormControls m_controls;
};
