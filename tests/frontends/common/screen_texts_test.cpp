// The texts of a screen as the program drew them: enlarged texts known from the glyph
// reads of DrawBigText, gone when painted over or cleared; text-plane phrases; the
// reading order of both.
#include "frontends/common/screen_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chrprc01/chrprc01.h"
#include "platform/machine/sjis.h"
#include "platform/runtime/services.h"
#include "support/test_runtime.h"

namespace qz::frontends {
namespace {

class ScreenTextsTest : public ::testing::Test {
 protected:
  machine::Machine& m() { return rt_.machine(); }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const ScreenText& t : TextsOnScreen(m())) out.push_back(t.text);
    return out;
  }
  static void Big(int x, int y, const std::string& utf8, int scale = 2, int colour = 7) {
    chrprc01::DrawBigText(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), Sjis(utf8),
                          static_cast<std::int16_t>(scale), static_cast<std::int16_t>(scale),
                          static_cast<std::int16_t>(colour), 0);
  }
  test::TestRuntime rt_;
};

TEST_F(ScreenTextsTest, EnlargedTextsReadInLinesFromTheTopThenFromTheLeft) {
  Big(368, 112, "観光案内機能");
  Big(96, 32, "システム概要図", 4);
  Big(368, 176, "メンテナンス機能");
  Big(16, 176, "ABC ｶﾅ");  // single-byte characters and half-width kana
  runtime::Locate(25, 1);
  runtime::Print("Ready");
  EXPECT_EQ(texts(), (std::vector<std::string>{"システム概要図", "観光案内機能", "ABC ｶﾅ",
                                               "メンテナンス機能", "Ready"}));
  const auto all = TextsOnScreen(m());
  EXPECT_TRUE(all.front().enlarged);
  EXPECT_TRUE(all.back().prompt);
  EXPECT_FALSE(all.back().enlarged);
}

TEST_F(ScreenTextsTest, AWordDrawnACharacterAtATimeIsOneText) {
  // As the demonstration's word: 28 dots apart, red between white texts.
  Big(72, 164, "これから、");
  const std::string word = "ＱＺＫ３３−３１";
  for (std::size_t i = 1; i <= CharCount(Sjis(word)); ++i)
    chrprc01::DrawBigText(static_cast<std::int16_t>(204 + 28 * i), 164, CharAt(Sjis(word), i), 2, 2,
                          4, 0);
  Big(456, 164, "による");
  Big(72, 204, "実際の");
  // The same colour and size far to the right is a text of its own.
  Big(560, 204, "紹介");
  EXPECT_EQ(texts(), (std::vector<std::string>{"これから、", "ＱＺＫ３３\u2212３１", "による",
                                               "実際の", "紹介"}));
}

TEST_F(ScreenTextsTest, UserDefinedCharactersReadAsWhatTheyShow) {
  chrprc01::DrawBigText(32, 96, "\xEB\xA0" + Sjis("観光"), 2, 2, 7, 2);
  chrprc01::DrawBigText(32, 200, std::string("\xEB\xAF\xEB\xB0\xEB\xB1") + "\x81\x7C" + "\x85\xF5",
                        2, 2, 4, 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"QZ観光", "みなと\u2212ﾋﾞ"}));
}

TEST_F(ScreenTextsTest, TextsGoWhenPaintedOverWholeOrCleared) {
  chrprc01::DefineGaiji(0x7622, std::string(64, 'F'));  // writes patterns only: no text
  EXPECT_TRUE(texts().empty());
  Big(160, 32, "機能概要図", 4);
  Big(16, 112, "観光案内機能");
  Big(16, 300, "祭り");
  runtime::Line(0, 108, 639, 160, 0, runtime::LineKind::FilledBox);  // over the first panel's label
  runtime::Line(0, 290, 40, 399, 0, runtime::LineKind::FilledBox);   // over part of a text only
  runtime::Line(0, 30, 639, 399, 1, runtime::LineKind::Box);         // an outline hides nothing
  EXPECT_EQ(texts(), (std::vector<std::string>{"機能概要図", "祭り"}));
  runtime::ClearScreen();
  EXPECT_TRUE(texts().empty());
  // And a new run of the machine knows none of them.
  Big(16, 112, "観光");
  m().reset();
  EXPECT_TRUE(m().drawnTexts.texts().empty());
}

TEST_F(ScreenTextsTest, AKeptNumberOfTextsWithoutAClear) {
  for (int i = 0; i < 100; ++i) Big(0, 0, "A");
  EXPECT_EQ(m().drawnTexts.texts().size(), machine::DrawnTexts::kMaxTexts);
}

TEST_F(ScreenTextsTest, RowsSplitIntoPhrasesAtTwoBlanksAFullWidthOneBeingLetterSpacing) {
  struct Case {
    const char* printed;
    std::vector<std::string> phrases;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {"SIGHTSEEING GUIDANCE    SYSTEM", {"SIGHTSEEING GUIDANCE", "SYSTEM"}, {1, 25}},
      {"４．宿　案内  10", {"４．宿　案内", "10"}, {1, 15}},
      {"☆　QZ　観　光", {"☆　QZ　観　光"}, {1}},
      {"  ｸﾞﾙｰﾌﾟ", {"ｸﾞﾙｰﾌﾟ"}, {3}},
      {"宿　　案内", {"宿", "案内"}, {1, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    m().text.clear();
    runtime::Locate(3, 1);
    runtime::Print(Sjis(c.printed));
    std::vector<std::uint16_t> row;
    for (int column = 1; column <= machine::kTextColumns; ++column)
      row.push_back(m().text.code(3, column));
    std::vector<std::string> phrases;
    std::vector<int> columns;
    for (const Phrase& p : PhrasesOfRow(row)) {
      phrases.push_back(p.text);
      columns.push_back(p.column);
    }
    EXPECT_EQ(phrases, c.phrases);
    EXPECT_EQ(columns, c.columns);
  }
}

}  // namespace
}  // namespace qz::frontends
