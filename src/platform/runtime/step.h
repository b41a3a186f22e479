// Steps: where the host observes the program. A step begins when a prompt starts
// waiting (or when a script asks for a snap).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qz::runtime {

enum class StepKind { Pause, Quit, Error, Snap };

}  // namespace qz::runtime

namespace qz::runtime {

// "pause", "quit", "error" or "snap", as the dumps name them.
constexpr std::string_view StepKindName(StepKind kind) {
  switch (kind) {
    case StepKind::Pause:
      return "pause";
    case StepKind::Quit:
      return "quit";
    case StepKind::Error:
      return "error";
    case StepKind::Snap:
      break;
  }
  return "snap";
}

constexpr bool IsPrompt(StepKind kind) { return kind != StepKind::Snap; }

struct StepInfo {
  int step = 0;  // 1, 2, ... the steps shown since the start, jumps and all
  StepKind kind = StepKind::Pause;
  double clock = 0;  // the clock: seconds since midnight
  // The program's routines running at the step, outermost first ("Main",
  // "TitleSlide", "PausePrompt"): which slide the step belongs to.
  std::vector<std::string> routines;
  int pass = 1;      // of the slide cycle: 1, 2, ...
  int passStep = 0;  // the prompt's place in its pass, 1 ...; a snap has the last one's
  int promptStep = 0;  // the prompt's place in the program's run; a snap has the last one's
};

}  // namespace qz::runtime
