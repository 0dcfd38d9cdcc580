#pragma once

namespace ui {

// Lets the toolkit's own texts (the file dialogs' buttons and titles) follow the program's language:
// the toolkit takes them from its catalogue in the language that LANGUAGE names, which gettext heeds
// under any locale but the plain "C" one (then the messages locale becomes "C.UTF-8"). Runs before the
// toolkit starts, so that it reads the environment as set here.
void UseProgramLanguageForToolkit();

}  // namespace ui
