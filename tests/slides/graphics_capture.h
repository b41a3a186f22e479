// Runs a graphics slide headless and keeps the screen at every step, and checks a
// captured screen against the items that should be on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/shared_values.h"
#include "platform/machine/palette.h"
#include "frontends/sources/script.h"
#include "platform/machine/sjis.h"
#include "platform/runtime/services.h"
#include "support/test_runtime.h"

namespace qz::test {

inline constexpr int kWidth = machine::kScreenWidth;
inline constexpr int kHeight = machine::kScreenHeight;

struct Frame {
  std::string kind;
  double time = 0;  // on the emulated timeline
  std::vector<std::uint8_t> pixels;
  std::array<int, 16> palette{};
  std::vector<std::uint16_t> codes;      // text plane, row by row
  std::vector<std::uint8_t> attributes;  // text plane, row by row

  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
  std::uint16_t code(int row, int column) const {
    return codes[static_cast<std::size_t>((row - 1) * machine::kTextColumns + column - 1)];
  }
  std::uint8_t attribute(int row, int column) const {
    return attributes[static_cast<std::size_t>((row - 1) * machine::kTextColumns + column - 1)];
  }
};

inline Frame Capture(const machine::Machine& machine, std::string kind, double time) {
  Frame f;
  f.kind = std::move(kind);
  f.time = time;
  f.pixels.assign(machine.graphics.pixels().begin(), machine.graphics.pixels().end());
  f.palette = machine.palette.values();
  for (int r = 1; r <= machine::kTextRows; ++r) {
    for (int c = 1; c <= machine::kTextColumns; ++c) {
      f.codes.push_back(machine.text.code(r, c));
      f.attributes.push_back(machine.text.attribute(r, c));
    }
  }
  return f;
}

// The user-defined characters of the graphics slides, each drawn here as the outline
// of its 16 x 16 cell, so that where a glyph lands can be read off exactly.
inline constexpr std::array<std::uint16_t, 9> kUserDefinedSjis = {
    0xEBA0, 0xEBAF, 0xEBB0, 0xEBB1, 0xEBC8, 0xEBCF, 0xEBD1, 0xEBD2, 0xEBD4};

inline void LoadOutlineGlyphs(machine::Machine& machine) {
  for (std::uint16_t sjis : kUserDefinedSjis) {
    const std::uint16_t jis = SjisToJis(sjis >> 8, sjis & 0xFF);
    for (int line = 0; line < 16; ++line) {
      const bool edge = line == 0 || line == 15;
      machine.cg.writeUserByte(jis, 0, line, edge ? 0xFF : 0x80);
      machine.cg.writeUserByte(jis, 1, line, edge ? 0xFF : 0x01);
    }
  }
}

struct SlideOptions {
  std::int16_t delayFactor = program::shared::kDefaultDelayFactor;
  std::string dateLabel = "91/04/15";
  std::optional<std::string> script;  // the prompts are answered at once without one
  std::string dumpName;               // tells apart the dumps of runs in one test
};

inline SlideOptions WithDelayFactor(std::int16_t factor) {
  SlideOptions options;
  options.delayFactor = factor;
  return options;
}

inline SlideOptions WithScript(std::string script) {
  SlideOptions options;
  options.script = std::move(script);
  return options;
}

struct SlideRun {
  int status = -1;
  double start = 0;  // when the slide was called
  std::vector<Frame> steps;
  Frame end;  // the machine when the slide returned
};

// With QZ_SLIDES_DUMP_DIR set, every step is also dumped (PNG and JSON) under
// DIR/<test name>[.<dump name>]/, to look at.
inline std::optional<std::filesystem::path> DumpDirForThisTest(const std::string& suffix) {
  const char* dir = std::getenv("QZ_SLIDES_DUMP_DIR");
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  if (!suffix.empty()) name += "." + suffix;
  std::replace(name.begin(), name.end(), '/', '_');
  return std::filesystem::path(dir) / name;
}

template <typename Slide>
SlideRun RunSlide(Slide slide, const SlideOptions& options = {}) {
  SlideRun run;
  TestRuntime* self = nullptr;
  test::TestSettings settings = DefaultSettings();
  if (options.script) settings.script = frontends::ParseScript(*options.script);
  settings.dumpDir = DumpDirForThisTest(options.dumpName);
  settings.onStep = [&](const runtime::StepInfo& info, const machine::Machine& machine) {
    run.steps.push_back(
        Capture(machine, std::string(runtime::StepKindName(info.kind)), self->now()));
  };
  TestRuntime t(std::move(settings));
  self = &t;
  LoadOutlineGlyphs(t.machine());
  run.status = t.runtime().run([&] {
    runtime::ScreenSetup();
    program::shared::delayFactor = options.delayFactor;
    program::shared::dateLabel = options.dateLabel;
    run.start = t.now();
    slide();
    run.end = Capture(t.machine(), "end", t.now());
  });
  return run;
}

struct Rect {
  int x1, y1, x2, y2;
  bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// What an item puts on the screen: a box or line whose every pixel is its colour, or
// a text whose lit dots lie inside its cells and reach to within a margin of each
// edge (blank cells at either end widen the margin).
struct Expected {
  Rect covers;
  int colour;
  bool solid;
  int marginLeft = 0, marginRight = 0, marginY = 0;
};

inline Expected Solid(Rect r, int colour) { return {r, colour, true}; }
// Lead and trail blanks in half-width units.
inline Expected Text(Rect r, int colour, int xScale, int yScale, int leadBlanks = 0,
                     int trailBlanks = 0) {
  return {r,         colour, false, 8 * xScale * (2 + leadBlanks), 8 * xScale * (2 + trailBlanks),
          8 * yScale};
}

// Every pixel holds a colour that the items drawn over it in this order allow (a
// solid item hides what lies under it, text shows only its dots, index 0 where no
// solid item lies); every item is there.
inline void ExpectPicture(const Frame& frame, const std::vector<Expected>& items,
                          const std::string& what) {
  SCOPED_TRACE(what);
  int wrong = 0;
  std::ostringstream firstWrong;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int actual = frame.at(x, y);
      bool allowed = false;
      int under = 0;
      for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->covers.contains(x, y)) continue;
        if (it->colour == actual) allowed = true;
        if (it->solid) {
          under = it->colour;
          break;
        }
      }
      if (actual == under) allowed = true;
      if (!allowed && wrong++ < 5) firstWrong << " (" << x << "," << y << ")=" << actual;
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels in colours that nothing drawn there has:" << firstWrong.str();

