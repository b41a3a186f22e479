// The graphics slides as a user sees them in the dumps of a headless pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace qz {
namespace {

using test::RunProgram;

// A pixel's colour index from a dump's run-length rows.
int IndexAt(const nlohmann::json& step, int x, int y) {
  int at = 0;
  for (const auto& run : step["graphics"][y]) {
    at += run[1].get<int>();
    if (x < at) return run[0].get<int>();
  }
  return -1;
}

TEST(GraphicsSlides, EachPauseShowsItsSlideInItsColours) {
  const auto run = RunProgram({.args = {"--autoplay=0", "--passes=1"}});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_GE(run.steps.size(), 20u);
  // Step by step through the first twenty pauses: palette entries 0 and 8.
  struct Expect {
    int entry0, entry8;
  };
  const std::vector<Expect> expected = {
      {0x00E, 0x000},                                                  // title
      {0x000, 0x777},                                                  // cycle step 2
      {0x9A9, 0x777}, {0x9A9, 0x777}, {0x9A9, 0x777}, {0x9A9, 0x777},  // problems
      {0x99A, 0x777}, {0x99A, 0x777}, {0x99A, 0x777},                  // improvement
      {0xA99, 0x777}, {0xA99, 0x777}, {0xA99, 0x777}, {0xA99, 0x777},  // purpose
      {0x000, 0x777},                                                  // cycle step 5
      {0xAAA, 0x777},                                                  // system overview
      {0x99A, 0x000}, {0x9A9, 0x000}, {0xAA9, 0x000},                  // function overview
      {0x000, 0x777},                                                  // cycle step 8
      {0xA99, 0x777},                                                  // introduction
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(run.steps[i]["palette"][0], expected[i].entry0) << "step " << i + 1;
    EXPECT_EQ(run.steps[i]["palette"][8], expected[i].entry8) << "step " << i + 1;
  }
  // The blank prompts between slides stand on a cleared graphics plane.
  for (int blank : {1, 13, 18}) {
    ASSERT_EQ(run.steps[blank]["graphics"][0].size(), 1u) << blank;
    EXPECT_EQ(run.steps[blank]["graphics"][200][0][0], 0);
  }
  // The function overview's English line is on the text plane with panel 3 only.
  const auto hasLine = [](const nlohmann::json& step) {
    return std::string(step["text"][22]).find("すべて英語による案内") != std::string::npos;
  };
  EXPECT_FALSE(hasLine(run.steps[15]));
  EXPECT_FALSE(hasLine(run.steps[16]));
  EXPECT_TRUE(hasLine(run.steps[17]));
  EXPECT_FALSE(hasLine(run.steps[18]));
  // The feed line of the function overview recolours x 364 white; the tick ends at 337.
  EXPECT_EQ(IndexAt(run.steps[15], 364, 127), 7);
  EXPECT_EQ(IndexAt(run.steps[15], 337, 200), 7);
  EXPECT_EQ(IndexAt(run.steps[15], 336, 200), 0);
}

TEST(GraphicsSlides, TheWipeIsStripedHalfwayAndTakesTimeInProportionToW) {
  // At /W100 a wipe step takes 40 ms: 160 steps are done after 6.4 s.
  const auto run =
      RunProgram({.args = {"/W100"}, .script = "ready\nkey space\nwait 6.42\nsnap\nquit\n"});
  ASSERT_EQ(run.steps.size(), 2u) << run.err;
  const auto& snap = run.steps[1];
  int leftSteps = 0;  // even columns from the left that are black
  while (leftSteps < 320 && IndexAt(snap, 2 * leftSteps, 0) == 8) ++leftSteps;
  EXPECT_NEAR(leftSteps, 160, 2);
  for (int s = 0; s < leftSteps; ++s) {
    EXPECT_EQ(IndexAt(snap, 639 - 2 * s, 399), 8) << s;  // the right curtain, odd columns
  }
  // Halfway each curtain has only its own columns: odd ones on the left, even ones
  // on the right are still the title's background.
  EXPECT_EQ(IndexAt(snap, 1, 0), 0);
  EXPECT_EQ(IndexAt(snap, 638, 0), 0);

  // The wipe's emulated length between the title's prompt and the next.
  const auto wipeSeconds = [](const char* w) {
    const auto r = RunProgram({.args = {w}, .script = "ready\nkey space\nready\nquit\n"});
    return r.steps.at(1)["clock"].get<double>() - r.steps.at(0)["clock"].get<double>();
  };
  const double w0 = wipeSeconds("/W0"), w10 = wipeSeconds("/W10"), w20 = wipeSeconds("/W20");
  EXPECT_LT(w0, 0.1);
  EXPECT_NEAR(wipeSeconds("/W-5"), w0, 0.02);
  EXPECT_NEAR(w10 - w0, 1.28, 0.05);
  EXPECT_NEAR(w20 - w0, 2.56, 0.05);
}

}  // namespace
}  // namespace qz
