/*
 * Builds each test's private settings around the test-bed module and the loopback service. The
 * constructor writes the service's CA to a file in the environment directory and names that file,
 * the namespace, the endpoint and the download base in the settings. The destructor clears the PIN
 * prompt, then finalises and unloads the module, in that order.
 */
#include "tests/app/app_world.h"

#include <filesystem>
#include <utility>

#include "core/log.h"
#include "token/p11_session.h"
#include "token/user_pin_prompt.h"
#include "tests/support/test_log.h"

AppWorld::AppWorld(std::string issuingCaPem)
    : service({.serviceNamespace = "http://tokenws.test/", .caPem = std::move(issuingCaPem)}) {
  // The module is named before the other settings, on the same environment.
  tokenbed::TokenBed::UseModule(env);
  const std::filesystem::path caFile = env.dir() / "service-ca.pem";
  testing_support::WriteFile(caFile, service.caCertificatePem());
  env.Set("CaBundlePath", caFile.string());
  env.Set("ServiceNamespace", service.serviceNamespace());
  env.Set("ServiceEndpoint", service.endpoint());
  env.Set("DownloadBaseUrl", downloadBase());
  env.Set("ForceOnline", "0");
  env.Set("ConfigTimeoutSeconds", "2");
}

AppWorld::~AppWorld() {
  SetUserPinPrompt({});
  P11Finalize();
  P11UnloadModule();
}

std::string AppWorld::downloadBase() const { return service.baseUrl() + "download/tokenV1/"; }

// Relative to the service root, under the same download/tokenV1 prefix as downloadBase.
std::string AppWorld::ConfigPath() { return "download/tokenV1//zel_rar11_v1_mgr.cfg"; }

void AppWorld::ServeConfig(const std::string& text) { service.SetFile(ConfigPath(), {.content = text}); }

std::string AppWorld::LogText() const { return testing_support::TodayLogText(); }

int AppWorld::LogCount(const std::string& text) const { return testing_support::CountInLog(text); }