  for (std::size_t i = 0; i < items.size(); ++i) {
    const Expected& e = items[i];
    if (e.solid) continue;  // the pixel pass has checked every pixel of it
    Rect ink{kWidth, kHeight, -1, -1};
    for (int y = e.covers.y1; y <= e.covers.y2; ++y) {
      for (int x = e.covers.x1; x <= e.covers.x2; ++x) {
        if (frame.at(x, y) != e.colour) continue;
        ink = {std::min(ink.x1, x), std::min(ink.y1, y), std::max(ink.x2, x), std::max(ink.y2, y)};
      }
    }
    ASSERT_GE(ink.x2, 0) << "item " << i + 1 << " has no dots in colour " << e.colour;
    EXPECT_LT(ink.x1, e.covers.x1 + e.marginLeft) << "item " << i + 1 << " starts late";
    EXPECT_GT(ink.x2, e.covers.x2 - e.marginRight) << "item " << i + 1 << " ends early";
    EXPECT_LT(ink.y1, e.covers.y1 + e.marginY) << "item " << i + 1 << " starts low";
    EXPECT_GT(ink.y2, e.covers.y2 - e.marginY) << "item " << i + 1 << " ends high";
  }
}

inline std::array<int, 16> DefaultPalette() {
  std::array<int, 16> p{};
  for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(i)] = machine::DefaultPaletteValue(i);
  return p;
}

// The default palette with the given entries changed.
inline std::array<int, 16> PaletteWith(std::initializer_list<std::pair<int, int>> changes) {
  auto p = DefaultPalette();
  for (auto [index, value] : changes) p[static_cast<std::size_t>(index)] = value;
  return p;
}

// Text rows 1-24 (above the prompt's row) hold nothing but blanks.
inline bool TextAboveRow25Blank(const Frame& frame) {
  for (int r = 1; r < machine::kTextRows; ++r)
    for (int c = 1; c <= machine::kTextColumns; ++c)
      if (frame.code(r, c) != machine::kBlankCode) return false;
  return true;
}

inline bool GraphicsAllZero(const Frame& frame) {
  return std::all_of(frame.pixels.begin(), frame.pixels.end(),
                     [](std::uint8_t p) { return p == 0; });
}

}  // namespace qz::test
