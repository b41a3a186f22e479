/*
 * Answers the presenter's page from the running show. ServeView stores the pointers to the show's
 * parts, and an empty set after the run makes the exported calls fall back to idle values, null or
 * -1. State and text go out through shared static buffers, so the page must copy a result before
 * its next call. Dropped notes take two steps, qz_view_buffer and then qz_view_take_notes; a
 * qz_view_text call in between would clear the text.
 */
#include "frontends/web/view_bridge.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "frontends/common/english.h"
#include "frontends/controls/show_controls.h"
#include "frontends/album/step_album.h"
#include "frontends/presenter/presenter_view.h"
#include "frontends/presenter/talk_plan.h"
#include "platform/runtime/host.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends::web {
namespace {

ViewSources gSources;
std::string gText;
std::string gNotesError;
double gState[10];

bool HasNotes() { return gSources.notes != nullptr && !gSources.notes->empty(); }

// Without notes, the English summaries: the window's view shows the same.
int NotedSteps() {
  return HasNotes() ? static_cast<int>(gSources.notes->size())
                    : static_cast<int>(EnglishTables::BuiltIn().steps().size());
}

double Now() { return gSources.host != nullptr ? gSources.host->now() : 0; }

}  // namespace

void ServeView(const ViewSources& sources) { gSources = sources; }

}  // namespace qz::frontends::web

using namespace qz;

using namespace qz::frontends;
using namespace qz::frontends::web;

extern "C" EMSCRIPTEN_KEEPALIVE const double* qz_view_state() {
  const double now = Now();
  const int passStep = gSources.runtime != nullptr ? gSources.runtime->passStep() : 0;
  const PresenterTimer idle;
  const PresenterTimer& timer = gSources.controls != nullptr ? gSources.controls->timer() : idle;
  TalkPlan plan;
  plan.duration = gSources.duration;
  // Whole seconds are taken before the time left is worked out, so both numbers on the page change
  // at the same moment.
  const double elapsed = std::floor(timer.elapsed(now));
  const std::optional<double> left = TimeLeft(plan, elapsed, 0);
  ClockTone tone = timer.running() ? ClockTone::Text : ClockTone::Quiet;
  // With a duration the colour follows the time left, even while the timer is stopped: exactly 0
  // left is still Amber, and -1 is Red.
  if (left) tone = *left < 0 ? ClockTone::Red : *left <= kLastMinutes ? ClockTone::Amber : ClockTone::Green;
  gState[0] = passStep;
  gState[1] = gSources.passLength;
  gState[2] = elapsed;
  gState[3] = timer.started();
  gState[4] = timer.running();
  gState[5] = left ? *left : std::numeric_limits<double>::quiet_NaN();
  gState[6] = static_cast<double>(tone);
  gState[7] = NotedSteps();
  gState[8] = gSources.controls != nullptr ? gSources.controls->notesScroll() : 0;
  gState[9] = gSources.controls != nullptr ? gSources.controls->notesSize() : 0;
  return gState;
}

// The page's view is never the presenter's "open" view of the window, which would take
// the presenter's overlays off the show: the page's view shows the show's own frames.
extern "C" EMSCRIPTEN_KEEPALIVE void qz_view_listening(int listening) {
  if (gSources.controls != nullptr) gSources.controls->setView(listening != 0, false);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* qz_view_text(int which, int passStep) {
  gText.clear();
  const StepLine* line = EnglishTables::BuiltIn().step(passStep);
  if (which == 0 && HasNotes()) {
    // Once any notes exist, a step without one gives empty text and not its English summary.
    if (const auto it = gSources.notes->find(passStep); it != gSources.notes->end()) gText = it->second;
  } else if (which < 2) {
    if (line != nullptr) gText = which == 0 ? line->summary : line->slide;
  } else {
    gText = gNotesError;
  }
  return gText.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* qz_view_next(int passStep) {
  if (gSources.album == nullptr) return nullptr;
  // After step 6 this looks for step 7 of the first pass, and passes over entries that are not
  // prompts.
  for (const AlbumStep& s : gSources.album->steps())
    if (s.info.pass == 1 && s.info.passStep == passStep + 1 && runtime::IsPrompt(s.info.kind))
      return &s.picture.pixels.data()->r;
  return nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE char* qz_view_buffer(int bytes) {
  // A negative size becomes 0. The zero fill ends the text for c_str() even when the page writes
  // fewer bytes than it asked for.
  gText.assign(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
  return gText.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int qz_view_take_notes() {
  // Set first, so that the return for null notes has its reason ready; a parse error replaces it.
  gNotesError = "the show has ended";
  if (gSources.notes == nullptr) return -1;
  // When ParseNotes throws, the assignment never happens and the earlier notes stay in use.
  try {
    *gSources.notes = ParseNotes(gText.c_str(), gSources.passLength);
  } catch (const NotesError& e) {
    gNotesError = e.what();
    return -1;
  }
  return NotedSteps();
}
