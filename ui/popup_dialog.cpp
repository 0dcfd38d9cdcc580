#include <wx/dialog.h>

#include "core/log.h"
#include "ui/background_at_map.h"
#include "ui/dialog.h"
#include "ui/main_window.h"
#include "ui/modal_stack.h"
#include "ui/resources.h"
#include "ui/ui_bridge.h"
#include "ui/window_frame.h"

CPopupDialog::~CPopupDialog() { DestroyWindow(); }

wxWindow* CPopupDialog::MakePopupWindow(wxWindow* owner) {
  auto* dialog = new wxDialog(owner, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              ui::FrameStyle(GetTemplate()->style));
  if (m_iconId != 0) dialog->SetIcon(ui::LoadIconResource(m_iconId));
  ui::FillWithBackgroundAtMap(*dialog);
  return dialog;
}

void CPopupDialog::FitFrame(wxDialog& window) const {
  if (ui::IsFixedSize(GetTemplate()->style)) ui::KeepPresentSize(window);
  window.CentreOnParent();
}

int CPopupDialog::DoModal(wxWindow* owner) {
  if (!ui::IsUiThread()) return ui::RunOnUiAndWait([this, owner] { return DoModal(owner); });
  // Nothing opens above a window whose end waits for the windows above it.
  if (ui::IsShuttingDown() || ui::IsModalEndPending()) return IDCANCEL;
  if (IsWindow() || !GetTemplate()) {
    WriteLog("Dialog %d cannot run: %s", GetTemplateId(), IsWindow() ? "it is open already" : "no template");
    return -1;
  }
  auto* dialog = static_cast<wxDialog*>(MakePopupWindow(owner ? owner : ui::GetMainWindow()));
  // Without boxes the template does not name, a popup's title keeps the room the template gives it.
  ui::OfferTemplateBoxes(*dialog, GetTemplate()->style);
  BuildWindow(dialog);
  FitFrame(*dialog);
  int code = GetEndCode();
  if (!HasEnded()) {
    SetModalRunning(true);
    ui::TrackModalRuns();
    ui::SetModalEnder(dialog, [this] { EndDialog(IDCANCEL); });
    code = dialog->ShowModal();
    ui::ClearModalEnder(dialog);
    // Hidden without an end code of its own, it ended as cancelled.
    code = HasEnded() ? GetEndCode() : (code == wxID_CANCEL ? IDCANCEL : code);
  }
  ReleaseWindow();
  dialog->Destroy();
  return code;
}

bool CPopupDialog::Create(wxWindow* owner, bool show) {
  if (IsWindow() || !GetTemplate()) return false;
  auto* window = static_cast<wxDialog*>(MakePopupWindow(owner ? owner : ui::GetMainWindow()));
  BuildWindow(window);
  FitFrame(*window);
  if (show) ShowWindow(true);
  return true;
}

void CPopupDialog::DestroyWindow() {
  wxWindow* window = GetWindow();
  if (!window) return;
  if (IsModalRunning()) {
    EndDialog(IDCANCEL);
    return;
  }
  ReleaseWindow();
  window->Destroy();
}
