// Pictures read back from files, compared coarsely, and the outside tools that
// render them (pdftoppm, pdftotext, groff).
#pragma once

#include <png.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine/composite.h"

namespace qz::test {

inline machine::Image ReadPicture(const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    throw std::runtime_error(path.string() + ": " + png.message);
  png.format = PNG_FORMAT_RGB;
  machine::Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
    throw std::runtime_error(path.string() + ": " + png.message);
  return image;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mean colour of each of 16 x 10 blocks over the area (x, y, w, h) of an image,
// which may have any scale: enough to tell the screens apart, and forgiving of
// scaling filters.
struct Blocks {
  static constexpr int kColumns = 16, kRows = 10;
  std::vector<double> means;  // r, g, b per block
};

inline Blocks BlockMeans(const machine::Image& image, double x, double y, double w, double h) {
  Blocks blocks;
  for (int by = 0; by < Blocks::kRows; ++by) {
    for (int bx = 0; bx < Blocks::kColumns; ++bx) {
      // Whole pixels inside the block, a pixel in from its edges.
      const int x0 = static_cast<int>(std::ceil(x + w * bx / Blocks::kColumns)) + 1;
      const int x1 = static_cast<int>(std::floor(x + w * (bx + 1) / Blocks::kColumns)) - 1;
      const int y0 = static_cast<int>(std::ceil(y + h * by / Blocks::kRows)) + 1;
      const int y1 = static_cast<int>(std::floor(y + h * (by + 1) / Blocks::kRows)) - 1;
      double r = 0, g = 0, b = 0;
      int n = 0;
      for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
          const machine::Rgb p = image.at(px, py);
          r += p.r, g += p.g, b += p.b;
          ++n;
        }
      }
      blocks.means.insert(blocks.means.end(), {r / n, g / n, b / n});
    }
  }
  return blocks;
}

inline Blocks BlockMeans(const machine::Image& image) {
  return BlockMeans(image, 0, 0, image.width, image.height);
}

// Mean difference per channel, 0-255.
inline double Difference(const Blocks& a, const Blocks& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.means.size(); ++i) sum += std::abs(a.means[i] - b.means[i]);
  return sum / static_cast<double>(a.means.size());
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line with its output caught in files of `scratch`.
inline ToolRun Shell(const std::string& command, const std::filesystem::path& scratch) {
  const auto out = scratch / "tool-out.txt";
  const auto err = scratch / "tool-err.txt";
  const int raw =
      std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
  ToolRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadBytes(out);
  run.err = ReadBytes(err);
  return run;
}

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace qz::test
