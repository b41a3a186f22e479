// The input-script parser: commands or a ScriptError naming a line of the text.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_machine.h"
#include "platform/machine/graphics_plane.h"
#include "frontends/sources/script.h"

// Counts the lines of the input first, then holds both outcomes of ParseScript to that count.
// Accepted commands are walked in order; a ScriptError has its line number checked, and another
// exception type would escape and end the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qz;
  using namespace qz::frontends;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // One more than the newlines: empty text has one line, "a\n" has two.
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  try {
    const auto commands = ParseScript(text);
    int previous = 0;
    for (const ScriptCommand& c : commands) {
      // Strictly rising from 0, so no two commands share a line.
      QZ_FUZZ_EXPECT(c.line > previous && c.line <= lines);
      previous = c.line;
      QZ_FUZZ_EXPECT(c.seconds >= 0 && std::isfinite(c.seconds));
      QZ_FUZZ_EXPECT(c.x >= 0 && c.x < machine::kScreenWidth && c.y >= 0 &&
                     c.y < machine::kScreenHeight);
      if (c.op == ScriptOp::Key) QZ_FUZZ_EXPECT(c.key.size() == 1);
    }
  } catch (const ScriptError& e) {
    QZ_FUZZ_EXPECT(e.line() >= 1 && e.line() <= lines);
  }
  return 0;
}
