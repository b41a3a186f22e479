// What the page gives a reader beside the canvas at every step: the screen's texts in
// reading order with their English, and the English caption strip, the same cues at
// the same moments as the video's subtitles.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontends/common/english.h"
#include "frontends/common/text_capture.h"

namespace qz::frontends::web {

struct ScreenReading {
  std::vector<CapturedText> texts;  // without the pause prompt's Ready and clock
  Cue caption;  // the cue due as the step begins; its text "" when none is
};

class PageReader {
 public:
  // `hold`: how long a prompt's screen is reckoned to stand, in seconds, as the
  // video holds it; the cues of a screen share that time as the subtitles do.
  explicit PageReader(double hold, const EnglishTables& tables = EnglishTables::BuiltIn())
      : hold_(hold), capture_(tables) {}

  // The step as it begins, with the cue due now. `now` is the host's time, later than
  // the run's last moment after a jump's replay, which takes none.
  ScreenReading read(const runtime::StepInfo& info, const machine::Machine& machine, double now) {
    capture_.forgetEarlierSteps();
    capture_.stepBegun(info, machine);
    const CapturedStep& step = capture_.steps().back();
    cues_ = ScreenCues(step, step.at + hold_, capture_.tables());
    if (const double late = now - step.at; late > 0)
      for (Cue& cue : cues_) cue.start += late;
    next_ = 0;
    shown_ = false;
    ScreenReading reading;
    for (const CapturedText& t : step.texts)
      if (!t.prompt) reading.texts.push_back(t);
    reading.caption = due(std::max(now, step.at)).value_or(Cue{now, now, ""});
    return reading;
  }

  // Time passes on the run's timeline: the cue that has come since, if one has; one
  // without text when the screen has begun to change, where the subtitles' last cue
  // ends. Only while `watched` is the screen looked at as it is drawn, which costs
  // time on every frame (a screen's texts drawn unwatched count as drawn at once).
  std::optional<Cue> timePassed(double from, double until, const machine::Machine& machine,
                                bool watched) {
    if (watched) capture_.timePassed(from, until, machine);
    if (capture_.steps().empty()) return std::nullopt;
    if (capture_.changedSinceStep()) {
      next_ = cues_.size();
      if (!shown_) return std::nullopt;
      shown_ = false;
      return Cue{from, from, ""};
    }
    return due(until);
  }

 private:
  // The latest cue begun by `t` that was not yet shown.
  std::optional<Cue> due(double t) {
    std::optional<Cue> cue;
    for (; next_ < cues_.size() && cues_[next_].start <= t; ++next_) cue = cues_[next_];
    if (cue) shown_ = true;
    return cue;
  }

  double hold_;
  TextCapture capture_;
  std::vector<Cue> cues_;  // the screen's, on the run's timeline
  std::size_t next_ = 0;
  bool shown_ = false;  // a cue of this screen is on the strip
};

// For the page's script: each text as Japanese, U+001F, English, the texts apart by
// U+001E (characters that no screen text holds).
inline std::string EncodeTexts(const std::vector<CapturedText>& texts) {
  std::string out;
  for (const CapturedText& t : texts) {
    if (!out.empty()) out += '\x1e';
    out += t.ja + '\x1f' + t.en;
  }
  return out;
}

}  // namespace qz::frontends::web
