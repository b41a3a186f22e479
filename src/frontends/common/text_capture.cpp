#include "frontends/common/text_capture.h"

#include <algorithm>
#include <string_view>

namespace qz::frontends {
namespace {

bool SamePlace(const ScreenText& a, const ScreenText& b) {
  return a.enlarged == b.enlarged && a.left == b.left && a.top == b.top;
}

bool Ascii(unsigned char c) { return c < 0x80; }

// Texts read in a row as one: no blank between Japanese, one beside Latin letters.
std::string Joined(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return a + b;
  const bool latin =
      Ascii(static_cast<unsigned char>(a.back())) || Ascii(static_cast<unsigned char>(b.front()));
  return a + (latin ? " " : "") + b;
}

}  // namespace

// The tables' lines that translate several texts of a screen together: those read in
// a row become one text.
void JoinSentences(std::vector<CapturedText>& texts, const EnglishTables& tables, int step) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (const TextLine& line : tables.texts()) {
      const std::size_t n = line.parts.size();
      if (n < 2 || line.step > step || i + n > texts.size()) continue;
      bool match = true;
      for (std::size_t k = 0; k < n && match; ++k)
        match = !texts[i + k].prompt && texts[i + k].ja == line.parts[k];
      if (!match) continue;
      CapturedText& first = texts[i];
      for (std::size_t k = 1; k < n; ++k) {
        const CapturedText& t = texts[i + k];
        first.ja = Joined(first.ja, t.ja);
        first.right = std::max(first.right, t.right);
        first.bottom = std::max(first.bottom, t.bottom);
        first.drawnAt = std::min(first.drawnAt, t.drawnAt);
      }
      first.en = line.en;
      texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(i + 1),
                  texts.begin() + static_cast<std::ptrdiff_t>(i + n));
      break;
    }
  }
}

bool CapturedStep::showsSomething() const {
  return std::any_of(texts.begin(), texts.end(), [](const CapturedText& t) { return !t.prompt; });
}

void TextCapture::look(const machine::Machine& machine, double t) {
  std::array<std::uint16_t, machine::kTextRows * machine::kTextColumns> codes{};
  for (int row = 1; row <= machine::kTextRows; ++row)
    for (int column = 1; column <= machine::kTextColumns; ++column)
      codes[static_cast<std::size_t>((row - 1) * machine::kTextColumns + column - 1)] =
          machine.text.code(row, column);
  // Most looks find the screen as it was (a prompt rewriting its clock).
  if (looked_ && codes == codes_ && machine.drawnTexts.texts() == drawn_) return;
  looked_ = true;
  codes_ = codes;
  drawn_ = machine.drawnTexts.texts();
  std::vector<Seen> now;
  for (ScreenText& text : TextsOnScreen(machine)) {
    double since = t;
    // A text keeps its moment while it stays, and while it grows a character at a time.
    for (const Seen& before : seen_)
      if (SamePlace(before.text, text) && text.text.starts_with(before.text.text)) {
        since = before.since;
        break;
      }
    now.push_back({std::move(text), since});
  }
  seen_ = std::move(now);
}

void TextCapture::timePassed(double from, double until, const machine::Machine& machine) {
  look(machine, from);
  if (!steps_.empty() && changedAt_ < 0) {
    std::vector<std::string> shown;
    for (const Seen& s : seen_)
      if (!s.text.prompt) shown.push_back(s.text.text);
    if (machine.graphics.version() != graphicsAtStep_ ||
        machine.palette.version() != paletteAtStep_ || shown != textsAtStep_)
      changedAt_ = from;
  }
  now_ = until;
}

void TextCapture::stepBegun(const runtime::StepInfo& info, const machine::Machine& machine) {
  look(machine, now_);
  CapturedStep step{info, now_, {}, changedAt_ >= 0 ? changedAt_ : now_};
  textsAtStep_.clear();
  for (const Seen& s : seen_) {
    const ScreenText& t = s.text;
    std::string en = tables_.english(info.passStep, t.text).value_or("");
    step.texts.push_back(
        {t.text, std::move(en), t.enlarged, t.prompt, t.top, t.left, t.right, t.bottom, s.since});
    if (!t.prompt) textsAtStep_.push_back(t.text);
  }
  JoinSentences(step.texts, tables_, info.passStep);
  if (!steps_.empty())
    for (CapturedText& t : step.texts)
      for (const CapturedText& b : steps_.back().texts)
        if (b.ja == t.ja && b.left == t.left && b.top == t.top && b.enlarged == t.enlarged &&
            b.drawnAt == t.drawnAt)
          t.stayed = true;
  steps_.push_back(std::move(step));
  graphicsAtStep_ = machine.graphics.version();
  paletteAtStep_ = machine.palette.version();
  changedAt_ = -1;
}

