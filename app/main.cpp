// zel-keyward: the token administration program.
#include <wx/init.h>

#include <clocale>

#include "app/keyward_app.h"
#include "platform/file_bytes.h"
#include "ui/font_configuration.h"
#include "ui/toolkit_language.h"
#include "ui/web_view.h"

wxIMPLEMENT_APP_NO_MAIN(CKeywardApp);

int main(int argc, char** argv) {
  ui::PrepareWebEngine();
  TreatOversizedWritesAsErrors();
  // The environment's locale, taken before any thread runs: the toolkit's start sets the locale from the
  // environment and back again while the font configuration's read (below) runs on its own thread, and
  // setlocale is unsafe against other threads where it changes something. Taken here, those calls leave
  // the categories that read uses (character types, numbers) as they are.
  std::setlocale(LC_ALL, "");
  ui::UseProgramLanguageForToolkit();
  ui::StartReadingFontConfiguration();
  return wxEntry(argc, argv);
}
