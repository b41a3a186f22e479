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

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadPicture;
using test::Shell;

fs::path Scratch() {
  const auto dir = fs::temp_directory_path() / ("handout_pdf_test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

Image Solid(Rgb colour) {
  Image image{kScreenWidth, kScreenHeight, {}};
  image.pixels.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, colour);
  return image;
}

struct Box {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Box Where(const Image& page, Rgb colour) {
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

TEST(Handout, APagePerStepWithTheScreenAt16To10UnderItsNumberAndName) {
  if (!test::HaveTool("pdftoppm") || !test::HaveTool("pdftotext"))
    GTEST_SKIP() << "poppler-utils is not installed";
  const fs::path dir = Scratch();
  const std::vector<Rgb> colours = {{255, 0, 0}, {0, 170, 0}, {0, 0, 255}};
  const std::vector<std::string> names = {"Title", "Between slides", "Quit question"};
  Handout handout(3, "QZ handout", "footer line");
  for (int i = 0; i < 3; ++i) handout.addPage(i + 1, names[i], Solid(colours[i]));
  WriteFileReplacing(dir / "h.pdf", handout.finish());

  // 72 dpi: a pixel a point.
  const auto render = Shell(
      "pdftoppm -r 72 -png '" + (dir / "h.pdf").string() + "' '" + (dir / "page").string() + "'",
      dir);
  ASSERT_EQ(render.status, 0) << render.err;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const auto file = dir / ("page-" + std::to_string(i + 1) + ".png");
    ASSERT_TRUE(fs::exists(file));
    const Image page = ReadPicture(file);
    EXPECT_NEAR(page.width, 842, 1);  // A4 across
    EXPECT_NEAR(page.height, 595, 1);
    const Box box = Where(page, colours[i]);
    EXPECT_NEAR(box.width(), HandoutLayout::kPictureWidth, 2);
    EXPECT_NEAR(box.height(), HandoutLayout::kPictureHeight, 2);
    EXPECT_NEAR(static_cast<double>(box.width()) / box.height(), 1.6, 0.01);
    EXPECT_NEAR(box.left, HandoutLayout::kPictureX, 2);
    EXPECT_NEAR(box.top, HandoutLayout::kPictureY, 2);
    // Nobody else's colour on this page.
    EXPECT_EQ(Where(page, colours[(i + 1) % 3]).right, -1);

    const auto text = Shell("pdftotext -f " + std::to_string(i + 1) + " -l " +
                                std::to_string(i + 1) + " '" + (dir / "h.pdf").string() + "' -",
                            dir);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(names[i]), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Step " + std::to_string(i + 1) + " of 3"), std::string::npos)
        << text.out;
  }
  EXPECT_FALSE(fs::exists(dir / "page-4.png"));
  fs::remove_all(dir);
}

TEST(Handout, KeepsTheScreensDotsSquareAndSharp) {
  // Enlarged without smoothing: a black and white checkerboard of single dots stays
  // black and white, with no greys between.
  if (!test::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  const fs::path dir = Scratch();
  Image checkers = Solid({0, 0, 0});
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = (y % 2); x < kScreenWidth; x += 2)
      checkers.pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = {255, 255, 255};
  Handout handout(1, "", "");
  handout.addPage(1, "Checkers", checkers);
  WriteFileReplacing(dir / "c.pdf", handout.finish());
  // 288 dpi: each dot 4.5 pixels wide.
  const auto render = Shell("pdftoppm -r 288 -png -x 400 -y 400 -W 400 -H 400 '" +
                                (dir / "c.pdf").string() + "' '" + (dir / "c").string() + "'",
                            dir);
  ASSERT_EQ(render.status, 0) << render.err;
  const Image page = ReadPicture(dir / "c-1.png");
  int greys = 0;
  for (const Rgb p : page.pixels) greys += p.r > 40 && p.r < 215;
  EXPECT_LT(greys, static_cast<int>(page.pixels.size()) / 10);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qz::platform
