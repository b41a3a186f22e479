// What the show's controls draw over the pictures: on the show, what the audience is to
// see (the blank, the frozen picture, captions, the pointer shown from the view); on the
// view's live picture or the show without a view, the presenter's overlays too.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/controls/host_drawing.h"
#include "frontends/controls/host_text.h"
#include "frontends/controls/key_list.h"
#include "frontends/controls/overview_grid.h"
#include "frontends/controls/show_controls.h"

namespace qz::frontends {
namespace {

constexpr machine::Rgb kLaser{255, 40, 40};  // the presenter's pointer, for the audience
constexpr int kCaptionColumns = machine::kScreenWidth / kHostGlyphW;
constexpr int kSpotlightRadius = 72;
constexpr int kLaserRadius = 6;

}  // namespace

bool ShowControls::showDecorated() const {
  if (state_.mode == ControlMode::Blank || state_.frozen || state_.captions) return true;
  if (state_.viewOpen) return audiencePointer_.has_value();
  return state_.mode != ControlMode::Show || paused_ || !state_.digits.empty() || !message_.empty();
}

bool ShowControls::liveDecorated() const {
  return state_.mode != ControlMode::Show || paused_ || !state_.digits.empty() ||
         !message_.empty() || state_.frozen;
}

void ShowControls::decorateShow(machine::Image& frame, double now) {
  now_ = now;
  if (state_.frozen) {
    if (takeFrozen_ || frozen_.pixels.empty()) {
      frozen_ = frame;
      frozenCaptions_ = captions_;  // the captions of what the audience keeps seeing
      takeFrozen_ = false;
    }
    frame = frozen_;
  }
  if (state_.mode == ControlMode::Blank) {
    // Nothing over a blank: the audience is to see none of it.
    Fill(frame, {0, 0, frame.width, frame.height}, state_.whiteBlank ? kHostWhite : kHostBlack);
    return;
  }
  drawAudience(frame);
  if (!state_.viewOpen) drawPresenterOverlays(frame, false);
}

void ShowControls::decorateLive(machine::Image& frame, double /*now*/) const {
  drawPresenterOverlays(frame, true);
}

// The captions and the pointer the presenter points with in the view.
void ShowControls::drawAudience(machine::Image& frame) const {
  if (audiencePointer_ && state_.viewOpen) {
    const GraphicsPoint p = *audiencePointer_;
    if (state_.spotlight) {
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
          const int dx = x - p.x, dy = y - p.y;
          if (dx * dx + dy * dy > kSpotlightRadius * kSpotlightRadius) {
            machine::Rgb& px = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
            px = Dimmed(px, 30);
          }
        }
    } else {
      for (int dy = -kLaserRadius; dy <= kLaserRadius; ++dy)
        for (int dx = -kLaserRadius; dx <= kLaserRadius; ++dx) {
          const int x = p.x + dx, y = p.y + dy, d = dx * dx + dy * dy;
          if (x < 0 || y < 0 || x >= frame.width || y >= frame.height ||
              d > kLaserRadius * kLaserRadius)
            continue;
          frame.pixels[static_cast<std::size_t>(y * frame.width + x)] =
              d > (kLaserRadius - 2) * (kLaserRadius - 2) ? kHostWhite : kLaser;
        }
    }
  }
  const std::string& captions = state_.frozen ? frozenCaptions_ : captions_;
  if (state_.captions && !captions.empty()) {
    // The latest texts that fit two lines whole; a longer one, its last two lines.
    std::vector<std::string> lines;
    std::string_view rest = captions;
    while (!rest.empty()) {
      const auto nl = rest.rfind('\n');
      const std::string_view text = nl == std::string_view::npos ? rest : rest.substr(nl + 1);
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(0, nl);
      std::vector<std::string> wrapped = Wrapped(PlainAscii(text), kCaptionColumns - 2);
      if (!lines.empty() && lines.size() + wrapped.size() > 2) break;
      lines.insert(lines.begin(), wrapped.begin(), wrapped.end());
      if (lines.size() >= 2) break;
    }
    if (lines.size() > 2) lines.erase(lines.begin(), lines.end() - 2);
    // Over the picture's bottom, above the prompt's row, on a band of its own.
    const int h = static_cast<int>(lines.size()) * kHostGlyphH + 4;
    const int top = machine::kScreenHeight - kHostGlyphH - h - 4;
    for (int y = top; y < top + h; ++y)
      for (int x = 0; x < frame.width; ++x) {
        machine::Rgb& px = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
        px = Dimmed(px, 20);
      }
    int y = top + 2;
    for (const std::string& line : lines) {
      const int x = (frame.width - static_cast<int>(line.size()) * kHostGlyphW) / 2;
      DrawHostText(frame, x, y, line, kHostWhite);
      y += kHostGlyphH;
    }
  }
}

// The overview, the key list, the step number typed, "paused" and the message; on the
// view, a mark of what the audience sees instead of the show as it goes on.
void ShowControls::drawPresenterOverlays(machine::Image& frame, bool onView) const {
  switch (state_.mode) {
    case ControlMode::Blank:
    case ControlMode::Show:
      break;
    case ControlMode::Overview:
      if (!thumbnails_.empty())
        DrawOverview(frame, thumbnails_, names_, currentPassStep() - 1, state_.selected);
      break;
    case ControlMode::Help:
      DrawKeyList(frame, page_, autoplay_ != nullptr);
      break;
  }
  int y = 4;
  const auto badge = [&](std::string_view text) {
    Badge(frame, y, text);
    y += kHostGlyphH + 8;
  };
  if (onView) {
    if (state_.mode == ControlMode::Blank)
      badge(state_.whiteBlank ? "projector: WHITE (any key)" : "projector: BLACK (any key)");
    if (state_.frozen) badge("projector: FROZEN (F)");
  }
  if (paused_) badge("paused");
  if (!state_.digits.empty()) badge("step " + state_.digits + "_");
  if (!message_.empty())
    badge(Clipped(PlainAscii(message_), machine::kScreenWidth / kHostGlyphW - 2));
}

}  // namespace qz::frontends
