// The main window, the command editor's host and the window picker, as the
// user meets them, on a real X server of the test's own (the desktop the
// program acts on is the recording one).

#include <QRegularExpression>
#include <QFile>
#include <QDir>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QListWidget>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <thread>

#include "core/editing/editing.h"
#include "core/rows/params.h"
#include "core/project/script_file.h"
#include "core/text/file_io.h"
#include "platform/fake/fake_desktop.h"
#include "support/rows_text.h"
#include "support/program_rig.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "support/gui_tests.h"
#include "support/xvfb.h"
#include "ui/editor/editor_host.h"
#include "ui/editor/window_picker.h"
#include "control/inbox.h"
#include "ui/shell/accessible_names.h"
#include "ui/shell/main_window.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/row_table_model.h"
#include "ui/shell/run_watch.h"
#include "ui/shell/ui_desktop.h"

using namespace quillon;
using testing::Row;
using testing::RowsText;

namespace {

// A panel that tells which one it is and the node text it was shown for.
class TestPanel : public ui::EditorPanel {
 public:
  TestPanel(std::string name, ui::EditorContext& context, QWidget* parent)
      : EditorPanel(context, parent), name_(std::move(name)) {
    setObjectName(QString::fromStdString(name_));
  }
  void adjustTo(const QString& text) override { adjusted = text; }
  QString adjusted;

 private:
  std::string name_;
};

std::string Text(const char* utf8) { return utf8; }

}  // namespace

class MainWindowTest : public QObject, protected testing::ProgramRig {
  Q_OBJECT

 private:

  void record(const std::string& key, const std::string& value, const std::string& section = "路径") {
    IniFile(home_->path() / "脚本配置.ini").write(section, key, value);
  }

  // A window started on a project of four rows named 0 to 3.
  void startWith(std::vector<ScriptRow> rows = {Row({"0"}), Row({"1"}), Row({"2"}), Row({"3"})}) {
    SaveScriptFile(rows, project_->path() / "脚本.edb");
    reopen();
  }

