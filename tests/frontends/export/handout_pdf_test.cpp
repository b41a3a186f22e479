/*
 * Builds handouts from plain coloured screens, writes them to a scratch directory and has outside
 * tools turn the PDF back into dots, text and bookmarks, so the checks are on what a reader of the
 * file gets. Pages go into a Handout in order, and finish then gives the bytes to write. The tools
 * count pages from 1, with the title page included where there is one. Checks whose tool is not
 * installed are skipped. The conversion of half-width kana is tested at the end by comparing
 * strings, without a PDF.
 */
#include "frontends/export/handout_pdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/export/picture_checks.h"
#include "frontends/observers/file_output.h"
#include "platform/machine/graphics_plane.h"

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;
using test::ReadPicture;
using test::Shell;

// The process number keeps test runs at the same time out of each other's files. Tests in one
// process share the directory, and create_directories accepts one that is already there.
fs::path Scratch() {
  const auto dir = fs::temp_directory_path() / ("handout_pdf_test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

machine::Image Solid(machine::Rgb colour) {
  machine::Image image{machine::kScreenWidth, machine::kScreenHeight, {}};
  image.pixels.assign(static_cast<std::size_t>(machine::kScreenWidth) * machine::kScreenHeight,
                      colour);
  return image;
}

// Both edges are inclusive, hence the + 1. The box starts inside out, so the first dot found sets
// all four sides, and a right of -1 means that the colour was not found.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// The colour must match exactly, so dots blended at a picture's edge do not count. The callers
// allow a difference of 2 for this kind of rounding.
Box Where(const machine::Image& page, machine::Rgb colour) {
  Box box;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.at(x, y) != colour) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

std::string PageText(const fs::path& pdf, int page) {
  // The same number for -f and -l limits the text to one page, and the last dash sends it to
  // standard output, where Shell catches it.
  const auto text = Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                              " '" + pdf.string() + "' -",
                          pdf.parent_path());
  EXPECT_EQ(text.status, 0) << text.err;
  return text.out;
}

TEST(Handout, ATitlePageThenTheScreensWithTheirTextsAsTextAndABookmarkPerSlide) {
  if (!test::HaveTool("pdftoppm") || !test::HaveTool("pdftotext"))
    GTEST_SKIP() << "poppler-utils is not installed";
  const fs::path dir = Scratch();
  const std::vector<machine::Rgb> colours = {{255, 0, 0}, {0, 170, 0}, {0, 0, 255}};
  // The step numbers have a gap, so a page must print its own number and not its position: the
  // third says step 7 of 9. The first two share a slide title, which the bookmarks at the end
  // depend on.
  std::vector<HandoutPage> pages = {
      {3,
       "＜現状の問題点＞",
       "<Current Problems>",
       "Current problems",
       {{"＜現状の問題点＞", "<Current Problems>"}}},
      {4,
       "＜現状の問題点＞",
       "<Current Problems>",
       "Current problems",
       {{"＜現状の問題点＞", "<Current Problems>"}, {"・能率の低下", "• Declining efficiency"}}},
      {7, "＜改善案＞", "<Improvement Plan>", "Improvement plan", {{"＜改善案＞", ""}}},
  };
  Handout handout(9, "QZ handout", "footer line");
  handout.addTitlePage("QZ観光案内システム", {"exported on a day"}, Solid({255, 255, 0}));
  for (int i = 0; i < 3; ++i) handout.addPage(pages[i], Solid(colours[i]));
  EXPECT_EQ(handout.pages(), 4);
  const fs::path pdf = dir / "h.pdf";
  WriteFileReplacing(pdf, handout.finish());

  // 72 dpi: a pixel a point.
  const auto render =
      Shell("pdftoppm -r 72 -png '" + pdf.string() + "' '" + (dir / "page").string() + "'", dir);
  ASSERT_EQ(render.status, 0) << render.err;
  // Four pages were added, so there must be no fifth. With fewer than ten pages pdftoppm writes
  // the numbers without leading zeros.
  ASSERT_FALSE(fs::exists(dir / "page-5.png"));
  EXPECT_NE(PageText(pdf, 1).find("QZ観光案内システム"), std::string::npos);
  EXPECT_NE(PageText(pdf, 1).find("exported on a day"), std::string::npos);
  EXPECT_NE(Where(ReadPicture(dir / "page-1.png"), {255, 255, 0}).right, -1) << "the sheet";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 2));
    // The title page is page 1, so the screen with index 0 is on page 2.
    const machine::Image page = ReadPicture(dir / ("page-" + std::to_string(i + 2) + ".png"));
    EXPECT_NEAR(page.width, 595, 1);  // A4 portrait
    EXPECT_NEAR(page.height, 842, 1);
    const Box box = Where(page, colours[i]);
    EXPECT_NEAR(box.width(), HandoutLayout::kPictureWidth, 2);
    EXPECT_NEAR(box.height(), HandoutLayout::kPictureHeight, 2);
    EXPECT_NEAR(box.left, HandoutLayout::kPictureX, 2);
    EXPECT_NEAR(box.top, HandoutLayout::kPictureY, 2);
    // The next screen's colour, going round from the last to the first, must not appear on this
    // page.
    EXPECT_EQ(Where(page, colours[(i + 1) % 3]).right, -1) << "nobody else's colour";

    const std::string text = PageText(pdf, i + 2);
    EXPECT_NE(text.find("Step " + std::to_string(pages[i].number) + " of 9"), std::string::npos)
        << text;
    EXPECT_NE(text.find(pages[i].heading), std::string::npos) << text;
    for (const HandoutText& t : pages[i].texts) {
      EXPECT_NE(text.find(t.ja), std::string::npos) << t.ja << " in\n" << text;
      EXPECT_NE(text.find(t.en), std::string::npos) << t.en << " in\n" << text;
    }
  }

  // Only the bookmarks need mutool. A skip here comes after the pictures and texts have been
  // checked.
  if (!test::HaveTool("mutool")) GTEST_SKIP() << "mupdf-tools is not installed";
  const auto outline = Shell("mutool show '" + pdf.string() + "' outline", dir);
  ASSERT_EQ(outline.status, 0) << outline.err;
  // Steps 3 and 4 are on pages 2 and 3 under one title, so there is a single bookmark, to page 2.
  // Step 7 has a title of its own and gets one to page 4.
  EXPECT_NE(outline.out.find("\"Current problems\"\t#page=2"), std::string::npos) << outline.out;
  EXPECT_NE(outline.out.find("\"Improvement plan\"\t#page=4"), std::string::npos) << outline.out;
  EXPECT_EQ(outline.out.find("#page=3"), std::string::npos) << outline.out;
  fs::remove_all(dir);
}

