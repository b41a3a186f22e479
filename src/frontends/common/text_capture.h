// The texts of every step with their English and their moments on the run's timeline:
// for the transcript, the handout and subtitles.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "frontends/common/english.h"
#include "frontends/common/screen_texts.h"
#include "platform/runtime/observer.h"

namespace qz::frontends {

struct CapturedText {
  std::string ja;  // as the screen shows it
  std::string en;  // "" when the tables have none
  bool enlarged = false;
  bool prompt = false;  // the pause prompt's Ready and clock
  int top = 0;          // on the screen, in dots
  int left = 0, right = 0, bottom = 0;
  double drawnAt = 0;   // when it first stood on the screen, seconds on the run's timeline
  bool stayed = false;  // on the screen as the step before began, drawn as it is now
};

struct CapturedStep {
  runtime::StepInfo info;
  double at = 0;                    // when it began, seconds on the run's timeline
  std::vector<CapturedText> texts;  // in reading order
  // When its screen began to change from the one of the step before (the answer typed
  // in, the curtains, the first row); `at` when it did not change.
  double changedAt = 0;
  bool showsSomething() const;  // anything but the prompt
};

// The texts of a screen that the tables translate together, read in a row, become one
// text with the English of them all.
void JoinSentences(std::vector<CapturedText>& texts, const EnglishTables& tables, int step);

class TextCapture final : public runtime::Observer {
 public:
  explicit TextCapture(const EnglishTables& tables = EnglishTables::BuiltIn()) : tables_(tables) {}
  void stepBegun(const runtime::StepInfo& info, const machine::Machine& machine) override;
  void timePassed(double from, double until, const machine::Machine& machine) override;
  void runEnded(double end, const machine::Machine& /*machine*/) override { end_ = end; }

  const std::vector<CapturedStep>& steps() const { return steps_; }
  // Whether the screen has begun to change from the one the last step began with.
  bool changedSinceStep() const { return changedAt_ >= 0; }
  // For a run that goes on for ever: the steps before the last are let go.
  void forgetEarlierSteps() {
    if (steps_.size() > 1) steps_.erase(steps_.begin(), steps_.end() - 1);
  }
  double end() const { return end_; }
  const EnglishTables& tables() const { return tables_; }

 private:
  struct Seen {
    ScreenText text;
    double since = 0;
  };
  // Looks at the screen at `t`: the texts on it, each with the moment it appeared.
  void look(const machine::Machine& machine, double t);

  const EnglishTables& tables_;
  std::vector<CapturedStep> steps_;
  double now_ = 0;
  double end_ = 0;

  std::vector<Seen> seen_;
  std::array<std::uint16_t, machine::kTextRows * machine::kTextColumns> codes_{};
  std::deque<machine::EnlargedText> drawn_;
  bool looked_ = false;
  // The screen as the last step began, and when it first differed from that.
  std::uint64_t graphicsAtStep_ = 0, paletteAtStep_ = 0;
  std::vector<std::string> textsAtStep_;
  double changedAt_ = -1;
};

struct Cue {
  double start = 0, end = 0;  // seconds on the run's timeline
  std::string text;           // lines apart by '\n'
};

// Subtitles to be read: at most this many lines of this many characters at a time.
inline constexpr int kCueLines = 2;
inline constexpr int kCueColumns = 42;

// The English of what each step brings to the screen, a cue for at most two lines of
// it, in reading order; a figure's labels (texts side by side beside the main text)
// after that text, run together as one line. Each cue starts when its first text is
// drawn and lasts until the next cue, the last of a screen until the screen changes.
// A step that brings nothing to translate (a blank screen, a figure typed in) has its
// summary, from the moment its screen began to change.
std::vector<Cue> SubtitleCues(const std::vector<CapturedStep>& steps, double end,
                              const EnglishTables& tables = EnglishTables::BuiltIn());

// The cues of one step's screen, as SubtitleCues gives them, for a screen that stands
// until `until` (when the next step's screen begins to change).
std::vector<Cue> ScreenCues(const CapturedStep& step, double until,
                            const EnglishTables& tables = EnglishTables::BuiltIn());

// `text` broken at blanks into lines of at most `columns` characters (a word longer
// than that has a line of its own).
std::vector<std::string> Wrapped(const std::string& text, int columns = kCueColumns);

}  // namespace qz::frontends
