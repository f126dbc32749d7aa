/* A Windows console program for the disc image tests: writes the drive type of D:,
   its volume label and the first line of D:\DATA.TXT, one per line, to the file
   named by its first argument. */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>

int main(void) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 100;
  FILE* out = _wfopen(argv[1], L"wb");
  if (!out) return 101;
  fprintf(out, "%u\r\n", GetDriveTypeW(L"D:\\"));
  wchar_t label[MAX_PATH + 1] = L"";
  if (!GetVolumeInformationW(L"D:\\", label, MAX_PATH + 1, NULL, NULL, NULL, NULL, 0))
    wcscpy(label, L"(no label)");
  char buf[512];
  WideCharToMultiByte(CP_UTF8, 0, label, -1, buf, sizeof buf, NULL, NULL);
  fprintf(out, "%s\r\n", buf);
  FILE* data = _wfopen(L"D:\\DATA.TXT", L"rb");
  if (data) {
    size_t n = fread(buf, 1, sizeof buf - 1, data);
    buf[n] = 0;
    fclose(data);
    fprintf(out, "%s\r\n", buf);
  } else {
    fprintf(out, "(no file)\r\n");
  }
  fclose(out);
  return 0;
}
