// The closing screen, run headless: the texts and pictures cell by cell, the cell
// pause, and the chimes as notes and as sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/shared_values.h"
#include "platform/runtime/host.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/services.h"
#include "frontends/observers/wav_writer.h"
#include "slides/slides.h"
#include "slides/sound_reading.h"
#include "slides/text_screen.h"
#include "support/test_runtime.h"

namespace qz::program::slides {
namespace {

using test::Rows;
using test::Screen;

// The train (rows 8-13 from column 7) and the logo (rows 20-24 from column 45) show
// as their own letters in reverse video; "大阪" turns four white cells blue.
// clang-format off
const Screen kClosing{
    Rows{
      "",
      "",
      "",
      "",
      "          ☆☆　いつもＱＺをご利用いただき、ありがとうございます。　☆☆",
      "",
      "",
      "        大阪",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "      実行キーで終了します。                PRESENTED BY",
      "",
      "                                                  ﾛﾛ [MNT:]",
      "",
      "",
      "",
      "                                                                      ｄａｖ",
    },
    Rows{
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "......WWBBBBWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWRRRR",
      "......WW..WW..WW..WW..WW..WW..WW..WW..WW..WW..WW..WW..WW..WW..WWWWWWWW",
      "......WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWYYWWCC",
      "......WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWCC",
      "......BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
      "......RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
      "",
      "",
      "",
      "",
      "............................................gggggggggggg",
      "",
      "............................................GGGGG.ggggggggg..GG",
      "...............................................G..G.GGGG.GG..GG..GG",
      ".............................................GGGGGGG.GG..G...GGGG",
      "............................................G..G..G.GG..GGG.GG",
      ".............................................GG..GG....GG.GG.GGGGGG...gggggg",
    },
    Rows{
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "                            __",
      "                            L_|",
      "",
      "",
      "",
      "",
      "",
      "",
    },
};
// clang-format on

constexpr double kChimeHigh = 2038;
constexpr double kChimeLow = 1202;
constexpr double kChimeNote = 3.64 / 18.2;  // seconds
constexpr int kPictureRows = 11;            // six of the train, five of the logo

// The picture rows on the screen, in drawing order.
constexpr std::array<int, kPictureRows> kPictureScreenRows{8,  9,  10, 11, 12, 13,
                                                           20, 21, 22, 23, 24};

int ReverseCells(const machine::TextPlane& text, int row) {
  int n = 0;
  for (const char c : test::RowColours(text, row)) n += c >= 'A' && c <= 'Z';
  return n;
}

class ClosingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program::driver::FillPictureTables();
    program::shared::delayFactor = program::shared::kDefaultDelayFactor;
  }
};

TEST_F(ClosingScreenTest, ShowsTextsPicturesAndKeyFrame) {
  std::vector<machine::TextPlane> pauses;
  test::TestSettings settings = test::DefaultSettings();
  settings.onStep = [&](const runtime::StepInfo&, const machine::Machine& machine) {
    pauses.push_back(machine.text);
  };
  test::TestRuntime t(std::move(settings));
  ASSERT_EQ(t.runtime().run(ClosingScreen), 0);
  ASSERT_EQ(pauses.size(), 1u);
  test::ExpectScreen(pauses[0], kClosing);
  EXPECT_EQ(t.machine().text.colourCode(), 7);
}

