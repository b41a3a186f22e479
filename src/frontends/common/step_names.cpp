#include "frontends/common/step_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "platform/machine/text_plane.h"

namespace qz::frontends {
namespace {

constexpr std::string_view kMain = "Main";
constexpr std::string_view kPausePrompt = "PausePrompt";
constexpr std::string_view kQuitDialog = "QuitDialog";

constexpr std::string_view kBlank = "Blank";
constexpr std::string_view kQuit = "Quit?";

struct Named {
  std::string_view routine;
  std::string_view heading;  // the slide's heading where one routine draws several slides
  std::string_view name;
};

// The names of the slides, from their headings: 現状の問題点 (the present problems),
// 改善案 (the improvement plan), システム導入目的 (the purpose of the system),
// システム概要図 and 機能概要図 (the overview and function diagrams).
constexpr std::array<Named, 11> kSlideNames{{
    {"TitleSlide", "", "Title"},
    {"ProposalSlides", "＜現状の問題点＞", "Problems"},
    {"ProposalSlides", "＜改善案＞", "Remedies"},
    {"ProposalSlides", "＜システム導入目的＞", "Purpose"},
    {"ProposalSlides", "", "Proposal"},
    {"SystemOverviewDiagram", "", "Overview"},
    {"FunctionOverviewDiagram", "", "Functions"},
    {"DemoIntroSlide", "", "Live demo"},
    {"LanguageChoiceScreen", "", "Language"},
    {"GuidanceMenuScreen", "", "Menu"},
    {"ClosingScreen", "", "Closing"},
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
bool BlankAbovePrompt(const machine::Image& picture) {
  const int promptTop = std::min(picture.height, (machine::kTextRows - 1) * 16);
  if (picture.width == 0 || promptTop == 0) return true;
  const machine::Rgb ground = picture.at(0, 0);
  const auto end = picture.pixels.begin() + static_cast<std::ptrdiff_t>(promptTop) * picture.width;
  return std::all_of(picture.pixels.begin(), end, [&](machine::Rgb p) { return p == ground; });
}

}  // namespace

std::string SlideName(const runtime::StepInfo& info, const machine::Image& picture,
                      std::span<const ScreenText> texts) {
  if (info.kind == runtime::StepKind::Error) return "Error";
  const auto& routines = info.routines;
  auto slide = std::find(routines.begin(), routines.end(), kMain);
  slide = slide == routines.end() ? routines.begin() : slide + 1;
  if (slide == routines.end()) {
    // Between the program's routines: a snap during a wait of the slide cycle.
    if (info.kind == runtime::StepKind::Quit) return std::string(kQuit);
    return std::string(BlankAbovePrompt(picture) ? kBlank : "Slide");
  }
  if (*slide == kQuitDialog) return std::string(kQuit);
  if (*slide == kPausePrompt) return std::string(BlankAbovePrompt(picture) ? kBlank : "Slide");
  for (const Named& n : kSlideNames) {
    if (*slide != n.routine) continue;
    const bool headed =
        n.heading.empty() || std::any_of(texts.begin(), texts.end(),
                                         [&](const ScreenText& t) { return t.text == n.heading; });
    if (headed) return std::string(n.name);
  }
  return Words(*slide);
}

}  // namespace qz::frontends
