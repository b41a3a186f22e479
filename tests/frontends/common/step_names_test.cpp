/*
 * Checks the short name SlideName gives a step from its kind, the routines running, the composed
 * screen and, when passed, the texts on it. Most cases build these inputs by hand, with Screen
 * supplying a nearly empty image. One test instead plays a whole pass through RunEmulated, names
 * each step from inside the callback and compares the list with the built-in steps table.
 */
#include "frontends/common/step_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "frontends/common/emulated_run.h"
#include "frontends/common/english.h"
#include "frontends/sources/autoplay_source.h"
#include "platform/machine/graphics_plane.h"
#include "platform/runtime/runtime.h"
#include "support/test_runtime.h"

namespace qz::frontends {
namespace {

// Two white dots on black are enough for SlideName to work on: one in the prompt's pixel rows, 384
// to 399, and one in the picture area. By default the prompt's dot is lit, so a screen without a
// picture still isn't wholly black.
machine::Image Screen(bool drawnAbovePrompt, bool promptShown = true) {
  machine::Image image{machine::kScreenWidth, machine::kScreenHeight, {}};
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, machine::Rgb{0, 0, 0});
  const auto put = [&](int x, int y) {
    image.pixels[static_cast<std::size_t>(y * image.width + x)] = {255, 255, 255};
  };
  if (promptShown) put(3, 390);  // "Ready" on row 25
  if (drawnAbovePrompt) put(320, 200);
  return image;
}

// The routines run from the outermost caller inwards, and drawn decides whether Screen lights its
// picture dot. The expected answer is in name; what only labels a failure.
struct Case {
  const char* what;
  runtime::StepKind kind;
  std::vector<std::string> routines;
  bool drawn;
  std::string name;
};

// An error or a quit is named by its kind, so TitleSlide under an Error still gives "Error". For a
// pause or a snap the routine just under Main decides, whatever runs inside it. With no slide
// routine there, a screen with nothing above the prompt is "Blank".
TEST(SlideName, NamesTheSlideFromTheRoutineUnderMain) {
  const Case cases[] = {
      {"title", runtime::StepKind::Pause, {"Main", "TitleSlide", "PausePrompt"}, true, "Title"},
      {"proposal",
       runtime::StepKind::Pause,
       {"Main", "ProposalSlides", "PausePrompt"},
       true,
       "Proposal"},
      {"system diagram",
       runtime::StepKind::Pause,
       {"Main", "SystemOverviewDiagram", "PausePrompt"},
       true,
       "Overview"},
      {"function diagram",
       runtime::StepKind::Pause,
       {"Main", "FunctionOverviewDiagram", "PausePrompt"},
       true,
       "Functions"},
      {"introduction",
       runtime::StepKind::Pause,
       {"Main", "DemoIntroSlide", "PausePrompt"},
       true,
       "Live demo"},
      {"language",
       runtime::StepKind::Pause,
       {"Main", "LanguageChoiceScreen", "PausePrompt"},
       true,
       "Language"},
      {"menu",
       runtime::StepKind::Pause,
       {"Main", "GuidanceMenuScreen", "PausePrompt"},
       true,
       "Menu"},
      {"closing",
       runtime::StepKind::Pause,
       {"Main", "ClosingScreen", "PausePrompt"},
       true,
       "Closing"},
      {"blank pause", runtime::StepKind::Pause, {"Main", "PausePrompt"}, false, "Blank"},
      {"quit", runtime::StepKind::Quit, {"Main", "QuitDialog"}, false, "Quit?"},
      // A snap in the middle of drawing still belongs to its slide.
      {"snap while drawing",
       runtime::StepKind::Snap,
       {"Main", "ProposalSlides", "DrawBigText"},
       true,
       "Proposal"},
      {"snap in a one-second wait", runtime::StepKind::Snap, {"Main"}, false, "Blank"},
      {"error report", runtime::StepKind::Error, {}, true, "Error"},
      {"error inside a slide", runtime::StepKind::Error, {"Main", "TitleSlide"}, true, "Error"},
  };
  for (const auto& c : cases) {
    const runtime::StepInfo info{1, c.kind, 0, c.routines};
    EXPECT_EQ(SlideName(info, Screen(c.drawn)), c.name) << c.what;
  }
}

// The routines are the same for all these headings and by themselves give only "Proposal", so the
// drawn texts must tell the slides apart.
TEST(SlideName, TheProposalSlidesAreNamedByTheirHeadings) {
  const runtime::StepInfo info{
      1, runtime::StepKind::Pause, 0, {"Main", "ProposalSlides", "PausePrompt"}};
  const auto named = [&](const char* heading) {
    const std::vector<ScreenText> texts = {{heading, true}, {"・能率の低下", true}};
    return SlideName(info, Screen(true), texts);
  };
  EXPECT_EQ(named("＜現状の問題点＞"), "Problems");
  EXPECT_EQ(named("＜改善案＞"), "Remedies");
  EXPECT_EQ(named("＜システム導入目的＞"), "Purpose");
  EXPECT_EQ(named("・能率の低下"), "Proposal") << "a heading not yet drawn";
}

// The names of a whole pass, as the album and the export give them: the steps table
// says the same, and every name fits the overview's label.
TEST(SlideName, APassIsNamedAsTheStepsTableSays) {
  runtime::RunSettings settings;
  settings.environment = test::AssetsEnvironment();
  AutoplaySource answers(0, 1);
  std::vector<std::string> names;
  // The callback holds names by reference, so names must outlive the run. Each step is named while
  // the machine still shows it, because the next step draws over that screen.
  runtime::StepCallback keep([&](const runtime::StepInfo& info, const machine::Machine& m) {
    names.push_back(SlideName(info, machine::Compose(m, true), TextsOnScreen(m)));
  });
  ASSERT_EQ(RunEmulated({settings}, {&answers}, {&keep}, program::driver::Start), 0);
  const auto& table = EnglishTables::BuiltIn().steps();
  // This has to stop the test on a mismatch: the loop indexes table by positions in names and
  // would read past its end after a longer pass.
  ASSERT_EQ(names.size(), table.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i], table[i].slide) << "step " << i + 1;
    EXPECT_LE(names[i].size(), kLongestStepName) << names[i];
  }
  // Indexes count from 0 and steps from 1, so these are steps 4, 8 and 12.
  EXPECT_EQ(names[3], "Problems");
  EXPECT_EQ(names[7], "Remedies");
  EXPECT_EQ(names[11], "Purpose");
}

