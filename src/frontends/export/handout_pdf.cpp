/*
 * Lays out a PDF with pango and cairo and returns it as bytes. The constructor opens a PDF surface
 * whose output is appended to a string in memory; pages are then drawn in the order they are
 * added, at positions in points from the top left corner. A page counter and the last slide's
 * name, carried from page to page, place the bookmarks. finish() must come last: it closes the
 * surface, which completes the bytes, and has the language set in them.
 */
#include "frontends/export/handout_pdf.h"
#include "frontends/export/pdf_language.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "frontends/observers/cairo_picture.h"

namespace qz::frontends {
namespace {

using L = HandoutLayout;

// A Japanese face first; fontconfig falls back to any other that has the characters.
constexpr const char* kFamily = "Noto Sans CJK JP, IPAGothic, sans-serif";
constexpr double kHeadingSize = 18;
constexpr double kStepSize = 11;
constexpr double kFooterSize = 8;
constexpr double kTextSize = 10;
constexpr double kSmallestTextSize = 5.5;
constexpr double kSummarySize = 10.5;
constexpr double kColumnGap = 14;
// Of the document, for readers of the screen and search: the handout's own words.
constexpr const char* kLanguage = "en";
constexpr double kJapaneseShare = 0.46;

// cairo calls this with each piece of the PDF as it is produced, also while the surface is being
// finished, so the string behind closure must outlive the surface.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Text in points, wrapped at `width` (0: not wrapped).
Layout MakeLayout(cairo_t* c, const std::string& text, double size, bool bold, double width) {
  Layout layout(pango_cairo_create_layout(c));
  pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), 72);
  // A layout keeps what it derived from its context, so it must be told that the resolution
  // changed after it was created.
  pango_layout_context_changed(layout.get());
  PangoFontDescription* font = pango_font_description_from_string(kFamily);
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  if (width > 0) {
    pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  return layout;
}

double Width(PangoLayout* layout) {
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  return static_cast<double>(w) / PANGO_SCALE;
}

double Height(PangoLayout* layout) {
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  return static_cast<double>(h) / PANGO_SCALE;
}

void Show(cairo_t* c, PangoLayout* layout, double x, double y) {
  cairo_move_to(c, x, y);
  pango_cairo_show_layout(c, layout);
}

void Grey(cairo_t* c, double level) { cairo_set_source_rgb(c, level, level, level); }

// The picture scaled into the box; dots kept square and sharp when enlarged.
void Picture(cairo_t* c, const machine::Image& picture, double x, double y, double w, double h,
             cairo_filter_t filter) {
  const cairo::Surface source = cairo::FromImage(picture);
  // Saved so that the scale ends with this block: the frame below is then 0.5 points wide, not 0.5
  // picture dots. The picture's width and height must not be zero, as both divide.
  cairo_save(c);
  cairo_translate(c, x, y);
  cairo_scale(c, w / picture.width, h / picture.height);
  cairo_set_source_surface(c, source.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(c), filter);
  cairo_paint(c);
  cairo_restore(c);
  Grey(c, 0.6);
  cairo_set_line_width(c, 0.5);
  cairo_rectangle(c, x, y, w, h);
  cairo_stroke(c);
}

// The texts in two columns, one row each, from `top`; smaller until all fit above the
// footer.
void Texts(cairo_t* c, const std::vector<HandoutText>& texts, double top) {
  const double room = L::kFooterY - 16 - top;
  const double jaWidth = L::kPictureWidth * kJapaneseShare;
  const double enWidth = L::kPictureWidth - jaWidth - kColumnGap;
  double size = kTextSize;
  // Measures all rows at one size and tries again 0.5 smaller while they exceed the room, which
  // without a summary is 817.89 - 16 - 434.05, about 367.8 points. At 5.5 the loop ends whatever
  // the height.
  for (;; size -= 0.5) {
    double height = 0;
    for (const HandoutText& t : texts) {
      const Layout ja = MakeLayout(c, FullWidthKana(t.ja), size, false, jaWidth);
      const Layout en = MakeLayout(c, FullWidthKana(t.en), size, false, enWidth);
      // A row is as high as the taller of its two cells plus a gap that shrinks with the text, 3.5
      // points at size 10. The drawing below must use the same sum, or the measured fit would not
      // hold.
      height += std::max(Height(ja.get()), Height(en.get())) + size * 0.35;
    }
    if (height <= room || size <= kSmallestTextSize) break;
  }
  double y = top;
  for (const HandoutText& t : texts) {
    const Layout ja = MakeLayout(c, FullWidthKana(t.ja), size, false, jaWidth);
    const Layout en = MakeLayout(c, FullWidthKana(t.en), size, false, enWidth);
    Grey(c, 0);
    Show(c, ja.get(), L::kMargin, y);
    Grey(c, 0.25);
    Show(c, en.get(), L::kMargin + jaWidth + kColumnGap, y);
    y += std::max(Height(ja.get()), Height(en.get())) + size * 0.35;
  }
}

}  // namespace

