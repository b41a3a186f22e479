// The simulated guidance terminal: the language choice, then the prefecture map
// with the guidance menu. The visitor's answers are typed by the program itself.
#include <vector>

#include "driver/driver.h"
#include "driver/shared_values.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"
#include "slides/slides.h"
#include "slides/text_items.h"

namespace qz::program::slides {
namespace {

constexpr End kNewline = End::Newline;
constexpr End kStay = End::Stay;

// The row and column name the cell where the typed text starts. The box repeats the frame already
// drawn by the screen's table, so the two must agree: for the language question both are {18, 56,
// 18, 58} and the digit goes to column 57, inside them.
struct Answer {
  int row;
  int column;
  std::string text;
  FrameItem box;
};

// The cursor shows in the box for a second as if someone were about to type;
// printing the answer wipes the box's lines from its cells, so the box is drawn
// again.
void SimulatedAnswer(const Answer& answer) {
  // The pause comes first so that the question stays on view before the answer starts to appear.
  driver::PausePrompt();
  // Set here because printing a table leaves the colour of its last text in force, and the answer
  // must not depend on that.
  runtime::SetTextColour(7);
  runtime::Locate(answer.row, answer.column, 1);
  runtime::TimedWait(1);
  // Only the cursor's visibility changes here. The row and column are left empty so that the print
  // below still lands on the cell chosen before the wait.
  runtime::Locate({}, {}, 0);
  runtime::Print(answer.text);
  DrawFrame(answer.box);
  runtime::TimedWait(1);
}

// The table is built at the first call and kept. The date still comes out current, because its row
// holds a pointer to the shared label and not a copy of its text.
const std::vector<ScreenItem>& LanguageChoiceTable() {
  static const std::vector<ScreenItem> table = {
      TextItem{2, 2, 20, Sjis("☆　QZ　観　光　案　内　シ　ス　テ　ム　☆"), kNewline},
      TextItem{6, 4, 26, Sjis("SIGHTSEEING GUIDANCE    SYSTEM"), kNewline},
      TextItem{7, 6, 65, Sjis("DATE:"), kStay},
      SharedTextItem{7, 6, 70, &shared::dateLabel, kNewline},
      TextItem{3, 8, 21, Sjis("☆観光案内は、日本語、それとも英語により"), kNewline},
      TextItem{3, 9, 23, Sjis("表示しますか？"), kNewline},
      TextItem{1, 11, 23, Sjis("WHICH DO YOU CHOOSE,JAPANESE OR ENGLISH?"), kNewline},
      TextItem{3, 13, 27, Sjis("１：日本語"), kStay},
      TextItem{7, 13, 38, Sjis("／"), kStay},
      TextItem{1, 13, 41, Sjis("JAPANESE"), kNewline},
      TextItem{3, 15, 27, Sjis("２：英語"), kStay},
      TextItem{7, 15, 38, Sjis("／"), kStay},
      TextItem{1, 15, 41, Sjis("ENGLISH"), kNewline},
      TextItem{3, 17, 23, Sjis("どちらかを選んで下さい。"), kNewline},
      TextItem{1, 18, 23, Sjis("PLEASE CHOOSE BETWEEN THESE TWO."), kNewline},
      FrameItem{18, 56, 18, 58},
      TextItem{7, 21, 29, Sjis("メッセージ"), kNewline},
      FrameItem{22, 30, 24, 53},
  };
  return table;
}

// The northern prefectures as reverse-video bars, each with its code and name,
// and the ones far from the map listed at the left edge.
const std::vector<ScreenItem>& PrefectureMapTable() {
  // The spaces are what paints a bar, so the widths must add up for the prefectures to join
  // without gaps. A kanji takes two columns: Bar(2, "05秋田", 1) is 2 + 6 + 1 = 9 columns, the same
  // as the plain Bar(9) above it, and from column 22 it ends just before column 31, where the
  // neighbour's bar starts.
  static const std::vector<ScreenItem> table = {
      TextItem{3, 2, 11, Sjis("01北海道→"), kStay},
      TextItem{11, 2, 22, Bar(15), kNewline},
      TextItem{3, 3, 13, Sjis("(函館)"), kStay},
      TextItem{11, 3, 22, Bar(15), kNewline},
      TextItem{11, 4, 22, Bar(5), kNewline},
      TextItem{9, 5, 31, Bar(10), kNewline},
      TextItem{9, 6, 22, Bar(5), kStay},
      TextItem{9, 6, 34, Bar(1, "02", 4), kNewline},
      TextItem{9, 7, 22, Bar(13, "青森", 2), kNewline},
      TextItem{9, 8, 22, Bar(19), kNewline},
      TextItem{14, 9, 22, Bar(9), kStay},
      TextItem{13, 9, 31, Bar(10), kNewline},
      TextItem{14, 10, 22, Bar(9), kStay},
      TextItem{13, 10, 31, Bar(10), kNewline},
      TextItem{14, 11, 22, Bar(2, "05秋田", 1), kStay},
      TextItem{13, 11, 31, Bar(2, "03岩手", 2), kNewline},
      TextItem{14, 12, 22, Bar(9), kStay},
      TextItem{13, 12, 31, Bar(10), kNewline},
      TextItem{14, 13, 22, Bar(9), kStay},
      TextItem{13, 13, 31, Bar(10), kNewline},
      TextItem{12, 14, 22, Bar(9), kStay},
      TextItem{10, 14, 31, Bar(9), kNewline},
      TextItem{12, 15, 22, Bar(9), kStay},
      TextItem{10, 15, 31, Bar(9), kNewline},
      TextItem{12, 16, 22, Bar(2, "06山形", 1), kStay},
      TextItem{10, 16, 31, Bar(2, "04宮城", 1), kNewline},
      TextItem{12, 17, 22, Bar(9), kStay},
      TextItem{10, 17, 31, Bar(9), kNewline},
      TextItem{12, 18, 26, Bar(5), kStay},
      TextItem{10, 18, 31, Bar(9), kNewline},
      TextItem{9, 18, 11, Bar(2), kStay},
      TextItem{9, 18, 22, Bar(4), kNewline},
      TextItem{9, 19, 10, Bar(2), kStay},
      TextItem{9, 19, 18, Bar(8), kStay},
      TextItem{14, 19, 26, Bar(15), kNewline},
      TextItem{9, 20, 14, Bar(12), kStay},
      TextItem{14, 20, 26, Bar(15), kNewline},
      TextItem{9, 21, 5, Bar(10, "08新潟", 5), kStay},
      TextItem{14, 21, 26, Bar(4, "07福島", 5), kNewline},
      TextItem{9, 22, 5, Bar(21), kStay},
      TextItem{14, 22, 26, Bar(15), kNewline},
      TextItem{9, 23, 5, Bar(21), kStay},
      TextItem{14, 23, 26, Bar(15), kNewline},
      TextItem{7, 10, 3, Sjis("その他"), kNewline},
      TextItem{5, 11, 3, Sjis("09東京"), kNewline},
      TextItem{4, 12, 3, Sjis("10大阪"), kNewline},
  };
  return table;
}

// Drawn over the map without a clear in between. The map's bars end at column 40 and the texts
// here start at column 45 or later, so neither table overwrites the other; keep that gap when
// changing either.
const std::vector<ScreenItem>& GuidanceMenuTable() {
  static const std::vector<ScreenItem> table = {
      TextItem{1, 2, 53, Sjis("QZ観光案内システム"), kNewline},
      TextItem{2, 4, 58, Sjis("ｸﾞﾙｰﾌﾟ名："), kStay},
      TextItem{10, 4, 68, Sjis("みなと"), kStay},
      TextItem{2, 4, 74, Sjis("rivid"), kNewline},
      TextItem{7, 6, 45, Sjis("☆どの案内が知りたいですか？"), kNewline},
      TextItem{7, 7, 47, Sjis("下記の番号から選んで下さい"), kNewline},
      FrameItem{7, 74, 7, 76},
      TextItem{6, 8, 49, Sjis("１．経路案内"), kNewline},
      TextItem{3, 9, 49, Sjis("２．名所案内"), kNewline},
      TextItem{2, 10, 49, Sjis("３．名物案内"), kNewline},
      TextItem{1, 11, 49, Sjis("４．宿　案内"), kNewline},
      TextItem{5, 12, 49, Sjis("５．祭り案内"), kNewline},
      TextItem{7, 20, 51, Sjis("メッセージ"), kNewline},
      FrameItem{21, 50, 23, 73},
  };
  return table;
}

// Kept apart from the menu because it may appear only after the first question is answered. Its
// rows 14 and 15 fall between the last menu entry on row 12 and the message heading on row 20.
const std::vector<ScreenItem>& PrefectureCodePromptTable() {
  static const std::vector<ScreenItem> table = {
      TextItem{7, 14, 45, Sjis("☆左図から県コードを選択し"), kNewline},
      TextItem{7, 15, 47, Sjis("入力して下さい"), kNewline},
      FrameItem{15, 74, 15, 77},
  };
  return table;
}

}  // namespace

// Clears the screen first, so it does not depend on what was shown before, and leaves its own
// picture standing after the last pause. The answer is always "1", Japanese.
void LanguageChoiceScreen() {
  const runtime::RoutineScope routine("LanguageChoiceScreen");
  static const Answer kLanguage{18, 57, "1", {18, 56, 18, 58}};
  runtime::ClearScreen();
  DrawItems(LanguageChoiceTable());
  SimulatedAnswer(kLanguage);
  driver::PausePrompt();
}

void GuidanceMenuScreen() {
  const runtime::RoutineScope routine("GuidanceMenuScreen");
  // The menu's frame has its right edge at 76, which covers columns 74 and 75 and so holds one
  // digit at column 75. The code's frame below runs to 77 because "10" needs columns 75 and 76.
  static const Answer kGuidanceKind{7, 75, "2", {7, 74, 7, 76}};
  static const Answer kPrefectureCode{15, 75, "10", {15, 74, 15, 77}};  // 10大阪
  runtime::ClearScreen();
  DrawItems(PrefectureMapTable());
  DrawItems(GuidanceMenuTable());
  // The first answer must be finished before the second prompt is drawn, so that the questions
  // appear one after the other as on a real terminal.
  SimulatedAnswer(kGuidanceKind);
  DrawItems(PrefectureCodePromptTable());
  SimulatedAnswer(kPrefectureCode);
  driver::PausePrompt();
}

}  // namespace qz::program::slides
