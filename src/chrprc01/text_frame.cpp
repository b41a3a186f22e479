// DrawTextFrame and FillTextColour: boxes and colours made of text attribute bits,
// written straight into the attribute memory.
#include <cstdint>

#include "chrprc01/chrprc01.h"
#include "platform/machine/display_ports.h"
#include "platform/runtime/services.h"
#include "platform/machine/text_plane.h"

namespace qz::chrprc01 {
namespace {

namespace port = machine::port;
namespace mode = machine::mode;

constexpr int kAttributeSegment = 0xA200;
constexpr int kUnderline = machine::attr::kUnderline;
constexpr int kVerticalLine = machine::attr::kVerticalLine;
constexpr int kColourBits = machine::attr::kColourMask;
constexpr int kColourShift = 5;
constexpr int kKeptBits = 0xFF & ~kColourBits;  // shown, blink, reverse and the marks

constexpr bool OnScreen(int row, int column) {
  return row >= 1 && row <= machine::kTextRows && column >= 1 && column <= machine::kTextColumns;
}

constexpr int CellOffset(int row, int column) { return 160 * (row - 1) + 2 * (column - 1); }

// Marks are only ever added. A cell off the screen (the row above row 1) has no
// attribute byte of its own, so it is left alone rather than written elsewhere.
void SetBits(int row, int column, int bits) {
  if (!OnScreen(row, column)) return;
  const int offset = CellOffset(row, column);
  runtime::PokeByte(offset, runtime::PeekByte(offset) | bits);
}

}  // namespace

void DrawTextFrame(const std::int16_t& row1, const std::int16_t& col1, const std::int16_t& row2,
                   const std::int16_t& col2) {
  const runtime::RoutineScope routine("DrawTextFrame");
  runtime::SelectSegment(kAttributeSegment);

  for (int c = col1; c <= col2 - 1; ++c) SetBits(row1 - 1, c, kUnderline);

  runtime::PortOut(machine::port::kMode, machine::mode::kVerticalLine);
  for (int r = row1; r <= row2; ++r) SetBits(r, col1, kVerticalLine);

  runtime::PortOut(machine::port::kMode, machine::mode::kVerticalLine);
  for (int r = row1; r <= row2; ++r) SetBits(r, col2, kVerticalLine);

  for (int c = col1; c <= col2 - 1; ++c) SetBits(row2, c, kUnderline);
}

void FillTextColour(const std::int16_t& row1, const std::int16_t& col1, const std::int16_t& row2,
                    const std::int16_t& col2, const std::int16_t& colour) {
  const runtime::RoutineScope routine("FillTextColour");
  runtime::SelectSegment(kAttributeSegment);
  const int colourBits = (colour * (1 << kColourShift)) & kColourBits;
  for (int r = row1; r <= row2; ++r) {
    for (int c = col1; c <= col2; ++c) {
      if (!OnScreen(r, c)) continue;
      const int offset = CellOffset(r, c);
      runtime::PokeByte(offset, (runtime::PeekByte(offset) & kKeptBits) | colourBits);
    }
  }
}

}  // namespace qz::chrprc01
