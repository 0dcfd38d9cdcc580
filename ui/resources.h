#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

// The program's bitmap and icon resources (res/images/) as wx images, each decoded once per program and
// shared from then on. UI thread only.
namespace ui {

// The bitmap, or an invalid bitmap when there is no bitmap resource with this id.
wxBitmap LoadBitmapResource(int id);

// The icon, or an invalid icon when there is no icon resource with this id.
wxIcon LoadIconResource(int id);

// The program's icon: icon resource 128.
inline constexpr int kProgramIconId = 128;

}  // namespace ui
