// The desktop icons, as the build drew them, against the emblem's glyph in the
// shipped font file: every dot a square of whole pixels in the sign's colour where
// the glyph has a dot, and none of that colour anywhere else.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/export/picture_checks.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

constexpr int kCell = 16;
constexpr const char* kEmblem = "7622";

using Bits = std::array<std::array<bool, kCell>, kCell>;

// The glyph from MNT.DAT's line "7622,<64 hex digits>": the left half's rows, then
// the right half's.
Bits EmblemFromFontFile() {
  std::ifstream in(fs::path(QZ_SOURCE_DIR) / "assets" / "MNT.DAT", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(std::string(kEmblem) + ",")) continue;
    const std::string hex = line.substr(5, 4 * kCell);
    Bits bits{};
    for (int half = 0; half < 2; ++half)
      for (int row = 0; row < kCell; ++row) {
        const int byte = std::stoi(hex.substr(2 * (half * kCell + row), 2), nullptr, 16);
        for (int bit = 0; bit < 8; ++bit) bits[row][half * 8 + bit] = (byte >> (7 - bit)) & 1;
      }
    return bits;
  }
  ADD_FAILURE() << "no glyph " << kEmblem << " in MNT.DAT";
  return {};
}

struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgba> pixels;
  Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Picture ReadRgba(const fs::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << png.message;
    return p;
  }
  png.format = PNG_FORMAT_RGBA;
  p.width = static_cast<int>(png.width);
  p.height = static_cast<int>(png.height);
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
  if (!png_image_finish_read(&png, nullptr, p.pixels.data(), 0, nullptr))
    ADD_FAILURE() << "cannot read " << path << ": " << png.message;
  return p;
}

double Luminance(Rgba c) {
  const auto lin = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// An icon of `size` pixels shows the emblem: whole-pixel dots, centred, as large as fits.
void ExpectEmblem(const Picture& icon, int size, const Bits& bits) {
  ASSERT_EQ(icon.width, size);
  ASSERT_EQ(icon.height, size);
  const int scale = size / kCell, margin = (size - kCell * scale) / 2;
  // The sign's colour: that of the top row's first dot.
  int firstDot = 0;
  while (!bits[0][firstDot]) ++firstDot;
  const Rgba sign = icon.at(margin + firstDot * scale, margin);
  ASSERT_EQ(sign.a, 255);
  // Dark enough for white panels, light enough against black ones, and unlike the
  // letters cut out of it.
  EXPECT_GT(Contrast(Luminance(sign), 1.0), 3.0);
  EXPECT_GT(Contrast(Luminance(sign), 0.0), 2.0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int dx = (x - margin) / scale, dy = (y - margin) / scale;
      const bool inside = x >= margin && y >= margin && dx < kCell && dy < kCell;
      const Rgba px = icon.at(x, y);
      if (!inside) {
        ASSERT_EQ(px.a, 0) << "margin at " << x << "," << y;
      } else if (bits[dy][dx]) {
        ASSERT_EQ(px, sign) << "dot " << dx << "," << dy << " at " << x << "," << y;
      } else {
        ASSERT_NE(px, sign) << "no dot " << dx << "," << dy << " at " << x << "," << y;
        ASSERT_TRUE(px.a == 0 || (px.a == 255 && Contrast(Luminance(px), Luminance(sign)) > 3))
            << "at " << x << "," << y;
      }
    }
  }
}

TEST(Icons, EverySizeShowsTheEmblemOfTheFontFile) {
  const Bits bits = EmblemFromFontFile();
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const fs::path file = fs::path(QZ_ICON_DIR) /
                          (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                          "qzpresent.png";
    ASSERT_TRUE(fs::exists(file)) << file;
    ExpectEmblem(ReadRgba(file), size, bits);
  }
}

TEST(Icons, TheScalableIconRendersToTheEmblem) {
  if (!test::HaveTool("rsvg-convert")) GTEST_SKIP() << "librsvg2-bin is not installed";
  const Bits bits = EmblemFromFontFile();
  const fs::path svg = fs::path(QZ_ICON_DIR) / "scalable" / "apps" / "qzpresent.svg";
  ASSERT_TRUE(fs::exists(svg));
  const fs::path scratch = fs::temp_directory_path() / ("qz-icon-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const fs::path png = scratch / "rendered.png";
  for (const int size : {16, 64, 96}) {
    SCOPED_TRACE(size);
    const auto run =
        test::Shell("rsvg-convert -w " + std::to_string(size) + " -h " + std::to_string(size) +
                        " -o '" + png.string() + "' '" + svg.string() + "'",
                    scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectEmblem(ReadRgba(png), size, bits);
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace qz
