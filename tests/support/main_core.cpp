// Test main for suites without windows: a QCoreApplication for event loops,
// local sockets and D-Bus, and private XDG folders.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/test_env.h"

int main(int argc, char** argv) {
  vltest::IsolateEnvironment();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  vltest::IsolateEachTest();
  return RUN_ALL_TESTS();
}
