// The picture panel, the capture tool and the region picker, with real
// pointer input on the test's own X server, at any scale of the screen.

#include <QElapsedTimer>

#include <optional>

#include "support/gui_tests.h"
#include "support/panel_rig.h"

using namespace quillon;
using testing::Settings;

class PicturePanelTest : public QObject, protected testing::PanelRig {
  Q_OBJECT

 private slots:
  void init() { freshRig(); }
  void cleanup() { window_.reset(); }

  // The picker covers the whole screen at (0, 0) without a frame, with and
  // without a window manager, and gives the rectangle dragged in either
  // direction; the right button and Escape cancel.
  void regionPicker_data() {
    QTest::addColumn<bool>("manager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
  }

  void regionPicker() {
    QFETCH(bool, manager);
    QProcess openbox;
    if (manager) {
      openbox.start("openbox", {});
      QVERIFY(openbox.waitForStarted());
      QTRY_VERIFY_WITH_TIMEOUT(
          QProcess::execute("sh", {"-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window"}) == 0, 10000);
    }
    QWidget bound;
    bound.setGeometry(400, 300, 200, 150);
    bound.show();
    // What the picker needs of the bound window is its place, not its
    // pixels: a window manager that has just started may keep a window
    // covered or unframed for a while, so it is waited for, but not
    // required to show.
    (void)QTest::qWaitForWindowExposed(&bound, manager ? 5000 : 30000);
    QTRY_VERIFY(real()->windowRect(static_cast<platform::WindowHandle>(bound.winId())));
    QVERIFY(open("鼠标/前台", false, {}, real()));
    ui::EditorContext& context = window_->editorContext();
    struct {
      const char* drag;
      platform::Rect expected;
    } cases[] = {
        {"mousemove 100 120 mousedown 1 mousemove 200 200 mousemove 300 260 mouseup 1", {100, 120, 300, 260}},
        {"mousemove 300 260 mousedown 1 mousemove 100 120 mouseup 1", {100, 120, 300, 260}},
        {"mousemove 30 40 click 3", {}},
        {"key Escape", {}},
    };
    for (const auto& c : cases) {
      ui::RegionPicker picker(context, ui::RegionPicker::Mode::Screen);
      picker.begin();
      QTRY_VERIFY(picker.isVisible());
      std::optional<platform::Rect> placed = real()->windowRect(static_cast<platform::WindowHandle>(picker.winId()));
      QVERIFY(placed);
      QCOMPARE(*placed, (platform::Rect{0, 0, 1280, 1024}));
      // The frozen screen shows dimmed, with the hint until a drag begins.
      auto* hint = picker.findChild<QLabel*>("选区域提示");
      QVERIFY(hint && hint->isVisibleTo(&picker));
      // Compared where the frozen screen is bright: a window manager that
      // has just started may show nothing yet where the bound window lies.
      QImage frozen_image = ui::ToImage(context.pictures.frozen);
      QImage shown_image = picker.grab().toImage();
      QRect hint_area = hint->geometry().adjusted(-4, -4, 4, 4);
      std::optional<QPoint> bright;
      for (int y = 8; y < frozen_image.height() && !bright; y += 16) {
        for (int x = 8; x < frozen_image.width() && !bright; x += 16) {
          if (!hint_area.contains(x, y) && frozen_image.pixelColor(x, y).value() >= 64) bright = QPoint(x, y);
        }
      }
      QVERIFY2(bright, "the frozen screen shows something");
      QColor frozen = frozen_image.pixelColor(*bright), shown = shown_image.pixelColor(*bright);
      QVERIFY2(shown.value() < frozen.value(), qPrintable(QString("%1 %2").arg(shown.name(), frozen.name())));
      QProcess::execute("sh", {"-c", QString("xdotool ") + c.drag});
      QTRY_VERIFY2(picker.finished(), c.drag);
      QCOMPARE(picker.result(), c.expected);
      QCOMPARE(hint->isVisibleTo(&picker), !QString(c.drag).contains("mousedown"));
    }
    // Window mode shows the bound window's capture; points count from its
    // outer corner.
    window_->session().runner().setBoundWindow(static_cast<platform::WindowHandle>(bound.winId()));
    ui::RegionPicker picker(context, ui::RegionPicker::Mode::Window);
    picker.begin();
    QTRY_VERIFY(picker.isVisible());
    QVERIFY(vision::ImageWidth(context.pictures.frozen) >= 200);
    QProcess::execute("xdotool", {"mousemove", "10", "20", "mousedown", "1", "mousemove", "50", "60", "mouseup", "1"});
    QTRY_VERIFY(picker.finished());
    QCOMPARE(picker.result(), (platform::Rect{10, 20, 50, 60}));
    window_.reset();
    if (manager) {
      openbox.terminate();
      QVERIFY(openbox.waitForFinished(10000));
    }
  }

  // "截图" cuts the dragged rectangle out of the frozen screen and names it
  // by its digest; "保存" writes it once; "读入" of a missing name still
  // makes that path current.
  void captureGroup() {
    QVERIFY(open("找图/前台", false, {}, real()));
    platform::BmpImage pattern = testing::MakeBmp(40, 30, testing::Noise(7));
    auto shown = ShowPattern(pattern, {100, 100});
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(pattern, {100, 100}), 10000);
    auto* group = window_->editor()->captureGroup();
    ui::PictureState& pictures = window_->editorContext().pictures;
    group->save();  // nothing cut out yet: refused, no empty file
    QCOMPARE(dialogs_->messages.back(), std::string("错误|还没有截取图片，请先截图再保存"));

    drive("xdotool search --sync --name '^选区域$' >/dev/null && "
          "xdotool mousemove 100 100 mousedown 1 mousemove 120 120 mousemove 140 130 mouseup 1");
    group->capture();
    QCOMPARE(ui::ToImage(pictures.captured), ui::ToImage(pattern));
    std::string name = QCryptographicHash::hash(QByteArray::fromStdString(pictures.captured), QCryptographicHash::Md5)
                           .toHex()
                           .mid(8, 16)
                           .toStdString();
    QCOMPARE(group->findChild<QLineEdit*>("编辑框_图片名")->text().toStdString(), name);
    QVERIFY(pictures.current_path.empty());  // usable once saved

    std::filesystem::path file = project_->path() / "data" / (name + ".bmp");
    group->save();
    QCOMPARE(ReadFileBytes(file).bytes.value_or(""), pictures.captured);
    QCOMPARE(pictures.current_path, file.string());
    group->save();
    QCOMPARE(dialogs_->messages.back(), "错误|文件名:" + name + "\r\n该图片已存在！请换个名字保存");
    QCOMPARE(pictures.current_path, file.string());

    group->findChild<QLineEdit*>("编辑框_图片名")->setText("nothere");
    group->load();
    QCOMPARE(dialogs_->messages.back(), std::string("错误|文件名:nothere\r\n该图片不存在存在!"));
    QCOMPARE(pictures.current_path, (project_->path() / "data" / "nothere.bmp").string());
  }

