// The whole presentation run headless as a user would, twice round (No at the first
// quit question, Yes at the second): the demonstration and closing screens in each
// pass and the chimes in the recording. (How fast a pass runs is a benchmark's
// business: bench/qz_bench.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/common/beeper_wave.h"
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

// The recording is what the window plays: at the level of --volume's law, and silent
// (its length kept) with --mute.
TEST(PresentationCycle, TheRecordingFollowsVolumeAndMute) {
  const auto record = [](const std::string& option) {
    const auto wav = std::filesystem::path(::testing::TempDir()) / "presentation_cycle_level.wav";
    const auto run =
        test::RunProgram({.args = {"--autoplay=0", "--passes=1", "--wav=" + wav.string(), option},
                          .script = "",
                          .env = {}});
    EXPECT_EQ(run.status, 0) << run.err;
    auto samples = test::ReadWav(wav);
    std::filesystem::remove(wav);
    return samples;
  };
  const auto peak = [](const std::vector<std::int16_t>& s) {
    int p = 0;
    for (const std::int16_t v : s) p = std::max(p, std::abs(int{v}));
    return p;
  };
  const auto full = record("--volume=100");
  ASSERT_FALSE(full.empty());
  for (const int volume : {100, 50, 10, 1}) {
    const auto s = volume == 100 ? full : record("--volume=" + std::to_string(volume));
    EXPECT_EQ(s.size(), full.size()) << volume;
    EXPECT_NEAR(peak(s), 32767 * frontends::BeeperLevel(volume), 1) << volume;
  }
  for (const std::string silent : {"--mute", "--volume=0"}) {
    const auto s = record(silent);
    EXPECT_EQ(s.size(), full.size()) << silent;
    EXPECT_EQ(peak(s), 0) << silent;
  }
}

}  // namespace
}  // namespace qz
