// The tree's actions: the busy check, the PIN gate, the dialogs' openers and the service requests
// they make. Token and service work runs on workers; the UI thread goes on painting meanwhile and
// carries on once the result is in.
#include <memory>

#include "app/keyward_dlg.h"
#include "app/tree_item_text.h"
#include "app/request_frame.h"
#include "app/service_requests.h"
#include "core/lang_text.h"
#include "core/pin_transport.h"
#include "pages/pin_gate_messages.h"
#include "token/pin_gate.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/worker_threads.h"

// The worker starts with the token generation of the moment. Its result is kept behind a shared
// pointer, so the posted function can be copied without copying the result. m_bActionRunning takes
// StartWorker's return value, so a worker that never started leaves the tree's actions free.
template <class Result>
void CKeywardDlg::RunForToken(const char* name, std::function<Result()> work,
                              std::function<void(CKeywardDlg&, Result&)> then) {
  m_bActionRunning = ui::StartWorker(name, [self = WeakSelf(), generation = m_tokenGeneration, work, then] {
    auto result = std::make_shared<Result>(work());
    PostTo(self, [generation, result, then](CKeywardDlg& dlg) {
      // This is cleared before the generation check, so a result that is dropped because the token
      // changed still frees the tree's actions.
      dlg.m_bActionRunning = false;
      if (generation == dlg.m_tokenGeneration) then(dlg, *result);
    });
  });
}

// While a worker of RunForToken runs, a second click is ignored. Only the renewal, registration
// and change keys are refused while m_nTokenState is 0 to 2. Text with no opener does nothing. A
// PIN changed on the PIN page is followed first, so m_bLoggedIn is already cleared before it
// decides whether to skip the gate.
void CKeywardDlg::RunGatedAction(const std::wstring& text) {
  if (m_bActionRunning) return;
  ShowWebPanel(false);
  const bool busyChecked = IsAnyKey(text, {L"40=", L"239=", L"244="});
  if (busyChecked && m_nTokenState >= 0 && m_nTokenState <= 2) {
    MessageBox(LangText(L"271="), LangText(L"90="), MB_ICONINFORMATION);
    return;
  }
  std::function<void()> opener = OpenerFor(text);
  if (!opener) return;
  FollowPinChange();
  if (m_bLoggedIn) {
    opener();
    return;
  }
  // The log-in is remembered only once the gate has passed, so later actions skip the prompt until
  // EnterNoTokenState or OnSessionLoggedOut clears it.
  PassPinGate([this, opener] {
    m_bLoggedIn = 1;
    opener();
  });
}

// The item's text is matched by its key, and an unknown key returns an empty function. For
// example, text keyed "46=" opens the licence request, which RunGatedAction does not busy-check.
std::function<void()> CKeywardDlg::OpenerFor(const std::wstring& text) {
  if (IsKey(text, L"40=")) return [this] { ShowRenew(); };
  if (IsKey(text, L"239=")) return [this] { ShowRegister(); };
  if (IsKey(text, L"244=")) return [this] { ShowChangeInfo(); };
  if (IsKey(text, L"46=")) return [this] { ShowReqLicense(); };
  if (IsKey(text, L"45=")) return [this] { ShowCusInfo(); };
  if (IsKey(text, L"12=")) return [this] { ShowCertDelete(); };
  return {};
}

// A PIN change logs the session out: the main window's log-in and the certificate page's follow.
void CKeywardDlg::FollowPinChange() {
  // The flag is consumed here, so one PIN change logs the session out once.
  if (!m_pinCode.m_bPinChanged) return;
  m_pinCode.m_bPinChanged = false;
  OnSessionLoggedOut();
}

