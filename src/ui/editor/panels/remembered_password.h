#pragma once

#include <string>

namespace quillon::ui {

// The password the recognition test remembers for a project, kept out of
// the project's settings file: in the desktop's secret store when the
// session has one (libsecret, over the session bus), and in memory for the
// rest of the program's life either way.
//
// Threads: the user-interface thread.
class RememberedPassword {
 public:
  // The password remembered for the project folder; empty when none.
  static std::string Read(const std::string& project);
  static void Write(const std::string& project, const std::string& password);
};

}  // namespace quillon::ui
