// vlsetup: lays out what the program expects on its first run. Idempotent.
#include <cstdio>

int main() {
  std::printf("vlsetup: nothing to install yet\n");
  return 0;
}
