#include "frontends/sources/autoplay_source.h"

#include "platform/runtime/runtime.h"

namespace qz::platform {

bool AutoplaySource::answered(const Runtime& runtime) const {
  return !runtime.openPrompt() || answeredPrompt_ == runtime.shownPrompts();
}

void AutoplaySource::feed(Runtime& runtime, bool earlierHolding) {
  if (earlierHolding || answered(runtime)) return;
  if (runtime.now() - runtime.openPromptSince() + 1e-9 < seconds_) return;
  std::string key = " ";
  if (*runtime.openPrompt() == StepKind::Quit)
    key = passes_ && runtime.quitDialogs() >= *passes_ ? "Y" : "N";
  runtime.machine().keys.push(key);
  answeredPrompt_ = runtime.shownPrompts();
}

double AutoplaySource::nextDue(const Runtime& runtime, bool earlierHolding) const {
  if (earlierHolding || answered(runtime)) return kNever;
  return runtime.openPromptSince() + seconds_;
}

}  // namespace qz::platform
