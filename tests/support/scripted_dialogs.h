#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/project/dialogs.h"

namespace quillon::testing {

// Answers dialogs from queues filled by the test and records every message
// as "title|text".
class ScriptedDialogs : public Dialogs {
 public:
  std::deque<std::optional<std::string>> texts;  // answers to askText; nullopt cancels
  std::deque<bool> yes_no;
  std::deque<std::optional<int>> choices;  // answers to askChoice; nullopt cancels
  std::deque<std::string> folders;
  std::vector<std::string> messages;
  std::vector<std::string> questions;  // titles of the input dialogs, with their initial text
  std::vector<std::string> prompts;    // the prompts of input dialogs that have one

  bool askYesNo(std::string_view title, std::string_view text) override {
    questions.push_back(std::string(title) + "|" + std::string(text));
    if (yes_no.empty()) return false;
    bool answer = yes_no.front();
    yes_no.pop_front();
    return answer;
  }
  std::optional<int> askChoice(std::string_view title, std::string_view text, std::string_view first,
                               std::string_view second) override {
    questions.push_back(std::string(title) + "|" + std::string(text) + "|" + std::string(first) + "/" +
                        std::string(second));
    if (choices.empty()) return std::nullopt;
    std::optional<int> answer = choices.front();
    choices.pop_front();
    return answer;
  }
  std::optional<std::string> askText(std::string_view title, std::string_view initial) override {
    questions.push_back(std::string(title) + "|" + std::string(initial));
    if (texts.empty()) return std::nullopt;
    std::optional<std::string> answer = texts.front();
    texts.pop_front();
    return answer;
  }
  // Asked like askText; the prompts are kept apart, "(hidden)" added for
  // a password.
  std::optional<std::string> askLine(std::string_view title, std::string_view prompt, std::string_view initial,
                                     bool hidden) override {
    prompts.push_back(std::string(prompt) + (hidden ? " (hidden)" : ""));
    return askText(title, initial);
  }
  std::string chooseFolder(std::string_view title, std::string_view start) override {
    questions.push_back(std::string(title) + "|" + std::string(start));
    if (folders.empty()) return {};
    std::string answer = folders.front();
    folders.pop_front();
    return answer;
  }

 protected:
  void showMessage(std::string_view title, std::string_view text) override {
    messages.push_back(std::string(title) + "|" + std::string(text));
  }
};

}  // namespace quillon::testing
