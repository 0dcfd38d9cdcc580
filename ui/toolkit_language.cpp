#include "ui/toolkit_language.h"

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "core/lang_text.h"

namespace ui {

void UseProgramLanguageForToolkit() {
  setenv("LANGUAGE", IsVietnameseLanguage() ? "vi" : "en", 1);
  const char* fromEnvironment = std::setlocale(LC_MESSAGES, "");
  const std::string_view locale = fromEnvironment ? fromEnvironment : "";
  if (locale.empty() || locale == "C" || locale == "POSIX") std::setlocale(LC_MESSAGES, "C.UTF-8");
}

}  // namespace ui