  void picturePanelRows() {
    std::filesystem::create_directories(project_->path() / "data");
    std::ofstream(project_->path() / "data" / "p.bmp", std::ios::binary) << testing::MakeBmp(4, 4, testing::Noise(1));
    struct {
      bool background;
      Settings settings;
      const char* expected;
    } cases[] = {
        {false, {"模式A=1", "单选框_找图_区域=1", "编辑框_矩形_左=10", "编辑框_矩形_上=20", "编辑框_矩形_右=110", "编辑框_矩形_下=220"},
         ",找图,p.bmp,A-10,20,110,220"},
        {false, {"编辑框_相似度=85"}, ",找图,p.bmp,B85-0,0,0,0"},
        {false, {"模式D=1", "组合框_找图_成功=鼠标动作", "组合框_鼠标_按键=右键", "组合框_鼠标_动作=双击", "编辑框_偏移X=5",
                 "编辑框_偏移Y=-3", "组合框_找图_失败=跳到书签", "编辑框_失败书签=end"},
         ",找图,p.bmp,D90-0,0,0,0,鼠标:右键双击;偏移:5,-3;,书签:end"},
        {false, {"模式C=1", "组合框_找图_成功=鼠标移动"}, ",找图,p.bmp,C90-0,0,0,0,鼠标移动;偏移:0,0;"},
        {true, {"组合框_找图_成功=跳到书签", "编辑框_成功书签=ok"}, ",找图,p.bmp,B90-0,0,0,0,书签:ok,,真"},
    };
    for (const auto& c : cases) {
      ui::EditorPanel* panel = open(c.background ? "找图/后台" : "找图/前台", c.background);
      QVERIFY(panel);
      window_->editorContext().pictures.current_path = (project_->path() / "data" / "p.bmp").string();
      apply(panel, c.settings);
      button(panel, "找图")->click();
      QCOMPARE(rows(), QString::fromUtf8(c.expected));
    }
    // The background variant offers no cursor move; the foreground one does again.
    ui::EditorPanel* panel = open("找图/后台", true);
    auto* success = panel->findChild<QComboBox*>("组合框_找图_成功");
    QCOMPARE(success->count(), 3);
    window_->editor()->nodePicked("前台", "找图");
    QCOMPARE(success->count(), 4);
    QCOMPARE(success->itemText(3), QStringLiteral("鼠标移动"));
    // Without a picture file: the messages, and no row.
    window_->editorContext().pictures.current_path.clear();
    button(panel, "找图")->click();
    button(panel, "测试")->click();
    QCOMPARE(dialogs_->messages, (std::vector<std::string>{"错误|文件不存在\r\n", "错误|图片文件不存在\r\n"}));
    QCOMPARE(rows(), QString());
  }

