#include <gtest/gtest.h>

#include "frontends/common/host_keys.h"

namespace qz::frontends::window {
namespace {

TEST(TypedText, OneKeyPerCharacter) {
  using Keys = std::vector<std::string>;
  EXPECT_EQ(KeysFromText("y"), (Keys{"y"}));
  EXPECT_EQ(KeysFromText("Yn "), (Keys{"Y", "n", " "}));
  // Half-width katakana is one byte, full-width characters two.
  EXPECT_EQ(KeysFromText("ｱ"), (Keys{"\xB1"}));
  EXPECT_EQ(KeysFromText("aあｂ"), (Keys{"a", "\x82\xA0", "\x82\x82"}));
  // What Shift-JIS lacks never reaches the program; what follows it does.
  EXPECT_EQ(KeysFromText("\xF0\x9F\x98\x80y"), (Keys{"y"}));
  EXPECT_EQ(KeysFromText("\xE3\x81"), (Keys{}));  // cut off inside a character
}

}  // namespace
}  // namespace qz::frontends::window
