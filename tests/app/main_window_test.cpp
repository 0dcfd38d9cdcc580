// The main window: its controls and pages, the tree it builds, the pages its selection shows, its
// keys, the configuration it applies, its timer, the link area and the About box.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/webview.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "core/lang_text.h"
#include "platform/text_convert.h"
#include "tests/app/main_window_fixture.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/window_capture.h"
#include "tests/support/page_server.h"
#include "tests/support/temp_dir.h"
#include "token/p11_objects.h"
#include "ui/bitmap_picture.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/fonts.h"
#include "ui/label.h"
#include "ui/ticker.h"
#include "ui/ui_bridge.h"
#include "ui/worker_threads.h"

using gui_test::ModalAnswerer;
using gui_test::PumpUntil;

namespace {

// The embedded pages, by name for the messages.
std::vector<std::pair<const char*, CDialog*>> Pages(CKeywardDlg& dlg) {
  return {{"about", &dlg.m_about},       {"pinCode", &dlg.m_pinCode},         {"resetPin", &dlg.m_resetPin},
          {"update", &dlg.m_update},     {"certificates", &dlg.m_certificates}, {"tokenInfo", &dlg.m_tokenInfo},
          {"changeTokenName", &dlg.m_changeTokenName}};
}

std::vector<std::string> ShownPages(CKeywardDlg& dlg) {
  std::vector<std::string> shown;
  for (const auto& [name, page] : Pages(dlg)) {
    if (page->GetWindow() && page->GetWindow()->IsShown()) shown.push_back(name);
  }
  return shown;
}

using Pages_ = std::vector<std::string>;

// A page made in the host fills it.
void ExpectInPlace(const CKeywardDlg& dlg, const std::string& name, const CDialog& page) {
  ASSERT_TRUE(page.IsWindow()) << name;
  EXPECT_EQ(page.GetWindow()->GetParent(), dlg.m_host) << name;
  EXPECT_EQ(page.GetWindow()->GetScreenRect(), dlg.m_host->GetScreenRect()) << name;
}

TEST_F(MainWindowTest, BuildsWithItsControlsAndPagesInPlace) {
  Open();
  EXPECT_EQ(dlg->GetWindowText(), L"ZEL Keyward 1.0");
  ASSERT_NE(dlg->m_tree, nullptr);
  ASSERT_NE(dlg->m_host, nullptr);
  ASSERT_NE(dlg->m_banner, nullptr);
  ASSERT_NE(dlg->m_ticker, nullptr);
  ASSERT_NE(dlg->m_label, nullptr);
  EXPECT_EQ(dlg->m_banner->GetResourceId(), 2018);
  EXPECT_FALSE(dlg->m_label->IsShown());
  EXPECT_TRUE(dlg->m_ticker->IsRunning());
  EXPECT_FALSE(dlg->m_tree->IsEnabled());  // no token yet
  EXPECT_EQ(dlg->m_nTimer, CKeywardDlg::kTimerId);

  // The web panel is made at start and shows; the other pages may be made ahead already (an idle moment
  // may have passed), hidden.
  EXPECT_TRUE(dlg->m_about.IsWindow());
  ExpectInPlace(*dlg, "about", dlg->m_about);
  const wxRect host = dlg->m_host->GetScreenRect();
  EXPECT_EQ(ShownPages(*dlg), Pages_{"about"});
  ASSERT_NE(dlg->m_about.fallback(), nullptr);
  EXPECT_EQ(dlg->m_about.fallback()->GetResourceId(), 2019);
  EXPECT_EQ(dlg->m_about.fallback()->GetLabel().ToStdWstring(), Text(L"840=")) << "the picture's words, in the language";
  EXPECT_FALSE(dlg->m_regCert.m_bPreparedRequest);
  EXPECT_TRUE(dlg->m_reIssueCert.m_bPreparedRequest);
  EXPECT_EQ(SelectedText(), Text(L"5="));
  // Every other page is made, hidden, once the window has idled a moment (its first show only shows it).
  const auto pages = Pages(*dlg);
  ASSERT_TRUE(PumpUntil([&pages] { return std::ranges::all_of(pages, [](const auto& page) { return page.second->IsWindow(); }); }))
      << "the pages made ahead";
  for (const auto& [name, page] : pages) ExpectInPlace(*dlg, name, *page);
  EXPECT_EQ(ShownPages(*dlg), Pages_{"about"});

  // The banner over the ticker over the tree beside the host, all in the window.
  const wxRect banner = dlg->m_banner->GetScreenRect();
  const wxRect ticker = dlg->m_ticker->GetScreenRect();
  const wxRect tree = dlg->m_tree->GetScreenRect();
  EXPECT_LE(banner.GetBottom(), ticker.GetTop());
  EXPECT_LE(ticker.GetBottom(), tree.GetTop());
  EXPECT_LE(tree.GetRight(), host.GetLeft());
  EXPECT_NEAR(tree.GetTop(), host.GetTop(), 1);
  gui_test::SaveScreenshot(dlg->GetWindow(), "main_window_no_token");
}

TEST_F(MainWindowTest, TheTreeHoldsTheItemsOfTheTokensState) {
  Open();
  const std::vector<std::wstring> top = {Text(L"1=") + L" [1] *", L"  " + Text(L"260="), L"  " + Text(L"38="),
                                         L"  " + Text(L"2="),          L"  " + Text(L"26="),  L"  " + Text(L"300="),
                                         L"  " + Text(L"352="),        Text(L"3=") + L" [2] *"};
  const struct {
    int onlineServices;
    int noCertificate;
    int allowMultipleCerts;
    std::wstring menuLinkName;
    std::vector<const wchar_t*> certificateItems;
  } cases[] = {
      {1, 1, 0, L"", {L"239="}},
      {1, 1, 1, L"", {L"239="}},
      {1, 0, 0, L"", {L"40=", L"244=", L"46=", L"45=", L"12="}},
      {1, 0, 1, L" Tin tức", {L"239=", L"40=", L"244=", L"46=", L"45=", L"12="}},
      {0, 1, 1, L"", {}},
      {0, 0, 0, L" Menu", {}},
  };
  for (const auto& c : cases) {
    dlg->m_bOnlineServices = c.onlineServices;
    dlg->m_bNoCertificate = c.noCertificate;
    dlg->m_bAllowMultipleCerts = c.allowMultipleCerts;
    dlg->m_strMenuLinkName = c.menuLinkName;
    dlg->m_about.m_strUrl = L"https://ca.example/";
    dlg->m_tree->DeleteAllItems();
    dlg->FillTree();

    std::vector<std::wstring> expected = top;
    for (const wchar_t* key : c.certificateItems) expected.push_back(L"  " + Text(key));
    expected.push_back(Text(L"4=") + L" [4] *");
    expected.push_back((c.menuLinkName.empty() ? Text(L"5=") : c.menuLinkName) + L" [5] *");
    EXPECT_EQ(TreeLines(), expected) << c.onlineServices << c.noCertificate << c.allowMultipleCerts;
    EXPECT_EQ(SelectedText(), expected.back().substr(0, expected.back().size() - 6));
    EXPECT_EQ(dlg->m_hWebPanelItem, dlg->m_tree->GetSelection());
    EXPECT_EQ(dlg->m_tree->GetItemText(dlg->m_hPinItem).ToStdWstring(), Text(L"2="));
    EXPECT_EQ(dlg->m_about.m_strUrl.empty(), c.menuLinkName.empty());
    EXPECT_EQ(ShownPages(*dlg), Pages_{"about"});
  }
}

TEST_F(MainWindowTest, SelectingItemsShowsTheirPagesAndHidesTheOnesLeft) {
  Open();
  dlg->m_bTokenPresent = true;  // the pages' own work needs no token here
  dlg->m_tree->Enable();
  const struct {
    const wchar_t* key;
    Pages_ shown;
    const wchar_t* selectedAfter;
  } steps[] = {
      {L"260=", {"tokenInfo"}, L"260="},
      {L"38=", {"changeTokenName"}, L"38="},
      {L"2=", {"pinCode"}, L"2="},
      {L"26=", {"resetPin"}, L"26="},
      {L"4=", {"update"}, L"4="},
      {L"3=", {"certificates"}, L"3="},
      {L"1=", {"tokenInfo"}, L"260="},  // the branch moves on to its first item
      {L"5=", {"about"}, L"5="},
  };
  for (const auto& step : steps) {
    Select(step.key);
    EXPECT_EQ(ShownPages(*dlg), step.shown) << Text(step.key);
    EXPECT_EQ(SelectedText(), Text(step.selectedAfter)) << Text(step.key);
    for (const auto& [name, page] : Pages(*dlg)) {
      if (name == step.shown.front()) ExpectInPlace(*dlg, name, *page);
    }
    // The certificate page opens in its log-in view with the titles' font; the PIN's entry comes a
    // frame after the page.
    if (step.shown.front() == "certificates") {
      EXPECT_TRUE(PumpUntil([this] { return dlg->m_certificates.IsItemVisible(130); }));
      EXPECT_EQ(dlg->m_certificates.GetDlgItem(1123)->GetFont(), ui::MakeTitleFont());
    }
  }
  // Without a token every choice falls back to the web panel.
  dlg->m_bTokenPresent = false;
  Select(L"2=");
  EXPECT_EQ(SelectedText(), Text(L"5="));
  EXPECT_EQ(ShownPages(*dlg), Pages_{"about"});
}

TEST_F(MainWindowTest, EnterDoesNothingAndF1OpensTheAboutBox) {
  Open();
  gui_test::PressKey(dlg->m_tree, WXK_RETURN);
  gui_test::PumpEvents();
  EXPECT_TRUE(dlg->GetWindow()->IsShown());
  EXPECT_FALSE(ui::IsShuttingDown());

  ModalAnswerer answerer;
  answerer.Then([](wxDialog& about) {
    EXPECT_EQ(about.GetName(), "dialog100");
    gui_test::SaveScreenshot(&about, "about_box");
    return IDOK;
  });
  answerer.Answer(IDOK);
  gui_test::PressKey(dlg->m_tree, WXK_F1);
  dlg->OnSysCommand(0x0015);  // any command of the About entry's range
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[0].title, Text(L"91="));
  dlg->OnSysCommand(0x0020);  // anything else opens nothing
  EXPECT_EQ(answerer.Seen().size(), 2u);
}

