#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where the update files are: names, addresses and the private folder.
namespace update {

inline constexpr std::string_view kVersionFileName = "VerIns.ini";
inline constexpr std::string_view kUpdaterFileName = "zel_rar11_v1_mgr_update.exe";
inline constexpr std::string_view kSignatureSuffix = ".p7s";              // the updater's detached signature
inline constexpr std::string_view kOwnFileName = "zel_rar11_v1_mgr.exe";  // named in the question "64="
inline constexpr std::string_view kAgent = "AutoUpdateAgent";
inline constexpr std::size_t kVersionReadSize = 4096;

// The base a check uses: the configured base (from the downloaded configuration) when it is an https
// address, else the built-in default (the DownloadBaseUrl setting) when that is; empty when neither is.
std::string ChooseBaseUrl(std::wstring_view configured);

// "<base>/VerIns.ini": after a base ending in "/" the address holds "//".
std::string VersionFileUrl(std::string_view base);
// "<base>/zel_rar11_v1_mgr_update.exe", as the size query asks for it.
std::string SizeQueryUrl(std::string_view base);
// "<base>zel_rar11_v1_mgr_update.exe": the base ends in "/", nothing is put between.
std::string UpdaterUrl(std::string_view base);

// The updater's path in the private temporary folder; empty when the folder cannot be had.
std::string UpdaterPath();

// The size field's text: whole kilobytes (rounded down) followed by "  KB"; an updater of less than one
// kilobyte shows as 1, as it is not nothing.
std::wstring FormatUpdateSize(std::uint64_t bytes);

}  // namespace update
