#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "platform/machine/glyph_rom.h"

namespace qz::machine::rom {
namespace {

std::unique_ptr<Tables> Blank() { return std::make_unique<Tables>(); }

bool Same(const Tables& a, const Tables& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Glyphs where packing could lose something: only a right half, only the last line,
// the first and last codes of each table, and a scatter of random ones.
std::unique_ptr<Tables> Sample() {
  auto t = Blank();
  t->fullWidth[0][0] = 0x80;
  t->fullWidth[1][31] = 0x01;  // right half only, bottom line
  t->fullWidth[kRowCount * kRowCount - 1][16] = 0xFF;
  t->halfWidth[0][15] = 0x3C;
  t->halfWidth[3 * 256 - 1][0] = 0x42;
  std::mt19937 random(7);
  for (int n = 0; n < 500; ++n) {
    const auto i = random() % (kRowCount * kRowCount);
    for (auto& b : t->fullWidth[i]) b = static_cast<std::uint8_t>(random());
  }
  return t;
}

TEST(GlyphPacking, UnpacksToTheSameTables) {
  const auto tables = Sample();
  const auto packed = Pack(*tables);
  auto back = Blank();
  ASSERT_TRUE(Unpack(packed, *back));
  EXPECT_TRUE(Same(*back, *tables));
  EXPECT_LT(packed.size(), sizeof(Tables) / 4) << "empty glyphs take no bytes";

  const auto empty = Pack(*Blank());
  auto none = Blank();
  ASSERT_TRUE(Unpack(empty, *none));
  EXPECT_TRUE(Same(*none, *Blank()));
}

TEST(GlyphPacking, DataOfTheWrongLengthIsRefused) {
  auto packed = Pack(*Sample());
  auto out = Blank();
  packed.pop_back();
  EXPECT_FALSE(Unpack(packed, *out));
  packed.push_back(0);
  packed.push_back(0);
  EXPECT_FALSE(Unpack(packed, *out));
  EXPECT_FALSE(Unpack(std::span<const std::uint8_t>(packed.data(), 10), *out));
}

TEST(GlyphPacking, TheEmbeddedGlyphsAreThere) {
  const Tables& g = Glyphs();
  EXPECT_EQ(&g, &Glyphs()) << "unpacked once";
  const auto lit = [](const std::uint8_t* b, int n) {
    for (int i = 0; i < n; ++i)
      if (b[i] != 0) return true;
    return false;
  };
  EXPECT_TRUE(lit(g.fullWidth[(0x30 - 0x21) * kRowCount + (0x21 - 0x21)], 32));  // 亜 3021h
  EXPECT_TRUE(lit(g.halfWidth[0x41], 16));                                       // A 2941h
  EXPECT_FALSE(lit(g.fullWidth[(0x29 - 0x21) * kRowCount], 32));  // row 29h: no full-width
}

}  // namespace
}  // namespace qz::machine::rom
