#pragma once

#include <cstdio>
#include <mutex>

#include "core/project/dialogs.h"

namespace quillon {

// Dialogs without a screen: messages go to stderr as "title: text" and
// every question is answered No (or cancelled).
class StderrDialogs : public Dialogs {
 public:
  bool askYesNo(std::string_view title, std::string_view text) override {
    showMessage(title, text);
    return false;
  }
  std::optional<std::string> askText(std::string_view, std::string_view) override { return std::nullopt; }
  std::string chooseFolder(std::string_view, std::string_view) override { return {}; }

 protected:
  void showMessage(std::string_view title, std::string_view text) override {
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  }

 private:
  std::mutex mutex_;
};

}  // namespace quillon
