#include "tests/pages/template_layout.h"

#include <wx/bitmap.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/text_convert.h"
#include "tests/gui_support/event_pump.h"
#include "tests/gui_support/window_manager.h"
#include "ui/action_button.h"
#include "ui/dialog_units.h"
#include "ui/draw_text.h"
#include "ui/label.h"
#include "ui/static_text.h"

namespace page_test {
namespace {

using res::ControlKind;

// Room a caption needs left and right of its text on a group box's frame line.
constexpr int kGroupCaptionInset = 8;
// Room a native push button's frame and padding take on each side of its text.
constexpr int kButtonPadding = 8;
// Room the dialogs' own action button leaves on each side of its text.
constexpr int kActionButtonPadding = 2;
// The most of a template's left and top margin that its controls keep from the right and bottom edges.
constexpr int kMarginToKeep = 3;
// Room a report list's cell leaves beside its text (the list cuts a text that does not fit with "…").
constexpr int kListCellMargin = 8;

// The window manager's title font (openbox's own default: sans, 8 points, bold).
wxFont WindowManagerTitleFont() {
  return wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).FaceName("Sans").Bold());
}

// The size a text takes drawn with a DT_ format into a rectangle of this width.
wxSize TextSize(wxDC& dc, std::wstring text, unsigned format, int width) {
  if (!(format & ui::DT_NOPREFIX)) text = ui::RemovePrefixMarks(text);
  if (format & ui::DT_SINGLELINE) std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
  const std::wstring laidOut =
      (format & ui::DT_WORDBREAK) && !(format & ui::DT_SINGLELINE) ? ui::BreakTextAtWords(dc, text, width) : text;
  wxSize size;
  int lines = 0;
  std::size_t start = 0;
  while (start <= laidOut.size()) {
    const std::size_t end = std::min(laidOut.find(L'\n', start), laidOut.size());
    std::wstring line = laidOut.substr(start, end - start);
    std::erase(line, L'\r');
    size.x = std::max(size.x, dc.GetTextExtent(line).x);
    ++lines;
    start = end + 1;
  }
  size.y = lines * dc.GetCharHeight();
  return size;
}

// The room the control's text needs and the room it has; nothing for controls that show no caption.
std::optional<std::pair<wxSize, wxSize>> TextRoom(wxWindow* item, const res::ControlTemplate& control,
                                                  const std::wstring& text) {
  wxBitmap bitmap(1, 1);
  wxMemoryDC dc(bitmap);
  dc.SetFont(item->GetFont());
  const wxSize given = item->GetClientSize();
  switch (control.kind) {
    case ControlKind::Static: return std::pair{TextSize(dc, text, CStatic::TextFormat(control.style), given.x), given};
    case ControlKind::Label:
      return std::pair{TextSize(dc, text, CLabel::TextFormat(control.style, text), given.x), given};
    case ControlKind::GroupBox: {
      const wxSize caption = TextSize(dc, text, ui::DT_SINGLELINE, given.x);
      return std::pair{wxSize(caption.x + 2 * kGroupCaptionInset, caption.y), item->GetSize()};
    }
    case ControlKind::PushButton: {
      const int padding = dynamic_cast<CActionButton*>(item) ? kActionButtonPadding : kButtonPadding;
      const wxSize caption = TextSize(dc, text, ui::DT_SINGLELINE, given.x);
      return std::pair{wxSize(caption.x + 2 * padding, caption.y), item->GetSize()};
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      // The toolkit's own need: its check mark, the gap, and the (broken) caption.
      return std::pair{item->GetBestSize(), item->GetSize()};
    case ControlKind::Edit: {
      // A field the holder cannot scroll by typing shows its whole value: the toolkit's own need for it.
      auto* edit = dynamic_cast<wxTextCtrl*>(item);
      if (!edit || edit->IsEditable() || edit->IsMultiLine()) return std::nullopt;
      return std::pair{wxSize(edit->GetSizeFromTextSize(dc.GetTextExtent(text).x).x, 0), wxSize(item->GetSize().x, 0)};
    }
    default: return std::nullopt;
  }
}

// The text a control shows: an edit's value, else its label.
std::wstring ShownText(wxWindow* item) {
  if (auto* edit = dynamic_cast<wxTextCtrl*>(item)) return edit->GetValue().ToStdWstring();
  return item->GetLabel().ToStdWstring();
}

// Every column title and cell of a report list fits its column.
void CheckListTexts(wxListCtrl& list, const std::function<void(const std::wstring&, wxSize, wxSize)>& fault) {
  wxBitmap bitmap(1, 1);
  wxMemoryDC dc(bitmap);
  dc.SetFont(list.GetFont());
  for (int column = 0; column < list.GetColumnCount(); ++column) {
    const int width = list.GetColumnWidth(column);
    wxListItem title;
    title.SetMask(wxLIST_MASK_TEXT);
    list.GetColumn(column, title);
    std::vector<wxString> texts{title.GetText()};
    for (long row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, column));
    for (const wxString& text : texts) {
      const wxSize needed(dc.GetTextExtent(text).x + kListCellMargin, dc.GetCharHeight());
      if (needed.x > width) fault(text.ToStdWstring(), needed, wxSize(width, dc.GetCharHeight()));
    }
  }
}

