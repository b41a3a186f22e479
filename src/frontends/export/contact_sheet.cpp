/*
 * Draws the steps of a run into one grid picture with cairo. ContactSheetLayout() turns the number
 * of steps into columns, rows and a pixel size; the constructor makes a canvas of that size,
 * paints the ground and writes the heading. Then add() fills one cell, found from its index alone,
 * so cells can come in whatever order. All drawing shares one context: add() sets the fonts and
 * colours it needs and undoes its own clips and scaling.
 */
#include "frontends/export/contact_sheet.h"

#include <algorithm>
#include <string>

#include "frontends/observers/cairo_picture.h"

namespace qz::frontends {
namespace {

constexpr double kGround[] = {0.16, 0.16, 0.17};
constexpr double kFrame[] = {0.40, 0.40, 0.42};
constexpr double kNumberInk[] = {1.0, 1.0, 1.0};
constexpr double kNameInk[] = {0.75, 0.75, 0.78};
constexpr double kFontSize = 13;

void Ink(cairo_t* c, const double (&rgb)[3]) { cairo_set_source_rgb(c, rgb[0], rgb[1], rgb[2]); }

double TextWidth(cairo_t* c, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(c, text.c_str(), &e);
  return e.x_advance;
}

// The heading on one line when it fits the sheet's width; otherwise on two, broken
// at the blank that best balances them, and smaller until both fit. A sheet of one
// or two steps is narrower than the usual heading.
void DrawHeading(cairo_t* c, const std::string& heading, int sheetWidth) {
  constexpr double kSize = kFontSize + 1, kSmallest = 7;
  const double room = sheetWidth - 2 * SheetLayout::kGap;
  cairo_set_font_size(c, kSize);
  if (TextWidth(c, heading) <= room) {
    cairo_move_to(c, SheetLayout::kGap, SheetLayout::kHeader - 4);
    cairo_show_text(c, heading.c_str());
    return;
  }
  std::string first = heading, second;
  // The whole heading is the width to beat, so a heading without a blank stays undivided in first
  // and leaves second empty.
  double widest = TextWidth(c, heading);
  for (std::size_t at = heading.find(' '); at != std::string::npos;
       at = heading.find(' ', at + 1)) {
    const std::string a = heading.substr(0, at), b = heading.substr(at + 1);
    const double w = std::max(TextWidth(c, a), TextWidth(c, b));
    if (w < widest) {
      widest = w;
      first = a;
      second = b;
    }
  }
  // Two lines share the header and the gap above the first row of thumbnails.
  double size = kFontSize;
  for (; size > kSmallest; size -= 0.5) {
    cairo_set_font_size(c, size);
    if (std::max(TextWidth(c, first), TextWidth(c, second)) <= room) break;
  }
  const double lower = SheetLayout::kHeader + SheetLayout::kGap / 2.0 - 2;
  cairo_move_to(c, SheetLayout::kGap, lower - size * 1.2);
  cairo_show_text(c, first.c_str());
  cairo_move_to(c, SheetLayout::kGap, lower);
  cairo_show_text(c, second.c_str());
}

}  // namespace

PixelRect SheetLayout::thumbnail(int index) const {
  // With six columns, index 7 is column 1, row 1: x = 16 + 256 = 272 and y = 44 + 186 = 230.
  const int column = index % columns;
  const int row = index / columns;
  return {kGap + column * (kThumbWidth + kGap),
          kHeader + kGap + row * (kThumbHeight + kLabel + kGap), kThumbWidth, kThumbHeight};
}

PixelRect SheetLayout::label(int index) const {
  const PixelRect t = thumbnail(index);
  return {t.x, t.y + t.height, t.width, kLabel};
}

SheetLayout ContactSheetLayout(int steps) {
  SheetLayout layout;
  // At least one column even for no steps, since the rows here and the cells in thumbnail() are
  // divided by it. Seven steps make six columns and (7 + 5) / 6 = 2 rows; no steps make no row,
  // only the header and a gap.
  layout.columns = std::clamp(steps, 1, SheetLayout::kMaxColumns);
  layout.rows = (std::max(steps, 0) + layout.columns - 1) / layout.columns;
  layout.width =
      SheetLayout::kGap + layout.columns * (SheetLayout::kThumbWidth + SheetLayout::kGap);
  layout.height =
      SheetLayout::kHeader + SheetLayout::kGap +
      layout.rows * (SheetLayout::kThumbHeight + SheetLayout::kLabel + SheetLayout::kGap);
  return layout;
}

struct ContactSheet::Canvas {
  cairo::Surface surface;
  cairo::Context context;
};

ContactSheet::ContactSheet(int steps, std::string_view heading)
    : layout_(ContactSheetLayout(steps)), canvas_(std::make_unique<Canvas>()) {
  canvas_->surface.reset(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout_.width, layout_.height));
  cairo::Check(cairo_surface_status(canvas_->surface.get()), "cannot make the contact sheet");
  canvas_->context.reset(cairo_create(canvas_->surface.get()));
  cairo_t* c = canvas_->context.get();
  Ink(c, kGround);
  cairo_paint(c);
  cairo_select_font_face(c, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  Ink(c, kNumberInk);
  DrawHeading(c, std::string(heading), layout_.width);
}

ContactSheet::~ContactSheet() = default;

void ContactSheet::add(int index, int number, std::string_view name,
                       const machine::Image& picture) {
  cairo_t* c = canvas_->context.get();
  const PixelRect t = layout_.thumbnail(index);
  const cairo::Surface source = cairo::FromImage(picture);

  // Clip, shift and scale hold for this picture only; the restore gives the frame and the label
  // plain sheet coordinates again. A 640 by 400 screen shrinks by 240 / 640 = 0.375 both ways.
  cairo_save(c);
  cairo_rectangle(c, t.x, t.y, t.width, t.height);
  cairo_clip(c);
  cairo_translate(c, t.x, t.y);
  cairo_scale(c, static_cast<double>(t.width) / picture.width,
              static_cast<double>(t.height) / picture.height);
  cairo_set_source_surface(c, source.get(), 0, 0);
  // Downscaling averages: thin lines fade instead of vanishing.
  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
  cairo_paint(c);
  cairo_restore(c);

  Ink(c, kFrame);
  cairo_set_line_width(c, 1);
  // Half a pixel out, a line one wide covers whole pixels just outside the thumbnail, sharp and
  // without hiding its edge.
  cairo_rectangle(c, t.x - 0.5, t.y - 0.5, t.width + 1, t.height + 1);
  cairo_stroke(c);

  const PixelRect l = layout_.label(index);
  const double baseline = l.y + l.height - 5;
  const std::string numberText = std::to_string(number);
  cairo_select_font_face(c, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(c, kFontSize);
  Ink(c, kNumberInk);
  cairo_move_to(c, l.x, baseline);
  cairo_show_text(c, numberText.c_str());
  double x = 0, y = 0;
  // The end of the number is where the name goes on; it is read before the clip below, which
  // clears the path and the current point with it.
  cairo_get_current_point(c, &x, &y);
  cairo_select_font_face(c, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  Ink(c, kNameInk);
  // Clipped to the label, a long name is cut at the thumbnail's width and does not run into the
  // next column.
  cairo_save(c);
  cairo_rectangle(c, l.x, l.y, l.width, l.height);
  cairo_clip(c);
  cairo_move_to(c, x + kFontSize * 0.6, baseline);
  cairo_show_text(c, std::string(name).c_str());
  cairo_restore(c);
}

machine::Image ContactSheet::image() const {
  // A cairo context keeps its first error and ignores later drawing, so this one check answers for
  // the heading and every add().
  cairo::Check(cairo_status(canvas_->context.get()), "cannot draw the contact sheet");
  return cairo::ToImage(canvas_->surface.get());
}

}  // namespace qz::frontends
