#include "core/rows/row_texts.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Every form the panels write reads back as what was built.
TEST(RowTexts, BuildThenParseGivesTheSameValue) {
  struct {
    FindAction action;
    const char* text;
  } actions[] = {
      {{}, ""},
      {FindAction::Bookmark("end"), "书签:end"},
      {FindAction::Bookmark(""), "书签:"},
      {FindAction::Mouse("左键", "单击", 0, 0), "鼠标:左键单击;偏移:0,0;"},
      {FindAction::Mouse("右键", "双击", -4, 12), "鼠标:右键双击;偏移:-4,12;"},
      {FindAction::Move(5, -3), "鼠标移动;偏移:5,-3;"},
  };
  for (const auto& c : actions) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindActionText(c.action), c.text);
    EXPECT_EQ(ParseFindAction(c.text), c.action);
  }

  struct {
    PictureQuery query;
    const char* text;
  } pictures[] = {
      {{"A", 0, SearchRange::Whole()}, "A-0,0,0,0"},
      {{"B", 90, {100, 100, 400, 300}}, "B90-100,100,400,300"},
      {{"M", 85, {10, 10, 400, 300}}, "M85-10,10,400,300"},
      {{"D", 100, SearchRange::Whole()}, "D100-0,0,0,0"},
  };
  for (const auto& c : pictures) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PictureQueryText(c.query), c.text);
    EXPECT_EQ(ParsePictureQuery(c.text), c.query);
  }

  ColourQuery colour{95, {1, 2, 3, 4}};
  EXPECT_EQ(ColourQueryText(colour), "95-1,2,3,4");
  EXPECT_EQ(ParseColourQuery("95-1,2,3,4"), colour);

  TextQuery text{100, "000000-000000", SearchRange::Whole()};
  EXPECT_EQ(TextQueryText(text), "100||000000-000000||0,0,0,0");
  EXPECT_EQ(ParseTextQuery("100||000000-000000||0,0,0,0"), text);

  MultiColour multi{"ff0000", "1|2|00ff00"};
  EXPECT_EQ(MultiColourText(multi), "{ff0000}{1|2|00ff00}");
  EXPECT_EQ(ParseMultiColour("{ff0000}{1|2|00ff00}"), multi);
}

TEST(RowTexts, ParsersFollowTheCommandsRules) {
  // Only "书签:" counts for a jump; "鼠标:" before "鼠标移动".
  EXPECT_EQ(ParseFindAction("鼠标移动").kind, FindAction::Kind::Move);
  EXPECT_EQ(ParseFindAction("点击").kind, FindAction::Kind::None);
  EXPECT_EQ(ParseFindAction(" 书签:x").kind, FindAction::Kind::None);
  // The button and action are the first and last two characters.
  EXPECT_EQ(ParseFindAction("鼠标:左键;"), FindAction::Mouse("左键", "左键", 0, 0));
  EXPECT_EQ(ParseFindAction("鼠标:中键上滚;偏移:abc;"), FindAction::Mouse("中键", "上滚", 0, 0));

  EXPECT_EQ(ParsePictureQuery("A"), std::nullopt);
  EXPECT_EQ(ParsePictureQuery("A-0,0,0"), std::nullopt);
  EXPECT_EQ(ParsePictureQuery("-A-0,0,0,0"), std::nullopt);
  EXPECT_EQ(ParsePictureQuery("B90--5,0,10,10"), std::nullopt);  // a negative corner splits once more
  EXPECT_EQ(ParsePictureQuery("找90-0,0,0,0")->mode, "找");
  EXPECT_EQ(ParsePictureQuery("-0,0,0,0"), (PictureQuery{"", 0, SearchRange::Whole()}));
  // Only the exact text is the whole screen.
  EXPECT_FALSE(ParsePictureQuery("B90-0,0,0,00")->range.whole);
  EXPECT_EQ(ParseTextQuery("100|000000|0,0,0,0"), std::nullopt);
  EXPECT_EQ(ParseTextQuery("100||a||b||0,0,0,0"), std::nullopt);
  EXPECT_EQ(ParseColourQuery("90-1,2,3"), std::nullopt);
  EXPECT_EQ(ParseMultiColour("{a1}{b2}"), (MultiColour{"a1", "b2"}));
  EXPECT_EQ(ParseMultiColour("{a1}"), (MultiColour{"a1", "a1"}));
}

TEST(RowTexts, SplitKeepsEmptyPiecesAndCharactersStayWhole) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(Split("", "-"), (Pieces{""}));
  EXPECT_EQ(Split("a--b-", "-"), (Pieces{"a", "", "b", ""}));
  EXPECT_EQ(Split("1||2|3", "||"), (Pieces{"1", "2|3"}));
  EXPECT_EQ(FirstCharacters("左键单击", 2), "左键");
  EXPECT_EQ(LastCharacters("左键单击", 2), "单击");
  EXPECT_EQ(FirstCharacters("a键", 5), "a键");
  EXPECT_EQ(LastCharacters("", 2), "");
}

}  // namespace
}  // namespace quillon