// The window a template control made: found by its id; a control without one (-1) by its place among
// the window's children, which follow the template's order.
std::vector<wxWindow*> ControlsOf(const CDialog& dialog, const res::ControlTemplate& control) {
  if (control.id != -1) {
    wxWindow* item = dialog.GetDlgItem(control.id);
    return item ? std::vector<wxWindow*>{item} : std::vector<wxWindow*>{};
  }
  const auto& controls = dialog.GetTemplate()->controls;
  const wxWindowList& children = dialog.GetWindow()->GetChildren();
  const auto index = static_cast<std::size_t>(&control - controls.data());
  if (children.size() != controls.size() || index >= children.size()) return {};
  return {*std::next(children.begin(), static_cast<std::ptrdiff_t>(index))};
}

std::string ControlName(const res::ControlTemplate& control, wxWindow* item) {
  return std::to_string(control.id) + " (" + wxString(item->GetClassInfo()->GetClassName()).ToStdString() + ")";
}

}  // namespace

std::string Describe(const LayoutFault& fault) {
  return "template " + std::to_string(fault.templateId) + ", control " + std::to_string(fault.controlId) + ", " +
         fault.language + ", \"" + WideToUtf8(fault.text) + "\": needs " + std::to_string(fault.needed.x) + "x" +
         std::to_string(fault.needed.y) + ", has " + std::to_string(fault.given.x) + "x" +
         std::to_string(fault.given.y) + " (" + fault.what + ")";
}

std::vector<LayoutFault> CheckTemplateLayout(TemplatePage& page, const std::string& language, const TextOfKey& textOfKey) {
  std::vector<LayoutFault> faults;
  const res::DialogTemplate& dialogTemplate = *page.GetTemplate();
  const auto fault = [&](int controlId, const std::wstring& text, wxSize needed, wxSize given, std::string what) {
    faults.push_back({dialogTemplate.id, controlId, language, text, needed, given, std::move(what)});
  };

  wxWindow* window = page.GetWindow();
  const wxWindowList& children = window->GetChildren();
  if (children.size() != dialogTemplate.controls.size()) {
    fault(0, L"", {}, {}, "the window has " + std::to_string(children.size()) + " controls for the template's " +
                              std::to_string(dialogTemplate.controls.size()));
    return faults;
  }

  struct Placed {
    const res::ControlTemplate* control;
    wxWindow* item;
  };
  std::vector<Placed> shown;
  const wxRect client(window->GetClientSize());
  auto item = children.begin();
  for (const res::ControlTemplate& control : dialogTemplate.controls) {
    wxWindow* controlWindow = *item++;
    if (control.langKey) {
      if (auto* edit = dynamic_cast<wxTextCtrl*>(controlWindow)) {
        edit->ChangeValue(textOfKey(control.langKey));
      } else {
        controlWindow->SetLabel(textOfKey(control.langKey));
      }
    }
    const std::wstring text = controlWindow->GetLabel().ToStdWstring();
    if (!text.empty()) {
      if (const auto room = TextRoom(controlWindow, control, text)) {
        const auto [needed, given] = *room;
        if (needed.x > given.x || needed.y > given.y) fault(control.id, text, needed, given, "text cut");
      }
    }
    if (const wxRect place = controlWindow->GetRect(); !client.Contains(place)) {
      // Needed: the client size that would hold the control.
      fault(control.id, text, wxSize(place.GetRight() + 1, place.GetBottom() + 1), client.GetSize(),
            "reaches out of the client area");
    }
    if (!control.hidden && control.kind != ControlKind::GroupBox) shown.push_back({&control, controlWindow});
  }
  // Where the template leaves a margin at the left and top, controls keep off the right and bottom
  // edges too: by that margin, but templates balance their margins loosely, so by no more than a few
  // dialog units (a control 1 unit from the edge looks stuck to it).
  int margin = kMarginToKeep;
  for (const Placed& placed : shown) margin = std::min({margin, placed.control->x, placed.control->y});
  if (!shown.empty() && margin > 0) {
    const ui::BaseUnits base = ui::MeasureBaseUnits(window->GetFont());
    for (const Placed& placed : shown) {
      const res::ControlTemplate& control = *placed.control;
      const int right = control.x + control.cx + margin;
      const int bottom = control.y + control.cy + margin;
      if (right > dialogTemplate.cx || bottom > dialogTemplate.cy) {
        fault(control.id, placed.item->GetLabel().ToStdWstring(),
              wxSize(ui::DluToPixelsX(right, base), ui::DluToPixelsY(bottom, base)), client.GetSize(),
              "reaches into the margin of " + std::to_string(margin) + " dialog units");
      }
    }
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const wxRect a = shown[i].item->GetRect();
      const wxRect b = shown[j].item->GetRect();
      if (!a.Intersects(b)) continue;
      const wxRect common = a.Intersect(b);
      fault(shown[i].control->id, shown[i].item->GetLabel().ToStdWstring(), common.GetSize(), wxSize(0, 0),
            "covers control " + ControlName(*shown[j].control, shown[j].item));
    }
  }
  return faults;
}

