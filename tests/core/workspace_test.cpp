#include "core/project/workspace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "core/project/script_file.h"
#include "core/rows/row_store.h"
#include "core/text/file_io.h"
#include "support/rows_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace quillon {
namespace {

using testing::Row;
using testing::RowsText;

class Workspace : public ::testing::Test {
 protected:
  Workspace() : workspace(home.path(), rows, dialogs) {
    workspace.onDisplayNameChanged = [this](const std::string& name) { captions.push_back(name); };
    rows.insertRow(-1, Row({"", "等待", "1"}));
  }

  std::filesystem::path makeProject(const std::string& name, std::vector<ScriptRow> script, bool background) {
    std::filesystem::path folder = elsewhere / name;
    std::filesystem::create_directories(folder);
    if (!script.empty()) SaveScriptFile(script, folder / "脚本.edb");
    ProjectSettings(folder).setBackground(background);
    return folder;
  }

  testing::TempFolder home;
  testing::TempFolder elsewhere;
  RowStore rows;
  testing::ScriptedDialogs dialogs;
  ProjectWorkspace workspace;
  std::vector<std::string> captions;
};

TEST_F(Workspace, NewProjectKeepsTheRowsAndRecordsTheMode) {
  dialogs.texts = {"工程"};
  dialogs.yes_no = {true};
  workspace.NewProject();
  std::filesystem::path folder = home / "工程";
  EXPECT_EQ(dialogs.questions, (std::vector<std::string>{"输入要创建的项目名|", "模式|是否后台模式"}));
  EXPECT_EQ(workspace.currentPath(), folder.string());
  EXPECT_TRUE(IsDirectory(folder / "data"));
  EXPECT_TRUE(workspace.background());
  EXPECT_EQ(IniFile(folder / "配置.ini").read("配置", "后台"), "真");
  EXPECT_EQ(workspace.globalSettings().projectPath(), folder.string());
  EXPECT_EQ(captions, (std::vector<std::string>{"工程"}));
  EXPECT_EQ(RowsText(rows), ",等待,1");
  EXPECT_TRUE(dialogs.messages.empty());

  dialogs.texts = {"second"};
  dialogs.yes_no = {false};
  workspace.NewProject();
  EXPECT_FALSE(workspace.background());
  EXPECT_EQ(IniFile(home / "second" / "配置.ini").read("配置", "后台"), "假");
}

TEST_F(Workspace, NewProjectOfAnExistingNameOpensItButKeepsCaptionAndMode) {
  std::filesystem::create_directories(home / "old");
  SaveScriptFile({Row({"x"}), Row({"y"})}, home / "old" / "脚本.edb");
  std::filesystem::create_directories(home / "bare");
  dialogs.texts = {"old", "bare"};
  dialogs.yes_no = {true, true};

  workspace.NewProject();
  EXPECT_EQ(workspace.currentPath(), (home / "old").string());
  EXPECT_EQ(RowsText(rows), "x|y");
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"已存在|old\r\n该项目已存在 已帮您打开"}));
  EXPECT_FALSE(workspace.background());
  EXPECT_TRUE(captions.empty());
  EXPECT_EQ(workspace.globalSettings().projectPath(), "");

  workspace.NewProject();  // no script file there: the list empties
  EXPECT_EQ(rows.count(), 0);
}

TEST_F(Workspace, NewProjectCancelledOrFailing) {
  dialogs.texts = {std::nullopt, ""};
  workspace.NewProject();
  workspace.NewProject();
  EXPECT_EQ(workspace.currentPath(), "");
  EXPECT_EQ(dialogs.questions.size(), 2u);  // the mode is not asked without a name

  // A name whose folder cannot be made.
  dialogs.texts = {"no/such/place"};
  workspace.NewProject();
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"错误|" + (home / "no/such/place").string() + "\r\n该脚本目录创建失败"}));
  EXPECT_EQ(workspace.currentPath(), "");
}

TEST_F(Workspace, OpenProjectLoadsRowsAndMode) {
  std::filesystem::path folder = makeProject("p", {Row({"", "跳到书签", "a"})}, true);
  dialogs.folders = {"  " + folder.string() + "/ \t"};
  workspace.OpenProject();
  EXPECT_EQ(dialogs.questions, (std::vector<std::string>{"请选择脚本目录|" + home.path().string()}));
  EXPECT_EQ(workspace.currentPath(), folder.string());
  EXPECT_EQ(RowsText(rows), ",跳到书签,a");
  EXPECT_TRUE(workspace.background());
  EXPECT_TRUE(IsDirectory(folder / "data"));
  EXPECT_EQ(captions, (std::vector<std::string>{"p"}));
  EXPECT_EQ(workspace.globalSettings().projectPath(), folder.string());
}

TEST_F(Workspace, OpenProjectWithoutScriptOpensAnEmptyScript) {
  // The rows shown before would otherwise be saved into the other project.
  std::filesystem::path folder = makeProject("empty", {}, false);
  std::vector<std::string> notices;
  workspace.onNotice = [&](const std::string& notice) { notices.push_back(notice); };
  dialogs.folders = {folder.string()};
  workspace.OpenProject();
  EXPECT_EQ(workspace.currentPath(), folder.string());
  EXPECT_EQ(RowsText(rows), "");
  EXPECT_EQ(captions, (std::vector<std::string>{"empty"}));
  EXPECT_EQ(notices, (std::vector<std::string>{"该目录下没有脚本文件，已打开空脚本"}));
}

