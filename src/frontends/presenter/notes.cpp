/*
 * Turns notes text into a map from step to notes, along with planned seconds and warnings.
 * ParseNotesFile does the parsing: it checks the encoding, walks the lines under a current step
 * that headings set or clear, then trims each entry. LoadNotesFile wraps it with file checks and
 * puts the path before errors and warnings, while ParseNotes and LoadNotes keep just the notes.
 * StepSummaries fills the same map from the built-in English tables instead of a file.
 */
#include "frontends/presenter/notes.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include "frontends/common/english.h"
#include "frontends/common/text_lines.h"

namespace qz::frontends {
namespace {

// Where the text stops being UTF-8, or npos.
std::size_t InvalidUtf8At(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    char32_t min = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // C0 and C1 are left out because they could only begin overlong forms of ASCII. In each branch
    // n is the number of continuation bytes and min the smallest code point that needs that
    // length.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, min = 0x10000;
    } else {
      return i;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. E2 82 AC
    // starts as 2, becomes 130 and ends as 0x20AC, above its min of 0x800.
    char32_t v = c & (0x3F >> n);
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return i;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return i;
      v = v << 6 | (d & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 0x800), values past Unicode's end and UTF-16
    // surrogates, which the byte ranges above let through.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return i;
    i += n + 1;
  }
  return std::string_view::npos;
}

// The carriage return is stripped at the end, so files with CRLF line ends parse like those with
// LF.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

namespace {

// "M:SS" as seconds.
std::optional<double> PlannedTime(std::string_view text) {
  const auto colon = text.find(':');
  // The colon and exactly two characters must end the text, so "2:30" passes and gives 150, while
  // "2:5" and "1:02:30" do not.
  if (colon == std::string_view::npos || text.size() - colon != 3) return std::nullopt;
  int m = 0, sec = 0;
  const auto [mEnd, mEc] = std::from_chars(text.data(), text.data() + colon, m);
  const auto [sEnd, sEc] = std::from_chars(text.data() + colon + 1, text.data() + text.size(), sec);
  // Both numbers must use up their whole range, as from_chars stops quietly at the first character
  // that is no digit; an empty minutes part fails too.
  if (mEc != std::errc{} || mEnd != text.data() + colon || sEc != std::errc{} ||
      sEnd != text.data() + text.size() || m < 0 || sec < 0 || sec > 59)
    return std::nullopt;
  return m * 60.0 + sec;
}

}  // namespace

NotesFile ParseNotesFile(std::string_view text, int lastStep) {
  // A byte order mark is valid UTF-8, so it would pass the check below but keep a heading on the
  // first line from being recognised.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (const auto bad = InvalidUtf8At(text); bad != std::string_view::npos) {
    int line = 1;
    for (std::size_t i = 0; i < bad; ++i) line += text[i] == '\n';
    throw NotesError("line " + std::to_string(line) + " is not UTF-8 text");
  }
  NotesFile file;
  const auto warn = [&](int line, const std::string& what) {
    file.warnings.push_back("line " + std::to_string(line) + ": " + what);
  };
  const std::string range = "(1-" + std::to_string(lastStep) + ")";
  // Points into file.notes, or is null while lines belong to no step. Adding entries to a std::map
  // leaves existing ones in place, so the pointer stays valid.
  std::string* current = nullptr;
  bool anyHeading = false, anyText = false;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::string_view line = TakeLine(text);
    const std::string_view trimmed = Trimmed(line);
    anyText = anyText || !trimmed.empty();
    // Tested on the untrimmed line: an indented "## 3" begins no step.
    if (line.starts_with("## ")) {
      anyHeading = true;
      std::string_view rest = Trimmed(line.substr(3));
      std::optional<double> planned;
      if (rest.ends_with(')')) {
        if (const auto open = rest.rfind('('); open != std::string_view::npos) {
          // For "3 (2:30)" open is 2 and the size 8, so four characters, "2:30", are taken and "3"
          // is left as the step. A time that does not parse costs only the plan; the heading still
          // counts.
          planned = PlannedTime(Trimmed(rest.substr(open + 1, rest.size() - open - 2)));
          if (!planned)
            warn(lineNumber, "\"" + std::string(trimmed) + "\": the time is not M:SS, left out");
          rest = Trimmed(rest.substr(0, open));
        }
      }
      int step = 0;
      const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), step);
      if (rest.empty() || ec != std::errc{} || end != rest.data() + rest.size() || step < 1 ||
          step > lastStep) {
        warn(lineNumber, "\"" + std::string(trimmed) + "\" is no step of the pass " + range +
                             ": the notes under it are left out");
        // Clearing the pointer keeps the lines that follow from being added to the previous step.
        current = nullptr;
        continue;
      }
      // Creates an empty entry even when no text follows. A repeated heading for a step appends to
      // its earlier notes, but a later planned time replaces the earlier one.
      current = &file.notes[step];
      if (planned) file.planned[step] = *planned;
      continue;
    }
    // "#3", "##3", "# 3": a heading mistyped, most likely.
    if (trimmed.starts_with('#')) {
      const std::string_view after = Trimmed(trimmed.substr(trimmed.find_first_not_of('#')));
      if (!after.empty() && after.front() >= '0' && after.front() <= '9' &&
          !trimmed.starts_with("###"))
        warn(lineNumber, "\"" + std::string(trimmed) +
                             "\" looks like a heading: a step's notes begin with \"## N\"");
    }
    if (current == nullptr) continue;
    *current += line;
    *current += '\n';
  }
  if (!anyHeading)
    file.warnings.push_back(anyText ? "no heading \"## N\": the notes show nothing"
                                    : "the notes are empty");
  // Strips the blank lines between headings; a step with nothing else keeps its entry, with empty
  // notes.
  for (auto& [step, notes] : file.notes) {
    while (!notes.empty() && (notes.back() == '\n' || notes.back() == ' ')) notes.pop_back();
    const auto first = notes.find_first_not_of("\n ");
    notes.erase(0, first == std::string::npos ? notes.size() : first);
  }
  return file;
}