std::vector<LayoutFault> CheckShownTitle(const wxTopLevelWindow& window, int templateId, const std::string& language) {
  const std::wstring title = window.GetTitle().ToStdWstring();
  std::optional<gui_test::TitleBar> bar;
  gui_test::PumpUntil([&] { return (bar = gui_test::TitleBarOf(title)).has_value(); });
  if (!bar) return {{templateId, 0, language, title, {}, {}, "the window manager shows no window of this title"}};
  wxMemoryDC dc;
  dc.SetFont(WindowManagerTitleFont());
  const wxSize needed = dc.GetTextExtent(title);
  // Each box takes about a square of the bar, and the centred title keeps half of one from the boxes
  // on its wider side.
  const int boxesOnEachSide = std::max(bar->leftBoxes, bar->rightBoxes);
  const wxSize given(bar->frameWidth - 2 * boxesOnEachSide * bar->height - bar->height, bar->height);
  if (needed.x <= given.x) return {};
  return {{templateId, 0, language, title, needed, given, "title cut by its frame"}};
}

std::vector<LayoutFault> CheckShownTexts(const CDialog& dialog, const std::string& language) {
  std::vector<LayoutFault> faults;
  const res::DialogTemplate& dialogTemplate = *dialog.GetTemplate();
  const auto fault = [&](int controlId, const std::wstring& text, wxSize needed, wxSize given, std::string what) {
    faults.push_back({dialogTemplate.id, controlId, language, text, needed, given, std::move(what)});
  };
  for (const res::ControlTemplate& control : dialogTemplate.controls) {
    for (wxWindow* item : ControlsOf(dialog, control)) {
      if (!item->IsShown()) continue;
      if (auto* list = dynamic_cast<wxListCtrl*>(item)) {
        CheckListTexts(*list, [&](const std::wstring& text, wxSize needed, wxSize given) {
          fault(control.id, text, needed, given, "list text cut");
        });
        continue;
      }
      const std::wstring text = ShownText(item);
      if (text.empty()) continue;
      if (const auto room = TextRoom(item, control, text)) {
        const auto [needed, given] = *room;
        if (needed.x > given.x || needed.y > given.y) fault(control.id, text, needed, given, "text cut");
      }
    }
  }
  for (wxWindow* child : dialog.GetWindow()->GetChildren()) {
    auto* combo = dynamic_cast<wxComboBox*>(child);
    if (!combo || !combo->IsShown() || combo->GetCount() == 0) continue;
    const int needed = combo->GetBestSize().x;
    if (needed > combo->GetSize().x) {
      fault(combo->GetId(), combo->GetStringSelection().ToStdWstring(), wxSize(needed, 0), wxSize(combo->GetSize().x, 0),
            "combo box cuts its items");
    }
  }
  return faults;
}

std::vector<LayoutFault> CheckTreeItems(wxWindow* window, int templateId, const std::string& language) {
  std::vector<LayoutFault> faults;
  auto* tree = dynamic_cast<wxTreeCtrl*>(window);
  if (!tree) return faults;
  const int width = tree->GetClientSize().x;
  std::vector<wxTreeItemId> open{tree->GetRootItem()};
  while (!open.empty()) {
    const wxTreeItemId parent = open.back();
    open.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk(); item = tree->GetNextChild(parent, cookie)) {
      wxRect rect;
      if (tree->GetBoundingRect(item, rect, true) && rect.GetRight() >= width) {
        faults.push_back({templateId, tree->GetId(), language, tree->GetItemText(item).ToStdWstring(),
                          wxSize(rect.GetRight() + 1, rect.height), wxSize(width, rect.height),
                          "tree item cut, its text starts at " + std::to_string(rect.x)});
      }
      open.push_back(item);
    }
  }
  return faults;
}

}  // namespace page_test
