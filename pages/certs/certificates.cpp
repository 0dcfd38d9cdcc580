#include "pages/certs/certificates.h"

#include <wx/menu.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/lang_text.h"
#include "core/pin_transport.h"
#include "pages/page_frame.h"
#include "pages/pin_gate_messages.h"
#include "token/cert_install.h"
#include "token/p11_objects.h"
#include "token/p11_session.h"
#include "ui/certificate_viewer.h"
#include "ui/dir_tree_ctrl.h"
#include "ui/open_file_dialog.h"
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
constexpr int kCertificateImage = 1;
constexpr int kContainerImage = 2;

// A certificate node ("13=") keeps the index of its own certificate: two certificates of one key
// container (a renewal on the same key) each open their own.
class CertificateNode : public wxTreeItemData {
 public:
  explicit CertificateNode(int index) : index(index) {}
  const int index;
};

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::ranges::find(names, name) != names.end();
}

// The certificate and its container, or a key pair without certificate under an empty node.
wxTreeItemId AddContainerNodes(CDirTreeCtrl& tree, const std::wstring& certificateName,
                               const std::wstring& container) {
  const wxTreeItemId top = tree.AppendItem(tree.GetRootItem(), certificateName);
  tree.SetItemStateImage(top, kCertificateImage);
  tree.SetItemBold(top);
  const wxTreeItemId containerNode = tree.AppendItem(top, container);
  tree.SetItemStateImage(containerNode, kContainerImage);
  tree.SetItemBold(containerNode);
  return containerNode;
}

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
  if (auto* tree = GetItem<CDirTreeCtrl>(kTree)) tree->SetItemHeight(tree->GetItemHeight() * 13 / 10);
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
  for (int id : {kPin, kLogin, kCancel, kPinLabel}) {
    EnableItem(id, true);
    ShowItem(id, true);
  }
}

void CCertificates::ShowListMode() {
  SetItemBitmap(kPicture, kListBitmap);
  SetDlgItemLangText(kHiddenTitle, L"12=");
  SetDlgItemLangText(kTitle, L"12=");
  for (int id : {kView, kLogout, kTree}) {
    EnableItem(id, true);
    ShowItem(id, true);
  }
  for (int id : {kPin, kLogin, kCancel, kPinLabel}) {
    EnableItem(id, false);
    ShowItem(id, false);
  }
  EnableItem(kView, false);
  m_bLoggedIn = true;
  FillCertificateTree();
}

void CCertificates::OnBnClickedLogin() {
  if (IsTokenWorkRunning()) return;
  // Shared with the worker and wiped when the last copy goes; the entry keeps the text until the
  // outcome says otherwise.
  auto pin = std::make_shared<const SecretText>(GetDlgItemText(kPin));
  auto logIn = std::make_shared<CertificateLogIn>();
  RunTokenWork(
      "certificate log-in", [pin, logIn] { *logIn = LogInAndReadContents(pin->str()); },
      [logIn](CCertificates& page) { page.OnLogInDone(*logIn); });
}

void CCertificates::OnLogInDone(CertificateLogIn& logIn) {
  const PinGateResult::Outcome outcome = logIn.gate.outcome;
  if (outcome == PinGateResult::Outcome::kPassed) {
    SetDlgItemText(kPin, L"");
    m_token = std::move(logIn.contents);
    ShowListMode();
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
  m_strSelectedContainer.clear();
  m_nSelectedCertificate = -1;
  // The session's log-out waits for any token work in hand; a log-in meanwhile waits for it.
  RunTokenWork("certificate log-out", [] { P11Logout(); }, [](CCertificates&) {});
  m_bLoggedIn = false;
  ShowLoginMode();
}

void CCertificates::FillCertificateTree() {
  auto* tree = GetItem<CDirTreeCtrl>(kTree);
  if (!tree) return;
  tree->DeleteAllItems();
  m_strSelectedContainer.clear();
  m_nSelectedCertificate = -1;
  tree->SetStateImages(wxSize(24, 24), {2009, 2009, 2002}, 0x0000FF);
  const std::wstring certificateText = LangText(L"13=");
  const std::wstring publicKeyText = LangText(L"15=");
  const std::wstring privateKeyText = LangText(L"14=");
  const std::size_t count = std::min(m_token.certContainers.size(), m_token.certNames.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::wstring& container = m_token.certContainers[i];
    const wxTreeItemId containerNode = AddContainerNodes(*tree, m_token.certNames[i], container);
    tree->AppendItem(containerNode, certificateText, -1, -1, new CertificateNode(static_cast<int>(i)));
    if (Contains(m_token.pubKeyContainers, container)) tree->AppendItem(containerNode, publicKeyText);
    if (Contains(m_token.privKeyContainers, container)) tree->AppendItem(containerNode, privateKeyText);
  }
  for (const std::wstring& container : m_token.privKeyContainers) {
    if (Contains(m_token.certContainers, container)) continue;
    const wxTreeItemId containerNode = AddContainerNodes(*tree, L"", container);
    if (Contains(m_token.pubKeyContainers, container)) tree->AppendItem(containerNode, publicKeyText);
    tree->AppendItem(containerNode, privateKeyText);
  }
  EnableItem(kView, false);
}

void CCertificates::RefreshCertificateTree() {
  if (IsTokenWorkRunning()) return;
  auto contents = std::make_shared<TokenContents>();
  RunTokenWork(
      "certificate reading", [contents] { *contents = ReadTokenContents(); },
      [contents](CCertificates& page) {
        // A log-out while the lists were read leaves the page as it is.
        if (!page.m_bLoggedIn) return;
        page.m_token = std::move(*contents);
        page.FillCertificateTree();
      });
}

int CCertificates::SelectedCertificateIndex() const {
  const auto* tree = GetItem<CDirTreeCtrl>(kTree);
  if (!tree) return -1;
  const wxTreeItemId selected = tree->GetSelection();
  if (!selected.IsOk()) return -1;
  const auto* node = dynamic_cast<const CertificateNode*>(tree->GetItemData(selected));
  return node ? node->index : -1;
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
  ui::CryptUIDlgViewContext(*m_token.certs[index], wxGetActiveWindow(), L"");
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
  const std::wstring path = ui::AskFileToOpen(nullptr, L"Certificates File (*.cer*)|*.cer*");
  if (path.empty()) return;
  if (MessageBox(LangText(L"80="), LangText(L"90="), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  struct Outcome {
    bool installed = false;
    TokenContents certificates;  // the certificates read again; the key lists are kept
  };
  auto outcome = std::make_shared<Outcome>();
  RunTokenWork(
      "certificate install",
      [path, outcome] {
        outcome->installed = CspInstallCertificateFile(path);
        if (!outcome->installed) return;
        TokenContents& read = outcome->certificates;
        P11ReadTokenCertificates(read.certNames, read.certs, read.certContainers);
      },
      [outcome](CCertificates& page) {
        if (!outcome->installed) {
          page.MessageBox(LangText(L"59="), LangText(L"90="), MB_ICONERROR);
          return;
        }
        page.m_token.certNames = std::move(outcome->certificates.certNames);
        page.m_token.certs = std::move(outcome->certificates.certs);
        page.m_token.certContainers = std::move(outcome->certificates.certContainers);
        page.FillCertificateTree();
        page.MessageBox(LangText(L"58="), LangText(L"90="), MB_ICONINFORMATION);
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