// F1 belongs to the main window: it opens the About box whatever control has the focus.
TEST_F(MainWindowTest, F1OpensTheAboutBoxWhereverTheFocusIs) {
  Open();
  dlg->m_bTokenPresent = true;  // the pages' own work needs no token here
  dlg->m_tree->Enable();
  const struct {
    const char* name;
    const wchar_t* item;
    std::function<wxWindow*()> control;
  } places[] = {
      {"the tree", L"5=", [this] { return static_cast<wxWindow*>(dlg->m_tree); }},
      {"the certificate page's PIN", L"3=", [this] { return dlg->m_certificates.GetDlgItem(130); }},
      {"the PIN page's first edit", L"2=", [this] { return dlg->m_pinCode.GetDlgItem(120); }},
      {"the new token name", L"38=", [this] { return dlg->m_changeTokenName.GetDlgItem(2134); }},
      {"the update page's button", L"4=", [this] { return dlg->m_update.GetDlgItem(153); }},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    Select(place.item);
    wxWindow* control = place.control();
    ASSERT_NE(control, nullptr);
    ModalAnswerer answerer;
    answerer.Answer(IDOK);
    gui_test::PressKey(control, WXK_F1);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].title, Text(L"91="));
  }
}

// F1 opens the About box from the prompts and pages that open above the main window too, and from a page
// whose button has the focus.
TEST_F(MainWindowTest, F1OpensTheAboutBoxFromEveryWindowOfTheProgram) {
  const tokenbed::Token token = world.bed.CreateToken();
  world.bed.AddKeyPair(token, {.subject = {{"CN", "Holder"}}, .containerName = "kw-a", .keyBits = 1024});
  Open();
  ASSERT_TRUE(WaitForToken());
  const auto pressF1 = [](wxDialog& window, int control) {
    wxWindow* focused = window.FindWindow(control);
    ASSERT_NE(focused, nullptr) << "no control " << control;
    gui_test::PressKey(focused, WXK_F1);
  };
  ModalAnswerer answerer;
  answerer
      .Then([&](wxDialog& prompt) {  // the PIN prompt before the subscriber's information
        EXPECT_EQ(prompt.GetName(), "dialog2025");
        pressF1(prompt, 2026);
        return IDCANCEL;
      })
      .Answer(IDOK)  // the About box
      .Then([&](wxDialog& prompt) {  // the PIN prompt before the deletion: the PIN is given
        EXPECT_EQ(prompt.GetName(), "dialog2025");
        dlg->m_password.SetDlgItemText(2026, Utf8ToWide(token.userPin));
        dlg->m_password.SendCommand(IDOK);
        return gui_test::kLeaveAsEnded;
      })
      .Then([&](wxDialog& page) {  // the deletion page, its Cancel with the focus
        EXPECT_EQ(page.GetName(), "dialog2145");
        pressF1(page, 2160);
        return IDCANCEL;
      })
      .Answer(IDOK)   // the About box
      .Answer(IDOK);  // the About box over the rename page
  Select(L"45=");
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 4; }));
  Select(L"12=");
  ASSERT_TRUE(PumpUntil([&] { return answerer.Pending() == 1; }));
  Select(L"38=");
  gui_test::PressKey(dlg->m_changeTokenName.GetDlgItem(IDOK), WXK_F1);
  const std::vector<gui_test::SeenDialog>& seen = answerer.Seen();
  ASSERT_EQ(seen.size(), 6u);
  for (const std::size_t about : {1, 4, 5}) EXPECT_EQ(seen[about].name, L"dialog100") << about;
}

