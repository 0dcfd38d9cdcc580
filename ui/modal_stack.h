#pragma once

#include <functional>

class wxDialog;

// The modal windows that run one inside the other, innermost last. wx can end only the innermost
// modal loop: EndModal on a dialog whose loop has another one running above it leaves both running.
// So a dialog that must end while others run above it (a page cancelled on token removal while its
// prompt or a message box is open) has the ones above it ended first, innermost first, and its own
// end follows as soon as its loop is the innermost again. UI thread only.
namespace ui {

// Starts following the modal runs; called before any modal window of the program opens.
void TrackModalRuns();

// The dialog whose modal loop is the innermost now (nullptr when none runs).
wxDialog* InnermostModalWindow();

// Ends the dialog's modal run with the code: at once when its loop is the innermost, otherwise once
// the modal windows above it have ended. Nothing when the dialog runs no modal loop.
void EndModalWhenInnermost(wxDialog* dialog, int code);

// True while an end waits for the modal windows above it, or for good once the program's close waits for
// the runs going on: a modal window opened now would run above the dialog that is to end and keep it from
// ending, so callers open none and answer IDCANCEL.
bool IsModalEndPending();

// The program closes as soon as the runs going on have ended: from now on no modal window opens.
void RefuseNewModalWindows();

// How a modal window of ours is ended from outside: its dialog object's own end with IDCANCEL.
// Registered for one modal run; without it a window is ended as cancelled by wx.
void SetModalEnder(wxDialog* dialog, std::function<void()> ender);
void ClearModalEnder(wxDialog* dialog);

}  // namespace ui
