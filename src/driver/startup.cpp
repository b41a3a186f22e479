// The program's entry: start-up and the slide cycle.
#include <array>

#include "chrprc01/chrprc01.h"
#include "driver/driver.h"
#include "driver/program_storage.h"
#include "driver/shared_values.h"
#include "nmouse/nmouse.h"
#include "platform/runtime/basic_strings.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/program_exit.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"
#include "slides/slides.h"

namespace qz::program::driver {
namespace {

constexpr std::array<std::string_view, shared::kTrainRows> kTrainRows = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWRRRR     ",
    "WW  WW  WW  WW  WW  WW  WW  WW  WW  WW  WW  WW  WW  WW  WWWWWWWW    ",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWYYWWCC  ",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWCC  ",
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB    ",
    "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
};

// みなと in block letters of eight columns each.
constexpr std::array<std::string_view, shared::kLogoRows> kLogoRows = {
    "GGGGG            GG     ", "   G  G GGGG GG  GG  GG ", " GGGGGGG GG  G   GGGG   ",
    "G  G  G GG  GGG GG      ", " GG  GG    GG GG GGGGGG ",
};

// Two characters long, which is the 2 that DelayFactorFrom adds to skip it.
constexpr std::string_view kDelayOption = "/W";

// Like the other helpers here, takes no arguments and returns nothing, so that its address has the
// same type as the slides' in kSlideCycle.
void ClearAndWait() {
  runtime::ClearScreen();
  runtime::TimedWait(1);
}

void Wait() { runtime::TimedWait(1); }

void Diagrams() {
  slides::SystemOverviewDiagram();
  slides::FunctionOverviewDiagram();
}

void Demonstration() {
  slides::DemoIntroSlide();
  slides::LanguageChoiceScreen();
  slides::GuidanceMenuScreen();
}

// One pass of the slide cycle, step by step.
constexpr std::array kSlideCycle = {
    &slides::TitleSlide,      // 1
    &PausePrompt,             // 2
    &slides::ProposalSlides,  // 3
    &ClearAndWait,            // 4
    &PausePrompt,             // 5
    &Diagrams,                // 6
    &ClearAndWait,            // 7
    &PausePrompt,             // 8
    &Demonstration,           // 9
    &ClearAndWait,            // 10
    &PausePrompt,             // 11
    &slides::ClosingScreen,   // 12
    &ClearAndWait,            // 13
    &PausePrompt,             // 14
    &Wait,                    // 15
    &QuitDialog,              // 16
};

}  // namespace

// Has to follow ResetStorage, which empties both tables; Main calls it first, so every start fills
// them again.
void FillPictureTables() {
  for (std::size_t r = 0; r < kTrainRows.size(); ++r)
    shared::trainPicture[r] = runtime::Fixed(kTrainRows[r], shared::kTrainColumns);
  for (std::size_t r = 0; r < kLogoRows.size(); ++r)
    shared::logoPicture[r] = runtime::Fixed(kLogoRows[r], shared::kLogoColumns);
}

// Reads the number behind the first "/W": for "/W25" the position is 1, the text from character 3
// on is "25", and the factor is 25. Without the option it is kDefaultDelayFactor.
std::int16_t DelayFactorFrom(std::string_view commandLine) {
  const int position = runtime::Instr(commandLine, kDelayOption);
  // Positions count from 1, so 0 means not found.
  if (position == 0) return shared::kDefaultDelayFactor;
  const std::string rest = runtime::Mid(commandLine, position + 2);
  return runtime::NearestInt16(runtime::NumberFromText(rest), "/W");
}

// Takes two characters each from positions 3, 6 and 9, counted from 1, so the date needs a
// four-digit year first: "1994-05-17" gives "94/05/17". The separators are not looked at.
std::string DateLabelFrom(std::string_view date) {
  return runtime::Mid(date, 3, 2) + "/" + runtime::Mid(date, 6, 2) + "/" + runtime::Mid(date, 9, 2);
}

// The way in for a repeated run. Main alone keeps what the storage holds, and a quitFlag still at
// 1 would end it after a single pass.
void Start() {
  program::ResetStorage();
  Main();
}

void Main() {
  const runtime::RoutineScope routine("Main");
  FillPictureTables();

  runtime::ScreenSetup();
  runtime::ClearScreen();
  runtime::SetScrollRegion(1, 25);

  // Starts at 0, the value for no driver, so a reset that leaves it untouched counts as no mouse.
  std::int16_t mouseStatus = 0;
  nmouse::MouseReset(mouseStatus);
  if (mouseStatus == 0) {
    const std::string message = Sjis("マウスドライバが組み込まれていません。");
    runtime::PrintLine(message);
    runtime::Beep();
    // Without a mouse driver the program ends here, before the font file is loaded or a slide is
    // shown; the message goes along with the failure status.
    runtime::EndProgram(runtime::kStatusFailure, message);
  }

  shared::delayFactor = DelayFactorFrom(runtime::CommandLine());
  chrprc01::LoadFontFile();
  shared::dateLabel = DateLabelFrom(runtime::Date());
  // The zero point of the clock that PausePrompt shows, taken after the font has loaded, so
  // loading time is not counted.
  shared::startTime = runtime::NearestInt32(runtime::Clock());

  // The flag is tested only between passes. QuitDialog is the last step, so a Y there ends the
  // show at once; a step that set it earlier would still be followed by the rest of the pass.
  do {
    for (auto step : kSlideCycle) step();
  } while (shared::quitFlag != 1);

  runtime::SetTextColour(7);
  runtime::ClearScreen();
}

}  // namespace qz::program::driver
