#include "pages/certs/certificates.h"

#include <wx/menu.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/lang_text.h"
#include "core/pin_transport.h"
#include "pages/certs/certificate_tree_nodes.h"
#include "pages/certs/file_filters.h"
#include "pages/page_frame.h"
#include "pages/pin_gate_messages.h"
#include "token/cert_install.h"
#include "token/p11_objects.h"
#include "token/p11_session.h"
#include "ui/certificate_viewer.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/open_file_dialog.h"
#include "ui/resources.h"
#include "ui/worker_threads.h"

namespace {
constexpr int kPicture = 108;
constexpr int kHiddenTitle = 127;
constexpr int kTitle = 1123;
constexpr int kPinLabel = 129;
constexpr int kPin = 130;
constexpr int kLogin = 123;
constexpr int kCancel = 124;
constexpr int kView = 131;
constexpr int kLogout = 133;
constexpr int kTree = 135;
constexpr int kInstallCommand = 140;
constexpr int kLoginBitmap = 2004;
constexpr int kListBitmap = 2006;
constexpr int kTreeImageSize = 24;
const std::vector<int> kTreeImageBitmaps = {2009, 2009, 2002};  // state images 1 and 2
constexpr COLORREF kTreeImageMask = 0x0000FF;
constexpr int kLogInView[] = {kPin, kLogin, kCancel, kPinLabel};
constexpr int kLogInFields[] = {kPin, kLogin, kCancel};  // the entry and its buttons

}  // namespace

CCertificates::CCertificates() : CPageDialog(126) {
  OnCommand(kLogin, [this] { OnBnClickedLogin(); });
  OnCommand(kCancel, [this] { OnBnClickedCancel(); });
  OnCommand(kView, [this] { OnBnClickedView(); });
  OnCommand(kLogout, [this] { OnBnClickedLogout(); });
  OnCommand(kInstallCommand, [this] { OnInstallCertificate(); });
  OnNotify(kPin, Notify::EN_CHANGE, [] {});
  OnNotify(kTree, Notify::NM_CLICK, [this] { OnSelectionChanged(); });
  OnNotify(kTree, Notify::TVN_SELCHANGED, [this] { OnSelectionChanged(); });
  OnNotify(kTree, Notify::NM_DBLCLK, [this] { OnTreeDoubleClick(); });
  OnWindowEvent(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) { OnContextMenu(event); });
  UseFocusColours({kPin});
  UseFlatEdits({kPin, kTree});
  SetCancelLikeButtons({kCancel, kLogout});
}

bool CCertificates::OnInitDialog() {
  pages::SetItemsFont(*this, {kHiddenTitle, kTitle}, pages::PixelFont(12, 700));
  pages::SetItemsFont(*this, {kPinLabel, kPin, kTree}, pages::PointFont(14, 400, L""));
  if (auto* tree = GetItem<CDirTreeCtrl>(kTree)) {
    tree->SetItemHeight(tree->GetItemHeight() * 13 / 10);
    tree->SetStateImages(wxSize(kTreeImageSize, kTreeImageSize), kTreeImageBitmaps, kTreeImageMask);
  }
  // Decoded now, while the page is made ahead, rather than on the UI thread's turn after the log-in.
  ui::LoadBitmapResource(kListBitmap);
  m_bLoggedIn = false;
  ScaleFromTemplate();
  return true;
}

void CCertificates::OnOK() {
  if (IsItemVisible(kPin)) OnBnClickedLogin();
}

bool CCertificates::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }

void CCertificates::ShowLoginMode() {
  SetItemBitmap(kPicture, kLoginBitmap);
  SetDlgItemLangText(kHiddenTitle, L"10=");
  SetDlgItemLangText(kTitle, L"10=");
  for (int id : {kView, kLogout, kTree}) {
    EnableItem(id, false);
    ShowItem(id, false);
  }
  for (int id : kLogInView) {
    EnableItem(id, true);
    ShowItem(id, true);
  }
}

// Shown at once, the log-in view would be laid out and drawn in one frame, a long stretch of the UI
// thread on the page's first show in the process; on every show its picture, title and the PIN's label
// come in one frame, the entry and its buttons in the next, which puts the focus in the entry.
void CCertificates::OnShowWindow(bool show) {
  if (!show || m_bLoggedIn) return;
  for (int id : kLogInFields) ShowItem(id, false);
  GetWindowHandle().PostAfterNextFrame([](CDialog& dialog) { static_cast<CCertificates&>(dialog).ShowLogInFields(); });
}

void CCertificates::ShowLogInFields() {
  if (m_bLoggedIn || !GetWindow()->IsShown()) return;
  for (int id : kLogInFields) ShowItem(id, true);
  SetItemFocus(kPin);
}

