#include <wx/panel.h>

#include "core/log.h"
#include "ui/dialog.h"

CPageDialog::~CPageDialog() { DestroyWindow(); }

bool CPageDialog::Create(wxWindow* host) {
  if (IsWindow() || !host) return false;
  if (!GetTemplate()) {
    WriteLog("Page %d not created: no template", GetTemplateId());
    return false;
  }
  auto* panel = new wxPanel(host, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
  panel->SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  panel->Hide();
  BuildWindow(panel);
  if (GetTemplate()->style & WS_VISIBLE) ShowWindow(true);
  return true;
}

void CPageDialog::CreateWhenShown(wxWindow* host, std::function<void(CPageDialog&)> place) {
  m_deferredHost = host;
  m_place = std::move(place);
}

bool CPageDialog::MakeDeferredWindow() {
  if (IsWindow()) return true;
  if (!m_deferredHost || !Create(m_deferredHost.get())) return false;
  if (m_place) m_place(*this);
  return IsWindow();
}

void CPageDialog::DestroyWindow() {
  wxWindow* window = GetWindow();
  if (!window) return;
  ReleaseWindow();
  window->Destroy();
}