// Choosing "Certificates" with the mouse leaves the focus in the PIN field of the page's log-in view.
TEST_F(MainWindowTest, ChoosingCertificatesPutsTheFocusInThePin) {
  Open();
  dlg->m_bTokenPresent = true;
  dlg->m_tree->Enable();
  for (int round = 0; round < 2; ++round) {  // made on its first showing, and shown again
    SCOPED_TRACE(round);
    Select(L"5=");
    wxRect item;
    ASSERT_TRUE(dlg->m_tree->GetBoundingRect(FindItem(Text(L"3=")), item, true));
    gui_test::ClickAt(dlg->m_tree, wxPoint(item.x + item.width / 2, item.y + item.height / 2));
    EXPECT_TRUE(PumpUntil([this] { return SelectedText() == Text(L"3="); })) << "the click did not select the item";
    wxWindow* pin = dlg->m_certificates.GetDlgItem(130);
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(PumpUntil([pin] { return wxWindow::FindFocus() == pin; }))
        << "the focus is in " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0);
    gui_test::PumpEvents();
    EXPECT_EQ(wxWindow::FindFocus(), pin) << "the focus stays in the PIN field";
  }
}

// The About box names the program with its version; its notice and its button speak the holder's language.
TEST_F(MainWindowTest, TheAboutBoxShowsTheProgramsVersion) {
  Open();
  for (const char* languageId : {"1033", "1066"}) {
    SCOPED_TRACE(languageId);
    world.env.SetProduct("InstallLanguageId", languageId);
    ModalAnswerer answerer;
    answerer.Then([](wxDialog& about) {
      const auto label = [&about](int id) {
        const wxWindow* item = about.FindWindow(id);
        return item ? item->GetLabel().ToStdWstring() : L"";
      };
      EXPECT_EQ(label(1002), L"ZEL Keyward Version 1.0");
      EXPECT_EQ(label(1003), Text(L"861="));
      EXPECT_EQ(label(IDOK), Text(L"150="));
      return IDOK;
    });
    dlg->OnSysCommand(0x0010);
    EXPECT_EQ(answerer.Pending(), 0u);
  }
}

