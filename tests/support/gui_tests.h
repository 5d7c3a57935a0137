#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace quillon::testing {

// The QTest classes of the program's windows, all in one program so that the
// whole GUI is linked once; each runs by its name, in a process of its own,
// on an X server of its own (see gui_test_main.cpp).
struct GuiTest {
  const char* name;
  std::function<std::unique_ptr<QObject>()> make;
};

inline std::vector<GuiTest>& GuiTests() {
  static std::vector<GuiTest> tests;
  return tests;
}

struct GuiTestRegistration {
  GuiTestRegistration(const char* name, std::function<std::unique_ptr<QObject>()> make) {
    GuiTests().push_back({name, std::move(make)});
  }
};

}  // namespace quillon::testing

#define QUILLON_GUI_TEST(Class) \
  static const quillon::testing::GuiTestRegistration registration_##Class(#Class, [] { return std::make_unique<Class>(); });