namespace {

int Characters(std::string_view s) {
  int n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// A word of the English with the moment its text was drawn.
struct Word {
  std::string text;
  double at = 0;
};

struct Line {
  std::string text;
  double at = 0;      // of its first word
  int paragraph = 0;  // lines of the paragraph it opens; 0 for one that goes on
};

std::vector<Word> Words(const std::string& text, double at) {
  std::vector<Word> words;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t blank = text.find_first_of(" \n", from);
    const std::size_t end = blank == std::string::npos ? text.size() : blank;
    if (end > from) words.push_back({text.substr(from, end - from), at});
    from = end + 1;
  }
  return words;
}

std::vector<Line> WrappedWords(const std::vector<Word>& words, int columns) {
  std::vector<Line> lines;
  for (const Word& w : words) {
    if (!lines.empty() && Characters(lines.back().text) + 1 + Characters(w.text) <= columns) {
      lines.back().text += " " + w.text;
    } else {
      lines.push_back({w.text, w.at, 0});
    }
  }
  if (!lines.empty()) lines.front().paragraph = static_cast<int>(lines.size());
  return lines;
}

bool Overlap(int a0, int a1, int b0, int b1) { return a0 <= b1 && b0 <= a1; }

// The screen's texts in regions side by side: texts whose columns overlap, directly
// or through others, are one region, unless a gutter of blank columns this wide (in
// dots) lies between them (the map beside the menu).
constexpr int kGutter = 32;

std::vector<int> Regions(const std::vector<const CapturedText*>& texts) {
  std::vector<int> region(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) region[i] = static_cast<int>(i);
  const auto root = [&](int i) {
    while (region[static_cast<std::size_t>(i)] != i) i = region[static_cast<std::size_t>(i)];
    return i;
  };
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      if (Overlap(texts[i]->left, texts[i]->right + kGutter - 1, texts[j]->left,
                  texts[j]->right + kGutter - 1))
        region[static_cast<std::size_t>(root(static_cast<int>(j)))] = root(static_cast<int>(i));
  for (std::size_t i = 0; i < texts.size(); ++i) region[i] = root(static_cast<int>(i));
  return region;
}

// What needs saying in English: a text whose English is not the text itself.
bool Translated(const CapturedText& t) { return !t.en.empty() && t.en != t.ja; }

// Two of the region's texts to translate on one line: a figure's labels, not lines of
// text (beside which a typed figure may stand).
bool SideBySide(const std::vector<const CapturedText*>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      if (Translated(*texts[i]) && Translated(*texts[j]) &&
          Overlap(texts[i]->top, texts[i]->bottom, texts[j]->top, texts[j]->bottom))
        return true;
  return false;
}

bool Lowercase(const std::string& s) { return !s.empty() && s.front() >= 'a' && s.front() <= 'z'; }

bool Digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr std::string_view kNoBreak = "\u00A0";

// A label joins the run with a comma, but not a code to its name ("02 Aomori"), an
// arrow to what it points at, or a bracket to what it explains.
std::string LabelJoint(const std::string& before, const std::string& next) {
  const bool close = Digits(before) || before.ends_with("→") || next.starts_with("(");
  return close ? "" : ",";
}

// The lines of texts drawn together, in reading order, region by region: the main
// text first, a figure's labels after it as one run, each region its own cues.
std::vector<std::vector<Line>> BatchLines(const std::vector<const CapturedText*>& shown,
                                          const std::vector<const CapturedText*>& batch) {
  const std::vector<int> region = Regions(shown);
  std::vector<std::vector<const CapturedText*>> regions;  // each in reading order
  std::vector<int> order;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    auto at = std::find(order.begin(), order.end(), region[i]);
    if (at == order.end()) {
      order.push_back(region[i]);
      regions.emplace_back();
      at = order.end() - 1;
    }
    regions[static_cast<std::size_t>(at - order.begin())].push_back(shown[i]);
  }
  std::vector<bool> labels;
  for (const auto& texts : regions) labels.push_back(regions.size() > 1 && SideBySide(texts));

  const auto inBatch = [&](const CapturedText* t) {
    return std::find(batch.begin(), batch.end(), t) != batch.end();
  };
  std::vector<std::vector<Line>> groups;
  for (const bool figure : {false, true}) {
    for (std::size_t r = 0; r < regions.size(); ++r) {
      if (labels[r] != figure) continue;
      const auto& texts = regions[r];
      const bool any = std::any_of(texts.begin(), texts.end(), [&](const CapturedText* t) {
        return inBatch(t) && Translated(*t);
      });
      if (!any) continue;
      std::vector<std::vector<Word>> paragraphs;
      std::string last;
      for (const CapturedText* t : texts) {
        if (!inBatch(t) || t->en.empty() || (!figure && !Translated(*t))) continue;
        std::vector<Word> words = Words(t->en, t->drawnAt);
        if (words.empty()) continue;
        // A label is not broken across lines.
        if (figure) {
          for (std::size_t w = 1; w < words.size(); ++w)
            (words[0].text += kNoBreak) += words[w].text;
          words.resize(1);
        }
        // A line that goes on where the one above broke off (lower case) is one
        // paragraph with it; so is every label of a figure.
        if (!paragraphs.empty() && (figure || Lowercase(t->en))) {
          if (figure) {
            const std::string joint = LabelJoint(last, t->en);
            if (joint.empty()) {
              (paragraphs.back().back().text += kNoBreak) += words[0].text;
              last = t->en;
              continue;
            }
            paragraphs.back().back().text += joint;
          }
          paragraphs.back().insert(paragraphs.back().end(), words.begin(), words.end());
        } else {
          paragraphs.push_back(std::move(words));
        }
        last = t->en;
      }
      std::vector<Line> lines;
      for (const auto& p : paragraphs)
        for (Line& l : WrappedWords(p, kCueColumns)) lines.push_back(std::move(l));
      groups.push_back(std::move(lines));
    }
  }
  return groups;
}

