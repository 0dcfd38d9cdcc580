#include "tests/pages/layout_check.h"

#include <wx/combobox.h>
#include <wx/statbox.h>

#include "ui/dialog_units.h"

namespace page_test {
namespace {

std::string Describe(wxWindow* control) {
  return "control " + std::to_string(ui::GetDlgCtrlID(control)) + " (" + wxString(control->GetClassInfo()->GetClassName()).ToStdString() + ")";
}

}  // namespace

std::vector<std::string> LayoutFaults(wxWindow* window) {
  std::vector<std::string> faults;
  std::vector<wxWindow*> shown;
  const wxRect client(window->GetClientSize());
  for (wxWindow* child : window->GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    if (!client.Contains(child->GetRect())) faults.push_back(Describe(child) + " reaches out of the window");
    // A list box shows its items whole: the toolkit's own need for the longest one, with its button.
    if (auto* combo = dynamic_cast<wxComboBox*>(child); combo && combo->GetCount() > 0) {
      const int needed = combo->GetBestSize().x;
      if (needed > combo->GetSize().x) {
        faults.push_back(Describe(child) + " cuts its items: needs " + std::to_string(needed) + " pixels across, has " +
                         std::to_string(combo->GetSize().x));
      }
    }
    if (!dynamic_cast<wxStaticBox*>(child)) shown.push_back(child);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      if (shown[i]->GetRect().Intersects(shown[j]->GetRect())) {
        faults.push_back(Describe(shown[i]) + " covers " + Describe(shown[j]));
      }
    }
  }
  return faults;
}

bool IsBold(wxWindow* control) { return control && control->GetFont().GetNumericWeight() >= wxFONTWEIGHT_BOLD; }

}  // namespace page_test
