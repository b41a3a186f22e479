/*
 * Writes pictures with WritePng and reads them back through libpng, expecting the same size and
 * the same pixels. The images are made so that a mistake in packing, palette or channel order
 * changes some pixel, while the header bytes are read directly to see which depth and colour type
 * was chosen. One test runs the whole program for a pass and checks every screen it dumps. Each
 * test works in a folder of its own, whose full listing shows whether anything besides the picture
 * was left there.
 */
#include "frontends/observers/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <optional>

#include "driver/driver.h"
#include "frontends/common/emulated_host.h"
#include "support/test_runtime.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;

class PngWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("png_writer_test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left under the same name, since the tests compare
    // the folder's complete listing.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path dir_;
};

// Distinct colours everywhere, so that a swapped channel, row or column shows.
machine::Image Gradient(int width, int height) {
  // At x 10, y 5 the pixel is {10, 15, 240}. Wider images wrap around in the casts to a byte.
  machine::Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 3),
                              static_cast<std::uint8_t>(255 - x - y)});
    }
  }
  return image;
}

machine::Image ReadPng(const fs::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << png.message;
    return {};
  }
  // After the header is read, format describes the file. It has to be checked before the next line
  // replaces it with the layout wanted for the pixels.
  EXPECT_EQ(png.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "no alpha";
  png.format = PNG_FORMAT_RGB;
  machine::Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << png.message;
  }
  return image;
}

// The header's bit depth and colour type (IHDR comes first, at a fixed place).
std::pair<int, int> DepthAndColourType(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(26, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // The 8-byte signature, 4 of length, 4 of chunk type and 4 each of width and height make 24, so
  // the depth is byte 24 and the colour type byte 25.
  return {static_cast<unsigned char>(head[24]), static_cast<unsigned char>(head[25])};
}

// `colours` distinct colours over a width that leaves part of a byte at each row's end.
machine::Image WithColours(int colours) {
  // 13 x 23 is 299 pixels, enough for all of the 257 colours of the largest case to occur. At one
  // bit each, a row fills 13 of 16 bits.
  machine::Image image{13, 23, {}};
  for (int i = 0; i < image.width * image.height; ++i) {
    const int c = i % colours;
    // The high byte goes into green, so colour 256 is {0, 1, 7} and stays distinct from colour 0.
    image.pixels.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), 7});
  }
  return image;
}

TEST_F(PngWriter, FewColoursAreIndexedInTheSmallestDepth) {
  constexpr int kRgb = PNG_COLOR_TYPE_RGB, kIndexed = PNG_COLOR_TYPE_PALETTE;
  // The counts lie on both sides of each limit: 2, 4, 16 and 256 colours fit 1, 2, 4 and 8 bits.
  // PNG has no 3-bit depth, so 5 colours take 4 bits; 257 exceed the largest palette and need RGB.
  const struct {
    int colours, depth, type;
  } cases[] = {{1, 1, kIndexed},  {2, 1, kIndexed},   {3, 2, kIndexed},
               {4, 2, kIndexed},  {5, 4, kIndexed},   {16, 4, kIndexed},
               {17, 8, kIndexed}, {256, 8, kIndexed}, {257, 8, kRgb}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours);
    const machine::Image image = WithColours(c.colours);
    const fs::path path = dir_ / (std::to_string(c.colours) + ".png");
    WritePng(path, image);
    EXPECT_EQ(DepthAndColourType(path), std::make_pair(c.depth, c.type));
    const machine::Image back = ReadPng(path);
    EXPECT_EQ(back.width, image.width);
    EXPECT_TRUE(back.pixels == image.pixels);
  }
}

// Every screen of a pass decodes to the picture it was written from.
TEST_F(PngWriter, ThePassScreensDecodeToTheComposedPictures) {
  test::TestSettings settings;
  settings.autoplay = 0.0;
  settings.passes = 1;
  settings.dumpDir = dir_;
  settings.environment = test::AssetsEnvironment();
  int steps = 0;
  // Runs during the pass, so a step's picture must be on disk before this is called, and the
  // machine must still hold the screen it was made from.
  settings.onStep = [&](const runtime::StepInfo& info, const machine::Machine& machine) {
    SCOPED_TRACE(info.step);
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", info.step);
    const machine::Image back = ReadPng(dir_ / name);
    EXPECT_EQ(DepthAndColourType(dir_ / name).second, PNG_COLOR_TYPE_PALETTE);
    EXPECT_TRUE(back.pixels == machine::Compose(machine, true).pixels);
    ++steps;
  };
  test::TestRuntime t(std::move(settings));
  ASSERT_EQ(t.runtime().run(program::driver::Start), 0);
  // The count proves that the callback ran: with no steps the checks inside it would pass unseen.
  EXPECT_EQ(steps, 29);
}

TEST_F(PngWriter, WritesEveryPixelAndNothingElse) {
  const machine::Image image = Gradient(64, 40);
  WritePng(dir_ / "a.png", image);
  const machine::Image back = ReadPng(dir_ / "a.png");
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 40);
  EXPECT_TRUE(back.pixels == image.pixels);
  EXPECT_EQ(Files(), std::vector<fs::path>{"a.png"});
}

TEST_F(PngWriter, ReplacesAnExistingFile) {
  // What was there is no PNG at all, so the read below succeeds only if it was replaced entirely.
  std::ofstream(dir_ / "a.png") << "not a picture";
  WritePng(dir_ / "a.png", Gradient(640, 400));
  const machine::Image back = ReadPng(dir_ / "a.png");
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.height, 400);
  EXPECT_EQ(Files(), std::vector<fs::path>{"a.png"});
}

TEST_F(PngWriter, FailureThrowsAndLeavesNoFile) {
  std::ofstream(dir_ / "plain") << "x";
  EXPECT_THROW(WritePng(dir_ / "plain" / "a.png", Gradient(4, 4)), std::runtime_error);
  // A folder where the file should go: the rename fails after the data was written.
  fs::create_directory(dir_ / "taken.png");
  EXPECT_THROW(WritePng(dir_ / "taken.png", Gradient(4, 4)), std::runtime_error);
  // The exact listing shows that neither failure left a partial or temporary file behind, and that
  // the folder in the way is still there.
  EXPECT_EQ(Files(), (std::vector<fs::path>{"plain", "taken.png"}));
  // PNG allows no width or height of zero, so an empty image has to be refused.
  EXPECT_THROW(WritePng(dir_ / "empty.png", machine::Image{}), std::runtime_error);
}

}  // namespace
}  // namespace qz::frontends
