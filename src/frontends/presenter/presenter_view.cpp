#include "frontends/presenter/presenter_view.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frontends/observers/cairo_picture.h"

namespace qz::platform {
namespace {

constexpr int kMargin = 24;
constexpr int kGap = 24;
constexpr int kHeaderHeight = 56;

// Margins and type grow and shrink with the view's area, from 1280 x 800: a presenter's
// laptop screen or a narrow window beside the presentation; never wider than the
// header has room for.
double ScaleOf(int width, int height) {
  const double area = std::sqrt(double(width) * height / (kPresenterWidth * kPresenterHeight));
  return std::clamp(std::min(area, 1.5 * width / kPresenterWidth), 0.5, 2.0);
}
int Scaled(int length, double scale) { return static_cast<int>(std::lround(length * scale)); }
constexpr const char* kFont = "Noto Sans CJK JP";

struct Colour {
  double r, g, b;
};
constexpr Colour kGround{0.11, 0.11, 0.12};
constexpr Colour kText{0.93, 0.93, 0.93};
constexpr Colour kQuiet{0.62, 0.62, 0.65};
constexpr Colour kAmber{1.0, 0.70, 0.15};
constexpr Colour kRed{1.0, 0.30, 0.25};

// Onto `surface`, the top rows of a view of width x height: all of it, or with
// `clocksOnly` the rows above the pictures.
void DrawOn(cairo_surface_t* surface, int width, int height, const PresenterViewState& state,
            PictureCache* cache, bool clocksOnly = false);

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Text in the view's font, wrapped to `width` when it is given; returns its height.
int Text(cairo_t* cr, const std::string& text, double x, double y, int size, Colour colour,
         int width = -1, bool bold = false, bool alignRight = false) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kFont);
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  if (width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_text(layout, text.c_str(), -1);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  SetColour(cr, colour);
  cairo_move_to(cr, alignRight ? x - w : x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
  return h;
}

// The picture scaled into the rectangle, nearest neighbour: the dots stay sharp.
void Picture(cairo_t* cr, const Image& image, const Rect& r) {
  const cairo::Surface surface = cairo::FromImage(image);
  cairo_save(cr);
  cairo_translate(cr, r.x, r.y);
  cairo_scale(cr, static_cast<double>(r.w) / image.width, static_cast<double>(r.h) / image.height);
  cairo_set_source_surface(cr, surface.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

std::string ClockText(double seconds) {
  const bool negative = seconds < 0;
  const auto s = static_cast<long>(std::floor(std::abs(seconds)));
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%s%ld:%02ld:%02ld", negative ? "-" : "", s / 3600,
                  s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%s%ld:%02ld", negative ? "-" : "", s / 60, s % 60);
  return text;
}

PresenterLayout LayOutPresenter(int width, int height) {
  const double s = ScaleOf(width, height);
  const int margin = Scaled(kMargin, s), gap = Scaled(kGap, s);
  PresenterLayout l;
  l.header = {margin, margin, width - 2 * margin, Scaled(kHeaderHeight, s)};
  const int top = margin + l.header.h + gap / 2;
  const int label = Scaled(36, s);  // "Next" above the next picture
  if (width * 10 < height * 12) {
    // A narrow view, beside the presentation on one screen: the current picture across
    // it, the next under it on the left and the notes beside that.
    const int across = width - 2 * margin;
    l.current = {margin, top, across, across * 10 / 16};
    const int below = top + l.current.h + gap;
    const int nextW = (across - gap) / 2;
    l.next = {margin, below + label, nextW, nextW * 10 / 16};
    l.notes = {margin + nextW + gap, below, across - nextW - gap,
               std::max(0, height - margin - below)};
    return l;
  }
  // The current picture takes three fifths of the width, the next the rest.
  const int inner = width - 2 * margin - gap;
  int currentW = inner * 3 / 5;
  int currentH = currentW * 10 / 16;
  const int notesMin = height / 4;
  if (top + currentH + gap + notesMin > height - margin) {
    currentH = std::max(1, height - margin - notesMin - gap - top);
    currentW = currentH * 16 / 10;
  }
  l.current = {margin, top, currentW, currentH};
  // The next picture is the lesser one, however wide the view.
  const int nextW = std::min(inner - currentW, currentW * 3 / 4);
  l.next = {margin + currentW + gap, top + label, nextW, nextW * 10 / 16};
  const int notesTop = top + currentH + gap;
  l.notes = {margin, notesTop, width - 2 * margin, std::max(0, height - margin - notesTop)};
  return l;
}

Image DrawPresenter(const PresenterViewState& state, int width, int height) {
  cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  cairo::Check(cairo_surface_status(surface.get()), "cannot draw the presenter view");
  DrawOn(surface.get(), width, height, state, nullptr);
  return cairo::ToImage(surface.get());
}

struct PictureCache::Entry {
  const Image* image = nullptr;
  int w = 0, h = 0;
  cairo::Surface scaled;
};

PictureCache::PictureCache() = default;
PictureCache::~PictureCache() = default;

void DrawPresenterInto(std::uint32_t* xrgb, int stride, const PresenterViewState& state, int width,
                       int height, PictureCache* cache) {
  cairo::Surface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(xrgb), CAIRO_FORMAT_RGB24, width, height, stride));
  cairo::Check(cairo_surface_status(surface.get()), "cannot draw the presenter view");
  DrawOn(surface.get(), width, height, state, cache);
}

Rect PresenterClocksArea(int width, int height) {
  const PresenterLayout l = LayOutPresenter(width, height);
  return {0, 0, width, std::min(l.current.y, l.next.y)};
}

void DrawPresenterClocksInto(std::uint32_t* xrgb, int stride, const PresenterViewState& state,
                             int width, int height) {
  const Rect band = PresenterClocksArea(width, height);
  if (band.w <= 0 || band.h <= 0) return;
  cairo::Surface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(xrgb), CAIRO_FORMAT_RGB24, band.w, band.h, stride));
  cairo::Check(cairo_surface_status(surface.get()), "cannot draw the presenter view");
  DrawOn(surface.get(), width, height, state, nullptr, true);
}