TEST(Handout, ManyTextsGetSmallerToStayOnTheirPage) {
  if (!test::HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const fs::path dir = Scratch();
  HandoutPage page{23, "QZ観光案内システム", "", "Guidance menu", {}};
  for (int i = 1; i <= 40; ++i)
    page.texts.push_back({std::to_string(i) + "番目の案内", "guide number " + std::to_string(i)});
  Handout handout(29, "", "");
  handout.addPage(page, Solid({0, 0, 0}));
  // A second page with other text follows, to show whether the long list has run over onto it.
  // There is no title page here, so the list is on page 1.
  handout.addPage({24, "next", "", "Guidance menu", {{"次", "next"}}}, Solid({0, 0, 0}));
  const fs::path pdf = dir / "many.pdf";
  WriteFileReplacing(pdf, handout.finish());
  const std::string first = PageText(pdf, 1);
  for (const char* text : {"1番目の案内", "40番目の案内", "guide number 40"})
    EXPECT_NE(first.find(text), std::string::npos) << text;
  // All forty texts contain these characters and the second page's own do not, so finding them
  // here would mean that the list had spilled over.
  EXPECT_EQ(PageText(pdf, 2).find("番目"), std::string::npos);
  fs::remove_all(dir);
}

TEST(Handout, KeepsTheScreensDotsSquareAndSharp) {
  // Enlarged without smoothing: a black and white checkerboard of single dots stays
  // black and white, with no greys between.
  if (!test::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  const fs::path dir = Scratch();
  machine::Image checkers = Solid({0, 0, 0});
  // The first white dot moves by one from row to row, so each dot borders on the other colour on
  // all four sides, the hardest case for smoothing.
  for (int y = 0; y < machine::kScreenHeight; ++y)
    for (int x = (y % 2); x < machine::kScreenWidth; x += 2)
      checkers.pixels[static_cast<std::size_t>(y * machine::kScreenWidth + x)] = {255, 255, 255};
  Handout handout(1, "", "");
  handout.addPage({1, "Checkers", "", "Checkers", {}}, checkers);
  WriteFileReplacing(dir / "c.pdf", handout.finish());
  // 720 dpi: each dot 8 pixels wide.
  const auto render = Shell("pdftoppm -r 720 -png -x 500 -y 1000 -W 400 -H 400 '" +
                                (dir / "c.pdf").string() + "' '" + (dir / "c").string() + "'",
                            dir);
  ASSERT_EQ(render.status, 0) << render.err;
  const machine::Image page = ReadPicture(dir / "c-1.png");
  int greys = 0;
  // Red stands for all three channels, since the dots are black or white. A tenth of the 160000
  // pixels, 16000, may be grey where dots meet; smoothing would turn far more of them grey.
  for (const machine::Rgb p : page.pixels) greys += p.r > 40 && p.r < 215;
  EXPECT_LT(greys, static_cast<int>(page.pixels.size()) / 10);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qz::frontends

namespace qz::frontends {
namespace {

TEST(FullWidthKana, HalfWidthKanaBecomeFullWidthAndNothingElseChanges) {
  // In half width a sound mark is a character of its own, so the conversion has to look ahead: ﾋ
  // and ﾞ become the single ビ, and the three characters of ﾊﾟ｡ become two.
  const std::pair<const char*, const char*> cases[] = {
      {"・ｻｰﾋﾞｽの低下", "・サービスの低下"},  // sound marks joined
      {"ｸﾞﾙｰﾌﾟ名：みなとrivid", "グループ名：みなとrivid"},
      {"ﾛﾛ [MNT:]", "ロロ [MNT:]"},                        // ASCII kept
      {"ＱＺＫ３３−３１　経路", "ＱＺＫ３３−３１　経路"},  // full-width letters kept
      {"ﾊﾟ｡", "パ。"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FullWidthKana(in), out) << in;
}

}  // namespace
}  // namespace qz::frontends
