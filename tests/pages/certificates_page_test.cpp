// The certificate page on the test-bed token: the log-in with its refusals, the tree of certificates
// and key pairs, the viewer, the context menu, the installation of a .cer file and the log-out.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/lang_format.h"
#include "core/lang_format_keys.h"
#include "core/lang_text.h"
#include "pages/certs/certificate_tree_nodes.h"
#include "pages/certs/certificates.h"
#include "platform/text_convert.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/input.h"
#include "tests/gui_support/modal_answerer.h"
#include "tests/gui_support/scratch_window.h"
#include "tests/gui_support/window_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/token/token_layer_test.h"
#include "token/p11_objects.h"
#include "ui/after_next_frame.h"
#include "ui/certificate_viewer.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/picture.h"
#include "ui/resources.h"
#include "ui/worker_threads.h"

namespace {

using gui_test::ModalAnswerer;

constexpr int kPicture = 108;
constexpr int kLogInBitmap = 2004;
constexpr int kListBitmap = 2006;
constexpr int kPinLabel = 129;
constexpr int kPin = 130;
constexpr int kLogin = 123;
constexpr int kCancel = 124;
constexpr int kView = 131;
constexpr int kTree = 135;

// One line per node: its depth, its text and its state image ("0:An [1]").
std::vector<std::wstring> TreeLines(const CDirTreeCtrl& tree) {
  std::vector<std::wstring> lines;
  const auto walk = [&](const auto& self, const wxTreeItemId& parent, int depth) -> void {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
      std::wstring line = std::to_wstring(depth) + L":" + tree.GetItemText(item).ToStdWstring();
      if (const int image = tree.GetItemStateImage(item)) line += L" [" + std::to_wstring(image) + L"]";
      lines.push_back(line);
      self(self, item, depth + 1);
    }
  };
  walk(walk, tree.GetRootItem(), 0);
  return lines;
}

// The lines of each top node with its branch. The token lists its certificates in an order of its own:
// the certificates' branches are sorted, the key pairs without certificate stay last.
using Branches = std::vector<std::vector<std::wstring>>;
Branches TreeBranches(const CDirTreeCtrl& tree) {
  Branches branches;
  for (const std::wstring& line : TreeLines(tree)) {
    if (line.starts_with(L"0:")) branches.emplace_back();
    branches.back().push_back(line);
  }
  const auto firstKeyPairOnly = std::ranges::find_if(branches, [](const auto& branch) { return branch[0] == L"0: [1]"; });
  std::sort(branches.begin(), firstKeyPairOnly);
  return branches;
}

bool HasLine(const CDirTreeCtrl& tree, const std::wstring& line) {
  const std::vector<std::wstring> lines = TreeLines(tree);
  return std::ranges::find(lines, line) != lines.end();
}

class CertificatesPageTest : public TokenLayerTest {
 protected:
  void SetUp() override {
    token = bed.CreateToken();
    first = bed.AddKeyPair(token, {.subject = {{"CN", "Nguyen Van An"}}, .certificateSerialHex = "0A01",
                                   .containerName = "kw-a", .keyBits = 1024});
    second = bed.AddKeyPair(token, {.subject = {{"CN", "Tran Thi Binh"}}, .certificateSerialHex = "0B02",
                                    .containerName = "kw-b", .keyBits = 1024});
    spare = bed.AddKeyPair(token, {.containerName = "kw-spare", .keyBits = 1024, .withCertificate = false});
    AddMoreObjects();
    LoadAndOpenSession();
    ASSERT_TRUE(page.Create(main.panel()));
    page.GetWindow()->SetSize(main.panel()->GetClientSize());
    page.ShowLoginMode();
    page.ShowWindow(true);
  }
  virtual void AddMoreObjects() {}
  void TearDown() override {
    EXPECT_TRUE(ui::WaitForWorkers(gui_test::kConditionLimit));
    page.DestroyWindow();
  }

