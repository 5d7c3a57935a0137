// gui_tests CLASS [QTest arguments]: runs one test class of the program's
// windows on an Xvfb of its own, which lasts the run. QUILLON_TEST_SCREEN
// (WIDTHxHEIGHT) sizes its screen and QUILLON_TEST_XFT_DPI gives it an
// Xft.dpi, which Qt scales its windows by; both are settled before Qt
// starts, because Qt reads them only then (as QT_SCALE_FACTOR, which the
// test's entry sets).

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/gui_tests.h"
#include "support/xvfb.h"

int main(int argc, char** argv) {
  using quillon::testing::GuiTests;
  const quillon::testing::GuiTest* chosen = nullptr;
  for (const auto& test : GuiTests()) {
    if (argc > 1 && std::strcmp(argv[1], test.name) == 0) chosen = &test;
  }
  if (!chosen) {
    std::fprintf(stderr, "usage: %s CLASS [QTest arguments]; the classes:", argv[0]);
    for (const auto& test : GuiTests()) std::fprintf(stderr, " %s", test.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  int width = 1280, height = 1024;
  if (const char* screen = std::getenv("QUILLON_TEST_SCREEN")) std::sscanf(screen, "%dx%d", &width, &height);
  quillon::testing::XvfbProcess xvfb;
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
  // The class's name is not QTest's to read.
  argv[1] = argv[0];
  --argc, ++argv;
  QApplication app(argc, argv);
  std::unique_ptr<QObject> test = chosen->make();
  return QTest::qExec(test.get(), argc, argv);
}
