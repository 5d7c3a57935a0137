#include "runner/commands/find_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/images.h"
#include "support/runner_fixture.h"

namespace quillon {
namespace {

using testing::MakeBmp;
using testing::Noise;
using testing::Overlay;
using testing::Row;
using Log = std::vector<std::string>;

// A screen of noise with a 12 x 10 picture of other noise at (300, 200),
// the picture saved as "p.bmp" in the project's data folder.
class Find : public testing::RunnerTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home / "data");
    workspace.setCurrentPath(home.path().string());
    picture = MakeBmp(12, 10, Noise(2));
    std::ofstream(home / "data" / "p.bmp", std::ios::binary) << picture;
    desktop.setScreenImage(MakeBmp(640, 480, Overlay(Noise(1), Noise(2), 300, 200, 12, 10)));
    desktop.setCursorPos(1, 1);
  }

  // Runs one find row with a success action that moves the cursor, then
  // tells where the cursor went (or "-" when it did not move).
  std::string findAt(const std::string& query, const std::string& background = "") {
    desktop.setCursorPos(1, 1);
    desktop.clearLog();
    script({Row({"", "找图", "p.bmp", query, "鼠标移动;偏移:0,0;", "", background})});
    run();
    platform::Point p = desktop.cursorPos();
    return p == platform::Point{1, 1} ? "-" : std::to_string(p.x) + "," + std::to_string(p.y);
  }

  std::string picture;
};

