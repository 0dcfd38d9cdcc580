/*
 * Builds the MY store from the configured folder: it lists the folder's regular files, sorts their
 * paths and keeps each file that opens as a certificate.
 */
#include "token/cert_store.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/log.h"
#include "platform/install_settings.h"
#include "platform/text_convert.h"
#include "token/cert_text.h"

std::optional<CertStore> CertStore::OpenMy() {
  CertStore store;
  const std::string folder = install::Get(install::kCertificateStorePath);
  if (folder.empty()) return store;

  std::error_code error;
  std::vector<std::filesystem::path> files;
  // Any error, whether listing the folder or checking a file's type, ends the loop and fails the
  // whole store rather than returning part of it.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->is_regular_file(error)) files.push_back(entry->path());
  }
  if (error) {
    WriteLog("Cannot open the certificate store %s: %s", folder.c_str(), error.message().c_str());
    return std::nullopt;
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (CertContextPtr certificate = OpenCerFile(Utf8ToWide(file.string()))) {
      store.m_certificates.push_back(std::move(certificate));
    }
  }
  return store;
}
