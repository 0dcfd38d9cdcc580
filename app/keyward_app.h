#pragma once

#include <wx/app.h>
#include <wx/snglinst.h>

#include <memory>

// The application: one instance per user (a second start ends silently), the token maker's module
// loaded, the main window run modally, the module unloaded when it has closed.
class CKeywardApp : public wxApp {
 public:
  // The toolkit's start, then the first thread of the program's own (ui::StartReadingFontConfiguration).
  bool Initialize(int& argc, wxChar** argv) override;
  bool OnInit() override;
  // The start-up and the whole run; the process's exit code.
  int OnRun() override;

  // The run itself, always false: the program has no message loop of its own beyond the main window's.
  bool InitInstance();

 private:
  std::unique_ptr<wxSingleInstanceChecker> m_instanceChecker;  // held until the process ends
  int m_exitCode = 0;
};

wxDECLARE_APP(CKeywardApp);

// The name that makes the program a single instance.
inline constexpr const char* kSingleInstanceName = "{5B1E4C2A-8F3D-4A6B-9C7E-2D0F1A3B5C64}";

// What the application does at start-up, with the instance checker it keeps: 0 after the main window
// has closed or when another instance runs, 1 when the module cannot be loaded (after its message).
int RunKeyward(std::unique_ptr<wxSingleInstanceChecker>& instanceChecker);