TEST_F(MainWindowTest, TheConfigurationSetsTheTickerTheEndpointAndTheServices) {
  world.ServeConfig(
      "ID06=0\r\nID04=Tin moi\r\nID05=https://news.example/\r\nID07=https://ws.example/TokenService/TokenWS\r\n"
      "ID08=http://plain.example/download/\r\nID11=eleven\r\nID01=45\r\n");
  Open();
  EXPECT_EQ(dlg->m_bOnlineServices, 0);
  EXPECT_EQ(dlg->m_strTickerText, L"Tin moi");
  EXPECT_EQ(dlg->m_strLinkUrl, L"https://news.example/");
  EXPECT_EQ(dlg->m_strWsUrl, "https://ws.example/TokenService/TokenWS");
  EXPECT_EQ(dlg->m_strDownloadBaseUrl, Utf8ToWide(world.downloadBase()));  // not https: refused
  EXPECT_EQ(dlg->m_strConfigId11, L"eleven");
  EXPECT_EQ(dlg->m_nConfigId01, 45);

  dlg->m_tree->DeleteAllItems();
  dlg->FillTree();
  wxTreeItemIdValue cookie;
  const wxTreeItemId certificates = FindItem(Text(L"3="));
  EXPECT_FALSE(dlg->m_tree->GetFirstChild(certificates, cookie).IsOk());
}

