#pragma once

#include "token/pin_gate.h"
#include "ui/dialog.h"

namespace pages {

// Tells the holder why the PIN gate refused: "50=", "51=" with the length limits, the locked-PIN
// notice "53=", or "54=" with the tries left; nothing when it passed or the tries could not be read.
void ShowPinGateRefusal(CDialog& owner, const PinGateResult& result);

}  // namespace pages
