// A stand-in for a program the product starts: appends to "marker.txt" in its working folder where it
// ran, its arguments, how many files it inherited beyond the standard three and whether it leads its
// own session, then "end".
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  int inherited = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(fds)) {
      const int fd = atoi(entry->d_name);
      if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(fds)) ++inherited;
    }
    closedir(fds);
  }
  char folder[PATH_MAX] = {};
  if (getcwd(folder, sizeof folder) == nullptr) return 2;
  FILE* marker = std::fopen("marker.txt", "a");
  if (marker == nullptr) return 3;
  std::fprintf(marker, "folder=%s\n", folder);
  for (int i = 1; i < argc; ++i) std::fprintf(marker, "arg=%s\n", argv[i]);
  std::fprintf(marker, "inherited=%d\nsession=%d\nend\n", inherited, getsid(0) == getpid() ? 1 : 0);
  std::fclose(marker);
  return 0;
}
