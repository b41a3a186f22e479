#include "frontends/common/english.h"

#include <array>
#include <charconv>
#include <regex>

namespace qz::platform {

// Generated at build time from the files in assets/.
extern const std::string_view kTextsEnTsv;
extern const std::string_view kStepsEnTsv;

namespace {

std::vector<std::vector<std::string>> Rows(std::string_view table) {
  std::vector<std::vector<std::string>> rows;
  while (!table.empty()) {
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

int StepNumber(const std::string& field) {
  int step = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), step);
  return error == std::errc{} && end == field.data() + field.size() && step > 0 ? step : 0;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

std::string DateInWords(std::string_view label) {
  static const std::regex kLabel(R"((\d\d)/(\d\d)/(\d\d))");
  static constexpr std::array<std::string_view, 12> kMonths{
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  std::cmatch m;
  if (!std::regex_match(label.begin(), label.end(), m, kLabel)) return std::string(label);
  const int yy = std::stoi(m.str(1)), month = std::stoi(m.str(2)), day = std::stoi(m.str(3));
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::string(label);
  // The label keeps two digits of the year: the program's own years were 19xx.
  const int year = yy >= kCenturyPivot ? 1900 + yy : 2000 + yy;
  return std::to_string(day) + " " + std::string(kMonths[static_cast<std::size_t>(month - 1)]) +
         " " + std::to_string(year);
}

EnglishTables::EnglishTables(std::string_view texts, std::string_view steps) {
  for (auto& row : Rows(texts)) {
    if (row.size() != 3 || StepNumber(row[0]) == 0) continue;
    std::vector<std::string> parts;
    constexpr std::string_view kJoin = " + ";
    if (row[1].find(kJoin) != std::string::npos) {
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

const EnglishTables& EnglishTables::BuiltIn() {
  static const EnglishTables tables(kTextsEnTsv, kStepsEnTsv);
  return tables;
}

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
  if (const TextLine* line = find(step, ja)) return line->en;
  static const std::regex kClock(R"(\d{1,2}\.\d\d)");
  static const std::regex kDate(R"(\d\d/\d\d/\d\d)");
  const std::string text(ja);
  if (std::regex_match(text, kClock)) {
    if (const TextLine* line = find(step, "{clock}")) {
      std::string en = line->en;
      ReplaceAll(en, "{clock}", text);
      return en;
    }
  }
  std::smatch date;
  if (std::regex_search(text, date, kDate)) {
    const std::string label = date.str();
    std::string pattern = text;
    ReplaceAll(pattern, label, "{date}");
    if (const TextLine* line = find(step, pattern)) {
      std::string en = line->en;
      ReplaceAll(en, "{date in words}", DateInWords(label));
      ReplaceAll(en, "{date}", label);
      return en;
    }
  }
  return std::nullopt;
}

const StepLine* EnglishTables::step(int step) const {
  for (const StepLine& line : steps_)
    if (line.step == step) return &line;
  return nullptr;
}

}  // namespace qz::platform
