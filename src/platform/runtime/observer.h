// Observers: what watches the run at the yield points without changing it (dumps,
// sound and video recordings, the export, the front ends' step marks, the tests).
#pragma once

#include <functional>
#include <stdexcept>
#include <string_view>

#include "platform/machine/beeper.h"
#include "platform/runtime/output_error.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/step.h"

namespace qz::machine {
struct Machine;
}  // namespace qz::machine

namespace qz::runtime {

class Observer {
 public:
  virtual ~Observer() = default;
  virtual void stepBegun(const StepInfo& /*step*/, const machine::Machine& /*machine*/) {}
  virtual void notePlayed(const machine::Note& /*note*/) {}
  // The screen stood as it stands now from `from` to `until` on the timeline.
  virtual void timePassed(double /*from*/, double /*until*/, const machine::Machine& /*machine*/) {}
  // The run-time error report is on the screen and waits for its key; `routine` is
  // the program's routine the error passed through, or "".
  virtual void errorReported(const RuntimeError& /*error*/, std::string_view /*routine*/) {}
  // At every end of the run, once the last note has sounded: finish what is written.
  // Throws OutputError when that fails.
  virtual void runEnded(double /*end*/, const machine::Machine& /*machine*/) {}
};

// Calls a function at every step.
class StepCallback final : public Observer {
 public:
  using Function = std::function<void(const StepInfo&, const machine::Machine&)>;
  explicit StepCallback(Function f) : f_(std::move(f)) {}
  void stepBegun(const StepInfo& step, const machine::Machine& machine) override {
    f_(step, machine);
  }

 private:
  Function f_;
};

}  // namespace qz::runtime
