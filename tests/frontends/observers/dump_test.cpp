/*
 * Fills an emulated machine with known text, graphics, palette and pointer state, then checks the
 * JSON made from it and the pair of files a dump writes. The fixture's constructor draws the scene
 * anew for each test, so the expected strings and runs follow from those few calls, plus whatever
 * a test prints before it asks for the JSON. The file test compares what was written with DumpJson
 * and Compose of the same machine, so it leans on the other tests for the content itself.
 */
#include "frontends/observers/dump.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/machine/composite.h"
#include "platform/machine/machine.h"
#include "platform/machine/sjis.h"

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A screen with something in every part the dump shows.
class Dump : public ::testing::Test {
 protected:
  Dump() {
    machine.text.setColourCode(4);  // red: attribute 41h
    // The cursor is turned on here; the later locate passes no visibility, and the cursor check
    // still expects it to be visible.
    machine.text.locate(3, 5, true);
    machine.text.print(Sjis("漢字A"));
    machine.text.setColourCode(15);  // white reverse: E5h
    machine.text.locate(4, 1, std::nullopt);
    // Six cells: one each for the katakana and the byte 07h, two for each double-byte character.
    // Starting at column 1, that leaves the cursor at column 7.
    machine.text.print(Sjis("ｱ") + "\x07" + Sjis("字") + "\xEB\x9F");  // EB9F: row 76h
    machine.palette.set(0, 0x123);
    machine.palette.set(15, 0xFFF);
    machine.graphics.line(0, 10, 639, 10, 5, machine::LineKind::Line);
    machine.graphics.line(100, 50, 199, 59, 3, machine::LineKind::FilledBox);
    machine.graphics.setPixel(639, 399, 9);
    machine.mouse.hostMove(100, 200);
    machine::RegisterBlock show{1};
    machine.mouse.call(show);
  }

  machine::Machine machine;
  const runtime::StepInfo info{7, runtime::StepKind::Pause, 9 * 3600 + 12.5};
};

TEST_F(Dump, StepAndMachineState) {
  const json j = DumpJson(machine, info);
  EXPECT_EQ(j["step"], 7);
  EXPECT_EQ(j["kind"], "pause");
  EXPECT_EQ(j["clock"], 9 * 3600 + 12.5);
  EXPECT_EQ(j["palette"][0], 0x123);
  EXPECT_EQ(j["palette"][1], machine::DefaultPaletteValue(1));
  EXPECT_EQ(j["palette"][15], 0xFFF);
  EXPECT_EQ(j["palette"].size(), 16u);
  EXPECT_EQ(j["necColour"], false);
  EXPECT_EQ(j["cursor"], (json{{"row", 4}, {"column", 7}, {"visible", true}}));
  EXPECT_EQ(j["pointer"], (json{{"x", 100}, {"y", 200}, {"visible", true}}));
  EXPECT_EQ(j["textColour"], 15);
  EXPECT_EQ(j["pass"], 1);
  EXPECT_EQ(j["passStep"], 0);
  // Ten fields are checked above; vram, attr, text and graphics make up the 14.
  EXPECT_EQ(j.size(), 14u) << "no fields beyond the agreed ones";

  machine::Machine nec(machine::ColourOrder::Nec, true);
  const json n = DumpJson(nec, info);
  EXPECT_EQ(n["necColour"], true);
  EXPECT_EQ(n["pointer"]["visible"], false);
  EXPECT_EQ(n["cursor"]["visible"], false);
}

// Each row is one string, with four hex digits per cell in vram and two in attr. The machine
// counts rows and columns from 1 and the JSON from 0, so locate(3, 5) lands in row 2 after four
// blank cells.
TEST_F(Dump, TextCellsAttributesAndReadableRows) {
  const json j = DumpJson(machine, info);
  ASSERT_EQ(j["vram"].size(), 25u);
  ASSERT_EQ(j["attr"].size(), 25u);
  ASSERT_EQ(j["text"].size(), 25u);
  // 漢 is JIS 3441h, 字 3B7Ah: the second cell of each carries 8000h.
  EXPECT_EQ(j["vram"][2], Repeat("0020", 4) + "3441B4413B7ABB7A0041" + Repeat("0020", 71));
  EXPECT_EQ(j["attr"][2], Repeat("E1", 4) + Repeat("41", 5) + Repeat("E1", 71));
  EXPECT_EQ(j["text"][2], "    漢字A" + std::string(71, ' '));
  EXPECT_EQ(j["vram"][3], "00B100073B7ABB7A7621F621" + Repeat("0020", 74));
  EXPECT_EQ(j["attr"][3], Repeat("E5", 6) + Repeat("E1", 74));
  // Half-width katakana, a control byte and a user-defined character.
  EXPECT_EQ(j["text"][3], "ｱ\uFFFD字\uFFFD" + std::string(74, ' '));
  EXPECT_EQ(j["vram"][0], Repeat("0020", 80));
  EXPECT_EQ(j["text"][24], std::string(80, ' '));
}

