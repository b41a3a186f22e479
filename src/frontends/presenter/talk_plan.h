// The time a talk is given and how it is planned step by step: the countdown and the
// pace the presenter's view shows.
#pragma once

#include <optional>
#include <string>

#include "frontends/presenter/notes.h"

namespace qz::frontends {

struct TalkPlan {
  std::optional<double> duration;  // --duration, seconds from the timer's start
  std::optional<double> endTime;   // --end-time, seconds since midnight
  PlannedTimes planned;            // from the notes' headings
};

// Seconds left: to the end time by the clock of the day, or of the duration by the
// timer; negative past the end. An end time more than half a day before the clock is
// the next day's.
std::optional<double> TimeLeft(const TalkPlan& plan, double elapsed, double clockOfDay);

// The talk's time planned up to the start and the end of a step.
struct PlannedSpan {
  double start = 0, end = 0;
};
// Each step its planned time, the others an even share of what the whole talk (`total`
// seconds, when known) leaves them; none when nothing is planned for the step.
std::optional<PlannedSpan> PlannedAt(const TalkPlan& plan, int passStep, int passLength,
                                     std::optional<double> total);

// The time spent against the plan of the step: ahead of its start, behind its end.
struct Pace {
  int sign = 0;  // -1 ahead, 0 on time, 1 behind
  double by = 0;
};
Pace PaceOf(const PlannedSpan& span, double elapsed);

}  // namespace qz::frontends
