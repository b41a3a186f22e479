// The subtitles of a whole pass as a viewer reads them: a few lines at a time, each
// from the moment the screen draws its text, in reading order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "frontends/common/emulated_host.h"
#include "frontends/common/screen_texts.h"
#include "frontends/common/text_capture.h"
#include "frontends/sources/autoplay_source.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"
#include "support/test_runtime.h"

namespace qz::frontends {
namespace {

constexpr double kFrame = 1.0 / 60;

// When each text first stood on the screen, read from the machine's planes at every
// moment the run passes: the text plane's phrases by their cells, the enlarged texts by
// their drawings.
class FirstDrawings final : public runtime::Observer {
 public:
  struct Drawing {
    double at;
    std::string text;
  };
  void timePassed(double from, double /*until*/, const machine::Machine& machine) override {
    look(machine, from);
  }
  void stepBegun(const runtime::StepInfo& /*info*/, const machine::Machine& machine) override {
    look(machine, last_);
  }
  std::vector<Drawing> drawings;

 private:
  void look(const machine::Machine& machine, double t) {
    last_ = t;
    std::map<std::pair<std::string, std::string>, double> now;  // place, text
    for (int row = 1; row <= machine::kTextRows; ++row) {
      std::vector<std::uint16_t> codes;
      for (int column = 1; column <= machine::kTextColumns; ++column)
        codes.push_back(machine.text.code(row, column));
      for (const Phrase& p : PhrasesOfRow(codes))
        now[{std::to_string(row) + ":" + std::to_string(p.column), p.text}] = t;
    }
    for (const machine::EnlargedText& e : machine.drawnTexts.texts()) {
      std::string text;
      for (const std::uint16_t code : e.codes) text += ReaderText(code);
      now[{std::to_string(e.left) + "," + std::to_string(e.top), text}] = t;
    }
    for (auto& [key, at] : now) {
      const auto before = shown_.find(key);
      if (before != shown_.end()) {
        at = before->second;
      } else {
        drawings.push_back({t, key.second});
      }
    }
    shown_ = std::move(now);
  }
  std::map<std::pair<std::string, std::string>, double> shown_;
  double last_ = 0;
};

struct Pass {
  std::vector<CapturedStep> steps;
  std::vector<Cue> cues;
  std::vector<FirstDrawings::Drawing> drawings;
};

// One pass as the export and the video hold it: five seconds at every prompt.
const Pass& OnePass() {
  static const Pass pass = [] {
    machine::Machine machine;
    EmulatedHost host;
    runtime::RunSettings settings;
    settings.startDate = {2026, 12, 21};
    settings.environment = test::AssetsEnvironment();
    settings.endWhenStuck = true;
    runtime::Runtime runtime(machine, host, settings);
    AutoplaySource autoplay(5, 1);
    TextCapture capture;
    FirstDrawings drawings;
    runtime.addSource(autoplay);
    runtime.addObserver(drawings);
    runtime.addObserver(capture);
    EXPECT_EQ(runtime.run(program::driver::Start), 0);
    return Pass{capture.steps(), SubtitleCues(capture.steps(), capture.end()), drawings.drawings};
  }();
  return pass;
}

std::string Plain(std::string s) {
  for (std::size_t at; (at = s.find("\u00A0")) != std::string::npos;) s.replace(at, 2, " ");
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t nl = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  return lines;
}

int Characters(const std::string& s) {
  int n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

TEST(Subtitles, NoCueHoldsMoreThanTwoLinesOfFortyTwoCharactersOrOverlapsAnother) {
  const auto& cues = OnePass().cues;
  ASSERT_GT(cues.size(), 29u) << "a full screen takes more than one cue";
  for (std::size_t i = 0; i < cues.size(); ++i) {
    SCOPED_TRACE(cues[i].text);
    const auto lines = Lines(cues[i].text);
    EXPECT_LE(lines.size(), 2u);
    for (const std::string& line : lines) {
      EXPECT_LE(Characters(line), 42) << line;
      EXPECT_FALSE(line.empty());
    }
    EXPECT_LT(cues[i].start, cues[i].end);
    if (i > 0) {
      EXPECT_LE(cues[i - 1].end, cues[i].start + 1e-9);
    }
  }
}

TEST(Subtitles, ACueStartsWithinAFrameOfTheDrawingOfItsText) {
  const Pass& pass = OnePass();
  // Each cue whose first line begins a text's English, with that text's Japanese.
  std::map<double, double> firstCueAt;  // the drawing's moment: the earliest cue of it
  int matched = 0;
  for (const Cue& cue : pass.cues) {
    const std::string first = Plain(Lines(cue.text).front());
    std::string ja;
    for (const CapturedStep& step : pass.steps)
      for (const CapturedText& t : step.texts)
        if (!t.en.empty() && t.en != t.ja && (first.starts_with(t.en) || t.en.starts_with(first)))
          ja = t.ja;
    if (ja.empty()) continue;
    // The latest drawing of a part of that text not after the cue.
    double drawn = -1;
    for (const auto& d : pass.drawings)
      if (d.at <= cue.start + kFrame && !d.text.empty() && ja.starts_with(d.text)) drawn = d.at;
    ASSERT_GE(drawn, 0) << cue.text;
    EXPECT_GE(cue.start, drawn - kFrame) << cue.text << ": not before its text is drawn";
    auto [at, fresh] = firstCueAt.emplace(drawn, cue.start);
    if (!fresh) at->second = std::min(at->second, cue.start);
    ++matched;
  }
  EXPECT_GT(matched, 30);
  for (const auto& [drawn, start] : firstCueAt)
    EXPECT_NEAR(start, drawn, kFrame) << "the first cue of what was drawn at " << drawn;

  // Where the screen says nothing new, the summary starts as the screen begins to
  // change: the visitor's typed answer, the curtains, the closing screen's first row.
  const auto cueWith = [&](const std::string& text) {
    for (const Cue& c : pass.cues)
      if (c.text.find(text) != std::string::npos) return c;
    ADD_FAILURE() << "no cue with " << text;
    return Cue{};
  };
  const auto drawnAfter = [&](double t, const std::string& text) {
    for (const auto& d : pass.drawings)
      if (d.at > t && d.text == text) return d.at;
    return -1.0;
  };
  const double askedLanguage = pass.steps[20].at;
  EXPECT_NEAR(cueWith("The visitor answers 1").start, drawnAfter(askedLanguage, "1"), kFrame);
  EXPECT_NEAR(cueWith("Thank you for").start,
              drawnAfter(pass.steps[25].at, pass.steps[26].texts.front().ja), kFrame);
  EXPECT_LT(cueWith("Thank you for").start, pass.steps[26].at - 5) << "long before its prompt";
}

TEST(Subtitles, TheGuidanceMenuComesBeforeTheMapsLabelsWhichRunAsOneLine) {
  const auto& cues = OnePass().cues;
  int menu = -1, map = -1, menuEnd = -1;
  for (int i = 0; i < static_cast<int>(cues.size()); ++i) {
    const std::string text = Plain(cues[static_cast<std::size_t>(i)].text);
    if (text.find("Which guide would you like?") != std::string::npos) menu = i;
    if (text.find("5. Festival guide") != std::string::npos && menuEnd < 0) menuEnd = i;
    if (text.find("Hokkaido") != std::string::npos && map < 0) map = i;
  }
  ASSERT_GE(menu, 0);
  ASSERT_GE(map, 0);
  EXPECT_LT(menu, map);
  EXPECT_LT(menuEnd, map);
  const std::string labels = Plain(cues[static_cast<std::size_t>(map)].text);
  EXPECT_EQ(labels.find("guide"), std::string::npos) << labels;
  EXPECT_NE(labels.find("02 Aomori"), std::string::npos) << labels;
}

}  // namespace
}  // namespace qz::frontends
