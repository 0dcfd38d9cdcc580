#pragma once

#include <filesystem>
#include <string>

// The demo's software update: a version newer than the program's own, published with an updater that
// the demo's own publisher signed. The updater installs nothing; it only reports that it ran.
namespace demo {

struct DemoUpdate {
  std::string version;                          // the published version, newer than the program's own
  std::filesystem::path publisherCertificate;   // PEM, for the PublisherCertificatePath setting
  std::filesystem::path updater;                // beside it its detached signature (".p7s")
  std::filesystem::path report;                 // where the updater adds a line each time it runs
  std::filesystem::path scenario;               // the files the demo service serves for them
};

// Makes the update in the folder, unless it holds one for the same version already; the updater's
// report is kept.
DemoUpdate MakeDemoUpdate(const std::filesystem::path& folder);

}  // namespace demo
