/*
 * Checks that a module returns strings added by id, and answers empty or false for absent ids and
 * resources.
 */
#include <gtest/gtest.h>

#include "platform/module.h"

TEST(Module, StringsByIdAndMissingOnes) {
  platform::Module m("moduletest");
  m.AddStrings({{57344, "Velmora Playmoor"}, {100, "a"}});
  EXPECT_EQ(m.LoadString(57344), QStringLiteral("Velmora Playmoor"));
  EXPECT_TRUE(m.HasString(100));
  EXPECT_FALSE(m.HasString(101));
  EXPECT_TRUE(m.LoadString(101).isEmpty());
  EXPECT_FALSE(m.FindResource("bitmap", 1));
}
