/* A Windows console program for the program-start tests: writes its module path,
   its current folder, its raw command line, each argument and the drive type of
   D: ("D: 5" for a CD-ROM drive), one per line, to the file named by its first
   argument (relative to its current folder), then exits with the number of
   arguments.
   Started with no arguments, as a catalogue entry without a command line is, it
   writes the same lines to PROBE.TXT in its current folder and then stays while a
   file PROBE.WAIT is there (at most a minute), so that whoever started it can look
   at the screen while it runs. */
#include <windows.h>
#include <shellapi.h>

static void put(HANDLE f, const wchar_t* text) {
  char buf[4096];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, sizeof buf, NULL, NULL);
  DWORD written = 0;
  if (n > 0) WriteFile(f, buf, (DWORD)(n - 1), &written, NULL);
  WriteFile(f, "\r\n", 2, &written, NULL);
}

int main(void) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 100;
  const wchar_t* out = argc < 2 ? L"PROBE.TXT" : argv[1];
  HANDLE f = CreateFileW(out, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         NULL);
  if (f == INVALID_HANDLE_VALUE) return 101;
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(NULL, path, MAX_PATH);
  put(f, path);
  GetCurrentDirectoryW(MAX_PATH, path);
  put(f, path);
  put(f, GetCommandLineW());
  for (int i = 1; i < argc; ++i) put(f, argv[i]);
  wchar_t type[] = L"D: 0";
  type[3] = (wchar_t)(L'0' + GetDriveTypeW(L"D:\\"));
  put(f, type);
  put(f, L"end");
  CloseHandle(f);
  if (argc < 2)
    for (int waited = 0; waited < 600 && GetFileAttributesW(L"PROBE.WAIT") != INVALID_FILE_ATTRIBUTES;
         ++waited)
      Sleep(100);
  return argc - 1;
}
