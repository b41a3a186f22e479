#include "frontends/common/step_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/graphics_plane.h"

namespace qz::platform {
namespace {

Image Screen(bool drawnAbovePrompt, bool promptShown = true) {
  Image image{kScreenWidth, kScreenHeight, {}};
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, Rgb{0, 0, 0});
  const auto put = [&](int x, int y) {
    image.pixels[static_cast<std::size_t>(y * image.width + x)] = {255, 255, 255};
  };
  if (promptShown) put(3, 390);  // "Ready" on row 25
  if (drawnAbovePrompt) put(320, 200);
  return image;
}

struct Case {
  const char* what;
  StepKind kind;
  std::vector<std::string> routines;
  bool drawn;
  std::string name;
};

TEST(SlideName, NamesTheSlideFromTheRoutineUnderMain) {
  const Case cases[] = {
      {"title", StepKind::Pause, {"Main", "TitleSlide", "PausePrompt"}, true, "Title"},
      {"proposal", StepKind::Pause, {"Main", "ProposalSlides", "PausePrompt"}, true, "Proposal slides"},
      {"system diagram",
       StepKind::Pause,
       {"Main", "SystemOverviewDiagram", "PausePrompt"},
       true,
       "System overview"},
      {"function diagram",
       StepKind::Pause,
       {"Main", "FunctionOverviewDiagram", "PausePrompt"},
       true,
       "Function overview"},
      {"introduction", StepKind::Pause, {"Main", "DemoIntroSlide", "PausePrompt"}, true, "Demonstration"},
      {"language",
       StepKind::Pause,
       {"Main", "LanguageChoiceScreen", "PausePrompt"},
       true,
       "Language choice"},
      {"menu", StepKind::Pause, {"Main", "GuidanceMenuScreen", "PausePrompt"}, true, "Guidance menu"},
      {"closing", StepKind::Pause, {"Main", "ClosingScreen", "PausePrompt"}, true, "Closing screen"},
      {"blank pause", StepKind::Pause, {"Main", "PausePrompt"}, false, "Between slides"},
      {"quit", StepKind::Quit, {"Main", "QuitDialog"}, false, "Quit question"},
      // A snap in the middle of drawing still belongs to its slide.
      {"snap while drawing",
       StepKind::Snap,
       {"Main", "ProposalSlides", "DrawBigText"},
       true,
       "Proposal slides"},
      {"snap in a one-second wait", StepKind::Snap, {"Main"}, false, "Between slides"},
      {"error report", StepKind::Error, {}, true, "Error report"},
      {"error inside a slide", StepKind::Error, {"Main", "TitleSlide"}, true, "Error report"},
  };
  for (const auto& c : cases) {
    const StepInfo info{1, c.kind, 0, c.routines};
    EXPECT_EQ(SlideName(info, Screen(c.drawn)), c.name) << c.what;
  }
}

TEST(SlideName, FallsBackWhereRoutinesAreUnnamed) {
  const Case cases[] = {
      // A slide that declares no routine: its pause is directly under Main, but the
      // screen is not blank.
      {"unnamed slide", StepKind::Pause, {"Main", "PausePrompt"}, true, "Slide"},
      {"new slide routine",
       StepKind::Pause,
       {"Main", "TimetableSlide", "PausePrompt"},
       true,
       "Timetable slide"},
      // Slides run on their own, as the tests run them: no Main.
      {"without Main", StepKind::Pause, {"GuidanceMenuScreen", "PausePrompt"}, true, "Guidance menu"},
      {"nothing running, quit", StepKind::Quit, {}, false, "Quit question"},
      {"nothing running, pause", StepKind::Pause, {}, false, "Between slides"},
  };
  for (const auto& c : cases) {
    const StepInfo info{1, c.kind, 0, c.routines};
    EXPECT_EQ(SlideName(info, Screen(c.drawn)), c.name) << c.what;
  }
}

TEST(SlideName, OnlyThePromptRowMayBeLitOnABlankScreen) {
  const StepInfo info{1, StepKind::Pause, 0, {"Main", "PausePrompt"}};
  EXPECT_EQ(SlideName(info, Screen(false, true)), "Between slides");
  // A lit dot on the row above the prompt is a picture.
  Image above = Screen(false);
  above.pixels[static_cast<std::size_t>(383 * above.width + 639)] = {0, 0, 170};
  EXPECT_EQ(SlideName(info, above), "Slide");
  // The ground need not be black.
  Image grey = Screen(false);
  for (auto& p : grey.pixels) p = {119, 119, 119};
  EXPECT_EQ(SlideName(info, grey), "Between slides");
}

}  // namespace
}  // namespace qz::platform
