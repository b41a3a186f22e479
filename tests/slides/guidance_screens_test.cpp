// The simulated guidance screens, run headless: the screens at every pause prompt
// held against what they must show cell by cell, and the typing of the answers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/shared_values.h"
#include "frontends/common/emulated_host.h"
#include "platform/runtime/host.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"
#include "slides/slides.h"
#include "slides/text_screen.h"
#include "support/test_runtime.h"

namespace qz::program::slides {
namespace {

using test::Rows;
using test::Screen;

// clang-format off
const Screen kLanguageChoice{
    Rows{
      "",
      "                   ☆　QZ　観　光　案　内　シ　ス　テ　ム　☆",
      "",
      "                         SIGHTSEEING GUIDANCE    SYSTEM",
      "",
      "                                                                DATE:91/04/15",
      "",
      "                    ☆観光案内は、日本語、それとも英語により",
      "                      表示しますか？",
      "",
      "                      WHICH DO YOU CHOOSE,JAPANESE OR ENGLISH?",
      "",
      "                          １：日本語 ／ JAPANESE",
      "",
      "                          ２：英語   ／ ENGLISH",
      "",
      "                      どちらかを選んで下さい。",
      "                      PLEASE CHOOSE BETWEEN THESE TWO.  1",
      "",
      "",
      "                            メッセージ",
      "",
      "",
      "",
    },
    Rows{
      "",
      "...................gggggggggggggggggggggggggggggggggggggggggg",
      "",
      ".........................yyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
      "",
      "",
      "",
      "....................cccccccccccccccccccccccccccccccccccccccc",
      "......................cccccccccccccc",
      "",
      "......................bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
      "",
      "..........................cccccccccc....bbbbbbbb",
      "",
      "..........................cccccccc......bbbbbbb",
      "",
      "......................cccccccccccccccccccccccc",
      "......................bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
      "",
      "",
      "",
      "",
      "",
      "",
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
      "                                                       __",
      "                                                       L_|",
      "",
      "",
      "                             _______________________",
      "                             |                      |",
      "                             |                      |",
      "                             L______________________|",
    },
};

// The menu as it stands with both answers typed; the two earlier states are made from copies of
// it, so an edit here reaches all three checks. Index 0 of a Rows list is screen row 1, and a
// full-width character is one character here but two cells on the screen. For the answer 10 at
// index 14, that is 46 blanks, seven characters of two cells and 14 blanks, 74 cells, so it starts
// at row 15, column 75, as kAnswers has it.
const Screen kGuidanceMenu{
    Rows{
      "",
      "          01北海道→                                QZ観光案内システム",
      "            (函館)",
      "                                                         ｸﾞﾙｰﾌﾟ名：みなとrivid",
      "",
      "                                  02        ☆どの案内が知りたいですか？",
      "                                  青森        下記の番号から選んで下さい  2",
      "                                                １．経路案内",
      "                                                ２．名所案内",
      "  その他                                        ３．名物案内",
      "  09東京               05秋田   03岩手          ４．宿　案内",
      "  10大阪                                        ５．祭り案内",
      "",
      "                                            ☆左図から県コードを選択し",
      "                                              入力して下さい              10",
      "                       06山形   04宮城",
      "",
      "",
      "",
      "                                                  メッセージ",
      "              08新潟         07福島",
      "",
      "",
      "",
    },
    Rows{
      "",
      "..........cccccccccc.CCCCCCCCCCCCCCC................bbbbbbbbbbbbbbbbbb",
      "............cccccc...CCCCCCCCCCCCCCC",
      ".....................CCCCC...............................ggggggggggGGGGGGggggg",
      "..............................BBBBBBBBBB",
      ".....................BBBBB.......BBBBBBB",
      ".....................BBBBBBBBBBBBBBBBBBB",
      ".....................BBBBBBBBBBBBBBBBBBB........yyyyyyyyyyyy",
      ".....................YYYYYYYYYMMMMMMMMMM........cccccccccccc",
      ".....................YYYYYYYYYMMMMMMMMMM........gggggggggggg",
      "..mmmmmm.............YYYYYYYYYMMMMMMMMMM........bbbbbbbbbbbb",
      "..rrrrrr.............YYYYYYYYYMMMMMMMMMM........mmmmmmmmmmmm",
      ".....................YYYYYYYYYMMMMMMMMMM",
      ".....................RRRRRRRRRGGGGGGGGG",
      ".....................RRRRRRRRRGGGGGGGGG",
      ".....................RRRRRRRRRGGGGGGGGG",
      ".....................RRRRRRRRRGGGGGGGGG",
      "..........BB.........BBBBRRRRRGGGGGGGGG",
      ".........BB......BBBBBBBBYYYYYYYYYYYYYYY",
      ".............BBBBBBBBBBBBYYYYYYYYYYYYYYY",
      "....BBBBBBBBBBBBBBBBBBBBBYYYYYYYYYYYYYYY",
      "....BBBBBBBBBBBBBBBBBBBBBYYYYYYYYYYYYYYY",
      "....BBBBBBBBBBBBBBBBBBBBBYYYYYYYYYYYYYYY",
      "",
    },
    Rows{
      "",
      "",
      "",
      "",
      "",
      "                                                                         __",
      "                                                                         L_|",
      "",
      "",
      "",
      "",
      "",
      "",
      "                                                                         ___",
      "                                                                         L__|",
      "",
      "",
      "",
      "",
      "                                                 _______________________",
      "                                                 |                      |",
      "                                                 |                      |",
      "                                                 L______________________|",
      "",
    },
};
// clang-format on

// The language choice before its answer: no "1" in the box yet.
Screen LanguageChoiceBeforeAnswer() {
  // Only row 18 (index 17) differs from the finished screen. The box marks on rows 17 and 18 stay,
  // because the empty box is already drawn when the prompt waits, and the colour row needs no
  // change since it ends before column 57, where the answer goes.
  Screen s = kLanguageChoice;
  s.text[17] = "                      PLEASE CHOOSE BETWEEN THESE TWO.";
  return s;
}

// The guidance menu before the answer "2": no prefecture-code prompt, no box for it.
Screen GuidanceMenuBeforeFirstAnswer() {
  // Rows 14 and 15 lose their text and box, but their colour rows stay: those letters belong to
  // the map on the left, which is complete before the first answer. The box on rows 6 and 7 stays
  // too, still empty.
  Screen s = kGuidanceMenu;
  s.text[6] = "                                  青森        下記の番号から選んで下さい";
  s.text[13] = "";
  s.text[14] = "";
  s.marks[13] = "";
  s.marks[14] = "";
  return s;
}

// After "2", before "10".
Screen GuidanceMenuBeforeSecondAnswer() {
  // Row 7 keeps its "2" here, and the second box is already drawn around blank cells, so just the
  // "10" on row 15 goes.
  Screen s = kGuidanceMenu;
  s.text[14] = "                                              入力して下さい";
  return s;
}

// Shared base for the tests that look at the pauses and, through AnswerTypingTest, for those that
// measure the cursor and the waits.
class GuidanceScreensTest : public ::testing::Test {
 protected:
  // The label is a global that outlives a test, and one test below leaves another value in it.
  // Setting it before each test keeps the DATE:91/04/15 in kLanguageChoice valid in whatever order
  // the tests run.
  void SetUp() override { program::shared::dateLabel = "91/04/15"; }

