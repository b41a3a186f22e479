// The countdown, the pace and the presenter's timer.
#include "frontends/presenter/talk_plan.h"

#include <gtest/gtest.h>

#include "frontends/common/presenter_timer.h"

namespace qz::frontends {
namespace {

TEST(TimeLeft, OfTheDurationByTheTimerOrToTheEndByTheClock) {
  EXPECT_EQ(TimeLeft({}, 10, 36000), std::nullopt);
  EXPECT_EQ(TimeLeft({.duration = 600}, 90, 36000), 510);
  EXPECT_EQ(TimeLeft({.duration = 600}, 700, 36000), -100);
  const TalkPlan byTen{.endTime = 10 * 3600};
  EXPECT_EQ(TimeLeft(byTen, 0, 9 * 3600 + 30 * 60), 1800);
  EXPECT_EQ(TimeLeft(byTen, 0, 10 * 3600 + 60), -60) << "past the end";
  const TalkPlan pastMidnight{.endTime = 15 * 60};
  EXPECT_EQ(TimeLeft(pastMidnight, 0, 23 * 3600 + 45 * 60), 30 * 60) << "the next day's";
}

TEST(PlannedAt, PlannedTimesAndAnEvenShareOfTheRest) {
  // 4 steps in 400 s: step 2 has 100 planned, the others share 300.
  const TalkPlan plan{.duration = 400, .planned = {{2, 100}}};
  const auto span = [&](int step) { return PlannedAt(plan, step, 4, 400); };
  EXPECT_DOUBLE_EQ(span(1)->start, 0);
  EXPECT_DOUBLE_EQ(span(1)->end, 100);
  EXPECT_DOUBLE_EQ(span(2)->end, 200);
  EXPECT_DOUBLE_EQ(span(4)->start, 300);
  EXPECT_DOUBLE_EQ(span(4)->end, 400);
  EXPECT_EQ(span(5), std::nullopt);
  // Without a time given only the planned steps have a plan.
  EXPECT_EQ(PlannedAt(plan, 1, 4, std::nullopt), std::nullopt);
  EXPECT_DOUBLE_EQ(PlannedAt({.planned = {{1, 30}, {2, 60}}}, 2, 2, std::nullopt)->end, 90);
  // Pace: ahead of the step's start, behind its end, on time in between.
  EXPECT_EQ(PaceOf({100, 200}, 60).sign, -1);
  EXPECT_DOUBLE_EQ(PaceOf({100, 200}, 60).by, 40);
  EXPECT_EQ(PaceOf({100, 200}, 150).sign, 0);
  EXPECT_EQ(PaceOf({100, 200}, 230).sign, 1);
  EXPECT_DOUBLE_EQ(PaceOf({100, 200}, 230).by, 30);
}

TEST(PresenterTimer, StartsAtTheFirstMoveAwayFromStepOne) {
  PresenterTimer t;
  t.stepShown(0, 1);  // the start, before any prompt
  t.stepShown(1, 2);
  t.stepShown(1, 50);  // a show opened early waits on its title
  EXPECT_FALSE(t.started());
  EXPECT_EQ(t.elapsed(60), 0);
  t.stepShown(2, 100);
  EXPECT_TRUE(t.running());
  EXPECT_EQ(t.elapsed(130), 30);
  t.toggle(130);  // pause
  EXPECT_EQ(t.elapsed(500), 30);
  t.toggle(500);  // resume
  EXPECT_EQ(t.elapsed(510), 40);
  t.reset(5);
  EXPECT_FALSE(t.started());
  t.stepShown(5, 600);
  EXPECT_FALSE(t.started()) << "armed at the step it was reset on";
  t.stepShown(4, 700);
  EXPECT_EQ(t.elapsed(710), 10) << "a move back starts it too";
  PresenterTimer byHand;
  byHand.toggle(3);
  EXPECT_EQ(byHand.elapsed(4), 1);
}

}  // namespace
}  // namespace qz::frontends
