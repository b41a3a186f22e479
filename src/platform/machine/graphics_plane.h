// The 640 x 400 graphics plane: one colour index 0-15 per pixel.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/machine/version.h"

namespace qz::machine {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;

enum class LineKind { Line, Box, FilledBox };

class GraphicsPlane {
 public:
  GraphicsPlane();

  void clear();  // every pixel index 0
  // Both end points / all corners included; whatever falls off the screen is clipped.
  // Colour indexes are taken modulo 16.
  void line(int x1, int y1, int x2, int y2, int colour, LineKind kind);
  void setPixel(int x, int y, int colour);  // ignored off the screen

  int at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kScreenWidth + x)]; }
  std::span<const std::uint8_t> pixels() const { return pixels_; }
  // Grows on every change, so that a front end presents only changed screens.
  std::uint64_t version() const { return version_; }

 private:
  void fillBox(int x1, int y1, int x2, int y2, std::uint8_t colour);
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = FreshVersion();
};

}  // namespace qz::machine
