// The page's side of the browser front end (qz_web.js), as the C++ side calls it.
#pragma once

#include <cstdint>

namespace qz::frontends::web {

enum class EventType : std::int32_t { None = 0, Key = 1, Move = 2, Button = 3 };

// Key event flags, as the page saw them when the key went down.
inline constexpr std::int32_t kFlagAlt = 1;
inline constexpr std::int32_t kFlagRepeat = 2;
inline constexpr std::int32_t kFlagFullscreen = 4;

inline constexpr int kDomKeySize = 32;

// One event of the page's queue; qz_web.js writes it field by field.
struct PageEvent {
  EventType type = EventType::None;
  std::int32_t x = 0, y = 0;   // Move and Button: the graphics pixel under the pointer
  std::int32_t button = 0;     // Button: the DOM's number, 0 left, 2 right
  std::int32_t down = 0;       // Button
  std::int32_t flags = 0;      // Key
  char key[kDomKeySize] = {};  // Key: the DOM's name (KeyboardEvent.key), UTF-8
};
static_assert(sizeof(PageEvent) == 6 * 4 + kDomKeySize, "the page writes this layout");

enum class PageString : int { Query = 0, Folder = 1 };

}  // namespace qz::frontends::web

extern "C" {
// Sleeps (the stack unwinds to the browser) for ms milliseconds, or until the page
// takes a key or a button, so that the program answers within the frame.
void qz_web_sleep(unsigned ms);
// The oldest waiting event into *event; false when none waits.
int qz_web_next_event(qz::frontends::web::PageEvent* event);
// Draws a frame of packed RGB whose rows [top, bottom) changed since the last; hidePointer
// hides the page's pointer over the picture, as the program draws its own. A step other
// than 0 is the step this frame shows.
void qz_web_present(const std::uint8_t* rgb, int width, int height, int hidePointer, int step,
                    int top, int bottom);
// The sample rate of the page's sound, or 0 while it has none (before the first key or
// click, or in a browser without Web Audio).
int qz_web_audio_rate();
// A note of the beeper: start on the program's timeline, in seconds; its samples at
// `rate` (none for a rest), and the fade-out that cuts it short where a later note
// starts over it.
void qz_web_note(double start, double duration, const float* samples, int count, int rate,
                 const float* cutFade, int cutCount);
// The page address's query string or the page's folder, as UTF-8 into buffer; returns
// the string's full length.
int qz_web_page_string(int which, char* buffer, int size);
// The picture's proportions (4:3 when standardAspect) and scaling (smooth or crisp).
// Locked: the page's own keys and double click do not toggle fullscreen either.
void qz_web_configure(int standardAspect, int smooth, int locked);
// A step began: its running number, its kind, its place in its pass, and the seconds
// of the program's counting loops until then (Runtime::busyWaited).
void qz_web_step_begun(int step, const char* kind, int passStep, double busyWaited);
void qz_web_ended(int status);
}
