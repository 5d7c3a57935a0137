#include "core/project/script_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <random>

#include "core/rows/row_store.h"
#include "core/text/file_io.h"
#include "support/rows_text.h"
#include "support/temp_folder.h"

namespace quillon {
namespace {

using testing::Row;
using testing::RowsText;

std::string Record(char marker, std::string text) {
  return std::string(1, marker) + std::string(8, '\xFF') + std::string(8, '\0') + text + std::string(2, '\0');
}

TEST(ScriptFile, WaitRowIsTheDocumentedBytes) {
  std::string bytes = EncodeScriptFile({Row({"", "等待", "100", "毫秒"})});
  std::string expected = Record(0, "") + Record(1, "\xB5\xC8\xB4\xFD") + Record(1, "100") +
                         Record(1, "\xBA\xC1\xC3\xEB") + Record(1, "") + Record(1, "") + Record(1, "") +
                         Record(1, "");
  EXPECT_EQ(bytes.size(), 163u);
  EXPECT_EQ(bytes, expected);
}

TEST(ScriptFile, EmptyListIsAnEmptyFile) {
  EXPECT_EQ(EncodeScriptFile(std::vector<ScriptRow>{}), "");
  EXPECT_TRUE(DecodeScriptFile("").empty());
}

TEST(ScriptFile, RowsComeBackAsTheyWere) {
  std::vector<ScriptRow> rows = {
      Row({"start"}),
      Row({"", "找图", "a.bmp", "B90-0,0,0,0", "鼠标:左键单击;偏移:5,-3;", "书签:start", "真", "成功"}),
      Row({"", "键盘", " ", "  ", "单击", "", "", ""}),
      Row({"😀 €", "变量赋值", "x", "a\tb\r\nc"}),
  };
  EXPECT_EQ(DecodeScriptFile(EncodeScriptFile(rows)), rows);
}

TEST(ScriptFile, LongCellsAreCutAtAWholeCharacter) {
  std::string long_ascii(300, 'a');
  std::string long_chinese;
  for (int i = 0; i < 130; ++i) long_chinese += "中";  // 260 bytes in GB18030
  std::vector<ScriptRow> back = DecodeScriptFile(EncodeScriptFile({Row({long_ascii, long_chinese})}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0][0], std::string(259, 'a'));
  EXPECT_EQ(back[0][1], long_chinese.substr(0, 129 * 3));
}

TEST(ScriptFile, ReaderTakesWhatIsWellFormed) {
  std::string row = Record(0, "b");
  std::string cell = Record(1, "c");
  struct {
    const char* name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"only cells", cell + cell, ""},
      {"nine cells", row + cell + cell + cell + cell + cell + cell + Record(1, "7") + Record(1, "8") +
                         Record(1, "9"),
       "b,c,c,c,c,c,c,7"},
      {"any marker but 0 is a cell", row + Record('\x7F', "x") + Record('\xFF', "y"), "b,x,y"},
      {"fields are ignored", std::string(1, '\0') + "ABCDEFGHIJKLMNOP" + "n" + std::string(2, '\0'), "n"},
      {"second text is skipped", std::string(1, '\0') + std::string(16, '\0') + "a" + '\0' + "junk" + '\0' +
                                     cell,
       "a,c"},
      {"header cut short", row + row.substr(0, 10), "b"},
      {"text without terminator", row + row.substr(0, 18), "b"},
      {"second text without terminator", row + std::string(1, '\0') + std::string(16, '\0') + "x" + '\0' + "y",
       "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowsText(DecodeScriptFile(c.bytes)), c.expected);
  }
}

TEST(ScriptFile, EveryPrefixLoadsItsCompleteRecordsOnly) {
  std::string bytes = EncodeScriptFile({Row({"a", "等待", "1"}), Row({"", "跳到书签", "a"})});
  for (size_t n = 0; n <= bytes.size(); ++n) {
    std::vector<ScriptRow> rows = DecodeScriptFile(std::string_view(bytes).substr(0, n));
    ASSERT_LE(rows.size(), 2u);
    if (!rows.empty()) {
      ASSERT_EQ(rows[0][0], "a");
    }
  }
}

TEST(ScriptFile, RandomBytesNeverReadOutOfBounds) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 200, '\0');
    for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0 : random());
    for (const ScriptRow& row : DecodeScriptFile(bytes)) ASSERT_EQ(row.size(), 8u);
  }
}

