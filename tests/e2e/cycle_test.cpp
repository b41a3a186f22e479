// The program run headless as a user would, read through its dumps.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace qz {
namespace {

using test::ProgramSetup;
using test::RunProgram;
using test::StepsOfKind;

// Pause prompts in one pass: measured once from a self-advancing run.
int PausesPerPass() {
  static const int count = [] {
    const auto run = RunProgram({.args = {"--autoplay=0", "--passes=1"}});
    return static_cast<int>(StepsOfKind(run, "pause").size());
  }();
  return count;
}

std::string Repeat(const std::string& lines, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += lines;
  return out;
}

// Row 25, columns 76-80 of a step's text, as shown.
std::string ClockCells(const nlohmann::json& step) {
  return std::string(step["text"][24]).substr(75, 5);
}

TEST(Cycle, AnsweredNoThenYesRunsTwoPassesWithTheClockRunningOn) {
  const int pauses = PausesPerPass();
  ASSERT_GT(pauses, 5);
  const std::string pass = Repeat("ready\nkey space\n", pauses);
  const auto run = RunProgram(
      {.args = {"--time=09:00:00"}, .script = pass + "ready\nkey n\n" + pass + "ready\nkey Y\n"});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(static_cast<int>(run.steps.size()), 2 * pauses + 2);
  EXPECT_EQ(run.steps[pauses]["kind"], "quit");
  EXPECT_EQ(run.steps.back()["kind"], "quit");
  // The question on row 25 of a cleared screen.
  const std::string question = run.steps.back()["text"][24];
  EXPECT_EQ(question.substr(0, question.find_last_not_of(' ') + 1), "終了しますか？ Yes/N o");
  // The elapsed-time clock keeps counting from the first start across passes.
  EXPECT_GT(run.steps[pauses + 1]["clock"].get<double>(), run.steps[1]["clock"].get<double>());
  EXPECT_EQ(run.steps[0]["step"], 1);
  EXPECT_EQ(run.steps[0]["kind"], "pause");
}

TEST(Cycle, PromptsAnswerOnlyTheirOwnKeys) {
  // Enter does not advance a pause prompt; lower-case y answers the quit question.
  const int pauses = PausesPerPass();
  const auto run =
      RunProgram({.script = "ready\nkey enter\nkey x\nwait 1\nsnap\nkey space\n" +
                            Repeat("ready\nkey space\n", pauses - 1) + "ready\nkey q\nkey y\n"});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_GE(run.steps.size(), 2u);
  EXPECT_EQ(run.steps[1]["kind"], "snap");
  EXPECT_EQ(run.steps.back()["kind"], "quit");
  EXPECT_EQ(static_cast<int>(StepsOfKind(run, "pause").size()), pauses);
}

TEST(Clock, ShowsMinutesAndSecondsPaddedWithBlanks) {
  // Each wait goes on from the previous one; the first prompt comes up at once.
  struct Point {
    int seconds;
    const char* shown;
  };
  const Point points[] = {{0, " 0. 0"},   {9, " 0. 9"},    {59, " 0.59"},   {65, " 1. 5"},
                          {600, "10. 0"}, {3599, "59.59"}, {3600, " 0. 0"}, {4000, " 0. 0"}};
  std::string script = "ready\n";
  int at = 0;
  for (const auto& p : points) {
    if (p.seconds > at) script += "wait " + std::to_string(p.seconds - at) + "\n";
    script += "snap\n";
    at = p.seconds;
  }
  script += "quit\n";
  const auto run = RunProgram({.args = {"--time=10:00:00", "/W0"}, .script = script});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto snaps = StepsOfKind(run, "snap");
  ASSERT_EQ(snaps.size(), std::size(points));
  for (std::size_t i = 0; i < snaps.size(); ++i)
    EXPECT_EQ(ClockCells(snaps[i]), points[i].shown) << points[i].seconds << " s";
  EXPECT_EQ(std::string(snaps[0]["text"][24]).substr(0, 5), "Ready");
}

TEST(Clock, KeepsCountingAcrossMidnight) {
  const auto run = RunProgram(
      {.args = {"--time=23:59:30", "--date=1999-12-31"}, .script = "ready\nwait 45\nsnap\nquit\n"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto snaps = StepsOfKind(run, "snap");
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(ClockCells(snaps[0]), " 0.45");
  EXPECT_LT(snaps[0]["clock"].get<double>(), 60.0);
}

struct HitCase {
  int x, y;
  bool hits;
};

// Runs to the first prompt, clicks once, and tells whether the prompt advanced: the
// curtain wipe takes 1.28 s at the default speed, then the next slide pauses.
bool PauseClickAdvances(const HitCase& c) {
  const auto run = RunProgram({.script = "ready\nclick " + std::to_string(c.x) + " " +
                                         std::to_string(c.y) + "\nwait 3\nquit\n"});
  EXPECT_EQ(run.status, 0) << run.err;
  return StepsOfKind(run, "pause").size() > 1;
}

TEST(HitAreas, ReadyCoversItsFiveCells) {
  const HitCase cases[] = {{0, 384, true},   {39, 399, true},  {20, 391, true},
                           {40, 391, false}, {20, 383, false}, {0, 300, false}};
  for (const auto& c : cases) EXPECT_EQ(PauseClickAdvances(c), c.hits) << c.x << "," << c.y;
}

TEST(HitAreas, YesAndNoCoverTheirFirstTwoCells) {
  const int pauses = PausesPerPass();
  const std::string toQuit = Repeat("ready\nkey space\n", pauses) + "ready\n";
  struct Case {
    const char* action;
    const char* outcome;  // "yes", "no" or "none"
  };
  const Case cases[] = {
      {"click 120 391", "yes"},
      {"click 135 399", "yes"},
      {"click 136 391", "none"},
      {"click 119 391", "none"},
      {"click 144 391", "none"},
      {"click 152 384", "no"},
      {"click 167 391", "no"},
      {"click 168 391", "none"},
      {"click 125 383", "none"},
      // A click and a key in the same poll: the click decides.
      {"key y\nclick 160 391", "no"},
  };
  for (const auto& c : cases) {
    const auto run = RunProgram({.script = toQuit + c.action + "\nwait 1\nsnap\nkey y\n"});
    // Yes ends the run before the snap; No starts the next pass, whose title prompt
    // is up when the snap is taken; otherwise the question is still waiting.
    std::string outcome = "yes";
    for (std::size_t i = 1; i < run.steps.size(); ++i)
      if (run.steps[i]["kind"] == "snap")
        outcome = run.steps[i - 1]["kind"] == "quit" ? "none" : "no";
    EXPECT_EQ(outcome, c.outcome) << c.action;
    if (outcome == "yes") {
      EXPECT_EQ(run.status, 0) << c.action << run.err;
    }
  }
}

// The kinds of a run's steps, one word each.
std::string Kinds(const test::ProgramRun& run) {
  std::string kinds;
  for (const auto& step : run.steps) kinds += (kinds.empty() ? "" : " ") + std::string(step["kind"]);
  return kinds;
}

// A held left button answers every prompt whose target it is over at the prompt's
// first look, until it is released: each prompt puts the pointer back where it starts
// (on "Ready"; on "Yes" at the quit question). A headless run that holds it is not
// stuck while the program has yet to look.
TEST(HeldButton, AnswersThePromptsItIsOverUntilReleased) {
  const int pauses = PausesPerPass();
  const std::string toLastPause = Repeat("ready\nkey space\n", pauses - 1) + "ready\n";
  const std::string toQuit = toLastPause + "key space\nready\n";
  const std::string then = "ready\nready\nrelease\nready\nwait 0.3\nsnap\nquit\n";
  struct Case {
    const char* name;
    std::string script;
    int status;
    std::string kinds;  // of the steps, in order
  };
  const Case cases[] = {
      {"over Ready", "ready\nmove 20 391\npress\n" + then, 0, "pause pause pause pause snap"},
      {"over N o", toQuit + "move 160 391\npress\n" + then, 0,
       Repeat("pause ", pauses) + "quit pause pause pause snap"},
      {"over Yes", toQuit + "move 128 391\npress\nready\n", 0, Repeat("pause ", pauses) + "quit"},
      // Held through the last pause into the question, whose pointer starts on "Yes".
      {"into the quit question", toLastPause + "move 20 391\npress\nready\n", 0,
       Repeat("pause ", pauses) + "quit"},
      // Over nothing: the program has looked and nothing else can come.
      {"over nothing", "ready\nmove 500 100\npress\n", 3, "pause"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = RunProgram({.script = c.script});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(Kinds(run), c.kinds);
    if (c.status == 3) {
      EXPECT_NE(run.err.find("used up"), std::string::npos) << run.err;
    }
  }
}

TEST(Keys, TypedDuringTheOneSecondWaitDoNotAdvanceTheNextPrompt) {
  // The title's pause, step 2 and the proposal slides' eleven: then the clear and
  // the one-second wait of step 4, and the prompt of step 5.
  const auto run = RunProgram({.script = Repeat("ready\nkey space\n", 13) +
                                         "wait 0.5\nkey space\nready\nwait 2\nsnap\nquit\n"});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.steps.size(), 15u);
  EXPECT_EQ(run.steps[13]["kind"], "pause");
  EXPECT_EQ(run.steps[14]["kind"], "snap");
}

TEST(Failures, NoMouseDriverEndsWithTheMessage) {
  const auto run = RunProgram({.args = {"--no-mouse"}, .datFromAssets = false});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("マウスドライバが組み込まれていません。"), std::string::npos) << run.err;
  EXPECT_TRUE(run.steps.empty());
}

TEST(Failures, DelayBeyondSixteenBitsEndsInErrorSix) {
  const auto run = RunProgram({.args = {"/W", "40000"}, .script = "ready\nkey space\n"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("計算結果がオーバーフローしました(ERR=6)"), std::string::npos) << run.err;
  ASSERT_EQ(run.steps.size(), 1u);
  EXPECT_EQ(run.steps[0]["kind"], "error");
  bool shown = false;
  for (const auto& row : run.steps[0]["text"])
    shown = shown || std::string(row).find("(ERR=6)") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST(Failures, ScriptUsedUpAtAPromptEndsWithStatusThree) {
  const auto run = RunProgram({.script = "ready\nkey space\n"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("used up"), std::string::npos);
}

TEST(Failures, MalformedScriptOrOptionIsAUsageError) {
  EXPECT_EQ(RunProgram({.script = "ready\nfly away\n"}).status, 2);
  EXPECT_EQ(RunProgram({.args = {"--scale=zero"}}).status, 2);
}

}  // namespace
}  // namespace qz
