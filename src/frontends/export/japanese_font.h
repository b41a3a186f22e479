// Whether the machine has a font for the handout's Japanese: without one, pango draws
// every Japanese character as a box.
#pragma once

#include <optional>
#include <string>

namespace qz::frontends {

// The family of a font that fontconfig says covers Japanese, or nullopt.
std::optional<std::string> JapaneseFont();

// What to tell the user when there is none.
inline constexpr const char* kNoJapaneseFont =
    "no font with Japanese characters was found (fontconfig knows none for lang=ja); the handout "
    "needs one: install fonts-noto-cjk (or another CJK font)";

}  // namespace qz::frontends
