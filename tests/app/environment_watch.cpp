// Preloaded into the program by its start test: each change of the process's environment (setenv,
// unsetenv, putenv) and each switch of its locale (setlocale with a locale to take) is recorded as one
// line, "<call> <what> threads=<n>", with the number of threads the process has at that moment, in the
// file that KW_ENVIRONMENT_WATCH_FILE names. The calls themselves go on to the C library.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char g_watchFile[4096];

// Read while the loader starts the process, before its code can change the environment.
__attribute__((constructor)) void FindWatchFile() {
  if (const char* path = std::getenv("KW_ENVIRONMENT_WATCH_FILE")) std::snprintf(g_watchFile, sizeof g_watchFile, "%s", path);
}

int ThreadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  int count = 0;
  while (const dirent* task = readdir(tasks)) count += task->d_name[0] != '.';
  closedir(tasks);
  return count;
}

void Record(const char* call, const char* what) {
  if (!g_watchFile[0]) return;
  char line[512];
  const int length = std::snprintf(line, sizeof line, "%s %s threads=%d\n", call, what, ThreadCount());
  const int file = open(g_watchFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) return;
  if (write(file, line, static_cast<size_t>(length)) != length) std::perror("environment watch");
  close(file);
}

template <class Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int setenv(const char* name, const char* value, int overwrite) noexcept {
  Record("setenv", name);
  return Next<int(const char*, const char*, int)>("setenv")(name, value, overwrite);
}

int unsetenv(const char* name) noexcept {
  Record("unsetenv", name);
  return Next<int(const char*)>("unsetenv")(name);
}

int putenv(char* text) noexcept {
  char name[256];
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(std::strcspn(text, "=")), text);  // not its value
  Record("putenv", name);
  return Next<int(char*)>("putenv")(text);
}

char* setlocale(int category, const char* locale) noexcept {
  if (locale) {
    char what[32];
    std::snprintf(what, sizeof what, "category%d", category);
    Record("setlocale", what);
  }
  return Next<char*(int, const char*)>("setlocale")(category, locale);
}

}  // extern "C"
