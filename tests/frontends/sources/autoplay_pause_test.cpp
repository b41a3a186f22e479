// Autoplay paused by the presenter answers nothing; resumed, the prompt waits its full
// time again from the resume, so that the presenter who comes back from a question
// still has the slide for the seconds autoplay gives it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "driver/driver.h"
#include "frontends/common/emulated_host.h"
#include "frontends/sources/autoplay_source.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"
#include "support/test_runtime.h"

namespace qz::frontends {
namespace {

constexpr double kAutoplay = 1.0;
constexpr double kPause = 5.0;

// Pauses autoplay as the first prompt begins and resumes it kPause seconds later.
class PauseAtTheFirstPrompt final : public runtime::InputSource {
 public:
  explicit PauseAtTheFirstPrompt(AutoplaySource& autoplay) : autoplay_(autoplay) {}
  void feed(runtime::Runtime& runtime, bool) override {
    if (!resumeAt_ && runtime.openPrompt()) {
      autoplay_.setPaused(true, runtime.now());
      resumeAt_ = runtime.now() + kPause;
    } else if (resumeAt_ && autoplay_.paused() && runtime.now() >= *resumeAt_) {
      autoplay_.setPaused(false, runtime.now());
    }
  }
  double nextDue(const runtime::Runtime&, bool) const override {
    return resumeAt_ && autoplay_.paused() ? *resumeAt_ : runtime::kNever;
  }

 private:
  AutoplaySource& autoplay_;
  std::optional<double> resumeAt_;
};

// The clock at each step of a headless pass.
std::vector<double> StepClocks(bool pause) {
  machine::Machine machine;
  EmulatedHost host;
  runtime::RunSettings settings;
  settings.environment = test::AssetsEnvironment();
  runtime::Runtime runtime(machine, host, settings);
  AutoplaySource autoplay(kAutoplay, 1);
  PauseAtTheFirstPrompt pauser(autoplay);
  std::vector<double> clocks;
  runtime::StepCallback keep([&](const runtime::StepInfo& info, const machine::Machine&) {
    clocks.push_back(info.clock);
  });
  if (pause) runtime.addSource(pauser);
  runtime.addSource(autoplay);
  runtime.addObserver(keep);
  EXPECT_EQ(runtime.run(program::driver::Start), 0);
  return clocks;
}

TEST(AutoplayPause, HoldsThePromptAndWaitsItsTimeAgainFromTheResume) {
  const std::vector<double> plain = StepClocks(false);
  const std::vector<double> paused = StepClocks(true);
  ASSERT_EQ(paused.size(), plain.size()) << "the pass goes on after the resume";
  ASSERT_GE(plain.size(), 3u);
  // The first prompt lasted the pause longer (by a poll or two), the others as long as
  // before. Answered at the resume, it would be a second short of that.
  EXPECT_NEAR((paused[1] - paused[0]) - (plain[1] - plain[0]), kPause, 0.1);
  EXPECT_NEAR(paused[2] - paused[1], plain[2] - plain[1], 0.1);
}

}  // namespace
}  // namespace qz::frontends
