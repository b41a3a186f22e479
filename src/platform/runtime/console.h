#pragma once

#include <string_view>

namespace qz::runtime {

// The run's messages on standard error, written through C's stdio: iostreams would pull
// the whole of the locale machinery into the page for a few lines.
void WriteConsole(std::string_view text);

}  // namespace qz::runtime
