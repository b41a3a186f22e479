// The host's English line beside the program's own report: each cause says itself on
// standard error, and the screen shows what the program shows, unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace qz {
namespace {

// One way to fail, with the line expected from the host and the report expected from the program.
struct Cause {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  bool datFromAssets;
  std::string english;   // on standard error
  std::string japanese;  // on the screen, in the error step's text rows
};

// Looks row by row, so a text that wraps onto a second row is not found.
bool ScreenShows(const test::ProgramRun& run, const std::string& text) {
  for (const auto& step : run.steps)
    for (const auto& row : step["text"])
      if (std::string(row).find(text) != std::string::npos) return true;
  return false;
}

TEST(EnglishLines, EachCauseHasItsEnglishLineAndTheScreenStaysTheProgramsOwn) {
  // The folder exists but holds no font, which gives error 53; a folder that is missing altogether
  // gives error 76, the second cause.
  const std::string empty = std::filesystem::path(::testing::TempDir()) / "qz-no-font-here";
  std::filesystem::create_directories(empty);
  const Cause causes[] = {
      {"font file missing", {"--autoplay=0"}, {{"DAT", empty}}, false,
       "the font file MNT.DAT was not found in " + empty, "ファイルが見つかりません(ERR=53)"},
      {"DAT folder missing", {"--autoplay=0"}, {{"DAT", "/nonexistent/fonts"}}, false,
       "set DAT to the folder that holds it", "パス名が見つかりません(ERR=76)"},
      {"/W out of range", {"--autoplay=0", "/W", "40000"}, {}, true,
       "/W 40000 is out of range", "計算結果がオーバーフローしました(ERR=6)"},
  };
  for (const Cause& c : causes) {
    SCOPED_TRACE(c.what);
    const auto run = test::RunProgram({.args = c.args, .env = c.env, .datFromAssets = c.datFromAssets});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("qzpresent: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.english), std::string::npos) << run.err;
    // The error report is the only step, so the rows searched below can come from no other screen.
    ASSERT_EQ(run.steps.size(), 1u);
    EXPECT_EQ(run.steps[0]["kind"], "error");
    EXPECT_TRUE(ScreenShows(run, c.japanese));
    EXPECT_FALSE(ScreenShows(run, "qzpresent")) << "the host's words stay off the screen";
  }
  // Here the English line has to name the option as the cause, since the driver is missing only
  // because the user asked for that.
  const auto noMouse = test::RunProgram({.args = {"--no-mouse"}});
  EXPECT_EQ(noMouse.status, 1);
  EXPECT_NE(noMouse.err.find("because of --no-mouse"), std::string::npos) << noMouse.err;
}

// With nothing to answer the prompts the run ends with status 3, as when a script runs out, but
// the message must name the missing option and not speak of a script that was never given.
TEST(EnglishLines, HeadlessWithoutScriptOrAutoplaySaysWhatItNeeds) {
  const auto run = test::RunProgram({});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("--headless needs --script=FILE or --autoplay=S"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("script is used up"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qz
