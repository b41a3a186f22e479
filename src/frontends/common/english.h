// The English of the presentation, from the project's tables (assets/texts-en.tsv and
// assets/steps-en.tsv, built into the program): every text the screen shows, and a
// summary of every step of a pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::frontends {

// The program's date label, YY/MM/DD, in words: "26/12/21" is "21 December 2026"; a
// year from 80 on is of the 1900s. Anything else as it is.
inline constexpr int kCenturyPivot = 80;
std::string DateInWords(std::string_view label);

struct TextLine {
  int step = 0;  // of a pass, where the text first appears
  std::string ja, en;
  // A line whose JA is texts joined by " + " translates them together where they are
  // read in a row: its texts, else empty.
  std::vector<std::string> parts;
};

struct StepLine {
  int step = 0;
  std::string slide, summary;
};

class EnglishTables {
 public:
  // The tables as the files hold them: comment lines begin with '#', fields are one
  // TAB apart. Malformed lines are left out.
  EnglishTables(std::string_view texts, std::string_view steps);
  // The tables built into the program.
  static const EnglishTables& BuiltIn();

  // The English of `ja` shown at step `step` of a pass: the table's line for it at the
  // latest step not after `step`, or at any step. The run's date label (YY/MM/DD) and
  // the prompt's clock stand in the table as {date} and {clock}, and are put back;
  // {date in words} in the English is the label as DateInWords writes it.
  std::optional<std::string> english(int step, std::string_view ja) const;
  const StepLine* step(int step) const;

  const std::vector<TextLine>& texts() const { return texts_; }
  const std::vector<StepLine>& steps() const { return steps_; }

 private:
  const TextLine* find(int step, std::string_view ja) const;
  std::vector<TextLine> texts_;
  std::vector<StepLine> steps_;
};

}  // namespace qz::frontends
