/* A Windows console program that plays a title's install program and then the
   title itself.

   Install mode, when SETUP.LST lies beside the program: every line of the list is
   "<file beside the program> <destination path>"; each file is copied to its
   destination (folders made as needed). The files are found from the program's own
   module path, never from the current folder, as an install program on a CD finds
   its files. INSTALL.LOG in the folder of the first destination gets the module
   path, the current folder, the raw command line and each file copied; its last
   line "done" is written only when every copy succeeded. Exit code 0, or 1 when a
   copy failed.

   Program mode, without SETUP.LST beside it: RAN.LOG beside the program gets the
   module path, the current folder, the raw command line and "end". Exit code 0. */
#include <windows.h>

static void put(HANDLE f, const wchar_t* text) {
  char buf[4096];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, sizeof buf, NULL, NULL);
  DWORD written = 0;
  if (n > 0) WriteFile(f, buf, (DWORD)(n - 1), &written, NULL);
  WriteFile(f, "\r\n", 2, &written, NULL);
}

static HANDLE create(const wchar_t* path) {
  return CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
}

/* Makes every folder of path up to its last backslash. */
static void make_folders(const wchar_t* path) {
  wchar_t part[MAX_PATH];
  for (int i = 0; path[i] && i < MAX_PATH - 1; ++i) {
    part[i] = path[i];
    if (path[i] == L'\\' && i > 2) {
      part[i] = 0;
      CreateDirectoryW(part, NULL);
      part[i] = L'\\';
    }
  }
}

/* The module's path and its folder with a trailing backslash. */
static void module_paths(wchar_t* module, wchar_t* folder) {
  GetModuleFileNameW(NULL, module, MAX_PATH);
  lstrcpyW(folder, module);
  wchar_t* slash = folder;
  for (wchar_t* p = folder; *p; ++p)
    if (*p == L'\\') slash = p;
  slash[1] = 0;
}

static void log_start(HANDLE f, const wchar_t* module) {
  wchar_t cwd[MAX_PATH];
  put(f, module);
  GetCurrentDirectoryW(MAX_PATH, cwd);
  put(f, cwd);
  put(f, GetCommandLineW());
}

static int run_program(const wchar_t* module, const wchar_t* folder) {
  wchar_t log[MAX_PATH];
  lstrcpyW(log, folder);
  lstrcatW(log, L"RAN.LOG");
  HANDLE f = create(log);
  if (f == INVALID_HANDLE_VALUE) return 2;
  log_start(f, module);
  put(f, L"end");
  CloseHandle(f);
  return 0;
}

static int install(const wchar_t* module, const wchar_t* folder, const char* list, DWORD size) {
  HANDLE f = INVALID_HANDLE_VALUE;
  int failed = 0;
  DWORD pos = 0;
  while (pos < size) {
    char line[2 * MAX_PATH];
    int n = 0;
    while (pos < size && list[pos] != '\n' && n < (int)sizeof line - 1) line[n++] = list[pos++];
    ++pos;
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == ' ')) --n;
    line[n] = 0;
    char* space = NULL;
    for (char* p = line; *p; ++p)
      if (*p == ' ') {
        space = p;
        break;
      }
    if (!space) continue;
    *space = 0;
    wchar_t name[MAX_PATH], source[MAX_PATH], target[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, line, -1, name, MAX_PATH);
    MultiByteToWideChar(CP_UTF8, 0, space + 1, -1, target, MAX_PATH);
    lstrcpyW(source, folder);
    lstrcatW(source, name);
    make_folders(target);
    if (f == INVALID_HANDLE_VALUE) {
      wchar_t log[MAX_PATH];
      lstrcpyW(log, target);
      wchar_t* slash = log;
      for (wchar_t* p = log; *p; ++p)
        if (*p == L'\\') slash = p;
      lstrcpyW(slash + 1, L"INSTALL.LOG");
      f = create(log);
      if (f == INVALID_HANDLE_VALUE) return 2;
      log_start(f, module);
    }
    if (CopyFileW(source, target, FALSE))
      put(f, target);
    else
      failed = 1;
  }
  if (f == INVALID_HANDLE_VALUE) return 1;
  if (!failed) put(f, L"done");
  CloseHandle(f);
  return failed;
}

int main(void) {
  wchar_t module[MAX_PATH], folder[MAX_PATH], listPath[MAX_PATH];
  module_paths(module, folder);
  lstrcpyW(listPath, folder);
  lstrcatW(listPath, L"SETUP.LST");
  HANDLE list = CreateFileW(listPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (list == INVALID_HANDLE_VALUE) return run_program(module, folder);
  static char text[16384];
  DWORD size = 0;
  ReadFile(list, text, sizeof text, &size, NULL);
  CloseHandle(list);
  return install(module, folder, text, size);
}
