#include "frontends/sources/navigation.h"

#include <algorithm>
#include <limits>

#include "platform/runtime/runtime.h"

namespace qz::frontends {

void Navigate(runtime::Runtime& runtime, const NavigationRequest& request, int passLength) {
  const std::optional<runtime::StepKind> prompt = runtime.openPrompt();
  const int shown = runtime.promptSteps();  // the last prompt's place in the run
  // Prompt steps before the pass that is on the screen, and the place in it.
  int passStart = shown - runtime.passStep();
  if (!prompt && runtime.atPassEnd()) passStart = shown;
  // A pass of unknown length bounds nothing.
  const int last = passLength > 0 ? passLength : std::numeric_limits<int>::max() - passStart;
  const auto toStep = [&](int n) { runtime.restartAt(passStart + std::clamp(n, 1, last)); };
  switch (request.move) {
    case Move::Forward:
      // At a prompt, as its own key does; during an animation, done at once.
      if (!prompt) runtime.restartAt(shown + 1);
      runtime.machine().keys.push(*prompt == runtime::StepKind::Quit ? "N" : " ");
      return;
    case Move::Back:
      if (prompt ? shown > 1 : shown >= 1) runtime.restartAt(prompt ? shown - 1 : shown);
      return;
    case Move::ToStep:
      return toStep(request.step);
    case Move::First:
      return toStep(1);
    case Move::Last:
      if (passLength > 0) toStep(passLength);
      return;
  }
}

void NavigationSource::feed(runtime::Runtime& runtime, bool /*earlierHolding*/) {
  if (requests_.empty()) return;
  const NavigationRequest request = requests_.front();
  requests_.pop_front();
  Navigate(runtime, request, passLength_());
}

double NavigationSource::nextDue(const runtime::Runtime& runtime, bool /*earlierHolding*/) const {
  return requests_.empty() ? runtime::kNever : runtime.now();
}

}  // namespace qz::frontends
