// The colour texts of the Dm component: descriptions, offset points and the
// picture tolerance, including text that is none of them.

#include "plugins/dm/colour_description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace quillon::plugins {
namespace {

// Ranges as "RR-RR,GG-GG,BB-BB" (low-high per channel, red first) joined by
// "|"; "refused" for nothing.
std::string Text(const std::optional<ColourRanges>& ranges) {
  if (!ranges) return "refused";
  std::string out;
  for (const vision::ColourRange& r : *ranges) {
    char part[32];
    std::snprintf(part, sizeof part, "%02x-%02x,%02x-%02x,%02x-%02x", r.low[2], r.high[2], r.low[1], r.high[1],
                  r.low[0], r.high[0]);
    out += (out.empty() ? "" : "|") + std::string(part);
  }
  return out;
}

TEST(ColourDescription, ReadsPairsAndRefusesAnythingElse) {
  struct {
    const char* text;
    int32_t widening;
    const char* expected;
  } cases[] = {
      {"ff0000", 0, "ff-ff,00-00,00-00"},
      {"FF8000-101010", 0, "ef-ff,70-90,00-10"},
      {"ff8000-102030", 0, "ef-ff,60-a0,00-30"},  // per channel: red 10, green 20, blue 30
      {"ff0000|00ff00-010203", 0, "ff-ff,00-00,00-00|00-01,fd-ff,00-03"},
      {" ff0000 |\t00ff00 ", 0, "ff-ff,00-00,00-00|00-00,ff-ff,00-00"},
      {"808080-050505", 25, "62-9e,62-9e,62-9e"},  // widened by 25 on every channel
      {"000000-000000", 255, "00-ff,00-ff,00-ff"},
      {"", 0, "refused"},
      {"ff00", 0, "refused"},
      {"ff00000", 0, "refused"},
      {"gg0000", 0, "refused"},
      {"ff0000-", 0, "refused"},
      {"ff0000-12", 0, "refused"},
      {"ff0000|", 0, "refused"},
      {"|ff0000", 0, "refused"},
      {"ff0000--101010", 0, "refused"},
      {"ff0000-101010-101010", 0, "refused"},
      {"#ff0000", 0, "refused"},
      {"0xff0000", 0, "refused"},
      {"ff 0000", 0, "refused"},
      {"确定", 0, "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(ParseColourDescription(c.text, c.widening)), c.expected);
  }
}

TEST(ColourDescription, SimilarityWidensEveryChannel) {
  struct {
    double similarity;
    int32_t widening;
  } cases[] = {{1.0, 0}, {0.9, 25}, {0.95, 12}, {0.8, 51}, {0.5, 127}, {0.0, 255},
               {1.5, 0}, {-1.0, 255}, {std::nan(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.similarity);
    EXPECT_EQ(SimilarityWidening(c.similarity), c.widening);
  }
}

std::string Text(const std::optional<std::vector<OffsetPoint>>& points) {
  if (!points) return "refused";
  std::string out;
  for (const OffsetPoint& p : *points) {
    out += (out.empty() ? "" : " ") + std::to_string(p.dx) + "," + std::to_string(p.dy) + ":" + Text(p.colours);
  }
  return out;
}

TEST(OffsetPoints, ReadPointsWithTheirDescriptions) {
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1|2|00ff00", "1,2:00-00,ff-ff,00-00"},
      {"-3|4|ff0000-010101,5|-6|000000|ffffff", "-3,4:fe-ff,00-01,00-01 5,-6:00-00,00-00,00-00|ff-ff,ff-ff,ff-ff"},
      {" 1 | 2 | 00ff00 ", "1,2:00-00,ff-ff,00-00"},
      {"0|0|123456", "0,0:12-12,34-34,56-56"},
      {"", ""},
      {"  ", ""},
      {"1|2", "refused"},
      {"1|2|", "refused"},
      {"1||ff0000", "refused"},
      {"a|2|ff0000", "refused"},
      {"1.5|2|ff0000", "refused"},
      {"+1|2|ff0000", "refused"},
      {"1|2|ff0000,", "refused"},
      {",1|2|ff0000", "refused"},
      {"1|2|xyz", "refused"},
      {"100001|0|ff0000", "refused"},  // offsets beyond 100000 pixels
      {"99999999999|0|ff0000", "refused"},
      {"1,2,00ff00", "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(ParseOffsetPoints(c.text)), c.expected);
  }
}

TEST(ColourTolerance, IsSixDigitsOfRedGreenBlue) {
  using Bgr = std::array<uint8_t, 3>;
  EXPECT_EQ(ParseColourTolerance("111111"), (Bgr{17, 17, 17}));
  EXPECT_EQ(ParseColourTolerance("0a0B0c"), (Bgr{12, 11, 10}));
  for (const char* bad : {"", "11111", "1111111", "zz1111", "-11111"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseColourTolerance(bad), std::nullopt);
  }
}

}  // namespace
}  // namespace quillon::plugins
