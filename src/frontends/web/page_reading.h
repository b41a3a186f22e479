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

namespace reading_detail {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The prompt's clock, "M.SS" or "MM.SS".
inline bool IsClock(std::string_view s) {
  const std::size_t dot = s.find('.');
  if (dot == std::string_view::npos || dot < 1 || dot > 2 || s.size() != dot + 3) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i != dot && !IsDigit(s[i])) return false;
  return true;
}

// Where the first date label "YY/MM/DD" begins, or npos.
inline std::size_t DateLabelAt(std::string_view s) {
  for (std::size_t i = 0; i + 8 <= s.size(); ++i) {
    bool date = true;
    for (std::size_t k = 0; k < 8 && date; ++k)
      date = (k == 2 || k == 5) ? s[i + k] == '/' : IsDigit(s[i + k]);
    if (date) return i;
  }
  return std::string_view::npos;
}

inline std::string Replaced(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

}  // namespace reading_detail

// The English of `ja` at step `step` of a pass, as EnglishTables::english finds it: the
// line at the latest step not after `step`, or at any step; the prompt's clock and the
// run's date label stand in the table as {clock} and {date}. (Without the regular
// expressions, which would weigh more in the page than all of this.)
inline std::optional<std::string> EnglishOf(const EnglishTables& tables, int step,
                                            std::string_view ja) {
  using namespace reading_detail;
  const auto find = [&](std::string_view text) -> const TextLine* {
    const TextLine* best = nullptr;
    for (const TextLine& line : tables.texts()) {
      if (line.ja != text) continue;
      if (best == nullptr || (line.step <= step && (best->step > step || line.step > best->step)))
        best = &line;
    }
    return best;
  };
  if (const TextLine* line = find(ja)) return line->en;
  if (IsClock(ja))
    if (const TextLine* line = find("{clock}")) return Replaced(line->en, "{clock}", ja);
  if (const std::size_t at = DateLabelAt(ja); at != std::string_view::npos) {
    const std::string label(ja.substr(at, 8));
    if (const TextLine* line = find(Replaced(std::string(ja), label, "{date}")))
      return Replaced(line->en, "{date}", label);
  }
  return std::nullopt;
}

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
    CapturedStep step{info, 1, {}};
    for (ScreenText& t : TextsOnScreen(machine)) {
      std::string en = EnglishOf(tables_, info.passStep, t.text).value_or("");
      step.texts.push_back({std::move(t.text), std::move(en), t.enlarged, t.prompt, t.top});
    }
    std::vector<CapturedStep> steps;
    if (before_) steps.push_back(std::move(*before_));
    steps.push_back(step);
    ScreenReading reading;
    for (const Cue& cue : SubtitleCues(steps, 2, tables_))
      if (cue.start == 1) reading.caption = cue.text;
    for (CapturedText& t : step.texts)
      if (!t.prompt) reading.texts.push_back(std::move(t));
    step.texts = reading.texts;
    step.at = 0;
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