// A known routine is recognised without Main above it. An unknown one lends its own name, split at
// the capital: TimetableSlide becomes "Timetable slide". With no routine to go by, the picture
// decides between "Slide" and "Blank".
TEST(SlideName, FallsBackWhereRoutinesAreUnnamed) {
  const Case cases[] = {
      // A slide that declares no routine: its pause is directly under Main, but the
      // screen is not blank.
      {"unnamed slide", runtime::StepKind::Pause, {"Main", "PausePrompt"}, true, "Slide"},
      {"new slide routine",
       runtime::StepKind::Pause,
       {"Main", "TimetableSlide", "PausePrompt"},
       true,
       "Timetable slide"},
      // Slides run on their own, as the tests run them: no Main.
      {"without Main",
       runtime::StepKind::Pause,
       {"GuidanceMenuScreen", "PausePrompt"},
       true,
       "Menu"},
      {"nothing running, quit", runtime::StepKind::Quit, {}, false, "Quit?"},
      {"nothing running, pause", runtime::StepKind::Pause, {}, false, "Blank"},
  };
  for (const auto& c : cases) {
    const runtime::StepInfo info{1, c.kind, 0, c.routines};
    EXPECT_EQ(SlideName(info, Screen(c.drawn)), c.name) << c.what;
  }
}

TEST(SlideName, OnlyThePromptRowMayBeLitOnABlankScreen) {
  const runtime::StepInfo info{1, runtime::StepKind::Pause, 0, {"Main", "PausePrompt"}};
  EXPECT_EQ(SlideName(info, Screen(false, true)), "Blank");
  // A lit dot on the row above the prompt is a picture.
  machine::Image above = Screen(false);
  // Text row 25 starts at pixel row 24 x 16 = 384, so row 383, column 639 is the very last pixel
  // before it. The dot is a dark blue, so a colour far from white must count as lit too.
  above.pixels[static_cast<std::size_t>(383 * above.width + 639)] = {0, 0, 170};
  EXPECT_EQ(SlideName(info, above), "Slide");
  // The ground need not be black.
  machine::Image grey = Screen(false);
  // This overwrites the prompt's dot as well and leaves one even grey: a screen is blank when
  // nothing stands out from its ground, whatever the ground's colour.
  for (auto& p : grey.pixels) p = {119, 119, 119};
  EXPECT_EQ(SlideName(info, grey), "Blank");
}

}  // namespace
}  // namespace qz::frontends
