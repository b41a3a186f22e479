// Autoplay: the prompts answered by themselves S seconds after they begin; No at the
// quit question, so that the show loops, or Yes at the N-th.
#pragma once

#include <optional>

#include "platform/runtime/source.h"

namespace qz::frontends {

// How long a recorded run (the video, the export) holds each prompt when not told: time
// to read a screen.
inline constexpr double kPromptHoldSeconds = 5;

class AutoplaySource final : public runtime::InputSource {
 public:
  AutoplaySource(double seconds, std::optional<int> passes) : seconds_(seconds), passes_(passes) {}

  // Paused, it answers nothing; resumed, a prompt waits its S seconds again from then.
  void setPaused(bool paused, double now) {
    if (paused_ && !paused) resumedAt_ = now;
    paused_ = paused;
  }
  bool paused() const { return paused_; }

  // Waits while an earlier source (the script) holds input.
  void feed(runtime::Runtime& runtime, bool earlierHolding) override;
  double nextDue(const runtime::Runtime& runtime, bool earlierHolding) const override;

 private:
  bool answered(const runtime::Runtime& runtime) const;

  double seconds_;
  std::optional<int> passes_;
  int answeredPrompt_ = 0;  // the prompt step it answered last
  bool paused_ = false;
  double resumedAt_ = -1e300;
};

}  // namespace qz::frontends