TEST_F(MainWindowTest, WithoutAConfigurationTheBuiltInValuesStayAndTokensStillArrive) {
  const tokenbed::Token token = world.bed.CreateToken();
  Open();  // the file is missing: 404
  EXPECT_EQ(dlg->m_strTickerText, Text(L"74="));
  EXPECT_EQ(dlg->m_strLinkUrl, Text(L"75="));
  EXPECT_EQ(dlg->m_strWsUrl, world.service.endpoint());
  EXPECT_EQ(dlg->m_bOnlineServices, 1);
  EXPECT_TRUE(WaitForToken());
}

TEST_F(MainWindowTest, TheTimerTakesTheUpdatersReadySignal) {
  Open();
  dlg->m_update.m_bUpdateReady = true;
  EXPECT_TRUE(PumpUntil([this] { return !dlg->m_update.m_bUpdateReady; }));
  EXPECT_EQ(world.LogCount("the updater does not verify and is not started"), 1);  // none there
}

TEST_F(MainWindowTest, TheTickerOpensOnlyWebAddressesAndOnlyOnline) {
  Open();
  // A stand-in for the desktop's link handler that writes down what it was asked to open.
  testing_support::TempDir bin;
  const std::filesystem::path opened = bin / "opened";
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const testing_support::ScopedEnv path("PATH", bin.path().string() + ":" + std::getenv("PATH"));
  const auto openedText = [&] {
    return std::filesystem::exists(opened) ? testing_support::ReadFile(opened) : std::string();
  };

  wxWindow* window = dlg->GetWindow();
  const wxPoint inTicker = window->ScreenToClient(dlg->m_ticker->GetScreenRect().GetPosition() + wxPoint(5, 5));
  const wxPoint inTree = window->ScreenToClient(dlg->m_tree->GetScreenRect().GetPosition() + wxPoint(5, 5));
  dlg->OnMouseMove(inTicker);
  EXPECT_TRUE(window->GetCursor().IsSameAs(dlg->m_hHandCursor));
  dlg->OnMouseMove(inTree);
  EXPECT_TRUE(window->GetCursor().IsSameAs(dlg->m_hArrowCursor));

  const struct {
    const char* forceOnline;
    const wchar_t* url;
    wxPoint where;
    bool opens;
  } cases[] = {
      {"1", L"https://news.example/a", inTicker, true},
      {"1", L"http://news.example/b", inTicker, true},
      {"1", L"mailto:holder@example.vn", inTicker, false},
      {"1", L"file:///etc/passwd", inTicker, false},
      {"1", L"https://news.example/outside", inTree, false},
      {"0", L"https://news.example/offline", inTicker, false},
  };
  for (const auto& c : cases) {
    world.env.Set("ForceOnline", c.forceOnline);
    dlg->m_strLinkUrl = c.url;
    dlg->OnLButtonUp(c.where);
    ASSERT_TRUE(PumpUntil([] { return ui::RunningWorkerCount() == 1; }));
    if (c.opens) {
      EXPECT_TRUE(PumpUntil([&] { return openedText().find(WideToUtf8(c.url)) != std::string::npos; }))
          << WideToUtf8(c.url);
    }
  }
  // A real click on the ticker reaches the window too.
  world.env.Set("ForceOnline", "1");
  dlg->m_strLinkUrl = L"https://news.example/clicked";
  gui_test::ClickAt(dlg->m_ticker, wxPoint(10, 10));
  EXPECT_TRUE(PumpUntil([&] { return openedText().find("clicked") != std::string::npos; }));
  EXPECT_EQ(openedText(), "https://news.example/a\nhttp://news.example/b\nhttps://news.example/clicked\n");
}