void CCertificates::ShowListMode(std::vector<ui::TreeNode> nodes) {
  SetItemBitmap(kPicture, kListBitmap);
  SetDlgItemLangText(kHiddenTitle, L"12=");
  SetDlgItemLangText(kTitle, L"12=");
  for (int id : {kView, kLogout, kTree}) {
    EnableItem(id, true);
    ShowItem(id, true);
  }
  // Hidden before they are disabled, so that their disabled look is not drawn on the way out.
  for (int id : kLogInView) {
    ShowItem(id, false);
    EnableItem(id, false);
  }
  EnableItem(kView, false);
  m_bLoggedIn = true;
  FillCertificateTree(std::move(nodes));
}

void CCertificates::OnBnClickedLogin() {
  if (IsTokenWorkRunning()) return;
  // Shared with the worker and wiped when the last copy goes; the entry keeps the text until the
  // outcome says otherwise.
  auto pin = std::make_shared<const SecretText>(GetDlgItemText(kPin));
  auto logIn = std::make_shared<CertificateLogIn>();
  auto nodes = std::make_shared<std::vector<ui::TreeNode>>();
  RunTokenWork(
      "certificate log-in",
      [pin, logIn, nodes] {
        *logIn = LogInAndReadContents(pin->str());
        if (logIn->gate.outcome == PinGateResult::Outcome::kPassed) *nodes = CertificateTreeNodes(logIn->contents);
      },
      [logIn, nodes](CCertificates& page) { page.OnLogInDone(*logIn, std::move(*nodes)); });
}

void CCertificates::OnLogInDone(CertificateLogIn& logIn, std::vector<ui::TreeNode> nodes) {
  const PinGateResult::Outcome outcome = logIn.gate.outcome;
  if (outcome == PinGateResult::Outcome::kPassed && !logIn.contents.complete) {
    // The token is not shown as having only what could be read: the page stays at the PIN.
    SetDlgItemText(kPin, L"");
    SayTokenNotReadWhole();
    RunTokenWork("certificate log-out", [] { P11Logout(); }, [](CCertificates&) {});
    return;
  }
  if (outcome == PinGateResult::Outcome::kPassed) {
    SetDlgItemText(kPin, L"");
    m_token = std::move(logIn.contents);
    ShowListMode(std::move(nodes));
    return;
  }
  pages::ShowPinGateRefusal(*this, logIn.gate);
  // A refused PIN is typed again; one outside the length limits stays to be mended.
  if (outcome == PinGateResult::Outcome::kLocked || outcome == PinGateResult::Outcome::kWrongPin) {
    SetDlgItemText(kPin, L"");
  }
}

void CCertificates::OnBnClickedCancel() { SetDlgItemText(kPin, L""); }

void CCertificates::OnBnClickedLogout() {
  if (auto* tree = GetItem<CDirTreeCtrl>(kTree)) tree->DeleteAllItems();
  m_shownNodes.clear();
  m_strSelectedContainer.clear();
  m_nSelectedCertificate = -1;
  // The session's log-out waits for any token work in hand; a log-in meanwhile waits for it.
  RunTokenWork("certificate log-out", [] { P11Logout(); }, [](CCertificates&) {});
  m_bLoggedIn = false;
  ShowLoginMode();
}

void CCertificates::FillCertificateTree(std::vector<ui::TreeNode> nodes) {
  auto* tree = GetItem<CDirTreeCtrl>(kTree);
  if (!tree) return;
  m_strSelectedContainer.clear();
  m_nSelectedCertificate = -1;
  EnableItem(kView, false);
  // The tree already shows these nodes: it only loses its selection, as a tree built anew would.
  if (nodes == m_shownNodes && !tree->IsFilling() && !nodes.empty()) {
    tree->Unselect();
    return;
  }
  m_shownNodes = nodes;
  tree->Fill(std::move(nodes));
}

void CCertificates::RefreshCertificateTree() {
  if (IsTokenWorkRunning()) return;
  auto listing = std::make_shared<CertificateListing>();
  RunTokenWork(
      "certificate reading",
      [listing] {
        listing->token = ReadTokenContents();
        listing->nodes = CertificateTreeNodes(listing->token);
      },
      [listing](CCertificates& page) { page.ShowListing(std::move(*listing)); });
}

void CCertificates::ShowListing(CertificateListing listing) {
  // A log-out while the lists were read leaves the page as it is.
  if (!m_bLoggedIn) return;
  // A reading that failed part way leaves the tree as it was.
  if (!listing.token.complete) {
    SayTokenNotReadWhole();
    return;
  }
  m_token = std::move(listing.token);
  FillCertificateTree(std::move(listing.nodes));
}

