// The handout: a PDF with one page per step, the screen at its 16:10 proportions
// under the step's number and the slide's name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/machine/composite.h"

namespace qz::platform {

// A4 landscape, in points; the picture 720 x 450 pt, centred across.
struct HandoutLayout {
  static constexpr double kPageWidth = 841.89;
  static constexpr double kPageHeight = 595.28;
  static constexpr double kPictureWidth = 720;
  static constexpr double kPictureHeight = 450;
  static constexpr double kPictureX = (kPageWidth - kPictureWidth) / 2;
  static constexpr double kPictureY = 78;
};

// Filled a page at a time.
class Handout {
 public:
  // `title` (UTF-8) goes into the document's properties; `footer` on every page.
  Handout(int steps, std::string_view title, std::string_view footer);
  ~Handout();
  Handout(const Handout&) = delete;
  Handout& operator=(const Handout&) = delete;

  void addPage(int number, std::string_view name, const Image& picture);
  // The document's bytes. Throws std::runtime_error when cairo failed.
  std::string finish();

 private:
  struct Document;
  int steps_;
  int pages_ = 0;
  std::string footer_;
  std::unique_ptr<Document> document_;
};

}  // namespace qz::platform
