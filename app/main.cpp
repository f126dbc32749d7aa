// VLPLAY entry point.
#include <cstdio>

int main() {
  std::fprintf(stderr,
               "vlplay: the main window is not built yet; the catalogue, the look and the\n"
               "picture control are installed by vlsetup and covered by the test suite.\n");
  return 3;
}
