// DrawBigText: a line of text from the character generator's glyphs into the
// graphics plane, one filled box per set dot, optionally slanted like italics.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "chrprc01/chrprc01.h"
#include "platform/machine/display_ports.h"
#include "platform/machine/graphics_plane.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"

namespace qz::chrprc01 {
namespace {

namespace port = machine::port;
namespace mode = machine::mode;

constexpr int kGlyphLines = 16;
constexpr int kDotsPerByte = 8;
constexpr int kLeftHalfLine = 0x20;  // added to the line number to select the left half

// Character generator codes of the single-byte characters.
constexpr int kAsciiRow = 0x2900;
constexpr int kKanaRow = 0x2A00;
constexpr int kBlankCell = 0x2920;
// The machine's half-width rows among the double-byte codes.
constexpr int kFirstHalfWidthCode = 0x2920;
constexpr int kLastHalfWidthCode = 0x2B7E;

struct CellCode {
  int code;
  int width;  // in half-width units
};

CellCode SingleByteCode(unsigned char b) {
  if (b >= 0x20 && b <= 0x7E) return {kAsciiRow + b, 1};
  if (b >= 0xA1 && b <= 0xDF) return {kKanaRow + b, 1};
  return {kBlankCell, 1};
}

CellCode DoubleByteCode(unsigned char lead, unsigned char trail) {
  // Rows beyond 7Eh and trail bytes outside the two trail ranges have no JIS code.
  if (lead >= 0xF0 || trail < 0x40 || trail == 0x7F || trail > 0xFC) {
    runtime::Raise(runtime::Err::IllegalFunctionCall, "character code");
  }
  const int code = SjisToJis(lead, trail);
  const bool halfWidth = code >= kFirstHalfWidthCode && code <= kLastHalfWidthCode;
  return {code, halfWidth ? 1 : 2};
}

// Integer multiplication as the run-time does it: a result outside 16 bits is
// the overflow error, never a wrapped value.
std::int16_t Multiply16(std::int16_t a, std::int16_t b) {
  const int product = int{a} * int{b};
  if (product < std::numeric_limits<std::int16_t>::min() ||
      product > std::numeric_limits<std::int16_t>::max()) {
    runtime::Raise(runtime::Err::Overflow, "slant");
  }
  return static_cast<std::int16_t>(product);
}

// A long text at a large scale runs far beyond the screen; the box is clipped there
// anyway, so its corners are held just outside the plane, keeping what is visible.
int OnPlane(std::int64_t v, int size) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -1, size));
}

}  // namespace

void DrawBigText(const std::int16_t& x, const std::int16_t& y, const std::string& text,
                 const std::int16_t& xScale, const std::int16_t& yScale, const std::int16_t& colour,
                 const std::int16_t& slant) {
  const runtime::RoutineScope routine("DrawBigText");
  runtime::PortOut(machine::port::kMode, machine::mode::kDotAccess);

  const std::size_t n = CharCount(text);
  int column = 0;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[pos]);
    CellCode cell;
    if (IsLeadByte(b)) {
      // The count leaves out a lead byte in the last position, so a trail follows.
      cell = DoubleByteCode(b, static_cast<unsigned char>(text[pos + 1]));
      pos += 2;
    } else {
      cell = SingleByteCode(b);
      pos += 1;
    }

    runtime::PortOut(machine::port::kCodeLow, cell.code & 0xFF);
    runtime::PortOut(machine::port::kCodeHigh, (cell.code >> 8) - 0x20);

    for (int h = 0; h < cell.width; ++h) {
      for (int line = 0; line < kGlyphLines; ++line) {
        runtime::PortOut(machine::port::kLine, h == 0 ? line + kLeftHalfLine : line);
        const int pattern = runtime::PortIn(machine::port::kPattern);
        for (int k = 0; k < kDotsPerByte; ++k) {
          if ((pattern & (1 << k)) == 0) continue;
          std::int64_t px = x + std::int64_t{kDotsPerByte} * xScale * column +
                            xScale * (kDotsPerByte * h + 7 - k);
          if (slant != 0) {
            const auto rise = static_cast<std::int16_t>(kGlyphLines - 1 - line);
            px += Multiply16(Multiply16(rise, xScale), slant) / 8;
          }
          const std::int64_t py = y + std::int64_t{yScale} * line;
          runtime::Line(OnPlane(px, machine::kScreenWidth), OnPlane(py, machine::kScreenHeight),
                        OnPlane(px + xScale - 1, machine::kScreenWidth),
                        OnPlane(py + yScale - 1, machine::kScreenHeight), colour,
                        runtime::LineKind::FilledBox);
        }
      }
    }
    column += cell.width;
  }

  runtime::PortOut(machine::port::kMode, machine::mode::kCodeAccess);
}

}  // namespace qz::chrprc01
