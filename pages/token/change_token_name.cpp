#include "pages/token/change_token_name.h"

#include <wx/textctrl.h>

#include "core/lang_text.h"
#include "flows/token_rename.h"
#include "pages/page_frame.h"
#include "ui/page_worker.h"

namespace {
constexpr int kCurrentName = 2133;
constexpr int kNewName = 2134;
}  // namespace

CChangeTokenName::CChangeTokenName() : CPageDialog(2137) { UseFocusColours({kNewName}); }

bool CChangeTokenName::OnInitDialog() {
  SetItemFont(2138, pages::PointFont(14, 700));
  pages::SetItemsFont(*this, {2135, 2136, kCurrentName, kNewName, IDOK}, pages::PointFont(12, 400));
  if (auto* edit = GetItem<wxTextCtrl>(kNewName)) edit->SetMaxLength(kMaxNameLength);
  ScaleFromTemplate();
  return true;
}

// The label is read on a worker and shows when it comes.
void CChangeTokenName::OnShowWindow(bool show) {
  if (!show) {
    m_read.Drop();
    return;
  }
  m_read.Start<TokenLabelRead>(*this, "token label", [] { return ReadTokenLabelAfresh(); },
                               [this](TokenLabelRead& read) { ShowLabel(read); });
}

bool CChangeTokenName::PreTranslateMessage(const KeyMessage& message) { return pages::IsEscapeKeyDown(message); }

void CChangeTokenName::OnBnClickedOk() {
  if (IsRunGoingOn()) return;
  EnableItem(IDOK, false);
  const bool started = ui::RunForPage<TokenRenameResult>(
      *this, "token rename", [name = GetDlgItemText(kNewName)] { return RenameToken(name); },
      [this](TokenRenameResult& result) {
        EnableItem(IDOK, true);
        ShowOutcome(result);
      });
  if (!started) EnableItem(IDOK, true);
}

void CChangeTokenName::ShowOutcome(const TokenRenameResult& result) {
  using Outcome = TokenRenameResult::Outcome;
  if (result.outcome == Outcome::kEmpty) {
    MessageBox(LangText(L"83="), LangText(L"90="), MB_ICONWARNING);
    return;
  }
  SetDlgItemText(kNewName, L"");
  if (result.outcome != Outcome::kRenamed) MessageBox(LangText(L"84="), LangText(L"90="), MB_ICONINFORMATION);
  ShowLabel(result.label);
}

void CChangeTokenName::ShowLabel(const TokenLabelRead& read) {
  switch (read.outcome) {
    case TokenLabelRead::Outcome::kRead: SetDlgItemText(kCurrentName, read.label); break;
    case TokenLabelRead::Outcome::kNoTokenInfo: MessageBox(LangText(L"50="), LangText(L"90="), MB_ICONERROR); break;
    case TokenLabelRead::Outcome::kNoSession: break;
  }
}
