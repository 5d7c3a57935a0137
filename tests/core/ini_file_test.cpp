#include "core/text/ini_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/text/encoding.h"
#include "core/text/file_io.h"
#include "support/temp_folder.h"

namespace quillon {
namespace {

struct ReadCase {
  const char* name;
  std::string file;
  std::string section;
  std::string key;
  std::optional<std::string> expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValue) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(IniDocument::Parse(c.file).value(c.section, c.key), c.expected);
}

const std::string kGbFile = Utf8ToGb18030("[路径]\r\n脚本目录=/home/用户/项目\r\n");

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"CaseOfNamesIgnored", "[Window]\r\nWidth=800\r\n", "WINDOW", "width", "800"},
        ReadCase{"Gb18030File", kGbFile, "路径", "脚本目录", "/home/用户/项目"},
        ReadCase{"Utf8WithBom", "\xEF\xBB\xBF[路径]\n脚本目录=项目\n", "路径", "脚本目录", "项目"},
        ReadCase{"LfOnly", "[a]\nk=v\n[b]\nk=w", "b", "k", "w"},
        ReadCase{"BlanksAndQuotesAround", "[a]\n  k  =  \" v \"  \n", "a", "k", " v "},
        ReadCase{"EmptyValueIsNotAbsent", "[a]\nk=\n", "a", "k", ""},
        ReadCase{"FirstDuplicateKeyWins", "[a]\nk=1\nk=2\n", "a", "k", "1"},
        ReadCase{"FirstDuplicateSectionWins", "[a]\nx=1\n[a]\nk=2\n", "a", "k", std::nullopt},
        ReadCase{"KeysBeforeAnySectionBelongToNone", "k=0\n[a]\nj=1\n", "a", "k", std::nullopt},
        ReadCase{"KeyOfAnotherSection", "[a]\nk=1\n[b]\n", "b", "k", std::nullopt},
        ReadCase{"CommentLine", "[a]\n;k=1\n", "a", "k", std::nullopt},
        ReadCase{"ValueKeepsEqualsSigns", "[a]\nk=x=y\n", "a", "k", "x=y"},
        ReadCase{"VeryLongLine", "[a]\nk=" + std::string(100000, 'z') + "\n", "a", "k",
                 std::string(100000, 'z')},
        ReadCase{"NoFileContent", "", "a", "k", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file yet
  std::string section, key, value;
  std::string after;
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyThatKey) {
  const WriteCase& c = GetParam();
  testing::TempFolder folder;
  IniFile file(folder / "x.ini");
  if (c.before) {
    ASSERT_TRUE(WriteFileAtomically(file.path(), *c.before));
  }
  ASSERT_TRUE(file.write(c.section, c.key, c.value));
  EXPECT_EQ(*ReadFileBytes(file.path()).bytes, c.after);
  EXPECT_EQ(file.read(c.section, c.key), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"NewFile", std::nullopt, "窗口设置", "宽", "800",
                  Utf8ToGb18030("[窗口设置]\r\n宽=800\r\n")},
        WriteCase{"ReplaceKeepsOtherLines", "; note\r\n[A]\r\nx = 1 \r\nK=old\r\n\r\n[B]\r\nK=b\r\n", "a", "k",
                  "new", "; note\r\n[A]\r\nx = 1 \r\nk=new\r\n\r\n[B]\r\nK=b\r\n"},
        WriteCase{"NewKeyAfterLastKeyOfSection", "[a]\nx=1\n\n[b]\ny=2\n", "a", "k", "v",
                  "[a]\nx=1\nk=v\n\n[b]\ny=2\n"},
        WriteCase{"NewSectionAtEnd", "[a]\nx=1", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
        WriteCase{"KeysBeforeSectionsKept", "k=0\n", "a", "k", "1", "k=0\n[a]\nk=1\n"},
        WriteCase{"Utf8FileStaysUtf8", "\xEF\xBB\xBF[配置]\r\n后台=假\r\n", "配置", "后台", "真",
                  "\xEF\xBB\xBF[配置]\r\n后台=真\r\n"},
        WriteCase{"Gb18030FileGetsGb18030", Utf8ToGb18030("[配置]\r\n后台=假\r\n"), "配置", "后台", "真",
                  Utf8ToGb18030("[配置]\r\n后台=真\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, RefusesTextThatCouldAddKeys) {
  testing::TempFolder folder;
  IniFile file(folder / "x.ini");
  ASSERT_TRUE(file.write("a", "k", "v"));
  std::string before = *ReadFileBytes(file.path()).bytes;
  struct {
    std::string section, key, value;
  } refused[] = {{"a", "k", "v\r\n[b]"}, {"a", "k", "x\ny=1"}, {"a", "k", "x\r"}, {"a", "k=1", "v"},
                 {"a", "", "v"},         {"a]\n[b", "k", "v"}, {"a", "k\n", "v"}, {"a", ";k", "v"},
                 {"a", " [b]", "v"},     {"a", "k", "\xFF"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.value);
    EXPECT_FALSE(file.write(r.section, r.key, r.value));
  }
  EXPECT_EQ(*ReadFileBytes(file.path()).bytes, before);
}

TEST(IniFile, MissingFileOrFolder) {
  testing::TempFolder folder;
  IniFile file(folder / "none" / "x.ini");
  EXPECT_EQ(file.read("a", "k"), "");
  EXPECT_EQ(file.read("a", "k", "800"), "800");
  EXPECT_FALSE(file.write("a", "k", "v"));
  EXPECT_FALSE(std::filesystem::exists(folder / "none"));
}

// Two programs (two instances sharing a program folder) writing keys of one
// file at once: every key of both is there afterwards.
TEST(IniFile, TwoProgramsWritingAtOnceLoseNothing) {
  testing::TempFolder folder;
  IniFile file(folder / "脚本配置.ini");
  constexpr int kKeys = 150;
  auto write = [&](const char* who) {
    for (int i = 0; i < kKeys; ++i) file.write("窗口", std::string(who) + std::to_string(i), "v");
  };
  pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    write("b");
    ::_exit(0);
  }
  write("a");
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  int missing = 0;
  for (int i = 0; i < kKeys; ++i) {
    for (const char* who : {"a", "b"}) missing += file.read("窗口", who + std::to_string(i)) != "v";
  }
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace quillon
