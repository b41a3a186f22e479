// The English the page gives a reader, against the tables' own lookup that the
// transcript and the subtitles use.
#include "frontends/web/page_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::platform::web {
namespace {

std::string Replaced(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

void ExpectSameEnglish(const EnglishTables& tables, int step, const std::string& ja) {
  EXPECT_EQ(EnglishOf(tables, step, ja), tables.english(step, ja)) << "step " << step << ": " << ja;
}

TEST(PageReading, EveryTextOfTheTablesAsTheTablesFindIt) {
  const EnglishTables& tables = EnglishTables::BuiltIn();
  ASSERT_FALSE(tables.texts().empty());
  for (const TextLine& line : tables.texts())
    for (const int step : {1, line.step, line.step + 1, 29}) {
      ExpectSameEnglish(tables, step, line.ja);
      ExpectSameEnglish(tables, step, Replaced(line.ja, "{date}", "24/05/06"));
    }
  for (const char* ja : {"0.05", "12.34", "123.45", "1.2", ".05", "1:05", "1.0a", "", "x"})
    ExpectSameEnglish(tables, 1, ja);
}

TEST(PageReading, TheLatestLineNotAfterTheStepAndThePlaceholders) {
  const EnglishTables tables(
      "# step\tja\ten\n"
      "3\t駅\tstation (3)\n"
      "10\t駅\tstation (10)\n"
      "5\t{clock}\tclock {clock}\n"
      "7\t日付 {date} まで\tuntil {date}\n"
      "7\t{date}{date}\ttwice {date}\n",
      "");
  for (const int step : {1, 3, 9, 10, 20}) ExpectSameEnglish(tables, step, "駅");
  for (const char* ja : {"0.05", "99.59", "日付 91/04/15 まで", "91/04/1591/04/15", "日付 91/4/15 まで",
                         "91-04-15", "駅 "})
    ExpectSameEnglish(tables, 7, ja);
  EXPECT_EQ(EnglishOf(tables, 9, "駅"), "station (3)");
  EXPECT_EQ(EnglishOf(tables, 1, "日付 91/04/15 まで"), "until 91/04/15");
}

TEST(PageReading, TextsGoToThePageApartByControlCharacters) {
  EXPECT_EQ(EncodeTexts({}), "");
  EXPECT_EQ(EncodeTexts({{"駅", "station"}, {"QZ", ""}}), "駅\x1fstation\x1eQZ\x1f");
}

}  // namespace
}  // namespace qz::platform::web
