/*
 * Plants a module file in a new folder whose mode or owner matches the requested place: the folder
 * is made, given its permissions, and the file written, then for kAnotherUsers handed to "nobody".
 * Callers get the file's path.
 */
#include "tests/app/planted_modules.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tests/support/temp_dir.h"

namespace testing_support {

std::filesystem::path PlantModule(const std::filesystem::path& base, const char* folder, ModulePlace place) {
  namespace fs = std::filesystem;
  const fs::path where = base / folder;
  fs::create_directory(where);
  // kOpenToOthers gives everyone every permission; the other places get 0755, so only the owner
  // may write.
  fs::permissions(where, place == ModulePlace::kOpenToOthers ? fs::perms::all
                                                            : fs::perms::owner_all | fs::perms::group_read |
                                                                  fs::perms::group_exec | fs::perms::others_read |
                                                                  fs::perms::others_exec);
  WriteFile(where / "module.so", "not loaded: the check looks at the places");
  if (place == ModulePlace::kAnotherUsers) {
    const passwd* nobody = getpwnam("nobody");
    // A gid of -1 keeps the folder's group. With no "nobody" entry, or chown refused (not root),
    // errno is thrown as a filesystem_error.
    if (nobody == nullptr || chown(where.c_str(), nobody->pw_uid, static_cast<gid_t>(-1)) != 0) {
      throw fs::filesystem_error("chown", where, std::error_code(errno, std::generic_category()));
    }
  }
  return where / "module.so";
}

}  // namespace testing_support
