#include "platform/write_mend.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The path as one shell word: as it is where every character is plain, else between single quotes.
std::string ShellWord(const fs::path& path) {
  const std::string text = path.string();
  constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%=";
  if (!text.empty() && text.find_first_not_of(kPlain) == std::string::npos) return text;
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') quoted.append("'\\''");
    else quoted.push_back(c);
  }
  return quoted.append("'");
}

std::string Command(std::string_view command, const std::vector<fs::path>& places) {
  std::string joined(command);
  for (const fs::path& place : places) joined.append(" ").append(ShellWord(place));
  return joined;
}

}  // namespace

std::vector<fs::path> BuildFolders() {
  std::vector<fs::path> folders;
  for (const char* folder : {KW_CHECKOUT_FOLDER, KW_BUILD_FOLDER}) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(folder, error);
    folders.push_back(error ? fs::path(folder) : resolved);
  }
  return folders;
}

bool IsOfTheBuild(const fs::path& place, const std::vector<fs::path>& buildFolders) {
  return std::ranges::any_of(buildFolders, [&place](const fs::path& folder) {
    const fs::path relative = place.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
  });
}

std::string WriteMendCommand(const std::vector<fs::path>& places, const std::vector<fs::path>& buildFolders) {
  std::vector<fs::path> ofTheBuild;
  std::vector<fs::path> above;
  for (const fs::path& place : places) (IsOfTheBuild(place, buildFolders) ? ofTheBuild : above).push_back(place);
  std::string command;
  if (!ofTheBuild.empty()) command = Command("chmod -R go-w", ofTheBuild);
  if (!above.empty()) command.append(command.empty() ? "" : " && ").append(Command("chmod go-w", above));
  return command;
}
