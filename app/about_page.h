#pragma once

#include <wx/timer.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <chrono>
#include <memory>
#include <string>

#include "ui/dialog.h"

class CBitmapPicture;

// The web panel (template 142), embedded in the main window's page host: a page of the certificate
// authority in a web view, or the fallback picture when the page cannot be reached. Only web
// addresses (http, https) are shown. The web view, and with it the web engine's processes, is made
// only when the first address is loaded: until then its place is an empty area. Once the panel has
// been hidden for a while, the web view is let go (the engine ends the process that drew its page);
// shown again, the panel loads its last page anew, the picture standing meanwhile.
class CAbout : public CPageDialog {
 public:
  static constexpr int kBrowserId = 1004;
  static constexpr int kFallbackId = 143;
  static constexpr std::chrono::seconds kReleaseDelay{30};

  CAbout();

  bool OnInitDialog() override;
  // Escape never ends the panel or the main window through it.
  bool PreTranslateMessage(const KeyMessage& message) override;
  void OnShowWindow(bool show) override;

  // Shows m_strUrl (blanks trimmed): a worker checks that it can be reached while the view loads it,
  // then the view or the fallback picture is shown. An empty address starts nothing; when several
  // navigations overlap, the last one started decides.
  void StartNavigate();

  // The address of the page to show.
  std::wstring m_strUrl;

  // The web view; null until the first address is loaded, when no web engine is available, and once
  // it has been let go.
  wxWebView* browser() const { return m_browser; }
  CBitmapPicture* fallback() const;
  // How long the panel stays hidden before its web view is let go (kReleaseDelay unless changed).
  void SetReleaseDelay(std::chrono::milliseconds delay) { m_releaseDelay = delay; }

 private:
  void Navigate(const std::string& url);
  void ShowNavigationResult(unsigned navigation, bool reachable);
  // Makes the web view in its place, when there is none; false when no web engine is available.
  bool MakeBrowser();
  void ReleaseBrowser();

  wxWeakRef<wxWebView> m_browser;
  wxRect m_browserPlace;  // where the web view stands in the panel
  std::string m_lastUrl;  // the page of the last navigation
  bool m_browserReleased = false;
  wxTimer m_releaseTimer;
  std::chrono::milliseconds m_releaseDelay = kReleaseDelay;
  unsigned m_navigation = 0;  // counts the navigations started
  // The page as the workers' results reach it: weakly held, and read on the UI thread only.
  std::shared_ptr<CAbout*> m_self = std::make_shared<CAbout*>(this);
};
