#pragma once

#include <wx/frame.h>
#include <wx/panel.h>

#include <string>

#include "ui/painted_control.h"

namespace gui_test {

// A shown top-level window with a panel to put controls on (a frame would stretch a lone child over
// itself), destroyed with the object; optionally the program's main window meanwhile.
class ScratchWindow {
 public:
  enum class Role { Plain, MainWindow };

  explicit ScratchWindow(Role role = Role::Plain, const wxSize& size = wxSize(700, 300), const std::string& title = "test");
  ~ScratchWindow();
  ScratchWindow(const ScratchWindow&) = delete;
  ScratchWindow& operator=(const ScratchWindow&) = delete;

  wxFrame* frame() const { return m_frame; }
  wxPanel* panel() const { return m_panel; }

 private:
  Role m_role;
  wxFrame* m_frame;
  wxPanel* m_panel;
};

// What a painted control draws, rendered off the screen.
wxImage Render(PaintedControl& control);

}  // namespace gui_test