TEST_F(Dump, HalvesOverwrittenSeparately) {
  machine.text.locate(3, 6, std::nullopt);
  machine.text.print("B");  // over the right half of 漢: its left half still names it
  machine.text.locate(3, 7, std::nullopt);
  machine.text.print("C");  // over the left half of 字: its right half alone adds nothing
  const json j = DumpJson(machine, info);
  // Columns 5 to 9 now hold 3441, 0042, 0043, BB7A and 0041: five cells, but four characters in
  // the readable row.
  EXPECT_EQ(j["vram"][2], Repeat("0020", 4) + "344100420043BB7A0041" + Repeat("0020", 71));
  EXPECT_EQ(j["text"][2], "    漢BCA" + std::string(71, ' '));
}

TEST_F(Dump, GraphicsAsRunsPerRow) {
  const json j = DumpJson(machine, info);
  const json& g = j["graphics"];
  ASSERT_EQ(g.size(), 400u);
  for (int y = 0; y < 400; ++y) {
    SCOPED_TRACE(y);
    int sum = 0;
    // No colour index is -1, so a row's first run never counts as a repeat.
    int previous = -1;
    for (const json& run : g[y]) {
      ASSERT_EQ(run.size(), 2u);
      EXPECT_NE(run[0].get<int>(), previous) << "neighbouring runs of one index";
      EXPECT_GT(run[1].get<int>(), 0);
      previous = run[0];
      sum += run[1].get<int>();
    }
    EXPECT_EQ(sum, 640);
  }
  EXPECT_EQ(g[0], (json{{0, 640}}));
  EXPECT_EQ(g[10], (json{{5, 640}}));
  // Both corners belong to the box: x 100 to 199 is 100 pixels, and 640 - 100 - 100 leaves 440.
  // Likewise row 59 is its last and row 60 is blank.
  EXPECT_EQ(g[50], (json{{0, 100}, {3, 100}, {0, 440}}));
  EXPECT_EQ(g[59], g[50]);
  EXPECT_EQ(g[60], (json{{0, 640}}));
  EXPECT_EQ(g[399], (json{{0, 639}, {9, 1}}));
}

TEST_F(Dump, WritesPictureAndStateIntoANewFolder) {
  const fs::path root = fs::temp_directory_path() / ("dump_test-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path dir = root / "a" / "b";
  WriteDump(dir, machine, info);

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0007.json", "0007.png"}));

  std::ifstream in(dir / "0007.json");
  EXPECT_EQ(json::parse(in), DumpJson(machine, info));

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, (dir / "0007.png").c_str())) << png.message;
  png.format = PNG_FORMAT_RGB;
  // libpng writes three bytes per pixel straight into this buffer, so Rgb must stay three packed
  // bytes.
  std::vector<machine::Rgb> pixels(png.width * png.height);
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) << png.message;
  const machine::Image composed = machine::Compose(machine, true);
  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 400u);
  EXPECT_TRUE(pixels == composed.pixels);

  // Step numbers keep four digits, and a later step is a file of its own.
  WriteDump(dir, machine, runtime::StepInfo{12, runtime::StepKind::Snap, 0});
  EXPECT_TRUE(fs::exists(dir / "0012.json"));
  EXPECT_TRUE(fs::exists(dir / "0012.png"));
  fs::remove_all(root);
}

TEST_F(Dump, UnwritableFolderThrows) {
  const fs::path file =
      fs::temp_directory_path() / ("dump_test-file-" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  // A regular file stands where the parent folder should be, so the dump folder cannot be made.
  EXPECT_THROW(WriteDump(file / "dir", machine, info), std::runtime_error);
  fs::remove(file);
}

}  // namespace
}  // namespace qz::frontends
