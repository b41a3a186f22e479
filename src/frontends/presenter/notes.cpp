#include "frontends/presenter/notes.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "frontends/common/english.h"
#include "frontends/common/text_lines.h"

namespace qz::platform {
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
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, min = 0x10000;
    } else {
      return i;
    }
    char32_t v = c & (0x3F >> n);
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return i;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return i;
      v = v << 6 | (d & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return i;
    i += n + 1;
  }
  return std::string_view::npos;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

Notes ParseNotes(std::string_view text, int lastStep) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (const auto bad = InvalidUtf8At(text); bad != std::string_view::npos) {
    int line = 1;
    for (std::size_t i = 0; i < bad; ++i) line += text[i] == '\n';
    throw NotesError("line " + std::to_string(line) + " is not UTF-8 text");
  }
  Notes notes;
  std::string* current = nullptr;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::string_view line = TakeLine(text);
    if (line.starts_with("## ")) {
      const std::string_view number = Trimmed(line.substr(3));
      int step = 0;
      const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), step);
      if (number.empty() || ec != std::errc{} || end != number.data() + number.size() || step < 1 ||
          step > lastStep)
        throw NotesError("line " + std::to_string(lineNumber) + ": \"## " + std::string(number) +
                         "\" is no step of the pass (1-" + std::to_string(lastStep) + ")");
      current = &notes[step];
      continue;
    }
    if (current == nullptr) continue;
    *current += line;
    *current += '\n';
  }
  for (auto& [step, text] : notes) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const auto first = text.find_first_not_of("\n ");
    text.erase(0, first == std::string::npos ? text.size() : first);
  }
  return notes;
}

Notes LoadNotes(const std::filesystem::path& path, int lastStep) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw NotesError(
        "cannot read the notes " + path.string() +
        (std::filesystem::exists(path, ec) ? ": not a regular file" : ": no such file"));
  constexpr std::uintmax_t kLargest = 1 << 20;
  if (std::filesystem::file_size(path, ec) > kLargest)
    throw NotesError("the notes " + path.string() + " are larger than 1 MiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw NotesError("cannot read the notes " + path.string());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw NotesError("cannot read the notes " + path.string());
  try {
    return ParseNotes(text, lastStep);
  } catch (const NotesError& e) {
    throw NotesError(path.string() + ": " + e.what());
  }
}

Notes StepSummaries() {
  Notes notes;
  for (const StepLine& line : EnglishTables::BuiltIn().steps()) notes[line.step] = line.summary;
  return notes;
}

}  // namespace qz::platform
