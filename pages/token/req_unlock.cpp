#include "pages/token/req_unlock.h"

#include "core/lang_text.h"
#include "core/text_helpers.h"
#include "pages/page_frame.h"
#include "pages/service_request.h"
#include "ui/message_box_window.h"
#include "ui/pp_message_box.h"
#include "ws/shown_message.h"

namespace {
constexpr int kTitle = 2037;
constexpr int kPhone = 1055;
constexpr int kEmail = 1058;
constexpr int kOk = 1093;
constexpr int kCancel = 1098;

// The notice box's text: the first line over "341= ", then a blank line and "342= ".
std::wstring ResultNotice(const std::wstring& firstLine) {
  return firstLine + L"\n" + LangText(L"341= ") + L"\n\n" + LangText(L"342= ");
}
}  // namespace

CReqUnlock::CReqUnlock() : CPopupDialog(141) {
  OnCommand(kOk, [this] { OnBnClickedOk(); });
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  UseFocusColours({kPhone, kEmail});
  UseFlatEdits({kPhone, kEmail});
  SetCancelLikeButtons({kCancel});
}

bool CReqUnlock::OnInitDialog() {
  SetWindowText(LangText(L"300="));
  SetItemFont(kTitle, pages::PointFont(14, 700));
  pages::SetItemsFont(*this, {1051, 1053}, pages::PointFont(14, 400));
  ScaleFromTemplate();
  return true;
}

void CReqUnlock::OnShowWindow(bool show) {
  if (!show) return;
  pages::ShowTitle(*this, kTitle, L"300=");
}

void CReqUnlock::OnBnClickedOk() {
  // Enter while a request is in flight sends nothing more.
  if (!IsItemEnabled(kOk)) return;
  const std::wstring email = GetDlgItemText(kEmail);
  const std::wstring phone = GetDlgItemText(kPhone);
  if (email.empty() || phone.empty()) {
    pages::ShowPageMessage(*this, L"241=", MB_ICONERROR);
    return;
  }
  ws::TokenWsRequest request;
  request.requestUnlock = ws::RequestUnlockObject{.customerIdentifier = std::nullopt,
                                                  .email = email,
                                                  .organizationType = false,
                                                  .otpAuthenticationEnabled = false,
                                                  .phoneNumber = RemoveSpaces(phone)};

  pages::AnswerHandlers handlers;
  handlers.serialRead = [](CDialog& page, const std::wstring& serial) {
    static_cast<CReqUnlock&>(page).m_strTokenSerial = serial;
  };
  handlers.refused = [](const CDialog::WindowHandle& window, const ws::TokenWsResponse& answer) {
    const std::wstring notice = ResultNotice(ui::EscapeHtml(ws::ShownMessage(answer)));
    window.RunAndWait([&notice](CDialog&) { ShowNoticeBox(notice); });
  };
  handlers.accepted = [](const CDialog::WindowHandle& window, const ws::TokenWsResponse&) {
    const std::wstring notice = ResultNotice(LangText(L"340= "));
    window.RunAndWait([&notice](CDialog& page) {
      ShowNoticeBox(notice);
      page.EndDialog(IDOK);
    });
  };
  pages::StartPageRequest(*this, "unlock request",
                          {.disabledControl = kOk, .waitProgress = 50, .workerReadsSerial = true,
                           .logTransport = false, .transportKey = L"302=", .transportIcon = MB_ICONWARNING},
                          {.endpoint = m_strWsUrl, .tokenSerial = {}, .operation = ws::Operation::RequestUnlock,
                           .request = std::move(request)},
                          std::move(handlers));
}

void CReqUnlock::OnBnClickedCancel() { OnCancel(); }
