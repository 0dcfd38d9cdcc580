/*
 * Gives tests a shown frame with a panel, optionally registered as the program's main window for
 * its lifetime, and renders painted controls into off-screen images.
 */
#include "tests/gui_support/scratch_window.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "tests/gui_support/event_pump.h"
#include "ui/main_window.h"

namespace gui_test {

ScratchWindow::ScratchWindow(Role role, const wxSize& size, const std::string& title)
    : m_role(role), m_frame(new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size)), m_panel(new wxPanel(m_frame)) {
  m_frame->Show();
  if (m_role == Role::MainWindow) ui::SetMainWindow(m_frame);
  // Events are pumped so that the window is shown before the test goes on.
  PumpEvents();
}

ScratchWindow::~ScratchWindow() {
  if (m_role == Role::MainWindow) ui::SetMainWindow(nullptr);
  m_frame->Destroy();
  PumpEvents();
}

wxImage Render(PaintedControl& control) {
  wxBitmap bitmap(control.GetClientSize());
  wxMemoryDC dc(bitmap);
  control.Draw(dc);
  // The bitmap is taken out of the DC before ConvertToImage reads it.
  dc.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

}  // namespace gui_test
