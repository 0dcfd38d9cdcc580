#include "tests/gui_support/test_app.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "tests/gui_support/event_pump.h"

namespace gui_test {
namespace {

thread_local bool t_postsHandledFirst = false;

// Once set, stays set.
class Signal {
 public:
  void Set() {
    {
      const std::lock_guard lock(m_mutex);
      m_set = true;
    }
    m_changed.notify_all();
  }
  bool WaitSet() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kConditionLimit, [this] { return m_set; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_set = false;
};

// A place in the application's queue: the UI thread handles the queued events one at a time in their
// order, each let go before the next, so that it reaches this one after those queued before it are over.
class QueuePlace final : public wxAsyncMethodCallEvent {
 public:
  QueuePlace(wxObject* target, std::shared_ptr<Signal> reached)
      : wxAsyncMethodCallEvent(target), m_reached(std::move(reached)) {}

  wxEvent* Clone() const override { return new QueuePlace(*this); }
  void Execute() override { m_reached->Set(); }

 private:
  std::shared_ptr<Signal> m_reached;
};

}  // namespace

PostsHandledFirst::PostsHandledFirst() { t_postsHandledFirst = true; }
PostsHandledFirst::~PostsHandledFirst() { t_postsHandledFirst = false; }

void TestApp::QueueEvent(wxEvent* event) {
  wxApp::QueueEvent(event);
  if (!t_postsHandledFirst || wxIsMainThread()) return;
  const auto reached = std::make_shared<Signal>();
  wxApp::QueueEvent(new QueuePlace(this, reached));
  if (!reached->WaitSet()) ADD_FAILURE() << "the UI thread did not handle a post within the condition limit";
}

}  // namespace gui_test
