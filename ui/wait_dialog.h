#pragma once

#include <chrono>
#include <memory>

// The small progress window that a long operation shows while it works (template 2034: a line of
// text over a progress bar). It is made, driven and ended by the worker that does the work, from the
// worker's own stack: its window lives on the UI thread and every operation is posted to it through
// the bridge, in order, so the worker never waits for the window. While any wait window stands the
// main window is disabled; the last one to close gives it back. Escape or the close box cancel: the
// caller's flag becomes 0 and the window closes. Read the flag after Close (no write can follow it).
// A question asked while a wait stands (a message box, a prompt, any modal window but the main window's
// own run) shows above it: the wait window stands aside, hidden, until the question has closed. It has
// no minimise or maximise box.
class CWaitDialog {
 public:
  static constexpr int kTemplateId = 2034;
  static constexpr int kTextId = 2035;
  static constexpr int kProgressId = 2036;
  // How long a worker's wait lasts before its window shows (and the main window greys).
  static constexpr std::chrono::milliseconds kShowDelay{200};

  // Has the window shown, at once on the UI thread, after kShowDelay from a worker; a null text or
  // caption gives "Click Cancel to cancel the operation" and "Working".
  CWaitDialog(int* cancelFlag, const wchar_t* text, const wchar_t* caption);
  // Closes the window (on every path out of the worker's scope).
  ~CWaitDialog();
  CWaitDialog(const CWaitDialog&) = delete;
  CWaitDialog& operator=(const CWaitDialog&) = delete;

  // Makes the hidden window that the next wait will show, when there is none and no wait stands, so that
  // the first wait costs the UI thread no more than the next ones. UI thread, with the main window up.
  static void MakeWindowAhead();
  // Starts following the modal windows that open (questions), so that from then on no wait window
  // shows above one that is not its own run's. UI thread, once, before the first question can open.
  static void FollowQuestions();

  // From now on every wait window, the standing ones and those to come, says that the program is closing
  // (it closes once the runs going on have ended). UI thread only.
  static void SayTheProgramIsClosing();

  // Sets the bar to the position and steps it once.
  void SetProgress(int position);
  // Lets the UI thread catch up (paint the window, take a Cancel). On the UI thread: handles the
  // waiting events, then the idle work; a worker has no events of its own to handle. 0 once shutdown
  // has begun (the program is quitting), else 1.
  static int PumpMessages();
  // Steps the bar, enables the main window again and puts the window away; harmless when closed.
  void Close();
  // What Cancel does: the flag becomes 0 and the window closes.
  void OnCancel();

  // What a wait shares with its window on the UI thread.
  struct Shared;

 private:
  std::shared_ptr<Shared> m_shared;
};
