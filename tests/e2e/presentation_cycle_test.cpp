// The whole presentation run headless as a user would, twice round (No at the first
// quit question, Yes at the second): the demonstration and closing screens in each
// pass and the chimes in the recording. (How fast a pass runs is a benchmark's
// business: bench/qz_bench.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "slides/sound_reading.h"
#include "support/run_program.h"

namespace qz {
namespace {

enum class Screen { Other, Language, Guidance, Closing };

Screen ScreenOf(const nlohmann::json& step) {
  const auto row = [&](int r) { return std::string(step["text"][r - 1]); };
  if (row(2).find("☆　QZ　観　光") != std::string::npos) return Screen::Language;
  if (row(3).find("(函館)") != std::string::npos) return Screen::Guidance;
  if (row(5).find("いつもＱＺをご利用") != std::string::npos) return Screen::Closing;
  return Screen::Other;
}

// Single-byte cells of a dump's row as text.
std::string Cells(const nlohmann::json& step, int row, int c1, int c2) {
  const std::string hex = test::VramCells(step, row, c1, c2);
  std::string text;
  for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
    text += static_cast<char>(std::stoi(hex.substr(i, 4), nullptr, 16));
  return text;
}

TEST(PresentationCycle, TwoPassesShowTheirScreensAndChimes) {
  const auto wav = std::filesystem::path(::testing::TempDir()) / "presentation_cycle_test.wav";
  // Each prompt answered half a second in, so that its beep stands apart.
  const auto run = test::RunProgram(
      {.args = {"--autoplay=0.5", "--passes=2", "--wav=" + wav.string(), "--time=09:00:00"},
       .script = "",
       .env = {}});
  EXPECT_EQ(run.status, 0) << run.err;

  // Per pass: the language choice at its two prompts, the guidance menu at its three,
  // the closing screen at its one, each with its answers as far as they are typed.
  const auto quits = test::StepsOfKind(run, "quit");
  ASSERT_EQ(quits.size(), 2u);
  ASSERT_EQ(run.steps.back()["kind"], "quit");
  std::vector<std::vector<Screen>> passes(1);
  std::vector<std::string> answers;
  for (const auto& step : run.steps) {
    if (step["kind"] == "quit") {
      passes.emplace_back();
      continue;
    }
    const Screen screen = ScreenOf(step);
    if (screen == Screen::Other) continue;
    passes.back().push_back(screen);
    if (screen == Screen::Language) answers.push_back(Cells(step, 18, 57, 57));
    if (screen == Screen::Guidance)
      answers.push_back(Cells(step, 7, 75, 75) + Cells(step, 15, 75, 76));
  }
  passes.pop_back();
  using enum Screen;
  const std::vector<Screen> onePass{Language, Language, Guidance, Guidance, Guidance, Closing};
  EXPECT_EQ(passes, (std::vector<std::vector<Screen>>{onePass, onePass}));
  const std::vector<std::string> typed{" ", "1", "   ", "2  ", "210"};
  std::vector<std::string> bothPasses = typed;
  bothPasses.insert(bothPasses.end(), typed.begin(), typed.end());
  EXPECT_EQ(answers, bothPasses);

  // Eleven chimes a pass, high and low, then at the prompts nothing but beeps.
  const auto sounds = test::SoundsIn(test::ReadWav(wav));
  std::filesystem::remove(wav);
  int high = 0, low = 0, beeps = 0, other = 0;
  for (const auto& s : sounds) {
    if (std::abs(s.frequency - 2038) < 2 && std::abs(s.seconds - 0.2) < 0.005) {
      ++high;
    } else if (std::abs(s.frequency - 1202) < 2 && std::abs(s.seconds - 0.2) < 0.005) {
      ++low;
    } else if (std::abs(s.frequency - 2000) < 2 && std::abs(s.seconds - 0.1) < 0.005) {
      ++beeps;
    } else {
      ++other;
    }
  }
  EXPECT_EQ(high, 22);
  EXPECT_EQ(low, 22);
  EXPECT_EQ(beeps, static_cast<int>(run.steps.size()));  // one after every answer
  EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace qz
