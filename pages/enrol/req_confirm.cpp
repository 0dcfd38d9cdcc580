/*
 * Shows the terms page. The agreement box controls whether OK is enabled, and the kBrowser control
 * is created here as a web view that loads m_strUrl only when IsWebAddress accepts it.
 */
#include "pages/enrol/req_confirm.h"

#include "core/log.h"
#include "core/web_address.h"
#include "platform/text_convert.h"
#include "ui/web_view.h"

namespace {
constexpr int kAgree = 2178;
constexpr int kBrowser = 2179;
}  // namespace

CReqConfirm::CReqConfirm() : CPopupDialog(2177) {
  OnCommand(kAgree, [this] { OnBnClickedAgree(); });
  SetCancelLikeButtons({IDCANCEL});
}

// Reapplied on every click: OK is enabled while the box is checked and disabled when it is
// cleared.
void CReqConfirm::OnBnClickedAgree() { EnableItem(IDOK, IsDlgButtonChecked(kAgree) == BST_CHECKED); }

wxWindow* CReqConfirm::CreateCustomControl(wxWindow* parent, const res::ControlTemplate& control, const wxRect& place) {
  if (control.id != kBrowser) return nullptr;
  const bool loadable = IsWebAddress(m_strUrl);
  // A non-empty address that is refused is logged and the view opens empty. An empty address is
  // not logged.
  if (!m_strUrl.empty() && !loadable) WriteLog("Terms address refused: %s", WideToUtf8(m_strUrl).c_str());
  return ui::MakeWebView(parent, control.id, loadable ? wxString(m_strUrl) : wxString(), place.GetPosition(),
                         place.GetSize());
}
