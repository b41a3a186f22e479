// The presenter's view: the screen as the audience sees it, the next step's picture,
// where the show stands and the time, and the notes of the step. The host's own view,
// not the PC-98 screen: it is drawn with a modern Japanese-capable font.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontends/common/picture_layout.h"
#include "platform/machine/composite.h"

namespace qz::platform {

struct PresenterViewState {
  const Image* current = nullptr;  // what the audience sees now; none: left to the host
  const Image* next = nullptr;     // the next step's picture; none after the last
  int passStep = 0;
  int passLength = 0;
  std::string slide;
  double elapsed = 0;          // seconds since the show began
  std::string wallClock;       // "HH:MM:SS"
  std::optional<double> left;  // of the time given for the show; negative past its end
  std::string notes;
};

struct PresenterLayout {
  Rect header, current, next, notes;
};

inline constexpr int kPresenterWidth = 1280;
inline constexpr int kPresenterHeight = 800;
// The last minutes of the time given, in which its clock turns amber.
inline constexpr double kLastMinutes = 5 * 60;

// The next step's picture as last drawn, at its size: a view redrawn every second for
// its clocks draws it again as a copy instead of scaling it again. The pictures it is
// given must stay as they are while it keeps them (the album's do).
class PictureCache {
 public:
  PictureCache();
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  struct Entry;
  std::unique_ptr<Entry> entry;
};

PresenterLayout LayOutPresenter(int width, int height);
Image DrawPresenter(const PresenterViewState& state, int width = kPresenterWidth,
                    int height = kPresenterHeight);
// The same into pixels of cairo's RGB24 (0x00RRGGBB in native order), `stride` bytes
// a row: a window's texture, drawn in place.
void DrawPresenterInto(std::uint32_t* xrgb, int stride, const PresenterViewState& state, int width,
                       int height, PictureCache* cache = nullptr);

// What the clocks' turning over redraws: all of the view above its pictures.
Rect PresenterClocksArea(int width, int height);
// Only that area of the view, into its rows (`xrgb` the view's first row).
void DrawPresenterClocksInto(std::uint32_t* xrgb, int stride, const PresenterViewState& state,
                             int width, int height);

// "1:05:09" or "5:09", "-0:30" past the end.
std::string ClockText(double seconds);

}  // namespace qz::platform
