#include "input/recording.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/text/encoding.h"
#include "input/input_ops.h"
#include "input/key_tables.h"
#include "input/send_keys.h"

namespace quillon::input {
namespace {

using platform::Point;
using platform::TappedInput;
using Kind = TappedInput::Kind;
using Rows = std::vector<ScriptRow>;

TappedInput Move(uint32_t t, int x, int y) { return {Kind::Motion, t, {x, y}, 0, 0, {}, 0}; }
TappedInput Down(uint32_t t, int x, int y, int button = 1) { return {Kind::ButtonDown, t, {x, y}, button, 0, {}, 0}; }
TappedInput Up(uint32_t t, int x, int y, int button = 1) { return {Kind::ButtonUp, t, {x, y}, button, 0, {}, 0}; }
TappedInput Key(uint32_t t, int32_t vk, std::string text = {}, uint32_t modifiers = 0) {
  return {Kind::KeyDown, t, {0, 0}, 0, vk, std::move(text), modifiers};
}

Rows Transcribe(const std::vector<TappedInput>& inputs, RecordingOptions options = {},
                RecordingTranscriber::PictureTaker pictures = {}) {
  Rows rows;
  RecordingTranscriber transcriber(std::move(options), [&](ScriptRow row) { rows.push_back(std::move(row)); },
                                   std::move(pictures));
  for (const TappedInput& input : inputs) transcriber.take(input);
  transcriber.finish();
  return rows;
}

ScriptRow R(std::initializer_list<std::string> cells) {
  ScriptRow row;
  std::copy(cells.begin(), cells.end(), row.begin());
  return row;
}

const ScriptRow kLeftClick = R({"", "鼠标动作", "", "", "左键", "单击"});

TEST(RecordingTranscriber, MouseActions) {
  struct {
    const char* name;
    std::vector<TappedInput> inputs;
    Rows rows;
  } cases[] = {
      {"a click where the pointer went",
       {Move(0, 10, 10), Move(50, 100, 100), Down(120, 100, 100), Up(180, 101, 100)},
       {R({"", "鼠标移动", "100", "100"}), kLeftClick}},
      {"a double click",
       {Down(0, 5, 5), Up(40, 5, 5), Down(200, 6, 5), Up(240, 6, 5)},
       {R({"", "鼠标移动", "5", "5"}), R({"", "鼠标动作", "", "", "左键", "双击"})}},
      {"two clicks too far apart in time",
       {Down(0, 5, 5), Up(40, 5, 5), Down(700, 5, 5), Up(740, 5, 5)},
       {R({"", "鼠标移动", "5", "5"}), kLeftClick, R({"", "等待", "660", "毫秒"}), kLeftClick}},
      {"right and middle clicks in two places",
       {Down(0, 5, 5, 3), Up(40, 5, 5, 3), Move(60, 50, 5), Down(80, 50, 5, 2), Up(90, 50, 5, 2)},
       {R({"", "鼠标移动", "5", "5"}), R({"", "鼠标动作", "", "", "右键", "单击"}), R({"", "鼠标移动", "50", "5"}),
        R({"", "鼠标动作", "", "", "中键", "单击"})}},
      {"a drag",
       {Down(0, 10, 10), Move(100, 60, 60), Move(300, 200, 150), Up(350, 200, 150)},
       {R({"", "鼠标移动", "10", "10"}), R({"", "鼠标动作", "", "", "左键", "按下"}), R({"", "等待", "350", "毫秒"}),
        R({"", "鼠标移动", "200", "150"}), R({"", "鼠标动作", "", "", "左键", "放开"})}},
      {"a rest of the pointer is kept, its way is not",
       {Move(0, 1, 1), Move(10, 30, 40), Move(900, 31, 41), Move(910, 300, 400)},
       {R({"", "鼠标移动", "30", "40"}), R({"", "等待", "900", "毫秒"}), R({"", "鼠标移动", "300", "400"})}},
      {"a click where the pointer rests afterwards moves there once",
       {Move(0, 100, 100), Down(600, 100, 100), Up(650, 100, 100), Move(1300, 101, 100), Move(1400, 102, 101)},
       {R({"", "鼠标移动", "100", "100"}), kLeftClick}},
      {"the wheel and releases of presses made before make nothing",
       {Down(0, 5, 5, 4), Up(5, 5, 5, 4), Up(10, 5, 5, 1)},
       {R({"", "鼠标移动", "5", "5"})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Transcribe(c.inputs), c.rows);
  }
}

TEST(RecordingTranscriber, KeysAndText) {
  const int32_t kTab = 0x09, kEnter = 0x0D, kShift = 0x10, kF9 = 0x78;
  RecordingOptions options;
  options.ignored_keys = {kF9};
  Rows rows = Transcribe({Key(0, kShift), Key(10, 'H', "H", TappedInput::kShift), Key(20, 'I', "i"),
                          Key(30, 0xDB, "{", TappedInput::kShift), Key(40, 0, "你"), Key(50, kEnter),
                          Key(60, kTab, "", TappedInput::kShift), Key(70, 'C', "c", TappedInput::kControl),
                          Key(80, kF9), Key(90, 0x78 + 1)},
                         options);
  Rows expected = {R({"", "变量赋值", "录制文本1", "Hi{{}你"}), R({"", "字符输入", "录制文本1"}),
                   R({"", "键盘", KeyCodeToName(kEnter), "无", "单击", "", ""}),
                   R({"", "键盘", KeyCodeToName(kTab), "Shift", "单击", "", ""}),
                   R({"", "键盘", KeyCodeToName('C'), "Ctrl", "单击", "", ""}),
                   R({"", "键盘", KeyCodeToName(0x79), "无", "单击", "", ""})};
  EXPECT_EQ(rows, expected);
}

// What a recorded text types is what was typed, whatever it holds, through
// a variable of a name the script does not use.
TEST(RecordingTranscriber, TypedTextsTypeWhatWasTyped) {
  auto keys = [](std::string_view typed) {
    std::vector<TappedInput> out;
    uint32_t t = 0;
    for (size_t i = 0; i < typed.size();) {
      size_t length = (static_cast<unsigned char>(typed[i]) >= 0xE0) ? 3 : 1;
      out.push_back(Key(t += 10, 0x41, std::string(typed.substr(i, length))));
      i += length;
    }
    return out;
  };
  for (std::u32string expected : {std::u32string(U"a+b^c%d~e(f)g{h}i [j] 中文"), std::u32string(U"#取剪辑版")}) {
    std::string typed;
    for (char32_t c : expected) AppendUtf8(typed, c);
    SCOPED_TRACE(typed);
    RecordingOptions options;
    options.taken_names = {"录制文本1", "录制文本3"};
    Rows rows = Transcribe(keys(typed), options);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "变量赋值");
    EXPECT_EQ(rows[0][2], "录制文本2");
    EXPECT_NE(rows[0][3], "#取剪辑版");  // that one would read the clipboard
    EXPECT_EQ(rows[1], R({"", "字符输入", "录制文本2"}));
    // What "字符输入" plays of that variable.
    std::string played_text = EscapeSendKeys(rows[0][3]);
    SendKeysReader reader(played_text);
    std::u32string played;
    while (std::optional<SendKeysRun> run = reader.next()) {
      ASSERT_EQ(run->step.kind, SendKeysStep::kCharacter);
      ASSERT_EQ(run->step.modifiers, 0u);
      played.append(run->count, static_cast<char32_t>(run->step.value));
    }
    EXPECT_EQ(played, expected);
  }
}

TEST(RecordingTranscriber, Pauses) {
  std::vector<TappedInput> inputs = {Key(0, 0x0D), Key(50, 0x0D), Key(2550, 0x0D)};
  ScriptRow enter = R({"", "键盘", KeyCodeToName(0x0D), "无", "单击", "", ""});
  struct {
    RecordedPauses pauses;
    Rows rows;
  } cases[] = {
      {RecordedPauses::Real, {enter, enter, R({"", "等待", "2500", "毫秒"}), enter}},
      {RecordedPauses::Capped, {enter, enter, R({"", "等待", "700", "毫秒"}), enter}},
      {RecordedPauses::None, {enter, enter, enter}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pauses));
    RecordingOptions options;
    options.pauses = c.pauses;
    options.pause_cap = 700;
    EXPECT_EQ(Transcribe(inputs, options), c.rows);
  }
}

TEST(RecordingTranscriber, BackgroundRowsCountFromTheWindow) {
  RecordingOptions options;
  options.background = true;
  options.origin = {100, 50};
  Rows rows = Transcribe({Move(0, 120, 60), Down(600, 130, 70), Up(620, 130, 70), Key(700, 0x0D)}, options);
  Rows expected = {R({"", "鼠标动作", "30", "20", "左键", "单击", "真"}),
                   R({"", "键盘", KeyCodeToName(0x0D), "无", "单击", "", "真"})};
  EXPECT_EQ(rows, expected);
}

TEST(RecordingTranscriber, ClicksWithPicturesFindTheirPicture) {
  std::vector<Point> asked;
  auto pictures = [&](Point at) -> std::optional<ClickPicture> {
    asked.push_back(at);
    if (at.x > 500) return std::nullopt;  // no picture there: a fixed click
    return ClickPicture{"0123456789abcdef.bmp", 20, 17};
  };
  RecordingOptions options;
  options.similarity = 85;
  Rows rows = Transcribe({Down(0, 100, 100), Up(10, 100, 100), Down(100, 100, 100), Up(110, 100, 100),
                          Move(400, 600, 10), Down(500, 600, 10, 3), Up(510, 600, 10, 3)},
                         options, pictures);
  Rows expected = {R({"", "找图", "0123456789abcdef.bmp", "B85-0,0,0,0", "鼠标:左键双击;偏移:20,17;", "", ""}),
                   R({"", "等待", "390", "毫秒"}), R({"", "鼠标移动", "600", "10"}),
                   R({"", "鼠标动作", "", "", "右键", "单击"})};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(asked, (std::vector<Point>{{100, 100}, {600, 10}}));
}

}  // namespace
}  // namespace quillon::input
