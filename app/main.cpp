// zel-keyward: the token administration program.
#include "app/keyward_app.h"

wxIMPLEMENT_APP(CKeywardApp);
