#include "vision/template_search.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "support/images.h"
#include "support/temp_folder.h"

namespace quillon::vision {
namespace {

using testing::MakeBmp;
using testing::Noise;

TEST(TemplateMatch, ThresholdMargin) {
  struct {
    double score, threshold;
    bool reaches;
  } cases[] = {
      {0.9, 0.9, true},        {double(0.89999995f), 90 / 100.0, true}, {0.8999, 0.9, false},
      {0.9999999, 1.0, true},  {0.9999998, 1.0, false},                 {-1.0, 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(ScoreReaches(c.score, c.threshold), c.reaches);
  }
}

class TemplateFiles : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return (folder / name).string();
  }
  testing::TempFolder folder;
};

TEST_F(TemplateFiles, FindsTheBestMatchAtItsCorner) {
  testing::PixelFunction scene = Noise(1);
  std::string image = file("image.bmp", MakeBmp(200, 150, scene));
  std::string picture =
      file("picture.bmp", MakeBmp(20, 15, [&](int32_t x, int32_t y) { return scene(x + 37, y + 21); }));
  EXPECT_EQ(TemplateMatchSearch(image, picture, 1.0), (SearchResult{37, 21}));
  EXPECT_EQ(TemplateMatchSearch(image, picture, 0, false, 0, false), (SearchResult{37, 21}));
  std::string other = file("other.bmp", MakeBmp(20, 15, Noise(2)));
  EXPECT_EQ(TemplateMatchSearch(image, other, 0.9), SearchResult{});
  // Whatever the bridge refuses or cannot read finds nothing.
  EXPECT_EQ(TemplateMatchSearch(picture, image, 0.1), SearchResult{});
  EXPECT_EQ(TemplateMatchSearch(image, (folder / "missing.bmp").string(), 0.1), SearchResult{});
  EXPECT_EQ(TemplateMatchSearch(file("empty.my", ""), picture, 0.1), SearchResult{});
  EXPECT_EQ(TemplateMatchSearch(file("junk.my", "not a picture"), picture, 0.1), SearchResult{});
}

TEST_F(TemplateFiles, TemporaryCaptureFiles) {
  unsigned letters[5] = {0, 25, 26, 1, 51};
  EXPECT_EQ(TemporaryCaptureFile::Name(letters), "大图_aZaBz.my");

  ::setenv("TMPDIR", folder.path().c_str(), 1);
  std::filesystem::path first_path, second_path;
  {
    std::optional<TemporaryCaptureFile> first = TemporaryCaptureFile::Write("bytes");
    std::optional<TemporaryCaptureFile> second = TemporaryCaptureFile::Write("other");
    ASSERT_TRUE(first && second);
    first_path = first->path();
    second_path = second->path();
    EXPECT_NE(first_path, second_path);
    EXPECT_EQ(first_path.parent_path(), folder.path());
    EXPECT_TRUE(std::regex_match(first_path.filename().string(), std::regex("大图_[a-z][A-Z][a-z][A-Z][a-z]\\.my")));
    std::ifstream in(second_path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "other");
  }
  EXPECT_FALSE(std::filesystem::exists(first_path));
  EXPECT_FALSE(std::filesystem::exists(second_path));
  ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace quillon::vision
