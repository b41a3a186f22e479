#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "chrprc01/chrprc01.h"
#include "driver/driver.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"
#include "slides/big_text_item.h"
#include "slides/codes.h"
#include "slides/slides.h"

namespace qz::program::slides {
namespace {

using namespace colour;

// A filled box from (x, y) to (x + w, y + h).
struct Box {
  std::int16_t x, y, w, h;
  std::int16_t colour;
};

// A one-pixel line, both end points included.
struct Line {
  std::int16_t x1, y1, x2, y2;
  std::int16_t colour;
};

using Element = std::variant<BigTextItem, Box, Line>;

void DrawBox(const Box& box) {
  runtime::Line(box.x, box.y, box.x + box.w, box.y + box.h, box.colour,
                runtime::LineKind::FilledBox);
}

void DrawLine(const Line& line) {
  runtime::Line(line.x1, line.y1, line.x2, line.y2, line.colour, runtime::LineKind::Line);
}

void DrawElement(const Element& element) {
  struct Drawer {
    void operator()(const BigTextItem& text) const { Draw(text); }
    void operator()(const Box& box) const { DrawBox(box); }
    void operator()(const Line& line) const { DrawLine(line); }
  };
  std::visit(Drawer{}, element);
}

std::string ForeignersService() { return Join({Sjis("外国人向ｻｰ"), kHalfWidthBi, Sjis("ｽ機能")}); }

// The system in one box, joined to its three functions.
const std::vector<Element>& SystemOverview() {
  // clang-format off
  static const std::vector<Element> elements = {
      /*  1 */ BigTextItem{96, 32, Sjis("システム概要図"), 4, 2, kWhite},
      /*  2 */ Box{12, 172, 298, 40, kDarkRed},
      /*  3 */ BigTextItem{16, 176, Join({kGaijiEBA0, Sjis("観光案内システム")}), 2, 2, kWhite},
      /*  4 */ Box{364, 108, 266, 40, kDarkBlue},
      /*  5 */ BigTextItem{368, 112, Sjis("観光案内機能"), 2, 2, kWhite},
      /*  6 */ Box{364, 172, 266, 40, kDarkGreen},
      /*  7 */ BigTextItem{368, 176, Sjis("メンテナンス機能"), 2, 2, kWhite},
      /*  8 */ Box{364, 236, 266, 40, kDarkYellow},
      /*  9 */ BigTextItem{368, 240, ForeignersService(), 2, 2, kWhite},
      /* 10 */ Line{311, 191, 363, 191, kWhite},  // feed from A to B2
      /* 11 */ Line{363, 127, 337, 127, kWhite},  // tick from B1
      /* 12 */ Line{337, 127, 337, 255, kWhite},  // the bracket's vertical
      /* 13 */ Line{337, 255, 363, 255, kWhite},  // tick to B3
  };
  // clang-format on
  return elements;
}

// Function overview: a labelled box of a panel, left at x 12 or right at x 364.
struct PanelBox {
  std::int16_t y;
  std::int16_t colour;
  std::string label;
  std::int16_t labelColour;
};

// The bracket from the function's box to its sub-functions: first tick y0, spacing dy,
// n ticks.
struct Connector {
  std::int16_t y0, dy, n;
};

struct Panel {
  int background;  // palette entry 0
  PanelBox left;
  std::vector<PanelBox> right;
  Connector connector;
  bool englishLine;  // the text-plane line under the boxes
};

constexpr std::int16_t kLeftX = 12;
constexpr std::int16_t kRightX = 364;
constexpr std::int16_t kBoxWidth = 266;
constexpr std::int16_t kBoxHeight = 40;
constexpr std::int16_t kLabelInset = 4;
constexpr int kBlack = 0x000;
constexpr std::int16_t kDarkText = kGrey;  // black in this diagram

const BigTextItem& FunctionTitle() {
  static const BigTextItem title{160, 32, Sjis("機能概要図"), 4, 2, kWhite};
  return title;
}

const std::vector<Panel>& Panels() {
  // clang-format off
  static const std::vector<PanelBox> guidance = {
      // y    box colour  label                   label colour
      {108, kYellow,  Sjis(" 経　路　案　内"), kDarkText},
      {156, kMagenta, Sjis(" 名　所　案　内"), kDarkText},
      {204, kRed,     Sjis(" 名　物　案　内"), kDarkText},
      {252, kBlue,    Sjis(" 宿　　　案　内"), kWhite},
      {300, kCyan,    Sjis(" 祭　り　案　内"), kWhite},
  };
  static const std::vector<Panel> panels = {
      // background, left box, right boxes, connector (y0, dy, n), English line
      {0x99A, {108, kDarkBlue, Sjis("観光案内機能"), kWhite}, guidance, {175, 48, 4}, false},
      {0x9A9, {108, kDarkGreen, Sjis("メンテナンス機能"), kWhite},
       {
           {108, kYellow,  Sjis(" 新　規　登　録"), kDarkText},
           {164, kRed,     Sjis(" 　修　　　正　"), kDarkText},
           {220, kGreen,   Sjis(" 　削　　　除　"), kWhite},
           {276, kMagenta, Sjis(" 　検　　　索　"), kDarkText},
       },
       {183, 56, 3}, false},
      {0xAA9, {108, kDarkYellow, ForeignersService(), kWhite}, guidance, {175, 48, 4}, true},
  };
  // clang-format on
  return panels;
}

void DrawPanelBox(std::int16_t x, const PanelBox& box) {
  DrawBox({x, box.y, kBoxWidth, kBoxHeight, box.colour});
  Draw({static_cast<std::int16_t>(x + kLabelInset), static_cast<std::int16_t>(box.y + kLabelInset),
        box.label, 2, 2, box.labelColour});
}

// Each tick and the feed lie one pixel above the middle of the box they meet.
void DrawConnector(const Connector& c) {
  constexpr int kFeedY = 127;
  runtime::Line(280, kFeedY, 364, kFeedY, kWhite);
  for (int i = 0; i < c.n; ++i) runtime::Line(363, c.y0 + i * c.dy, 337, c.y0 + i * c.dy, kWhite);
  runtime::Line(337, c.y0 + (c.n - 1) * c.dy, 337, kFeedY, kWhite);
}

void DrawPanel(const Panel& panel) {
  DrawPanelBox(kLeftX, panel.left);
  for (const PanelBox& box : panel.right) DrawPanelBox(kRightX, box);
  DrawConnector(panel.connector);
  if (panel.englishLine) {
    static const std::string kEnglishGuidance = Sjis("すべて英語による案内");
    runtime::Locate(23, 53);
    runtime::PrintLine(kEnglishGuidance);
  }
}

}  // namespace

void SystemOverviewDiagram() {
  const runtime::RoutineScope routine("SystemOverviewDiagram");
  BeginGraphicsSlide(0xAAA);  // light grey
  for (const Element& element : SystemOverview()) DrawElement(element);
  driver::PausePrompt();
  EndGraphicsSlide();
}

void FunctionOverviewDiagram() {
  const runtime::RoutineScope routine("FunctionOverviewDiagram");
  BeginGraphicsSlide(Panels().front().background);
  runtime::SetPalette(kDarkText, kBlack);
  Draw(FunctionTitle());
  bool first = true;
  for (const Panel& panel : Panels()) {
    if (!first) {
      // Cleared under the old background; then everything changes colour at once.
      runtime::Line(0, 108, 639, 383, kBackground, runtime::LineKind::FilledBox);
      runtime::SetPalette(0, panel.background);
    }
    first = false;
    DrawPanel(panel);
    driver::PausePrompt();
  }
  EndGraphicsSlide();
}

}  // namespace qz::program::slides
