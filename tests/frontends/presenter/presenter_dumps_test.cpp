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

// Whether the picture drawn in `rect` of the view is `dump` scaled: every third pixel
// of the rectangle against the dot under its centre. Larger than the screen, and not
// at a whole factor, the last step is smooth: pixels near a dot's edge mix two dots
// and are not looked at.
bool ShowsScaled(const machine::Image& view, const nlohmann::json& rect,
                 const machine::Image& dump) {
  const int x0 = rect[0], y0 = rect[1], w = rect[2], h = rect[3];
  const bool smooth = w > dump.width && w % dump.width != 0;
  int misses = 0, looked = 0;
  for (int y = 1; y < h - 1; y += 3)
    for (int x = 1; x < w - 1; x += 3) {
      const double fx = (x + 0.5) * dump.width / w, fy = (y + 0.5) * dump.height / h;
      const int gx = static_cast<int>(fx), gy = static_cast<int>(fy);
      if (smooth && (fx - gx < 0.25 || fx - gx > 0.75 || fy - gy < 0.25 || fy - gy > 0.75))
        continue;
      ++looked;
      misses += !(view.at(x0 + x, y0 + y) == dump.at(gx, gy));
    }
  // A pixel on the edge between two dots may fall either way.
  return looked > 0 && misses * 200 < looked;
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
  const auto& tables = frontends::EnglishTables::BuiltIn();
  for (int step = 1; step <= 29; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    char name[32];
    std::snprintf(name, sizeof name, "%04d-presenter.json", step);
    std::ifstream in(run.dir / "dump" / name);
    ASSERT_TRUE(in);
    const frontends::StepLine* line = tables.step(step);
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

// Headings that look mistaken are warned of with their line; the show opens all the same.
TEST(PresenterView, MistakenHeadingsWarnAndTheShowStillOpens) {
  const fs::path notes = fs::path(::testing::TempDir()) / "qz-presenter-mistaken-notes.txt";
  std::ofstream(notes) << "## 1\ntitle\n##3\n## 30\nlost\n";
  const auto run = test::RunProgram(
      {.args = {"--autoplay=0", "--passes=1", "--presenter", "--notes=" + notes.string()}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("line 3: \"##3\" looks like a heading"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("line 4: \"## 30\" is no step of the pass"), std::string::npos) << run.err;
  std::ifstream in(run.dir / "dump" / "0001-presenter.json");
  EXPECT_EQ(nlohmann::json::parse(in)["notes"], "title\n##3") << "the mistaken line stays in sight";
}

// The timer waits for the first move away from step 1; the time given counts down from
// then, and the notes' planned times set the pace. Headless, nothing freezes or blanks.
TEST(PresenterView, TheDumpsShowTheTimerAndWhatTheProjectorShows) {
  const fs::path notes = fs::path(::testing::TempDir()) / "qz-presenter-timed-notes.txt";
  std::ofstream(notes) << "## 1 (0:30)\n## 2 (0:01)\n";
  const auto run = test::RunProgram({.args = {"--autoplay=2", "--passes=1", "--presenter",
                                              "--duration=10", "--notes=" + notes.string()}});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto at = [&](int step) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d-presenter.json", step);
    std::ifstream in(run.dir / "dump" / name);
    return nlohmann::json::parse(in);
  };
  const nlohmann::json first = at(1), second = at(2), third = at(3);
  EXPECT_EQ(first["frozen"], false);
  EXPECT_TRUE(first["blank"].is_null());
  EXPECT_EQ(first["timer"]["started"], false);
  EXPECT_EQ(first["timer"]["elapsed"], 0);
  EXPECT_EQ(first["timer"]["left"], 600);
  EXPECT_TRUE(first["timer"]["pace"].is_null());
  EXPECT_EQ(second["timer"]["started"], true);
  EXPECT_EQ(second["timer"]["running"], true);
  EXPECT_EQ(second["timer"]["elapsed"], 0) << "it starts as step 2 begins";
  // Step 2 began at 0 s of a plan that has it from 0:30: ahead.
  EXPECT_EQ(second["timer"]["pace"]["is"], "ahead");
  EXPECT_EQ(second["timer"]["pace"]["by"], 30);
  const double elapsed = third["timer"]["elapsed"];
  EXPECT_GT(elapsed, 0);
  EXPECT_EQ(third["timer"]["left"], 600 - elapsed);
}

}  // namespace
}  // namespace qz