void CCertificates::SayTokenNotReadWhole() { MessageBox(LangText(L"50="), LangText(L"90="), MB_ICONERROR); }

int CCertificates::SelectedCertificateIndex() const {
  const auto* tree = GetItem<CDirTreeCtrl>(kTree);
  if (!tree) return -1;
  return tree->GetItemTag(tree->GetSelection());
}

void CCertificates::OnSelectionChanged() {
  const auto* tree = GetItem<CDirTreeCtrl>(kTree);
  if (!tree) return;
  const wxTreeItemId selected = tree->GetSelection();
  m_nSelectedCertificate = SelectedCertificateIndex();
  if (m_nSelectedCertificate >= 0) {
    m_strSelectedContainer = tree->GetItemText(tree->GetItemParent(selected)).ToStdWstring();
  } else {
    m_strSelectedContainer.clear();
  }
  EnableItem(kView, m_nSelectedCertificate >= 0);
}

void CCertificates::OnTreeDoubleClick() {
  const auto* tree = GetItem<CDirTreeCtrl>(kTree);
  if (!tree || SelectedCertificateIndex() < 0) return;
  m_nSelectedCertificate = SelectedCertificateIndex();
  m_strSelectedContainer = tree->GetItemText(tree->GetItemParent(tree->GetSelection())).ToStdWstring();
  OnBnClickedView();
}

void CCertificates::OnBnClickedView() {
  if (m_strSelectedContainer.empty() || m_nSelectedCertificate < 0) {
    MessageBox(LangText(L"56="), LangText(L"90="), MB_ICONINFORMATION);
    return;
  }
  const auto index = static_cast<std::size_t>(m_nSelectedCertificate);
  if (index >= m_token.certs.size() || !m_token.certs[index]) return;
  ui::CryptUIDlgViewContext(*m_token.certs[index], GetWindow(), L"");
}

// Only a mouse click inside the tree of a logged-in page offers the menu; the keyboard's menu key
// (no position) offers nothing.
void CCertificates::OnContextMenu(wxContextMenuEvent& event) {
  if (!m_bLoggedIn) return;
  const wxWindow* tree = GetDlgItem(kTree);
  const wxPoint point = event.GetPosition();
  if (!tree || point == wxDefaultPosition || !tree->GetScreenRect().Contains(point)) return;
  wxMenu menu;
  menu.Append(kInstallCommand, LangText(L"81="));
  GetWindow()->PopupMenu(&menu, GetWindow()->ScreenToClient(point));
}

void CCertificates::OnInstallCertificate() {
  if (IsTokenWorkRunning()) return;
  const std::wstring path = ui::AskFileToOpen(nullptr, pages::CertificateFileFilter());
  if (path.empty()) return;
  if (MessageBox(LangText(L"80="), LangText(L"90="), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  struct Outcome {
    bool installed = false;
    CertificateListing listing;  // the certificates read again; the key lists are kept
  };
  auto outcome = std::make_shared<Outcome>();
  outcome->listing.token.pubKeyContainers = m_token.pubKeyContainers;
  outcome->listing.token.privKeyContainers = m_token.privKeyContainers;
  RunTokenWork(
      "certificate install",
      [path, outcome] {
        outcome->installed = CspInstallCertificateFile(path);
        if (!outcome->installed) return;
        TokenContents& read = outcome->listing.token;
        read.complete = P11ReadTokenCertificates(read.certNames, read.certs, read.certContainers);
        outcome->listing.nodes = CertificateTreeNodes(read);
      },
      [outcome](CCertificates& page) {
        if (!outcome->installed) {
          page.MessageBox(LangText(L"59="), LangText(L"90="), MB_ICONERROR);
          return;
        }
        // Installed, though the tree can show it only once the token reads whole again.
        const bool readWhole = outcome->listing.token.complete;
        if (readWhole) {
          page.m_token = std::move(outcome->listing.token);
          page.FillCertificateTree(std::move(outcome->listing.nodes));
        }
        page.MessageBox(LangText(L"58="), LangText(L"90="), MB_ICONINFORMATION);
        if (!readWhole) page.SayTokenNotReadWhole();
      });
}

void CCertificates::RunTokenWork(const char* name, std::function<void()> work,
                                 std::function<void(CCertificates&)> then) {
  ++m_nTokenWork;
  const bool started =
      ui::StartWorker(name, [window = GetWindowHandle(), run = BeginRun(), work, then]() mutable {
        work();
        window.Post([then, run = std::move(run)](CDialog& dialog) mutable {
          run.reset();
          auto& page = static_cast<CCertificates&>(dialog);
          --page.m_nTokenWork;
          then(page);
        });
      });
  if (!started) --m_nTokenWork;
}