Notes ParseNotes(std::string_view text, int lastStep) {
  return ParseNotesFile(text, lastStep).notes;
}

NotesFile LoadNotesFile(const std::filesystem::path& path, int lastStep, std::ostream& warnings) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw NotesError(
        "cannot read the notes " + path.string() +
        (std::filesystem::exists(path, ec) ? ": not a regular file" : ": no such file"));
  constexpr std::uintmax_t kLargest = 1 << 20;
  // If the size cannot be read, file_size returns the largest uintmax_t, so that file is refused
  // here too. Exactly 1048576 bytes are still accepted.
  if (std::filesystem::file_size(path, ec) > kLargest)
    throw NotesError("the notes " + path.string() + " are larger than 1 MiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw NotesError("cannot read the notes " + path.string());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw NotesError("cannot read the notes " + path.string());
  try {
    NotesFile file = ParseNotesFile(text, lastStep);
    for (const std::string& w : file.warnings)
      warnings << "qzpresent: warning: " << path.string() << ": " << w << '\n';
    return file;
  } catch (const NotesError& e) {
    // The parser knows only line numbers, so the path is added here.
    throw NotesError(path.string() + ": " + e.what());
  }
}

Notes LoadNotes(const std::filesystem::path& path, int lastStep) {
  // Warnings go to a stream that is dropped, but errors still throw.
  std::ostringstream ignored;
  return LoadNotesFile(path, lastStep, ignored).notes;
}

Notes StepSummaries() {
  Notes notes;
  for (const StepLine& line : EnglishTables::BuiltIn().steps()) notes[line.step] = line.summary;
  return notes;
}

}  // namespace qz::frontends
