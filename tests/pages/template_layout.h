#pragma once

#include <wx/gdicmn.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

#include "res/dialog_template.h"
#include "ui/dialog.h"

// Checks a dialog template as the program lays it out: every text fits its control, every control
// stays inside the client area, and no two shown controls cover each other unless a group box frames
// the other.
namespace page_test {

// One thing a user would see cut or covered.
struct LayoutFault {
  int templateId = 0;
  int controlId = 0;
  std::string language;
  std::wstring text;  // the control's text (or, for a covering, the other control's id)
  wxSize needed;
  wxSize given;
  std::string what;
};

// "template 126, control 2037, Vietnamese, "text": needs 90x13, has 70x13 (text cut)".
std::string Describe(const LayoutFault& fault);

// The language text of a key ("150="), in the language the check runs in.
using TextOfKey = std::function<std::wstring(const wchar_t* key)>;

// A page built from a template alone, laid out as every dialog lays itself out: the template's own
// font, scaled from its dialog units.
class TemplatePage : public CPageDialog {
 public:
  explicit TemplatePage(const res::DialogTemplate& dialogTemplate) : CPageDialog(dialogTemplate) {}
  bool OnInitDialog() override {
    ScaleFromTemplate();
    return true;
  }
};

// Gives the page's controls the language texts of their keys, then returns the faults of its layout.
std::vector<LayoutFault> CheckTemplateLayout(TemplatePage& page, const std::string& language, const TextOfKey& textOfKey);

// The texts a dialog shows as it stands (the texts and fonts its page set at run time): every shown
// static, label, group box, button, check box, radio button, read-only field, list cell and combo box
// item holds its text whole.
std::vector<LayoutFault> CheckShownTexts(const CDialog& dialog, const std::string& language);

// The caption of a shown top-level window as the window manager on the display frames it (openbox as
// the tests start it, which writes titles in its bold 8-point sans, centred on the bar): the title fits
// the room its title bar leaves between the boxes there, so that the window manager need not cut it.
std::vector<LayoutFault> CheckShownTitle(const wxTopLevelWindow& window, int templateId, const std::string& language);

// The items of a tree whose text reaches past its client area (it would need a horizontal scroll bar).
std::vector<LayoutFault> CheckTreeItems(wxWindow* tree, int templateId, const std::string& language);

}  // namespace page_test
