// The presenter's view: the screen as the audience sees it, the next step's picture,
// where the show stands and the time, and the notes of the step. The host's own view,
// not the PC-98 screen: it is drawn with a modern Japanese-capable font.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <string>

#include "frontends/common/picture_layout.h"
#include "frontends/presenter/talk_plan.h"
#include "platform/machine/composite.h"

namespace qz::frontends {

struct PresenterViewState {
  const machine::Image* current = nullptr;  // what the audience sees now; none: left to the host
  const machine::Image* next = nullptr;     // the next step's picture; none after the last
  int passStep = 0;
  int passLength = 0;
  std::string slide;
  double elapsed = 0;          // the presenter's timer, in seconds
  bool timerStarted = false;   // it starts at the first move away from step 1, or by T
  bool timerRunning = false;   // started and not paused
  std::string wallClock;       // "HH:MM:SS"
  std::optional<double> left;  // of the time given for the show; negative past its end
  std::optional<Pace> pace;    // the time spent against the time planned for this step
  std::optional<double> autoplayIn;  // seconds to autoplay's next step
  std::string projector;       // what the audience sees instead of the show: "BLACK", ...
  std::string notes;           // Markdown: bold, italic, lists, paragraphs
  int notesSize = 0;           // steps larger or smaller than the view's own size
  int notesScroll = 0;         // steps down the notes that do not fit
  std::string english;         // the screen's English, beside the notes or under the
                               // current picture; "" for none
};

// Where the view's parts lie, none over another, all within the view; the pictures
// 16:10 exactly. `english`: room under the current picture for the screen's English,
// empty where there is none (the English then shares the notes' box).
struct PresenterLayout {
  Rect header, current, next, notes, english;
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
machine::Image DrawPresenter(const PresenterViewState& state, int width = kPresenterWidth,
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

// The notes' Markdown as pango markup: **bold**, *italic* or _italic_, "- " and "* "
// items as bullets, numbered items as they are, "#" headings in bold; the lines of a
// paragraph joined, paragraphs apart by a blank line; everything else as text.
std::string NotesMarkup(std::string_view markdown);

// Whether the notes fit their box at the size asked, and so many steps down: what the
// view draws of them and whether there is more above or below.
struct NotesFit {
  int size = 0;     // pixels of the type used
  int offset = 0;   // pixels of the notes scrolled past
  int height = 0;   // pixels of all of the notes at that size
  int visible = 0;  // pixels shown from `offset`: whole lines
  bool moreAbove = false, moreBelow = false;
};
NotesFit FitNotes(const PresenterViewState& state, const Rect& box, double scale);

}  // namespace qz::frontends
