// Moving through the show as a presenter does: a step forward or back, to a step of the
// pass, to its first step or its quit question. A move at a prompt that the program
// itself can take is the prompt's own key; any other is a jump by replay.
#pragma once

#include <deque>
#include <functional>

#include "platform/runtime/source.h"

namespace qz::frontends {

enum class Move { Forward, Back, ToStep, First, Last };

struct NavigationRequest {
  Move move;
  int step = 0;  // ToStep: 1 ... the steps of a pass
};

// Carries out `request` at a yield point; a pass has `passLength` prompt steps (0 when
// not known).
void Navigate(runtime::Runtime& runtime, const NavigationRequest& request, int passLength);

// The presenter's moves, from the host's keys, carried out at the next yield point.
class NavigationSource final : public runtime::InputSource {
 public:
  // The prompt steps of a pass, asked for when a move needs it.
  explicit NavigationSource(std::function<int()> passLength) : passLength_(std::move(passLength)) {}

  void request(NavigationRequest request) { requests_.push_back(request); }

  void feed(runtime::Runtime& runtime, bool earlierHolding) override;
  double nextDue(const runtime::Runtime& runtime, bool earlierHolding) const override;

 private:
  std::function<int()> passLength_;
  std::deque<NavigationRequest> requests_;
};

}  // namespace qz::frontends
