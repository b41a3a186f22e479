#include "frontends/common/presenter.h"

#include <algorithm>
#include <cmath>

#include "frontends/common/host_options.h"
#include "frontends/common/step_album.h"
#include "frontends/sources/autoplay_source.h"
#include "frontends/sources/navigation.h"
#include "platform/machine/char_generator.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace qz::platform {
namespace {

constexpr std::uint16_t kHalfWidthRoman = 0x2900;
constexpr int kGlyphW = 8, kGlyphH = 16;
constexpr int kGridHeight = kScreenHeight - kGlyphH;  // the bottom line says what is chosen
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGrey{160, 160, 160};
constexpr Rgb kPanel{24, 24, 48};
constexpr Rgb kMark{255, 200, 0};    // the step on the screen
constexpr Rgb kChoice{0, 200, 255};  // the step chosen

void Fill(Image& frame, Rect r, Rgb colour) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, frame.width), y1 = std::min(r.y + r.h, frame.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      frame.pixels[static_cast<std::size_t>(y * frame.width + x)] = colour;
}

void Frame(Image& frame, Rect r, int thickness, Rgb colour) {
  Fill(frame, {r.x, r.y, r.w, thickness}, colour);
  Fill(frame, {r.x, r.y + r.h - thickness, r.w, thickness}, colour);
  Fill(frame, {r.x, r.y, thickness, r.h}, colour);
  Fill(frame, {r.x + r.w - thickness, r.y, thickness, r.h}, colour);
}

// A line of text on a panel of its own, right-aligned to the frame's edge at row y.
void Badge(Image& frame, int y, std::string_view text) {
  const int w = static_cast<int>(text.size()) * kGlyphW + 8;
  const Rect r{frame.width - w - 4, y, w, kGlyphH + 4};
  Fill(frame, r, kPanel);
  Frame(frame, r, 1, kGrey);
  DrawHostText(frame, r.x + 4, r.y + 2, text, kWhite);
}

std::string Clipped(std::string text, std::size_t columns) {
  if (text.size() > columns) text.resize(columns);
  return text;
}

}  // namespace

// ---- The overview's grid -----------------------------------------------------------

OverviewGrid::OverviewGrid(int n) : count(std::max(n, 0)) {
  // Six across holds a pass of the show; a longer one gets more, smaller cells.
  columns = 6;
  while ((count + columns - 1) / columns > columns - 1) ++columns;
  rows = std::max((count + columns - 1) / columns, 1);
}

Rect OverviewGrid::cell(int index) const {
  const int w = kScreenWidth / columns, h = kGridHeight / rows;
  const int left = (kScreenWidth - w * columns) / 2;
  return {left + (index % columns) * w, (index / columns) * h, w, h};
}

Rect OverviewGrid::thumbnail(int index) const {
  const Rect c = cell(index);
  // 16:10 in what the cell leaves beside its label and a margin for the marks.
  int w = c.w - 10, h = w * kScreenHeight / kScreenWidth;
  if (h > c.h - kGlyphH - 8) {
    h = c.h - kGlyphH - 8;
    w = h * kScreenWidth / kScreenHeight;
  }
  return {c.x + (c.w - w) / 2, c.y + 4, std::max(w, 1), std::max(h, 1)};
}

int OverviewGrid::hit(int x, int y) const {
  for (int i = 0; i < count; ++i)
    if (cell(i).contains(x, y)) return i;
  return -1;
}

Image Thumbnail(const Image& picture, int w, int h) {
  Image out{w, h, std::vector<Rgb>(static_cast<std::size_t>(w * h))};
  if (picture.width == 0 || picture.height == 0) return out;
  for (int y = 0; y < h; ++y) {
    const int sy0 = y * picture.height / h, sy1 = std::max((y + 1) * picture.height / h, sy0 + 1);
    for (int x = 0; x < w; ++x) {
      const int sx0 = x * picture.width / w, sx1 = std::max((x + 1) * picture.width / w, sx0 + 1);
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx) {
          const Rgb p = picture.at(sx, sy);
          r += p.r;
          g += p.g;
          b += p.b;
          ++n;
        }
      out.pixels[static_cast<std::size_t>(y * w + x)] = {static_cast<std::uint8_t>(r / n),
                                                         static_cast<std::uint8_t>(g / n),
                                                         static_cast<std::uint8_t>(b / n)};
    }
  }
  return out;
}

