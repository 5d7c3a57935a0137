#pragma once

// What the tests of the command editor's panels share: the program opened
// on a project with its editor at a node, the controls filled by name, the
// real desktop of the test's X server, pictures shown on it, and drags made
// with xdotool.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <QCryptographicHash>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <fstream>

#include "core/project/script_file.h"
#include "core/text/file_io.h"
#include "support/images.h"
#include "ui/editor/capture_group.h"
#include "ui/editor/pictures.h"
#include "ui/editor/region_picker.h"
#include "vision/crop.h"
#include "core/text/ini_file.h"
#include "input/key_tables.h"
#include "ui/shell/recorder.h"
#include "platform/fake/fake_desktop.h"
#include "platform/x11/x11_desktop.h"
#include "support/panel_settings.h"
#include "support/rows_text.h"
#include "support/program_rig.h"
#include "support/scripted_dialogs.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"
#include "support/xvfb.h"
#include "ui/editor/editor_host.h"
#include "ui/editor/panels/mouse_panel.h"
#include "ui/shell/main_window.h"
#include "ui/shell/ui_desktop.h"


namespace quillon::testing {

// A window showing a picture that notes where it was pressed and what
// was typed into it.
class ClickProbe : public QWidget {
 public:
  explicit ClickProbe(platform::BmpImage bmp)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint), picture(std::move(bmp)) {
    image_ = ui::ToImage(picture);
    setFixedSize(image_.size());
  }
  platform::BmpImage picture;
  std::vector<QPoint> presses;
  int double_clicks = 0;
  QString typed;  // text, and other keys as <code>

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) return;
    bool text = !event->text().isEmpty() && event->text()[0].isPrint();
    typed += text ? event->text() : QStringLiteral("<%1>").arg(event->key());
  }
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }
  void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->position().toPoint()); }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    presses.push_back(event->position().toPoint());
    ++double_clicks;
  }

 private:
  QImage image_;
};

struct PanelRig : ProgramRig {
  std::unique_ptr<platform::Desktop> real_;
  std::unique_ptr<ui::UiDesktop> ui_desktop_;

  // The program on a project of `rows`, its editor open at "parent/node".
  ui::EditorPanel* open(const QString& pick, bool background = false, std::vector<ScriptRow> rows = {},
                        platform::Desktop* desktop = nullptr, platform::WindowHandle bound = platform::kNoWindow) {
    SaveScriptFile(rows, project_->path() / "脚本.edb");
    IniFile(home_->path() / "脚本配置.ini").write("路径", "脚本目录", project_->path().string());
    newWindow(desktop);
    if (!window_->startUp()) return nullptr;
    window_->session().workspace().setBackground(background);
    if (background && !desktop) {
      fake_->addWindow(77, {{100, 50, 500, 450}, {104, 80}, "target", "Target", {}});
      bound = 77;
    }
    window_->session().runner().setBoundWindow(bound);
    window_->show();
    window_->openEditor();
    QStringList parts = pick.split('/');
    window_->editor()->nodePicked(parts.last(), parts.first());
    return window_->editor()->shownPanel();
  }

  static void apply(QWidget* panel, const Settings& settings) { testing::ApplySettings(panel, settings); }

  static QPushButton* button(QWidget* panel, const QString& name) {
    return panel->findChild<QPushButton*>(name);
  }

  QString rows() const { return QString::fromStdString(RowsText(window_->session().rows())); }

  // Fills the controls, presses the button and tells what the script holds.
  void check(const QString& pick, bool background, const Settings& settings, const QString& pressed,
             const QString& expected, std::vector<ScriptRow> start = {}) {
    ui::EditorPanel* panel = open(pick, background, std::move(start));
    QVERIFY(panel);
    apply(panel, settings);
    QPushButton* b = button(panel, pressed);
    QVERIFY2(b, qPrintable(pressed));
    QVERIFY2(b->isVisibleTo(panel), qPrintable(pressed + " is hidden"));
    b->click();
    QCOMPARE(rows(), expected);
  }

  // The real desktop of the test's X server, as the program uses it.
  platform::Desktop* real() {
    if (!real_) {
      real_ = platform::x11::OpenDesktop();
      ui_desktop_ = std::make_unique<ui::UiDesktop>(*real_);
    }
    return ui_desktop_.get();
  }

  // xdotool's commands, run while this test's event loop goes on.
  static void drive(const QString& commands) {
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start("sh", {"-c", commands});
  }

  // A top-level window showing a picture at a place of the screen.
  static std::unique_ptr<QLabel> ShowPattern(const platform::BmpImage& bmp, QPoint at) {
    auto label = std::make_unique<QLabel>(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QImage image = ui::ToImage(bmp);
    label->setPixmap(QPixmap::fromImage(image));
    label->setGeometry(QRect(at, image.size()));
    label->show();
    return label;
  }

  // Whether the screen shows the picture at that place, pixel for pixel.
  bool onScreen(const platform::BmpImage& bmp, QPoint at) {
    QImage image = ui::ToImage(bmp);
    return ui::ToImage(vision::CropImage(real()->captureScreen(), at.x(), at.y(), image.width(), image.height())) ==
           image;
  }

  // The four region boxes of a find panel, as "left,top,right,bottom".
  static QString regionBoxes(QWidget* panel) {
    QStringList out;
    for (const char* name : {"编辑框_矩形_左", "编辑框_矩形_上", "编辑框_矩形_右", "编辑框_矩形_下"}) {
      out << panel->findChild<QLineEdit*>(name)->text();
    }
    return out.join(',');
  }

  static QString rectText(platform::Rect r) {
    return QString("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
  }

  // A left-button drag as the user makes it, in the screen's own pixels.
  static QString dragCommand(QPoint from, QPoint to) {
    return QString("xdotool mousemove %1 %2 mousedown 1 mousemove %3 %4 mousemove %5 %6 mouseup 1")
        .arg(from.x()).arg(from.y()).arg((from.x() + to.x()) / 2).arg((from.y() + to.y()) / 2).arg(to.x()).arg(to.y());
  }

  static void addRows_columns() {
    QTest::addColumn<QString>("pick");
    QTest::addColumn<bool>("background");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("expected");
  }
};

}  // namespace quillon::testing
