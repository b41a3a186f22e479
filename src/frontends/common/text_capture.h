// The texts of every step with their English and the step's moment on the run's
// timeline: for the transcript, the handout and subtitles.
#pragma once

#include <string>
#include <vector>

#include "frontends/common/english.h"
#include "frontends/common/screen_texts.h"
#include "platform/runtime/observer.h"

namespace qz::platform {

struct CapturedText {
  std::string ja;  // as the screen shows it
  std::string en;  // "" when the tables have none
  bool enlarged = false;
  bool prompt = false;  // the pause prompt's Ready and clock
  int top = 0;          // on the screen, in dots
};

struct CapturedStep {
  StepInfo info;
  double at = 0;                    // when it began, seconds on the run's timeline
  std::vector<CapturedText> texts;  // in reading order
  // The slide's own heading: the first enlarged text; on the text plane alone, the
  // longest phrase of the first row (a title beside a map's first label); "" on a
  // screen that shows nothing.
  std::string heading() const;
  bool showsSomething() const;  // anything but the prompt
};

class TextCapture final : public Observer {
 public:
  explicit TextCapture(const EnglishTables& tables = EnglishTables::BuiltIn()) : tables_(tables) {}
  void stepBegun(const StepInfo& info, const Machine& machine) override;
  void timePassed(double /*from*/, double until, const Machine& /*machine*/) override {
    now_ = until;
  }
  void runEnded(double end, const Machine& /*machine*/) override { end_ = end; }

  const std::vector<CapturedStep>& steps() const { return steps_; }
  double end() const { return end_; }
  const EnglishTables& tables() const { return tables_; }

 private:
  const EnglishTables& tables_;
  std::vector<CapturedStep> steps_;
  double now_ = 0;
  double end_ = 0;
};

struct Cue {
  double start = 0, end = 0;  // seconds on the run's timeline
  std::string text;           // lines apart by '\n'
};

// One cue a step, from its moment to the next step's (the last to `end`): the English
// of what the step brings to the screen, or the step's summary when it brings nothing
// that needs translating (a blank screen, a figure typed in).
std::vector<Cue> SubtitleCues(const std::vector<CapturedStep>& steps, double end,
                              const EnglishTables& tables = EnglishTables::BuiltIn());

}  // namespace qz::platform