  // The text plane at every pause prompt, as it stands while the prompt waits.
  std::vector<machine::TextPlane> PausesOf(const std::function<void()>& program,
                                           int* textColourAtEnd = nullptr,
                                           bool* cursorShownAtEnd = nullptr) {
    // Declared before the runtime, since the step callback writes into it by reference and so must
    // not outlive it.
    std::vector<machine::TextPlane> pauses;
    test::TestSettings settings = test::DefaultSettings();
    // The callback has to be in the settings before they are moved into the runtime. Each pause
    // stores a copy of the text plane, so drawing that follows cannot alter what was captured;
    // steps of other kinds are passed over.
    settings.onStep = [&](const runtime::StepInfo& info, const machine::Machine& machine) {
      if (info.kind == runtime::StepKind::Pause) pauses.push_back(machine.text);
    };
    test::TestRuntime t(std::move(settings));
    EXPECT_EQ(t.runtime().run(program), 0);
    // Both outputs are optional and are read once the program has returned, so they describe the
    // state it leaves behind, not the one at the last pause.
    if (textColourAtEnd) *textColourAtEnd = t.machine().text.colourCode();
    if (cursorShownAtEnd) *cursorShownAtEnd = t.machine().text.cursor().visible;
    return pauses;
  }
};

TEST_F(GuidanceScreensTest, LanguageChoiceShowsItsTableThenTypesTheAnswer) {
  // Start values opposite to the expected 7 and false, so the checks at the end hold only if
  // PausesOf really wrote the results.
  int colour = -1;
  bool cursorShown = true;
  const auto pauses = PausesOf(LanguageChoiceScreen, &colour, &cursorShown);
  // A fatal check, because the blocks below index the vector directly.
  ASSERT_EQ(pauses.size(), 2u);  // before the answer, after it
  {
    SCOPED_TRACE("before the answer");
    test::ExpectScreen(pauses[0], LanguageChoiceBeforeAnswer());
  }
  {
    SCOPED_TRACE("after the answer");
    test::ExpectScreen(pauses[1], kLanguageChoice);
  }
  EXPECT_EQ(colour, 7);
  EXPECT_FALSE(cursorShown);
}

TEST_F(GuidanceScreensTest, GuidanceMenuShowsMapAndMenuThenBothAnswers) {
  int colour = -1;
  bool cursorShown = true;
  const auto pauses = PausesOf(GuidanceMenuScreen, &colour, &cursorShown);
  // Two answers give three pauses: the state after "2" is also the state before "10", so one
  // capture serves for both.
  ASSERT_EQ(pauses.size(), 3u);  // before "2", before "10", after "10"
  {
    SCOPED_TRACE("before the first answer");
    test::ExpectScreen(pauses[0], GuidanceMenuBeforeFirstAnswer());
  }
  {
    SCOPED_TRACE("before the second answer");
    test::ExpectScreen(pauses[1], GuidanceMenuBeforeSecondAnswer());
  }
  {
    SCOPED_TRACE("after the second answer");
    test::ExpectScreen(pauses[2], kGuidanceMenu);
  }
  EXPECT_EQ(colour, 7);
  EXPECT_FALSE(cursorShown);
}

// The label is the one that start-up made, read when the screen is drawn.
TEST_F(GuidanceScreensTest, DateLabelStandsOnRowSixAtColumnSeventy) {
  // A second label shows that the text comes from the shared value and is not fixed in the screen.
  for (const std::string label : {"91/04/15", "00/01/01"}) {
    program::shared::dateLabel = label;
    const auto pauses = PausesOf(LanguageChoiceScreen);
    ASSERT_FALSE(pauses.empty());
    // 64 blanks put the D of "DATE:" at column 65; its five characters fill columns 65 to 69, so
    // the label itself starts at 70.
    EXPECT_EQ(test::RowText(pauses.back(), 6), std::string(64, ' ') + "DATE:" + label);
  }
}

// A front end that notes, for every stretch of time that passes, where the cursor
// was and what the screen held; it can also press a key while the cursor shows.
class RecordingHost final : public runtime::Host {
 public:
  // The state that held from one time to the next. The stretches adjoin, each starting where the
  // one before ended, so summing their lengths gives the time a state lasted.
  struct Stretch {
    double from, until;
    machine::Cursor cursor;
    machine::TextPlane text;
  };

