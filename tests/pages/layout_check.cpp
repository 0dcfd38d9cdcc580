/*
 * Inspects pages as wxWidgets lays them out and as a screen capture shows them. LayoutFaults walks
 * a window's direct children, reports controls that spill out of its client area, combo boxes
 * narrower than their best size, and overlapping shown controls, all as readable text. IsBold
 * reads a control's font weight. ShowsThinFrame samples pixels of a captured image around a
 * rectangle.
 */
#include "tests/pages/layout_check.h"

#include <wx/combobox.h>
#include <wx/statbox.h>

#include "tests/gui_support/window_capture.h"
#include "ui/dialog_units.h"
#include "ui/thin_frame.h"

namespace page_test {
namespace {

// Names a control by its dialog id and wx class name, so a fault message points at the control
// involved.
std::string Describe(wxWindow* control) {
  return "control " + std::to_string(ui::GetDlgCtrlID(control)) + " (" + wxString(control->GetClassInfo()->GetClassName()).ToStdString() + ")";
}

}  // namespace

std::vector<std::string> LayoutFaults(wxWindow* window) {
  std::vector<std::string> faults;
  std::vector<wxWindow*> shown;
  const wxRect client(window->GetClientSize());
  for (wxWindow* child : window->GetChildren()) {
    // Hidden children and top-level windows are skipped; only shown controls inside the window
    // count.
    if (!child->IsShown() || child->IsTopLevel()) continue;
    // The client rectangle starts at 0,0 and children's rectangles are in the same client
    // coordinates, so Contains tests that every edge lies inside.
    if (!client.Contains(child->GetRect())) faults.push_back(Describe(child) + " reaches out of the window");
    // A list box shows its items whole: the toolkit's own need for the longest one, with its button.
    if (auto* combo = dynamic_cast<wxComboBox*>(child); combo && combo->GetCount() > 0) {
      const int needed = combo->GetBestSize().x;
      if (needed > combo->GetSize().x) {
        faults.push_back(Describe(child) + " cuts its items: needs " + std::to_string(needed) + " pixels across, has " +
                         std::to_string(combo->GetSize().x));
      }
    }
    // Group boxes stay out of the overlap check because the controls they frame lie inside them.
    if (!dynamic_cast<wxStaticBox*>(child)) shown.push_back(child);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      // Each pair is tested once, j running past i. Four shown controls give six comparisons.
      if (shown[i]->GetRect().Intersects(shown[j]->GetRect())) {
        faults.push_back(Describe(shown[i]) + " covers " + Describe(shown[j]));
      }
    }
  }
  return faults;
}

bool IsBold(wxWindow* control) { return control && control->GetFont().GetNumericWeight() >= wxFONTWEIGHT_BOLD; }

// The four corners and the four edge midpoints must all be the frame colour. The pixel just inside
// the left and top midpoints must not be, which rules out a second line. For a place at 10,10
// sized 20x8, the corners are at x 10 and 29 and y 10 and 17, and the midpoints at x 20 and y 14.
bool ShowsThinFrame(const wxImage& window, const wxRect& place) {
  const COLORREF frame = ui::ThinFrameColour();
  const int right = place.GetRight();
  const int bottom = place.GetBottom();
  const int middleX = place.x + place.width / 2;
  const int middleY = place.y + place.height / 2;
  const wxPoint edges[] = {{place.x, place.y}, {right, place.y}, {place.x, bottom}, {right, bottom},
                           {middleX, place.y}, {middleX, bottom}, {place.x, middleY}, {right, middleY}};
  for (const wxPoint& point : edges) {
    if (gui_test::PixelAt(window, point.x, point.y) != frame) return false;
  }
  return gui_test::PixelAt(window, place.x + 1, middleY) != frame && gui_test::PixelAt(window, middleX, place.y + 1) != frame;
}

}  // namespace page_test