// Cancelling the password dialog ends here, and onPassed never runs. std::exchange moves the PIN
// out of the page's field and leaves it empty, so the page keeps no copy. The dialog is hidden
// before the worker checks the PIN.
void CKeywardDlg::PassPinGate(std::function<void()> onPassed) {
  if (m_password.DoModal() != IDOK) return;
  // Shared by the worker's copies and wiped when the last one goes.
  auto pin = std::make_shared<const SecretText>(std::exchange(m_password.m_strPassword, std::wstring()));
  m_password.ShowWindow(false);
  RunForToken<PinGateResult>(
      "PIN gate", [pin] { return CheckPinAndLogIn(pin->str()); },
      [onPassed](CKeywardDlg& dlg, PinGateResult& result) {
        if (result.outcome == PinGateResult::Outcome::kPassed) {
          onPassed();
        } else {
          pages::ShowPinGateRefusal(dlg, result);
        }
      });
}

// The endpoint and the serial are copied when the request starts, so the worker reads no member.
// `then` runs only while the token is the one of the start.
void CKeywardDlg::GetCertificateTypes(std::function<void()> then) {
  RunForToken<CertificateTypesAnswer>(
      "certificate types", [endpoint = m_strWsUrl, serial = m_strTokenSerial] { return FetchCertificateTypes(endpoint, serial); },
      [then](CKeywardDlg& dlg, CertificateTypesAnswer& answer) {
        dlg.KeepCertificateTypes(answer);
        then();
      });
}

void CKeywardDlg::GetCertificationProfilesAndCAs(std::function<void()> then) {
  using Answer = std::optional<ws::CertificationProfilesAndCAs>;
  RunForToken<Answer>(
      "certification profiles",
      [endpoint = m_strWsUrl, serial = m_strTokenSerial] { return FetchCertificationProfiles(endpoint, serial); },
      [then](CKeywardDlg& dlg, Answer& answer) {
        dlg.KeepCertificationProfiles(answer);
        then();
      });
}

// The three certificate lists are replaced every time, while the records are replaced only when
// the answer carries them.
void CKeywardDlg::KeepCertificateTypes(CertificateTypesAnswer& answer) {
  m_certNames = std::move(answer.certificates.names);
  m_certContexts = std::move(answer.certificates.contexts);
  m_certContainers = std::move(answer.certificates.containers);
  if (answer.certificateInfos) m_certificateInfos = std::move(*answer.certificateInfos);
}

void CKeywardDlg::KeepCertificationProfiles(const std::optional<ws::CertificationProfilesAndCAs>& answer) {
  // An empty answer (a failed fetch) leaves the provinces and both profile sets as they were.
  if (answer) KeepProfilesAnswer(*answer, m_provinces, m_pDefaultProfiles, m_pProfilesAndCAs);
}

// Holding only m_pProfilesAndCAs does not count: the provinces and the default set are both
// needed.
bool CKeywardDlg::ProfilesMissing() const { return m_provinces.empty() || !m_pDefaultProfiles; }

// The check runs again after the fetch. A failed fetch keeps the empty lists, so the user sees
// "305=" and `then` never runs.
void CKeywardDlg::WithProfiles(std::function<void()> then) {
  const auto missing = [this] { return ProfilesMissing(); };
  if (!missing()) {
    then();
    return;
  }
  GetCertificationProfilesAndCAs([this, then, missing] {
    if (missing()) {
      MessageBox(LangText(L"305="), LangText(L"90="), MB_ICONERROR);
      return;
    }
    then();
  });
}

// The key choices are reset on each opening, so the last run's choices do not carry over. Two
// workers run in sequence (profiles, then certificate types), and the dialog opens only if the
// token stayed the same through both.
void CKeywardDlg::ShowRenew() {
  m_renew.m_bNewKeyPair = false;
  m_renew.m_bBackupKey = false;
  m_renew.m_strWsUrl = m_strWsUrl;
  WithProfiles([this] {
    m_renew.m_pProfilesAndCAs = m_pProfilesAndCAs;
    m_renew.m_pCaProfiles = m_pDefaultProfiles;
    GetCertificateTypes([this] {
      m_renew.m_certificateInfos = m_certificateInfos;
      m_renew.ShowWindow(true);
      m_renew.DoModal();
    });
  });
}

