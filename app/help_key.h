#pragma once

#include <functional>
#include <memory>

// F1 opens the program's help (the About box) from every window of the program: the main window, its
// pages whatever control has the focus, and the prompts and pages that open above it. The key is taken
// before any window sees it. UI thread only.
class HelpKey {
 public:
  // From now until the object goes, F1 runs `openHelp`, unless help is open already.
  explicit HelpKey(std::function<void()> openHelp);
  ~HelpKey();
  HelpKey(const HelpKey&) = delete;
  HelpKey& operator=(const HelpKey&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> m_filter;
};
