// The English tables: a text's line by its step, the date and clock patterns; the
// subtitle cues made of them.
#include "frontends/common/english.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "frontends/common/text_capture.h"

namespace qz::frontends {
namespace {

// Built on the first call and shared by the tests that use it, so a row added here can change
// their results. The first table holds step, Japanese and English split by tabs; the second holds
// step, title and summary. The comment row, the row with no tabs and the row for step 0 are there
// to be dropped on loading.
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
  // The rows for this text are at steps 1 and 15, so step 14 still takes the row of step 1 and the
  // change comes exactly at 15.
  EXPECT_EQ(t.english(14, "QZ観光案内システム"), "QZ first");
  EXPECT_EQ(t.english(15, "QZ観光案内システム"), "QZ again");
  EXPECT_EQ(t.english(29, "QZ観光案内システム"), "QZ again");
  // Shown earlier than the table says (a script's snap): still translated.
  EXPECT_EQ(t.english(1, "＜改善案＞"), "<Improvement Plan>");
  EXPECT_EQ(t.english(3, "unknown"), std::nullopt);
  // The row exists in the source text but under step 0, so it was dropped and even the fallback to
  // another step's row can't find it.
  EXPECT_EQ(t.english(3, "zero"), std::nullopt);
  // Nine rows go in and three are dropped. A repeated text counts once per row, so both rows of
  // the title are among the six.
  EXPECT_EQ(t.texts().size(), 6u);
}

// A placeholder matches the digits in the Japanese and the same digits are put into the English,
// so one row serves every date or clock reading.
TEST(English, TheDateAndTheClockFillTheirPatterns) {
  const auto& t = Tables();
  EXPECT_EQ(t.english(1, "(90/11/05)"), "(90/11/05)");
  EXPECT_EQ(t.english(21, "DATE:91/04/15"), "DATE:91/04/15");
  EXPECT_EQ(t.english(1, "0.17"), "0.17");
  EXPECT_EQ(t.english(1, "12.05"), "12.05");
  // The pattern has to match the whole text: without the closing bracket there is no match,
  // although the date itself is good.
  EXPECT_EQ(t.english(1, "(90/11/05"), std::nullopt);
  // The clock needs two digits after the point, so a reading with one is not taken for a clock.
  EXPECT_EQ(t.english(1, "0.1"), std::nullopt);
}

// The two-digit year is split between 79 and 80: 79 becomes 2079 and 80 becomes 1980. A label that
// is no date, such as month 13 or one in another format, comes back unchanged.
TEST(English, TheDateLabelReadsAsADateInWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"26/12/21", "21 December 2026"}, {"91/04/15", "15 April 1991"},
      {"00/01/01", "1 January 2000"},   {"79/02/28", "28 February 2079"},
      {"80/02/28", "28 February 1980"}, {"26/13/01", "26/13/01"},
      {"2026-12-21", "2026-12-21"},
  };
  for (const auto& [label, words] : cases) EXPECT_EQ(DateInWords(label), words) << label;
  // One date in the Japanese can fill two placeholders in the English, once in words and once as
  // it was written.
  const EnglishTables tables("1\t({date})\t(the show's date: {date in words}, as {date})\n", "");
  EXPECT_EQ(tables.english(1, "(26/12/21)"), "(the show's date: 21 December 2026, as 26/12/21)");
}

TEST(English, TheBuiltInTablesHoldEveryStepOfAPass) {
  const auto& t = EnglishTables::BuiltIn();
  for (int step = 1; step <= 29; ++step) {
    // A step without a row gives a null pointer, so this has to end the test before the next line
    // dereferences it.
    ASSERT_NE(t.step(step), nullptr) << step;
    EXPECT_FALSE(t.step(step)->summary.empty());
  }
  EXPECT_EQ(t.english(7, "＜改善案＞"), "<Improvement Plan>");
}

// Makes a captured step whose step number and pass step are the same. `at` is when the step
// begins; the screen may have changed a little before that, which `changedAt` tells.
CapturedStep Step(int n, double at, std::vector<CapturedText> texts, double changedAt = -1) {
  CapturedStep step;
  step.info.step = step.info.passStep = n;
  step.at = at;
  // A negative value stands for "not given" and falls back to `at`, which leaves 0 usable as a
  // real time.
  step.changedAt = changedAt < 0 ? at : changedAt;
  step.texts = std::move(texts);
  return step;
}

