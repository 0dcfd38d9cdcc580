#pragma once

namespace ui {

// Lets the toolkit's own texts (the file dialogs' title, buttons and places) follow the program's
// language: the toolkit takes them from its catalogue in the language that LANGUAGE names, which
// gettext heeds once the messages category has a locale other than the plain "C" one. So LANGUAGE is
// set and the messages locale taken from the environment, "C.UTF-8" where that names none or one this
// system does not have. The other categories stay as they are (numbers are not the toolkit's to
// format). Runs before the toolkit starts.
void UseProgramLanguageForToolkit();

}  // namespace ui
