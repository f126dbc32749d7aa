#pragma once
// The start-up benchmark's yardsticks, shown by the program's own binary so that
// they pay its loading and linking too: with VLPLAY_YARDSTICK=bare an empty Qt
// window, with VLPLAY_YARDSTICK=text the same window with one line of text in the
// caption's font (what any window that draws text pays for its fonts). Nothing of
// the program runs then.

namespace vlplay {

// The yardstick the environment asks for, run to its end (its exit status); -1
// when none is asked for.
int RunYardstickIfAsked(int argc, char** argv);

}  // namespace vlplay
