/*
 * Probes numbered names upward from the caller's counter, then composes and writes the picture; a
 * standard exception along the way becomes a message and an empty result.
 */
#include "frontends/window/screenshot.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "frontends/observers/png_writer.h"
#include "platform/machine/composite.h"
#include "platform/machine/machine.h"

namespace qz::frontends {

std::optional<std::filesystem::path> TakeScreenshot(const machine::Machine& machine,
                                                    const std::filesystem::path& folder,
                                                    int& next) {
  namespace fs = std::filesystem;
  try {
    fs::create_directories(folder);
    fs::path path;
    // With next at 3 and files 0003 and 0004 present, this stops at 0005.
    for (;; ++next) {
      char name[32];
      std::snprintf(name, sizeof name, "qzpresent-%04d.png", next);
      path = folder / name;
      if (!fs::exists(path)) break;
    }
    // Stepped before the write, so a failed write still uses up its number.
    ++next;
    WritePng(path, machine::Compose(machine, true));
    std::cerr << "qzpresent: screenshot " << path.string() << '\n';
    return path;
  } catch (const std::exception& e) {
    std::cerr << "qzpresent: no screenshot: " << e.what() << '\n';
  }
  return std::nullopt;
}

}  // namespace qz::frontends
