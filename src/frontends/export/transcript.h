// transcript.md: every step's texts in reading order, Japanese and English side by
// side, for those who need the presentation read aloud, translated or quoted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/text_capture.h"

namespace qz::frontends {

// `names` holds each step's slide name (as SlideName gives it); `heading` the lines
// under the title.
std::string TranscriptMarkdown(const std::vector<CapturedStep>& steps,
                               const std::vector<std::string>& names, std::string_view heading,
                               const EnglishTables& tables = EnglishTables::BuiltIn());

}  // namespace qz::frontends
