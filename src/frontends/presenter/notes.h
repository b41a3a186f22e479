// The presenter's notes: a UTF-8 text file in which a line "## N" (N a step of the
// pass) begins the notes of step N; lines before the first heading are ignored.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qz::platform {

class NotesError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Notes = std::map<int, std::string>;  // step of the pass -> its notes

// Throws NotesError for text that is not UTF-8 or a heading outside 1 ... lastStep.
Notes ParseNotes(std::string_view text, int lastStep);
// Throws NotesError naming the file when it cannot be read (or is no regular file).
Notes LoadNotes(const std::filesystem::path& path, int lastStep);
// The notes a presenter has without a file of their own: each step's English summary.
Notes StepSummaries();

}  // namespace qz::platform
