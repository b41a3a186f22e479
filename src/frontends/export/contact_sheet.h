// All steps of a run on one picture: thumbnails in a grid, each over its number and
// the slide's name.
#pragma once

#include <memory>
#include <string_view>

#include "platform/machine/composite.h"

namespace qz::frontends {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct SheetLayout {
  static constexpr int kMaxColumns = 6;
  static constexpr int kThumbWidth = 240;  // 16:10, as the screen
  static constexpr int kThumbHeight = 150;
  static constexpr int kGap = 16;
  static constexpr int kHeader = 28;
  static constexpr int kLabel = 20;

  int columns = 1, rows = 0, width = 0, height = 0;
  // Index from 0, in step order: left to right, then top to bottom.
  PixelRect thumbnail(int index) const;
  PixelRect label(int index) const;
};

SheetLayout ContactSheetLayout(int steps);

// Filled a step at a time, so that only one screen at a time need be at hand.
class ContactSheet {
 public:
  ContactSheet(int steps, std::string_view heading);
  ~ContactSheet();
  ContactSheet(const ContactSheet&) = delete;
  ContactSheet& operator=(const ContactSheet&) = delete;

  const SheetLayout& layout() const { return layout_; }
  void add(int index, int number, std::string_view name, const machine::Image& picture);
  machine::Image image() const;

 private:
  struct Canvas;
  SheetLayout layout_;
  std::unique_ptr<Canvas> canvas_;
};

}  // namespace qz::frontends