  // "选区域" fills the four region boxes with the rectangle dragged, or
  // with zeros when the pick is cancelled.
  void pickingARegion() {
    QVERIFY(open("找图/前台", false, {}, real()));
    ui::EditorPanel* panel = window_->editor()->shownPanel();
    drive("xdotool search --sync --name '^选区域$' >/dev/null && "
          "xdotool mousemove 300 260 mousedown 1 mousemove 200 200 mousemove 40 30 mouseup 1");
    button(panel, "选区域")->click();
    QCOMPARE(regionBoxes(panel), QStringLiteral("40,30,300,260"));
    drive("xdotool search --sync --name '^选区域$' >/dev/null && xdotool click 3");
    button(panel, "选区域")->click();
    QCOMPARE(regionBoxes(panel), QStringLiteral("0,0,0,0"));
  }

  // On a scaled screen as on any other, the picker shows the frozen screen
  // pixel for pixel, and what "截图" cuts out and "选区域" fills in are the
  // pixels dragged over as the screen and the searches count them. The
  // test's entries run this at the scales 1, 1.5 and 2 and with Xft.dpi 192.
  void scaledCapture() {
    qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble() *
                  qEnvironmentVariable("QUILLON_TEST_XFT_DPI", "96").toDouble() / 96;
    QCOMPARE(qApp->devicePixelRatio(), ratio);
    QVERIFY(open("找图/前台", false, {}, real()));
    // The pattern is drawn by a client that knows no scale, in the
    // screen's own pixels.
    const QPoint origin(600, 480);
    platform::BmpImage pattern = testing::MakeBmp(480, 240, testing::Noise(9));
    std::filesystem::path file = project_->path() / "pattern.bmp";
    QVERIFY(WriteFileAtomically(file, pattern));
    testing::Subprocess probe({QUILLON_TEST_BIN_DIR "/x11_probe", "--at",
                               QString("%1,%2").arg(origin.x()).arg(origin.y()).toStdString(), "--image", file.string()});
    std::optional<std::string> ready = probe.readLine(std::chrono::seconds(10));
    QVERIFY2(ready && ready->starts_with("ready "), "the probe did not start");
    const auto probe_window = static_cast<platform::WindowHandle>(std::stoll(ready->substr(6)));
    // The editor comes back over the pattern after each pick.
    auto uncover = [&] {
      QProcess::execute("xdotool", {"windowraise", QString::number(probe_window)});
      return onScreen(pattern, origin);
    };
    QTRY_VERIFY_WITH_TIMEOUT(uncover(), 10000);

    ui::EditorPanel* panel = window_->editor()->shownPanel();
    auto* group = window_->editor()->captureGroup();
    struct {
      QPoint from, to;
      platform::Rect picked;
    } drags[] = {
        {{611, 541}, {823, 581}, {611, 541, 823, 581}},  // odd places fall inside a pixel of a scaled window
        {{1001, 700}, {700, 601}, {700, 601, 1001, 700}},
    };
    for (const auto& d : drags) {
      const platform::Rect& r = d.picked;
      QTRY_VERIFY_WITH_TIMEOUT(uncover(), 10000);
      QImage expected = ui::ToImage(
          vision::CropImage(real()->captureScreen(), r.left, r.top, r.right - r.left, r.bottom - r.top));
      QString drag = "xdotool search --sync --name '^选区域$' >/dev/null && " + dragCommand(d.from, d.to);
      drive(drag);
      group->capture();
      group->save();
      std::string name = group->findChild<QLineEdit*>("编辑框_图片名")->text().toStdString();
      QCOMPARE(ui::ToImage(ReadFileBytes(project_->path() / "data" / (name + ".bmp")).bytes.value_or("")), expected);
      drive(drag);
      button(panel, "选区域")->click();
      QCOMPARE(regionBoxes(panel), rectText(r));
    }

    // In window mode the points count from the bound window's corner, in
    // its own pixels.
    window_->session().runner().setBoundWindow(probe_window);
    ui::EditorContext& context = window_->editorContext();
    {
      QTRY_VERIFY_WITH_TIMEOUT(uncover(), 10000);
      ui::RegionPicker picker(context, ui::RegionPicker::Mode::Window);
      picker.begin();
      QTRY_VERIFY(picker.isVisible());
      QCOMPARE(ui::ToImage(context.pictures.frozen), ui::ToImage(pattern));
      QProcess::execute("sh", {"-c", dragCommand({11, 21}, {53, 60})});
      QTRY_VERIFY(picker.finished());
      QCOMPARE(rectText(picker.result()), QStringLiteral("11,21,53,60"));
    }

    // The picker covers the screen exactly and shows what was frozen, one
    // pixel of it on one of the screen (undimmed where dragged over), and
    // the outline of a drag around the pixels dragged over: with the
    // pattern gone from below, the screen still shows it where it was.
    QTRY_VERIFY_WITH_TIMEOUT(uncover(), 10000);
    ui::RegionPicker picker(context, ui::RegionPicker::Mode::Screen);
    picker.begin();
    QTRY_VERIFY(picker.isVisible());
    platform::Size screen = real()->screenSize();
    QCOMPARE(rectText(real()->windowRect(static_cast<platform::WindowHandle>(picker.winId())).value_or(platform::Rect{})),
             rectText({0, 0, screen.width, screen.height}));
    probe.stop();
    // Let go of the button however the test ends, or the next drag's press
    // would never come.
    struct Release {
      ~Release() { QProcess::execute("xdotool", {"mouseup", "1"}); }
    } release;
    QProcess::execute("xdotool", {"mousemove", "651", "501", "mousedown", "1", "mousemove", "680", "530", "mousemove",
                                  "703", "563"});
    auto outlined = [&] {
      QImage shown = ui::ToImage(real()->captureScreen());
      return shown.pixel(650, 500) == qRgb(255, 0, 0) && shown.pixel(704, 564) == qRgb(255, 0, 0) &&
             shown.copy(652, 502, 50, 60) == ui::ToImage(pattern).copy(52, 22, 50, 60);
    };
    QTRY_VERIFY_WITH_TIMEOUT(outlined(), 10000);
    QProcess::execute("xdotool", {"mouseup", "1"});
    QTRY_VERIFY(picker.finished());
    QCOMPARE(rectText(picker.result()), QStringLiteral("651,501,703,563"));
  }

