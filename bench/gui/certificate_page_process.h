#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "bench/gui/certificate_page_timing.h"
#include "bench/gui/ui_heartbeat.h"

// The certificate page timed as the holder meets it in a program just started: each run is this bench
// started again as a process of its own with the flag, its report file, the folder of the parent's token
// bed and the serial of the token there; the child copies the bed's tokens into a test world of its own
// (cheaper than making the certificates anew), opens a main window, times one round
// (TimeCertificatePage) and writes it to the report file.
inline constexpr char kCertificatePageRunFlag[] = "--certificate-page-run";

struct CertificatePageRunRequest {
  std::filesystem::path report;
  std::filesystem::path bedFolder;
  std::string serial;
};

// The child's side: its request from its arguments (none when they are not a child's), and its round,
// for the parent to read.
std::optional<CertificatePageRunRequest> CertificatePageRunRequestOf(int argc, char** argv);
void WriteCertificatePageReport(const std::filesystem::path& file, const CertificatePageRound& round);

struct CertificatePageRuns {
  uibench::SilenceRuns firstShow;
  uibench::SilenceRuns fillAfterLogIn;
  uibench::SilenceRuns laterShow;
  std::string failure;  // empty when every run gave its round
};

// The parent's side: the runs one after the other, each a fresh process on the token of that serial in
// the bed's folder (out of its slot); stops at the first that gives no round.
CertificatePageRuns TimeCertificatePageInProcesses(int runs, const std::filesystem::path& bedFolder,
                                                   const std::string& serial);
