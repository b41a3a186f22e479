#include <gtest/gtest.h>

#include "frontends/common/host_keys.h"

namespace qz::platform::window {
namespace {

struct KeyCase {
  const char* name;
  HostKey key;
  KeyState state;
  KeyOutcome outcome;
};

KeyOutcome Program(std::string key) { return {WindowAction::ProgramKey, std::move(key)}; }
KeyOutcome Window(WindowAction action) { return {action, {}}; }

constexpr KeyState kPlain{};
constexpr KeyState kAlt{.alt = true};
constexpr KeyState kRepeat{.repeat = true};
constexpr KeyState kFullscreen{.fullscreen = true};
constexpr KeyState kClicker{.clicker = true};
constexpr KeyState kClickerHeld{.repeat = true, .clicker = true};

class KeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, GoesToTheProgramOrTheWindow) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(InterpretKey(c.key, c.state), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(
        KeyCase{"Enter", HostKey::Enter, kPlain, Program("\r")},
        KeyCase{"EnterHeld", HostKey::Enter, kRepeat, Program("\r")},
        KeyCase{"AltEnterToggles", HostKey::Enter, kAlt, Window(WindowAction::ToggleFullscreen)},
        KeyCase{"AltEnterHeldTogglesOnce", HostKey::Enter, KeyState{.alt = true, .repeat = true},
                KeyOutcome{}},
        KeyCase{"F11Toggles", HostKey::F11, kPlain, Window(WindowAction::ToggleFullscreen)},
        KeyCase{"F12Screenshot", HostKey::F12, kPlain, Window(WindowAction::Screenshot)},
        KeyCase{"F12HeldOneShot", HostKey::F12, kRepeat, KeyOutcome{}},
        KeyCase{"EscInAWindow", HostKey::Escape, kPlain, Program("\x1b")},
        KeyCase{"EscLeavesFullscreen", HostKey::Escape, kFullscreen,
                Window(WindowAction::LeaveFullscreen)},
        KeyCase{"PageDownWithoutClicker", HostKey::PageDown, kPlain, KeyOutcome{}},
        KeyCase{"PageDownClicker", HostKey::PageDown, kClicker, Program(" ")},
        KeyCase{"PageDownClickerHeld", HostKey::PageDown, kClickerHeld, KeyOutcome{}},
        KeyCase{"RightWithoutClicker", HostKey::Right, kPlain, Program("\x1c")},
        KeyCase{"RightClicker", HostKey::Right, kClicker, Program(" ")},
        KeyCase{"Backspace", HostKey::Backspace, kPlain, Program("\x08")},
        KeyCase{"Other", HostKey::Other, kPlain, KeyOutcome{}}),
    [](const auto& info) { return std::string(info.param.name); });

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
}  // namespace qz::platform::window