// Gathers consecutive half-width kana into a run and normalizes each run as a whole, since a sound
// mark joins its kana only when both are normalized together. The rest bypasses NFKC, which would
// also change such characters as full-width Latin letters.
std::string FullWidthKana(std::string_view text) {
  std::string out, run;
  const auto flush = [&] {
    if (run.empty()) return;
    gchar* wide = g_utf8_normalize(run.c_str(), static_cast<gssize>(run.size()), G_NORMALIZE_NFKC);
    // Normalizing gives null for invalid UTF-8; the run is then kept as it was.
    out += wide != nullptr ? wide : run;
    g_free(wide);
    run.clear();
  };
  for (const char* p = text.data(); p < text.data() + text.size();) {
    const char* next = g_utf8_find_next_char(p, text.data() + text.size());
    if (next == nullptr) next = text.data() + text.size();
    // Malformed bytes give values far above U+FF9F, so they are copied unchanged.
    const gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(next - p));
    // U+FF61-FF9F: the half-width katakana, their punctuation and sound marks.
    if (c >= 0xFF61 && c <= 0xFF9F) {
      run.append(p, next);
    } else {
      flush();
      out.append(p, next);
    }
    p = next;
  }
  flush();
  return out;
}

// Members are destroyed from the last to the first: the context, then the surface, which may still
// write while it closes, and only then the string it writes to.
struct Handout::Document {
  std::string bytes;
  cairo::Surface surface;
  cairo::Context context;
};

Handout::Handout(int steps, std::string_view title, std::string_view footer)
    : steps_(steps), footer_(footer), document_(std::make_unique<Document>()) {
  document_->surface.reset(cairo_pdf_surface_create_for_stream(Append, &document_->bytes,
                                                               L::kPageWidth, L::kPageHeight));
  cairo::Check(cairo_surface_status(document_->surface.get()), "cannot start the handout");
  cairo_pdf_surface_set_metadata(document_->surface.get(), CAIRO_PDF_METADATA_TITLE,
                                 std::string(title).c_str());
  cairo_pdf_surface_set_metadata(document_->surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                 footer_.c_str());
  document_->context.reset(cairo_create(document_->surface.get()));
}

// Defined here, where Document is complete, because unique_ptr needs the full type to delete it.
Handout::~Handout() = default;

