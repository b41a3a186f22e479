#include "platform/machine/graphics_plane.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qz::machine {

namespace {

std::uint8_t ColourIndex(int colour) { return static_cast<std::uint8_t>(colour & 15); }

// Wide enough for the products of the rounding rule with any pair of int end points.
using Wide = __int128;

}  // namespace

GraphicsPlane::GraphicsPlane() : pixels_(static_cast<std::size_t>(kScreenWidth * kScreenHeight)) {}

void GraphicsPlane::clear() {
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  ++version_;
}

void GraphicsPlane::setPixel(int x, int y, int colour) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  pixels_[static_cast<std::size_t>(y * kScreenWidth + x)] = ColourIndex(colour);
  ++version_;
}

void GraphicsPlane::fillBox(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    auto row = pixels_.begin() + y * kScreenWidth;
    std::fill(row + left, row + right + 1, colour);
  }
  ++version_;
}

void GraphicsPlane::line(int x1, int y1, int x2, int y2, int colour, LineKind kind) {
  const std::uint8_t c = ColourIndex(colour);
  switch (kind) {
    case LineKind::FilledBox:
      fillBox(x1, y1, x2, y2, c);
      return;
    case LineKind::Box:
      fillBox(x1, y1, x2, y1, c);
      fillBox(x1, y2, x2, y2, c);
      fillBox(x1, y1, x1, y2, c);
      fillBox(x2, y1, x2, y2, c);
      return;
    case LineKind::Line:
      break;
  }

  // Bresenham's pixels, found directly per step of the major axis: step i of n lies
  // at minor offset round(i * minor / n). Drawing always from the end with the smaller
  // major coordinate makes a line and its reverse the same pixels. Only the steps whose
  // major coordinate is on the screen are visited, so a line from far off the screen
  // costs no more than one across it.
  const bool xMajor =
      std::llabs(static_cast<long long>(x2) - x1) >= std::llabs(static_cast<long long>(y2) - y1);
  if (xMajor ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const long long majorStart = xMajor ? x1 : y1;
  const long long minorStart = xMajor ? y1 : x1;
  const long long n = (xMajor ? x2 : y2) - majorStart;
  const long long minorDelta = (xMajor ? y2 : x2) - minorStart;
  const long long m = std::llabs(minorDelta);
  const int minorStep = minorDelta < 0 ? -1 : 1;
  const long long majorLimit = xMajor ? kScreenWidth : kScreenHeight;

  const long long first = std::max(0LL, -majorStart);
  const long long last = std::min(n, majorLimit - 1 - majorStart);
  bool changed = false;
  for (long long i = first; i <= last; ++i) {
    const long long offset =
        n == 0 ? 0 : static_cast<long long>((Wide{2} * i * m + n) / (Wide{2} * n));
    const long long major = majorStart + i;
    const long long minor = minorStart + minorStep * offset;
    const long long x = xMajor ? major : minor;
    const long long y = xMajor ? minor : major;
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) continue;
    pixels_[static_cast<std::size_t>(y * kScreenWidth + x)] = c;
    changed = true;
  }
  if (changed) ++version_;
}

}  // namespace qz::machine
