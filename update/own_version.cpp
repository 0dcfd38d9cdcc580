#include "update/own_version.h"

namespace update {

FileVersion OwnFileVersion() {
  return FileVersion{KW_FILE_VERSION_MAJOR, KW_FILE_VERSION_MINOR, KW_FILE_VERSION_BUILD, KW_FILE_VERSION_REVISION};
}

std::string GetOwnVersionText() { return FormatFileVersion(OwnFileVersion()); }

}  // namespace update