TEST_F(MainWindowTest, TheWebPanelShowsAReachablePageAndItsPictureOtherwise) {
  Open();
  world.env.Set("ForceOnline", "1");
  world.service.SetFile("about.html", {.content = "<html><body>ZEL</body></html>"});
  CAbout& panel = dlg->m_about;
  CBitmapPicture* picture = panel.fallback();
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->IsShown());  // until a page is shown
  // No address yet: no web view, so no web engine running.
  EXPECT_EQ(panel.browser(), nullptr);
  const bool webEngine = wxWebView::IsBackendAvailable(wxWebViewBackendDefault);
  EXPECT_TRUE(panel.PreTranslateMessage({WM_KEYDOWN, VK_ESCAPE, 0}));

  const struct {
    std::string url;
    bool reachable;
  } cases[] = {
      {world.service.baseUrl() + "about.html", true},
      {world.service.baseUrl() + "missing.html", false},
  };
  for (const auto& c : cases) {
    panel.m_strUrl = L"  " + Utf8ToWide(c.url) + L" ";
    panel.StartNavigate();
    EXPECT_EQ(panel.m_strUrl, Utf8ToWide(c.url));
    const bool showsBrowser = c.reachable && webEngine;
    ASSERT_TRUE(PumpUntil([&] {
      return ui::RunningWorkerCount() == 1 && picture->IsShown() != showsBrowser;
    })) << c.url;
    wxWindow* browser = panel.browser();  // made by the first navigation
    EXPECT_EQ(browser != nullptr, webEngine) << c.url;
    EXPECT_EQ(picture->IsEnabled(), !showsBrowser) << c.url;
    if (browser) {
      EXPECT_EQ(browser->IsShown(), showsBrowser) << c.url;
    }
  }

  // Blank or not a web address: nothing starts, the panel stays as it is.
  for (const wchar_t* address : {L"   ", L"file:///etc/hosts", L"javascript:alert(1)"}) {
    panel.m_strUrl = address;
    panel.StartNavigate();
    EXPECT_EQ(ui::RunningWorkerCount(), 1u) << WideToUtf8(address);
  }
  EXPECT_EQ(world.LogCount("is not a web address and is not shown"), 2);
  EXPECT_TRUE(picture->IsShown());
}

// The web engine's processes that draw pages, among this process's children.
int WebPageProcesses() {
  int count = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream children(task.path() / "children");
    for (std::string child; children >> child;) {
      std::ifstream comm("/proc/" + child + "/comm");
      std::string name;
      std::getline(comm, name);
      count += name.starts_with("WebKitWebProces") ? 1 : 0;
    }
  }
  return count;
}

// The page shows with the program's engine settings (drawn in software), the web view is let go with
// the process that drew it once the panel has been hidden a while, and the page comes back when the
// panel shows again; a panel shown again in time keeps its view.
TEST_F(MainWindowTest, TheWebPanelShowsItsPageAndLetsItsViewGoWhenHiddenAWhile) {
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no web engine";
  Open();
  world.env.Set("ForceOnline", "1");
  PageServer page("<html><body style=\"background:#3c57a5\"></body></html>");
  CAbout& panel = dlg->m_about;
  panel.SetReleaseDelay(std::chrono::milliseconds(300));
  const COLORREF pageColour = 0xA5573C;
  const auto showsPage = [&] {
    wxWebView* browser = panel.browser();
    if (!browser || !browser->IsShown()) return false;
    const wxImage image = gui_test::CaptureWindow(browser);
    return gui_test::PixelAt(image, image.GetWidth() / 2, image.GetHeight() / 2) == pageColour;
  };

  panel.m_strUrl = Utf8ToWide(page.url());
  panel.StartNavigate();
  ASSERT_TRUE(PumpUntil(showsPage)) << "the page drawn in the panel";
  EXPECT_EQ(WebPageProcesses(), 1);
  EXPECT_FALSE(panel.fallback()->IsShown());

  wxWebView* const view = panel.browser();
  panel.ShowWindow(false);
  panel.ShowWindow(true);
  gui_test::PumpEvents(std::chrono::milliseconds(500));
  EXPECT_EQ(panel.browser(), view);  // shown again in time

  panel.ShowWindow(false);
  ASSERT_TRUE(PumpUntil([&] { return panel.browser() == nullptr; })) << "the web view let go";
  EXPECT_TRUE(PumpUntil([] { return WebPageProcesses() == 0; })) << "the page's process ended";
  EXPECT_TRUE(panel.fallback()->IsShown());

  const int loads = page.webEngineLoads();
  panel.m_strUrl.clear();  // the tree empties the address when it has no menu link; the panel knows its page
  panel.ShowWindow(true);
  ASSERT_TRUE(PumpUntil(showsPage)) << "the page drawn again";
  EXPECT_GT(page.webEngineLoads(), loads);
  EXPECT_FALSE(panel.fallback()->IsShown());
}

}  // namespace