void DrawHostText(Image& frame, int x, int y, std::string_view ascii, Rgb colour) {
  static const CharGenerator rom;
  for (const char ch : ascii) {
    const auto c = static_cast<unsigned char>(ch);
    const Glyph glyph = rom.glyph(static_cast<std::uint16_t>(
        kHalfWidthRoman + (c >= 0x20 && c < 0x7F ? c : static_cast<unsigned char>('?'))));
    for (int dy = 0; dy < kGlyphH; ++dy)
      for (int dx = 0; dx < kGlyphW; ++dx) {
        const int px = x + dx, py = y + dy;
        if ((glyph.left[static_cast<std::size_t>(dy)] & (0x80 >> dx)) == 0 || px < 0 || py < 0 ||
            px >= frame.width || py >= frame.height)
          continue;
        frame.pixels[static_cast<std::size_t>(py * frame.width + px)] = colour;
      }
    x += kGlyphW;
  }
}

// ---- Keys and clicks ---------------------------------------------------------------

HostRequest Presenter::press(HostKey key, bool alt, bool repeat, bool fullscreen, double now) {
  state_.fullscreen = fullscreen;
  return carryOut(PressKey(key, alt, repeat, state_), now);
}

HostRequest Presenter::type(std::string_view utf8, bool repeat, double now) {
  return carryOut(TypeText(utf8, repeat, state_), now);
}

HostRequest Presenter::carryOut(const PresenterOutcome& outcome, double now) {
  ++version_;  // the overlays may have changed with the state
  switch (outcome.action) {
    case PresenterAction::ProgramKeys:
      for (const std::string& key : outcome.keys) machine_.keys.push(key);
      break;
    case PresenterAction::Navigate:
      if (navigation_ != nullptr) navigation_->request(outcome.request);
      break;
    case PresenterAction::ToggleFullscreen:
      return HostRequest::ToggleFullscreen;
    case PresenterAction::LeaveFullscreen:
      return HostRequest::LeaveFullscreen;
    case PresenterAction::Screenshot:
      return HostRequest::Screenshot;
    case PresenterAction::SwapDisplays:
      return HostRequest::SwapDisplays;
    case PresenterAction::TogglePause:
      if (autoplay_ != nullptr) {
        paused_ = !paused_;
        autoplay_->setPaused(paused_, now);
      }
      break;
    case PresenterAction::OpenOverview:
      openOverview();
      break;
    case PresenterAction::Redraw:
    case PresenterAction::None:
      break;
  }
  return HostRequest::None;
}

bool Presenter::pointer(int x, int y) {
  if (state_.mode != PresenterMode::Overview) return false;
  const int at = OverviewGrid(state_.overviewCount).hit(x, y);
  if (at >= 0 && at != state_.selected) {
    state_.selected = at;
    ++version_;
  }
  return true;
}

bool Presenter::button(int x, int y, bool down) {
  // The release of a press the host took is the host's too, and so is the pointer's
  // move with it: the overview may have closed in between.
  if (!down && heldByHost_) {
    heldByHost_ = false;
    return true;
  }
  const bool taken = takeButton(x, y, down);
  if (down) heldByHost_ = taken;
  return taken;
}

bool Presenter::takeButton(int x, int y, bool down) {
  if (state_.mode == PresenterMode::Blank && down && !state_.locked) {
    // As a key does, a click ends the blank; it is the program's click besides.
    state_.mode = PresenterMode::Show;
    ++version_;
    return false;
  }
  if (state_.mode == PresenterMode::Help) {
    if (down) state_.mode = PresenterMode::Show;
    ++version_;
    return true;
  }
  if (state_.mode != PresenterMode::Overview) return false;
  const int at = OverviewGrid(state_.overviewCount).hit(x, y);
  if (down && at >= 0) {
    state_.selected = at;
    state_.mode = PresenterMode::Show;
    if (navigation_ != nullptr) navigation_->request({Move::ToStep, at + 1});
    ++version_;
  }
  return true;
}

int Presenter::currentPassStep() const { return runtime_ != nullptr ? runtime_->passStep() : 0; }

