// Input sources: what puts keys and mouse actions into the machine at the yield points,
// besides the host's own devices (the input script, autoplay, navigation).
#pragma once

#include <limits>
#include <string>

namespace qz::runtime {

class Runtime;

inline constexpr double kNever = std::numeric_limits<double>::infinity();

class InputSource {
 public:
  virtual ~InputSource() = default;
  // At a yield point: puts into the machine what is due by now. `earlierHolding` says
  // that a source before this one still holds input.
  virtual void feed(Runtime& runtime, bool earlierHolding) = 0;
  // Whether it holds input still to come, which the sources after it wait for.
  virtual bool holds() const { return false; }
  // The moment on the timeline at which it will next act without a new step beginning:
  // now or earlier for at once, kNever when only a new step, or nothing, can make it act.
  virtual double nextDue(const Runtime& runtime, bool earlierHolding) const = 0;
  // Why it can do no more, for a run whose prompt nothing can answer; empty for none.
  virtual std::string idleReason() const { return {}; }
};

}  // namespace qz::runtime
