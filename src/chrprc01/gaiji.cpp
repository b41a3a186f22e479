// DefineGaiji: one user-defined glyph written into the character generator.
#include <string>

#include "chrprc01/chrprc01.h"
#include "platform/runtime/basic_strings.h"
#include "platform/machine/display_ports.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/services.h"

namespace qz::chrprc01 {
namespace {

namespace port = machine::port;
namespace mode = machine::mode;

constexpr int kGlyphLines = 16;
constexpr int kLeftHalfLine = 0x20;  // added to the line number to select the left half
constexpr int kDigitsPerHalf = 2 * kGlyphLines;

}  // namespace

void DefineGaiji(const std::int16_t& code, const std::string& pattern) {
  const runtime::RoutineScope routine("DefineGaiji");
  runtime::PortOut(machine::port::kMode, machine::mode::kDotAccess);
  // The cell byte, then the row byte less 20h; C++'s % and / truncate like MOD and \.
  // The ports take the low byte of whatever a malformed code gives.
  runtime::PortOut(machine::port::kCodeLow, code % 256);
  runtime::PortOut(machine::port::kCodeHigh, code / 256 - 0x20);

  for (int h = 0; h < 2; ++h) {
    for (int line = 0; line < kGlyphLines; ++line) {
      runtime::PortOut(machine::port::kLine, h == 0 ? line + kLeftHalfLine : line);
      // Past the end of a short pattern the pair is empty and gives a blank line.
      const std::string pair = runtime::Mid(pattern, kDigitsPerHalf * h + 2 * line + 1, 2);
      runtime::PortOut(machine::port::kPattern, runtime::NearestInt16(runtime::HexFromText(pair)));
    }
  }

  runtime::PortOut(machine::port::kMode, machine::mode::kCodeAccess);
}

}  // namespace qz::chrprc01