  // Waits for the page's token work to come back and for what it shows. A worker posts its outcome before
  // it ends, and the outcome may start more work or a fill of the tree, whose slices come over later
  // turns of the loop.
  void WaitForPage() {
    EXPECT_TRUE(gui_test::PumpUntil([this] {
      if (ui::RunningWorkerCount() != 0) return false;
      wxTheApp->ProcessPendingEvents();
      return ui::RunningWorkerCount() == 0 && !Tree().IsFilling();
    }));
  }
  void LogIn(const std::string& pin) {
    page.SetDlgItemText(kPin, Utf8ToWide(pin));
    page.SendCommand(kLogin);
    WaitForPage();
  }
  CDirTreeCtrl& Tree() { return *page.GetItem<CDirTreeCtrl>(kTree); }
  // Selects the n-th node with the text (in tree order), among those under the container when one is named.
  void SelectNode(const std::wstring& text, const std::wstring& container = L"", int n = 0) {
    std::vector<wxTreeItemId> found;
    const auto walk = [&](const auto& self, const wxTreeItemId& parent) -> void {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId item = Tree().GetFirstChild(parent, cookie); item.IsOk();
           item = Tree().GetNextChild(parent, cookie)) {
        const bool under = container.empty() || Tree().GetItemText(parent).ToStdWstring() == container;
        if (under && Tree().GetItemText(item).ToStdWstring() == text) found.push_back(item);
        self(self, item);
      }
    };
    walk(walk, Tree().GetRootItem());
    ASSERT_LT(static_cast<std::size_t>(n), found.size()) << "no node " << text;
    Tree().SelectItem(found[static_cast<std::size_t>(n)]);
    gui_test::PumpEvents();
  }
  // The serial the viewer shows for a View of the selected node. The viewer stands over the page that
  // asked for it, whichever window had the focus last.
  std::wstring SerialShownByView() {
    std::wstring serial;
    ModalAnswerer answerer;
    answerer.Then([&](wxDialog& dialog) {
      EXPECT_EQ(dialog.GetParent(), page.GetWindow()) << "the viewer's owner";
      if (auto* viewer = dynamic_cast<ui::CertificateViewer*>(&dialog)) {
        for (const auto& [field, value] : viewer->GetDetails()) {
          if (field == L"Serial number") serial = value;
        }
      }
      return wxID_OK;
    });
    page.SendCommand(kView);
    return serial;
  }
  std::filesystem::path WriteCer(const std::string& name, const std::string& content) {
    const std::filesystem::path path = files / name;
    testing_support::WriteFile(path, content);
    return path;
  }

  gui_test::ScratchWindow main{gui_test::ScratchWindow::Role::MainWindow, wxSize(700, 480)};
  testing_support::TempDir files;
  tokenbed::Token token;
  tokenbed::KeyPairOnToken first, second, spare;
  CCertificates page;
};

