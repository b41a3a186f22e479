// What the page gives a reader beside the canvas at every step: the screen's texts in
// reading order with their English, and the English caption, the same cue as the
// video's subtitles for that step.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontends/common/english.h"
#include "frontends/common/text_capture.h"

namespace qz::platform::web {

struct ScreenReading {
  std::vector<CapturedText> texts;  // without the pause prompt's Ready and clock
  std::string caption;              // lines apart by '\n'; "" when the step has none
};

class PageReader {
 public:
  explicit PageReader(const EnglishTables& tables = EnglishTables::BuiltIn()) : tables_(tables) {}

  // The step as it begins. The caption leaves out what the step shown before already
  // showed, as the subtitles do.
  ScreenReading read(const StepInfo& info, const Machine& machine) {
    // On a timeline of its own: the step before at 0, this one drawn whole at 1.
    CapturedStep step{info, 1, {}, 1};
    for (ScreenText& t : TextsOnScreen(machine)) {
      std::string en = tables_.english(info.passStep, t.text).value_or("");
      CapturedText text{std::move(t.text), std::move(en), t.enlarged, t.prompt, t.top};
      text.drawnAt = 1;
      step.texts.push_back(std::move(text));
    }
    JoinSentences(step.texts, tables_, info.passStep);
    std::vector<CapturedStep> steps;
    if (before_) steps.push_back(std::move(*before_));
    steps.push_back(step);
    ScreenReading reading;
    // The first cue the step brings, as the video's subtitles show it when it begins.
    for (const Cue& cue : SubtitleCues(steps, 2, tables_)) {
      if (cue.start >= 1) {
        reading.caption = cue.text;
        break;
      }
    }
    for (CapturedText& t : step.texts)
      if (!t.prompt) reading.texts.push_back(std::move(t));
    step.texts = reading.texts;
    step.at = 0;
    step.changedAt = 0;
    for (CapturedText& t : step.texts) t.drawnAt = 0;
    before_ = std::move(step);
    return reading;
  }

 private:
  const EnglishTables& tables_;
  std::optional<CapturedStep> before_;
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

}  // namespace qz::platform::web
