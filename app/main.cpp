// zel-keyward: the token administration program.
#include <wx/app.h>

#include "app/keyward_app.h"
#include "ui/web_view.h"

wxIMPLEMENT_APP_NO_MAIN(CKeywardApp);

int main(int argc, char** argv) {
  ui::PrepareWebEngine();
  return wxEntry(argc, argv);
}
