#include "ui/toolkit_language.h"

#include <cstdlib>
#include <string>

#include "core/lang_text.h"

namespace ui {
namespace {

// The locale that the messages category takes from the environment, as setlocale reads it.
std::string MessagesLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value && *value) return value;
  }
  return {};
}

}  // namespace

void UseProgramLanguageForToolkit() {
  setenv("LANGUAGE", IsVietnameseLanguage() ? "vi" : "en", 1);
  const std::string locale = MessagesLocale();
  if (locale.empty() || locale == "C" || locale == "POSIX") {
    const char* all = std::getenv("LC_ALL");
    setenv(all && *all ? "LC_ALL" : "LC_MESSAGES", "C.UTF-8", 1);
  }
}

}  // namespace ui
