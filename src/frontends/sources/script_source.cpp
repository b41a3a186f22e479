/*
 * Plays a parsed script into the runtime. feed() carries out commands from pos_ on until one has
 * to wait, then returns and takes up that same command on the next call; what it waits for is kept
 * in waitEnd_, clickReads_ and readyMatched_. nextDue() reads the same position and wait state to
 * tell when to come back, so its conditions must stay in step with those in feed().
 */
#include "frontends/sources/script_source.h"

#include "frontends/sources/navigation.h"
#include "platform/runtime/program_exit.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends {

void ScriptSource::feed(runtime::Runtime& runtime, bool /*earlierHolding*/) {
  auto& mouse = runtime.machine().mouse;
  while (pos_ < commands_.size()) {
    const ScriptCommand& command = commands_[pos_];
    switch (command.op) {
      case ScriptOp::Ready:
        // Each ready uses up one shown prompt: with two shown and one matched, this ready passes
        // and the next one waits for a third.
        if (readyMatched_ >= runtime.shownPrompts()) return;
        ++readyMatched_;
        break;
      case ScriptOp::Wait:
        // The end is fixed on the first call, so later calls do not push it back. The 1e-9 absorbs
        // rounding in the times.
        if (!waitEnd_) waitEnd_ = runtime.now() + command.seconds;
        if (runtime.now() + 1e-9 < *waitEnd_) return;
        waitEnd_.reset();
        break;
      case ScriptOp::Key:
        runtime.machine().keys.push(command.key);
        break;
      case ScriptOp::Move:
        mouse.hostMove(command.x, command.y);
        break;
      case ScriptOp::Press:
        mouse.hostButton(true, true);
        break;
      case ScriptOp::Release:
        mouse.hostButton(true, false);
        break;
      case ScriptOp::RPress:
        mouse.hostButton(false, true);
        break;
      case ScriptOp::RRelease:
        mouse.hostButton(false, false);
        break;
      case ScriptOp::Click:
        // Held down until the program has read the mouse state once.
        if (!clickReads_) {
          mouse.hostMove(command.x, command.y);
          mouse.hostButton(true, true);
          // The count at the time of pressing: with 7 stored, the button stays down until
          // stateReads() is no longer 7.
          clickReads_ = mouse.stateReads();
          return;
        }
        if (mouse.stateReads() == *clickReads_) return;
        mouse.hostButton(true, false);
        clickReads_.reset();
        break;
      case ScriptOp::Snap:
        ++pos_;
        runtime.beginStep(runtime::StepKind::Snap);
        continue;
      case ScriptOp::Quit:
        // Advanced here because the throw skips the increment at the end of the loop.
        ++pos_;
        throw runtime::ProgramExit{runtime::kStatusOk};
      case ScriptOp::Forward:
      case ScriptOp::Back:
      case ScriptOp::Goto: {
        ++pos_;
        const Move move = command.op == ScriptOp::Forward ? Move::Forward
                          : command.op == ScriptOp::Back  ? Move::Back
                                                          : Move::ToStep;
        Navigate(runtime, {move, command.step}, passLength_());
        continue;
      }
    }
    ++pos_;
  }
}

double ScriptSource::nextDue(const runtime::Runtime& runtime, bool /*earlierHolding*/) const {
  if (pos_ >= commands_.size()) return runtime::kNever;
  const ScriptCommand& command = commands_[pos_];
  switch (command.op) {
    case ScriptOp::Ready:
      return readyMatched_ < runtime.shownPrompts() ? runtime.now() : runtime::kNever;
    case ScriptOp::Wait:
      return waitEnd_.value_or(runtime.now() + command.seconds);
    default:
      return runtime.now();
  }
}

std::string ScriptSource::idleReason() const {
  if (pos_ >= commands_.size()) return "the input script is used up";
  return "line " + std::to_string(commands_[pos_].line) +
         " of the input script waits for a prompt that cannot come (ready)";
}

}  // namespace qz::frontends
