#pragma once

#include <string>
#include <vector>

#include "testbed/token/fixture/token_bed.h"
#include "tests/support/test_settings.h"

// What the whole-process read benches share: settings of their own naming the test-bed module, a token
// with that many certificates on a bed of its own, and the two reading processes' command lines, the
// token layer's (layer_read_process) and the bare one's (bare_read_process).
struct ReadProcessWorld {
  ReadProcessWorld(const std::string& label, int certificates);

  testing_support::TestEnvironment environment;
  tokenbed::TokenBed bed;
  std::vector<std::string> layer;
  std::vector<std::string> bare;
};
