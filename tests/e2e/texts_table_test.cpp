// The English tables of the presentation's texts: well formed, and complete for every
// phrase a pass puts on the text plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/screen_texts.h"
#include "platform/machine/text_plane.h"
#include "support/run_program.h"

namespace qz {
namespace {

using test::RunProgram;

constexpr int kSteps = 29;
constexpr int kPromptRow = 25;
constexpr int kClockColumn = 76;

std::string ReadAsset(const std::string& name) {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TableLine {
  int number = 0;  // in the file, from 1
  std::vector<std::string> fields;
};

// The lines that are not comments, split at every TAB.
std::vector<TableLine> ReadTable(const std::string& text) {
  std::vector<TableLine> lines;
  std::size_t at = 0;
  for (int number = 1; at < text.size(); ++number) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (line.starts_with('#')) continue;
    TableLine parsed{.number = number};
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string_view::npos; from = tab + 1)
      parsed.fields.emplace_back(line.substr(from, tab - from));
    parsed.fields.emplace_back(line.substr(from));
    lines.push_back(std::move(parsed));
  }
  return lines;
}

// 1 … 29, or 0 when the field is anything else.
int StepOf(const TableLine& line) {
  const std::string& field = line.fields.front();
  int step = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), step);
  if (error != std::errc{} || end != field.data() + field.size()) return 0;
  return step >= 1 && step <= kSteps ? step : 0;
}

bool IsUtf8(const std::string& s) {
  try {
    (void)nlohmann::json(s).dump();  // throws on a malformed sequence
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

bool HasOuterBlank(std::string_view s) {
  return !s.empty() && (s.front() == ' ' || s.back() == ' ');
}

TEST(TextsTable, EveryLineIsAStepAndTwoTexts) {
  for (const char* name : {"texts-en.tsv", "steps-en.tsv"}) {
    SCOPED_TRACE(name);
    const std::string text = ReadAsset(name);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_TRUE(IsUtf8(text));
    const auto lines = ReadTable(text);
    EXPECT_FALSE(lines.empty());
    for (const TableLine& line : lines) {
      SCOPED_TRACE("line " + std::to_string(line.number));
      ASSERT_EQ(line.fields.size(), 3u);
      EXPECT_NE(StepOf(line), 0) << line.fields[0];
      EXPECT_FALSE(line.fields[1].empty());
      // The English is read out as it stands: subtitles, notes.
      EXPECT_FALSE(line.fields[2].empty());
      EXPECT_FALSE(HasOuterBlank(line.fields[2])) << line.fields[2];
    }
  }
}

TEST(TextsTable, TheStepsTableHasEachStepOnceInOrder) {
  std::vector<int> steps;
  for (const TableLine& line : ReadTable(ReadAsset("steps-en.tsv"))) steps.push_back(StepOf(line));
  std::vector<int> expected;
  for (int step = 1; step <= kSteps; ++step) expected.push_back(step);
  EXPECT_EQ(steps, expected);
}

// The row's phrases as the export reads them, from the cells of the dump.
std::vector<frontends::Phrase> PhrasesOfRow(const nlohmann::json& step, int row) {
  const std::string codes = step["vram"][row - 1];
  std::vector<std::uint16_t> cells;
  for (std::size_t at = 0; at + 4 <= codes.size(); at += 4)
    cells.push_back(static_cast<std::uint16_t>(std::stoul(codes.substr(at, 4), nullptr, 16)));
  return frontends::PhrasesOfRow(cells);
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

TEST(TextsTable, EveryPhraseOfTheTextPlaneHasItsEnglish) {
  // A date whose label cannot be mistaken for any other figure on the screen.
  const auto run = RunProgram({.args = {"--autoplay=0", "--passes=1", "--date=1990-11-05"}});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.steps.size(), static_cast<std::size_t>(kSteps));

  std::vector<std::pair<int, std::string>> texts;  // STEP, JA
  for (const TableLine& line : ReadTable(ReadAsset("texts-en.tsv")))
    if (line.fields.size() == 3 && StepOf(line) != 0)
      texts.emplace_back(StepOf(line), line.fields[1]);
  const auto translated = [&](int step, const std::string& ja) {
    for (const auto& [from, text] : texts)
      if (text == ja && from <= step) return true;
    return false;
  };

  std::string missing;
  std::vector<std::string> seen;
  for (const auto& dump : run.steps) {
    const int step = dump["step"];
    for (int row = 1; row <= machine::kTextRows; ++row) {
      for (frontends::Phrase& phrase : PhrasesOfRow(dump, row)) {
        if (row == kPromptRow && phrase.column >= kClockColumn) phrase.text = "{clock}";
        ReplaceAll(phrase.text, "90/11/05", "{date}");
        if (!translated(step, phrase.text))
          missing += "\n  step " + std::to_string(step) + ", row " + std::to_string(row) + ": " +
                     phrase.text;
        seen.push_back(phrase.text);
      }
    }
  }
  EXPECT_TRUE(missing.empty()) << "phrases without a line in texts-en.tsv:" << missing;

  // The patterns and the blank rule took hold: else the check above proves little.
  for (const char* expected : {"{clock}", "DATE:{date}", "４．宿　案内", "Ready"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), expected), seen.end()) << expected;
}

}  // namespace
}  // namespace qz
