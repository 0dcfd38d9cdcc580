#pragma once

#include <wx/app.h>

// The GUI tests' application object: wx's own, with a hold that sets the order of a worker's post and the
// UI thread's handling of it.
namespace gui_test {

// While it stands on a thread other than the UI thread, each call that thread hands to the UI thread (an
// event queued on the application: every post of ui::RunOnUi and the rest of the bridge) returns only
// once the UI thread has handled it and let it go, where it returns at once otherwise. What the thread
// does after a post then comes after the UI thread's part of it: an order that a busy machine gives now
// and then by chance, here every time. A call that runs a loop of its own (a modal window) counts as
// handled when that loop has handled what was queued after it.
class PostsHandledFirst {
 public:
  PostsHandledFirst();
  ~PostsHandledFirst();
  PostsHandledFirst(const PostsHandledFirst&) = delete;
  PostsHandledFirst& operator=(const PostsHandledFirst&) = delete;
};

// The application object of every GUI test program.
class TestApp : public wxApp {
 public:
  void QueueEvent(wxEvent* event) override;
};

}  // namespace gui_test
