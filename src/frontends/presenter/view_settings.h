// What the presenter's view keeps for the next start: the notes' size. A small file,
// $XDG_CONFIG_HOME/qzpresent/view.conf (~/.config when that is unset), of lines
// "name=value"; a file that cannot be read or understood leaves the defaults.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

namespace qz::frontends {

struct ViewSettings {
  int notesSize = 0;  // steps larger (positive) or smaller than the default
  bool operator==(const ViewSettings&) const = default;
};

// Where the file is, from the environment; none without a home.
std::optional<std::filesystem::path> ViewSettingsPath();
// A missing file is the defaults; one that cannot be read or holds a line not
// understood says so on `warnings` and gives the defaults (or what was understood).
ViewSettings LoadViewSettings(const std::filesystem::path& path, std::ostream& warnings);
// False, saying why on `warnings`, when it cannot be written.
bool SaveViewSettings(const std::filesystem::path& path, const ViewSettings& settings,
                      std::ostream& warnings);

}  // namespace qz::frontends
