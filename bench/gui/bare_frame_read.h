#pragma once

#include <wx/treectrl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/gui/bare_tree_window.h"

// The insertion's floor: the bare frame with a tree, filled on the UI thread from a worker's bare
// Cryptoki read, in the bench's own process. Its steps are functions of their own, never inlined, so
// that a count of instructions can take them by name (insertion_instructions.h): the session opened
// and the worker started (UI thread), the read (worker), the fill (UI thread).
namespace uibench {

// Waits for the module's next slot event, polling as the UI thread would (at most five seconds).
void AwaitSlotEvent();

class BareFrame {
 public:
  BareFrame();
  // The worker ends first: it reads through the module, which is loaded afresh after the frame; a fill it
  // has handed to the UI thread and that has not run yet finds the tree gone and does nothing.
  ~BareFrame();
  BareFrame(const BareFrame&) = delete;
  BareFrame& operator=(const BareFrame&) = delete;

  // With a token just put in: opens a session on it (once more when the slot list was stale), then reads
  // its certificates on a worker and fills the tree with their common names; filled() says how many once
  // it is filled. A read still running from before is waited for first.
  [[gnu::noinline]] void OpenSessionAndRead();

  std::size_t filled() const { return m_fill->filled; }

 private:
  // What the frame shares with the fills its workers hand to the UI thread, and only the UI thread
  // touches: the tree (null once the frame is gone) and the names put in it.
  struct Fill {
    wxTreeCtrl* tree = nullptr;
    std::size_t filled = 0;
  };

  // The worker's read: every certificate found, read and parsed, its common name taken; the names handed
  // to the UI thread's fill.
  [[gnu::noinline]] static void ReadCertificateNames(const std::shared_ptr<Fill>& fill);
  [[gnu::noinline]] static void FillTree(Fill& fill, const std::vector<std::string>& names);

  BareTreeWindow m_window;
  std::shared_ptr<Fill> m_fill;
  std::jthread m_worker;
};

}  // namespace uibench
