#pragma once

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/xvfb.h"

namespace quillon::testing {

// The main of a QTest program that needs a display: its own Xvfb for the
// length of the run, then the test object's slots. QUILLON_TEST_SCREEN
// (WIDTHxHEIGHT) sizes that screen and QUILLON_TEST_XFT_DPI gives it an
// Xft.dpi, which Qt scales its windows by; both are settled before Qt
// starts, because Qt reads them only then.
template <typename Test>
int QtTestOnXvfb(int argc, char** argv) {
  int width = 1280, height = 1024;
  if (const char* screen = std::getenv("QUILLON_TEST_SCREEN")) std::sscanf(screen, "%dx%d", &width, &height);
  XvfbProcess xvfb;
  xvfb.start(width, height);
  if (xvfb.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  if (const char* dpi = std::getenv("QUILLON_TEST_XFT_DPI")) {
    std::string set = std::string("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t") + dpi + "'";
    if (std::system(set.c_str()) != 0) {
      std::fprintf(stderr, "Xft.dpi could not be set\n");
      return 1;
    }
  }
  QApplication app(argc, argv);
  Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace quillon::testing
