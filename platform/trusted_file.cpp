#include "platform/trusted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "platform/private_group.h"

namespace {

// More links than this on one way is a loop (the kernel's own limit).
constexpr int kMostLinks = 40;

bool IsStickyFolder(const struct stat& status) { return S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0; }

TrustedFile Refused(std::string why, Exposure exposure = Exposure::kNone, std::string place = {},
                    bool holderOwnsPlace = false) {
  return {UniqueFd(), std::move(why), exposure, std::move(place), holderOwnsPlace};
}

// A refusal, or nothing when the place checked can be trusted.
using Doubt = std::optional<TrustedFile>;

// The folders from "/" down to where the walk has come, each opened and checked as it was entered: the
// walk follows links itself, so the folders checked are those every name on the way goes through, the
// links' own folders and those of their targets alike, and the file found is the one opened. No one
// else may change a trusted folder, so nothing on the way can be swapped under the walk.
class TrustedWalk {
 public:
  TrustedFile Open(const std::filesystem::path& path) {
    if (!path.is_absolute()) return Refused(path.string() + " is not an absolute path");
    std::deque<std::string> rest;
    if (Doubt refused = Enter(path, rest)) return std::move(*refused);
    int links = 0;
    while (!rest.empty()) {
      const std::string name = std::move(rest.front());
      rest.pop_front();
      if (name.empty() || name == ".") continue;
      if (name == "..") {
        if (m_folders.size() > 1) Leave();
        continue;
      }
      const std::string where = Here(name);
      UniqueFd entry(openat(m_folders.back().get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat status {};
      if (!entry.valid() || fstat(entry.get(), &status) != 0) return Refused(where + ": " + std::strerror(errno));
      if (S_ISLNK(status.st_mode)) {
        // A link's own mode says nothing; its folder is trusted, and in a sticky one only its owner can swap it.
        if (Doubt refused = ForeignOwner(status, "the link", where)) return std::move(*refused);
        if (++links > kMostLinks) return Refused(where + ": too many links");
        const std::string target = LinkTarget(entry.get());
        if (target.empty()) return Refused(where + ": the link cannot be read");
        if (Doubt refused = Enter(target, rest)) return std::move(*refused);
      } else if (S_ISDIR(status.st_mode)) {
        if (Doubt refused = Distrust(status, "the folder", where, true)) return std::move(*refused);
        m_folders.push_back(std::move(entry));
        m_names.push_back(name);
      } else if (!rest.empty() || !S_ISREG(status.st_mode)) {
        return Refused(where + " is not " + (rest.empty() ? "a regular file" : "a folder"));
      } else {
        if (Doubt refused = Distrust(status, "the file", where, false)) return std::move(*refused);
        struct stat folder {};
        if (fstat(m_folders.back().get(), &folder) != 0) return Refused(Here() + ": " + std::strerror(errno));
        if (Doubt refused = Distrust(folder, "the file's folder", Here(), false)) return std::move(*refused);
        TrustedFile trusted;
        trusted.file = std::move(entry);
        return trusted;
      }
    }
    return Refused(path.string() + " names no file");
  }

 private:
  // Starts the way of path: from "/" when it is absolute, else from where the walk is; its names are
  // put in front of what is left to walk. Why not, when "/" cannot be trusted.
  Doubt Enter(const std::filesystem::path& path, std::deque<std::string>& rest) {
    if (path.is_absolute()) {
      m_folders.clear();
      m_names.clear();
      UniqueFd root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      struct stat status {};
      if (!root.valid() || fstat(root.get(), &status) != 0) return Refused(std::string("/: ") + std::strerror(errno));
      if (Doubt refused = Distrust(status, "the folder", "/", true)) return refused;
      m_folders.push_back(std::move(root));
    }
    const std::filesystem::path names = path.relative_path();
    rest.insert(rest.begin(), names.begin(), names.end());
    return std::nullopt;
  }

  // Refused when what lies at place (what: "the folder", "the file"...) is not the holder's or root's.
  static Doubt ForeignOwner(const struct stat& status, const std::string& what, const std::string& place) {
    if (status.st_uid == geteuid() || status.st_uid == 0) return std::nullopt;
    return Refused(what + " " + place + " belongs to another user (uid " + std::to_string(status.st_uid) + ")",
                   Exposure::kAnotherOwner, place);
  }

  // Refused when what lies at place cannot be trusted: it must belong to the holder or root, and no one
  // else may write it. A sticky folder (such as /tmp) lets no one rename or remove what is not theirs,
  // so it may lie on the way when stickyWillDo, but never holds the file itself: anyone could add to it.
  static Doubt Distrust(const struct stat& status, const std::string& what, const std::string& place,
                        bool stickyWillDo) {
    if (Doubt refused = ForeignOwner(status, what, place)) return refused;
    if (stickyWillDo && IsStickyFolder(status)) return std::nullopt;
    std::string writers;
    if ((status.st_mode & S_IWOTH) != 0) {
      writers = "anyone";
    } else if ((status.st_mode & S_IWGRP) != 0) {
      writers = GroupWriters(status.st_gid);
    }
    if (writers.empty()) return std::nullopt;
    return Refused(what + " " + place + " may be written by others than its owner: by " + writers,
                   Exposure::kOthersMayWrite, place, status.st_uid == geteuid());
  }

  // Who may write besides the owner what this group may write: nobody else when it is the holder's own
  // private group (learnt once a process, and only when such a place is met).
  static std::string GroupWriters(gid_t group) {
    const PrivateGroup& holders = HoldersPrivateGroup();
    const std::string itsGroup = "its group (gid " + std::to_string(group) + ")";
    if (holders.group == group) return {};
    if (holders.group) {
      return itsGroup + ", not the holder's own private group (gid " + std::to_string(*holders.group) + ")";
    }
    return itsGroup + ", and the holder has no private group that can be trusted: " + holders.whyNone;
  }

  void Leave() {
    m_folders.pop_back();
    m_names.pop_back();
  }

  // The walk's folder, or name in it, as a path for the log.
  std::string Here(const std::string& name = {}) const {
    std::string path;
    for (const std::string& folder : m_names) path += "/" + folder;
    if (!name.empty()) path += "/" + name;
    return path.empty() ? "/" : path;
  }

  static std::string LinkTarget(int link) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlinkat(link, "", target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return {};
    target.resize(static_cast<std::size_t>(length));
    return target;
  }

  std::vector<UniqueFd> m_folders;   // from "/" down, each trusted
  std::vector<std::string> m_names;  // the names of m_folders below "/"
};

}  // namespace

TrustedFile OpenTrustedFile(const std::filesystem::path& path) { return TrustedWalk().Open(path); }
