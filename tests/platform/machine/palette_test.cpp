/*
 * Checks the sixteen palette entries, each a 12-bit value of three nibbles, and their conversion
 * to 8-bit levels. The colour order given to the constructor decides whether the high nibble is
 * red or green when rgb() reads an entry, so one value can show as two colours.
 */
#include "platform/machine/palette.h"

#include <gtest/gtest.h>

namespace qz::machine {
namespace {

TEST(Palette, DefaultValuesFollowTheIndexBits) {
  // Index bits 0, 1 and 2 switch on the low, middle and high nibble, at level F for 0-7 and A for
  // 8-15: 5 is 0xF0F and 13 is 0xA0A. Index 8 breaks the rule, being 0x777 and not a second black.
  const int expected[16] = {0x000, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF,
                            0x777, 0x00A, 0x0A0, 0x0AA, 0xA00, 0xA0A, 0xAA0, 0xAAA};
  const Palette palette;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(DefaultPaletteValue(i), expected[i]) << "index " << i;
    EXPECT_EQ(palette.value(i), expected[i]) << "index " << i;
  }
}

TEST(Palette, NibblesBecomeEightBitLevelsInEitherOrder) {
  Palette normal(ColourOrder::Default);
  Palette nec(ColourOrder::Nec);
  // Each nibble is multiplied by 17, which takes 0 to 0 and F to exactly 255: 1, A and 5 become
  // 17, 170 and 85.
  normal.set(3, 0x1A5);
  nec.set(3, 0x1A5);
  EXPECT_EQ(normal.rgb(3), (Rgb{17, 170, 85}));  // 0RGB
  EXPECT_EQ(nec.rgb(3), (Rgb{170, 17, 85}));     // 0GRB
  normal.set(0, 0xFFF);
  EXPECT_EQ(normal.rgb(0), (Rgb{255, 255, 255}));
}

TEST(Palette, NecOrderExchangesRedAndGreenOfTheDefaults) {
  struct Case {
    int index;
    Rgb normal, nec;
  };
  // Entry 2 holds 0x0F0, green in the default order and red in the other. Entries with equal red
  // and green, such as 1, 6 and 8, look the same in both.
  const Case cases[] = {
      {1, {0, 0, 255}, {0, 0, 255}},         {2, {0, 255, 0}, {255, 0, 0}},
      {3, {0, 255, 255}, {255, 0, 255}},     {4, {255, 0, 0}, {0, 255, 0}},
      {5, {255, 0, 255}, {0, 255, 255}},     {6, {255, 255, 0}, {255, 255, 0}},
      {8, {119, 119, 119}, {119, 119, 119}}, {10, {0, 170, 0}, {170, 0, 0}},
      {11, {0, 170, 170}, {170, 0, 170}},    {12, {170, 0, 0}, {0, 170, 0}},
      {13, {170, 0, 170}, {0, 170, 170}},    {15, {170, 170, 170}, {170, 170, 170}},
  };
  const Palette normal(ColourOrder::Default);
  const Palette nec(ColourOrder::Nec);
  for (const auto& c : cases) {
    EXPECT_EQ(normal.rgb(c.index), c.normal) << "index " << c.index;
    EXPECT_EQ(nec.rgb(c.index), c.nec) << "index " << c.index;
  }
}

TEST(Palette, RestoreDefaultUndoesEverySetAndVersionGrows) {
  Palette palette;
  auto version = palette.version();
  // Every entry is overwritten, so the last loop would notice one that restoreDefault passed over.
  for (int i = 0; i < 16; ++i) palette.set(i, 0x123);
  EXPECT_GT(palette.version(), version);
  EXPECT_EQ(palette.value(8), 0x123);
  version = palette.version();
  palette.restoreDefault();
  EXPECT_GT(palette.version(), version);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(palette.value(i), DefaultPaletteValue(i));
}

}  // namespace
}  // namespace qz::machine