// The tree the page's workers make from the token's lists: node by node, in the order it shows them.
TEST(CertificateTreeNodesTest, FollowTheTokensOrder) {
  const std::wstring cert = LangText(L"13=");
  const std::wstring pub = LangText(L"15=");
  const std::wstring priv = LangText(L"14=");
  const auto contents = [](std::vector<std::wstring> names, std::vector<std::wstring> containers,
                           std::vector<std::wstring> publicKeys, std::vector<std::wstring> privateKeys) {
    TokenContents listed;
    listed.certNames = std::move(names);
    listed.certContainers = std::move(containers);
    listed.pubKeyContainers = std::move(publicKeys);
    listed.privKeyContainers = std::move(privateKeys);
    return listed;
  };
  const struct {
    const char* name;
    TokenContents contents;
    std::vector<std::wstring> lines;  // "<level>:<text> [<state image>]", " *" when bold, " #<tag>" when tagged
  } cases[] = {
      {"two certificates with their key pairs",
       contents({L"An", L"Binh"}, {L"kw-a", L"kw-b"}, {L"kw-b", L"kw-a"}, {L"kw-a", L"kw-b"}),
       {L"0:An [1] *", L"1:kw-a [2] *", L"2:" + cert + L" [0] #0", L"2:" + pub + L" [0]", L"2:" + priv + L" [0]",
        L"0:Binh [1] *", L"1:kw-b [2] *", L"2:" + cert + L" [0] #1", L"2:" + pub + L" [0]", L"2:" + priv + L" [0]"}},
      {"a certificate without keys", contents({L"An"}, {L"kw-a"}, {}, {}),
       {L"0:An [1] *", L"1:kw-a [2] *", L"2:" + cert + L" [0] #0"}},
      {"key pairs without certificate come last, in the token's order",
       contents({L"An"}, {L"kw-a"}, {L"kw-y"}, {L"kw-x", L"kw-a", L"kw-y"}),
       {L"0:An [1] *", L"1:kw-a [2] *", L"2:" + cert + L" [0] #0", L"2:" + priv + L" [0]", L"0: [1] *",
        L"1:kw-x [2] *", L"2:" + priv + L" [0]", L"0: [1] *", L"1:kw-y [2] *", L"2:" + pub + L" [0]",
        L"2:" + priv + L" [0]"}},
      {"two certificates of one key container open their own", contents({L"An", L"An"}, {L"kw-r", L"kw-r"}, {}, {L"kw-r"}),
       {L"0:An [1] *", L"1:kw-r [2] *", L"2:" + cert + L" [0] #0", L"2:" + priv + L" [0]", L"0:An [1] *",
        L"1:kw-r [2] *", L"2:" + cert + L" [0] #1", L"2:" + priv + L" [0]"}},
      {"an empty token", contents({}, {}, {}, {}), {}},
  };
  for (const auto& c : cases) {
    std::vector<std::wstring> lines;
    for (const ui::TreeNode& node : CertificateTreeNodes(c.contents)) {
      lines.push_back(std::to_wstring(node.level) + L":" + node.text + L" [" + std::to_wstring(node.stateImage) + L"]" +
                      (node.bold ? L" *" : L"") + (node.tag >= 0 ? L" #" + std::to_wstring(node.tag) : L""));
    }
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST_F(CertificatesPageTest, TheLogInShowsTheCertificatesAndKeyPairsAsATree) {
  const auto pictureShows = [&](int bitmapId) {
    return page.GetItem<CPicture>(kPicture)->GetBitmap().IsSameAs(ui::LoadBitmapResource(bitmapId));
  };
  EXPECT_TRUE(pictureShows(kLogInBitmap));
  LogIn(token.userPin);
  ASSERT_TRUE(page.m_bLoggedIn);
  EXPECT_TRUE(page.GetDlgItemText(kPin).empty());
  EXPECT_TRUE(page.IsItemVisible(kTree));
  EXPECT_FALSE(page.IsItemVisible(kPin));
  EXPECT_TRUE(pictureShows(kListBitmap));
  const std::wstring cert = LangText(L"13="), pub = LangText(L"15="), priv = LangText(L"14=");
  EXPECT_EQ(TreeBranches(Tree()),
            (Branches{{L"0:Nguyen Van An [1]", L"1:kw-a [2]", L"2:" + cert, L"2:" + pub, L"2:" + priv},
                      {L"0:Tran Thi Binh [1]", L"1:kw-b [2]", L"2:" + cert, L"2:" + pub, L"2:" + priv},
                      {L"0: [1]", L"1:kw-spare [2]", L"2:" + pub, L"2:" + priv}}));
  wxTreeItemIdValue cookie;
  const wxTreeItemId top = Tree().GetFirstChild(Tree().GetRootItem(), cookie);
  EXPECT_TRUE(Tree().IsBold(top));
  EXPECT_TRUE(Tree().IsBold(Tree().GetFirstChild(top, cookie)));
  gui_test::SaveScreenshot(page.GetWindow(), "certificates_tree");
  EXPECT_EQ(LogCount("Srart read"), 1);
  EXPECT_EQ(LogCount("Finish read. total cert: 2, total keypair: 3"), 1);

  // Only a certificate node offers View; with nothing chosen View explains itself.
  EXPECT_FALSE(page.IsItemEnabled(kView));
  for (const std::wstring& other : {pub, priv, std::wstring(L"kw-a"), std::wstring(L"Nguyen Van An")}) {
    SelectNode(cert);
    EXPECT_TRUE(page.IsItemEnabled(kView));
    SelectNode(other);
    EXPECT_FALSE(page.IsItemEnabled(kView)) << other;
    EXPECT_TRUE(page.m_strSelectedContainer.empty()) << other;
  }
  {
    ModalAnswerer answerer;
    answerer.Answer(IDOK);
    page.OnBnClickedView();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, LangText(L"56="));
  }

  SelectNode(cert, L"kw-b");
  EXPECT_EQ(page.m_strSelectedContainer, L"kw-b");
  EXPECT_EQ(SerialShownByView(), L"0b 02");
}

// The log-in view comes in two frames: the page with the PIN's label, then the entry and its buttons,
// with the focus in the entry; a show undone and done again before the second frame still ends with
// the whole view. Logged in, the page shows whole at once.
TEST_F(CertificatesPageTest, TheLogInViewShowsItsEntryAFrameAfterThePage) {
  const struct {
    const char* name;
    bool hiddenAgainFirst;
  } shows[] = {{"shown", false}, {"shown, hidden and shown again at once", true}};
  for (const auto& show : shows) {
    SCOPED_TRACE(show.name);
    page.ShowWindow(false);
    gui_test::PumpEvents();
    page.ShowWindow(true);
    if (show.hiddenAgainFirst) {
      page.ShowWindow(false);
      page.ShowWindow(true);
    }
    EXPECT_TRUE(page.IsItemVisible(kPinLabel));
    for (const int id : {kPin, kLogin, kCancel}) EXPECT_FALSE(page.IsItemVisible(id)) << id;
    ASSERT_TRUE(gui_test::PumpUntil([&] {
      return page.IsItemVisible(kPin) && page.IsItemVisible(kLogin) && page.IsItemVisible(kCancel);
    }));
    EXPECT_TRUE(gui_test::PumpUntil([&] { return wxWindow::FindFocus() == page.GetDlgItem(kPin); }));
  }
  LogIn(token.userPin);
  ASSERT_TRUE(page.m_bLoggedIn);
  page.ShowWindow(false);
  page.ShowWindow(true);
  bool frameDrawn = false;
  ui::AfterNextFrame(*page.GetWindow(), [&] { frameDrawn = true; });
  ASSERT_TRUE(gui_test::PumpUntil([&] { return frameDrawn; }));
  gui_test::PumpEvents();
  EXPECT_TRUE(page.IsItemVisible(kTree));
  for (const int id : {kPin, kLogin, kCancel}) EXPECT_FALSE(page.IsItemVisible(id)) << id;
}

TEST_F(CertificatesPageTest, RefusedPinsAreExplainedOnce) {
  struct Case {
    const char* name;
    std::string pin;
    int userTriesLeft;  // before the attempt
    std::wstring expectedText;
    const char* boxName;
    bool entryKept;
  };
  const Case cases[] = {
      {"too short", "123", 10, LangFormat(lang_format::kPinLengthBounds, 4, 255), "MessageBox", true},
      {"wrong", "99999999", 10, LangText(L"54=") + L"9", "MessageBox", false},
      {"the last try", "99999999", 1, LangText(L"53="), "PPMessageBox", false},
  };
  for (const Case& c : cases) {
    bed.SetPinTries(token.serial, {.user = {10, c.userTriesLeft}, .so = {10, 10}});
    ModalAnswerer answerer;
    answerer.Answer(IDOK);
    LogIn(c.pin);
    ASSERT_EQ(answerer.Seen().size(), 1u) << c.name;
    EXPECT_EQ(answerer.Seen()[0].name, Utf8ToWide(c.boxName)) << c.name;
    EXPECT_NE(answerer.Seen()[0].text.find(c.expectedText.substr(0, 20)), std::wstring::npos)
        << c.name << ": " << answerer.Seen()[0].text;
    EXPECT_EQ(page.GetDlgItemText(kPin), c.entryKept ? Utf8ToWide(c.pin) : L"") << c.name;
    EXPECT_FALSE(page.m_bLoggedIn) << c.name;
  }
  EXPECT_EQ(LogCount("12345678"), 0);
  EXPECT_EQ(LogCount("99999999"), 0);
}

TEST_F(CertificatesPageTest, EnterInThePinEntryLogsIn) {
  gui_test::TypeText(page.GetDlgItem(kPin), token.userPin);
  gui_test::PressKey(page.GetDlgItem(kPin), WXK_RETURN);
  WaitForPage();
  EXPECT_TRUE(page.m_bLoggedIn);
  // In the certificate view Enter does nothing.
  page.OnOK();
  EXPECT_EQ(ui::RunningWorkerCount(), 0u);
}

TEST_F(CertificatesPageTest, TheMenuOpensOnlyInTheTreeOfALoggedInPage) {
  int menusOpened = 0;
  page.GetWindow()->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    ++menusOpened;
    EXPECT_EQ(event.GetMenu()->FindItem(140)->GetItemLabelText().ToStdWstring(), LangText(L"81="));
    // Leave the menu as the user would.
    wxTheApp->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
  });
  const auto rightClick = [&](wxWindow* window) {
    wxUIActionSimulator simulator;
    simulator.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(20, 20));
    gui_test::PumpEvents();
    simulator.MouseClick(wxMOUSE_BTN_RIGHT);
    gui_test::PumpEvents();
  };
  main.frame()->Raise();
  rightClick(page.GetWindow());
  EXPECT_EQ(menusOpened, 0);

  LogIn(token.userPin);
  rightClick(page.GetWindow());  // beside the tree
  EXPECT_EQ(menusOpened, 0);
  // The clicks come in order: once the tree's menu has opened, a menu of the clicks before would have too.
  rightClick(&Tree());
  EXPECT_TRUE(gui_test::PumpUntil([&] { return menusOpened > 0; }));
  EXPECT_EQ(menusOpened, 1);
}

