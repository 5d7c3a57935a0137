#pragma once

#include <QApplication>
#include <QTest>

#include <cstdio>

#include "support/xvfb.h"

namespace quillon::testing {

// The main of a QTest program that needs a display: its own Xvfb for the
// length of the run, then the test object's slots.
template <typename Test>
int QtTestOnXvfb(int argc, char** argv) {
  XvfbProcess xvfb;
  xvfb.start();
  if (xvfb.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  QApplication app(argc, argv);
  Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quillon::testing
