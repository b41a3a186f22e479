// The window's screenshot key: the composite picture as the machine shows it, into the
// next free qzpresent-NNNN.png of the folder (--shots, else the current one).
#pragma once

#include <filesystem>
#include <optional>

namespace qz::machine {
struct Machine;
}  // namespace qz::machine

namespace qz::frontends {

// `next`: where the search for a free number starts; moved past the one taken. Says
// on standard error what it wrote, or why it could not; returns the file written.
std::optional<std::filesystem::path> TakeScreenshot(const machine::Machine& machine,
                                                    const std::filesystem::path& folder, int& next);

}  // namespace qz::frontends
