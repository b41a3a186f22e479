// The closing screen: thanks, the presenting group, then the train and the group's
// logo drawn cell by cell with a chime after every picture row.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "driver/shared_values.h"
#include "platform/runtime/basic_strings.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"
#include "slides/slides.h"
#include "slides/text_items.h"

namespace qz::program::slides {
namespace {

constexpr End kNewline = End::Newline;

// Both notes last 0.2 s of the 18.2 Hz clock.
constexpr float kChimeTicks = 3.64f;
constexpr double kChimeHigh = 2038;
constexpr double kChimeLow = 1202;

// The cell pause counts this many times the delay factor.
constexpr std::int32_t kCellPauseCounts = 200;

struct PictureColour {
  std::string_view letter;
  int colour;  // reverse video: a space shows as a solid cell
};

constexpr std::array<PictureColour, 7> kPictureColours{{
    {"B", 9},
    {"R", 12},
    {"M", 13},
    {"G", 10},
    {"C", 11},
    {"Y", 14},
    {"W", 15},
}};

// Where character 1 of row 1 of a picture lands.
struct Placement {
  int row;
  int column;
};
constexpr Placement kTrainAt{8, 7};
constexpr Placement kLogoAt{20, 45};

const std::vector<ScreenItem>& TextsBeforePictures() {
  static const std::vector<ScreenItem> table = {
      TextItem{7, 5, 11, Sjis("☆☆　いつもＱＺをご利用いただき、ありがとうございます。　☆☆"),
               kNewline},
      TextItem{2, 18, 45, Sjis("PRESENTED BY"), kNewline},
      TextItem{2, 20, 51, Sjis("ﾛﾛ [MNT:]"), kNewline},
      // Six columns, 71-76, as on the title: the full-width letters.
      TextItem{2, 24, 71, Sjis("ｄａｖ"), kNewline},
  };
  return table;
}

const std::vector<ScreenItem>& TextsAfterPictures() {
  static const std::vector<ScreenItem> table = {
      TextItem{9, 8, 9, Sjis("大阪"), kNewline},
      TextItem{7, 18, 7, Sjis("実行キーで終了します。"), kNewline},
      FrameItem{18, 29, 18, 31},
  };
  return table;
}

void DrawPicture(std::span<const std::string> rows, int columns, Placement at) {
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 1; c <= columns; ++c) {
      runtime::Locate(at.row + r, at.column + c - 1);
      DrawPictureCell(runtime::Mid(rows[static_cast<std::size_t>(r)], c, 1));
    }
    RowChime();
  }
}

}  // namespace

void DrawPictureCell(const std::string& letter) {
  const runtime::RoutineScope routine("DrawPictureCell");
  for (const PictureColour& entry : kPictureColours) {
    if (letter != entry.letter) continue;
    runtime::SetTextColour(entry.colour);
    runtime::PrintLine(" ");
    const std::int32_t count = std::int32_t{shared::delayFactor} * kCellPauseCounts;
    if (count > 0) runtime::BusyWait(count);
    return;
  }
}

void RowChime() {
  const runtime::RoutineScope routine("RowChime");
  runtime::Tone(kChimeHigh, kChimeTicks);
  runtime::Tone(kChimeLow, kChimeTicks);
}

void ClosingScreen() {
  const runtime::RoutineScope routine("ClosingScreen");
  runtime::ClearScreen();
  DrawItems(TextsBeforePictures());
  DrawPicture(shared::trainPicture, shared::kTrainColumns, kTrainAt);
  DrawPicture(shared::logoPicture, shared::kLogoColumns, kLogoAt);
  DrawItems(TextsAfterPictures());
  driver::PausePrompt();
}

}  // namespace qz::program::slides
