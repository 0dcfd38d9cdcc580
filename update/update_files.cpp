#include "update/update_files.h"

#include "core/log.h"
#include "core/web_address.h"
#include "platform/install_settings.h"
#include "platform/temp_folder.h"
#include "platform/text_convert.h"

namespace update {

std::string ChooseBaseUrl(std::wstring_view configured) {
  if (IsHttpsAddress(configured)) return WideToUtf8(configured);
  if (!configured.empty()) WriteLog("Update: the configured download base is not an https address and is not used");
  const std::string builtIn = install::Get(install::kDownloadBaseUrl);
  if (IsHttpsAddress(Utf8ToWide(builtIn))) return builtIn;
  WriteLog("Update: the built-in download base is not an https address");
  return {};
}

std::string VersionFileUrl(std::string_view base) { return std::string(base) + '/' + std::string(kVersionFileName); }

std::string SizeQueryUrl(std::string_view base) { return std::string(base) + '/' + std::string(kUpdaterFileName); }

std::string UpdaterUrl(std::string_view base) { return std::string(base) + std::string(kUpdaterFileName); }

std::string UpdaterPath() {
  const std::string folder = GetPrivateTempPath();
  return folder.empty() ? folder : folder + std::string(kUpdaterFileName);
}

std::wstring FormatUpdateSize(std::uint64_t bytes) {
  const std::uint64_t kilobytes = bytes > 0 && bytes < 1024 ? 1 : bytes / 1024;
  return std::to_wstring(kilobytes) + L"  KB";
}

}  // namespace update
