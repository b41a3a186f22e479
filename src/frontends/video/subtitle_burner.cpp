/*
 * Scales the screen to the picture's size and lays the current subtitle over its bottom rows. The
 * constructor wraps each cue and cuts it into timed pages of one or two lines; picture() finds the
 * page for a moment, has drawBand() render it into a transparent band if the band holds another,
 * and blends the band in. The finished picture and the band are both kept for reuse and compared
 * by page address, so pages_ must not change once construction is over.
 */
#include "frontends/video/subtitle_burner.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qz::frontends {
namespace {

// Counts code points, not bytes: UTF-8 continuation bytes, 10xxxxxx, are left out, so a character
// of three bytes counts as 1.
std::size_t Characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// `row` wrapped between words to lines of at most `width` characters.
std::vector<std::string> Wrapped(const std::string& row, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream words(row);
  std::string line;
  for (std::string word; words >> word;) {
    // The 1 is the space between words. A word longer than width is not split: it gets a line of
    // its own, which is then too long.
    if (!line.empty() && Characters(line) + 1 + Characters(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The cue's lines, each wrapped to at most `width` characters, in lines of even
// length where it fits in as many ("Choose a prefecture code / from the map at left",
// not a word alone on the second line).
std::vector<std::string> Lines(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream rows(text);
  for (std::string row; std::getline(rows, row);) {
    std::vector<std::string> wrapped = Wrapped(row, width);
    if (wrapped.size() > 1) {
      // The average line length, rounded up: 51 characters on 2 lines start at 26. The width then
      // grows until the row fits in as many lines as before; if no smaller width does, the first
      // wrapping stays.
      const std::size_t even = (Characters(row) + wrapped.size() - 1) / wrapped.size();
      for (std::size_t w = even; w < width; ++w) {
        std::vector<std::string> balanced = Wrapped(row, w);
        if (balanced.size() == wrapped.size()) {
          wrapped = std::move(balanced);
          break;
        }
      }
    }
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
  }
  return lines;
}

}  // namespace

struct SubtitleBurner::Band {
  cairo_surface_t* surface = nullptr;
  const Page* shown = nullptr;
  int top = 0;  // the band's first row in the picture
  ~Band() {
    if (surface) cairo_surface_destroy(surface);
  }
};

SubtitleBurner::SubtitleBurner(int width, int height, const std::vector<SubtitleCue>& cues)
    : width_(width), height_(height), band_(new Band) {
  for (const SubtitleCue& cue : cues) {
    const std::vector<std::string> lines = Lines(cue.text, kLineChars);
    std::size_t total = 0;
    for (const auto& l : lines) total += Characters(l);
    // Skips a cue with no characters, whose total would be a divisor of 0 below, and one that does
    // not end after it starts.
    if (total == 0 || !(cue.end > cue.start)) continue;
    double at = cue.start;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
      const bool two = i + 1 < lines.size();
      const std::string text = two ? lines[i] + "\n" + lines[i + 1] : lines[i];
      const std::size_t chars = Characters(lines[i]) + (two ? Characters(lines[i + 1]) : 0);
      // A page gets the share of the cue's time that it has of its characters: in a cue of 6
      // seconds, pages of 40 and 20 characters get 4 and 2. The last page takes cue.end itself, so
      // rounding leaves no gap.
      const double end = i + 2 >= lines.size()
                             ? cue.end
                             : at + (cue.end - cue.start) * static_cast<double>(chars) / total;
      pages_.push_back({at, end, text});
      at = end;
    }
  }
  // Two lines of text with room around them, at the bottom.
  const int bandHeight = std::max(2, height / 6) & ~1;
  band_->top = height - bandHeight;
  band_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, bandHeight);
}

SubtitleBurner::~SubtitleBurner() = default;

void SubtitleBurner::drawBand(const Page* page) {
  cairo_surface_t* s = band_->surface;
  cairo_t* cr = cairo_create(s);
  // CLEAR wipes the page drawn before to full transparency. OVER has to be set again, or the
  // drawing below would erase too.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (page) {
    const int bandHeight = cairo_image_surface_get_height(s);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    // Two lines fill the band but for its margins.
    pango_font_description_set_absolute_size(font, bandHeight * 0.3 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_width(layout, static_cast<int>(width_ * 0.94 * PANGO_SCALE));
    pango_layout_set_text(layout, page->text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    const double x = (width_ - width_ * 0.94) / 2;
    // Placed from the bottom, so a taller text grows upward: with a band of 180 and h of 120, y is
    // 180 - 120 - 21.6 = 38.4.
    const double y = bandHeight - h - bandHeight * 0.12;
    // A dark box under the text keeps it legible over any slide.
    PangoRectangle ink{}, logical{};
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const double pad = bandHeight * 0.05;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.72);
    // logical.x is the offset that centring gives the text inside the layout, so the box fits the
    // text and not the full width.
    cairo_rectangle(cr, x + logical.x - pad, y - pad / 2, logical.width + 2 * pad, h + pad);
    cairo_fill(cr);
    cairo_move_to(cr, x, y);
    cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  cairo_destroy(cr);
  // Finishes pending drawing, since picture() reads the surface's memory directly.
  cairo_surface_flush(s);
  band_->shown = page;
}

std::span<const std::uint8_t> SubtitleBurner::picture(std::span<const std::uint8_t> screen,
                                                      int screenWidth, int screenHeight,
                                                      double seconds, bool screenChanged) {
  const auto page = std::find_if(pages_.begin(), pages_.end(), [&](const Page& p) {
    // The start belongs to a page and the end does not, so where two pages meet the later one
    // shows. The 1e-9 lets a time that rounding left just short of a start count as reached.
    return p.start <= seconds + 1e-9 && seconds + 1e-9 < p.end;
  });
  const Page* shown = page == pages_.end() ? nullptr : &*page;
  if (made_ && !screenChanged && shown == madeWith_) return picture_;
  made_ = true;
  madeWith_ = shown;
  picture_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* from = screen.data() + static_cast<std::size_t>(y * screenHeight / height_) *
                                                   static_cast<std::size_t>(screenWidth) * 3;
    std::uint8_t* row = picture_.data() + static_cast<std::size_t>(y) * width_ * 3;
    for (int x = 0; x < width_; ++x) std::copy_n(from + (x * screenWidth / width_) * 3, 3, row + x * 3);
  }
  if (!shown) return picture_;
  if (shown != band_->shown) drawBand(shown);
  cairo_surface_t* s = band_->surface;
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int bandHeight = cairo_image_surface_get_height(s);
  for (int y = 0; y < bandHeight; ++y) {
    const auto* argb = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    std::uint8_t* row = picture_.data() + static_cast<std::size_t>(band_->top + y) * width_ * 3;
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = argb[x];
      const std::uint32_t a = p >> 24;
      if (a == 0) continue;
      // Premultiplied: what is drawn plus what it leaves of the picture.
      const std::uint32_t keep = 255 - a;
      std::uint8_t* px = row + x * 3;
      px[0] = static_cast<std::uint8_t>(((p >> 16) & 0xFF) + (px[0] * keep + 127) / 255);
      px[1] = static_cast<std::uint8_t>(((p >> 8) & 0xFF) + (px[1] * keep + 127) / 255);
      px[2] = static_cast<std::uint8_t>((p & 0xFF) + (px[2] * keep + 127) / 255);
    }
  }
  return picture_;
}

}  // namespace qz::frontends
