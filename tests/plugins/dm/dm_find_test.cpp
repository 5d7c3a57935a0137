// Our Dm component's find and library calls on the recording desktop's
// screen: what each call answers, and the library slots.

#include "plugins/dm/dm_find.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/fake/fake_desktop.h"
#include "plugins/dm/glyph_art.h"
#include "plugins/dm/slow_searches.h"
#include "support/images.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace quillon::plugins {
namespace {

using testing::MakeBmp;
using testing::Rgb;

std::string At(vision::SearchResult r) { return std::to_string(r.x) + "," + std::to_string(r.y); }

// "确" and "定" as 3 x 3 glyphs of one library.
constexpr const char* kLibrary = "quillon-font 1\n确 3x3 178\n定 3x3 be0\n";
const testing::Art kQue = {"...", "#.#", "###"}, kDing = {"#.#", "###", "#.."};

class DmFindTest : public ::testing::Test {
 protected:
  DmFindTest() {
    desktop.real_waits = false;
    std::ofstream(folder / "字库.txt") << kLibrary;
    std::ofstream(folder / "bad.txt") << "quillon-font 1\n确 3x3 1e\n";
  }

  std::string path(const char* name) const { return (folder / name).string(); }

  testing::TempFolder folder;
  platform::FakeDesktop desktop;
  DmFind find{desktop};
};

TEST_F(DmFindTest, ColourRepliesArePointsOrEmptyForADescriptionItCannotRead) {
  desktop.setScreenImage(MakeBmp(320, 200, [](int32_t x, int32_t y) {
    if (x == 200 && y == 150) return Rgb{255, 0, 0};
    if (x == 202 && y == 151) return Rgb{0, 255, 0};
    return Rgb{40, 40, 40};
  }));
  platform::Rect whole{0, 0, 320, 200};
  EXPECT_EQ(find.FindColorE(whole, "ff0000", 1.0, 0), vision::SearchResult({200, 150}));
  EXPECT_EQ(find.FindColorE(whole, "ee1010", 0.9, 0), vision::SearchResult({200, 150}));  // 0.9 widens by 25
  EXPECT_EQ(find.FindColorE(whole, "ee1010", 1.0, 0), vision::SearchResult());
  EXPECT_EQ(find.FindColorE({0, 0, 200, 200}, "ff0000", 1.0, 0), vision::SearchResult());
  EXPECT_EQ(find.FindColorE(whole, "red", 1.0, 0), vision::SearchResult());
  EXPECT_EQ(find.FindMultiColorE(whole, "ff0000", "2|1|00ff00", 1.0, 0), vision::SearchResult({200, 150}));
  EXPECT_EQ(find.FindMultiColorE(whole, "ff0000", "2|1|0000ff", 1.0, 0), vision::SearchResult());
  EXPECT_EQ(find.FindMultiColorE(whole, "ff0000", "2|1", 1.0, 0), vision::SearchResult());
  EXPECT_EQ(find.FindMultiColorE(whole, "", "2|1|00ff00", 1.0, 0), vision::SearchResult());
}

TEST_F(DmFindTest, PicturesAreReadFromTheirFile) {
  // A 5 x 4 picture with a white (transparent) border around noise.
  auto picture = [](int32_t x, int32_t y) {
    return x == 0 || y == 0 || x == 4 || y == 3 ? Rgb{255, 255, 255} : testing::Noise(4)(x, y);
  };
  std::ofstream(folder / "p.bmp", std::ios::binary) << MakeBmp(5, 4, picture);
  std::ofstream(folder / "p.png", std::ios::binary) << "not a picture";
  desktop.setScreenImage(MakeBmp(320, 200, [&](int32_t x, int32_t y) {
    if (x > 60 && x < 64 && y > 70 && y < 73) return picture(x - 60, y - 70);
    return Rgb{0, 0, 90};
  }));
  platform::Rect whole{0, 0, 320, 200};
  EXPECT_EQ(At(find.FindPic(whole, path("p.bmp"), "111111", 0.9, 0)), "60,70");
  EXPECT_EQ(At(find.FindPic({61, 70, 320, 200}, path("p.bmp"), "111111", 0.9, 0)), "-1,-1");
  EXPECT_EQ(At(find.FindPic(whole, path("gone.bmp"), "111111", 0.9, 0)), "-1,-1");
  EXPECT_EQ(At(find.FindPic(whole, path("p.png"), "111111", 0.9, 0)), "-1,-1");
  EXPECT_EQ(At(find.FindPic(whole, path("p.bmp"), "11111", 0.9, 0)), "-1,-1");
}

TEST_F(DmFindTest, TextsAreFoundWithTheLibraryInUse) {
  // "确定" in black on white, its grey edges left out by the description;
  // the glyphs one column apart at (100, 40).
  desktop.setScreenImage(MakeBmp(320, 200, [](int32_t x, int32_t y) {
    const testing::Art* glyph = x >= 100 && x < 103 ? &kQue : x >= 104 && x < 107 ? &kDing : nullptr;
    size_t column = static_cast<size_t>(x < 104 ? x - 100 : x - 104);
    if (glyph && y >= 40 && y < 43 && (*glyph)[static_cast<size_t>(y - 40)][column] == '#') return Rgb{10, 10, 10};
    if (x == 100 && y == 40) return Rgb{200, 200, 200};  // a light grey pixel in the box of "确"
    return Rgb{255, 255, 255};
  }));
  platform::Rect whole{0, 0, 320, 200};
  EXPECT_EQ(At(find.FindStr(whole, "确定", "000000-202020", 1.0)), "-1,-1");  // no library yet
  EXPECT_TRUE(find.SetDict(3, path("字库.txt")));
  EXPECT_EQ(At(find.FindStr(whole, "确定", "000000-202020", 1.0)), "-1,-1");  // slot 0 in use
  EXPECT_TRUE(find.UseDict(3));
  EXPECT_EQ(At(find.FindStr(whole, "确定", "000000-202020", 1.0)), "100,40");
  EXPECT_EQ(At(find.FindStr(whole, "确定", "000000-d0d0d0", 1.0)), "-1,-1");  // the grey pixel is ink now
  EXPECT_EQ(At(find.FindStr(whole, "定确|确定", "000000-202020", 1.0)), "100,40");
  EXPECT_EQ(At(find.FindStr(whole, "确定", "black", 1.0)), "-1,-1");
  EXPECT_EQ(At(find.FindStr({101, 0, 320, 200}, "确定", "000000-202020", 1.0)), "-1,-1");

  // "0,0,0,0" is an empty region: nothing is captured.
  desktop.clearLog();
  EXPECT_EQ(At(find.FindStr({0, 0, 0, 0}, "确定", "000000-202020", 1.0)), "-1,-1");
  EXPECT_EQ(desktop.log("capture"), std::vector<std::string>{});

  // A file that cannot be read leaves the slot as it was.
  EXPECT_FALSE(find.SetDict(3, path("bad.txt")));
  EXPECT_FALSE(find.SetDict(3, path("gone.txt")));
  EXPECT_EQ(At(find.FindStr(whole, "确定", "000000-202020", 1.0)), "100,40");
  find.ClearDict(3);
  EXPECT_EQ(At(find.FindStr(whole, "确定", "000000-202020", 1.0)), "-1,-1");
  EXPECT_FALSE(find.UseDict(3));  // chosen, but empty
}

// Each search set up to take seconds on a 1920 x 1080 screen of noise; the
// stop is raised from another thread once the search has asked for it
// twice (so it is surely inside its loop). It must give up soon after,
// finding nothing: within a second here, where the machine may be busy
// (the benchmark measures how soon).
TEST_F(DmFindTest, EverySearchGivesUpSoonAfterAStop) {
  std::mt19937 random(5);
  const std::string absent = testing::AbsentColours(1001, random);
  platform::BmpImage red_screen = MakeBmp(1920, 1080, [](int32_t x, int32_t y) {
    Rgb c = testing::Noise(7)(x, y);
    return Rgb{static_cast<uint8_t>(c.r | 0x80), c.g, c.b};
  });
  platform::BmpImage noise = MakeBmp(1920, 1080, testing::Noise(8));
  // A 100 x 100 picture of other noise, half of whose pixels may differ.
  std::ofstream(folder / "noise.bmp", std::ios::binary) << MakeBmp(100, 100, testing::Noise(9));
  const FontLibrary library = testing::SlowTextLibrary(random);
  std::ofstream(folder / "big.txt") << WriteFontLibrary(library);
  ASSERT_TRUE(find.SetDict(0, path("big.txt")));

  const platform::Rect whole{0, 0, 1920, 1080};
  using Search = std::function<bool(const StopCheck&)>;  // whether it found anything
  struct Case {
    const char* name;
    const platform::BmpImage* screen;
    Search search;
  } cases[] = {
      {"FindColorE", &red_screen,
       [&](const StopCheck& stop) { return find.FindColorE(whole, absent, 1.0, 0, stop).found(); }},
      {"FindMultiColorE", &red_screen,
       [&](const StopCheck& stop) {
         return find.FindMultiColorE(whole, "808080-808080", "1|0|" + absent, 1.0, 0, stop).found();
       }},
      {"FindPic", &noise,
       [&](const StopCheck& stop) { return find.FindPic(whole, path("noise.bmp"), "111111", 0.5, 0, stop).found(); }},
      {"FindStr", &noise,
       [&](const StopCheck& stop) {
         // An eighth of the noise is ink: all channels below 0x80.
         return find.FindStr(whole, testing::kSlowText, "000000-7f7f7f", testing::kSlowTextSimilarity, stop).found();
       }},
  };
  using Clock = std::chrono::steady_clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.setScreenImage(*c.screen);
    std::atomic<int> asked{0};
    std::atomic<bool> stop{false}, done{false};
    StopCheck check = [&] {
      asked.fetch_add(1);
      return stop.load();
    };
    bool found = true;
    Clock::time_point returned;
    std::thread search([&] {
      found = c.search(check);
      returned = Clock::now();
      done.store(true);
    });
    testing::WaitUntil([&] { return asked.load() >= 2 || done.load(); });
    bool searching = !done.load();
    Clock::time_point raised = Clock::now();
    stop.store(true);
    search.join();
    EXPECT_TRUE(searching) << "the search ended without a stop, asked " << asked.load() << " times";
    if (!searching) continue;
    EXPECT_FALSE(found);
    EXPECT_LT(returned - raised, std::chrono::seconds(1));
  }
}

TEST_F(DmFindTest, SlotsAreZeroToNine) {
  for (int32_t slot : {-1, 10, 1000}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(find.SetDict(slot, path("字库.txt")));
    EXPECT_FALSE(find.UseDict(slot));
    find.ClearDict(slot);
  }
  EXPECT_TRUE(find.SetDict(9, path("字库.txt")));
  EXPECT_TRUE(find.UseDict(9));
  EXPECT_FALSE(find.UseDict(0));
}

}  // namespace
}  // namespace quillon::plugins
