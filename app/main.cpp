// zel-keyward: the token administration program.
#include <wx/init.h>

#include "app/keyward_app.h"
#include "platform/file_bytes.h"
#include "ui/font_configuration.h"
#include "ui/toolkit_language.h"
#include "ui/web_view.h"

wxIMPLEMENT_APP_NO_MAIN(CKeywardApp);

int main(int argc, char** argv) {
  ui::PrepareWebEngine();
  TreatOversizedWritesAsErrors();
  // The program keeps the "C" locale it starts in: its case-blind comparisons and the request code's
  // upper-casing rely on it. The toolkit's start, which runs beside the font configuration's read
  // (below), switches only the character types to the environment's and straight back to find the
  // system's encoding. The C library keeps both tables loaded for the life of the process, so a class
  // the read looks up during the switch comes whole from one or the other, and the two agree on the
  // ASCII of its files' markup: the switch changes nothing the read finds.
  ui::UseProgramLanguageForToolkit();
  ui::StartReadingFontConfiguration();
  return wxEntry(argc, argv);
}
