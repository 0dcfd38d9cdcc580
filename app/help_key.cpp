#include "app/help_key.h"

#include <wx/eventfilter.h>
#include <wx/window.h>

#include <memory>

#include "ui/input_block.h"

class HelpKey::Filter : public wxEventFilter {
 public:
  explicit Filter(std::function<void()> openHelp) : m_openHelp(std::move(openHelp)) { wxEvtHandler::AddFilter(this); }
  ~Filter() override { wxEvtHandler::RemoveFilter(this); }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  int FilterEvent(wxEvent& event) override {
    // The first event of a key press goes to the focused control's top-level window.
    if (event.GetEventType() != wxEVT_CHAR_HOOK || static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_F1) {
      return Event_Skip;
    }
    // A window whose input is held back while work for it goes on takes no key, this one neither.
    const wxObject* target = event.GetEventObject();
    if (target && target->IsKindOf(wxCLASSINFO(wxWindow)) && ui::IsInputBlocked(static_cast<const wxWindow*>(target))) {
      return Event_Skip;
    }
    if (m_open) return Event_Processed;
    m_open = true;
    m_openHelp();
    m_open = false;
    return Event_Processed;
  }

 private:
  std::function<void()> m_openHelp;
  bool m_open = false;  // help is open: F1 again opens no second one
};

HelpKey::HelpKey(std::function<void()> openHelp) : m_filter(std::make_unique<Filter>(std::move(openHelp))) {}

HelpKey::~HelpKey() = default;
