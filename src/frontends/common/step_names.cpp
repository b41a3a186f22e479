#include "frontends/common/step_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "platform/machine/text_plane.h"

namespace qz::platform {
namespace {

constexpr std::string_view kMain = "Main";
constexpr std::string_view kPausePrompt = "PausePrompt";
constexpr std::string_view kQuitDialog = "QuitDialog";

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kSlideNames{{
    {"TitleSlide", "Title"},
    {"ProposalSlides", "Proposal slides"},
    {"SystemOverviewDiagram", "System overview"},
    {"FunctionOverviewDiagram", "Function overview"},
    {"DemoIntroSlide", "Demonstration"},
    {"LanguageChoiceScreen", "Language choice"},
    {"GuidanceMenuScreen", "Guidance menu"},
    {"ClosingScreen", "Closing screen"},
}};

// A routine nobody has named yet reads well enough split into words:
// "TimetableSlide" becomes "Timetable slide".
std::string Words(std::string_view routine) {
  std::string out;
  for (std::size_t i = 0; i < routine.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(routine[i]);
    if (i > 0 && std::isupper(c)) {
      out += ' ';
      out += static_cast<char>(std::tolower(c));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Nothing above the prompt row: one colour everywhere.
bool BlankAbovePrompt(const Image& picture) {
  const int promptTop = std::min(picture.height, (kTextRows - 1) * 16);
  if (picture.width == 0 || promptTop == 0) return true;
  const Rgb ground = picture.at(0, 0);
  const auto end = picture.pixels.begin() + static_cast<std::ptrdiff_t>(promptTop) * picture.width;
  return std::all_of(picture.pixels.begin(), end, [&](Rgb p) { return p == ground; });
}

}  // namespace

std::string SlideName(const StepInfo& info, const Image& picture) {
  if (info.kind == StepKind::Error) return "Error report";
  const auto& routines = info.routines;
  auto slide = std::find(routines.begin(), routines.end(), kMain);
  slide = slide == routines.end() ? routines.begin() : slide + 1;
  if (slide == routines.end()) {
    // Between the program's routines: a snap during a wait of the slide cycle.
    if (info.kind == StepKind::Quit) return "Quit question";
    return BlankAbovePrompt(picture) ? "Between slides" : "Slide";
  }
  if (*slide == kQuitDialog) return "Quit question";
  if (*slide == kPausePrompt) return BlankAbovePrompt(picture) ? "Between slides" : "Slide";
  for (const auto& [routine, name] : kSlideNames)
    if (*slide == routine) return std::string(name);
  return Words(*slide);
}

}  // namespace qz::platform
