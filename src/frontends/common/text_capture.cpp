#include "frontends/common/text_capture.h"

#include <algorithm>

namespace qz::platform {

std::string CapturedStep::heading() const {
  for (const CapturedText& t : texts)
    if (t.enlarged) return t.ja;
  const CapturedText* longest = nullptr;
  for (const CapturedText& t : texts) {
    if (t.prompt || (longest != nullptr && t.top != longest->top)) continue;
    if (longest == nullptr || t.ja.size() > longest->ja.size()) longest = &t;
  }
  return longest != nullptr ? longest->ja : "";
}

bool CapturedStep::showsSomething() const {
  return std::any_of(texts.begin(), texts.end(), [](const CapturedText& t) { return !t.prompt; });
}

void TextCapture::stepBegun(const StepInfo& info, const Machine& machine) {
  CapturedStep step{info, now_, {}};
  for (ScreenText& t : TextsOnScreen(machine)) {
    std::string en = tables_.english(info.passStep, t.text).value_or("");
    step.texts.push_back({std::move(t.text), std::move(en), t.enlarged, t.prompt, t.top});
  }
  steps_.push_back(std::move(step));
}

std::vector<Cue> SubtitleCues(const std::vector<CapturedStep>& steps, double end,
                              const EnglishTables& tables) {
  std::vector<Cue> cues;
  const std::vector<CapturedText>* before = nullptr;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const CapturedStep& step = steps[i];
    std::string text;
    for (const CapturedText& t : step.texts) {
      if (t.prompt || t.en.empty() || t.en == t.ja) continue;
      const bool shown =
          before != nullptr && std::any_of(before->begin(), before->end(),
                                           [&](const CapturedText& b) { return b.ja == t.ja; });
      if (shown) continue;
      if (!text.empty()) text += '\n';
      text += t.en;
    }
    if (text.empty())
      if (const StepLine* line = tables.step(step.info.passStep)) text = line->summary;
    before = &step.texts;
    const double until = i + 1 < steps.size() ? steps[i + 1].at : end;
    if (until > step.at && !text.empty()) cues.push_back({step.at, until, std::move(text)});
  }
  return cues;
}

}  // namespace qz::platform
