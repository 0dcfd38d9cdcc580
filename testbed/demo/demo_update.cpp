#include "testbed/demo/demo_update.h"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "testbed/pki/cms_signing.h"
#include "testbed/pki/test_pki.h"
#include "update/own_version.h"
#include "update/update_files.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& content, mode_t mode) {
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
  }
  if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot set the mode of " + path.string());
}

// The text between single quotes in a shell script.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string UpdaterScript(const std::string& version, const fs::path& report) {
  return "#!/bin/sh\n"
         "# The ZEL Keyward demo's updater: it installs nothing, it only reports that it ran.\n"
         "line=\"$(date '+%Y-%m-%d %H:%M:%S') The demo's updater to version " + version +
         " ran; it installs nothing.\"\n"
         "echo \"$line\" >> " + ShellQuoted(report.string()) + "\n"
         "echo \"$line\" >&2\n";
}

// The program's own version with its last part one higher.
std::string NewerVersion() {
  update::FileVersion version = update::OwnFileVersion();
  ++version.revision;
  return update::FormatFileVersion(version);
}

fs::path SignatureOf(const fs::path& updater) { return updater.string() + std::string(update::kSignatureSuffix); }

const std::string kBase = "download/tokenV1/";

// Whether the folder holds the update already, published for the same version (a key pair made anew
// is most of a demo start's own work).
bool IsMadeAlready(const DemoUpdate& update) {
  for (const fs::path& file : {update.publisherCertificate, update.updater, SignatureOf(update.updater), update.scenario}) {
    if (!fs::is_regular_file(file)) return false;
  }
  std::ifstream scenario(update.scenario);
  const nlohmann::json published = nlohmann::json::parse(scenario, nullptr, false);
  const std::string versionFile = kBase + std::string(update::kVersionFileName);
  return !published.is_discarded() && published.contains("files") && published["files"].contains(versionFile) &&
         published["files"][versionFile].value("text", "") == update.version;
}

}  // namespace

DemoUpdate MakeDemoUpdate(const fs::path& folder) {
  fs::create_directories(folder);
  DemoUpdate made{.version = NewerVersion(),
                  .publisherCertificate = folder / "publisher.pem",
                  .updater = folder / update::kUpdaterFileName,
                  .report = folder / "updater-ran.txt",
                  .scenario = folder / "scenario.json"};
  if (IsMadeAlready(made)) return made;

  const testpki::TestCa ca("ZEL Keyward demo CA");
  const ossl::PKey key = testpki::MakeRsaKey();
  testpki::CertificateOptions codeSigning;
  codeSigning.validDays = 3650;
  codeSigning.codeSigning = true;
  const ossl::X509Ptr publisher = ca.Issue(
      key.get(), testpki::NameEntries{{"C", "VN"}, {"O", "ZEL Demo"}, {"CN", "ZEL Keyward demo publisher"}}, codeSigning);
  const std::string updater = UpdaterScript(made.version, made.report);
  WriteFile(made.publisherCertificate, testpki::ToPem(publisher.get()), 0644);
  WriteFile(made.updater, updater, 0755);
  const fs::path signature = SignatureOf(made.updater);
  WriteFile(signature, testpki::SignDetached(key.get(), publisher.get(), updater), 0644);

  nlohmann::ordered_json files;
  files[kBase + std::string(update::kVersionFileName)] = {{"text", made.version}};
  files[kBase + std::string(update::kUpdaterFileName)] = {{"path", made.updater.string()}};
  files[kBase + std::string(update::kUpdaterFileName) + std::string(update::kSignatureSuffix)] = {{"path", signature.string()}};
  WriteFile(made.scenario, nlohmann::ordered_json{{"files", files}}.dump(2) + "\n", 0644);
  return made;
}

}  // namespace demo
