#include <array>
#include <cstdint>

#include "driver/driver.h"
#include "driver/shared_values.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"
#include "slides/big_text_item.h"
#include "slides/codes.h"
#include "slides/slides.h"

namespace qz::program::slides {
namespace {

using namespace colour;

constexpr int kTitleBackground = 0x00E;
constexpr int kBlack = 0x000;
constexpr std::int16_t kCurtain = kGrey;  // black while the title is up

constexpr std::int16_t kCurtainLastX = 638;
constexpr std::int16_t kCurtainStep = 2;
constexpr std::int32_t kWipeCountPerStep = 100;

// The system's name, the group's name with its label, in drawing order. The group's
// name is six full-width characters so that it ends on the screen's right edge.
const std::array<BigTextItem, 3>& NameItems() {
  // clang-format off
  static const std::array<BigTextItem, 3> items = {{
      // x    y    text                                                        xS yS colour slant
      {32,  96,  Join({kGaijiEBA0, Sjis("観光案内システム")}),                     4, 5, kWhite, 2},
      {352, 328, Join({kGaijiEBAF, kGaijiEBB0, kGaijiEBB1, Sjis("ｄａｖ")}),       3, 3, kRed,   0},
      {400, 320, Sjis("[mnt:]"),                                                1, 1, kRed,   0},
  }};
  // clang-format on
  return items;
}

// The fourth item: the date label, made at start-up, in brackets.
BigTextItem DateItem() { return {16, 328, "(" + shared::dateLabel + ")", 2, 2, kWhite, 0}; }

// Black columns close in from both edges, the left one on the even columns and the
// right one on the odd, until every column is black.
void CurtainWipe() {
  const std::int32_t count = std::int32_t{shared::delayFactor} * kWipeCountPerStep;
  for (std::int16_t x = 0; x <= kCurtainLastX; x += kCurtainStep) {
    const int right = 639 - x;
    runtime::Line(x, 0, x, 399, kCurtain, runtime::LineKind::FilledBox);
    runtime::Line(right, 0, right, 399, kCurtain, runtime::LineKind::FilledBox);
    if (count > 0) runtime::BusyWait(count);
  }
}

}  // namespace

void TitleSlide() {
  const runtime::RoutineScope routine("TitleSlide");
  BeginGraphicsSlide(kTitleBackground);
  runtime::SetPalette(kCurtain, kBlack);
  DrawItems(NameItems());
  Draw(DateItem());
  driver::PausePrompt();
  CurtainWipe();
  runtime::SetPalette(0, kBlack);  // so that the clear shows no blue
  runtime::ClearScreen();
  runtime::RestoreDefaultPalette();
}

}  // namespace qz::program::slides