  // The test button finds a picture shown on the screen in every mode and
  // moves the pointer there when asked to.
  void picturePanelTest() {
    QVERIFY(open("找图/前台", false, {}, real()));
    platform::BmpImage pattern = testing::MakeBmp(40, 30, testing::Noise(11));
    auto shown = ShowPattern(pattern, {900, 900});
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(pattern, {900, 900}), 10000);
    std::filesystem::path file = project_->path() / "data" / "p.bmp";
    QVERIFY(WriteFileAtomically(file, pattern));
    window_->editorContext().pictures.current_path = file.string();
    ui::EditorPanel* panel = window_->editor()->shownPanel();
    for (const char* mode : {"模式A", "模式B", "模式C", "模式D"}) {
      real()->setCursorPos(5, 5);
      dialogs_->yes_no = {true};
      apply(panel, {QString(mode) + "=1"});
      QElapsedTimer clock;
      clock.start();
      button(panel, "测试")->click();
      qint64 total = clock.elapsed();
      QVERIFY2(!dialogs_->questions.empty() && dialogs_->questions.back().starts_with("测试找图|找图成功 耗时"),
               dialogs_->messages.empty() ? mode : dialogs_->messages.back().c_str());
      // The time said is the search's: the half second the editor is given
      // to get out of the way is not in it.
      qint64 said = QString::fromStdString(dialogs_->questions.back()).section("耗时", 1).section("毫秒", 0, 0).toLongLong();
      QVERIFY2(total - said >= 500, qPrintable(QString("%1 of %2 ms").arg(said).arg(total)));
      dialogs_->questions.clear();
      platform::Point at = real()->cursorPos();
      QVERIFY2(at.x >= 900 && at.x < 940 && at.y >= 900 && at.y < 930, mode);
      if (QString(mode) != "模式A") QCOMPARE(at, (platform::Point{900, 900}));
      // A frame shows the place found, around the picture.
      QWidget* frame = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("找到的位置") && w->isVisible()) frame = w;
      }
      QVERIFY2(frame, mode);
      QCOMPARE(frame->geometry(), QRect(897, 897, 46, 36));
    }
    // Nothing there: the failure message.
    shown->hide();
    QTRY_VERIFY(!shown->isVisible());
    apply(panel, {"模式B=1"});
    button(panel, "测试")->click();
    QVERIFY2(dialogs_->messages.back().starts_with("测试找图|找图失败 耗时"), dialogs_->messages.back().c_str());
  }
};

QUILLON_GUI_TEST(PicturePanelTest)

#include "picture_panel_test.moc"
