/*
 * Keeps the view's settings in a small text file: one function derives its path from the
 * environment, the others read and write it. Failures to read or write become warnings on the
 * caller's stream, so that the view can go on without the file.
 */
#include "frontends/presenter/view_settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

#include "frontends/controls/control_keys.h"

namespace qz::frontends {

std::optional<std::filesystem::path> ViewSettingsPath() {
  std::filesystem::path base;
  // A relative or empty XDG_CONFIG_HOME is passed over for HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / "qzpresent" / "view.conf";
}

ViewSettings LoadViewSettings(const std::filesystem::path& path, std::ostream& warnings) {
  ViewSettings settings;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return settings;
  std::ifstream in(path);
  // Opening a directory as a stream can succeed on some systems, hence the check for a regular
  // file.
  if (!in || !std::filesystem::is_regular_file(path, ec)) {
    warnings << "qzpresent: warning: cannot read " << path.string() << ": the defaults\n";
    return settings;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line.front() == '#') continue;
    constexpr std::string_view kNotesSize = "notes-size=";
    int value = 0;
    if (line.starts_with(kNotesSize)) {
      const char* first = line.data() + kNotesSize.size();
      const char* last = line.data() + line.size();
      const auto [end, err] = std::from_chars(first, last, value);
      // The whole rest of the line must be a number in range: "2x", "+2" and an empty value all
      // fall through to the warning. Of several valid lines the last one counts.
      if (err == std::errc{} && end == last && value >= -kNotesSizeSteps &&
          value <= kNotesSizeSteps) {
        settings.notesSize = value;
        continue;
      }
    }
    warnings << "qzpresent: warning: " << path.string() << ": line " << number
             << " is not understood, left out\n";
  }
  if (in.bad())
    warnings << "qzpresent: warning: cannot read " << path.string() << ": the defaults\n";
  return settings;
}

bool SaveViewSettings(const std::filesystem::path& path, const ViewSettings& settings,
                      std::ostream& warnings) {
  std::error_code ec;
  // The error code is not looked at: without the directory the open below fails, and that is
  // reported.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::trunc);
  out << "# qzpresent's presenter view\nnotes-size=" << settings.notesSize << '\n';
  // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows in
  // the test below.
  out.close();
  if (!out) {
    warnings << "qzpresent: warning: cannot write " << path.string()
             << ": the notes' size is not kept\n";
    return false;
  }
  return true;
}

}  // namespace qz::frontends
