#include "ui/toolkit_events.h"

#include <wx/event.h>

namespace ui {

void SendIdleAndUpdateEventsOnlyWhereAsked() {
  wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
}

}  // namespace ui
