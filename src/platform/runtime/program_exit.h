// The ends of a run that are not the program's own (window closed, script quit,
// script used up, signals): unwound to the top level, which finishes the outputs.
#pragma once

namespace qz::runtime {

struct ProgramExit {
  int status;
};

// A jump: the program starts again from a clean machine and runs, unseen and unheard
// on an emulated clock, until its prompt step `promptStep` begins; real time goes on
// from there.
struct Restart {
  int promptStep;
};

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailure = 1;  // run-time error report, missing mouse driver
inline constexpr int kStatusUsage = 2;    // malformed host option or script line
inline constexpr int kStatusStuck = 3;  // a headless prompt that no input can reach

}  // namespace qz::runtime