// The open-file dialog answered with a file, or left. (It announces its modal run twice: once of
// its own and once as the dialog it is.)
ModalAnswerer& ChooseFile(ModalAnswerer& answerer, const std::optional<std::filesystem::path>& path) {
  return answerer
      .Then([path](wxDialog& dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(&dialog);
        EXPECT_NE(chooser, nullptr);
        if (!chooser || !path) return wxID_CANCEL;
        chooser->SetPath(path->string());
        // The chooser takes the file once it has read its folder.
        EXPECT_TRUE(gui_test::PumpUntil([&] { return chooser->GetPath() == path->string(); }));
        return wxID_OK;
      })
      .Then([](wxDialog&) { return gui_test::kLeaveAsEnded; });
}

// The .cer is chosen in the open-file dialog and the question is answered yes.
ModalAnswerer& ChooseFileAndConfirm(ModalAnswerer& answerer, const std::filesystem::path& path) {
  return ChooseFile(answerer, path).Answer(IDYES);
}

class CertificateInstallTest : public CertificatesPageTest {
 protected:
  void AddMoreObjects() override {
    forDer = bed.AddKeyPair(token, {.containerName = "kw-der", .keyBits = 1024, .withCertificate = false});
    forPem = bed.AddKeyPair(token, {.containerName = "kw-pem", .keyBits = 1024, .withCertificate = false});
  }
  ossl::X509Ptr Certificate(EVP_PKEY* key, const std::string& commonName) {
    return bed.ca().Issue(key, testpki::NameEntries{{"CN", commonName}});
  }
  std::vector<std::string> CertificateValues() {
    std::vector<std::string> values;
    for (const tokenbed::ObjectView& object : bed.Objects(token)) {
      if (object.objectClass == CKO_CERTIFICATE) values.push_back(object.value);
    }
    return values;
  }