namespace {

void DrawOn(cairo_surface_t* surface, int width, int height, const PresenterViewState& state,
            PictureCache* cache, bool clocksOnly) {
  const PresenterLayout l = LayOutPresenter(width, height);
  const double s = ScaleOf(width, height);
  const auto pt = [s](int size) { return Scaled(size, s); };
  cairo::Context cr(cairo_create(surface));
  SetColour(cr.get(), kGround);
  cairo_paint(cr.get());

  // Where the show stands, and the time.
  // Before the first prompt the show is starting: no step yet.
  std::string where = state.passStep > 0 ? "step " + std::to_string(state.passStep) : "starting";
  if (state.passStep > 0 && state.passLength > 0)
    where += " of " + std::to_string(state.passLength);
  if (!state.slide.empty()) where += "  ·  " + state.slide;
  Text(cr.get(), where, l.header.x, l.header.y, pt(30), kText, -1, true);
  const int right = l.header.x + l.header.w;
  std::string times = ClockText(state.elapsed) + "   " + state.wallClock;
  Text(cr.get(), times, right, l.header.y, pt(30), kText, -1, true, true);
  if (state.left) {
    const Colour colour = *state.left < 0 ? kRed : *state.left <= kLastMinutes ? kAmber : kQuiet;
    Text(cr.get(), ClockText(*state.left) + " left", right, l.header.y + pt(36), pt(18), colour, -1,
         false, true);
  }
  if (clocksOnly) {
    cairo_surface_flush(surface);
    return;
  }

  if (state.current != nullptr) Picture(cr.get(), *state.current, l.current);
  Text(cr.get(), "Next", l.next.x, l.next.y - pt(32), pt(20), kQuiet);
  if (state.next != nullptr && cache != nullptr) {
    auto& e = cache->entry;
    if (!e || e->image != state.next || e->w != l.next.w || e->h != l.next.h) {
      if (!e) e = std::make_unique<PictureCache::Entry>();
      e->image = state.next;
      e->w = l.next.w;
      e->h = l.next.h;
      e->scaled.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, l.next.w, l.next.h));
      cairo::Context scaled(cairo_create(e->scaled.get()));
      Picture(scaled.get(), *state.next, {0, 0, l.next.w, l.next.h});
    }
    cairo_set_source_surface(cr.get(), e->scaled.get(), l.next.x, l.next.y);
    cairo_paint(cr.get());
  } else if (state.next != nullptr) {
    Picture(cr.get(), *state.next, l.next);
  } else {
    Text(cr.get(), "(the end of the pass)", l.next.x, l.next.y, pt(18), kQuiet);
  }

  cairo_rectangle(cr.get(), l.notes.x, l.notes.y, l.notes.w, l.notes.h);
  cairo_clip(cr.get());
  Text(cr.get(), state.notes, l.notes.x, l.notes.y, pt(24), kText, l.notes.w);
  cairo_reset_clip(cr.get());
  cairo_surface_flush(surface);
}

}  // namespace

}  // namespace qz::platform
