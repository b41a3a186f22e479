// What the page's presenter's view (qzpresent-view.html) is told by the show, as
// qz_view.js asks for it while the program sleeps: the presenter's clocks as numbers,
// the notes and the next step's picture. The view draws all of it in HTML.
#pragma once

#include <cstdint>
#include <optional>

#include "frontends/presenter/notes.h"

namespace qz::runtime {
class Host;
class Runtime;
}  // namespace qz::runtime

namespace qz::frontends {
class ShowControls;
class StepAlbum;
}  // namespace qz::frontends

namespace qz::frontends::web {

// The show's own parts that the view reads; they outlive the run.
struct ViewSources {
  ShowControls* controls = nullptr;
  const runtime::Runtime* runtime = nullptr;
  StepAlbum* album = nullptr;
  Notes* notes = nullptr;  // the notes file's, or empty for the English summaries
  std::optional<double> duration;
  int passLength = 0;
  const runtime::Host* host = nullptr;  // whose clock the timer counts in
};

void ServeView(const ViewSources& sources);

// The countdown's colour, as the window's view chooses it.
enum class ClockTone : int { Text = 0, Quiet = 1, Green = 2, Amber = 3, Red = 4 };

}  // namespace qz::frontends::web

extern "C" {
// The view's numbers at the host's time: the pass's step, the pass's length, the timer
// (whole seconds, started, running), the seconds left (NaN without a duration), the
// ClockTone of the largest clock, the steps the notes cover, and the notes' scroll and
// size in the presenter's steps; in a buffer of the bridge, valid until the next call.
const double* qz_view_state();
// A view listens (1) or none any more (0): the presenter's view keys (T, R, [ ], + -)
// are the view's while one does, the program's otherwise.
void qz_view_listening(int listening);
// The notes of a step of the pass (Markdown), or with `which` 1 its slide's name:
// UTF-8 in a buffer valid until the next call.
const char* qz_view_text(int which, int passStep);
// The picture of the step after `passStep` in packed RGB, 640 x 400, as the album
// keeps it; null after the last step of the pass.
const std::uint8_t* qz_view_next(int passStep);
// Room for `bytes` of text from the page, for qz_view_take_notes.
char* qz_view_buffer(int bytes);
// Notes dropped onto the view, in the notes file's format, written into the buffer as
// UTF-8: the steps they cover, or -1 when they cannot be read (qz_view_text(2, 0)
// then says why).
int qz_view_take_notes();
}
