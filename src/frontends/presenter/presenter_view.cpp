#include "frontends/presenter/presenter_view.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "frontends/observers/cairo_picture.h"

namespace qz::frontends {
namespace {

constexpr int kMargin = 24;
constexpr int kGap = 24;
constexpr int kHeaderHeight = 84;  // the countdown, read from a lectern

// Margins and type grow and shrink with the view's area, from 1280 x 800: a presenter's
// laptop screen or a narrow window beside the presentation, up to a 4K screen read
// from as far; never wider than the header has room for.
double ScaleOf(int width, int height) {
  const double area = std::sqrt(double(width) * height / (kPresenterWidth * kPresenterHeight));
  return std::clamp(std::min(area, 1.5 * width / kPresenterWidth), 0.5, 3.0);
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
constexpr Colour kGreen{0.45, 0.85, 0.45};
constexpr Colour kBlue{0.45, 0.75, 1.0};
constexpr int kNotesType = 24;
constexpr double kNotesStep = 1.15;  // a size step of the notes
constexpr int kNotesSmallest = 12;   // pixels: below this, the notes scroll instead
constexpr int kMoreMark = 26;        // the height of "▼ more"

// Onto `surface`, the top rows of a view of width x height: all of it, or with
// `clocksOnly` the rows above the pictures.
void DrawOn(cairo_surface_t* surface, int width, int height, const PresenterViewState& state,
            PictureCache* cache, bool clocksOnly = false);

NotesFit FitNotesOn(cairo_t* cr, const PresenterViewState& state, const Rect& box, double scale);

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

struct LayoutFree {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutFree>;

// A layout in the view's font at `size` pixels.
Layout ViewLayout(cairo_t* cr, int size, bool bold = false) {
  Layout layout(pango_cairo_create_layout(cr));
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kFont);
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  return layout;
}

// Text in the view's font, wrapped to `width` when it is given; returns its height.
Layout NotesLayout(cairo_t* cr, const std::string& markup, int size, int width) {
  Layout owned = ViewLayout(cr, size);
  PangoLayout* layout = owned.get();
  pango_layout_set_width(layout, width * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_markup(layout, markup.c_str(), -1);
  return owned;
}

int Text(cairo_t* cr, const std::string& text, double x, double y, int size, Colour colour,
         int width = -1, bool bold = false, bool alignRight = false) {
  const Layout owned = ViewLayout(cr, size, bold);
  PangoLayout* layout = owned.get();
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
  return h;
}

// The picture scaled into the rectangle as the presentation window scales the show:
// whole factors nearest-neighbour, the last, fractional step smooth, so that the dots
// stay sharp and of even width at any size. Below the screen's own size nearest-
// neighbour alone: every dot shown keeps its own colour.
void Picture(cairo_t* cr, const machine::Image& image, const Rect& r) {
  if (r.w <= 0 || r.h <= 0 || image.width <= 0 || image.height <= 0) return;
  const cairo::Surface surface = cairo::FromImage(image);
  const int fx = (r.w + image.width - 1) / image.width;
  const int fy = (r.h + image.height - 1) / image.height;
  cairo_surface_t* source = surface.get();
  int sw = image.width, sh = image.height;
  cairo_filter_t filter = CAIRO_FILTER_NEAREST;
  cairo::Surface stage;
  if ((fx > 1 || fy > 1) && (r.w != fx * image.width || r.h != fy * image.height)) {
    sw = fx * image.width;
    sh = fy * image.height;
    stage.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, sw, sh));
    cairo::Context c(cairo_create(stage.get()));
    cairo_scale(c.get(), fx, fy);
    cairo_set_source_surface(c.get(), surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(c.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(c.get());
    cairo_surface_flush(stage.get());
    source = stage.get();
    filter = CAIRO_FILTER_BILINEAR;
  }
  cairo_save(cr);
  cairo_rectangle(cr, r.x, r.y, r.w, r.h);
  cairo_clip(cr);
  cairo_translate(cr, r.x, r.y);
  cairo_scale(cr, static_cast<double>(r.w) / sw, static_cast<double>(r.h) / sh);
  cairo_set_source_surface(cr, source, 0, 0);
  // Its edge pixels keep their own colour, not a mix with the ground.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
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

namespace {

std::string Escaped(std::string_view text) {
  gchar* e = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  std::string out(e);
  g_free(e);
  return out;
}

// **bold**, *italic*, _italic_ within a line, already escaped; a mark without its
// closing one stays as it is.
std::string Inline(std::string_view line) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    const bool bold = line.substr(i).starts_with("**") || line.substr(i).starts_with("__");
    const bool italic = !bold && (line[i] == '*' || line[i] == '_') && i + 1 < line.size() &&
                        line[i + 1] != ' ';
    // An underscore inside a word (snake_case) is no mark.
    const bool inWord = line[i] == '_' && i > 0 && std::isalnum(static_cast<unsigned char>(line[i - 1]));
    if ((bold || italic) && !inWord) {
      const std::string_view mark = line.substr(i, bold ? 2 : 1);
      const std::size_t close = line.find(mark, i + mark.size());
      if (close != std::string_view::npos && close > i + mark.size()) {
        const char* tag = bold ? "b" : "i";
        out += std::string("<") + tag + ">" + Escaped(line.substr(i + mark.size(), close - i - mark.size())) +
               "</" + tag + ">";
        i = close + mark.size();
        continue;
      }
    }
    const std::size_t next = std::min(line.find_first_of("*_", i + 1), line.size());
    out += Escaped(line.substr(i, next - i));
    i = next;
  }
  return out;
}

std::string_view TrimmedLine(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "1. " or "12) ": the number and its mark.
std::size_t NumberedItem(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && i < 3 && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == 0 || i + 1 >= line.size() || (line[i] != '.' && line[i] != ')') || line[i + 1] != ' ')
    return 0;
  return i + 2;
}

}  // namespace

std::string NotesMarkup(std::string_view markdown) {
  std::string out;
  std::string paragraph;  // the lines of a paragraph, joined
  bool blank = false;     // a blank line before the next text
  const auto put = [&](const std::string& line) {
    if (!out.empty()) out += blank ? "\n\n" : "\n";
    out += line;
    blank = false;
  };
  const auto flush = [&] {
    if (!paragraph.empty()) put(paragraph);
    paragraph.clear();
  };
  while (!markdown.empty()) {
    const auto nl = markdown.find('\n');
    const std::string_view raw = markdown.substr(0, nl);
    markdown.remove_prefix(nl == std::string_view::npos ? markdown.size() : nl + 1);
    const std::string_view line = TrimmedLine(raw);
    if (line.empty()) {
      flush();
      blank = !out.empty();
      continue;
    }
    const bool indented = raw.starts_with("  ") || raw.starts_with("\t");
    if (line.starts_with("- ") || line.starts_with("* ") || line.starts_with("+ ")) {
      flush();
      put(std::string(indented ? "\u2003\u2003\u25E6 " : "\u2003\u2022 ") +
          Inline(TrimmedLine(line.substr(2))));
      continue;
    }
    if (const std::size_t n = NumberedItem(line)) {
      flush();
      put("\u2003" + Escaped(line.substr(0, n - 1)) + " " + Inline(TrimmedLine(line.substr(n))));
      continue;
    }
    if (line.starts_with('#')) {
      flush();
      put("<b>" + Inline(TrimmedLine(line.substr(line.find_first_not_of('#')))) + "</b>");
      continue;
    }
    if (!paragraph.empty()) paragraph += ' ';
    paragraph += Inline(line);
  }
  flush();
  return out;
}

namespace {

// The largest 16:10 picture within w x h, in steps of 16 x 10 so that it keeps the
// ratio exactly.
Rect PictureIn(int x, int y, int w, int h) {
  const int units = std::max(0, std::min(w / 16, h / 10));
  return {x, y, units * 16, units * 10};
}

}  // namespace

PresenterLayout LayOutPresenter(int width, int height) {
  const double s = ScaleOf(width, height);
  const int margin = Scaled(kMargin, s), gap = Scaled(kGap, s);
  PresenterLayout l;
  l.header = {margin, margin, std::max(0, width - 2 * margin), Scaled(kHeaderHeight, s)};
  const int top = margin + l.header.h + gap / 2;
  const int bottom = height - margin;
  const int label = Scaled(36, s);  // "Next" above the next picture
  const int across = std::max(0, width - 2 * margin);
  const int room = std::max(0, bottom - top);
  if (across - gap >= room * 3 / 2) {
    // A wide view, a laptop's screen: the current picture on the left as tall as the
    // view lets it be, to three fifths of the width; beside it the next picture over
    // the notes, which keep at least half of that column. Under the current picture
    // the screen's English, where it was shown.
    l.current = PictureIn(margin, top, (across - gap) * 62 / 100, room);
    const int column = margin + l.current.w + gap;
    const int columnW = std::max(0, width - margin - column);
    l.next = PictureIn(column, top + label, columnW, (room - label) / 2);
    const int notesTop = l.next.y + l.next.h + gap;
    l.notes = {column, notesTop, columnW, std::max(0, bottom - notesTop)};
    const int englishTop = top + l.current.h + gap;
    l.english = {margin, englishTop, l.current.w, std::max(0, bottom - englishTop)};
    return l;
  }
  // A squarer or a narrow view: the current picture across it, to a little over half
  // of its height; the next beside it where there is room, else under it on the left
  // and the notes beside that.
  l.current = PictureIn(margin, top, across, room * 55 / 100);
  const int besideX = margin + l.current.w + gap;
  const int besideW = width - margin - besideX;
  if (besideW >= l.current.w * 3 / 10) {
    l.next = PictureIn(besideX, top + label, std::min(besideW, l.current.w * 3 / 4),
                       l.current.h - label);
    const int notesTop = top + l.current.h + gap;
    l.notes = {margin, notesTop, across, std::max(0, bottom - notesTop)};
    return l;
  }
  const int below = top + l.current.h + gap;
  l.next = PictureIn(margin, below + label, (across - gap) / 2, bottom - below - label);
  l.notes = {margin + l.next.w + gap, below, std::max(0, across - l.next.w - gap),
             std::max(0, bottom - below)};
  return l;
}

machine::Image DrawPresenter(const PresenterViewState& state, int width, int height) {
  cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  cairo::Check(cairo_surface_status(surface.get()), "cannot draw the presenter view");
  DrawOn(surface.get(), width, height, state, nullptr);
  return cairo::ToImage(surface.get());
}

struct PictureCache::Entry {
  const machine::Image* image = nullptr;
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

NotesFit FitNotes(const PresenterViewState& state, const Rect& box, double scale) {
  cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
  cairo::Context cr(cairo_create(surface.get()));
  return FitNotesOn(cr.get(), state, box, scale);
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

// The notes at the size asked, smaller until they fit (to a least size), and
// scrolled when even that does not: never cut without a mark that there is more.
NotesFit FitNotesOn(cairo_t* cr, const PresenterViewState& state, const Rect& box, double scale) {
  NotesFit fit;
  const std::string markup = NotesMarkup(state.notes);
  const int asked = std::max(
      kNotesSmallest, static_cast<int>(std::lround(kNotesType * scale * std::pow(kNotesStep, state.notesSize))));
  const int least = std::min(asked, std::max(kNotesSmallest, static_cast<int>(std::lround(asked * 0.7))));
  fit.size = asked;
  for (;;) {
    const Layout layout = NotesLayout(cr, markup, fit.size, std::max(box.w, 1));
    int w = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &fit.height);
    if (fit.height <= box.h || fit.size <= least) break;
    fit.size = std::max(least, fit.size * 9 / 10);
  }
  fit.visible = std::min(fit.height, box.h);
  if (fit.height > box.h) {
    // The mark that there is more takes the box's last row: no line under it.
    const int room = std::max(1, box.h - Scaled(kMoreMark, scale));
    // Whole lines only: the tops and bottoms of the notes' lines at that size.
    std::vector<std::pair<int, int>> lines;
    const Layout layout = NotesLayout(cr, markup, fit.size, std::max(box.w, 1));
    PangoLayoutIter* it = pango_layout_get_iter(layout.get());
    do {
      int top = 0, bottom = 0;
      pango_layout_iter_get_line_yrange(it, &top, &bottom);
      lines.emplace_back(PANGO_PIXELS_FLOOR(top), PANGO_PIXELS_CEIL(bottom));
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    // The first line from which the rest fits, and the lines a page holds.
    std::size_t last = lines.size() - 1;
    while (last > 0 && fit.height - lines[last - 1].first <= room) --last;
    std::size_t page = 0;
    while (page < lines.size() && lines[page].second - lines[0].first <= room) ++page;
    // A page down keeps its last line in sight.
    const std::size_t step = std::max<std::size_t>(page > 1 ? page - 1 : 1, 1);
    const std::size_t first =
        std::min(static_cast<std::size_t>(std::max(state.notesScroll, 0)) * step, last);
    fit.offset = lines[first].first;
    std::size_t end = first;
    while (end < lines.size() && lines[end].second - fit.offset <= room) ++end;
    fit.visible = (end > first ? lines[end - 1].second : lines[first].second) - fit.offset;
    fit.visible = std::min(fit.visible, room);
    fit.moreAbove = first > 0;
    fit.moreBelow = end < lines.size();
  }
  return fit;
}

// The notes' box and the English's: under the current picture where there is room for
// its heading and two lines, else beside the notes.
std::pair<Rect, Rect> NotesBoxes(const PresenterLayout& l, const PresenterViewState& state,
                                 double s) {
  Rect notes = l.notes, english{};
  const int gap = Scaled(kGap, s);
  if (state.english.empty()) return {notes, english};
  if (l.english.w > 0 && l.english.h >= Scaled(90, s)) return {notes, l.english};
  if (notes.w > 3 * gap) {
    english = notes;
    notes.w = (l.notes.w - gap) * 62 / 100;
    english.x = notes.x + notes.w + gap;
    english.w = l.notes.x + l.notes.w - english.x;
  }
  return {notes, english};
}

// One line of text, shortened with an ellipsis where it is wider than `width`.
void Line(cairo_t* cr, const std::string& text, double x, double y, int size, Colour colour,
          int width, bool bold = false) {
  const Layout owned = ViewLayout(cr, size, bold);
  PangoLayout* layout = owned.get();
  pango_layout_set_width(layout, std::max(width, 1) * PANGO_SCALE);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  pango_layout_set_text(layout, text.c_str(), -1);
  SetColour(cr, colour);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

// Wrapped text within `width` x `height`, its last line ending in an ellipsis where the
// rest does not fit; returns the height drawn.
int Bounded(cairo_t* cr, const std::string& text, double x, double y, int size, Colour colour,
            int width, int height) {
  if (height <= 0) return 0;
  const Layout owned = ViewLayout(cr, size);
  PangoLayout* layout = owned.get();
  pango_layout_set_width(layout, std::max(width, 1) * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_height(layout, height * PANGO_SCALE);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  pango_layout_set_text(layout, text.c_str(), -1);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  // Not even one line fits: nothing rather than a cut one.
  if (h <= height) {
    SetColour(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
  }
  return std::min(h, height);
}

void DrawOn(cairo_surface_t* surface, int width, int height, const PresenterViewState& state,
            PictureCache* cache, bool clocksOnly) {
  const PresenterLayout l = LayOutPresenter(width, height);
  const double s = ScaleOf(width, height);
  const auto pt = [s](int size) { return Scaled(size, s); };
  cairo::Context cr(cairo_create(surface));
  SetColour(cr.get(), kGround);
  cairo_paint(cr.get());

  // The countdown (or, without a time given, the timer) is the largest text, on the
  // right: read at a glance from a lectern, coloured as the time runs out.
  const int right = l.header.x + l.header.w;
  const int big = pt(64);
  int bigWidth = 0;
  {
    std::string text;
    Colour colour = kText;
    if (state.left) {
      text = ClockText(*state.left);
      colour = *state.left < 0 ? kRed : *state.left <= kLastMinutes ? kAmber : kGreen;
    } else {
      text = ClockText(state.elapsed);
      colour = state.timerRunning ? kText : kQuiet;
    }
    const Layout owned = ViewLayout(cr.get(), big, true);
    PangoLayout* layout = owned.get();
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    bigWidth = logical.width;
    SetColour(cr.get(), colour);
    // The digits' ink, not the line's, fills the header's height.
    cairo_move_to(cr.get(), right - logical.width, l.header.y + (l.header.h - ink.height) / 2 - ink.y);
    pango_cairo_show_layout(cr.get(), layout);
  }
  const int infoRight = right - bigWidth - pt(24);
  if (state.left)
    Text(cr.get(), *state.left < 0 ? "over" : "left", infoRight, l.header.y + pt(8), pt(20),
         kQuiet, -1, false, true);

  // Where the show stands; under it the timer, the clock, the pace and what else runs,
  // each as far as there is room beside the countdown.
  std::string where = state.passStep > 0 ? "step " + std::to_string(state.passStep) : "starting";
  if (state.passStep > 0 && state.passLength > 0)
    where += " of " + std::to_string(state.passLength);
  if (!state.slide.empty()) where += "  ·  " + state.slide;
  Line(cr.get(), where, l.header.x, l.header.y, pt(30), kText, infoRight - pt(60) - l.header.x,
       true);

  double x = l.header.x;
  const double line2 = l.header.y + pt(46);
  const int line2Right = infoRight;
  // `brief`: what is said where the whole does not fit.
  const auto say = [&](const std::string& text, Colour colour, bool bold = false,
                       const std::string& brief = "") {
    const Layout owned = ViewLayout(cr.get(), pt(22), bold);
    PangoLayout* layout = owned.get();
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    if (x + w > line2Right && !brief.empty()) {
      pango_layout_set_text(layout, brief.c_str(), -1);
      pango_layout_get_pixel_size(layout, &w, &h);
    }
    if (x == l.header.x && x + w > line2Right) {
      pango_layout_set_width(layout, std::max(line2Right - static_cast<int>(x), 1) * PANGO_SCALE);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      w = line2Right - static_cast<int>(x);
    }
    if (x + w <= line2Right) {
      SetColour(cr.get(), colour);
      cairo_move_to(cr.get(), x, line2);
      pango_cairo_show_layout(cr.get(), layout);
    }
    x += w + pt(28);
  };
  if (!state.projector.empty()) say("PROJECTOR " + state.projector, kRed, true);
  const std::string timer = "timer " + ClockText(state.elapsed);
  if (!state.timerStarted)
    say(timer + " (starts at the first move; T)", kAmber, false, timer + " (T)");
  else
    say(state.timerRunning ? timer : timer + " paused", state.timerRunning ? kText : kAmber);
  say(state.wallClock, kQuiet);
  if (state.pace) {
    const Pace& p = *state.pace;
    if (p.sign == 0)
      say("on time", kGreen);
    else
      say(ClockText(p.by) + (p.sign < 0 ? " ahead" : " behind"), p.sign < 0 ? kBlue : kAmber);
  }
  if (state.autoplayIn)
    say("next step in " + ClockText(std::ceil(std::max(*state.autoplayIn, 0.0))), kQuiet);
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
    Line(cr.get(), "(the end of the pass)", l.next.x, l.next.y, pt(18), kQuiet, l.next.w);
  }

  const auto [notesBox, englishBox] = NotesBoxes(l, state, s);
  const NotesFit fit = FitNotesOn(cr.get(), state, notesBox, s);
  cairo_save(cr.get());
  cairo_rectangle(cr.get(), notesBox.x, notesBox.y, notesBox.w, fit.visible);
  cairo_clip(cr.get());
  {
    const Layout layout =
        NotesLayout(cr.get(), NotesMarkup(state.notes), fit.size, std::max(notesBox.w, 1));
    SetColour(cr.get(), kText);
    cairo_move_to(cr.get(), notesBox.x, notesBox.y - fit.offset);
    pango_cairo_show_layout(cr.get(), layout.get());
  }
  cairo_restore(cr.get());
  // What does not fit is marked where it goes on: ] and [ scroll.
  if (fit.moreBelow || fit.moreAbove) {
    const std::string mark = fit.moreBelow ? (fit.moreAbove ? "▲ [   ] ▼ more" : "] ▼ more")
                                           : "▲ [ more";
    const int h = pt(kMoreMark);
    Text(cr.get(), mark, notesBox.x + notesBox.w, notesBox.y + notesBox.h - h, pt(18), kAmber, -1,
         true, true);
  }
  if (englishBox.w > 0) {
    const int head = Bounded(cr.get(), "On the screen, in English", englishBox.x, englishBox.y,
                             pt(16), kQuiet, englishBox.w, englishBox.h);
    const int below = head + pt(6);
    Bounded(cr.get(), state.english, englishBox.x, englishBox.y + below, pt(19), kBlue,
            englishBox.w, englishBox.h - below);
  }
  cairo_surface_flush(surface);
}

}  // namespace

}  // namespace qz::frontends