// m_bPrepared is reset as well as the key choices. The provinces go to the page too, unlike for
// the renewal.
void CKeywardDlg::ShowChangeInfo() {
  m_reqChangeInfo.m_bPrepared = false;
  m_reqChangeInfo.m_bNewKeyPair = false;
  m_reqChangeInfo.m_bBackupKey = false;
  m_reqChangeInfo.m_strWsUrl = m_strWsUrl;
  WithProfiles([this] {
    m_reqChangeInfo.m_pProfilesAndCAs = m_pProfilesAndCAs;
    m_reqChangeInfo.m_pCaProfiles = m_pDefaultProfiles;
    m_reqChangeInfo.m_provinces = m_provinces;
    GetCertificateTypes([this] {
      m_reqChangeInfo.m_certificateInfos = m_certificateInfos;
      m_reqChangeInfo.ShowWindow(true);
      m_reqChangeInfo.DoModal();
    });
  });
}

// There is no profiles step: only the certificate records are fetched before the dialog.
void CKeywardDlg::ShowReqLicense() {
  m_reqLicense.m_strWsUrl = m_strWsUrl;
  GetCertificateTypes([this] {
    m_reqLicense.m_certInfos = m_certificateInfos;
    m_reqLicense.ShowWindow(true);
    m_reqLicense.DoModal();
  });
}

void CKeywardDlg::ShowCusInfo() {
  m_cusInfo.m_strWsUrl = m_strWsUrl;
  m_cusInfo.m_strTokenSerial = m_strTokenSerial;
  m_cusInfo.m_bContactRequired = false;
  GetCertificateTypes([this] {
    m_cusInfo.m_certificateInfos = m_certificateInfos;
    m_cusInfo.ShowWindow(true);
    m_cusInfo.DoModal();
  });
}

void CKeywardDlg::ShowCertDelete() {
  m_certDelete.m_strWsUrl = m_strWsUrl;
  GetCertificateTypes([this] {
    m_certDelete.m_certInfos = m_certificateInfos;
    m_certDelete.ShowWindow(true);
    m_certDelete.DoModal();
    // The page found no certificate left: the tree follows what a complete read of the token finds (a
    // deletion that ends later reads the token again itself).
    if (m_certDelete.m_containerNames.empty()) FollowTokenCertificates();
  });
}

// An authorisation code from the first dialog runs the service's prepared request instead of the
// registration form. An empty code goes on to the form, with the phone and email fields cleared.
void CKeywardDlg::ShowRegister() {
  m_authInfo.ShowWindow(true);
  m_authInfo.m_strWsUrl = m_strWsUrl;
  m_authInfo.m_strTokenSerial = m_strTokenSerial;
  if (m_authInfo.DoModal() != IDOK) return;
  m_strAuthCode = m_authInfo.m_strAuthCode;
  if (!m_strAuthCode.empty()) {
    StartPreparedRequest();
    return;
  }
  m_regCert.m_nLastResponseCode = 0;
  m_regCert.m_strWsUrl = m_strWsUrl;
  m_regCert.m_strCountry = L"VN";
  m_regCert.m_bBackupKeyEnabled = false;
  WithProfiles([this] {
    m_regCert.m_pCaProfiles = m_pDefaultProfiles;
    m_regCert.m_pProfilesAndCAs = m_pProfilesAndCAs;
    m_regCert.m_provinces = m_provinces;
    m_regCert.m_strPhoneContract.clear();
    m_regCert.m_strEmailContract.clear();
    m_regCert.ShowWindow(true);
    // The flag is cleared once it is used, so a later run of the form does not rebuild the tree
    // again. The token then counts as holding a certificate, and the tree's actions are free.
    if (m_regCert.DoModal() == IDOK && m_regCert.m_bPreparedRequest) {
      m_regCert.m_bPreparedRequest = false;
      m_bNoCertificate = 0;
      m_nTokenState = 3;
      RebuildTree();
    }
  });
}