void Presenter::openOverview() {
  if (album_ == nullptr) return;
  if (thumbnails_.empty()) {
    const int length = album_->passLength();
    const OverviewGrid grid(length);
    const Rect t = grid.thumbnail(0);
    for (const AlbumStep& step : album_->steps()) {
      if (static_cast<int>(thumbnails_.size()) >= length) break;
      if (!IsPrompt(step.info.kind)) continue;
      thumbnails_.push_back(Thumbnail(step.picture, t.w, t.h));
      names_.push_back(step.name);
    }
  }
  if (thumbnails_.empty()) return;
  state_.overviewCount = static_cast<int>(thumbnails_.size());
  state_.overviewColumns = OverviewGrid(state_.overviewCount).columns;
  state_.selected = std::clamp(currentPassStep() - 1, 0, state_.overviewCount - 1);
  state_.mode = PresenterMode::Overview;
}

// ---- Drawing -----------------------------------------------------------------------

void Presenter::drawOverview(Image& frame) const {
  Fill(frame, {0, 0, frame.width, frame.height}, kBlack);
  const OverviewGrid grid(state_.overviewCount);
  const int current = currentPassStep() - 1;
  for (int i = 0; i < grid.count; ++i) {
    const Rect t = grid.thumbnail(i);
    const Image& thumb = thumbnails_[static_cast<std::size_t>(i)];
    for (int y = 0; y < std::min(t.h, thumb.height); ++y)
      for (int x = 0; x < std::min(t.w, thumb.width); ++x)
        frame.pixels[static_cast<std::size_t>((t.y + y) * frame.width + t.x + x)] = thumb.at(x, y);
    if (i == current) Frame(frame, {t.x - 2, t.y - 2, t.w + 4, t.h + 4}, 2, kMark);
    if (i == state_.selected) Frame(frame, {t.x - 4, t.y - 4, t.w + 8, t.h + 8}, 2, kChoice);
    const Rect c = grid.cell(i);
    const std::string label = std::to_string(i + 1) + " " + names_[static_cast<std::size_t>(i)];
    DrawHostText(frame, c.x + 4, t.y + t.h + 3,
                 Clipped(label, static_cast<std::size_t>(std::max((c.w - 4) / kGlyphW, 1))),
                 i == state_.selected ? kChoice : kWhite);
  }
  const int chosen = state_.selected;
  const std::string line =
      "Step " + std::to_string(chosen + 1) + " of " + std::to_string(grid.count) + ": " +
      names_[static_cast<std::size_t>(chosen)] + "   Enter: go there   Esc, Tab: close";
  DrawHostText(frame, 0, kGridHeight, Clipped(line, kScreenWidth / kGlyphW), kGrey);
}

void Presenter::decorate(Image& frame) const {
  switch (state_.mode) {
    case PresenterMode::Blank:
      Fill(frame, {0, 0, frame.width, frame.height}, kBlack);
      return;
    case PresenterMode::Overview:
      if (!thumbnails_.empty()) drawOverview(frame);
      return;
    case PresenterMode::Help: {
      std::vector<WindowKey> keys;
      for (const WindowKey& k : WindowKeys())
        if (!page_ || (!k.windowOnly && (autoplay_ != nullptr || k.keys != "P"))) keys.push_back(k);
      std::size_t width = 0;
      for (const WindowKey& k : keys) width = std::max(width, k.keys.size());
      const int lines = static_cast<int>(keys.size()) + 2;
      const Rect r{16, (frame.height - lines * kGlyphH) / 2 - 8, frame.width - 32,
                   lines * kGlyphH + 16};
      Fill(frame, r, kPanel);
      Frame(frame, r, 2, kGrey);
      const std::size_t actionColumns =
          static_cast<std::size_t>((r.w - 16) / kGlyphW) - std::min<std::size_t>(width + 2, 40);
      int y = r.y + 8;
      DrawHostText(frame, r.x + 8, y, "Keys (any key closes this)", kMark);
      y += 2 * kGlyphH;
      for (const WindowKey& k : keys) {
        DrawHostText(frame, r.x + 8, y, k.keys, kWhite);
        DrawHostText(frame, r.x + 8 + static_cast<int>(width + 2) * kGlyphW, y,
                     Clipped(std::string(k.action), actionColumns), kGrey);
        y += kGlyphH;
      }
      break;
    }
    case PresenterMode::Show:
      break;
  }
  int y = 4;
  if (paused_) {
    Badge(frame, y, "paused");
    y += kGlyphH + 8;
  }
  if (!state_.digits.empty()) Badge(frame, y, "step " + state_.digits + "_");
}

}  // namespace qz::platform