  tokenbed::KeyPairOnToken forDer, forPem;
};

TEST_F(CertificateInstallTest, ACerFileForAKeyOnTheTokenIsInstalledAndShown) {
  LogIn(token.userPin);
  struct Case {
    const char* name;
    EVP_PKEY* key;
    std::string commonName;
    std::string container;
    bool pem;
  };
  const Case cases[] = {{"DER", forDer.key.get(), "Le Van Cuong", "kw-der", false},
                        {"PEM", forPem.key.get(), "Pham Thi Dung", "kw-pem", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ossl::X509Ptr certificate = Certificate(c.key, c.commonName);
    const std::string der = testpki::ToDer(certificate.get());
    const auto path = WriteCer(std::string(c.name) + ".cer", c.pem ? testpki::ToPem(certificate.get()) : der);
    ModalAnswerer answerer;
    ChooseFileAndConfirm(answerer, path).Answer(IDOK);
    page.OnInstallCertificate();
    WaitForPage();
    ASSERT_EQ(answerer.Seen().size(), 4u);
    EXPECT_EQ(answerer.Seen()[2].text, LangText(L"80="));
    EXPECT_EQ(answerer.Seen()[3].text, LangText(L"58="));
    // The token's new object is the file's certificate, as OpenSSL reads it back.
    const std::vector<std::string> values = CertificateValues();
    ASSERT_EQ(std::count(values.begin(), values.end(), der), 1);
    const ossl::X509Ptr stored = testpki::CertificateFromDer(der);
    ASSERT_TRUE(stored);
    EXPECT_EQ(X509_cmp(stored.get(), certificate.get()), 0);
    EXPECT_TRUE(HasLine(Tree(), L"0:" + Utf8ToWide(c.commonName) + L" [1]"));
    EXPECT_TRUE(HasLine(Tree(), L"1:" + Utf8ToWide(c.container) + L" [2]"));
  }
  EXPECT_EQ(LogCount("Finish read."), 1);
}

TEST_F(CertificateInstallTest, ACerFileForAForeignKeyChangesNothing) {
  LogIn(token.userPin);
  const ossl::PKey foreign = testpki::MakeRsaKey(1024);
  const auto path = WriteCer("foreign.cer", testpki::ToDer(Certificate(foreign.get(), "Foreign").get()));
  const std::vector<std::string> before = CertificateValues();
  const std::vector<std::wstring> treeBefore = TreeLines(Tree());
  ModalAnswerer answerer;
  ChooseFileAndConfirm(answerer, path).Answer(IDOK);
  page.OnInstallCertificate();
  WaitForPage();
  ASSERT_EQ(answerer.Seen().size(), 4u);
  EXPECT_EQ(answerer.Seen()[3].text, LangText(L"59="));
  EXPECT_EQ(CertificateValues(), before);
  EXPECT_EQ(TreeLines(Tree()), treeBefore);
}

TEST_F(CertificateInstallTest, NoFileChosenOrTheQuestionDeclinedInstallsNothing) {
  LogIn(token.userPin);
  const auto path = WriteCer("der.cer", testpki::ToDer(Certificate(forDer.key.get(), "Le Van Cuong").get()));
  const std::vector<std::string> before = CertificateValues();
  ModalAnswerer answerer;
  ChooseFile(answerer, std::nullopt);
  page.OnInstallCertificate();
  ChooseFile(answerer, path).Answer(IDNO);
  page.OnInstallCertificate();
  WaitForPage();
  EXPECT_EQ(answerer.Seen().size(), 5u);
  EXPECT_EQ(answerer.Pending(), 0u);
  EXPECT_EQ(CertificateValues(), before);
}

// A renewal on the same key: two certificates in one container.
class SharedContainerTest : public CertificatesPageTest {
 protected:
  void AddMoreObjects() override {
    const tokenbed::KeyPairOnToken renewed = bed.AddKeyPair(
        token, {.subject = {{"CN", "Renewed"}}, .certificateSerialHex = "0C01", .containerName = "kw-renewed",
                .keyBits = 1024});
    testpki::CertificateOptions options;
    options.serialHex = "0C02";
    const ossl::X509Ptr second = bed.ca().Issue(renewed.key.get(), testpki::NameEntries{{"CN", "Renewed"}}, options);
    bed.AddCertificate(token, second.get(), {.containerName = "kw-renewed", .id = renewed.id});
  }
};

TEST_F(SharedContainerTest, EachCertificateNodeOpensItsOwnCertificate) {
  LogIn(token.userPin);
  const std::wstring cert = LangText(L"13=");
  std::vector<std::wstring> shown;
  for (int n : {0, 1}) {
    SelectNode(cert, L"kw-renewed", n);
    EXPECT_EQ(page.m_strSelectedContainer, L"kw-renewed");
    shown.push_back(SerialShownByView());
  }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"0c 01", L"0c 02"}));
}

