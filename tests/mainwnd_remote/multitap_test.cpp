// Typing with the number keys: key sequences with their times, and the text they give.
#include <gtest/gtest.h>

#include <vector>

#include "mainwnd/multitap.h"

namespace {

struct Tap {
  char key;
  qint64 ms;
};

// The text typed by the taps into a field that holds start, the cursor at its end.
QString Typed(const std::vector<Tap>& taps, const QString& start = {}) {
  CMultiTap tap;
  QString text = start;
  for (const Tap& t : taps) {
    const CMultiTap::Edit edit = tap.Press(QLatin1Char(t.key), t.ms, text);
    if (edit.ch.isNull()) continue;
    if (edit.replace) text.chop(1);
    text += edit.ch;
  }
  return text;
}

TEST(MultiTap, KeySequencesGiveTheirText) {
  const qint64 late = CMultiTap::kCycleMs;  // exactly the pause that accepts a character
  const struct {
    const char* what;
    std::vector<Tap> taps;
    QString start;
    const char* text;
  } cases[] = {
      {"one press: the key's first letter, a capital at the start", {{'2', 0}}, {}, "A"},
      {"presses within the pause cycle through the letters", {{'7', 0}, {'7', 100}, {'7', 200}}, {}, "R"},
      {"the digit ends the cycle, then it starts again",
       {{'2', 0}, {'2', 100}, {'2', 200}, {'2', 300}, {'2', 400}}, {}, "A"},
      {"...and the digit itself is the last of it", {{'9', 0}, {'9', 1}, {'9', 2}, {'9', 3}, {'9', 4}}, {}, "9"},
      {"the same key after the pause is a new letter", {{'2', 0}, {'2', late}}, {}, "Aa"},
      {"just within the pause it still cycles", {{'2', 0}, {'2', late - 1}}, {}, "B"},
      {"another key accepts the letter at once", {{'4', 0}, {'4', 10}, {'4', 20}, {'6', 30}}, {}, "Im"},
      {"letters after the first are lower case", {{'6', 0}, {'2', 10}, {'7', 20}}, {}, "Map"},
      {"0 is a space; a capital after it", {{'6', 0}, {'0', 10}, {'2', 20}}, {}, "M A"},
      {"0 twice: the digit", {{'0', 0}, {'0', 10}}, {}, "0"},
      {"1 gives punctuation", {{'1', 0}, {'1', 10}}, {}, "-"},
      {"a capital after a space the field held", {{'8', 0}}, QStringLiteral("Doom "), "Doom T"},
      {"lower case after a letter the field held", {{'8', 0}, {'8', 10}}, QStringLiteral("Doom"), "Doomu"},
      {"a replaced letter keeps the case of its place", {{'0', 0}, {'3', 10}, {'3', 20}}, QStringLiteral("X"), "X E"},
      {"a clock that goes back does not cycle", {{'2', 500}, {'2', 100}}, {}, "Aa"},
      {"a key that is no digit types nothing and accepts", {{'2', 0}, {'r', 10}, {'2', 20}}, {}, "Aa"},
  };
  for (const auto& c : cases) EXPECT_EQ(Typed(c.taps, c.start), QString::fromLatin1(c.text)) << c.what;
}

// Accept() (the cursor moved, a character deleted) ends the character in progress.
TEST(MultiTap, AcceptStartsANewCharacter) {
  CMultiTap tap;
  EXPECT_FALSE(tap.Press(QLatin1Char('5'), 0, u"").replace);
  tap.Accept();
  const CMultiTap::Edit edit = tap.Press(QLatin1Char('5'), 10, u"J");
  EXPECT_FALSE(edit.replace);
  EXPECT_EQ(edit.ch, QLatin1Char('j'));
}

}  // namespace