  // Keeps a reference, so the machine must outlive the host.
  explicit RecordingHost(machine::Machine& machine) : machine_(machine) {}
  double now() const override { return now_; }
  bool emulated() const override { return true; }
  void advance(double until, bool /*wakeOnInput*/) override {
    // A call that moves no time forward leaves no stretch and presses no key, so time never runs
    // backwards and no recorded stretch is empty.
    if (until <= now_) return;
    // Recorded before the key is pushed and before the clock moves: the program is waiting in this
    // call, so cursor and text are what the screen shows for the whole stretch.
    stretches.push_back({now_, until, machine_.text.cursor(), machine_.text});
    // The key arrives in the stretch just recorded, and the clock still goes on to its end, so a
    // wait cut short by a key measures a little more than zero.
    if (pressKeyWhileCursorShows && machine_.text.cursor().visible) machine_.keys.push("a");
    now_ = until;
  }

  // Has to be set before the run starts, as each advance reads it.
  bool pressKeyWhileCursorShows = false;
  std::vector<Stretch> stretches;

 private:
  machine::Machine& machine_;
  double now_ = 0;
};

struct Answer {
  int row, column;
  std::string text;
};
// In the order the two screens ask for them, the language choice first and then the menu's two.
// Row and column count from 1 and name the first cell, so "10" fills columns 75 and 76 of row 15.
const std::vector<Answer> kAnswers = {{18, 57, "1"}, {7, 75, "2"}, {15, 75, "10"}};

// One stretch of time with the cursor shown, and the one with it hidden after it.
struct CursorSpell {
  double shown;  // seconds the cursor showed
  machine::Cursor at;
  std::string cellBefore;  // the answer cells while the cursor showed
  std::string cellAfter;   // and right after
  double hiddenAfter;      // seconds until the screen next changed
};

class AnswerTypingTest : public GuidanceScreensTest {
 protected:
  // Runs both screens on a recording host, then folds its stretches into one spell per showing of
  // the cursor. The machine is built first, then the host and the runtime that refer to it.
  std::vector<CursorSpell> Run(bool pressKey) {
    machine::Machine machine;
    RecordingHost host(machine);
    host.pressKeyWhileCursorShows = pressKey;
    runtime::Runtime runtime(machine, host, test::DefaultSettings());
    frontends::AutoplaySource autoplay(0, {});
    runtime.addSource(autoplay);
    EXPECT_EQ(runtime.run([] {
      LanguageChoiceScreen();
      GuidanceMenuScreen();
    }),
              0);
    // Read here because the machine is local to this function and gone when the test makes its
    // checks.
    keysLeft = machine.keys.size();

    std::vector<CursorSpell> spells;
    const auto& s = host.stretches;
    std::size_t answer = 0;
    // The inner loops move i as well, so one pass of this loop takes in a whole spell: the
    // stretches with the cursor shown, then those after it until the text changes.
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (!s[i].cursor.visible) continue;
      // Spells are matched to answers by order. Should the cursor show more often than there are
      // answers, the last one is used again instead of reading past the end, and the tests' size
      // check then reports the surplus.
      const Answer& a = kAnswers[std::min(answer, kAnswers.size() - 1)];
      const auto cells = [&](const machine::TextPlane& text) {
        std::string out;
        for (std::size_t c = 0; c < a.text.size(); ++c)
          out += static_cast<char>(text.code(a.row, a.column + static_cast<int>(c)));
        return out;
      };
      // The first stretch of the spell gives the position that the later ones must keep, and the
      // cells before the answer is printed.
      CursorSpell spell{0, s[i].cursor, cells(s[i].text), "", 0};
      for (; i < s.size() && s[i].cursor.visible; ++i) {
        spell.shown += s[i].until - s[i].from;
        EXPECT_EQ(s[i].cursor.row, spell.at.row);
        EXPECT_EQ(s[i].cursor.column, spell.at.column);
      }
      // If the recording ends with the cursor still shown, cellAfter stays empty and hiddenAfter
      // zero, which the tests then report.
      if (i < s.size()) {
        spell.cellAfter = cells(s[i].text);
        // The version stands in for comparing whole planes: as long as it is the same, the answer
        // is counted as still on an unchanged screen.
        const std::uint64_t version = s[i].text.version();
        for (; i < s.size() && s[i].text.version() == version; ++i)
          spell.hiddenAfter += s[i].until - s[i].from;
      }
      spells.push_back(spell);
      ++answer;
      // Makes up for the outer ++i, which would otherwise skip a stretch. With the cursor shown in
      // stretches 4 and 5 and the text unchanged through 8, i stops at 9, goes back to 8 and
      // resumes at 9.
      --i;
    }
    return spells;
  }
  std::size_t keysLeft = 0;
};

TEST_F(AnswerTypingTest, CursorShowsOnlyDuringTheFirstWaitOfEachAnswer) {
  const auto spells = Run(false);
  ASSERT_EQ(spells.size(), kAnswers.size());
  for (std::size_t i = 0; i < spells.size(); ++i) {
    SCOPED_TRACE("answer " + kAnswers[i].text);
    EXPECT_NEAR(spells[i].shown, 1.0, 1e-6);
    EXPECT_EQ(spells[i].at.row, kAnswers[i].row);
    EXPECT_EQ(spells[i].at.column, kAnswers[i].column);
    // As many blanks as the answer has characters, so for "10" both cells must still be empty
    // during the wait.
    EXPECT_EQ(spells[i].cellBefore, std::string(kAnswers[i].text.size(), ' '));
    EXPECT_EQ(spells[i].cellAfter, kAnswers[i].text);
    // The second wait with the answer shown (and the next prompt's first key poll).
    EXPECT_GE(spells[i].hiddenAfter, 1.0 - 1e-6);
    // The upper bound leaves 0.05 seconds for that key poll but would catch a third wait.
    EXPECT_LT(spells[i].hiddenAfter, 1.05);
  }
}

// The key ends the first wait, stays queued (so the second wait ends too) and is
// thrown away by the next prompt.
TEST_F(AnswerTypingTest, KeyDuringTheFirstWaitPrintsTheAnswerAtOnce) {
  const auto spells = Run(true);
  ASSERT_EQ(spells.size(), kAnswers.size());
  for (std::size_t i = 0; i < spells.size(); ++i) {
    SCOPED_TRACE("answer " + kAnswers[i].text);
    // Not zero, since the stretch in which the key is pressed counts in full; 0.1 is still far
    // below the one second of an undisturbed wait.
    EXPECT_LT(spells[i].shown, 0.1);
    EXPECT_EQ(spells[i].cellAfter, kAnswers[i].text);
    EXPECT_LT(spells[i].hiddenAfter, 0.1);
  }
  // Also covers the key pressed at the last answer, which would remain here if nothing took it
  // out.
  EXPECT_EQ(keysLeft, 0u);
}

}  // namespace
}  // namespace qz::program::slides
