// The key table is what the lists show and what the controls dispatch by: a key bound
// twice would do only the first entry's command, and a binding the lists do not name
// would be a key nobody is told of.
#include "frontends/common/key_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace qz::frontends {
namespace {

std::vector<std::string> ListedKeys(std::string_view keys) {
  std::vector<std::string> out;
  while (!keys.empty()) {
    const std::size_t comma = keys.find(", ");
    out.emplace_back(keys.substr(0, comma));
    keys = comma == std::string_view::npos ? std::string_view{} : keys.substr(comma + 2);
  }
  return out;
}

std::string NameOf(HostKey key) {
  static const std::map<HostKey, std::string> kNames{
      {HostKey::Enter, "Enter"},
      {HostKey::Escape, "Esc"},
      {HostKey::Backspace, "Backspace"},
      {HostKey::Tab, "Tab"},
      {HostKey::Delete, "Delete"},
      {HostKey::Left, "Left"},
      {HostKey::Right, "Right"},
      {HostKey::Up, "Up"},
      {HostKey::Down, "Down"},
      {HostKey::PageDown, "PageDown"},
      {HostKey::PageUp, "PageUp"},
      {HostKey::Home, "Home"},
      {HostKey::End, "End"},
      {HostKey::F1, "F1"},
      {HostKey::F11, "F11"},
      {HostKey::F12, "F12"},
  };
  return kNames.at(key);
}

// As the lists name a typed character: a letter by its capital, '=' as the '+' it
// shares a key with.
std::string NameOf(char c) {
  if (c == '=') return "+";
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
}

TEST(KeyTable, EveryKeyIsBoundOnceAndNamedInItsLine) {
  std::map<HostKey, KeyCommand> presses;
  std::map<char, KeyCommand> typed;
  for (const KeyEntry& entry : KeyTable()) {
    SCOPED_TRACE(std::string(entry.keys));
    EXPECT_FALSE(entry.help.empty());
    const std::vector<std::string> listed = ListedKeys(entry.keys);
    const auto named = [&](const std::string& name) {
      return std::find(listed.begin(), listed.end(), name) != listed.end();
    };
    for (const KeyBinding& b : entry.bindings) {
      EXPECT_FALSE(b.presses.empty() && b.typed.empty());
      for (const HostKey key : b.presses) {
        EXPECT_TRUE(presses.emplace(key, b.command).second) << NameOf(key) << " bound twice";
        EXPECT_TRUE(named(NameOf(key))) << NameOf(key) << " not in its line";
      }
      for (const char c : b.typed) {
        EXPECT_TRUE(typed.emplace(c, b.command).second) << c << " bound twice";
        EXPECT_TRUE(named(NameOf(c))) << c << " not in its line";
      }
    }
  }
  // The lookups find what the table holds, and nothing for keys it leaves to the code.
  for (const auto& [key, command] : presses) EXPECT_EQ(CommandOfPress(key), command);
  for (const auto& [c, command] : typed) EXPECT_EQ(CommandOfTyped(c), command);
  EXPECT_EQ(CommandOfPress(HostKey::Enter), std::nullopt);
  EXPECT_EQ(CommandOfPress(HostKey::Escape), std::nullopt);
  for (const char c : std::string_view(" yn0Y\r")) EXPECT_EQ(CommandOfTyped(c), std::nullopt) << c;
}

}  // namespace
}  // namespace qz::frontends