namespace {

const CDirTreeCtrl& CertificateTree(CKeywardDlg& dlg) { return *dlg.m_certificates.GetItem<CDirTreeCtrl>(135); }

bool CertificateTreeHas(CKeywardDlg& dlg, const std::wstring& text) {
  const auto* tree = &CertificateTree(dlg);
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
       item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
    if (tree->GetItemText(item).ToStdWstring() == text) return true;
  }
  return false;
}

}  // namespace

TEST_F(MainWindowTest, TheCertificatePageShownLoggedInListsWhatIsOnTheTokenNow) {
  const tokenbed::Token token = world.bed.CreateToken();
  world.bed.AddKeyPair(token, {.subject = {{"CN", "Nguyen Van An"}}, .containerName = "kw-a", .keyBits = 1024});
  world.bed.AddKeyPair(token, {.subject = {{"CN", "Tran Thi Binh"}}, .certificateSerialHex = "0B02",
                               .containerName = "kw-b", .keyBits = 1024});
  Open();
  ASSERT_TRUE(WaitForToken());
  Select(L"3=");
  dlg->m_certificates.SetDlgItemText(130, Utf8ToWide(token.userPin));
  dlg->m_certificates.SendCommand(123);
  // The tree fills in slices over several turns of the loop: its final state is once the fill is done.
  ASSERT_TRUE(PumpUntil([this] { return CertificateTreeHas(*dlg, L"Nguyen Van An") && !CertificateTree(*dlg).IsFilling(); }));
  EXPECT_TRUE(CertificateTreeHas(*dlg, L"Tran Thi Binh"));

  // A certificate deleted since the log-in is gone from the tree the next time the page shows. The
  // show reads the token again and fills the tree anew: emptied at once, filled over later turns.
  ASSERT_EQ(P11DeleteCertificateByContainer(L"kw-a"), CKR_OK);
  Select(L"260=");
  Select(L"3=");
  EXPECT_TRUE(PumpUntil([this] {
    return !CertificateTreeHas(*dlg, L"Nguyen Van An") && !CertificateTree(*dlg).IsFilling() && ui::RunningWorkerCount() == 1;
  }));
  EXPECT_TRUE(CertificateTreeHas(*dlg, L"Tran Thi Binh"));
  EXPECT_EQ(world.LogCount("Finish read. total cert: 2, total keypair: 2"), 1);
  EXPECT_EQ(world.LogCount("Finish read."), 1);
}

namespace {

// The point of the item's expander, in the tree's client coordinates: found as the tree finds it.
wxPoint ExpanderOf(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect rect;
  if (!tree.GetBoundingRect(item, rect)) return wxDefaultPosition;
  const int y = rect.y + rect.height / 2;
  for (int x = 0; x < rect.x + rect.width; ++x) {
    int flags = 0;
    if (tree.HitTest(wxPoint(x, y), flags) == item && (flags & wxTREE_HITTEST_ONITEMBUTTON)) return wxPoint(x, y);
  }
  return wxDefaultPosition;
}

// The page a selected item shows.
std::string PageOf(const std::wstring& item) {
  const std::pair<const wchar_t*, const char*> pages[] = {{L"260=", "tokenInfo"}, {L"38=", "changeTokenName"},
                                                          {L"2=", "pinCode"},     {L"26=", "resetPin"},
                                                          {L"4=", "update"},      {L"3=", "certificates"}};
  for (const auto& [key, page] : pages) {
    if (item == Text(key)) return page;
  }
  return "about";
}

}  // namespace