// One cell for each colour letter, in its reverse colour; the cursor then stands
// at column 1 of the next row.
TEST_F(ClosingScreenTest, PictureCellOfEachColourLetter) {
  struct Case {
    std::string letter;
    int colour;
  };
  const Case cases[] = {{"B", 9}, {"R", 12}, {"M", 13}, {"G", 10}, {"C", 11}, {"Y", 14}, {"W", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE("letter " + c.letter);
    test::TestRuntime t;
    ASSERT_EQ(t.runtime().run([&] {
      runtime::Locate(24, 40);
      DrawPictureCell(c.letter);
    }),
              0);
    const auto& text = t.machine().text;
    EXPECT_EQ(text.code(24, 40), ' ');
    EXPECT_EQ(test::RowColours(text, 24), std::string(39, '.') + c.letter);
    EXPECT_EQ(text.colourCode(), c.colour);
    // Row 24's line break reaches row 25 without scrolling.
    EXPECT_EQ(text.cursor().row, 25);
    EXPECT_EQ(text.cursor().column, 1);
  }
}

TEST_F(ClosingScreenTest, OtherCharactersDrawNothingAndCostNoTime) {
  for (const std::string letter : {" ", "", "b", "w", "X", "BB", "\x82\x61" /* Ｂ */}) {
    SCOPED_TRACE("letter \"" + letter + "\"");
    test::TestRuntime t;
    std::uint64_t before = 0;
    ASSERT_EQ(t.runtime().run([&] {
      runtime::SetTextColour(3);
      runtime::Locate(10, 40);
      before = t.machine().text.version();
      DrawPictureCell(letter);
    }),
              0);
    const auto& text = t.machine().text;
    EXPECT_EQ(text.version(), before);
    EXPECT_EQ(text.colourCode(), 3);
    EXPECT_EQ(text.cursor().row, 10);
    EXPECT_EQ(text.cursor().column, 40);
    EXPECT_EQ(t.now(), 0.0);
  }
}

// The cell pause grows with the delay factor (in 32 bits: the largest factor
// still waits) and vanishes at 0 and below.
TEST_F(ClosingScreenTest, CellPauseIsProportionalToTheDelayFactor) {
  const auto pause = [](std::int16_t factor) {
    program::shared::delayFactor = factor;
    test::TestRuntime t;
    EXPECT_EQ(t.runtime().run([] { DrawPictureCell("W"); }), 0);
    return t.now();
  };
  const double ten = pause(10);
  ASSERT_GT(ten, 0.0);
  EXPECT_NEAR(pause(1), ten / 10, 1e-9);
  EXPECT_NEAR(pause(20), ten * 2, 1e-9);
  EXPECT_NEAR(pause(32767), ten * 3276.7, 1e-6);
  for (const std::int16_t factor : {0, -1, -32768}) EXPECT_EQ(pause(factor), 0.0) << factor;
}

TEST_F(ClosingScreenTest, RowChimeIsTheHighNoteThenTheLowOne) {
  test::TestRuntime t;
  double returnedAt = -1;
  ASSERT_EQ(t.runtime().run([&] {
    RowChime();
    returnedAt = runtime::Runtime::current().now();
  }),
            0);
  const auto& notes = t.notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].frequency, kChimeHigh);
  EXPECT_EQ(notes[1].frequency, kChimeLow);
  EXPECT_NEAR(notes[0].start, 0.0, 1e-9);
  EXPECT_NEAR(notes[0].duration, kChimeNote, 1e-6);
  EXPECT_NEAR(notes[1].start, kChimeNote, 1e-6);
  EXPECT_NEAR(notes[1].duration, kChimeNote, 1e-6);
  // It returns while the low note sounds.
  EXPECT_NEAR(returnedAt, kChimeNote, 1e-6);
}

// A front end that looks at the screen whenever a note starts.
class NoteWatchingHost final : public runtime::Host {
 public:
  explicit NoteWatchingHost(const machine::Machine& machine) : machine_(machine) {}
  double now() const override { return now_; }
  bool emulated() const override { return true; }
  void advance(double until, bool) override { now_ = std::max(now_, until); }
  void playNote(const machine::Note& note) override {
    if (note.frequency == kChimeHigh) atChimes.push_back(machine_.text);
  }
  std::vector<machine::TextPlane> atChimes;

 private:
  const machine::Machine& machine_;
  double now_ = 0;
};

// Each chime comes when its picture row is complete and before the next one begins.
TEST_F(ClosingScreenTest, ChimeFollowsEveryPictureRow) {
  std::vector<int> finalCells;
  for (const int row : kPictureScreenRows) {
    int n = 0;
    for (const char c : kClosing.colours[static_cast<std::size_t>(row - 1)])
      n += c >= 'A' && c <= 'Z';
    finalCells.push_back(n);
  }
  machine::Machine machine;
  NoteWatchingHost host(machine);
  runtime::Runtime runtime(machine, host, test::DefaultSettings());
  frontends::AutoplaySource autoplay(0, {});
  runtime.addSource(autoplay);
  ASSERT_EQ(runtime.run(ClosingScreen), 0);
  ASSERT_EQ(host.atChimes.size(), static_cast<std::size_t>(kPictureRows));
  for (int chime = 0; chime < kPictureRows; ++chime) {
    SCOPED_TRACE("chime " + std::to_string(chime + 1));
    for (int r = 0; r < kPictureRows; ++r) {
      const int expected = r <= chime ? finalCells[static_cast<std::size_t>(r)] : 0;
      EXPECT_EQ(ReverseCells(host.atChimes[static_cast<std::size_t>(chime)],
                             kPictureScreenRows[static_cast<std::size_t>(r)]),
                expected)
          << "screen row " << kPictureScreenRows[static_cast<std::size_t>(r)];
    }
  }
}

