// The Dm rows ("找图" mode M, "找色", "多点找色", "找字", "绑定字库",
// "置字库") run with our Dm component on the recording desktop's screen.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/fake_desktop.h"
#include "plugins/program_engine.h"
#include "support/dm_scene.h"

namespace quillon {
namespace {

using testing::MakeBmp;
using testing::Row;
using Log = std::vector<std::string>;

// The rows on the scene of the Dm tests (support/dm_scene.h).
class DmRows : public ::testing::Test {
 protected:
  DmRows() {
    desktop.real_waits = false;
    desktop.setScreenImage(MakeBmp(640, 480, testing::DmScene));
    program.workspace.setCurrentPath(program.home.path().string());
    std::filesystem::create_directories(program.home / "data");
    std::ofstream(program.home / "data" / "字库.txt") << testing::kDmSceneLibrary;
    std::ofstream(program.home / "data" / "frame.bmp", std::ios::binary) << testing::DmFramedPicture();
    std::ofstream(program.home / "data" / "absent.bmp", std::ios::binary) << MakeBmp(4, 3, testing::Noise(5));
  }

  // Runs the rows with the cursor at (1, 1); what the desktop was asked to
  // do besides capturing.
  Log run(std::vector<ScriptRow> rows) {
    desktop.setCursorPos(1, 1);
    desktop.clearLog();
    program.run(std::move(rows));
    Log acted;
    for (const std::string& call : desktop.log()) {
      if (call.rfind("capture", 0) != 0) acted.push_back(call);
    }
    return acted;
  }

  std::string output(int row) { return program.rows.text(row, kOutputColumn); }

  platform::FakeDesktop desktop;
  testing::ProgramEngine program{desktop};
};

TEST_F(DmRows, FindRowsActWhereOurComponentFinds) {
  const Log click_at_210_295 = {"setCursorPos 210,295", "mouseEvent 0x2 0", "wait 25", "mouseEvent 0x4 0"};
  struct {
    const char* name;
    ScriptRow row;
    Log acted;
  } cases[] = {
      {"colour, click moved by the offset", Row({"", "找色", "ff0000", "100-0,0,0,0", "鼠标:左键单击;偏移:10,-5;"}),
       click_at_210_295},
      {"colour on a background row moves the real cursor",
       Row({"", "找色", "ff0000", "100-0,0,0,0", "鼠标移动;偏移:0,0;", "", "真"}), {"setCursorPos 200,300"}},
      {"colour within a similarity", Row({"", "找色", "e81010", "90-0,0,0,0", "鼠标移动;偏移:0,0;"}),
       {"setCursorPos 200,300"}},
      {"colour outside the rectangle", Row({"", "找色", "ff0000", "100-0,0,200,480", "鼠标移动;偏移:0,0;"}), {}},
      {"multi-point colour", Row({"", "多点找色", "{ff0000}{2|1|00ff00}", "100-0,0,0,0", "鼠标移动;偏移:0,0;"}),
       {"setCursorPos 200,300"}},
      {"multi-point colour, a point not there",
       Row({"", "多点找色", "{ff0000}{2|1|00ff00,0|1|ff0000}", "100-0,0,0,0", "鼠标移动;偏移:0,0;"}), {}},
      {"picture with a transparent frame", Row({"", "找图", "frame.bmp", "M90-0,0,0,0", "鼠标移动;偏移:1,1;"}),
       {"setCursorPos 401,101"}},
      {"picture not there", Row({"", "找图", "absent.bmp", "M90-0,0,0,0", "鼠标移动;偏移:1,1;"}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run({c.row}), c.acted);
  }
}

TEST_F(DmRows, TextRowsUseTheLibraryBoundAndChosen) {
  const ScriptRow find_text = Row({"", "找字", "确定", "100||000000-101010||0,0,640,480", "鼠标移动;偏移:0,0;", "书签:miss"});
  EXPECT_EQ(run({Row({"", "绑定字库", "字库.txt", "2"}), Row({"", "置字库", "2"}), find_text}),
            Log{"setCursorPos 50,60"});
  EXPECT_EQ(output(0), "成功");
  EXPECT_EQ(output(1), "成功");

  // Every run starts with library 0, which is empty: the failure action.
  EXPECT_EQ(run({find_text, Row({"", "置字库", "0"}), Row({"miss"}), Row({"", "变量赋值", "missed", "1"})}), Log{});
  EXPECT_EQ(program.engine.runner().variables().get("missed"), "1");
  EXPECT_EQ(output(1), "");  // jumped over

  // "0,0,0,0" searches nothing for a text.
  run({Row({"", "置字库", "2"}),
       Row({"", "找字", "确定", "100||000000-101010||0,0,0,0", "鼠标移动;偏移:0,0;", "书签:miss"}), Row({}),
       Row({"miss"})});
  EXPECT_EQ(desktop.cursorPos(), (platform::Point{1, 1}));
}

TEST_F(DmRows, LibraryRowsReportInTheOutputColumn) {
  run({Row({"", "绑定字库", "gone.txt", "1"}), Row({"", "绑定字库", "字库.txt", "10"}), Row({"", "置字库", "5"}),
       Row({"", "置字库", "-1"}), Row({"", "绑定字库", "字库.txt", "0"}), Row({"", "置字库", "0"})});
  EXPECT_EQ(output(0), "失败");
  EXPECT_EQ(output(1), "失败");
  EXPECT_EQ(output(2), "失败");  // nothing bound there
  EXPECT_EQ(output(3), "失败");
  EXPECT_EQ(output(4), "成功");
  EXPECT_EQ(output(5), "成功");
}

}  // namespace
}  // namespace quillon