TEST_F(CertificatesPageTest, TheTreeIsReadAgainWhenThePageIsShownLoggedIn) {
  LogIn(token.userPin);
  ASSERT_EQ(P11DeleteCertificateByContainer(L"kw-a"), CKR_OK);
  page.RefreshCertificateTree();
  WaitForPage();
  EXPECT_FALSE(HasLine(Tree(), L"0:Nguyen Van An [1]"));
  // The key pair of the deleted certificate is now one without a certificate.
  const Branches branches = TreeBranches(Tree());
  const std::vector<std::wstring> keyPairOnly{L"0: [1]", L"1:kw-a [2]", L"2:" + LangText(L"15="), L"2:" + LangText(L"14=")};
  EXPECT_NE(std::ranges::find(branches, keyPairOnly), branches.end());
  EXPECT_EQ(LogCount("Finish read."), 1);
}

// A reading that finds the token as the tree shows it keeps the tree's items, and the tree loses its
// selection as a tree built anew would.
TEST_F(CertificatesPageTest, AReadingThatFindsTheSameTokenKeepsTheTreeAndDropsTheSelection) {
  LogIn(token.userPin);
  SelectNode(LangText(L"13="), L"kw-a");
  ASSERT_TRUE(page.IsItemEnabled(kView));
  wxTreeItemIdValue cookie;
  const wxTreeItemId firstBefore = Tree().GetFirstChild(Tree().GetRootItem(), cookie);
  const std::vector<std::wstring> linesBefore = TreeLines(Tree());
  page.RefreshCertificateTree();
  WaitForPage();
  EXPECT_EQ(Tree().GetFirstChild(Tree().GetRootItem(), cookie), firstBefore);
  EXPECT_EQ(TreeLines(Tree()), linesBefore);
  EXPECT_EQ(Tree().GetItemTag(Tree().GetSelection()), -1);  // no certificate chosen
  EXPECT_FALSE(page.IsItemEnabled(kView));
  EXPECT_TRUE(page.m_strSelectedContainer.empty());
}

