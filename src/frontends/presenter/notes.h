// The presenter's notes: a UTF-8 text file in which a line "## N" (N a step of the
// pass) begins the notes of step N, "## N (M:SS)" with the time planned for the step;
// lines before the first heading are ignored. Within a step's notes a few Markdown
// forms are shown as such (notes_markup.h).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qz::frontends {

class NotesError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Notes = std::map<int, std::string>;  // step of the pass -> its notes
using PlannedTimes = std::map<int, double>;  // step of the pass -> seconds planned for it

struct NotesFile {
  Notes notes;
  PlannedTimes planned;
  // What looks like a mistake but leaves the notes readable ("#3", "## 30", no heading
  // at all), each "line N: ...".
  std::vector<std::string> warnings;
};

// Throws NotesError for text that is not UTF-8; headings that look mistaken are
// warnings, and the notes under a heading that names no step are left out.
NotesFile ParseNotesFile(std::string_view text, int lastStep);
Notes ParseNotes(std::string_view text, int lastStep);
// Throws NotesError naming the file when it cannot be read (or is no regular file);
// writes the warnings to `warnings`, each naming the file.
NotesFile LoadNotesFile(const std::filesystem::path& path, int lastStep, std::ostream& warnings);
Notes LoadNotes(const std::filesystem::path& path, int lastStep);
// The notes a presenter has without a file of their own: each step's English summary.
Notes StepSummaries();

}  // namespace qz::frontends