void Handout::addTitlePage(std::string_view name, const std::vector<std::string>& paragraphs,
                           const machine::Image& sheet) {
  cairo_t* c = document_->context.get();
  Grey(c, 0);
  const Layout title = MakeLayout(c, std::string(name), 30, true, 0);
  Show(c, title.get(), L::kMargin, 70);
  double y = 70 + Height(title.get()) + 10;
  for (const std::string& paragraph : paragraphs) {
    Grey(c, 0.2);
    const Layout l = MakeLayout(c, paragraph, 11, false, L::kPictureWidth);
    Show(c, l.get(), L::kMargin, y);
    y += Height(l.get()) + 7;
  }
  // An empty sheet is left out, as its width divides. One of 800 by 600 becomes 515.28 by 386.46
  // points.
  if (sheet.width > 0 && sheet.height > 0) {
    const double w = L::kPictureWidth;
    const double h = w * sheet.height / sheet.width;
    Picture(c, sheet, L::kMargin, y + 16, w, h, CAIRO_FILTER_GOOD);
  }
  Grey(c, 0.45);
  const Layout footer = MakeLayout(c, footer_, kFooterSize, false, 0);
  Show(c, footer.get(), L::kMargin, L::kFooterY);
  ++pages_;
  cairo_show_page(c);
}

void Handout::addPage(const HandoutPage& page, const machine::Image& picture) {
  cairo_t* c = document_->context.get();
  const std::string stepText =
      "Step " + std::to_string(page.number) + " of " + std::to_string(steps_);
  const Layout step = MakeLayout(c, stepText, kStepSize, false, 0);
  const double stepWidth = Width(step.get());
  Grey(c, 0);
  const Layout heading =
      MakeLayout(c, page.heading, kHeadingSize, true, L::kPictureWidth - stepWidth - 12);
  // With a width set, this keeps a long heading to one line, cut short before the step number,
  // instead of letting it wrap down into the picture.
  pango_layout_set_ellipsize(heading.get(), PANGO_ELLIPSIZE_END);
  Show(c, heading.get(), L::kMargin, 34);
  Grey(c, 0.3);
  Show(c, step.get(), L::kPageWidth - L::kMargin - stepWidth, 40);

  // Square dots, as the monitor shows them, at any zoom.
  Picture(c, picture, L::kPictureX, L::kPictureY, L::kPictureWidth, L::kPictureHeight,
          CAIRO_FILTER_NEAREST);
  double top = L::kTextsY;
  if (!page.summary.empty()) {
    Grey(c, 0.1);
    const Layout summary = MakeLayout(c, page.summary, kSummarySize, false, L::kPictureWidth);
    Show(c, summary.get(), L::kMargin, top - 6);
    // A summary 26 points high starts 6 above the usual top and moves the texts down by 34, which
    // leaves 14 points between them.
    top += Height(summary.get()) + 8;
  }
  Texts(c, page.texts, top);

  Grey(c, 0.45);
  const Layout footer = MakeLayout(c, footer_, kFooterSize, false, 0);
  Show(c, footer.get(), L::kMargin, L::kFooterY);

  // Counted before the bookmark is made, as its target needs this page's own number, starting at
  // 1. With a cover and then steps of slides A, A and B, the bookmarks point to pages 2 and 4. A
  // slide that comes back after another gets a second one.
  ++pages_;
  if (page.slide != lastSlide_) {
    const std::string target = "page=" + std::to_string(pages_) + " pos=[0 0]";
    cairo_pdf_surface_add_outline(document_->surface.get(), CAIRO_PDF_OUTLINE_ROOT,
                                  page.slide.c_str(), target.c_str(),
                                  static_cast<cairo_pdf_outline_flags_t>(0));
    lastSlide_ = page.slide;
  }
  cairo_show_page(c);
}

// Releases the context and then finishes the surface, because the PDF is complete only then;
// errors are checked before and after. Both are gone afterwards, so no page may be added and this
// may not be called again.
std::string Handout::finish() {
  cairo::Check(cairo_status(document_->context.get()), "cannot draw the handout");
  document_->context.reset();
  cairo_surface_finish(document_->surface.get());
  cairo::Check(cairo_surface_status(document_->surface.get()), "cannot write the handout");
  document_->surface.reset();
  try {
    return WithLanguage(document_->bytes, kLanguage);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot finish the handout: ") + e.what());
  }
}

}  // namespace qz::frontends
