#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The modal questions and messages of the program. The GUI answers them
// with real dialogs; the headless runner and the tests answer them without
// any window. Calls may come from the run's worker thread as well as from
// the user-interface thread, and block until answered.
class Dialogs {
 public:
  static constexpr std::string_view kUntitled = "信息：";

  virtual ~Dialogs() = default;

  // A message box; one shown without a title carries "信息：".
  void message(std::string_view title, std::string_view text) {
    showMessage(title.empty() ? kUntitled : title, text);
  }
  virtual bool askYesNo(std::string_view title, std::string_view text) = 0;
  // A question with two answers and "取消": 0 for `first`, 1 for `second`,
  // nothing when cancelled. Without a way to ask, it is cancelled.
  virtual std::optional<int> askChoice(std::string_view title, std::string_view text, std::string_view first,
                                       std::string_view second) {
    (void)title, (void)text, (void)first, (void)second;
    return std::nullopt;
  }
  // A one-line input dialog; nothing when the user cancels.
  virtual std::optional<std::string> askText(std::string_view title, std::string_view initial) = 0;
  // The same with a prompt above the box; a `hidden` answer (a password)
  // shows as dots while it is typed.
  virtual std::optional<std::string> askLine(std::string_view title, std::string_view prompt,
                                             std::string_view initial, bool hidden) {
    (void)prompt, (void)hidden;
    return askText(title, initial);
  }
  // The folder chooser, opened at `start`; it also takes a typed path. The
  // empty text when the user cancels.
  virtual std::string chooseFolder(std::string_view title, std::string_view start) = 0;
  // The program is ending: from now on every dialog is answered at once
  // (No, cancel) without showing, so a run that waits on one can finish.
  virtual void shutDown() {}

 protected:
  virtual void showMessage(std::string_view title, std::string_view text) = 0;
};

}  // namespace quillon
