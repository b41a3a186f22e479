/*
 * Finds English wording for Japanese screen texts and for steps in two tab-separated tables. The
 * constructor parses both tables once. After that, english() tries the exact text, then the clock
 * pattern, then the date pattern, each through find(), which uses the step number to choose
 * between lines with the same text. step() looks in the other table by number alone.
 */
#include "frontends/common/english.h"

#include <array>
#include <charconv>

namespace qz::frontends {

// Generated at build time from the files in assets/.
extern const std::string_view kTextsEnTsv;
extern const std::string_view kStepsEnTsv;

namespace {

// Splits a table into rows of fields, passing over empty lines and those that begin with '#'.
// Empty fields are kept: two tabs in a row give an empty string between them, so the column count
// stays true.
std::vector<std::vector<std::string>> Rows(std::string_view table) {
  std::vector<std::vector<std::string>> rows;
  while (!table.empty()) {
    // A last line without a newline makes find return npos; the two min calls then stop at the
    // table's end.
    const std::size_t end = std::min(table.find('\n'), table.size());
    const std::string_view line = table.substr(0, end);
    table.remove_prefix(std::min(end + 1, table.size()));
    if (line.empty() || line.starts_with('#')) continue;
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string_view::npos; from = tab + 1)
      fields.emplace_back(line.substr(from, tab - from));
    fields.emplace_back(line.substr(from));
    rows.push_back(std::move(fields));
  }
  return rows;
}

// Gives 0 for whatever is not wholly a positive number: "12" is 12, while "12a", "0" and "-3" are
// 0. Callers take 0 as a row to drop.
int StepNumber(const std::string& field) {
  int step = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), step);
  return error == std::errc{} && end == field.data() + field.size() && step > 0 ? step : 0;
}

// `from` must not be empty, or the search would match for ever. It goes on behind the inserted
// text, so a replacement that contains `from` is not replaced again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The prompt's clock, "M.SS" or "MM.SS". (Plain matching: regular expressions would
// weigh more in the page than all of the tables' code.)
bool IsClock(std::string_view s) {
  // One or two digits before the point and exactly two after: "2.05" and "12.34" pass, "123.45"
  // and "2.5" do not.
  const std::size_t dot = s.find('.');
  if (dot == std::string_view::npos || dot < 1 || dot > 2 || s.size() != dot + 3) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i != dot && !IsDigit(s[i])) return false;
  return true;
}

// Where the first date label "YY/MM/DD" begins, or npos.
std::size_t DateLabelAt(std::string_view s) {
  constexpr std::size_t kLength = 8;
  for (std::size_t i = 0; i + kLength <= s.size(); ++i) {
    bool date = true;
    // Offsets 2 and 5 have to be slashes, the other six digits.
    for (std::size_t k = 0; k < kLength && date; ++k)
      date = (k == 2 || k == 5) ? s[i + k] == '/' : IsDigit(s[i + k]);
    if (date) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string DateInWords(std::string_view label) {
  static constexpr std::array<std::string_view, 12> kMonths{
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // A label that is not exactly one date, or whose month or day is out of range, comes back
  // unchanged, so the caller has text to show either way.
  if (label.size() != 8 || DateLabelAt(label) != 0) return std::string(label);
  const auto two = [&](std::size_t at) { return (label[at] - '0') * 10 + (label[at + 1] - '0'); };
  const int yy = two(0), month = two(3), day = two(6);
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::string(label);
  // The label keeps two digits of the year: the program's own years were 19xx.
  const int year = yy >= kCenturyPivot ? 1900 + yy : 2000 + yy;
  return std::to_string(day) + " " + std::string(kMonths[static_cast<std::size_t>(month - 1)]) +
         " " + std::to_string(year);
}

EnglishTables::EnglishTables(std::string_view texts, std::string_view steps) {
  for (auto& row : Rows(texts)) {
    // Rows without exactly three fields and a positive step number are dropped silently.
    if (row.size() != 3 || StepNumber(row[0]) == 0) continue;
    std::vector<std::string> parts;
    constexpr std::string_view kJoin = " + ";
    if (row[1].find(kJoin) != std::string::npos) {
      // A view into row[1], so the pieces are copied out before row[1] is moved below. "A + B + C"
      // gives three parts; a text without the joint leaves `parts` empty.
      std::string_view ja = row[1];
      for (std::size_t at; (at = ja.find(kJoin)) != std::string_view::npos;
           ja.remove_prefix(at + kJoin.size()))
        parts.emplace_back(ja.substr(0, at));
      parts.emplace_back(ja);
    }
    texts_.push_back({StepNumber(row[0]), std::move(row[1]), std::move(row[2]), std::move(parts)});
  }
  for (auto& row : Rows(steps))
    if (row.size() == 3 && StepNumber(row[0]) != 0)
      steps_.push_back({StepNumber(row[0]), std::move(row[1]), std::move(row[2])});
}

// Made at the first call and shared by all later ones; being const, it keeps the pointers from
// find() and step() valid.
const EnglishTables& EnglishTables::BuiltIn() {
  static const EnglishTables tables(kTextsEnTsv, kStepsEnTsv);
  return tables;
}

// Among lines with this exact text, takes the one with the highest step not after `step`, or else
// the first in the table. With lines for steps 2, 5 and 9, step 7 gets 5 and step 1 gets 2. Null
// when no line has the text.
const TextLine* EnglishTables::find(int step, std::string_view ja) const {
  const TextLine* best = nullptr;
  for (const TextLine& line : texts_) {
    if (line.ja != ja) continue;
    const bool better =
        best == nullptr || (line.step <= step && (best->step > step || line.step > best->step));
    if (better) best = &line;
  }
  return best;
}

std::optional<std::string> EnglishTables::english(int step, std::string_view ja) const {
  // Tried first, so a line for one particular clock or date goes before the patterns.
  if (const TextLine* line = find(step, ja)) return line->en;
  const std::string text(ja);
  if (IsClock(text)) {
    if (const TextLine* line = find(step, "{clock}")) {
      std::string en = line->en;
      ReplaceAll(en, "{clock}", text);
      return en;
    }
  }
  if (const std::size_t at = DateLabelAt(text); at != std::string::npos) {
    const std::string label = text.substr(at, 8);
    std::string pattern = text;
    // Turns the text into the form the table holds: "94/05/17" becomes "{date}" wherever that same
    // label occurs. A different second date stays as it is and has to match literally.
    ReplaceAll(pattern, label, "{date}");
    if (const TextLine* line = find(step, pattern)) {
      std::string en = line->en;
      ReplaceAll(en, "{date in words}", DateInWords(label));
      // The closing brace keeps "{date}" from matching inside "{date in words}", so a line can use
      // both.
      ReplaceAll(en, "{date}", label);
      return en;
    }
  }
  return std::nullopt;
}

// Needs the exact number, with no falling back to an earlier step as in find(); null when there is
// none.
const StepLine* EnglishTables::step(int step) const {
  for (const StepLine& line : steps_)
    if (line.step == step) return &line;
  return nullptr;
}

}  // namespace qz::frontends
