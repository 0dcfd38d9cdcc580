#pragma once

#include <string>

#include "testbed/service/loopback_service.h"
#include "testbed/token/fixture/token_bed.h"
#include "tests/support/test_settings.h"

// A private world for the shell's tests: settings of its own naming the test-bed module, a token bed,
// and the loopback service as the built-in endpoint and download location, its CA trusted. Offline
// unless a test says otherwise, so that no update check or web page starts by itself. The module, when
// a test loaded it, is finalised and unloaded at the end.
class AppWorld {
 public:
  // issuingCaPem: the CA the service issues from, as TestCa::ToPem writes it; empty: the service's own.
  explicit AppWorld(std::string issuingCaPem = {});
  ~AppWorld();
  AppWorld(const AppWorld&) = delete;
  AppWorld& operator=(const AppWorld&) = delete;

  // The download base: "https://127.0.0.1:<port>/download/tokenV1/".
  std::string downloadBase() const;
  // The request path under which the service serves the configuration file.
  static std::string ConfigPath();
  void ServeConfig(const std::string& text);

  // The day's log so far, and how often a text occurs in it.
  std::string LogText() const;
  int LogCount(const std::string& text) const;

  testing_support::TestEnvironment env;
  tokenbed::TokenBed bed;
  testsvc::LoopbackService service;
};
