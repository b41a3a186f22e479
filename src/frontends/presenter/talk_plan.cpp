/*
 * Works out a talk's remaining time, and a step's planned span from its own time or a share of the
 * rest, which PaceOf then compares with the elapsed time.
 */
#include "frontends/presenter/talk_plan.h"

#include <algorithm>

namespace qz::frontends {

namespace {
constexpr double kDay = 86400;
}  // namespace

std::optional<double> TimeLeft(const TalkPlan& plan, double elapsed, double clockOfDay) {
  if (plan.endTime) {
    double left = *plan.endTime - clockOfDay;
    // Across midnight, an end at 1800 with the clock at 84600 gives -82800, which becomes 3600
    // left.
    if (left < -kDay / 2) left += kDay;
    if (left > kDay / 2) left -= kDay;
    return left;
  }
  if (plan.duration) return *plan.duration - elapsed;
  return std::nullopt;
}

std::optional<PlannedSpan> PlannedAt(const TalkPlan& plan, int passStep, int passLength,
                                     std::optional<double> total) {
  if (passStep < 1 || passLength < 1 || passStep > passLength) return std::nullopt;
  double given = 0;
  int untimed = 0;
  for (int s = 1; s <= passLength; ++s) {
    if (const auto it = plan.planned.find(s); it != plan.planned.end())
      given += it->second;
    else
      ++untimed;
  }
  // With a total of 600, 400 planned and two untimed steps, each gets 100; plans exceeding the
  // total leave 0, not a negative share.
  const std::optional<double> share =
      total && untimed > 0 ? std::optional<double>(std::max(*total - given, 0.0) / untimed)
                           : std::nullopt;
  const auto of = [&](int s) -> std::optional<double> {
    if (const auto it = plan.planned.find(s); it != plan.planned.end()) return it->second;
    return share;
  };
  if (!of(passStep)) return std::nullopt;
  PlannedSpan span;
  // Without a total, untimed earlier steps count as 0.
  for (int s = 1; s < passStep; ++s) span.start += of(s).value_or(0);
  span.end = span.start + *of(passStep);
  return span;
}

Pace PaceOf(const PlannedSpan& span, double elapsed) {
  if (elapsed < span.start) return {-1, span.start - elapsed};
  if (elapsed > span.end) return {1, elapsed - span.end};
  return {};
}

}  // namespace qz::frontends
