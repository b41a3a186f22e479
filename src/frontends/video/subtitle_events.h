// Cues as libavcodec's subtitle encoders take them: ASS events, with the styles in a
// header.
#pragma once

#include <string>
#include <string_view>

namespace qz::frontends {

// The script header the encoders read the styles from.
std::string_view AssHeader();

// The cue's text as the Text field of an ASS event: line breaks as \N, and a word
// joiner inside what would read as a line break or an override code. The WebVTT
// encoder copies the rest as it is, so for it (`webVtt`) the markup characters go in
// as references.
std::string AssText(std::string_view text, bool webVtt);

}  // namespace qz::frontends
