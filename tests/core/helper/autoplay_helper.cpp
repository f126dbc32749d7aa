// A run of the program that switches AutoPlay off and then ends without its exit
// step, as a crash or a power cut would. Prints the result of SuppressAutoPlay.
#include <cstdio>
#include <cstdlib>

#include "core/autoplay.h"

int main() {
  CAutoPlayGuard guard;
  guard.ReadNormalExit();
  std::printf("%d\n", guard.SuppressAutoPlay());
  std::fflush(stdout);
  std::_Exit(0);
}
