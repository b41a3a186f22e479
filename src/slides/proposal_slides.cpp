/*
 * Shows three text slides in turn, each on its own background colour. One list gives the order and
 * backgrounds of the slides, and a single script holds the texts of all of them, each row tagged
 * with its slide. For each slide the loop starts a fresh graphics screen and draws the rows with
 * the matching tag. The pacing lies in the script's data, so a point is added or its pause moved
 * by editing a row, not the loop.
 */
#include <array>
#include <vector>

#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"
#include "slides/big_text_item.h"
#include "slides/codes.h"
#include "slides/slides.h"

namespace qz::program::slides {
namespace {

using namespace colour;

enum class Slide { Problems, Improvement, Purpose };

struct SlideBackground {
  Slide slide;
  int background;  // palette entry 0
};

struct ScriptRow {
  Slide slide;
  BigTextItem item;
};

// The order here is the order of showing. A slide missing from this list would never appear, even
// if the script had rows for it.
constexpr std::array<SlideBackground, 3> kSlides = {{
    {Slide::Problems, 0x9A9},     // pale grey-green
    {Slide::Improvement, 0x99A},  // pale grey-blue
    {Slide::Purpose, 0xA99},      // pale grey-red
}};

// Headings first, then one point per pause; the improvement plan's first point is
// three lines shown together.
const std::vector<ScriptRow>& Script() {
  using enum Slide;
  // P waits after the text and G goes straight on to the next row. A point of several lines
  // therefore carries G on all but its last line, as in G, G, P for the improvement plan's first
  // point.
  constexpr Then P = Then::Pause;
  constexpr Then G = Then::Go;
  // clang-format off
  static const std::vector<ScriptRow> rows = {
      //            x   y    text                                                      xS yS colour slant then
      {Problems,    {32,  48,  Sjis("＜現状の問題点＞"),                              3, 2, kRed,   0, P}},
      {Problems,    {96,  128, Sjis("・能率の低下"),                                      4, 2, kWhite, 0, P}},
      {Problems,    {96,  192, Join({Sjis("・ｻｰ"), kHalfWidthBi, Sjis("ｽの低下")}),        4, 2, kWhite, 0, P}},
      {Problems,    {96,  256, Sjis("・言葉の障害"),                                      4, 2, kWhite, 0, P}},
      {Improvement, {32,  48,  Sjis("＜改善案＞"),                                        3, 2, kRed,   0, P}},
      {Improvement, {32,  128, Sjis("・人手による情報検索をコンピュータに"),                  2, 2, kWhite, 0, G}},
      {Improvement, {32,  176, Sjis("　よる検索に変更。利用者が直接情報検"),                  2, 2, kWhite, 0, G}},
      {Improvement, {32,  224, Sjis("　索を行う。"),                                        2, 2, kWhite, 0, P}},
      {Improvement, {32,  272, Sjis("・外国人向けに、英語での案内を行う。"),                  2, 2, kWhite, 0, P}},
      {Purpose,     {32,  48,  Sjis("＜システム導入目的＞"),                                3, 2, kRed,   0, P}},
      {Purpose,     {32,  128, Sjis("・駅における案内業務の負担軽減"),                      2, 2, kWhite, 0, P}},
      {Purpose,     {32,  192, Sjis("・駅における案内業務の一元的管理"),                    2, 2, kWhite, 0, P}},
      {Purpose,     {32,  256, Join({Sjis("・駅の利用者への情報案内ｻｰ"), kHalfWidthBi,
                                     Sjis("ｽの提供")}),                                  2, 2, kWhite, 0, P}},
  };
  // clang-format on
  return rows;
}

}  // namespace

void ProposalSlides() {
  const runtime::RoutineScope routine("ProposalSlides");
  for (const SlideBackground& slide : kSlides) {
    BeginGraphicsSlide(slide.background);
    // The whole script is scanned for each slide, so rows keep their relative order within a
    // slide.
    for (const ScriptRow& row : Script()) {
      if (row.slide == slide.slide) DrawItems({&row.item, 1});
    }
  }
  // Called once, after the last slide; between slides the next BeginGraphicsSlide takes over
  // directly.
  EndGraphicsSlide();
}

}  // namespace qz::program::slides
