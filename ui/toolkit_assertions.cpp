#include "ui/toolkit_assertions.h"

#include <wx/debug.h>
#include <wx/string.h>

#include "core/log.h"

namespace ui {
namespace {

void LogAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
  // What the log's writing might make the toolkit assert in turn is not logged again.
  thread_local bool logging = false;
  if (logging) return;
  logging = true;
  WriteLog("Toolkit assertion \"%s\" failed in %s (%s:%d)%s%s", condition.utf8_str().data(),
           function.utf8_str().data(), file.utf8_str().data(), line, message.empty() ? "" : ": ",
           message.utf8_str().data());
  logging = false;
}

}  // namespace

void LogToolkitAssertions() { wxSetAssertHandler(LogAssertion); }

}  // namespace ui
