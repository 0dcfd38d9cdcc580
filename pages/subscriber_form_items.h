#pragma once

#include <array>
#include <string>

#include "flows/subscriber_rows.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"

// The subscriber forms' identity-kind combos and row labels, shared by the enrolment forms and the
// subscriber-change page.
namespace pages {

// The combo emptied and filled with the first count kinds, in order: an item's index is its kind.
void FillWithKinds(CComboBox& combo, const std::array<IdKind, kIdKindCount>& kinds, int count);

// The subscriber forms' filter in PreTranslateMessage: true (swallow) for a character the forms
// refuse. The dialog offers every pasted character the same way, so a paste loses them too.
bool IsRefusedSubscriberChar(const KeyMessage& message);

// A row label's text: empty for a hidden row, "%s (*)" for a required one.
std::wstring RowLabelText(const RowLabel& label);

}  // namespace pages
