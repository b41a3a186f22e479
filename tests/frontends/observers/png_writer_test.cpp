#include "frontends/observers/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

class PngWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("png_writer_test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
Image Gradient(int width, int height) {
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 3),
                              static_cast<std::uint8_t>(255 - x - y)});
    }
  }
  return image;
}

Image ReadPng(const fs::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << png.message;
    return {};
  }
  EXPECT_EQ(png.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "RGB without alpha";
  EXPECT_EQ(png.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
  png.format = PNG_FORMAT_RGB;
  Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << png.message;
  }
  return image;
}

TEST_F(PngWriter, WritesEveryPixelAndNothingElse) {
  const Image image = Gradient(64, 40);
  WritePng(dir_ / "a.png", image);
  const Image back = ReadPng(dir_ / "a.png");
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 40);
  EXPECT_TRUE(back.pixels == image.pixels);
  EXPECT_EQ(Files(), std::vector<fs::path>{"a.png"});
}

TEST_F(PngWriter, ReplacesAnExistingFile) {
  std::ofstream(dir_ / "a.png") << "not a picture";
  WritePng(dir_ / "a.png", Gradient(640, 400));
  const Image back = ReadPng(dir_ / "a.png");
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.height, 400);
  EXPECT_EQ(Files(), std::vector<fs::path>{"a.png"});
}

TEST_F(PngWriter, FailureThrowsAndLeavesNoFile) {
  EXPECT_THROW(WritePng(dir_ / "missing" / "a.png", Gradient(4, 4)), std::runtime_error);
  // A folder where the file should go: the rename fails after the data was written.
  fs::create_directory(dir_ / "taken.png");
  EXPECT_THROW(WritePng(dir_ / "taken.png", Gradient(4, 4)), std::runtime_error);
  EXPECT_EQ(Files(), std::vector<fs::path>{"taken.png"});
  EXPECT_THROW(WritePng(dir_ / "empty.png", Image{}), std::runtime_error);
}

}  // namespace
}  // namespace qz::platform
