/* The launch benchmark's Windows program: prints one line at once and ends. */
#include <stdio.h>

int main(void) {
  fputs("first output\n", stdout);
  fflush(stdout);
  return 0;
}
