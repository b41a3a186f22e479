// Autoplay: the prompts answered by themselves S seconds after they begin; No at the
// quit question, so that the show loops, or Yes at the N-th.
#pragma once

#include <optional>

#include "platform/runtime/source.h"

namespace qz::platform {

class AutoplaySource final : public InputSource {
 public:
  AutoplaySource(double seconds, std::optional<int> passes) : seconds_(seconds), passes_(passes) {}

  // Waits while an earlier source (the script) holds input.
  void feed(Runtime& runtime, bool earlierHolding) override;
  double nextDue(const Runtime& runtime, bool earlierHolding) const override;

 private:
  bool answered(const Runtime& runtime) const;

  double seconds_;
  std::optional<int> passes_;
  int answeredPrompt_ = 0;  // the prompt step it answered last
};

}  // namespace qz::platform
