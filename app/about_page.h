#pragma once

#include <wx/webview.h>
#include <wx/weakref.h>

#include <memory>
#include <string>

#include "ui/dialog.h"

class CBitmapPicture;

// The web panel (template 142), embedded in the main window's page host: a page of the certificate
// authority in a web view, or the fallback picture when the page cannot be reached. Only web
// addresses (http, https) are shown.
class CAbout : public CPageDialog {
 public:
  static constexpr int kBrowserId = 1004;
  static constexpr int kFallbackId = 143;

  CAbout();

  bool OnInitDialog() override;
  // Escape never ends the panel or the main window through it.
  bool PreTranslateMessage(const KeyMessage& message) override;
  wxWindow* CreateCustomControl(wxWindow* parent, const res::ControlTemplate& control, const wxRect& place) override;

  // Shows m_strUrl (blanks trimmed): a worker checks that it can be reached while the view loads it,
  // then the view or the fallback picture is shown. An empty address starts nothing; when several
  // navigations overlap, the last one started decides.
  void StartNavigate();

  // The address of the page to show.
  std::wstring m_strUrl;

  wxWebView* browser() const { return m_browser; }
  CBitmapPicture* fallback() const;

 private:
  void ShowNavigationResult(unsigned navigation, bool reachable);

  wxWeakRef<wxWebView> m_browser;
  unsigned m_navigation = 0;  // counts the navigations started
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // weakly held by the workers' results
};
