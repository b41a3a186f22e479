/*
 * Answers each open prompt once by pushing a key when its wait is over; nextDue gives the time at
 * which feed will act, under the same conditions.
 */
#include "frontends/sources/autoplay_source.h"

#include <algorithm>

#include "platform/runtime/runtime.h"

namespace qz::frontends {

bool AutoplaySource::answered(const runtime::Runtime& runtime) const {
  return paused_ || !runtime.openPrompt() || answeredPrompt_ == runtime.shownPrompts();
}

// A prompt's wait counts from its start, or from the resume when that came later.
static double WaitingSince(const runtime::Runtime& runtime, double resumedAt) {
  return std::max(runtime.openPromptSince(), resumedAt);
}

void AutoplaySource::feed(runtime::Runtime& runtime, bool earlierHolding) {
  if (earlierHolding || answered(runtime)) return;
  // The small tolerance keeps rounding from making the wait look unfinished at exactly the time
  // nextDue gave.
  if (runtime.now() - WaitingSince(runtime, resumedAt_) + 1e-9 < seconds_) return;
  std::string key = " ";
  if (*runtime.openPrompt() == runtime::StepKind::Quit)
    key = passes_ && runtime.quitDialogs() >= *passes_ ? "Y" : "N";
  runtime.machine().keys.push(key);
  // Remembering the prompt's number stops a second key while the same prompt is still open.
  answeredPrompt_ = runtime.shownPrompts();
}

double AutoplaySource::nextDue(const runtime::Runtime& runtime, bool earlierHolding) const {
  if (earlierHolding || answered(runtime)) return runtime::kNever;
  return WaitingSince(runtime, resumedAt_) + seconds_;
}

}  // namespace qz::frontends
