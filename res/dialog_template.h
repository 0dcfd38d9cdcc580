#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "res/dialog_styles.h"

// Dialog templates as tables: each dialog of the program is described by one DialogTemplate (in its
// own file res/dialogs/dialog_<id>.cpp, defining `const DialogTemplate& DialogTemplate<id>()`), found
// by its id at run time. Places and sizes are dialog units; control ids are the window ids.
namespace res {

enum class ControlKind {
  Static,         // text; the SS_ type bits (SS_LEFT, SS_CENTER, SS_RIGHT, SS_LEFTNOWORDWRAP) and SS_CENTERIMAGE apply
  Picture,        // SS_BITMAP or SS_ICON static showing resource `image`
  GroupBox,
  PushButton,     // BS_DEFPUSHBUTTON marks the default button; BS_OWNERDRAW makes it an action button
  CheckBox,       // automatic check box; BS_MULTILINE wraps its text
  RadioButton,    // automatic radio button; WS_GROUP starts a new group
  Edit,           // a CColorEdit; ES_ bits apply
  ComboBox,       // a CComboBox; CBS_DROPDOWNLIST or CBS_DROPDOWN, CBS_SORT
  FlatComboBox,   // a CCJFlatComboBox, as ComboBox
  ListView,       // LVS_REPORT list
  TreeView,       // a CDirTreeCtrl; TVS_ bits apply
  Progress,       // a CProgressCtrl (range 0 to 100, step 10)
  Label,          // a CLabel
  Ticker,         // a CTicker
  BitmapPicture,  // a CBitmapPicture
  Host,           // an empty area that embedded pages are created in
  Custom,         // made by the dialog class itself
};

struct ControlTemplate {
  int id = -1;
  ControlKind kind = ControlKind::Static;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  const wchar_t* text = L"";         // initial text
  const wchar_t* langKey = nullptr;  // when set, the initial text is the language text of this key ("150=")
  int image = 0;                     // bitmap or icon resource of a Picture
  bool hidden = false;               // created hidden (templates name visible controls by default)
};

// The template's font; a point size above 32767 is read as a negative 16-bit number.
struct FontDescription {
  std::uint16_t pointSize = 8;
  int weight = 400;
  bool italic = false;
  const wchar_t* face = L"MS Shell Dlg";
};

struct DialogTemplate {
  int id = 0;
  std::uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  std::uint32_t exStyle = 0;
  int cx = 0, cy = 0;  // dialog units
  const wchar_t* caption = L"";
  FontDescription font{};  // used when the style has DS_SETFONT
  std::vector<ControlTemplate> controls{};
};

// Where dialog templates are found by id (the program's own, or a table of a test).
class TemplateSource {
 public:
  virtual ~TemplateSource() = default;
  // The template, or nullptr when there is none with this id.
  virtual const DialogTemplate* Find(int id) const = 0;
};

// A set of templates held elsewhere, keyed by their ids.
class TemplateTable : public TemplateSource {
 public:
  explicit TemplateTable(const std::vector<const DialogTemplate*>& templates);
  const DialogTemplate* Find(int id) const override;
  std::vector<int> Ids() const;

 private:
  std::map<int, const DialogTemplate*> m_templates;
};

// Every template of res/dialogs/.
const TemplateTable& ProgramTemplates();

// The program's template of this id, or nullptr.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace res
