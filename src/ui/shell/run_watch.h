#pragma once

#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <mutex>
#include <string>
#include <vector>

#include "runner/script_runner.h"

namespace quillon {
class RowStore;
}

namespace quillon::ui {

class RowTableModel;

// "运行观察": the script's variables, the run log (one line per row the run
// executed: what it did, where it jumped, how long it took, why a search
// failed) that can be saved, and how often each row ran and how long it took
// (also as a tint of the rows in the list). Refreshed while a run goes on,
// a few times a second.
class RunWatch : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 460;
  static constexpr int kHeight = 360;

  RunWatch(ScriptRunner& runner, RowStore& rows, RowTableModel& model, QWidget* parent);

  // Called at every run start while the view is open: the run keeps its log
  // and its row counts for it.
  void prepareRun();
  // Takes what the run gathered into the view now (the timer does it too).
  void refresh();

  QTableWidget* variables() const { return variables_; }
  QPlainTextEdit* log() const { return log_; }
  QTableWidget* stats() const { return stats_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void saveLog();

  ScriptRunner& runner_;
  RowStore& rows_;
  RowTableModel& model_;
  QTableWidget* variables_;
  QPlainTextEdit* log_;
  QTableWidget* stats_;
  QTimer* timer_;
  std::mutex lines_mutex_;
  std::vector<std::string> lines_;  // from the run's worker, not yet shown
};

}  // namespace quillon::ui