  // A window started on the project as it is.
  void reopen() {
    record("脚本目录", project_->path().string());
    newWindow();
    QVERIFY(window_->startUp());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void select(std::initializer_list<int> rows, int current) {
    QItemSelectionModel* selection = window_->list()->selectionModel();
    selection->clearSelection();
    for (int row : rows) {
      selection->select(window_->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    selection->setCurrentIndex(window_->model()->index(current, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  // A Ctrl shortcut as the user types it: the letter down with Ctrl (and
  // `extra`) held, and up; with `ctrl_first` Ctrl comes up before the letter.
  void ctrl(char key, Qt::KeyboardModifiers extra = Qt::NoModifier, bool ctrl_first = false) {
    QTest::keyPress(window_->list(), key, Qt::ControlModifier | extra);
    QTest::keyRelease(window_->list(), key, ctrl_first ? extra : Qt::ControlModifier | extra);
  }

  std::string marks() {
    std::string out;
    for (const ScriptRow& row : window_->session().rows().rows()) out += row[0].empty() ? "." : row[0];
    return out;
  }

 private slots:
  void init() { freshRig(); }

  void cleanup() { window_.reset(); }

  void modelKeepsItsContract() {
    RowStore store;
    ui::RowTableModel model(store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    store.insertRow(-1, Row({"a", "等待"}));
    store.insertRow(0, Row({"b"}));
    store.insertRow(1, Row({"c"}));
    store.setText(1, 7, "out");
    store.removeRow(0);
    store.assign({Row({"x"}), Row({"y"})});
    store.clearOutputColumn();
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("y"));
    QCOMPARE(model.headerData(7, Qt::Horizontal).toString(), QStringLiteral("累加值"));
  }

  void scriptUpdatesAreGathered() {
    RowStore store;
    store.assign(std::vector<ScriptRow>(50));
    ui::RowTableModel model(store);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy highlights(&model, &ui::RowTableModel::highlightRequested);
    std::thread script([&] {
      for (int i = 0; i < 100000; ++i) {
        store.highlight(i % 50);
        store.setText(i % 50, 7, std::to_string(i));
      }
    });
    script.join();
    QCoreApplication::processEvents();
    QCOMPARE(model.data(model.index(49, 7)).toString(), QStringLiteral("99999"));
    QVERIFY(changes.count() <= 50);  // one event's worth, not one per change
    QCOMPARE(highlights.count(), 1);
    QCOMPARE(highlights.first().first().toInt(), 49);
  }

  void layoutRule() {
    record("宽", "640", "窗口设置");
    record("高", "480", "窗口设置");
    startWith();
    QCOMPARE(window_->size(), QSize(800, 600));
    IniFile settings(home_->path() / "脚本配置.ini");
    QCOMPARE(QString::fromStdString(settings.read("窗口设置", "宽")), QStringLiteral("800"));
    QCOMPARE(QString::fromStdString(settings.read("窗口设置", "高")), QStringLiteral("600"));
    QCOMPARE(window_->list()->geometry(), QRect(0, 20, 800, 528));
    QTableView* list = window_->list();
    QCOMPARE(list->columnWidth(0), 135);
    QCOMPARE(list->columnWidth(7), 53);
    // The command column shows the longest names whole; the parameter
    // columns give what it needs beyond its 70.
    QFontMetrics metrics(list->font());
    for (const char* name : {"变量置剪辑版", "天使字符输入", "大漠字符输入"}) {
      QVERIFY(list->columnWidth(1) >= metrics.horizontalAdvance(QString::fromUtf8(name)) + 8);
    }
    int extra = list->columnWidth(1) - 70;
    std::vector<int> at800;
    for (int c = 2; c <= 5; ++c) at800.push_back(list->columnWidth(c));
    QCOMPARE(at800[0] + at800[1] + at800[2] + at800[3], 435 - extra);
    QVERIFY(at800[0] <= 135 && at800[0] >= 135 - (extra + 3) / 4);

    window_->resize(1300, 700);
    QTRY_COMPARE(list->columnWidth(2), at800[0] + 100);
    for (int c = 3; c <= 5; ++c) QCOMPARE(list->columnWidth(c), at800[static_cast<size_t>(c - 2)] + 100);
    QCOMPARE(list->columnWidth(6), 100);
    QCOMPARE(window_->list()->width(), 1300);
    QCOMPARE(window_->list()->height(), 628);
    // Written once the burst of resize events is over.
    QTRY_COMPARE(QString::fromStdString(settings.read("窗口设置", "宽")), QStringLiteral("1300"));
    QCOMPARE(QString::fromStdString(settings.read("窗口设置", "高")), QStringLiteral("700"));
  }

  void insertModeAndPastePositions() {
    startWith();
    auto* radio = window_->findChild<QRadioButton*>(QStringLiteral("插入状态"));
    QVERIFY(radio);
    select({0, 1}, 1);
    ctrl('C');
    select({2}, 2);
    ctrl('A');  // insert mode on, in front of row 2
    QVERIFY(radio->isChecked());
    QCOMPARE(window_->session().cursor().position, 2);
    ctrl('V');
    QCOMPARE(marks(), Text("010123"));
    QCOMPARE(window_->session().cursor().position, 4);
    // A left click in insert mode moves the insert position to the row clicked.
    QRect second = window_->list()->visualRect(window_->model()->index(1, 1));
    QTest::mouseClick(window_->list()->viewport(), Qt::LeftButton, {}, second.center());
    QTRY_COMPARE(window_->session().cursor().position, 1);
    ctrl('E');
    QVERIFY(!radio->isChecked());
    QCOMPARE(window_->session().cursor().position, -1);
    // The radio can be clicked too.
    select({2}, 2);
    QTest::mouseClick(radio, Qt::LeftButton);
    QVERIFY(radio->isChecked());
    QCOMPARE(window_->session().cursor().position, 2);
    QTest::mouseClick(radio, Qt::LeftButton);
    QCOMPARE(window_->session().cursor().position, -1);
    select({5}, 5);
    ctrl('X');
    QCOMPARE(marks(), Text("01012"));
    ctrl('V');
    QCOMPARE(marks(), Text("010123"));
    select({0}, 0);
    ctrl('D');
    QCOMPARE(marks(), Text("10123"));
  }

  // As in other row-list editors: a double click edits a parameter in place
  // (Enter keeps the text as one undo step, Esc leaves the cell), Ctrl+Z
  // and Ctrl+Y undo and redo, Home and End go to the first and last row.
  void editingAsInListEditors() {
    startWith({Row({"", "等待", "1", "秒"}), Row({"", "变量赋值", "a", "b"}), Row({"x"})});
    window_->activateWindow();
    QTRY_VERIFY(window_->isActiveWindow());
    QTableView* list = window_->list();
    auto editCell = [&](int row, int param, const QString& text, int key) {
      QModelIndex cell = window_->model()->index(row, ParamColumn(param));
      // A double click as the system delivers it: the first click, then the
      // second as a double click.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
      QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
      auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      box->setText(text);
      QTest::keyClick(box, static_cast<Qt::Key>(key));
      QTRY_VERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    };
    editCell(0, 1, QStringLiteral("250"), Qt::Key_Return);
    QCOMPARE(window_->session().rows().text(0, ParamColumn(1)), std::string("250"));
    editCell(1, 2, QStringLiteral("不要"), Qt::Key_Escape);
    QCOMPARE(window_->session().rows().text(1, ParamColumn(2)), std::string("b"));
    // The command column is not edited in place.
    QVERIFY(!(window_->model()->flags(window_->model()->index(0, kCommandColumn)) & Qt::ItemIsEditable));

    list->setFocus();
    ctrl('Z');
    QCOMPARE(window_->session().rows().text(0, ParamColumn(1)), std::string("1"));
    ctrl('Y');
    QCOMPARE(window_->session().rows().text(0, ParamColumn(1)), std::string("250"));

    select({1}, 1);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 2);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
  }

  // The folder chooser's type and date columns read in Chinese.
  void fileDialogColumnsReadChinese() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("工程")));
    QFile file(dir.filePath(QStringLiteral("日志.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QFileSystemModel files;
    QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
    QModelIndex root = files.setRootPath(dir.path());
    QTRY_VERIFY(!loaded.isEmpty());
    QTRY_COMPARE(files.rowCount(root), 2);
    ui::ChineseFileColumns shown;
    shown.setSourceModel(&files);
    auto cell = [&](const QString& name, int column) {
      return shown.data(shown.mapFromSource(files.index(dir.filePath(name), column))).toString();
    };
    QCOMPARE(cell(QStringLiteral("工程"), 2), QStringLiteral("文件夹"));
    QCOMPARE(cell(QStringLiteral("日志.txt"), 2), QStringLiteral("txt 文件"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                .match(cell(QStringLiteral("日志.txt"), 3))
                .hasMatch());
    QCOMPARE(cell(QStringLiteral("日志.txt"), 0), QStringLiteral("日志.txt"));
  }

  // A burst of resizes writes the settings file once it is over, and a
  // write that fails says so, once.
  void windowSizeIsWrittenOncePerBurst() {
    startWith();
    std::filesystem::path file = home_->path() / "脚本配置.ini";
    auto written = [&] { return std::filesystem::last_write_time(file); };
    auto before = written();
    for (int w = 900; w < 1000; w += 10) window_->resize(w, 650);
    QCOMPARE(written(), before);  // nothing yet, in the middle of the burst
    IniFile settings(file);
    QTRY_COMPARE(QString::fromStdString(settings.read("窗口设置", "宽")), QStringLiteral("990"));

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);  // a settings file that cannot be written
    window_->resize(1000, 650);
    QTRY_COMPARE(dialogs_->messages.size(), size_t{1});
    QCOMPARE(dialogs_->messages[0], "错误|" + file.string() + "\r\n保存失败");
    window_->resize(1010, 650);
    window_->close();  // the close writes too: still only one message
    QCOMPARE(dialogs_->messages.size(), size_t{1});
  }

  // In insert mode a click below the last row leaves no row selected: the
  // insert position goes back to the end.
  void clickBelowTheRowsEndsInsertMode() {
    startWith();
    select({1}, 1);
    ctrl('A');
    QCOMPARE(window_->session().cursor().position, 1);
    QRect last = window_->list()->visualRect(window_->model()->index(3, 1));
    QTest::mouseClick(window_->list()->viewport(), Qt::LeftButton, {}, last.center() + QPoint(0, 3 * last.height()));
    QTRY_COMPARE(window_->session().cursor().position, -1);
    QVERIFY(window_->session().cursor().insertMode);
  }

  // Closing the program while a row waits on its message box: the box is
  // not shown, the run ends, and the close takes no longer than it must.
  void closingWhileARowWaitsOnAMessage() {
    for (bool destroy : {false, true}) {
      ui::QtDialogs dialogs;
      SaveScriptFile({Row({"", "ask"}), Row({"", "等待", "30", "秒"})}, project_->path() / "脚本.edb");
      record("脚本目录", project_->path().string());
      auto session = std::make_unique<Session>(*fake_, dialogs, home_->path());
      auto window = std::make_unique<ui::MainWindow>(*session);
      dialogs.setParent(window.get());
      QVERIFY(window->startUp());
      window->show();
      std::atomic<bool> asked{false};
      window->session().runner().commands().add("ask", [&](int32_t) {
        asked = true;
        dialogs.message("", "a row's message");
        return -1;
      });
      window->run();
      QElapsedTimer waited;
      waited.start();
      while (!asked && waited.elapsed() < 5000) std::this_thread::yield();
      QVERIFY(asked);
      // A close that waited on the message box would end this process after
      // its bound: returning is the test.
      if (destroy) {
        window.reset();
      } else {
        window->close();
        QVERIFY(!window->session().runner().busy());
      }
      for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!(qobject_cast<QMessageBox*>(w) && w->isVisible()));
    }
  }

  // Unsaved edits are kept aside at close and offered back at the next
  // opening; "保存" and declining remove them.
  void unsavedEditsAreOfferedBack() {
    startWith();
    std::filesystem::path recovery = project_->path() / "脚本.恢复.edb";
    window_->close();
    QVERIFY(!std::filesystem::exists(recovery));  // nothing was changed
    window_.reset();

    startWith();
    AddRow(window_->session().rows(), window_->session().cursor(), Row({"new"}));
    window_->session().keepEditsAside();  // what the 30 s timer does
    window_->session().waitForEditsKeptAside();
    QVERIFY(std::filesystem::exists(recovery));
    window_->close();
    window_.reset();

    dialogs_->yes_no = {true};
    reopen();
    // The question names the project and when the edits were kept aside.
    QVERIFY(QString::fromStdString(dialogs_->questions.back())
                .contains(QRegularExpression(QStringLiteral("^恢复\\|工程「%1」上次关闭时有未保存的修改（\\d{4}-\\d\\d-\\d\\d "
                                                            "\\d\\d:\\d\\d）。\r\n恢复未保存的修改\\?$")
                                                 .arg(QString::fromStdString(project_->path().filename().string())))));
    QCOMPARE(marks(), Text("0123new"));
    QVERIFY(window_->windowTitle().contains(QStringLiteral("*")));  // restored, not saved
    window_->saveProject();
    QVERIFY(!std::filesystem::exists(recovery));
    QLabel* info = window_->findChild<QLabel*>("透明标签1");
    QVERIFY(info->text().startsWith(QStringLiteral("已保存 ")));
    QVERIFY(!window_->windowTitle().contains(QStringLiteral("*")));
    // The next change takes the saved note away and marks the title.
    AddRow(window_->session().rows(), window_->session().cursor(), Row({"more"}));
    QTRY_VERIFY(window_->windowTitle().contains(QStringLiteral("*")));
    QVERIFY(!info->text().startsWith(QStringLiteral("已保存 ")));
    window_.reset();

    // Declined: the saved script opens and the edits are gone.
    reopen();
    AddRow(window_->session().rows(), window_->session().cursor(), Row({"lost"}));
    window_->close();
    window_.reset();
    dialogs_->yes_no = {false};
    reopen();
    QCOMPARE(marks(), Text("0123new"));
    QVERIFY(!std::filesystem::exists(recovery));
  }

  // "导入" and "新建" of an existing project would replace the rows: with
  // unsaved edits the user is asked first, and each answer does what it says.
  void replacingTheRowsAsksAboutUnsavedEdits() {
    testing::TempFolder other;
    SaveScriptFile({Row({"x"})}, other.path() / "脚本.edb");
    std::filesystem::create_directory(home_->path() / "old");
    SaveScriptFile({Row({"o"})}, home_->path() / "old" / "脚本.edb");
    const std::string question = "提示|当前脚本有未保存的修改，是否保存？|保存/不保存";
    std::filesystem::path recovery = project_->path() / "脚本.恢复.edb";
    startWith();
    auto edited = [&] {
      AddRow(window_->session().rows(), window_->session().cursor(), Row({"e"}));
      window_->session().keepEditsAside();
      window_->session().waitForEditsKeptAside();
    };
    auto open = [&] {
      dialogs_->questions.clear();
      dialogs_->folders = {other.path().string()};
      window_->openProject();
    };
    auto reload = [&] {
      window_.reset();
      dialogs_->yes_no.clear();
      reopen();
    };

    open();  // nothing to lose: no question
    QVERIFY(dialogs_->questions.size() == 1 && dialogs_->questions[0].starts_with("请选择脚本目录"));
    QCOMPARE(marks(), Text("x"));
    reload();

    edited();
    dialogs_->choices = {std::nullopt};  // 取消: nothing changes
    open();
    QCOMPARE(dialogs_->questions.front(), question);
    QCOMPARE(marks(), Text("0123e"));
    QCOMPARE(window_->session().workspace().currentPath(), project_->path().string());

    dialogs_->choices = {0};  // 保存, then the other project opens
    open();
    QCOMPARE(marks(), Text("x"));
    std::vector<ScriptRow> saved = DecodeScriptFile(*ReadFileBytes(project_->path() / "脚本.edb").bytes);
    QCOMPARE(RowsText(saved), std::string("0|1|2|3|e"));
    QVERIFY(!std::filesystem::exists(recovery));
    reload();

    edited();
    dialogs_->choices = {1};  // 不保存: the edits are dropped for good
    open();
    QCOMPARE(marks(), Text("x"));
    QVERIFY(!std::filesystem::exists(recovery));
    reload();
    QCOMPARE(marks(), Text("0123e"));

    // "新建" naming a project that exists opens it: asked the same way.
    edited();
    dialogs_->choices = {std::nullopt};
    dialogs_->texts = {std::string("old")};
    dialogs_->yes_no = {false};
    window_->newProject();
    QCOMPARE(marks(), Text("0123ee"));
    QCOMPARE(dialogs_->questions.back(), question);
  }

  // What the script file cannot hold whole is said when it is typed in and
  // before a save, which the user may call off; a save cuts whole characters.
  void textsTheFileWouldCutAreSaidFirst() {
    startWith({Row({"0", "等待"})});
    std::string long_text;
    for (int i = 0; i < 200; ++i) long_text += "字";  // 400 bytes in the file's encoding
    select({0}, 0);
    dialogs_->texts = {std::string("2"), long_text};
    window_->modifyParameter();
    QCOMPARE(window_->session().rows().text(0, 3), long_text);
    QVERIFY(!dialogs_->messages.empty() && dialogs_->messages.back().starts_with("提示|这段内容有 400 字节"));

    dialogs_->yes_no = {false};
    window_->saveProject();
    QVERIFY(dialogs_->questions.back().starts_with("保存|脚本文件每格最多保存 259 字节，以下内容保存后会被截断：\r\n第 1 行「参数2」（400 字节）"));
    std::vector<ScriptRow> on_disk = DecodeScriptFile(*ReadFileBytes(project_->path() / "脚本.edb").bytes);
    QCOMPARE(on_disk[0][3], std::string());  // not written

    dialogs_->yes_no = {true};
    window_->saveProject();
    on_disk = DecodeScriptFile(*ReadFileBytes(project_->path() / "脚本.edb").bytes);
    QCOMPARE(on_disk[0][3], long_text.substr(0, 129 * 3));  // 258 bytes: no half character
  }

  // "导入" of a folder without a script file opens an empty script there.
  void openingAFolderWithoutAScript() {
    startWith();
    testing::TempFolder bare;
    dialogs_->folders = {bare.path().string()};
    window_->openProject();
    QCOMPARE(window_->session().rows().count(), 0);
    QCOMPARE(window_->findChild<QLabel*>("透明标签1")->text(), QStringLiteral("该目录下没有脚本文件，已打开空脚本"));
  }

  // A start checks the script: what it finds is listed, each entry leads to
  // its row, and the run starts all the same.
  void aStartChecksTheScript() {
    startWith({Row({"", "变量赋值", "v", "1"}), Row({"", "跳到书签", "nowhere"}), Row({"", "等待", "1", "毫秒"})});
    window_->run();
    QVERIFY(window_->session().runner().waitUntilIdle(std::chrono::seconds(5)));
    QCOMPARE(window_->session().runner().variables().get("v"), std::string("1"));  // it ran
    QTRY_COMPARE(window_->checksShown(), 1);
    QListWidget* list = window_->findingsList();
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("第2行：跳转到不存在的书签「nowhere」"));
    emit list->itemClicked(list->item(0));
    QTRY_COMPARE(window_->currentRow(), 1);
    window_->session().rows().setText(1, kParam1Column, "");  // mended
    window_->checkScript();
    QTRY_COMPARE(window_->checksShown(), 2);
    QVERIFY(!list->isVisible());

    // Many findings: the first ones and their number.
    for (int i = 0; i < 500; ++i) window_->session().rows().insertRow(-1, Row({"", "未知"}));
    window_->checkScript();
    QTRY_COMPARE(window_->checksShown(), 3);
    QCOMPARE(list->count(), int(ui::MainWindow::kFindingsShown) + 1);
    QCOMPARE(list->item(list->count() - 1)->text(), QStringLiteral("……共 500 条，只列出前 200 条"));
  }

  // A breakpoint set from the context menu follows its row, survives a
  // restart without touching the script file, and holds a run before its
  // row until F7 lets it go on.
  void breakpointsPauseARun() {
    startWith({Row({"", "变量赋值", "a", "1"}), Row({"", "变量赋值", "a", "2"}), Row({"", "变量赋值", "a", "3"})});
    select({1}, 1);
    window_->contextMenu()->findChild<QAction*>(QStringLiteral("断点"))->trigger();
    QCOMPARE(window_->session().breakpoints().rows(), std::set<int>{1});
    AddRow(window_->session().rows(), window_->session().cursor() = {0, true}, Row({"top"}));  // a row above it
    QTRY_COMPARE(window_->session().breakpoints().rows(), std::set<int>{2});
    QTRY_COMPARE(QString::fromStdString(ProjectSettings(project_->path()).breakpoints()), QStringLiteral("3"));
    window_->saveProject();
    std::string script = ReadFileBytes(project_->path() / "脚本.edb").bytes.value_or("");
    window_.reset();

    reopen();
    QCOMPARE(window_->session().breakpoints().rows(), std::set<int>{2});
    QVERIFY(!window_->model()->data(window_->model()->index(2, 0), Qt::DecorationRole).isNull());
    QVERIFY(window_->model()->data(window_->model()->index(1, 0), Qt::DecorationRole).isNull());
    QCOMPARE(ReadFileBytes(project_->path() / "脚本.edb").bytes.value_or(""), script);
    window_->run();
    QTRY_VERIFY(window_->session().runner().paused());
    QTRY_VERIFY(window_->windowTitle().endsWith(QStringLiteral(" — 已暂停")));
    QVERIFY(fake_->pressHotkey(0x76));  // F7: go on
    QTRY_VERIFY(!window_->session().runner().busy());
    QCOMPARE(window_->session().runner().variables().get("a"), std::string("3"));
  }

  // The run watch shows the variables, the run's log and how often each row
  // ran, and tints the rows that ran.
  void runWatchShowsTheRun() {
    startWith({Row({"top"}), Row({"", "变量赋值", "a", "x"}), Row({"", "累加判断", "3", "<", "假", "top"}),
               Row({"", "找图", "absent.bmp", "B90-0,0,0,0"})});
    window_->openRunWatch();
    ui::RunWatch* watch = window_->runWatch();
    QVERIFY(watch && watch->isVisible());
    window_->run();
    QVERIFY(window_->session().runner().waitUntilIdle(std::chrono::seconds(5)));
    watch->refresh();
    QCOMPARE(watch->variables()->rowCount(), 1);
    QCOMPARE(watch->variables()->item(0, 1)->text(), QStringLiteral("x"));
    QStringList log = watch->log()->toPlainText().split('\n');
    QCOMPARE(log.size(), 10);  // three rounds of three rows, then the find
    // In the user's language; --trace keeps its own form for scripts.
    QVERIFY2(log.last().startsWith(QStringLiteral("第4行 找图：没有找到（没有文件 data/absent.bmp）（")), qPrintable(log.last()));
    QVERIFY2(log[2].startsWith(QStringLiteral("第3行 累加判断：跳到第1行（")), qPrintable(log[2]));
    QCOMPARE(watch->stats()->item(1, 2)->text(), QStringLiteral("3"));  // row 2 ran three times
    QVERIFY(!window_->model()->data(window_->model()->index(1, 1), Qt::BackgroundRole).isNull());
    QCOMPARE(window_->model()->data(window_->model()->index(1, 1), Qt::ToolTipRole).toString().left(5),
             QStringLiteral("执行3次，"));
  }

  // Every edit can be undone and redone, the rows moved up and down too;
  // never while a script runs.
  void undoAndRedoEveryEdit_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("after");
    QTest::newRow("paste") << "paste" << "001123";
    QTest::newRow("cut") << "cut" << "03";
    QTest::newRow("delete") << "delete" << "03";
    QTest::newRow("modify") << "modify" << "0123";
    QTest::newRow("clear") << "clear" << "";
    QTest::newRow("move up") << "up" << "1203";
    QTest::newRow("move down") << "down" << "0312";
    QTest::newRow("panel row") << "panel" << "0123.";
  }

  void undoAndRedoEveryEdit() {
    QFETCH(QString, edit);
    QFETCH(QString, after);
    startWith();
    select({0, 1}, 1);
    window_->copyRows();
    select({1, 2}, 2);
    if (edit == "paste") window_->session().cursor() = {1, true}, window_->pasteRows();
    if (edit == "cut") window_->cutRows();
    if (edit == "delete") window_->deleteRows();
    if (edit == "modify") dialogs_->texts = {"2", "new"}, window_->modifyParameter();
    if (edit == "clear") window_->clearRows();
    if (edit == "up") window_->moveUp();
    if (edit == "down") window_->moveDown();
    if (edit == "panel") {
      window_->openEditor();
      window_->editor()->nodePicked("功能1", "功能");
      window_->editor()->shownPanel()->findChild<QPushButton*>("跳回原位")->click();
    }
    std::string changed = RowsText(window_->session().rows());
    QCOMPARE(QString::fromStdString(marks()), after);
    window_->undo();
    QCOMPARE(QString::fromStdString(RowsText(window_->session().rows())), QStringLiteral("0|1|2|3"));
    window_->redo();
    QCOMPARE(RowsText(window_->session().rows()), changed);
  }

  // Rows dragged within the list land in front of the row they are dropped
  // on, keep their order, and the move can be undone.
  void draggedRowsMove() {
    startWith();
    ui::RowTableModel* model = window_->model();
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(0, 0), model->index(1, 2)}));
    QVERIFY(!model->dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, {}));  // the view removes nothing itself
    QTRY_COMPARE(QString::fromStdString(marks()), QStringLiteral("2013"));
    QCOMPARE(window_->selectedRows().size(), size_t{2});
    dragged.reset(model->mimeData({model->index(3, 0)}));
    model->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, {});  // below the last row
    QTRY_COMPARE(QString::fromStdString(marks()), QStringLiteral("2013"));
    dragged.reset(model->mimeData({model->index(0, 0)}));
    model->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, {});
    QTRY_COMPARE(QString::fromStdString(marks()), QStringLiteral("0132"));
    window_->undo();
    window_->undo();
    QCOMPARE(QString::fromStdString(marks()), QStringLiteral("0123"));
  }

  // Work handed over from other threads runs on the inbox's thread, in the
  // order it was posted; a waiting call returns once its work ran there.
  void inboxHandsWorkOverInOrder() {
    control::Inbox inbox;
    std::vector<int> seen;
    bool elsewhere = false;
    auto note = [&](int i) {
      elsewhere = elsewhere || QThread::currentThread() != inbox.thread();
      seen.push_back(i);
    };
    std::thread first([&] {
      for (int i = 0; i < 50; ++i) inbox.post([&note, i] { note(i); });
    });
    first.join();
    std::thread second([&] {
      for (int i = 50; i < 100; ++i) inbox.post([&note, i] { note(i); });
      inbox.call([&note] { note(100); });
    });
    QTRY_VERIFY(seen.size() == 101u);
    second.join();
    QVERIFY(!elsewhere);
    for (int i = 0; i <= 100; ++i) QCOMPARE(seen[i], i);
  }

  void noUndoWhileAScriptRuns() {
    fake_->real_waits = true;
    startWith({Row({"", "等待", "30", "秒"}), Row({"x"})});
    select({1}, 1);
    window_->deleteRows();
    window_->run();
    QTRY_VERIFY(window_->session().runner().busy());
    window_->undo();
    QCOMPARE(window_->session().rows().count(), 1);
    window_->stop();
    QTRY_VERIFY(!window_->session().runner().busy());
    window_->undo();
    QCOMPARE(window_->session().rows().count(), 2);
  }

  void shortcutsNeedCtrlAlone() {
    startWith();
    select({1}, 1);
    ctrl('C', Qt::ShiftModifier);
    ctrl('V');
    QCOMPARE(marks(), Text("0123"));  // nothing was copied
    ctrl('C');
    ctrl('V');
    QCOMPARE(marks(), Text("01231"));
    ctrl('D', Qt::AltModifier);
    QCOMPARE(marks(), Text("01231"));
    // A quick Ctrl+D whose Ctrl comes up first still deletes.
    select({4}, 4);
    ctrl('D', Qt::NoModifier, true);
    QCOMPARE(marks(), Text("0123"));
  }

  void modifyParameter_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("row");
    QTest::newRow("zero") << "0" << "错误|参数索引为1-4" << ",找图,p1,p2,p3";
    QTest::newRow("five") << "5" << "错误|参数索引为1-4" << ",找图,p1,p2,p3";
    QTest::newRow("text") << "abc" << "错误|参数索引为1-4" << ",找图,p1,p2,p3";
    QTest::newRow("three") << "3" << "" << ",找图,p1,p2,new";
  }

  void modifyParameter() {
    QFETCH(QString, index);
    QFETCH(QString, message);
    QFETCH(QString, row);
    startWith({Row({"", "找图", "p1", "p2", "p3"})});
    select({0}, 0);
    dialogs_->texts = {index.toStdString(), std::string("new")};
    QAction* modify = window_->contextMenu()->findChild<QAction*>(QStringLiteral("修改"));
    QVERIFY(modify);
    modify->trigger();
    QCOMPARE(QString::fromStdString(RowsText(window_->session().rows())), row);
    QCOMPARE(dialogs_->messages.empty() ? QString() : QString::fromStdString(dialogs_->messages.back()), message);
    if (message.isEmpty()) QCOMPARE(QString::fromStdString(dialogs_->questions.back()), QStringLiteral("修改内容|p3"));
  }

  void aLongCellShowsItsBeginningInTheList() {
    std::string whole, longer;
    for (int i = 0; i < ui::RowTableModel::kShownCharacters; ++i) whole += "字";
    for (int i = 0; i < 20000; ++i) longer += i % 2 ? "长" : "x";
    startWith({Row({"", "找图", "p1", "p2", "p3"})});
    // Set here: the script file keeps only the first 259 bytes of a cell.
    window_->session().rows().setText(0, 3, whole);
    window_->session().rows().setText(0, 4, longer);
    ui::RowTableModel* model = window_->model();
    // A cell of up to kShownCharacters characters shows whole.
    QCOMPARE(model->data(model->index(0, 3)).toString(), QString::fromStdString(whole));
    // A longer one shows its beginning, its tooltip a few lines of it; "修改" has all of it.
    QString shown = model->data(model->index(0, 4)).toString();
    QCOMPARE(shown, QString::fromStdString(longer).left(ui::RowTableModel::kShownCharacters) + QStringLiteral("…"));
    QString lines;
    for (int line = 0; line < 5; ++line) {
      lines += (line ? "\n" : "") + QString::fromStdString(longer).mid(line * 60, 60);
    }
    QCOMPARE(model->data(model->index(0, 4), Qt::ToolTipRole).toString(), lines + QStringLiteral("…（共 20000 个字符）"));
    select({0}, 0);
    dialogs_->texts = {std::string("3"), std::nullopt};
    QAction* modify = window_->contextMenu()->findChild<QAction*>(QStringLiteral("修改"));
    QVERIFY(modify);
    modify->trigger();
    QCOMPARE(dialogs_->questions.back(), "修改内容|" + longer);
    QCOMPARE(window_->session().rows().text(0, 4), longer);
  }

  // A cell's tooltip shows a few lines of at most 60 characters; when that
  // is not all, it says how many characters the cell has. A cell of 5 MB
  // gives a tooltip as small as any other.
  void cellTooltips_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("tip");
    QString sixty(60, 'x'), five_lines = "a\nb\nc\nd\ne";
    QString full_lines = QStringList(5, QString(60, u'字')).join('\n');
    QTest::newRow("short") << "abc" << "abc";
    QTest::newRow("a full line") << sixty << sixty;
    QTest::newRow("a long line goes on over the next") << sixty + "yz" << sixty + "\nyz";
    QTest::newRow("five lines") << five_lines << five_lines;
    QTest::newRow("five lines and a last line break") << five_lines + "\n" << five_lines;
    QTest::newRow("six lines") << five_lines + "\nf" << five_lines + "…（共 11 个字符）";
    QTest::newRow("a line break after five full lines") << full_lines + "\nz" << full_lines + "…（共 306 个字符）";
    QTest::newRow("5 MB") << QString(5 * 1024 * 1024 / 3, u'字') << full_lines + "…（共 1747626 个字符）";
  }

  void cellTooltips() {
    QFETCH(QString, cell);
    QFETCH(QString, tip);
    RowStore store;
    store.assign({Row({"", "赋值", ui::FromQString(cell)})});
    ui::RowTableModel model(store);
    QCOMPARE(model.data(model.index(0, 2), Qt::ToolTipRole).toString(), tip);
  }

  void deletedProjectFolderComesBackEmpty() {
    std::filesystem::path gone = project_->path() / "gone";
    record("脚本目录", gone.string());
    newWindow();
    QVERIFY(window_->startUp());
    QVERIFY(std::filesystem::is_directory(gone / "data"));
    QCOMPARE(window_->session().rows().count(), 0);
    QCOMPARE(window_->windowTitle(), QStringLiteral("gone"));  // nothing changed, no run yet
    QVERIFY(dialogs_->messages.empty());
  }

  void noProjectEndsTheProgram() {
    dialogs_->texts = {std::nullopt};  // "新建" cancelled
    newWindow();
    QVERIFY(!window_->startUp());
  }

  void hotkeys() {
    fake_->taken_hotkeys = {0x74};
    startWith({Row({"", "变量赋值", "v", "1"})});
    QCOMPARE(dialogs_->messages, std::vector<std::string>{"信息：|启动热键 F5 注册失败\r\n其他软件正在占用F5热键"});
    QVERIFY(!fake_->pressHotkey(0x74));
    // F6 still works; F5's menu entry too.
    window_->run();
    QVERIFY(window_->session().runner().waitUntilIdle(std::chrono::seconds(5)));
    QVERIFY(fake_->pressHotkey(0x75));
    // The project's name, and the run's state beside it once it ran.
    QTRY_COMPARE(window_->windowTitle(),
                 QString::fromStdString(project_->path().filename().string()) + QStringLiteral(" — 已停止"));
  }

  void nodePicked_data() {
    QTest::addColumn<bool>("background");
    QTest::addColumn<QStringList>("picks");  // "parent/child" or "top"
    QTest::addColumn<QString>("panel");      // shown last ("" for none)
    QTest::addColumn<QString>("adjusted");   // the node text it was shown for
    QTest::newRow("foreground ignores 后台") << false << QStringList{"鼠标/前台", "鼠标/后台"} << "MousePanel" << "前台";
    QTest::newRow("background keyboard") << true << QStringList{"键盘/后台"} << "KeyboardPanel" << "后台";
    QTest::newRow("and back") << true << QStringList{"键盘/后台", "键盘/前台"} << "KeyboardPanel" << "前台";
    QTest::newRow("top-level nodes") << true << QStringList{"找图/后台", "功能", "大漠"} << "PicturePanel" << "后台";
    QTest::newRow("Dm picture") << false << QStringList{"大漠/找图_前台"} << "DmPicturePanel" << "";
    QTest::newRow("functions") << false << QStringList{"功能/功能2"} << "VariablePanel" << "";
    QTest::newRow("recognition") << false << QStringList{"识字/次时代"} << "CharRecogPanel" << "";
    // Before any node is picked the first panel shows.
    QTest::newRow("first panel at first") << false << QStringList{"大漠"} << "MousePanel" << "前台";
  }

  void nodePicked() {
    QFETCH(bool, background);
    QFETCH(QStringList, picks);
    QFETCH(QString, panel);
    QFETCH(QString, adjusted);
    startWith();
    ui::PanelTable panels = ui::EditorPanels();
    for (ui::PanelEntry& entry : panels) {
      std::string name = entry.panel;
      entry.factory = [name](ui::EditorContext& context, QWidget* parent) {
        return new TestPanel(name, context, parent);
      };
    }
    window_->setPanelTable(panels);
    window_->session().workspace().setBackground(background);
    fake_->addWindow(77);
    window_->session().runner().setBoundWindow(77);
    window_->openEditor();
    ui::EditorHost* editor = window_->editor();
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("EditorHost"));
    QVERIFY(editor->findChild<QTreeWidget*>(QStringLiteral("树型框_指令")));
    QCOMPARE(editor->findChild<QFrame*>(QStringLiteral("外形框1"))->geometry(), QRect(162, 178, 315, 229));
    for (const QString& pick : picks) {
      QStringList parts = pick.split('/');
      editor->nodePicked(parts.last(), parts.size() > 1 ? parts.first() : QString());
    }
    ui::EditorPanel* shown = editor->shownPanel();
    QCOMPARE(shown ? shown->objectName() : QString(), panel);
    if (shown) {
      QCOMPARE(static_cast<TestPanel*>(shown)->adjusted, adjusted.isEmpty() ? picks.last().split('/').last() : adjusted);
      QVERIFY(shown->isVisible());
      QCOMPARE(shown->pos(), QPoint(0, 0));
    }
  }

  // The editor's tree comes from the panel table; a node whose panel is not
  // built yet is listed here until it is.
  void everyNodeHasItsPanel() {
    startWith();
    window_->openEditor();
    QTreeWidget* tree = window_->editor()->tree();
    QStringList nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* top = tree->topLevelItem(i);
      QVERIFY(top->isExpanded());
      for (int k = 0; k < top->childCount(); ++k) nodes << top->text(0) + "/" + top->child(k)->text(0);
    }
    QCOMPARE(nodes, (QStringList{"鼠标/前台", "鼠标/后台", "键盘/前台", "键盘/后台", "找图/前台", "找图/后台",
                                 "功能/功能1", "功能/功能2", "功能/功能3", "大漠/找图_前台", "大漠/找字_前台",
                                 "大漠/找色_前台", "大漠/多点找色_前台", "大漠/字库", "识字/次时代"}));
    QStringList without_panel;
    for (const ui::PanelEntry& entry : ui::EditorPanels()) {
      if (!entry.factory) without_panel << QString::fromUtf8(entry.parent) + "/" + QString::fromUtf8(entry.node);
    }
    const QStringList pending = {};  // every node has its panel
    QCOMPARE(without_panel, pending);
  }

  // Where a window opens among the program's windows: a free place beside
  // one of them; else below the main window if only its last rows go under;
  // else where it covers least; always on the screen.
  void windowsOpenBesideEachOther_data() {
    QTest::addColumn<QList<QRect>>("shown");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<QSize>("size");
    const QRect hd(0, 0, 1920, 1080);
    QTest::newRow("right") << QList<QRect>{{560, 240, 800, 600}} << hd << QPoint(1360, 240) << QSize(505, 442);
    QTest::newRow("left") << QList<QRect>{{1000, 100, 800, 600}} << hd << QPoint(495, 100) << QSize(505, 442);
    QTest::newRow("below") << QList<QRect>{{0, 0, 800, 600}} << QRect(0, 0, 1024, 1200) << QPoint(0, 600) << QSize(505, 442);
    QTest::newRow("last rows under it") << QList<QRect>{{0, 0, 800, 600}} << QRect(0, 0, 1280, 1024)
                                        << QPoint(0, 582) << QSize(505, 442);
    QTest::newRow("columns under it") << QList<QRect>{{0, 0, 800, 600}} << QRect(0, 0, 1024, 768) << QPoint(519, 0) << QSize(505, 442);
    QTest::newRow("least covered") << QList<QRect>{{240, 212, 800, 600}} << QRect(0, 0, 1280, 1024)
                                   << QPoint(240, 582) << QSize(505, 442);
    QTest::newRow("kept on the screen") << QList<QRect>{{1500, 800, 400, 300}} << hd << QPoint(995, 638) << QSize(505, 442);
    QTest::newRow("beside the editor") << QList<QRect>{{0, 0, 800, 600}, {0, 582, 505, 442}}
                                       << QRect(0, 0, 1280, 1024) << QPoint(800, 0) << QSize(460, 360);
  }

  void windowsOpenBesideEachOther() {
    QFETCH(QList<QRect>, shown);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QFETCH(QSize, size);
    QCOMPARE(ui::PlaceAmong(std::vector<QRect>(shown.begin(), shown.end()), size, screen), expected);
  }

  // Every panel shows its controls whole: no two of them touch or overlap,
  // a label's text fits it, a read-only hint shows all its lines.
  void panelsShowTheirControlsWhole() {
    startWith();
    window_->openEditor();
    ui::EditorHost* editor = window_->editor();
    QStringList faults;
    // What a control paints: a label its text, a radio button or a check
    // box its mark and text, anything else all of itself.
    auto content = [](QWidget* w) {
      QRect r = w->geometry();
      int used = r.width();
      if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap() && !label->text().isEmpty() &&
                                                    (label->alignment() & Qt::AlignLeft)) {
        used = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->frameWidth() + label->margin();
      } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
        used = w->sizeHint().width();
      }
      r.setWidth(std::min(r.width(), used));
      return r;
    };
    std::function<void(QWidget*, const QString&)> look = [&](QWidget* parent, const QString& where) {
      QList<QWidget*> shown;
      for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(parent) && !w->isWindow()) shown << w;
      }
      for (qsizetype i = 0; i < shown.size(); ++i) {
        QString name = where + "/" + shown[i]->objectName();
        for (qsizetype k = i + 1; k < shown.size(); ++k) {
          // (A row of radio buttons is one control.)
          bool choices = qobject_cast<QRadioButton*>(shown[i]) && qobject_cast<QRadioButton*>(shown[k]);
          if (!choices && content(shown[i]).adjusted(-1, -1, 1, 1).intersects(content(shown[k]))) {
            faults << name + " touches " + shown[k]->objectName();
          }
        }
        if (auto* label = qobject_cast<QLabel*>(shown[i]); label && !label->wordWrap() && !label->text().isEmpty()) {
          if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width()) {
            faults << name + " cuts " + label->text();
          }
        }
        if ((qobject_cast<QRadioButton*>(shown[i]) || qobject_cast<QCheckBox*>(shown[i])) &&
            shown[i]->sizeHint().width() > shown[i]->width()) {
          faults << name + " cuts " + static_cast<QAbstractButton*>(shown[i])->text();
        }
        if (auto* hint = qobject_cast<QPlainTextEdit*>(shown[i])) {
          if (hint->verticalScrollBar()->maximum() > 0) faults << name + " hides lines";
        }
        if (qobject_cast<QGroupBox*>(shown[i])) look(shown[i], name);
      }
    };
    for (const ui::PanelEntry& entry : ui::EditorPanels()) {
      if (QString::fromUtf8(entry.node) == QStringLiteral("后台")) continue;
      editor->nodePicked(QString::fromUtf8(entry.node), QString::fromUtf8(entry.parent));
      QCoreApplication::processEvents();
      look(editor->shownPanel(), QString::fromUtf8(entry.panel));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
  }

  void pickerShowsAndBinds() {
    startWith();
    fake_->addWindow(41, {{10, 10, 200, 200}, {10, 30}, "目标窗口", std::string(60, 'C'), {}});
    fake_->setCursorPos(50, 50);
    ui::EditorContext& context = window_->editorContext();
    window_->session().runner().setBoundWindow(-1);
    {
      ui::WindowPicker picker(context);
      QCOMPARE(picker.findChild<QLineEdit*>(QStringLiteral("编辑框_句柄"))->text(), QString());
      QVERIFY(!picker.target()->pixmap().isNull());
      picker.startDrag();
      QVERIFY(picker.dragging());
      picker.sample();
      picker.endDrag();
      QCOMPARE(picker.findChild<QLineEdit*>(QStringLiteral("编辑框_句柄"))->text(), QStringLiteral("41"));
      QCOMPARE(picker.findChild<QLineEdit*>(QStringLiteral("编辑框_标题"))->text(), QStringLiteral("目标窗口"));
      QCOMPARE(picker.findChild<QLineEdit*>(QStringLiteral("编辑框_类名"))->text().size(), 49);
      QCOMPARE(window_->session().runner().boundWindow(), -1);
      picker.findChild<QPushButton*>(QStringLiteral("获取"))->click();
    }
    QCOMPARE(window_->session().runner().boundWindow(), 41);
    // The desktop shows while dragging but is not bound.
    {
      ui::WindowPicker picker(context);
      context.picked_window = fake_->desktopWindow();
      picker.findChild<QPushButton*>(QStringLiteral("获取"))->click();
      QCOMPARE(dialogs_->messages.back(), std::string("错误|桌面不能绑定，请把准星拖到要操作的窗口上"));
      QCOMPARE(window_->session().runner().boundWindow(), 41);
    }
    // Opened again with a window that is gone: the binding is dropped.
    fake_->closeWindow(41);
    ui::WindowPicker again(context);
    QCOMPARE(window_->session().runner().boundWindow(), -1);
  }

  void backgroundEditorNeedsABinding() {
    startWith();
    window_->session().workspace().setBackground(true);
    window_->session().runner().setBoundWindow(-1);
    // The picker opens; closed without a choice, the editor stays shut.
    QTimer::singleShot(100, [] { QApplication::activeModalWidget()->close(); });
    window_->openEditor();
    QVERIFY(!window_->editor());
    // "获取" without any drag binds the window picked before, none.
    QTimer::singleShot(100, [] {
      QApplication::activeModalWidget()->findChild<QPushButton*>(QStringLiteral("获取"))->click();
    });
    window_->openEditor();
    QCOMPARE(window_->session().runner().boundWindow(), platform::kNoWindow);
    QVERIFY(!window_->editor());
    // A window picked and bound: the editor opens.
    fake_->addWindow(5, {{0, 0, 100, 100}, {0, 0}, "", "", {}});
    window_->editorContext().picked_window = 5;
    QTimer::singleShot(100, [] {
      QApplication::activeModalWidget()->findChild<QPushButton*>(QStringLiteral("获取"))->click();
    });
    window_->openEditor();
    QVERIFY(window_->editor());
    // In a foreground project the editor opens whatever the binding.
    window_->editor()->close();
    QTRY_VERIFY(!window_->editor());
    window_->session().workspace().setBackground(false);
    window_->session().runner().setBoundWindow(-1);
    window_->openEditor();
    QVERIFY(window_->editor());
  }

  // The user may edit the script while it runs: rows are added, copied,
  // pasted, changed with "修改" and deleted below an endless loop that
  // highlights its rows and writes its counter all the while.
  void editingWhileAScriptRuns() {
    startWith({Row({"top"}), Row({"", "累加判断", "3", "<", "假", "top"}), Row({"", "跳到书签", "top"})});
    window_->run();
    QVERIFY(window_->session().runner().busy());
    for (int round = 0; round < 60; ++round) {
      AddRow(window_->session().rows(), window_->session().cursor(), Row({"", "等待", std::to_string(round), "毫秒"}));
      int last = window_->session().rows().count() - 1;
      select({last}, last);
      window_->copyRows();
      window_->pasteRows();
      dialogs_->texts = {"1", std::to_string(round) + "0"};
      select({last + 1}, last + 1);
      window_->modifyParameter();
      if (round % 3 == 2) {
        select({last, last + 1}, last);
        window_->deleteRows();
      }
      QCoreApplication::processEvents();
    }
    QVERIFY(window_->session().runner().busy());
    window_->stop();
    QVERIFY(window_->session().runner().waitUntilIdle(std::chrono::seconds(5)));
    QTRY_VERIFY(window_->windowTitle().endsWith(QStringLiteral("* — 已停止")));  // edited, not saved
    QCoreApplication::processEvents();
    // The list shows exactly what the script holds.
    std::vector<ScriptRow> shown;
    for (int r = 0; r < window_->model()->rowCount(); ++r) {
      ScriptRow row;
      for (int c = 0; c < kColumnCount; ++c) {
        row[static_cast<size_t>(c)] = window_->model()->data(window_->model()->index(r, c)).toString().toStdString();
      }
      shown.push_back(row);
    }
    QCOMPARE(RowsText(shown), RowsText(window_->session().rows()));
    QCOMPARE(window_->session().rows().count(), 3 + 60 * 2 - 20 * 2);
  }

  void waitsOnTheWindowThreadKeepEventsFlowing() {
    ui::UiDesktop desktop(*fake_);
    bool delivered = false;
    QTimer::singleShot(20, [&] { delivered = true; });
    desktop.pumpingWait(200);
    QVERIFY(delivered);
    // Off the window thread it is the plain wait of the desktop underneath.
    std::thread([&] { desktop.pumpingWait(7); }).join();
    QCOMPARE(fake_->log("wait").back(), std::string("wait 7"));
  }

  void closingStopsARunningScript() {
    fake_->real_waits = true;
    startWith({Row({"", "等待", "30", "秒"})});
    window_->run();
    QTRY_VERIFY(window_->session().runner().busy());
    // A close that did not end the run within its bound would end this
    // process: that it returns with the run over is the test.
    window_->close();
    QVERIFY(!window_->session().runner().busy());
  }

  // Qt's standard buttons speak Chinese beside the program's texts, and an
  // input dialog shows its question inside, not only in its title.
  void dialogsSpeakChinese() {
    QVERIFY(ui::InstallChineseTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    ui::QtDialogs dialogs;
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      QCOMPARE(dialog->labelText(), QStringLiteral("输入要创建的项目名"));
      dialog->setTextValue("p");
      dialog->accept();
    });
    QCOMPARE(dialogs.askText("输入要创建的项目名", ""), std::optional<std::string>("p"));
  }

  // A control's accessible name is what shows: a caption bar its caption
  // as it changes, a box its own label (as that label's text changes) and
  // not its neighbour's, a box without a label its tooltip or its name.
  void accessibleNamesFollowTheText() {
    ui::AccessibleNamer namer;
    qApp->installEventFilter(&namer);
    startWith();
    window_->session().workspace().setBackground(true);
    fake_->addWindow(77);
    window_->session().runner().setBoundWindow(77);
    window_->openEditor();
    ui::EditorHost* editor = window_->editor();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    editor->nodePicked("前台", "键盘");
    QWidget* panel = editor->shownPanel();
    auto* caption = panel->findChild<QLabel*>("标题栏");
    QTRY_COMPARE(name(caption), QStringLiteral("前台"));
    editor->nodePicked("后台", "键盘");
    QTRY_COMPARE(name(caption), QStringLiteral("后台"));
    // (A field's name is its own: on Linux the toolkit tells a combo box's
    // text for its name, and the label through a relation.)
    QCOMPARE(panel->findChild<QLineEdit*>("编辑框_键")->accessibleName(), QStringLiteral("点这里，再按要用的键"));
    QCOMPARE(panel->findChild<QComboBox*>("组合框_按键_功能键")->accessibleName(), QStringLiteral("功能键"));
    auto* typed = panel->findChild<QLineEdit*>("编辑框1");
    QCOMPARE(name(typed), QStringLiteral("变量"));
    for (QLabel* label : panel->findChildren<QLabel*>()) {
      if (label->buddy() == typed) label->setText(QStringLiteral("内容:"));
    }
    QTRY_COMPARE(name(typed), QStringLiteral("内容"));
    editor->nodePicked("功能2", "功能");
    QTRY_COMPARE(name(editor->shownPanel()->findChild<QLineEdit*>("编辑框_条件内容")), QStringLiteral("条件内容"));
    qApp->removeEventFilter(&namer);
  }

  void everyWidgetCarriesItsName() {
    startWith();
    for (const char* name : {"插入状态", "透明标签_当前项目", "透明标签1", "超级列表框1", "超级列表框_剪辑版", "标签_热键反馈"}) {
      QVERIFY2(window_->findChild<QWidget*>(QString::fromUtf8(name)), name);
    }
    for (const char* name : {"导入", "导入合并", "绑定窗口", "运行[F5键]", "停止[F6键]", "新建", "保存", "清空",
                             "载入指令窗口", "赞助作者", "版本信息", "QQ群"}) {
      QVERIFY2(window_->findChild<QAction*>(QString::fromUtf8(name)), name);
    }
    window_->findChild<QAction*>(QStringLiteral("版本信息"))->trigger();
    QCOMPARE(dialogs_->messages.back(), std::string("版本信息|1.33版"));
  }
};

QUILLON_GUI_TEST(MainWindowTest)

#include "main_window_test.moc"
