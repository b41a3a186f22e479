/*
 * Checks the caption given to a captured step, worked out from three inputs: the step's kind, the
 * names of the routines running at that moment with the outermost first, and the picture on the
 * screen. Two tables run kinds and routine stacks against a made-up screen. The last test moves
 * single dots and the ground colour to find where a blank screen ends.
 */
#include "platform/export/slide_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics_plane.h"

namespace qz::platform {
namespace {

// A black screen with at most two white dots, one in the prompt's text row and one in the picture
// area. A single dot is enough, since the tests ask whether something is drawn, not what.
Image Screen(bool drawnAbovePrompt, bool promptShown = true) {
  Image image{kScreenWidth, kScreenHeight, {}};
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, Rgb{0, 0, 0});
  const auto put = [&](int x, int y) {
    image.pixels[static_cast<std::size_t>(y * image.width + x)] = {255, 255, 255};
  };
  // Text rows are 16 dots high, so row 25 covers y 384 to 399 and 390 falls inside it.
  if (promptShown) put(3, 390);  // "Ready" on row 25
  if (drawnAbovePrompt) put(320, 200);
  return image;
}

struct Case {
  const char* what;
  std::string kind;
  std::vector<std::string> routines;
  bool drawn;
  std::string name;
};

TEST(SlideName, NamesTheSlideFromTheRoutineUnderMain) {
  // The kind can outrank the routines: an error with TitleSlide running is still "Error report".
  const Case cases[] = {
      {"title", "pause", {"Main", "TitleSlide", "PausePrompt"}, true, "Title"},
      {"proposal", "pause", {"Main", "ProposalSlides", "PausePrompt"}, true, "Proposal slides"},
      {"system diagram",
       "pause",
       {"Main", "SystemOverviewDiagram", "PausePrompt"},
       true,
       "System overview"},
      {"function diagram",
       "pause",
       {"Main", "FunctionOverviewDiagram", "PausePrompt"},
       true,
       "Function overview"},
      {"introduction", "pause", {"Main", "DemoIntroSlide", "PausePrompt"}, true, "Demonstration"},
      {"language",
       "pause",
       {"Main", "LanguageChoiceScreen", "PausePrompt"},
       true,
       "Language choice"},
      {"menu", "pause", {"Main", "GuidanceMenuScreen", "PausePrompt"}, true, "Guidance menu"},
      {"closing", "pause", {"Main", "ClosingScreen", "PausePrompt"}, true, "Closing screen"},
      {"blank pause", "pause", {"Main", "PausePrompt"}, false, "Between slides"},
      {"quit", "quit", {"Main", "QuitDialog"}, false, "Quit question"},
      // A snap in the middle of drawing still belongs to its slide.
      {"snap while drawing",
       "snap",
       {"Main", "ProposalSlides", "DrawBigText"},
       true,
       "Proposal slides"},
      {"snap in a one-second wait", "snap", {"Main"}, false, "Between slides"},
      {"error report", "error", {}, true, "Error report"},
      {"error inside a slide", "error", {"Main", "TitleSlide"}, true, "Error report"},
  };
  for (const auto& c : cases) {
    const StepInfo info{1, c.kind, 0, c.routines};
    EXPECT_EQ(SlideName(info, Screen(c.drawn)), c.name) << c.what;
  }
}

// A routine without a caption of its own has its name split into words, TimetableSlide to
// "Timetable slide". With no slide routine to go by, the dots decide between "Slide" and "Between
// slides".
TEST(SlideName, FallsBackWhereRoutinesAreUnnamed) {
  const Case cases[] = {
      // A slide that declares no routine: its pause is directly under Main, but the
      // screen is not blank.
      {"unnamed slide", "pause", {"Main", "PausePrompt"}, true, "Slide"},
      {"new slide routine",
       "pause",
       {"Main", "TimetableSlide", "PausePrompt"},
       true,
       "Timetable slide"},
      // Slides run on their own, as the tests run them: no Main.
      {"without Main", "pause", {"GuidanceMenuScreen", "PausePrompt"}, true, "Guidance menu"},
      {"nothing running, quit", "quit", {}, false, "Quit question"},
      {"nothing running, pause", "pause", {}, false, "Between slides"},
  };
  for (const auto& c : cases) {
    const StepInfo info{1, c.kind, 0, c.routines};
    EXPECT_EQ(SlideName(info, Screen(c.drawn)), c.name) << c.what;
  }
}

TEST(SlideName, OnlyThePromptRowMayBeLitOnABlankScreen) {
  const StepInfo info{1, "pause", 0, {"Main", "PausePrompt"}};
  EXPECT_EQ(SlideName(info, Screen(false, true)), "Between slides");
  // A lit dot on the row above the prompt is a picture.
  Image above = Screen(false);
  // y 383 is the last line of row 24 and x 639 the last column, so even this corner counts as
  // picture, and so does a dark blue.
  above.pixels[static_cast<std::size_t>(383 * above.width + 639)] = {0, 0, 170};
  EXPECT_EQ(SlideName(info, above), "Slide");
  // The ground need not be black.
  Image grey = Screen(false);
  // Painting all dots one grey also wipes out the prompt: a blank screen is one without contrast
  // to its ground, not a black one.
  for (auto& p : grey.pixels) p = {119, 119, 119};
  EXPECT_EQ(SlideName(info, grey), "Between slides");
}

}  // namespace
}  // namespace qz::platform