TEST_F(Find, EachModeWholeAndInARectangle) {
  struct {
    const char* query;
    const char* expected;
  } cases[] = {
      {"A-0,0,0,0", "306,204"},          // mode A: the centre, counted from the bottom row
      {"A-250,150,400,300", "306,204"},  // cropped: the rectangle's corner added back
      {"B90-0,0,0,0", "300,200"},        // mode B: the top-left corner
      {"B90-290,190,320,220", "300,200"},
      {"B90-290,190,310,220", "-"},      // rectangle too narrow for the picture
      {"C90-0,0,0,0", "300,200"},
      {"C90-100,100,400,300", "300,200"},
      {"C90-305,0,640,480", "-"},        // the picture lies left of the rectangle
      {"M90-0,0,0,0", "-"},              // no Dm component
      {"D90-0,0,0,0", "300,200"},        // template matching: the top-left corner
      {"X100-290,190,320,220", "300,200"},  // any other letter too; the crop's corner added back
      {"D90-295,190,310,220", "-"},      // the picture is larger than the crop
      {"A-0,0,0", "-"},                  // malformed
      {"A90", "-"},
      {"-A-0,0,0,0", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(findAt(c.query), c.expected);
  }
}

TEST_F(Find, ASearchGivenUpForAStopActsOnNothing) {
  // Between runs the runner's flag is down: a stop stands requested, and the
  // search gives up at its first look at it. A given-up search neither
  // takes the success action nor jumps to the failure bookmark.
  std::vector<std::string> lines;
  runner.setTraceSink([&](const RowTrace& row) { lines.push_back(row.line()); });
  for (const char* query : {"A-0,0,0,0", "B90-0,0,0,0", "C90-0,0,0,0", "D90-0,0,0,0"}) {
    SCOPED_TRACE(query);
    script({Row({"", "找图", "p.bmp", query, "鼠标移动;偏移:0,0;", "书签:miss"}), Row({"miss"})});
    desktop.clearLog();
    ASSERT_FALSE(runner.running());
    EXPECT_EQ((*runner.commands().lookup("找图"))(0), -1);
    EXPECT_TRUE(desktop.log("setCursorPos").empty());
  }
}

TEST_F(Find, ADmSearchGivenUpForAStopActsOnNothing) {
  // The stop comes while the Dm component searches: as with the program's
  // own searches, the row takes neither its success action nor its failure
  // bookmark, and the trace says it stopped.
  dm.ready = true;
  dm.picture_at = {40, 50};
  dm.colour_at = {200, 300};
  dm.text_at = {7, 8};
  dm.during_search = [&] { runner.StopRun(); };
  std::vector<std::string> lines;
  runner.setTraceSink([&](const RowTrace& row) {
    std::string line = row.line();
    lines.push_back(line.substr(0, line.rfind(" (")));
  });
  const std::vector<ScriptRow> rows = {
      Row({"", "找图", "p.bmp", "M90-0,0,0,0", "鼠标移动;偏移:0,0;", "书签:miss"}),
      Row({"", "找色", "ff0000", "90-0,0,0,0", "鼠标移动;偏移:0,0;", "书签:miss"}),
      Row({"", "多点找色", "{a1}{b2}", "90-0,0,0,0", "鼠标移动;偏移:0,0;", "书签:miss"}),
      Row({"", "找字", "确定", "100||000000-000000||0,0,9,9", "鼠标移动;偏移:0,0;", "书签:miss"}),
  };
  for (const ScriptRow& row : rows) {
    SCOPED_TRACE(testing::RowText(row));
    lines.clear();
    desktop.clearLog();
    script({row, Row({"miss"})});
    run();
    EXPECT_EQ(desktop.log("setCursorPos"), Log{});
    EXPECT_EQ(lines, (Log{"row 1 " + row[kCommandColumn] + ": stopped"}));
  }
}

TEST_F(Find, TemplateMatchingLeavesNoTemporaryFile) {
  testing::TempFolder temp;
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  EXPECT_EQ(findAt("D90-0,0,0,0"), "300,200");
  EXPECT_EQ(findAt("D90-0,0,5,5"), "-");
  ::unsetenv("TMPDIR");
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST_F(Find, MissingPictureOrCaptureTakesTheFailureAction) {
  script({Row({"", "找图", "gone.bmp", "B90-0,0,0,0", "鼠标移动;偏移:0,0;", "书签:no"}), Row({}), Row({"no"})});
  run();
  EXPECT_EQ(recorder.rows(), (std::vector<int>{0, 2}));
  desktop.setScreenImage("");  // the first way fails: the fallback, empty too
  EXPECT_EQ(findAt("B90-0,0,0,0"), "-");
  EXPECT_EQ(desktop.log("screenCaptureFallback"), (Log{"screenCaptureFallback 1920,1080,0"}));
}

TEST_F(Find, ResultActions) {
  struct {
    const char* success;
    const char* failure;
    const char* query;
    Log log;
    std::vector<int> rows;
  } cases[] = {
      {"鼠标:左键单击;偏移:10,-5;", "", "B90-0,0,0,0",
       {"setCursorPos 310,195", "mouseEvent 0x2 0", "wait 25", "mouseEvent 0x4 0"}, {0, 1, 2}},
      {"鼠标:右键双击;偏移:-4,12;", "", "B90-0,0,0,0",
       {"setCursorPos 296,212", "mouseEvent 0x8 0", "wait 25", "mouseEvent 0x10 0", "wait 25", "mouseEvent 0x8 0",
        "wait 25", "mouseEvent 0x10 0"},
       {0, 1, 2}},
      {"书签:end", "", "B90-0,0,0,0", {}, {0, 2}},
      {"", "书签:end", "B90-0,0,0,0", {}, {0, 1, 2}},
      {"鼠标移动;偏移:1,1;", "书签:END", "M90-0,0,0,0", {}, {0, 2}},
      {"鼠标移动;偏移:1,1;", "鼠标移动", "M90-0,0,0,0", {}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.success) + "|" + c.failure);
    script({Row({"", "找图", "p.bmp", c.query, c.success, c.failure}), Row({}), Row({"end"})});
    desktop.clearLog();
    run();
    Log acted;
    for (const std::string& call : desktop.log()) {
      if (call != "captureScreen") acted.push_back(call);
    }
    EXPECT_EQ(acted, c.log);
    EXPECT_EQ(recorder.rows(), c.rows);
    recorder.clear();
  }
}

TEST_F(Find, BackgroundRowsSearchTheBoundWindow) {
  // The window's outer corner at (280, 180): the picture is at (20, 20) in
  // its capture.
  desktop.addWindow(9, {{280, 180, 400, 300}, {284, 200}, "", "", {}});
  runner.setBoundWindow(9);
  desktop.clearLog();
  script({Row({"", "找图", "p.bmp", "B90-0,0,0,0", "鼠标:左键单击;偏移:1,2;", "", "真"}),
          Row({"", "找图", "p.bmp", "B90-0,0,0,0", "鼠标移动;偏移:0,0;", "", "真"})});
  run();
  EXPECT_EQ(desktop.log(), (Log{"captureWindow 9", "post 9 0x200 0x2 0x160015", "post 9 0x201 0x1 0x160015",
                                "post 9 0x202 0x0 0x160015", "captureWindow 9", "setCursorPos 20,20"}));
}

TEST_F(Find, WindowFallbackWhenTheWindowCaptureFails) {
  desktop.addWindow(9, {{0, 0, 0, 0}, {0, 0}, "", "", MakeBmp(50, 40, Overlay(Noise(3), Noise(2), 7, 8, 12, 10), 32)});
  runner.setBoundWindow(9);
  EXPECT_EQ(findAt("B90-0,0,0,0", "真"), "7,8");
  EXPECT_EQ(desktop.log("window"), (Log{"windowCaptureFallback 9"}));
}

TEST_F(Find, DmSearchesPassTheirParametersAndActOnTheResult) {
  dm.ready = true;
  dm.picture_at = {40, 50};
  dm.colour_at = {200, 300};
  dm.text_at = {7, 8};
  struct {
    ScriptRow row;
    Log dm_calls;
    Log acted;
  } cases[] = {
      {Row({"", "找图", "p.bmp", "M85-0,0,0,0", "鼠标移动;偏移:1,2;"}),
       {"FindPic 0,0,1920,1080 " + (home / "data" / "p.bmp").string() + " 111111 0.85 0"},
       {"setCursorPos 41,52"}},
      {Row({"", "找图", "p.bmp", "M90-10,10,400,300", "鼠标移动;偏移:0,0;"}),
       {"FindPic 10,10,400,300 " + (home / "data" / "p.bmp").string() + " 111111 0.90 0"},
       {"setCursorPos 40,50"}},
      {Row({"", "找色", "ff0000", "90-0,0,0,0", "鼠标:左键单击;偏移:10,-5;"}),
       {"FindColorE 0,0,1920,1080 ff0000 0.90 0"},
       {"setCursorPos 210,295", "mouseEvent 0x2 0", "wait 25", "mouseEvent 0x4 0"}},
      {Row({"", "多点找色", "{a1}{b2}", "80-1,2,3,4", "鼠标移动;偏移:0,0;", "", "真"}),
       {"FindMultiColorE 1,2,3,4 a1 b2 0.80 0"},
       {"setCursorPos 200,300"}},  // a cursor move, also on a background row
      {Row({"", "找字", "确定", "100||000000-000000||0,0,0,0", "鼠标移动;偏移:0,0;"}),
       {"FindStr 0,0,0,0 确定 000000-000000 1.00"},  // no whole-screen rule for texts
       {"setCursorPos 7,8"}},
      // Rows that cannot search take the failure action without a call.
      {Row({"", "找色", "", "90-0,0,0,0", "鼠标移动;偏移:0,0;"}), {}, {}},
      {Row({"", "找色", "ff0000", "90-0,0,0", "鼠标移动;偏移:0,0;"}), {}, {}},
      {Row({"", "找字", "确定", "100|000000|0,0,0,0", "鼠标移动;偏移:0,0;"}), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::RowText(c.row));
    dm.calls.clear();
    desktop.clearLog();
    script({c.row});
    run();
    ASSERT_FALSE(dm.calls.empty());
    EXPECT_EQ(dm.calls.front(), "UseDict 0");  // every run's start
    EXPECT_EQ(Log(dm.calls.begin() + 1, dm.calls.end()), c.dm_calls);
    EXPECT_EQ(desktop.log(), c.acted);
  }
}

TEST_F(Find, DmSearchesThatFindNothingAndAComponentNotEnabledFail) {
  script({Row({"", "找色", "ff0000", "90-0,0,0,0", "", "书签:miss"}),
          Row({"", "多点找色", "{a}{b}", "90-0,0,0,0", "", "书签:miss"}), Row({"", "找图", "p.bmp", "M90-0,0,0,0", "", "书签:miss"}),
          Row({"", "找字", "x", "90||c||0,0,9,9", "", "书签:miss"}), Row({"miss"})});
  auto jumps = [&] {
    std::vector<int> seen;
    for (int start = 0; start < 4; ++start) {
      const CommandHandler* handler = runner.commands().lookup(rows.text(start, kCommandColumn));
      seen.push_back((*handler)(start));
    }
    return seen;
  };
  EXPECT_EQ(jumps(), (std::vector<int>{4, 4, 4, 4}));
  EXPECT_TRUE(dm.calls.empty());
  dm.ready = true;
  EXPECT_EQ(jumps(), (std::vector<int>{4, 4, 4, 4}));
}

TEST_F(Find, FontLibrariesReportInTheOutputColumn) {
  script({Row({"", "绑定字库", "f.txt", "2"}), Row({"", "置字库", "3"})});
  run();
  EXPECT_EQ(output(0), "大漠未启用");
  EXPECT_EQ(output(1), "大漠未启用");
  dm.ready = true;
  run();
  EXPECT_EQ(output(0), "成功");
  EXPECT_EQ(output(1), "成功");
  EXPECT_EQ(dm.calls, (Log{"UseDict 0", "SetDict 2 " + (home / "data" / "f.txt").string(), "UseDict 3"}));
  dm.dict_ok = false;
  run();
  EXPECT_EQ(output(0), "失败");
  EXPECT_EQ(output(1), "失败");
}

TEST_F(Find, RecognitionLoadsIntoAVariableAndReadsTheScreen) {
  script({Row({"", "次时代载入", "lib.cds", "secret", "n"}), Row({"", "次时代识别", "n", "text", "0,0,0,0"}),
          Row({"", "次时代识别", "n", "part", "10,20,110,70"}), Row({"", "次时代识别", "none", "blank", "0,0,0,0"}),
          Row({"", "变量赋值", "kept", "old"}), Row({"", "次时代识别", "n", "kept", "1,2,3"})});
  run();
  EXPECT_EQ(recognizer.calls, (Log{"free all", "load " + (home / "data" / "lib.cds").string() + " secret",
                                   "recognise 7 921654",  // the whole 640 x 480 screen
                                   "recognise 7 15054",   // a 100 x 50 cut
                                   "recognise 0 921654"}));
  EXPECT_EQ(output(0), "7");
  EXPECT_EQ(runner.variables().get("n"), "7");
  EXPECT_EQ(runner.variables().get("text"), "AB12");
  EXPECT_EQ(output(2), "AB12");
  // A recogniser that writes nothing leaves 32 spaces.
  EXPECT_EQ(runner.variables().get("blank"), std::string(32, ' '));
  EXPECT_EQ(output(5), "范围出错");
  EXPECT_EQ(runner.variables().get("kept"), "old");
}

TEST_F(Find, TraceSaysWhyASearchFailed) {
  std::vector<std::string> lines;
  runner.setTraceSink([&](const RowTrace& row) {
    std::string line = row.line();
    lines.push_back(line.substr(0, line.rfind(" (")));
  });
  std::ofstream(home / "data" / "bad.bmp", std::ios::binary) << "not a picture";
  desktop.setCursorPos(1, 1);
  script({
      Row({"", "找图", "absent.bmp", "B90-0,0,0,0"}),
      Row({"", "找图", "p.bmp", "B90-0,0,0"}),
      Row({"", "找图", "bad.bmp", "B90-0,0,0,0"}),
      Row({"", "找图", "p.bmp", "B90-0,0,20,20"}),
      Row({"", "找图", "p.bmp", "M90-0,0,0,0"}),
      Row({"", "找图", "p.bmp", "B90-0,0,0,0", "书签:end"}),
      Row({"end"}),
      Row({"", "找色", "", "90-0,0,0,0"}),
      Row({"", "次时代识别", "n", "t", "1,2"}),
  });
  run();
  EXPECT_EQ(lines, (Log{
                       "row 1 找图: not found: no file data/absent.bmp",
                       "row 2 找图: not found: malformed parameters \"B90-0,0,0\"",
                       "row 3 找图: not found: data/bad.bmp is no picture this program reads",
                       "row 4 找图: not found on the screen",
                       "row 5 找图: not found: the Dm component is not enabled",
                       "row 6 找图: found at 300,200, jump to row 7",
                       "row 7 (bookmark end): done",
                       "row 8 找色: not found: no colour",
                       "row 9 次时代识别: refused: malformed range \"1,2\"",
                   }));
}

TEST_F(Find, TraceSaysWhenTheDmComponentCannotReadThePicture) {
  // The Dm component reads BMP files only; one it cannot read is no
  // picture, not a picture missing from the screen.
  dm.ready = true;
  std::vector<std::string> lines;
  runner.setTraceSink([&](const RowTrace& row) {
    std::string line = row.line();
    lines.push_back(line.substr(0, line.rfind(" (")));
  });
  std::ofstream(home / "data" / "bad.bmp", std::ios::binary) << "not a picture";
  script({Row({"", "找图", "bad.bmp", "M90-0,0,0,0"}), Row({"", "找图", "p.bmp", "M90-0,0,0,0"})});
  run();
  EXPECT_EQ(lines, (Log{"row 1 找图: not found: data/bad.bmp is no picture this program reads",
                        "row 2 找图: not found on the screen"}));
}

TEST(RunNeeds, OnlyWhatTheRowsWillUseIsReadied) {
  struct Case {
    const char* name;
    std::vector<ScriptRow> rows;
    bool screen, palette, template_match;
  };
  const std::vector<Case> cases = {
      {"no rows", {}, false, false, false},
      {"no searches", {Row({"", "变量赋值", "找图", "A-0,0,0,0"}), Row({"", "等待", "1", "秒"})}, false, false, false},
      {"modes B, C and M", {Row({"", "找图", "p.bmp", "B90-0,0,0,0"}), Row({"", "找图", "p.bmp", "C90-0,0,0,0"}),
                            Row({"", "找图", "p.bmp", "M90-0,0,0,0"})},
       true, false, false},
      {"mode A", {Row({"", "找图", "p.bmp", "A-0,0,0,0"})}, true, true, false},
      {"mode D after others", {Row({"", "找图", "p.bmp", "B90-0,0,0,0"}), Row({"", "找图", "p.bmp", "D90-0,0,0,0"})},
       true, false, true},
      {"a malformed query searches nothing", {Row({"", "找图", "p.bmp", "D90"})}, false, false, false},
      {"colours, text and recognition", {Row({"", "找色", "p.bmp", "D90-0,0,0,0"})}, true, false, false},
      {"recognition", {Row({"", "次时代识别", "v", "t", "0,0,0,0"})}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowStore rows;
    rows.assign(c.rows);
    RunNeeds needs = NeedsOf(rows);
    EXPECT_EQ(needs.screen, c.screen);
    EXPECT_EQ(needs.palette, c.palette);
    EXPECT_EQ(needs.template_match, c.template_match);
  }
}

}  // namespace
}  // namespace quillon
