#include "app/about_page.h"

#include "core/log.h"
#include "core/text_helpers.h"
#include "core/web_address.h"
#include "platform/download.h"
#include "platform/online_check.h"
#include "platform/text_convert.h"
#include "ui/bitmap_picture.h"
#include "ui/ui_bridge.h"
#include "ui/web_view.h"
#include "ui/worker_threads.h"

namespace {

// Whether the page answers at all (its first byte is enough).
bool IsReachable(const std::string& url) {
  download::Request probe;
  probe.url = url;
  probe.agent = "AutoUpdateAgent";
  return download::DownloadToMemory(probe, 1).result == download::Result::kOk;
}

}  // namespace

CAbout::CAbout() : CPageDialog(142) {
  m_releaseTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (IsWindow() && !GetWindow()->IsShown()) ReleaseBrowser();
  });
}

bool CAbout::OnInitDialog() {
  m_strUrl.clear();
  ScaleFromTemplate();
  // Until a page is shown, the picture stands in the panel.
  if (wxWindow* area = GetDlgItem(kBrowserId)) {
    m_browserPlace = area->GetRect();
    area->Hide();
  }
  return true;
}

bool CAbout::PreTranslateMessage(const KeyMessage& message) {
  return message.message == WM_KEYDOWN && message.key == VK_ESCAPE;
}

void CAbout::OnShowWindow(bool show) {
  if (!show) {
    if (m_browser) m_releaseTimer.StartOnce(static_cast<int>(m_releaseDelay.count()));
    return;
  }
  m_releaseTimer.Stop();
  if (m_browserReleased && !m_lastUrl.empty()) Navigate(m_lastUrl);
}

bool CAbout::MakeBrowser() {
  if (m_browser) return true;
  wxWindow* area = GetDlgItem(kBrowserId);  // the empty area, until the first web view takes its place
  wxWebView* view =
      ui::MakeWebView(GetWindow(), kBrowserId, wxEmptyString, m_browserPlace.GetPosition(), m_browserPlace.GetSize());
  if (!view) return false;
  if (area) area->Destroy();
  view->Hide();
  m_browser = view;
  m_browserReleased = false;
  // Made for a panel that is hidden now: let go again unless the panel shows in time.
  if (!GetWindow()->IsShown()) m_releaseTimer.StartOnce(static_cast<int>(m_releaseDelay.count()));
  return true;
}

// The web view goes, and with it the engine's process that drew its page; the picture stands until
// the panel shows a page again.
void CAbout::ReleaseBrowser() {
  if (!m_browser) return;
  m_browser->Destroy();
  m_browser = nullptr;
  m_browserReleased = true;
  if (CBitmapPicture* picture = fallback()) {
    picture->Enable(true);
    picture->Show(true);
  }
}

CBitmapPicture* CAbout::fallback() const { return GetItem<CBitmapPicture>(kFallbackId); }

void CAbout::StartNavigate() {
  m_strUrl = TrimWhiteSpace(m_strUrl);
  if (m_strUrl.empty()) return;
  if (!IsWebAddress(m_strUrl)) {
    WriteLog("Web panel: \"%s\" is not a web address and is not shown", WideToUtf8(m_strUrl).c_str());
    return;
  }
  Navigate(WideToUtf8(m_strUrl));
}

void CAbout::Navigate(const std::string& url) {
  m_lastUrl = url;
  const unsigned navigation = ++m_navigation;
  ui::StartWorker("web panel", [url, navigation, self = std::weak_ptr<CAbout*>(m_self)] {
    if (!IsOnline()) return;
    ui::RunOnUi([self, navigation, url] {
      const auto page = self.lock();
      if (!page || navigation != (*page)->m_navigation || !(*page)->MakeBrowser()) return;
      (*page)->m_browser->Hide();
      (*page)->m_browser->LoadURL(wxString::FromUTF8(url));
    });
    const bool reachable = IsReachable(url);
    ui::RunOnUi([self, navigation, reachable] {
      if (const auto page = self.lock()) (*page)->ShowNavigationResult(navigation, reachable);
    });
  });
}

void CAbout::ShowNavigationResult(unsigned navigation, bool reachable) {
  if (navigation != m_navigation || !IsWindow()) return;
  const bool showBrowser = reachable && m_browser;
  if (CBitmapPicture* picture = fallback()) {
    picture->Enable(!showBrowser);
    picture->Show(!showBrowser);
  }
  if (m_browser) m_browser->Show(showBrowser);
}
