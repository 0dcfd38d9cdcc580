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
  ui::UseProgramLanguageForToolkit();
  ui::StartReadingFontConfiguration();
  return wxEntry(argc, argv);
}