struct ClosingRun {
  std::vector<machine::Note> tones;  // the chimes' notes
  std::vector<machine::Note> beeps;
  double pauseAt = 0;  // when the pause prompt began
};

ClosingRun RunClosing(std::int16_t factor,
                      test::TestSettings settings = test::DefaultSettings()) {
  program::shared::delayFactor = factor;
  ClosingRun result;
  settings.onStep = [&](const runtime::StepInfo&, const machine::Machine&) {
    if (result.pauseAt == 0) result.pauseAt = runtime::Runtime::current().now();
  };
  test::TestRuntime t(std::move(settings));
  EXPECT_EQ(t.runtime().run(ClosingScreen), 0);
  for (const machine::Note& note : t.notes())
    (note.frequency == machine::kBeepFrequency ? result.beeps : result.tones).push_back(note);
  return result;
}

// Whatever the delay factor, eleven chimes of two 0.2 s notes, one after the other,
// so every picture row takes at least the high note's 0.2 s.
TEST_F(ClosingScreenTest, ElevenChimesAtEveryDelayFactor) {
  for (const std::int16_t factor : {10, 0, -5}) {
    SCOPED_TRACE("delay factor " + std::to_string(factor));
    const ClosingRun run = RunClosing(factor);
    ASSERT_EQ(run.tones.size(), 2u * kPictureRows);
    for (std::size_t i = 0; i < run.tones.size(); ++i) {
      EXPECT_EQ(run.tones[i].frequency, i % 2 == 0 ? kChimeHigh : kChimeLow) << i;
      EXPECT_NEAR(run.tones[i].duration, kChimeNote, 1e-6) << i;
      if (i > 0) {
        const machine::Note& before = run.tones[i - 1];
        EXPECT_GE(run.tones[i].start, before.start + before.duration - 1e-9) << i;
      }
      // The low note follows its high note at once.
      if (i % 2 == 1) {
        EXPECT_NEAR(run.tones[i].start, run.tones[i - 1].start + kChimeNote, 1e-6);
      }
    }
    EXPECT_EQ(run.beeps.size(), 1u);  // the pause prompt's
  }
}

// Without cell pauses the pictures cost no time: the chimes alone pace the screen,
// the first at once and every other note when the one before it ends.
TEST_F(ClosingScreenTest, NoCellPausesAtDelayFactorZeroOrBelow) {
  for (const std::int16_t factor : {0, -5}) {
    SCOPED_TRACE("delay factor " + std::to_string(factor));
    const ClosingRun run = RunClosing(factor);
    ASSERT_EQ(run.tones.size(), 2u * kPictureRows);
    for (std::size_t i = 0; i < run.tones.size(); ++i)
      EXPECT_NEAR(run.tones[i].start, static_cast<double>(i) * kChimeNote, 1e-6) << i;
    // The prompt follows the last chime at once.
    EXPECT_LT(run.pauseAt - run.tones.back().start, 0.1);
  }
  EXPECT_GT(RunClosing(1).tones.at(0).start, 0.0);
}

TEST_F(ClosingScreenTest, RecordingHoldsElevenChimesThenTheBeep) {
  const auto wav = std::filesystem::path(::testing::TempDir()) / "closing_screen_test.wav";
  test::TestSettings settings = test::DefaultSettings();
  settings.wavPath = wav;
  settings.autoplay = 0.5;  // the prompt's beep apart from the last chime
  RunClosing(program::shared::kDefaultDelayFactor, std::move(settings));
  const std::vector<test::Sound> sounds = test::SoundsIn(test::ReadWav(wav));
  std::filesystem::remove(wav);

  ASSERT_EQ(sounds.size(), 2u * kPictureRows + 1);
  for (std::size_t i = 0; i < 2 * kPictureRows; ++i) {
    SCOPED_TRACE("note " + std::to_string(i + 1));
    EXPECT_NEAR(sounds[i].frequency, i % 2 == 0 ? kChimeHigh : kChimeLow, 2.0);
    EXPECT_NEAR(sounds[i].seconds, kChimeNote, 0.005);
  }
  EXPECT_NEAR(sounds.back().frequency, machine::kBeepFrequency, 2.0);
  EXPECT_NEAR(sounds.back().seconds, machine::kBeepSeconds, 0.005);
}

}  // namespace
}  // namespace qz::program::slides