// Whatever the holder does with the tree (clicks on items and on expanders, keys, the token taken out
// and put back), the page area shows exactly one page: the selected item's.
TEST_F(MainWindowTest, ExactlyOnePageShowsAfterAnySequenceOfTreeActions) {
  const tokenbed::Token token = world.bed.CreateToken();
  Open();
  ASSERT_TRUE(WaitForToken());
  enum class Act { Click, Expander, Key, TokenOut, TokenIn };
  struct Step {
    Act act;
    const wchar_t* item = nullptr;  // Click, Expander
    int key = 0;                    // Key
  };
  const auto click = [](const wchar_t* item) { return Step{Act::Click, item}; };
  const auto expander = [](const wchar_t* item) { return Step{Act::Expander, item}; };
  const auto key = [](int code) { return Step{Act::Key, nullptr, code}; };
  // Each from the tree as a rebuild leaves it: the web panel chosen, the branches closed.
  const std::vector<std::vector<Step>> sequences = {
      {click(L"1="), click(L"38="), expander(L"1=")},
      {click(L"1="), click(L"26="), expander(L"1="), expander(L"1="), click(L"260=")},
      {click(L"1="), click(L"38="), expander(L"1="), click(L"4="), expander(L"1="), click(L"38=")},
      {click(L"1="), click(L"2="), expander(L"3="), expander(L"1="), click(L"3=")},
      {click(L"1="), click(L"38="), key(WXK_LEFT), key(WXK_LEFT), key(WXK_DOWN), key(WXK_RIGHT), key(WXK_DOWN)},
      {click(L"1="), click(L"260="), key(WXK_DOWN), key(WXK_DOWN), key(WXK_DOWN), key(WXK_UP), key(WXK_HOME),
       key(WXK_END)},
      {click(L"1="), click(L"26="), Step{Act::TokenOut}, Step{Act::TokenIn}, click(L"1="), click(L"38="),
       expander(L"1=")},
  };
  for (std::size_t s = 0; s < sequences.size(); ++s) {
    SCOPED_TRACE("sequence " + std::to_string(s + 1));
    dlg->RebuildTree();
    gui_test::PumpEvents();
    for (std::size_t i = 0; i < sequences[s].size(); ++i) {
      const Step& step = sequences[s][i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      switch (step.act) {
        case Act::Click: {
          const wxTreeItemId item = FindItem(Text(step.item));
          ASSERT_TRUE(item.IsOk());
          wxRect rect;
          // Laid out once the tree has drawn itself.
          ASSERT_TRUE(PumpUntil([&] { return dlg->m_tree->GetBoundingRect(item, rect, true) && rect.width > 0; }))
              << "the item is not in sight";
          gui_test::ClickAt(dlg->m_tree, rect.GetLeftTop() + wxPoint(4, rect.height / 2));
          break;
        }
        case Act::Expander: {
          wxPoint at;
          ASSERT_TRUE(PumpUntil([&] { return (at = ExpanderOf(*dlg->m_tree, FindItem(Text(step.item)))) != wxDefaultPosition; }))
              << "no expander found";
          gui_test::ClickAt(dlg->m_tree, at);
          break;
        }
        case Act::Key:
          gui_test::PressKey(dlg->m_tree, step.key);
          break;
        case Act::TokenOut:
          world.bed.Remove(token.serial);
          ASSERT_TRUE(WaitForNoToken());
          break;
        case Act::TokenIn:
          world.bed.Insert(token.serial);
          ASSERT_TRUE(WaitForToken());
          break;
      }
      gui_test::PumpEvents();
      const Pages_ shown = ShownPages(*dlg);
      ASSERT_EQ(shown.size(), 1u) << "shown together: " << ::testing::PrintToString(shown);
      EXPECT_EQ(shown.front(), PageOf(SelectedText())) << WideToUtf8(SelectedText());
    }
  }
}
