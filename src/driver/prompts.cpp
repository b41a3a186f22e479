// The pause prompt and the quit dialog on text row 25: the only places where the
// presentation reads the keyboard and the mouse.
#include <cstdint>
#include <string>

#include "driver/driver.h"
#include "driver/shared_values.h"
#include "nmouse/nmouse.h"
#include "platform/runtime/basic_strings.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"

namespace qz::program::driver {
namespace {

constexpr int kPromptRow = 25;
constexpr std::int16_t kRowTop = 383;  // row 25 is y 384-399
// The value of `left` that counts as pressed; the loops below treat every other value as up.
constexpr std::int16_t kButtonDown = -1;
// The clock's five characters fill columns 76 to 80.
constexpr int kClockColumn = 76;
// 59 minutes 59 seconds; from 3600 seconds on the clock shows 0.
constexpr std::int32_t kLastShownSecond = 3599;
constexpr std::int32_t kSecondsPerDay = 86400;

// Takes keys until PollKey returns an empty string, so that a key pressed during the slides before
// cannot answer the prompt that follows.
void DiscardKeys() {
  while (!runtime::PollKey().empty()) {
  }
}

// Seconds since the start, rounded. A run that passes midnight keeps counting, and
// the count is kept in 32 bits, so a long run shows 0 instead of overflowing.
std::int32_t ElapsedSeconds() {
  std::int32_t elapsed = runtime::NearestInt32(runtime::Clock() - shared::startTime, "PausePrompt");
  // After midnight the clock is below the start: from 86390 to 10 gives -86380, and adding a day
  // makes it 20 seconds.
  if (elapsed < 0) elapsed += kSecondsPerDay;
  if (elapsed > kLastShownSecond) elapsed = 0;
  return elapsed;
}

}  // namespace

// Shows "Ready" and a running clock on row 25 until the space key or a left click on the word,
// then wipes both and hides the pointer again.
void PausePrompt() {
  const runtime::RoutineScope routine("PausePrompt");
  std::int16_t pointerY = 391;
  std::int16_t pointerX = 7;
  nmouse::MouseSetPos(pointerY, pointerX);
  nmouse::MouseShow();

  DiscardKeys();

  runtime::SetTextColour(15);
  runtime::Locate(kPromptRow, 1);
  runtime::Print("Ready");
  runtime::SetTextColour(7);

  std::string keyText;
  bool firstPass = true;
  do {
    // Empty when no key is waiting, which keeps the loop going and the clock running.
    keyText = runtime::UpperCase(runtime::PollKey());

    std::int16_t y = 0, x = 0, left = 0, right = 0;
    nmouse::MouseGetState(y, x, left, right);
    // A click is turned into the key it stands for, so the loop has one end condition. x below 40
    // covers the five letters of "Ready" at eight pixels each.
    if (left == kButtonDown && y > kRowTop && x < 40) keyText = " ";

    const std::int32_t elapsed = ElapsedSeconds();
    runtime::Locate(kPromptRow, kClockColumn);
    // The underscore makes the point a literal character: 754 seconds prints as 12.34.
    runtime::PrintUsing("##_.##",
                        {static_cast<double>(elapsed / 60), static_cast<double>(elapsed % 60)});

    if (firstPass) {
      // Begun once, after the first pass has drawn the clock, so that the step's screen is
      // complete from its start.
      runtime::BeginStep(runtime::StepKind::Pause);
      firstPass = false;
    }
  } while (keyText != " ");
  runtime::EndStep();

  runtime::Beep();

  runtime::SetTextColour(7);
  runtime::Locate(kPromptRow, 1);
  // Five blanks cover "Ready"; the five printed from column 76 cover the clock.
  runtime::Print("     ");
  runtime::TabTo(kClockColumn);
  runtime::Print("");
  runtime::Print("     ");

  nmouse::MouseHide();
}

// Asks on an emptied screen whether to end, and sets quitFlag on Y alone. After N the flag is left
// as it was, and Main's loop goes round again.
void QuitDialog() {
  const runtime::RoutineScope routine("QuitDialog");
  runtime::ClearScreen();

  std::int16_t pointerY = 391;
  std::int16_t pointerX = 127;
  nmouse::MouseSetPos(pointerY, pointerX);
  nmouse::MouseShow();

  DiscardKeys();

  static const std::string kQuestion = Sjis("終了しますか？ ");
  runtime::Locate(kPromptRow, 1);
  runtime::SetTextColour(7);
  runtime::Print(kQuestion);
  runtime::SetTextColour(9);
  runtime::Print("Yes");
  runtime::SetTextColour(7);
  runtime::Print("/");
  runtime::SetTextColour(12);
  runtime::Print("N o");

  std::string keyText;
  bool firstPass = true;
  do {
    keyText = runtime::UpperCase(runtime::PollKey());

    std::int16_t y = 0, x = 0, left = 0, right = 0;
    nmouse::MouseGetState(y, x, left, right);
    if (left == kButtonDown && y > kRowTop) {
      // The question takes 15 columns of eight pixels, so "Yes" begins at x 120 and "N o" at x
      // 152; the first 16 pixels of each word take the click.
      if (x > 119 && x < 136) keyText = "Y";
      if (x > 151 && x < 168) keyText = "N";
    }

    if (firstPass) {
      runtime::BeginStep(runtime::StepKind::Quit);
      firstPass = false;
    }
  } while (keyText != "Y" && keyText != "N");
  runtime::EndStep();

  if (keyText == "Y") shared::quitFlag = 1;
  runtime::Beep();
  nmouse::MouseHide();
}

}  // namespace qz::program::driver