TEST_F(Workspace, OpenProjectOfNoFolderChangesNothing) {
  dialogs.folders = {"", (elsewhere / "missing").string(), (elsewhere / "file").string()};
  WriteFileAtomically(elsewhere / "file", "x");
  for (int i = 0; i < 3; ++i) workspace.OpenProject();
  EXPECT_EQ(workspace.currentPath(), "");
  EXPECT_TRUE(captions.empty());
}

TEST_F(Workspace, SaveWritesTheScriptOrSaysWhyNot) {
  std::filesystem::path folder = makeProject("s", {}, false);
  workspace.setCurrentPath(folder.string());
  EXPECT_TRUE(workspace.SaveProject());
  EXPECT_EQ(*ReadFileBytes(folder / "脚本.edb").bytes, EncodeScriptFile(rows.rows()));

  workspace.setCurrentPath((elsewhere / "gone").string());
  EXPECT_FALSE(workspace.SaveProject());
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"错误|" + (elsewhere / "gone" / "脚本.edb").string() + "\r\n保存失败"}));
}

// What a save killed halfway leaves: the hidden temporary file it was
// writing, no longer locked by anybody.
void LeaveTemporary(const std::filesystem::path& path) { std::ofstream(path) << "half a script"; }

TEST_F(Workspace, TemporariesOfSavesCutShortGoWhenTheProjectIsOpenedOrSaved) {
  std::filesystem::path folder = makeProject("p", {Row({"", "等待", "2"})}, false);
  LeaveTemporary(folder / ".脚本.edb.a1B2c3");
  LeaveTemporary(folder / ".配置.ini.Zz9900");
  // A save in progress elsewhere holds a lock on its temporary file.
  LeaveTemporary(folder / ".脚本.edb.Live00");
  int live = ::open((folder / ".脚本.edb.Live00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  // Names of other patterns are not ours.
  const char* others[] = {".脚本.edb.abc", "脚本.edb.abcdef", ".脚本.edb.abc-ef", ".脚本.edb.abcdefg", ".other.abcdef",
                          ".脚本.edb.abcdef.x"};
  for (const char* name : others) LeaveTemporary(folder / name);
  std::filesystem::create_directory(folder / ".脚本.edb.Dir000");

  auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) found.insert(entry.path().filename());
    return found;
  };
  std::set<std::string> kept(std::begin(others), std::end(others));
  kept.insert({"脚本.edb", "配置.ini", ".脚本.edb.Live00", ".脚本.edb.Dir000"});

  ASSERT_EQ(workspace.LoadProject(folder), std::nullopt);
  EXPECT_EQ(names(), kept);

  LeaveTemporary(folder / ".脚本.edb.q0q0q0");
  EXPECT_TRUE(workspace.SaveProject());
  EXPECT_EQ(names(), kept);

  ::close(live);  // the other save is over, without finishing
  dialogs.folders = {folder.string()};
  workspace.OpenProject();
  kept.erase(".脚本.edb.Live00");
  kept.insert("data");
  EXPECT_EQ(names(), kept);
}

TEST_F(Workspace, ProjectSettingsLiveInTheCurrentProject) {
  std::filesystem::path folder = makeProject("imported", {}, false);
  std::filesystem::create_directories(home / "imported");  // a namesake under the program folder
  workspace.setCurrentPath(folder.string());
  ASSERT_TRUE(workspace.projectSettings().setFontLibraryFile("字库.txt"));
  EXPECT_EQ(ProjectSettings(folder).fontLibraryFile(), "字库.txt");
  EXPECT_FALSE(std::filesystem::exists(home / "imported" / "配置.ini"));
}

TEST(ProjectDisplayName, IsTheFolderName) {
  EXPECT_EQ(ProjectDisplayName("/home/u/我的项目"), "我的项目");
  EXPECT_EQ(ProjectDisplayName("/home/u/p/"), "p");
  EXPECT_EQ(ProjectDisplayName("p"), "p");
  EXPECT_EQ(ProjectDisplayName("/x/" + std::string(255, 'a')), std::string(255, 'a'));
  EXPECT_EQ(ProjectDisplayName("/x/" + std::string(256, 'a')), "");
  std::string chinese;
  for (int i = 0; i < 128; ++i) chinese += "名";  // 256 bytes in GB18030
  EXPECT_EQ(ProjectDisplayName("/x/" + chinese), "");
}

TEST(EnsureDataFolder, CreatesMissingParents) {
  testing::TempFolder folder;
  EnsureDataFolder(folder / "a" / "b");
  EXPECT_TRUE(IsDirectory(folder / "a" / "b" / "data"));
  EnsureDataFolder(folder / "a" / "b");
  WriteFileAtomically(folder / "f", "x");
  EnsureDataFolder(folder / "f");  // cannot: silent
  EXPECT_FALSE(IsDirectory(folder / "f" / "data"));
}

}  // namespace
}  // namespace quillon
