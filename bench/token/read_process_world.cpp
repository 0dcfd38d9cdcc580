/*
 * Points the settings at the test-bed module, makes a holder token with that many certificates,
 * then gives both reading processes' command lines that count as their last argument.
 */
#include "bench/token/read_process_world.h"

#include "bench/support/holder_token.h"

ReadProcessWorld::ReadProcessWorld(const std::string& label, int certificates) {
  tokenbed::TokenBed::UseModule(environment);
  bench::MakeHolderToken(bed, {.label = label}, certificates);
  const std::string count = std::to_string(certificates);
  layer = {KW_LAYER_READ_PROCESS_PATH, environment.settingsPath().string(), count};
  bare = {KW_BARE_READ_PROCESS_PATH, tokenbed::ModulePath(), count};
}
