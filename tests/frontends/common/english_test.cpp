// The English tables: a text's line by its step, the date and clock patterns; the
// subtitle cues made of them.
#include "frontends/common/english.h"

#include <gtest/gtest.h>

#include "frontends/common/text_capture.h"

namespace qz::platform {
namespace {

const EnglishTables& Tables() {
  static const EnglishTables tables(
      "# a comment\tline\n"
      "1\tQZ観光案内システム\tQZ first\n"
      "1\t({date})\t({date})\n"
      "1\t{clock}\t{clock}\n"
      "3\t＜改善案＞\t<Improvement Plan>\n"
      "15\tQZ観光案内システム\tQZ again\n"
      "21\tDATE:{date}\tDATE:{date}\n"
      "bad line\n"
      "0\tzero\tno such step\n",
      "1\tTitle\tThe title.\n2\tBetween slides\tBlank.\n3\tPlan\tThe plan.\n");
  return tables;
}

TEST(English, ATextTakesItsLineAtTheLatestStepNotAfterItsOwn) {
  const auto& t = Tables();
  EXPECT_EQ(t.english(1, "QZ観光案内システム"), "QZ first");
  EXPECT_EQ(t.english(14, "QZ観光案内システム"), "QZ first");
  EXPECT_EQ(t.english(15, "QZ観光案内システム"), "QZ again");
  EXPECT_EQ(t.english(29, "QZ観光案内システム"), "QZ again");
  // Shown earlier than the table says (a script's snap): still translated.
  EXPECT_EQ(t.english(1, "＜改善案＞"), "<Improvement Plan>");
  EXPECT_EQ(t.english(3, "unknown"), std::nullopt);
  EXPECT_EQ(t.english(3, "zero"), std::nullopt);
  EXPECT_EQ(t.texts().size(), 6u);
}

TEST(English, TheDateAndTheClockFillTheirPatterns) {
  const auto& t = Tables();
  EXPECT_EQ(t.english(1, "(90/11/05)"), "(90/11/05)");
  EXPECT_EQ(t.english(21, "DATE:91/04/15"), "DATE:91/04/15");
  EXPECT_EQ(t.english(1, "0.17"), "0.17");
  EXPECT_EQ(t.english(1, "12.05"), "12.05");
  EXPECT_EQ(t.english(1, "(90/11/05"), std::nullopt);
  EXPECT_EQ(t.english(1, "0.1"), std::nullopt);
}

TEST(English, TheBuiltInTablesHoldEveryStepOfAPass) {
  const auto& t = EnglishTables::BuiltIn();
  for (int step = 1; step <= 29; ++step) {
    ASSERT_NE(t.step(step), nullptr) << step;
    EXPECT_FALSE(t.step(step)->summary.empty());
  }
  EXPECT_EQ(t.english(7, "＜改善案＞"), "<Improvement Plan>");
}

CapturedStep Step(int n, double at, std::vector<CapturedText> texts) {
  CapturedStep step;
  step.info.step = step.info.passStep = n;
  step.at = at;
  step.texts = std::move(texts);
  return step;
}

TEST(SubtitleCues, WhatAStepBringsInEnglishElseItsSummary) {
  const CapturedText ready{"Ready", "Ready", false, true, 384};
  const CapturedText heading{"＜改善案＞", "<Improvement Plan>", true, false, 48};
  const CapturedText point{"・外国人", "• Foreigners", true, false, 128};
  const CapturedText figure{"10", "10", false, false, 200};
  const std::vector<CapturedStep> steps = {
      Step(1, 0.5, {heading, ready}),
      Step(2, 5.5, {heading, point, ready}),  // the point only: the heading stayed
      Step(3, 10.5, {ready}),                 // nothing: the summary
      Step(2, 15.5, {figure, ready}),         // a figure needs no English: the summary
      Step(3, 20.5, {heading}),               // shown again after a blank screen: said again
  };
  const auto cues = SubtitleCues(steps, 30, Tables());
  ASSERT_EQ(cues.size(), 5u);
  EXPECT_EQ(cues[0].text, "<Improvement Plan>");
  EXPECT_EQ(cues[1].text, "• Foreigners");
  EXPECT_EQ(cues[2].text, "The plan.");
  EXPECT_EQ(cues[3].text, "Blank.");
  EXPECT_EQ(cues[4].text, "<Improvement Plan>");
  for (std::size_t i = 0; i < cues.size(); ++i) {
    EXPECT_DOUBLE_EQ(cues[i].start, steps[i].at);
    EXPECT_DOUBLE_EQ(cues[i].end, i + 1 < steps.size() ? steps[i + 1].at : 30);
  }
}

}  // namespace
}  // namespace qz::platform
