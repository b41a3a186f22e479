/*
 * Records one step of the show as a picture and a JSON description that share a name made from the
 * step number. The JSON takes the text screen cell by cell, counting rows and columns from 1, and
 * packs the graphics as runs of equal colour index. Nothing is kept between calls: both outputs
 * read the machine as it stands, so it must still be in the state of the step passed with it.
 */
#include "frontends/observers/dump.h"

#include <cstdio>

#include "frontends/common/screen_texts.h"
#include "platform/machine/composite.h"
#include "frontends/observers/file_output.h"
#include "platform/machine/machine.h"
#include "frontends/observers/png_writer.h"
#include "platform/machine/sjis.h"

namespace qz::frontends {
namespace {

// Hex digits are upper case, as the machine's own listings print them.
void AppendHex(std::string& out, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Goes from the highest digit down, so the width is fixed: 0x8A3 in four digits gives 08A3. Bits
  // above the requested digits are dropped.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// A row for reading: each character once, from the cell where it begins.
std::string RowText(const machine::TextPlane& text, int row) {
  std::string out;
  for (int column = 1; column <= machine::kTextColumns; ++column) {
    const std::uint16_t code = text.code(row, column);
    // A right half adds nothing, so a position in this string is not a column number; the
    // fixed-width codes keep the columns.
    if ((code & machine::kRightHalfFlag) == 0) out += CellText(code);
  }
  return out;
}

// Runs never cross a row, and the lengths in each row add up to the screen width. A row starting 0
// 0 0 7 7 2 begins with [0,3], [7,2].
nlohmann::json GraphicsRuns(const machine::GraphicsPlane& graphics) {
  nlohmann::json rows = nlohmann::json::array();
  const auto pixels = graphics.pixels();
  for (int y = 0; y < machine::kScreenHeight; ++y) {
    nlohmann::json runs = nlohmann::json::array();
    const auto row =
        pixels.subspan(static_cast<std::size_t>(y) * machine::kScreenWidth, machine::kScreenWidth);
    std::size_t x = 0;
    while (x < row.size()) {
      // Starting one past x gives every run at least one pixel, so the outer loop always advances.
      std::size_t end = x + 1;
      while (end < row.size() && row[end] == row[x]) ++end;
      runs.push_back({row[x], end - x});
      x = end;
    }
    rows.push_back(std::move(runs));
  }
  return rows;
}

std::string StepName(int step) {
  char name[16];
  // Padding keeps names in step order when sorted, up to 9999: step 7 is 0007. A longer number is
  // written whole.
  std::snprintf(name, sizeof name, "%04d", step);
  return name;
}

}  // namespace

nlohmann::json DumpJson(const machine::Machine& machine, const runtime::StepInfo& info) {
  nlohmann::json vram = nlohmann::json::array();
  nlohmann::json attr = nlohmann::json::array();
  nlohmann::json text = nlohmann::json::array();
  for (int row = 1; row <= machine::kTextRows; ++row) {
    // Fresh strings for each row, with four digits a cell for codes and two for attributes: column
    // 3 starts at offset 8 and 4.
    std::string codes, attributes;
    for (int column = 1; column <= machine::kTextColumns; ++column) {
      AppendHex(codes, machine.text.code(row, column), 4);
      AppendHex(attributes, machine.text.attribute(row, column), 2);
    }
    vram.push_back(std::move(codes));
    attr.push_back(std::move(attributes));
    text.push_back(RowText(machine.text, row));
  }
  const machine::Cursor& cursor = machine.text.cursor();
  return {
      {"step", info.step},
      {"kind", runtime::StepKindName(info.kind)},
      {"clock", info.clock},
      {"palette", machine.palette.values()},
      {"necColour", machine.palette.order() == machine::ColourOrder::Nec},
      {"graphics", GraphicsRuns(machine.graphics)},
      {"vram", std::move(vram)},
      {"attr", std::move(attr)},
      {"text", std::move(text)},
      {"cursor", {{"row", cursor.row}, {"column", cursor.column}, {"visible", cursor.visible}}},
      {"pointer",
       {{"x", machine.mouse.x()},
        {"y", machine.mouse.y()},
        {"visible", machine.mouse.pointerShown()}}},
      {"textColour", machine.text.colourCode()},
      {"pass", info.pass},
      {"passStep", info.passStep},
  };
}

void WriteDump(const std::filesystem::path& dir, const machine::Machine& machine,
               const runtime::StepInfo& info) {
  MakeOutputFolder(dir);
  const std::string name = StepName(info.step);
  WritePng(dir / (name + ".png"), machine::Compose(machine, true));
  WriteFileReplacing(dir / (name + ".json"), DumpJson(machine, info).dump() + "\n");
}

}  // namespace qz::frontends