// Cues of at most two lines, a group's lines apart from the next group's, that share
// [from, until) in order, each in proportion to its length, none before its own first
// word is drawn.
void AddCues(std::vector<Cue>& cues, const std::vector<std::vector<Line>>& groups, double from,
             double until) {
  struct Part {
    Cue cue;
    double natural;
    int weight;
  };
  std::vector<Part> parts;
  int total = 0;
  for (const std::vector<Line>& lines : groups) {
    int held = kCueLines;  // lines in the last part
    for (const Line& l : lines) {
      // A paragraph that fits a cue is not broken across two.
      const bool full = held == kCueLines || (l.paragraph > 0 && l.paragraph <= kCueLines &&
                                              held + l.paragraph > kCueLines);
      if (full) {
        parts.push_back({{l.at, until, l.text}, l.at, 0});
        held = 0;
      } else {
        parts.back().cue.text += "\n" + l.text;
      }
      ++held;
      parts.back().weight += Characters(l.text);
      total += Characters(l.text);
    }
  }
  int before = 0;
  double last = from;
  for (Part& p : parts) {
    const double share = from + (until - from) * before / std::max(total, 1);
    p.cue.start = std::max({p.natural, share, last});
    last = p.cue.start;
    before += p.weight;
  }
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) parts[k].cue.end = parts[k + 1].cue.start;
  for (Part& p : parts) cues.push_back(std::move(p.cue));
}

// Texts drawn within a frame of each other are drawn together.
constexpr double kFrame = 1.0 / 60;

}  // namespace

std::vector<std::string> Wrapped(const std::string& text, int columns) {
  std::vector<std::string> out;
  for (Line& l : WrappedWords(Words(text, 0), columns)) out.push_back(std::move(l.text));
  return out;
}

std::vector<Cue> ScreenCues(const CapturedStep& step, double until, const EnglishTables& tables) {
  std::vector<Cue> cues;
  until = std::max(until, step.at);
  std::vector<const CapturedText*> shown, drawn;
  bool fresh = false;
  for (const CapturedText& t : step.texts) {
    if (t.prompt) continue;
    shown.push_back(&t);
    // What stood on the screen as the last step began was said there.
    if (t.stayed) continue;
    drawn.push_back(&t);
    fresh = fresh || Translated(t);
  }
  if (!fresh) {
    if (const StepLine* line = tables.step(step.info.passStep)) {
      std::vector<Line> lines;
      for (std::string& l : Wrapped(line->summary)) lines.push_back({std::move(l), step.changedAt});
      AddCues(cues, {lines}, step.changedAt, until);
    }
  } else {
    // Texts drawn together are read in reading order; those drawn later, when drawn.
    std::stable_sort(drawn.begin(), drawn.end(), [](const CapturedText* a, const CapturedText* b) {
      return a->drawnAt < b->drawnAt;
    });
    for (std::size_t b = 0; b < drawn.size();) {
      std::size_t e = b + 1;
      while (e < drawn.size() && drawn[e]->drawnAt - drawn[e - 1]->drawnAt <= kFrame) ++e;
      const std::vector<const CapturedText*> batch(drawn.begin() + static_cast<std::ptrdiff_t>(b),
                                                   drawn.begin() + static_cast<std::ptrdiff_t>(e));
      const double from = batch.front()->drawnAt;
      const double to = e < drawn.size() ? std::min(drawn[e]->drawnAt, until) : until;
      AddCues(cues, BatchLines(shown, batch), from, to);
      b = e;
    }
  }
  std::erase_if(cues, [](const Cue& c) { return !(c.end > c.start) || c.text.empty(); });
  return cues;
}

std::vector<Cue> SubtitleCues(const std::vector<CapturedStep>& steps, double end,
                              const EnglishTables& tables) {
  std::vector<Cue> cues;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double until = i + 1 < steps.size() ? steps[i + 1].changedAt : end;
    for (Cue& cue : ScreenCues(steps[i], until, tables)) cues.push_back(std::move(cue));
  }
  return cues;
}

}  // namespace qz::frontends