// A text at (left, top), one text-plane row high, drawn at `at`.
CapturedText Text(std::string ja, std::string en, int left, int top, double at, int width = 96) {
  // The fields go top, left, right, bottom, while the parameters have left before top. Right and
  // bottom are inclusive: left 80, top 16 and width 96 give right 175 and bottom 31.
  return {std::move(ja), std::move(en), false, false, top, left, left + width - 1, top + 15, at};
}

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (those of the form 10xxxxxx).
// An arrow or a star takes three bytes but counts as one column.
int Characters(const std::string& s) {
  int n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The rules every list of cues keeps, whatever its wording: each lasts some time, none overlaps
// the one before, and each fits the limits on columns and lines.
void ExpectReadable(const std::vector<Cue>& cues) {
  for (std::size_t i = 0; i < cues.size(); ++i) {
    SCOPED_TRACE("cue " + std::to_string(i) + ": " + cues[i].text);
    EXPECT_LT(cues[i].start, cues[i].end);
    if (i > 0) {
      EXPECT_LE(cues[i - 1].end, cues[i].start) << "one cue at a time";
    }
    std::size_t lines = 0;
    // `from` may equal the size, so an empty text or one ending in a newline still counts its
    // last, empty line. For "ab\ncd" `from` goes 0, 3, 6 and two lines are counted.
    for (std::size_t from = 0; from <= cues[i].text.size(); ++lines) {
      const std::size_t nl = std::min(cues[i].text.find('\n', from), cues[i].text.size());
      EXPECT_LE(Characters(cues[i].text.substr(from, nl - from)), kCueColumns);
      from = nl + 1;
    }
    EXPECT_LE(lines, static_cast<std::size_t>(kCueLines));
  }
}

TEST(SubtitleCues, WhatAStepDrawsFromItsDrawingUntilTheScreenChangesElseItsSummary) {
  // This text is in every step and never becomes a cue, so a step that has nothing else falls back
  // to its summary.
  const CapturedText ready{"Ready", "Ready", false, true, 384, 0, 39, 399, 0.4};
  const CapturedText heading{"＜改善案＞", "<Improvement Plan>", true, false, 48, 38, 265, 79, 0.3};
  const CapturedText point{"・外国人", "• Foreigners", true, false, 128, 46, 300, 159, 5.2};
  const CapturedText figure = Text("10", "10", 592, 224, 15.1, 16);
  CapturedText again = heading;
  // The copy is not marked as stayed, so the same words at the new time make a new cue.
  again.drawnAt = 20.2;
  CapturedText stayed = heading;
  stayed.stayed = true;
  const std::vector<CapturedStep> steps = {
      Step(1, 0.5, {heading, ready}),
      Step(2, 5.5, {stayed, point, ready}, 5.2),  // the point only: the heading stayed
      Step(3, 10.5, {ready}, 10.4),               // nothing: the summary, from the change
      Step(2, 15.5, {figure, ready}, 15.1),       // a figure typed in: the summary
      Step(3, 20.5, {again}, 20.2),               // drawn again after a blank: said again
  };
  // No step follows the last one, so the 30 passed here ends its cue. The others end at the next
  // step's `changedAt`, not its `at`: the first at 5.2, not 5.5.
  const auto cues = SubtitleCues(steps, 30, Tables());
  ASSERT_EQ(cues.size(), 5u);
  const std::vector<std::tuple<std::string, double, double>> expected = {
      {"<Improvement Plan>", 0.3, 5.2},
      {"• Foreigners", 5.2, 10.4},
      {"The plan.", 10.4, 15.1},
      {"Blank.", 15.1, 20.2},
      {"<Improvement Plan>", 20.2, 30}};
  for (std::size_t i = 0; i < cues.size(); ++i) {
    EXPECT_EQ(cues[i].text, std::get<0>(expected[i])) << i;
    EXPECT_DOUBLE_EQ(cues[i].start, std::get<1>(expected[i])) << i;
    EXPECT_DOUBLE_EQ(cues[i].end, std::get<2>(expected[i])) << i;
  }
}

TEST(SubtitleCues, AFullScreenIsReadInTurnsTheTextFirstAFiguresLabelsAfterAsOneRun) {
  // A menu on the right, stacked; a map's labels on the left, side by side; all drawn
  // at once, as the guidance menu is.
  const double t = 10;
  const std::vector<CapturedText> texts = {
      Text("01北海道→", "01 Hokkaido →", 80, 16, t),
      Text("(函館)", "(Hakodate)", 96, 32, t, 48),
      Text("02", "02", 272, 80, t, 16),
      Text("☆どの案内", "☆ Which guide would you like?", 352, 80, t, 224),
      Text("青森", "Aomori", 272, 96, t, 32),
      Text("下記の番号", "Please choose a number from the list below", 368, 96, t, 208),
      Text("１．経路案内", "1. Route guide", 384, 112, t),
      Text("２．名所案内", "2. Famous sights guide", 384, 128, t),
      Text("05秋田", "05 Akita", 184, 160, t, 48),
      Text("03岩手", "03 Iwate", 256, 160, t, 48),
      Text("３．名物案内", "3. Local specialties guide", 384, 160, t),
      Text("06山形", "06 Yamagata", 184, 240, t, 48),
      Text("04宮城", "04 Miyagi", 256, 240, t, 48),
  };
  // With every text marked as stayed, step 24 has nothing new to say, and the shared tables have
  // no summary for it. No cue follows, yet its change at 16 still ends the last one.
  std::vector<CapturedText> kept = texts;
  for (CapturedText& k : kept) k.stayed = true;
  const auto cues = SubtitleCues({Step(23, 11, texts, t), Step(24, 16, kept, 16)}, 20, Tables());
  ExpectReadable(cues);
  ASSERT_GE(cues.size(), 3u);
  EXPECT_DOUBLE_EQ(cues.front().start, t) << "from the moment it is drawn";
  EXPECT_DOUBLE_EQ(cues.back().end, 16) << "until the screen changes";
  std::string all;
  // Joining the cues checks the order and the line breaks without fixing which lines share a cue.
  for (const Cue& c : cues) all += c.text + "\n";
  // Labels are read by rows, then left to right. A number and the name below it join into one
  // label, as "02" and "Aomori" do, and no-break spaces keep a label from being split across
  // lines.
  EXPECT_EQ(all,
            "☆ Which guide would you like?\nPlease choose a number from the list below\n"
            "1. Route guide\n2. Famous sights guide\n3. Local specialties guide\n"
            "01\u00A0Hokkaido\u00A0→\u00A0(Hakodate), 02\u00A0Aomori,\n"
            "05\u00A0Akita, 03\u00A0Iwate, 06\u00A0Yamagata, 04\u00A0Miyagi\n");
  // The longer cue stays the longer.
  EXPECT_GT(cues[0].end - cues[0].start, cues[1].end - cues[1].start);
}

TEST(SubtitleCues, TextsDrawnLaterComeWhenDrawnAndABrokenSentenceIsReadWhole) {
  const std::vector<CapturedText> texts = {
      Text("☆☆いつも", "☆☆ Thank you for your continued patronage of QZ. ☆☆", 80, 64, 2.0, 496),
      Text("実行キー", "Press the Execute key to finish.", 48, 272, 8.0, 176),
      Text("☆左図から", "☆ Choose a prefecture code from the map at left", 352, 300, 2.0, 208),
      Text("入力して", "and enter it", 368, 316, 2.0),
  };
  // The texts are given out of time order. The Execute line stands above the prefecture sentence
  // on the screen but is drawn at 8, so it comes last.
  const auto cues = SubtitleCues({Step(27, 8.1, texts, 1.9)}, 13, Tables());
  ExpectReadable(cues);
  ASSERT_EQ(cues.size(), 3u);
  EXPECT_EQ(cues[0].text, "☆☆ Thank you for your continued patronage\nof QZ. ☆☆");
  EXPECT_EQ(cues[1].text, "☆ Choose a prefecture code from the map at\nleft and enter it");
  EXPECT_EQ(cues[2].text, "Press the Execute key to finish.");
  // The start is the moment the text was drawn, not the screen change at 1.9.
  EXPECT_DOUBLE_EQ(cues[0].start, 2.0);
  EXPECT_DOUBLE_EQ(cues[2].start, 8.0);
  EXPECT_DOUBLE_EQ(cues[2].end, 13);
}

TEST(SubtitleCues, ALongSummaryIsSaidTwoLinesAtATime) {
  const EnglishTables tables("",
                             "1\tBlank\tBlack curtains close in over the title from both sides, "
                             "leaving the screen blank before the next slide begins.\n");
  // The step has no texts, so its summary is used. It is too long for one cue, and the two parts
  // together fill the time from the change at 1 to the end at 11.
  const auto cues = SubtitleCues({Step(1, 5, {}, 1)}, 11, tables);
  ExpectReadable(cues);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_DOUBLE_EQ(cues[0].start, 1);
  EXPECT_DOUBLE_EQ(cues[1].end, 11);
}

TEST(TextCapture, EachTextKeepsTheMomentItWasFirstDrawnAndTextsTranslatedTogetherAreOne) {
  const EnglishTables tables(
      "1\tNEXT + SYSTEM\tThe next system.\n1\tNEXT\tnext\n1\tSYSTEM\tsystem\n1\tHELLO\tHi.\n", "");
  TextCapture capture(tables);
  machine::Machine machine;
  const auto print = [&](int row, std::string_view text) {
    machine.text.locate(row, 1, false);
    machine.text.print(text);
  };
  print(3, "NEXT");
  // A text first seen in this call is dated to the start of the interval, here 1.
  capture.timePassed(1, 2, machine);
  print(4, "SYSTEM");
  print(6, "HEL");
  capture.timePassed(2, 3, machine);
  print(6, "HELLO");  // grows where it began: still drawn at 2
  capture.timePassed(3, 4, machine);
  // Beginning a step records the texts then on the screen; what is still there at the next one is
  // marked as stayed.
  capture.stepBegun({1, runtime::StepKind::Pause, 0, {}, 1, 1, 1}, machine);
  print(8, "HELLO");
  capture.timePassed(4, 5, machine);
  capture.stepBegun({2, runtime::StepKind::Pause, 0, {}, 1, 2, 2}, machine);

  ASSERT_EQ(capture.steps().size(), 2u);
  const auto& first = capture.steps()[0].texts;
  ASSERT_EQ(first.size(), 2u);
  // The row with "+" joins texts on neighbouring rows and wins over the separate rows for NEXT and
  // SYSTEM. The joined text takes the earlier time, 1, though SYSTEM was drawn at 2.
  EXPECT_EQ(first[0].ja, "NEXT SYSTEM");
  EXPECT_EQ(first[0].en, "The next system.");
  EXPECT_DOUBLE_EQ(first[0].drawnAt, 1);
  EXPECT_EQ(first[1].ja, "HELLO");
  EXPECT_DOUBLE_EQ(first[1].drawnAt, 2);
  const auto& second = capture.steps()[1].texts;
  // The joined pair, the HELLO that stayed on row 6 and the new one on row 8.
  ASSERT_EQ(second.size(), 3u);
  EXPECT_DOUBLE_EQ(second[1].drawnAt, 2) << "it stayed";
  EXPECT_TRUE(second[1].stayed);
  EXPECT_FALSE(second[2].stayed);
  EXPECT_DOUBLE_EQ(second[2].drawnAt, 4) << "the same text in another place is drawn anew";
  EXPECT_DOUBLE_EQ(capture.steps()[1].changedAt, 4);
}

TEST(EnglishLookup, TheLatestLineNotAfterTheStepAndThePlaceholders) {
  // The first row is a comment. The rows are not in step order, and a text is matched whole: a
  // trailing space is enough to miss.
  const EnglishTables tables(
      "# step\tja\ten\n"
      "3\t駅\tstation (3)\n"
      "10\t駅\tstation (10)\n"
      "5\t{clock}\tclock {clock}\n"
      "7\t日付 {date} まで\tuntil {date}\n"
      "7\t{date}{date}\ttwice {date}\n"
      "7\tDATE:{date}\tDATE: {date in words}\n",
      "");
  const struct {
    int step;
    const char* ja;
    std::optional<std::string> en;
  } cases[] = {
      {1, "駅", "station (3)"},  // no line before the step: the first there is
      {9, "駅", "station (3)"},
      {10, "駅", "station (10)"},
      {20, "駅", "station (10)"},
      {7, "駅 ", std::nullopt},
      {7, "0.05", "clock 0.05"},
      {7, "99.59", "clock 99.59"},
      {7, "123.45", std::nullopt},
      {7, "1.2", std::nullopt},
      {7, "1:05", std::nullopt},
      {7, "日付 91/04/15 まで", "until 91/04/15"},
      {7, "91/04/1591/04/15", "twice 91/04/15"},
      {7, "日付 91/4/15 まで", std::nullopt},
      {7, "91-04-15", std::nullopt},
      {7, "DATE:24/05/06", "DATE: 6 May 2024"},
      {7, "DATE:91/04/15", "DATE: 15 April 1991"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tables.english(c.step, c.ja), c.en) << "step " << c.step << ": " << c.ja;
}

}  // namespace
}  // namespace qz::frontends
