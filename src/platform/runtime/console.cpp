/*
 * Writes text by its length, needing no NUL, and flushes.
 */
#include "platform/runtime/console.h"

#include <cstdio>

namespace qz::runtime {

void WriteConsole(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace qz::runtime
