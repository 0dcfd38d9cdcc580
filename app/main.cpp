// zel-keyward: the token administration program.
#include <wx/init.h>

#include "app/keyward_app.h"
#include "platform/file_bytes.h"
#include "ui/toolkit_assertions.h"
#include "ui/toolkit_language.h"
#include "ui/web_view.h"

wxIMPLEMENT_APP_NO_MAIN(CKeywardApp);

int main(int argc, char** argv) {
  // The environment changes only while the main thread is alone: glibc's setenv and unsetenv may move or
  // free the environment's array under another thread's getenv. The program's own changes come first;
  // the toolkit's start (wxEntry) then makes its own, wx setting G_FILENAME_ENCODING when it is unset and
  // GDK taking DESKTOP_STARTUP_ID out as it opens the display, and nothing changes it after that. So the
  // program's first thread, the font configuration's read, begins once the toolkit's start is over
  // (CKeywardApp::Initialize).
  //
  // The program keeps the "C" locale it starts in: its case-blind comparisons and the request code's
  // upper-casing rely on it. The toolkit's start switches the character types to the environment's and
  // straight back, to learn the system's encoding; that too comes before the program's first thread. A
  // thread the toolkit may have made of its own by then reads the character types during the switch as
  // glibc has them, which POSIX does not promise: glibc never frees a locale's tables once they have been
  // the process's (setlocale marks them undeletable), so such a read finds the old tables or the new,
  // each whole.
  ui::LogToolkitAssertions();
  ui::PrepareWebEngine();
  TreatOversizedWritesAsErrors();
  ui::UseProgramLanguageForToolkit();
  return wxEntry(argc, argv);
}
