// Going back and jumping by replay, headless: the step reached shows what it showed when
// reached going forward, but for the elapsed-time clock, which keeps the show's time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace qz {
namespace {

using test::RunProgram;

// A dump without what a jump may change: the clock, the running number and the pass
// (checked on their own), and the clock's cells on the prompt row (columns 76-80).
nlohmann::json WithoutClock(nlohmann::json step) {
  for (const char* key : {"clock", "step", "pass"}) step.erase(key);
  auto mask = [](nlohmann::json& rows, std::size_t perCell) {
    std::string row = rows[24];
    row.replace(75 * perCell, 5 * perCell, 5 * perCell, '-');
    rows[24] = row;
  };
  mask(step["vram"], 4);
  mask(step["attr"], 2);
  std::string text = step["text"][24];
  if (text.size() >= 5) step["text"][24] = text.substr(0, text.size() - 5);
  return step;
}

const std::vector<nlohmann::json>& ForwardPass() {
  static const std::vector<nlohmann::json> steps =
      RunProgram({.args = {"--autoplay=0", "--passes=1"}}).steps;
  return steps;
}

std::string Repeat(const std::string& lines, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += lines;
  return out;
}

// The dumps of `run` must be, in order, the forward pass's steps `expected` (1-based),
// with the pass numbers given.
void ExpectSteps(const test::ProgramRun& run, const std::vector<int>& expected, int pass = 1) {
  const auto& forward = ForwardPass();
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.steps.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const nlohmann::json& got = run.steps[i];
    const int k = expected[i];
    SCOPED_TRACE("dump " + std::to_string(i + 1) + ", step " + std::to_string(k));
    EXPECT_EQ(got["step"], static_cast<int>(i) + 1) << "dumps keep their running numbers";
    EXPECT_EQ(got["passStep"], k);
    EXPECT_EQ(got["pass"], i == 0 ? 1 : pass);
    EXPECT_EQ(WithoutClock(got), WithoutClock(forward[static_cast<std::size_t>(k - 1)]));
  }
}

TEST(Navigation, GotoReachesEveryStepAsGoingForwardDoes) {
  const int steps = static_cast<int>(ForwardPass().size());
  ASSERT_EQ(steps, 29);
  std::string script = "ready\n";
  std::vector<int> expected = {1};
  for (int k = steps; k >= 1; --k) {
    script += "goto " + std::to_string(k) + "\nready\n";
    expected.push_back(k);
  }
  ExpectSteps(RunProgram({.script = script + "quit\n"}), expected);
}

TEST(Navigation, BackFromTheNextStepShowsEveryStepAgain) {
  const int steps = static_cast<int>(ForwardPass().size());
  std::string script = "ready\n";
  std::vector<int> expected = {1};
  for (int k = 1; k < steps; ++k) {
    script += "forward\nready\nback\nready\ngoto " + std::to_string(k + 1) + "\nready\n";
    expected.insert(expected.end(), {k + 1, k, k + 1});
  }
  ExpectSteps(RunProgram({.script = script + "quit\n"}), expected);
}

TEST(Navigation, GotoInTheSecondPassReplaysAcrossTheQuitQuestion) {
  const std::string toSecondPass = Repeat("ready\nkey space\n", 28) + "ready\nkey n\nready\n";
  const auto run = RunProgram({.script = toSecondPass + "goto 5\nready\nback\nready\nquit\n"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.steps.size(), 32u);
  for (std::size_t i = 29; i < 32; ++i) EXPECT_EQ(run.steps[i]["pass"], 2);
  const auto& forward = ForwardPass();
  EXPECT_EQ(WithoutClock(run.steps[29]), WithoutClock(forward[0]));
  EXPECT_EQ(WithoutClock(run.steps[30]), WithoutClock(forward[4]));
  EXPECT_EQ(WithoutClock(run.steps[31]), WithoutClock(forward[3]));
}

// The first step of the forward pass that shows `text` on the text plane, 1-based.
int FirstStepShowing(const std::string& text) {
  const auto& forward = ForwardPass();
  for (std::size_t i = 0; i < forward.size(); ++i)
    for (const auto& row : forward[i]["text"])
      if (std::string(row).find(text) != std::string::npos) return static_cast<int>(i) + 1;
  return 0;
}

TEST(Navigation, MovesInTheMiddleOfAnAnimationTakeEffectAtOnce) {
  struct Case {
    const char* what;
    int before;         // the step whose answer starts the animation
    double into;        // seconds into the animation
    const char* move;   // back or forward
    int expected;
  };
  // The curtain wipe follows the title's prompt; the closing screen draws before its
  // first prompt.
  const int closing = FirstStepShowing("いつもＱＺをご利用");
  ASSERT_GT(closing, 1);
  const Case cases[] = {
      {"back during the wipe", 1, 0.6, "back", 1},
      {"forward during the wipe", 1, 0.6, "forward", 2},
      {"back while the closing screen draws", closing - 1, 3.0, "back", closing - 1},
      {"forward while the closing screen draws", closing - 1, 3.0, "forward", closing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = "ready\ngoto " + std::to_string(c.before) +
                               "\nready\nkey space\nwait " + std::to_string(c.into) + "\n" +
                               c.move + "\nready\nquit\n";
    const auto run = RunProgram({.script = script});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.steps.size(), 3u);
    EXPECT_EQ(run.steps[2]["passStep"], c.expected);
    EXPECT_EQ(WithoutClock(run.steps[2]),
              WithoutClock(ForwardPass()[static_cast<std::size_t>(c.expected - 1)]));
  }
}

}  // namespace
}  // namespace qz
