// The presenter's view of every step, headless: the audience's screen and the next
// step's picture where the layout says, the step, and the notes of the fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frontends/common/english.h"
#include "frontends/export/picture_checks.h"
#include "support/run_program.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// Whether the picture drawn in `rect` of the view is `dump` scaled, nearest neighbour:
// every third pixel of the rectangle against the dot under its centre.
bool ShowsScaled(const platform::Image& view, const nlohmann::json& rect,
                 const platform::Image& dump) {
  const int x0 = rect[0], y0 = rect[1], w = rect[2], h = rect[3];
  int misses = 0;
  for (int y = 1; y < h - 1; y += 3)
    for (int x = 1; x < w - 1; x += 3) {
      const int gx = static_cast<int>((x + 0.5) * dump.width / w);
      const int gy = static_cast<int>((y + 0.5) * dump.height / h);
      misses += !(view.at(x0 + x, y0 + y) == dump.at(gx, gy));
    }
  // A pixel on the edge between two dots may fall either way.
  return misses * 200 < (w / 3) * (h / 3);
}

TEST(PresenterView, EveryStepShowsItsScreenTheNextAndItsNotes) {
  const fs::path notes = fs::path(::testing::TempDir()) / "qz-presenter-notes.txt";
  std::ofstream(notes) << "Notes for the test.\n## 1\n表題: the title.\n## 4\n能率の低下 — first point.\n";
  const auto run = test::RunProgram(
      {.args = {"--autoplay=0", "--passes=1", "--presenter", "--notes=" + notes.string()}});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path dump = run.dir / "dump";
  ASSERT_TRUE(fs::exists(dump / "0029-presenter.json"));
  ASSERT_FALSE(fs::exists(dump / "0030.json"));
  for (int step = 1; step <= 29; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    char name[16];
    std::snprintf(name, sizeof name, "%04d", step);
    std::ifstream in(dump / (std::string(name) + "-presenter.json"));
    ASSERT_TRUE(in);
    const nlohmann::json layout = nlohmann::json::parse(in);
    EXPECT_EQ(layout["step"], step);
    const std::string expected = step == 1 ? "表題: the title." : step == 4 ? "能率の低下 — first point." : "";
    EXPECT_EQ(layout["notes"], expected);
    const auto view = test::ReadPicture(dump / (std::string(name) + "-presenter.png"));
    EXPECT_TRUE(ShowsScaled(view, layout["current"], test::ReadPicture(dump / (std::string(name) + ".png"))));
    if (step < 29) {
      char next[16];
      std::snprintf(next, sizeof next, "%04d.png", step + 1);
      EXPECT_TRUE(ShowsScaled(view, layout["next"], test::ReadPicture(dump / next)));
    } else {
      EXPECT_TRUE(layout["next"].is_null());
    }
  }
}

// A presenter without notes of their own reads what each step shows, in English.
TEST(PresenterView, WithoutNotesEachStepShowsItsSummary) {
  const auto run = test::RunProgram({.args = {"--autoplay=0", "--passes=1", "--presenter"}});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto& tables = platform::EnglishTables::BuiltIn();
  for (int step = 1; step <= 29; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    char name[32];
    std::snprintf(name, sizeof name, "%04d-presenter.json", step);
    std::ifstream in(run.dir / "dump" / name);
    ASSERT_TRUE(in);
    const platform::StepLine* line = tables.step(step);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->summary.empty());
    EXPECT_EQ(nlohmann::json::parse(in)["notes"], line->summary);
  }
}

TEST(PresenterView, NotesThatCannotBeUsedStopTheRunBeforeItStarts) {
  const fs::path bad = fs::path(::testing::TempDir()) / "qz-presenter-bad-notes.txt";
  const struct {
    const char* what;
    std::string text;  // empty: no file at all
    const char* says;
  } cases[] = {
      {"missing", "", "no such file"},
      {"not UTF-8", "## 1\n\xFF\n", "not UTF-8"},
      {"step 0", "## 0\n", "no step of the pass"},
      {"step 30", "## 30\n", "no step of the pass"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(bad);
    if (!c.text.empty()) std::ofstream(bad, std::ios::binary) << c.text;
    const auto run =
        test::RunProgram({.args = {"--autoplay=0", "--presenter", "--notes=" + bad.string()}});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.steps.empty()) << "nothing ran";
  }
}

}  // namespace
}  // namespace qz