TEST(ScriptFile, AFileReadAndWrittenUnchangedKeepsEveryByte) {
  // Cells as files made elsewhere hold them: the euro sign of code page
  // 936, bytes that start no character, a character broken off, codes the
  // converter would write back differently.
  std::string file = Record(0, "\x80") + Record(1, "x\x81\x30y") + Record(1, "\xFF") + Record(1, "\xA8\xBC") +
                     Record(1, "\x96\x30\xBA\x35") + Record(1, "\xFE\x76") + Record(1, "\xA2\xE3") +
                     Record(1, "ab\xB5") + Record(0, "\x81mark") + Record(1, "") + Record(1, "") +
                     Record(1, "") + Record(1, "") + Record(1, "") + Record(1, "") + Record(1, "\xB5\xC8\x80");
  EXPECT_EQ(EncodeScriptFile(DecodeScriptFile(file)), file);

  // A random file of well-formed records comes back byte for byte.
  std::mt19937 random(11);
  std::string random_file;
  for (int record = 0; record < 8 * 300; ++record) {
    std::string text(random() % 40, '\0');
    for (char& c : text) c = static_cast<char>(1 + random() % 255);
    random_file += Record(record % 8 == 0 ? 0 : 1, text);
  }
  EXPECT_EQ(EncodeScriptFile(DecodeScriptFile(random_file)), random_file);
}

TEST(ScriptFile, BookmarksThatDifferInBytesWithoutCharactersStayApart) {
  RowStore store;
  std::string file;
  for (const char* name : {"\x81\x20", "\x82\x20"}) {
    file += Record(0, name);
    for (int c = 1; c < kColumnCount; ++c) file += Record(1, "");
  }
  LoadScriptFile(file, store);
  ASSERT_EQ(store.count(), 2);
  EXPECT_EQ(FindBookmark(store, store.text(1, kBookmarkColumn)), 1);
  EXPECT_EQ(FindBookmark(store, store.text(0, kBookmarkColumn)), 0);
}

TEST(ScriptFile, ARecordSplitBetweenPiecesDecodesAsWhole) {
  std::string bytes = EncodeScriptFile({Row({"标记", "等待", "1"}), Row({"", "字符输入", "你好 world"})});
  PackedRows whole = DecodeScriptRows(bytes);
  ASSERT_EQ(whole.size(), 2u);
  for (size_t first = 0; first <= bytes.size(); ++first) {
    for (size_t second : {first, (first + bytes.size()) / 2}) {
      SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(second));
      ScriptDecoder decoder;
      decoder.feed(std::string_view(bytes).substr(0, first));
      decoder.feed(std::string_view(bytes).substr(first, second - first));
      decoder.feed(std::string_view(bytes).substr(second));
      PackedRows pieces = decoder.finish();
      ASSERT_EQ(pieces.size(), whole.size());
      for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(pieces.row(i), whole.row(i));
    }
  }
}

TEST(ScriptFile, LargeFilesLoadAndSaveInPiecesOrLeaveTheRows) {
  testing::TempFolder folder;
  std::vector<ScriptRow> rows;
  // More than one piece of the reader, with records across its seams.
  for (int i = 0; i < 20000; ++i) rows.push_back(Row({"", "字符输入", "第" + std::to_string(i) + "行"}));
  ASSERT_TRUE(SaveScriptFile(rows, folder / "脚本.edb"));
  RowStore store;
  EXPECT_EQ(ReadScriptFile(folder / "脚本.edb", store), std::nullopt);
  ASSERT_EQ(store.count(), 20000);
  EXPECT_EQ(store.text(19999, 2), "第19999行");
  // Saved a piece at a time, it is the same file again.
  ASSERT_TRUE(SaveScriptFile(store, folder / "again.edb"));
  EXPECT_EQ(ReadFileBytes(folder / "again.edb").bytes, ReadFileBytes(folder / "脚本.edb").bytes);

  for (std::filesystem::path bad : {folder / "missing.edb", folder.path()}) {
    SCOPED_TRACE(bad.string());
    EXPECT_NE(ReadScriptFile(bad, store), std::nullopt);
    EXPECT_EQ(store.count(), 20000);
  }
}

TEST(ScriptFile, LoadReplacesTheRows) {
  RowStore store;
  store.insertRow(-1, Row({"old"}));
  LoadScriptFile(EncodeScriptFile({Row({"", "等待", "5"})}), store);
  EXPECT_EQ(RowsText(store), ",等待,5");
  LoadScriptFile("", store);
  EXPECT_EQ(store.count(), 0);
}

TEST(ScriptFile, FailedSaveKeepsThePreviousFile) {
  testing::TempFolder folder;
  std::filesystem::path file = folder / "脚本.edb";
  ASSERT_TRUE(SaveScriptFile({Row({"", "等待", "1"})}, file));
  std::string before = *ReadFileBytes(file).bytes;

  // A file size limit makes the write fail halfway.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  bool saved = SaveScriptFile(std::vector<ScriptRow>(10, Row({"", "等待", "2"})), file);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(*ReadFileBytes(file).bytes, before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no temporary left
  EXPECT_FALSE(SaveScriptFile(std::vector<ScriptRow>{}, folder / "missing" / "脚本.edb"));
}

}  // namespace
}  // namespace quillon
