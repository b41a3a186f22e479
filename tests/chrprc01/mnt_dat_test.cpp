// The font file that ships with the program: its form, and every glyph it defines
// drawn back dot for dot.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chrprc01/chrprc01.h"
#include "chrprc01/chrprc01_helpers.h"
#include "platform/runtime/runtime_error.h"
#include "support/test_runtime.h"

namespace qz::chrprc01 {
namespace {

namespace fs = std::filesystem;
using machine::Glyph;

// QZ_SOURCE_DIR has to come from the build as a string, so the file is found whatever the current
// directory is.
const fs::path kAssets = fs::path(QZ_SOURCE_DIR) / "assets";

// The codes that the presentation's texts use.
constexpr std::uint16_t kUsedCodes[] = {0x7622, 0x7631, 0x7632, 0x7633, 0x764A,
                                        0x7651, 0x7653, 0x7654, 0x7656};

// A file that cannot be opened gives an empty string, not an error; SetUp checks for that.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsHex(const std::string& s, std::size_t digits) {
  if (s.size() != digits) return false;
  // The loop variable is unsigned because isxdigit is undefined for negative values, which a plain
  // char above 7Fh can have.
  for (unsigned char c : s) {
    if (!std::isxdigit(c)) return false;
  }
  return true;
}

// Leading blanks and tabs go, but at the end only blanks do. Blanks inside the quotes are kept, so
// IsHex then rejects the item.
std::string Unquoted(std::string s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // The size check stops a single quote mark from counting as both the opening and the closing
  // one.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// The shipped file's records, read by its plain layout (one "code,pattern" per
// line), independently of the program's reader. Failures are reported as they come.
std::map<std::uint16_t, Glyph> ParseShippedFile(const std::string& bytes) {
  std::map<std::uint16_t, Glyph> glyphs;
  std::size_t pos = 0;
  int lineNo = 0;
  while (pos < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last line has no CR LF";
      break;
    }
    const std::string line = bytes.substr(pos, end - pos);
    pos = end + 2;
    ++lineNo;
    // The split is at the first comma; a second one stays in the pattern and makes it fail the hex
    // check.
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) {
      ADD_FAILURE() << "line " << lineNo << " is not a record: \"" << line << "\"";
      continue;
    }
    const std::string code = Unquoted(line.substr(0, comma));
    const std::string pattern = Unquoted(line.substr(comma + 1));
    EXPECT_TRUE(IsHex(code, 4)) << "line " << lineNo << " code \"" << code << "\"";
    EXPECT_TRUE(IsHex(pattern, 64)) << "line " << lineNo << " pattern \"" << pattern << "\"";
    // EXPECT_TRUE records a failure and carries on, so the record is skipped here; std::stoi would
    // throw on text without digits.
    if (!IsHex(code, 4) || !IsHex(pattern, 64)) continue;
    Glyph g;
    for (std::size_t i = 0; i < 16; ++i) {
      g.left[i] = static_cast<std::uint8_t>(std::stoi(pattern.substr(2 * i, 2), nullptr, 16));
      g.right[i] = static_cast<std::uint8_t>(std::stoi(pattern.substr(32 + 2 * i, 2), nullptr, 16));
    }
    // A repeated code keeps its last record, as the loader does.
    glyphs[static_cast<std::uint16_t>(std::stoi(code, nullptr, 16))] = g;
  }
  return glyphs;
}

int DotCount(const Glyph& g) {
  int n = 0;
  for (std::size_t i = 0; i < 16; ++i) n += std::popcount(g.left[i]) + std::popcount(g.right[i]);
  return n;
}

class ShippedFontFile : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = ReadFile(kAssets / "MNT.DAT");
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on having
    // data.
    ASSERT_FALSE(bytes_.empty()) << kAssets / "MNT.DAT"
                                 << " is missing or empty";
  }
  std::string bytes_;
};

TEST_F(ShippedFontFile, HasCrLfLinesAndDefinesTheUsedCodes) {
  // Checking from both sides proves that CR and LF occur only as pairs.
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] == '\n') {
      EXPECT_TRUE(i > 0 && bytes_[i - 1] == '\r') << "lone LF at byte " << i;
    }
    if (bytes_[i] == '\r') {
      EXPECT_TRUE(i + 1 < bytes_.size() && bytes_[i + 1] == '\n') << "lone CR at byte " << i;
    }
  }
  const auto glyphs = ParseShippedFile(bytes_);
  for (const auto& [code, g] : glyphs) {
    EXPECT_EQ(code >> 8, 0x76) << std::hex << code << " is not a user-defined code";
  }
  for (auto code : kUsedCodes) {
    // ASSERT, because at() below would throw for a missing code.
    ASSERT_TRUE(glyphs.contains(code)) << std::hex << code << " is not defined";
    EXPECT_GT(DotCount(glyphs.at(code)), 0) << std::hex << code << " is blank";
  }
}

// Both factors must be at least 1, since the drawing test divides by them.
struct Scale {
  std::int16_t x, y;
};

class ShippedGlyphDrawing : public ShippedFontFile, public ::testing::WithParamInterface<Scale> {};

// Compares two separate readings of the same file: the glyphs parsed here, and the dots that
// appear after LoadFontFile and DrawBigText. The whole plane is checked, so dots drawn outside the
// character count as errors too.
TEST_P(ShippedGlyphDrawing, EachCharacterDrawsItsPatternDotForDot) {
  const auto glyphs = ParseShippedFile(bytes_);
  auto settings = test::DefaultSettings();
  settings.environment = test::EnvironmentOf({{"DAT", kAssets.string()}});
  test::TestRuntime rt(std::move(settings));
  ASSERT_NO_THROW(LoadFontFile());

  auto& plane = rt.machine().graphics;
  const int sx = GetParam().x;
  const int sy = GetParam().y;
  // The largest scale, 4 by 5, covers x 40 to 103 and y 24 to 103, well inside the 640 by 400
  // plane.
  constexpr int kX = 40;
  constexpr int kY = 24;
  ASSERT_FALSE(glyphs.empty());
  for (const auto& [code, g] : glyphs) {
    SCOPED_TRACE(::testing::Message() << std::hex << code);
    // Without this, dots of the previous character would remain and count as mismatches.
    plane.clear();
    DrawBigText(kX, kY, test::SjisOf(code), GetParam().x, GetParam().y, 7, 0);

    int mismatches = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        bool set = false;
        const int dx = (x - kX) / sx;
        const int dy = (y - kY) / sy;
        // The x and y tests are needed because division truncates towards zero: at scale 4, x = 37
        // gives -3 / 4 = 0 and would pass for dot 0.
        if (x >= kX && y >= kY && dx < 16 && dy < 16) {
          const auto line = static_cast<std::size_t>(dy);
          const int byte = dx < 8 ? g.left[line] : g.right[line];
          set = (byte & (0x80 >> (dx % 8))) != 0;
        }
        // The counter rises only on a mismatch. The first five are listed per character, while the
        // total is still checked below.
        if (plane.at(x, y) != (set ? 7 : 0) && ++mismatches <= 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " (dot " << dx << " line " << dy << ")";
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ShippedGlyphDrawing,
                         ::testing::Values(Scale{1, 1}, Scale{4, 5}, Scale{3, 3}),
                         [](const auto& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace qz::chrprc01
