// The handout: a title page that says what it is, with the contact sheet, then a page
// for every step that shows something: the screen under the slide's name and the
// step's number, the step's summary under it, and the screen's texts as real text,
// Japanese and English side by side, in a Japanese font (half-width kana written
// full-width, so that a search finds them). One bookmark per slide; the document's
// language is English.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/composite.h"

namespace qz::frontends {

// A4 portrait, in points; the picture at the screen's 16:10 across the page.
struct HandoutLayout {
  static constexpr double kPageWidth = 595.28;
  static constexpr double kPageHeight = 841.89;
  static constexpr double kMargin = 40;
  static constexpr double kPictureWidth = kPageWidth - 2 * kMargin;
  static constexpr double kPictureHeight = kPictureWidth / 1.6;
  static constexpr double kPictureX = kMargin;
  static constexpr double kPictureY = 92;
  static constexpr double kTextsY = kPictureY + kPictureHeight + 20;
  static constexpr double kFooterY = kPageHeight - 24;
};

struct HandoutText {
  std::string ja, en;  // en "" when there is none
};

struct HandoutPage {
  int number = 0;       // the step
  std::string heading;  // the slide's name
  std::string summary;  // what the step shows, in English
  std::string slide;    // the bookmark: consecutive pages of one slide share one
  std::vector<HandoutText> texts;
};

// Half-width katakana as full-width, their sound marks joined ("ｻｰﾋﾞｽ" is "サービス");
// everything else as it is.
std::string FullWidthKana(std::string_view text);

class Handout {
 public:
  // `title` (UTF-8) goes into the document's properties; `footer` on every page.
  Handout(int steps, std::string_view title, std::string_view footer);
  ~Handout();
  Handout(const Handout&) = delete;
  Handout& operator=(const Handout&) = delete;

  // The cover: the presentation's name, paragraphs under it, the contact sheet.
  void addTitlePage(std::string_view name, const std::vector<std::string>& paragraphs,
                    const machine::Image& sheet);
  void addPage(const HandoutPage& page, const machine::Image& picture);
  int pages() const { return pages_; }
  // The document's bytes. Throws std::runtime_error when cairo or the PDF failed.
  std::string finish();

 private:
  struct Document;
  int steps_;
  int pages_ = 0;
  std::string lastSlide_;
  std::string footer_;
  std::unique_ptr<Document> document_;
};

}  // namespace qz::frontends
