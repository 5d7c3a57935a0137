#pragma once

#include <QListWidget>
#include <QWidget>

#include <functional>

#include "runner/script_check.h"

namespace quillon::ui {

// "检查结果": what the script check found, one entry a finding, each leading
// to its row; a last entry says how many there were when not all are
// listed.
class FindingsWindow : public QWidget {
 public:
  FindingsWindow(std::function<void(int row)> lead, QWidget* parent);

  void show(const BackgroundCheck::Result& result);
  QListWidget* list() const { return list_; }

 private:
  QListWidget* list_;
};

}  // namespace quillon::ui
