// The window redraws only the rows the screen watch names; a row it misses would show
// stale pixels, and a change it widens to the whole screen costs a full frame each
// second at a prompt.
#include "frontends/common/screen_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/machine/machine.h"

namespace qz::frontends {
namespace {

// A screen like a prompt's: graphics, text on rows 1, 12 (blinking) and 25, the
// cursor and the pointer shown.
void SetUpPrompt(machine::Machine& m) {
  m.graphics.line(0, 0, 639, 399, 1, machine::LineKind::FilledBox);
  m.graphics.line(100, 100, 300, 300, 4, machine::LineKind::FilledBox);
  m.text.locate(1, 1, std::nullopt);
  m.text.print("TITLE");
  m.text.locate(12, 30, std::nullopt);
  m.text.print("BLINKING");
  for (int column = 30; column < 38; ++column)
    m.text.setAttribute(12, column, machine::kClearAttribute | machine::attr::kBlink);
  m.text.locate(25, 1, std::nullopt);
  m.text.print("Ready");
  m.text.locate(25, 76, std::nullopt);
  m.text.print("  0");
  m.text.locate(25, 10, true);
  machine::RegisterBlock show{};
  show[machine::reg::kAx] = 1;
  m.mouse.call(show);
  m.mouse.hostMove(300, 190);
}

struct Case {
  std::string name;
  std::function<void(machine::Machine&)> change;
  double at;  // seconds; the first look is at 0.1
  PixelRows expected;
};

class ScreenWatchDamage : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenWatchDamage, RedrawingTheNamedRowsGivesTheWholePicture) {
  const Case& c = GetParam();
  machine::Machine m;
  SetUpPrompt(m);
  ScreenWatch watch;
  ASSERT_TRUE(watch.changed(m, 0.1));
  EXPECT_TRUE(watch.takeDamage().all()) << "the first look names every row";
  machine::Image shown = watch.frame(m);
  ASSERT_TRUE(watch.takeDamage().empty());

  c.change(m);
  const bool changed = watch.changed(m, c.at);
  const PixelRows rows = watch.takeDamage();
  EXPECT_EQ(changed, !rows.empty());
  EXPECT_EQ(rows.top, c.expected.top);
  EXPECT_EQ(rows.bottom, c.expected.bottom);
  watch.redraw(m, shown, rows);
  const machine::Image whole = watch.frame(m);
  ASSERT_EQ(shown.pixels.size(), whole.pixels.size());
  int differ = 0;
  for (std::size_t i = 0; i < whole.pixels.size(); ++i)
    differ += shown.pixels[i] != whole.pixels[i];
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(watch.takeDamage().empty()) << "a take clears the damage";
}

const PixelRows kNone{}, kWhole = PixelRows::Whole(), kRow25{384, 400};

// The prompt's clock printed as the prompts print it, the cursor put back after.
std::function<void(machine::Machine&)> PrintClock(const char* digits) {
  return [digits](machine::Machine& m) {
    m.text.locate(25, 76, std::nullopt);
    m.text.print(digits);
    m.text.locate(25, 10, std::nullopt);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ScreenWatchDamage,
    ::testing::Values(
        Case{"TheClockTicks", PrintClock("  1"), 0.15, kRow25},
        // The prompts rewrite their clock on every poll.
        Case{"TheSameDigitsRewritten", PrintClock("  0"), 0.15, kNone},
        Case{"OneAttributeOnTheFirstRow",
             [](machine::Machine& m) {
               m.text.setAttribute(1, 3, machine::kClearAttribute | machine::attr::kReverse);
             },
             0.15,
             {0, 16}},
        Case{"TheCursorBlinksOff", [](machine::Machine&) {}, 0.4, kRow25},
        Case{"TheBlinkingCellsGoDark", [](machine::Machine&) {}, 0.6, {176, 192}},
        Case{"TheCursorMovesUp",
             [](machine::Machine& m) { m.text.locate(3, 5, std::nullopt); },
             0.15,
             {32, 400}},
        Case{"TheCursorHides",
             [](machine::Machine& m) { m.text.locate(std::nullopt, std::nullopt, false); }, 0.15,
             kRow25},
        Case{"ThePointerMoves",
             [](machine::Machine& m) { m.mouse.hostMove(100, 50); },
             0.15,
             {50, 207}},
        Case{"ThePointerAtTheBottomEdge",
             [](machine::Machine& m) { m.mouse.hostMove(639, 399); },
             0.15,
             {190, 400}},
        Case{"ThePointerHides",
             [](machine::Machine& m) {
               machine::RegisterBlock hide{};
               hide[machine::reg::kAx] = 2;
               m.mouse.call(hide);
             },
             0.15,
             {190, 207}},
        Case{"OneGraphicsPixel", [](machine::Machine& m) { m.graphics.setPixel(5, 5, 7); }, 0.15,
             kWhole},
        Case{"APaletteEntry", [](machine::Machine& m) { m.palette.set(1, 0x0F0); }, 0.15, kWhole}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace qz::frontends
