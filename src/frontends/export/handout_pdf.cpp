#include "frontends/export/handout_pdf.h"

#include <cairo-pdf.h>

#include "frontends/observers/cairo_picture.h"

namespace qz::platform {
namespace {

constexpr double kMargin = HandoutLayout::kPictureX;
constexpr double kNameSize = 22;
constexpr double kStepSize = 13;
constexpr double kFooterSize = 9;

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void Font(cairo_t* c, cairo_font_weight_t weight, double size) {
  cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL, weight);
  cairo_set_font_size(c, size);
}

double TextWidth(cairo_t* c, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(c, text.c_str(), &extents);
  return extents.x_advance;
}

}  // namespace

struct Handout::Document {
  std::string bytes;
  cairo::Surface surface;
  cairo::Context context;
};

Handout::Handout(int steps, std::string_view title, std::string_view footer)
    : steps_(steps), footer_(footer), document_(std::make_unique<Document>()) {
  document_->surface.reset(cairo_pdf_surface_create_for_stream(
      Append, &document_->bytes, HandoutLayout::kPageWidth, HandoutLayout::kPageHeight));
  cairo::Check(cairo_surface_status(document_->surface.get()), "cannot start the handout");
  cairo_pdf_surface_set_metadata(document_->surface.get(), CAIRO_PDF_METADATA_TITLE,
                                 std::string(title).c_str());
  cairo_pdf_surface_set_metadata(document_->surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                 footer_.c_str());
  document_->context.reset(cairo_create(document_->surface.get()));
}

Handout::~Handout() = default;

void Handout::addPage(int number, std::string_view name, const Image& picture) {
  cairo_t* c = document_->context.get();
  const std::string nameText(name);
  const std::string stepText = "Step " + std::to_string(number) + " of " + std::to_string(steps_);

  cairo_set_source_rgb(c, 0, 0, 0);
  Font(c, CAIRO_FONT_WEIGHT_BOLD, kNameSize);
  cairo_move_to(c, kMargin, HandoutLayout::kPictureY - 22);
  cairo_show_text(c, nameText.c_str());
  Font(c, CAIRO_FONT_WEIGHT_NORMAL, kStepSize);
  cairo_set_source_rgb(c, 0.3, 0.3, 0.3);
  cairo_move_to(c, HandoutLayout::kPageWidth - kMargin - TextWidth(c, stepText),
                HandoutLayout::kPictureY - 22);
  cairo_show_text(c, stepText.c_str());

  const cairo::Surface source = cairo::FromImage(picture);
  cairo_save(c);
  cairo_translate(c, HandoutLayout::kPictureX, HandoutLayout::kPictureY);
  cairo_scale(c, HandoutLayout::kPictureWidth / picture.width,
              HandoutLayout::kPictureHeight / picture.height);
  cairo_set_source_surface(c, source.get(), 0, 0);
  // Square dots, as the monitor shows them, at any zoom.
  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
  cairo_paint(c);
  cairo_restore(c);

  cairo_set_source_rgb(c, 0.6, 0.6, 0.6);
  cairo_set_line_width(c, 0.5);
  cairo_rectangle(c, HandoutLayout::kPictureX, HandoutLayout::kPictureY,
                  HandoutLayout::kPictureWidth, HandoutLayout::kPictureHeight);
  cairo_stroke(c);

  Font(c, CAIRO_FONT_WEIGHT_NORMAL, kFooterSize);
  cairo_set_source_rgb(c, 0.45, 0.45, 0.45);
  const double footerY = HandoutLayout::kPictureY + HandoutLayout::kPictureHeight + 30;
  cairo_move_to(c, kMargin, footerY);
  cairo_show_text(c, footer_.c_str());

  // The reader's outline lists the steps by number and name.
  const std::string outline = std::to_string(number) + "  " + nameText;
  const std::string target = "page=" + std::to_string(++pages_);
  cairo_pdf_surface_add_outline(document_->surface.get(), CAIRO_PDF_OUTLINE_ROOT, outline.c_str(),
                                target.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
  cairo_show_page(c);
}

std::string Handout::finish() {
  cairo::Check(cairo_status(document_->context.get()), "cannot draw the handout");
  document_->context.reset();
  cairo_surface_finish(document_->surface.get());
  cairo::Check(cairo_surface_status(document_->surface.get()), "cannot write the handout");
  document_->surface.reset();
  return std::move(document_->bytes);
}

}  // namespace qz::platform