// A reading that fails part way is said so and never taken for the token: at the log-in the page stays
// at the PIN; a later reading leaves the tree as it was.
TEST_F(CertificatesPageTest, AReadingThatFailsIsSaidSoAndShowsNoPartOfTheToken) {
  for (const char* call : {"C_FindObjectsInit", "C_GetAttributeValue"}) {
    SCOPED_TRACE(call);
    {
      bed.InjectFailure({.call = call, .code = CKR_DEVICE_ERROR});
      ModalAnswerer answerer;
      answerer.Answer(IDOK);
      LogIn(token.userPin);
      WaitForPage();
      ASSERT_EQ(answerer.Seen().size(), 1u);
      EXPECT_EQ(answerer.Seen()[0].text, LangText(L"50="));
      EXPECT_FALSE(page.m_bLoggedIn);
      EXPECT_TRUE(page.IsItemVisible(kPin));
      EXPECT_FALSE(page.IsItemVisible(kTree));
      bed.ClearFailures();
    }
    LogIn(token.userPin);
    ASSERT_TRUE(page.m_bLoggedIn);
    const std::vector<std::wstring> linesBefore = TreeLines(Tree());
    {
      bed.InjectFailure({.call = call, .code = CKR_DEVICE_ERROR});
      ModalAnswerer answerer;
      answerer.Answer(IDOK);
      page.RefreshCertificateTree();
      WaitForPage();
      ASSERT_EQ(answerer.Seen().size(), 1u);
      EXPECT_EQ(answerer.Seen()[0].text, LangText(L"50="));
      EXPECT_EQ(TreeLines(Tree()), linesBefore);
      bed.ClearFailures();
    }
    page.OnBnClickedLogout();
    WaitForPage();
  }
}

TEST_F(CertificatesPageTest, TheLogOutEndsTheSessionsLogIn) {
  LogIn(token.userPin);
  std::vector<std::wstring> privateKeys;
  P11ReadPrivateKeyContainers(privateKeys);
  EXPECT_EQ(privateKeys.size(), 3u);
  page.OnBnClickedLogout();
  WaitForPage();
  EXPECT_FALSE(page.m_bLoggedIn);
  EXPECT_TRUE(page.IsItemVisible(kPin));
  EXPECT_FALSE(page.IsItemVisible(kTree));
  EXPECT_TRUE(TreeLines(Tree()).empty());
  P11ReadPrivateKeyContainers(privateKeys);
  EXPECT_TRUE(privateKeys.empty());
}

}  // namespace
