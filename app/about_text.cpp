/*
 * Builds the About box's product line from the formatted file version.
 */
#include "app/about_text.h"

#include "platform/text_convert.h"

std::wstring AboutVersionLine(const update::FileVersion& version) {
  return L"ZEL Keyward Version " + Utf8ToWide(update::FormatFileVersion(version));
}
