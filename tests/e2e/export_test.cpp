// The presenter's features run as a user would: --export and its files, and the
// self-running --autoplay.
#include "frontends/export/export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frontends/export/contact_sheet.h"
#include "frontends/export/handout_pdf.h"
#include "frontends/export/picture_checks.h"
#include "support/run_program.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using platform::Image;
using test::BlockMeans;
using test::Blocks;
using test::Difference;
using test::ProgramRun;
using test::ReadBytes;
using test::ReadPicture;
using test::RunProgram;

const std::vector<std::string> kFixedStart = {"--date=1991-04-15", "--time=09:00:00"};

std::vector<std::string> With(std::vector<std::string> args) {
  args.insert(args.end(), kFixedStart.begin(), kFixedStart.end());
  return args;
}

// A plain self-advancing pass with its dumps and sound: what the export must match.
const ProgramRun& Reference() {
  static const ProgramRun run =
      RunProgram({.args = With({"--autoplay=0", "--passes=1", "--wav=reference.wav"})});
  return run;
}

// The export, with --wav as well. Its folder is relative: runs start in their own folder.
const ProgramRun& Exported() {
  static const ProgramRun run =
      RunProgram({.args = With({"--export=out", "--wav=also.wav"}), .dump = false});
  return run;
}

fs::path Out() { return Exported().dir / "out"; }

int StepCount() { return static_cast<int>(Reference().steps.size()); }

fs::path DumpPicture(int step) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.png", step);
  return Reference().dir / "dump" / name;
}

// Steps that look alike (the pauses between slides) match each other's pictures, so
// a comparison is worth something only where the next step looks different.
constexpr double kSame = 6;

void ExpectShowsTheSteps(const std::vector<Blocks>& shown, const std::string& where) {
  const int m = StepCount();
  ASSERT_EQ(static_cast<int>(shown.size()), m);
  std::vector<Blocks> steps;
  for (int n = 1; n <= m; ++n) steps.push_back(BlockMeans(ReadPicture(DumpPicture(n))));
  int telling = 0;
  for (int i = 0; i < m; ++i) {
    EXPECT_LT(Difference(shown[i], steps[i]), kSame) << where << " of step " << i + 1;
    if (i + 1 < m && Difference(shown[i], steps[i + 1]) > kSame) ++telling;
  }
  EXPECT_GT(telling, m / 2) << "the comparison would not notice steps out of order";
}

TEST(Export, WritesEveryFileAndSaysWhere) {
  const ProgramRun& run = Exported();
  ASSERT_EQ(run.status, 0) << run.err;
  const int m = StepCount();
  ASSERT_GT(m, 20);
  std::set<std::string> expected = {"sound.wav", "contact-sheet.png", "handout.pdf"};
  for (int n = 1; n <= m; ++n) expected.insert(platform::StepFileName(n, m));
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(Out())) found.insert(entry.path().filename());
  EXPECT_EQ(found, expected) << "and no temporary files";
  EXPECT_EQ(*expected.begin(), "contact-sheet.png");
  EXPECT_TRUE(expected.count("step-01.png"));

  // Progress, step by step, and where everything went.
  for (int n = 1; n <= m; ++n) {
    const std::string line = "step " + std::to_string(n) + " of " + std::to_string(m);
    EXPECT_NE(run.err.find(line), std::string::npos) << line;
  }
  EXPECT_NE(run.out.find(" to out"), std::string::npos) << run.out;
  for (const char* file : {"step-01.png", "contact-sheet.png", "handout.pdf", "sound.wav"})
    EXPECT_NE(run.out.find(file), std::string::npos) << file << " in:\n" << run.out;
}

TEST(Export, SoundIsThePassesSound) {
  ASSERT_EQ(Exported().status, 0);
  const std::string sound = ReadBytes(Out() / "sound.wav");
  EXPECT_GT(sound.size(), 44u + 44100u);
  EXPECT_EQ(sound, ReadBytes(Reference().dir / "reference.wav"));
  EXPECT_EQ(sound, ReadBytes(Exported().dir / "also.wav"));
}

TEST(Export, PicturesEqualTheDumpsOfTheSameSteps) {
  ASSERT_EQ(Exported().status, 0);
  const int m = StepCount();
  for (int n = 1; n <= m; ++n) {
    const Image exported = ReadPicture(Out() / platform::StepFileName(n, m));
    const Image dumped = ReadPicture(DumpPicture(n));
    ASSERT_EQ(exported.width, 640);
    ASSERT_EQ(exported.height, 400);
    EXPECT_TRUE(exported.pixels == dumped.pixels) << "step " << n;
  }
}

TEST(Export, ContactSheetHasOneThumbnailPerStep) {
  ASSERT_EQ(Exported().status, 0);
  const int m = StepCount();
  const Image sheet = ReadPicture(Out() / "contact-sheet.png");
  const platform::SheetLayout layout = platform::ContactSheetLayout(m);
  ASSERT_EQ(sheet.width, layout.width);
  ASSERT_EQ(sheet.height, layout.height);
  std::vector<Blocks> shown;
  for (int i = 0; i < m; ++i) {
    const platform::PixelRect t = layout.thumbnail(i);
    shown.push_back(BlockMeans(sheet, t.x, t.y, t.width, t.height));
  }
  ExpectShowsTheSteps(shown, "thumbnail");
  // Nothing in the cells after the last.
  const platform::Rgb ground = sheet.at(1, sheet.height - 2);
  for (int i = m; i < layout.columns * layout.rows; ++i) {
    const platform::PixelRect t = layout.thumbnail(i);
    EXPECT_EQ(sheet.at(t.x + t.width / 2, t.y + t.height / 2), ground) << "cell " << i;
  }
}

TEST(Export, HandoutHasAPagePerStepShowingItsPictureNumberAndSlide) {
  if (!test::HaveTool("pdftoppm") || !test::HaveTool("pdftotext"))
    GTEST_SKIP() << "poppler-utils is not installed";
  ASSERT_EQ(Exported().status, 0);
  const int m = StepCount();
  const fs::path pdf = Out() / "handout.pdf";
  const fs::path pages = Exported().dir / "pages";
  fs::create_directories(pages);
  const auto render =
      test::Shell("pdftoppm -r 72 -png '" + pdf.string() + "' '" + (pages / "p").string() + "'",
                  Exported().dir);
  ASSERT_EQ(render.status, 0) << render.err;

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(pages)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(static_cast<int>(files.size()), m);
  std::vector<Blocks> shown;
  using L = platform::HandoutLayout;
  for (const auto& file : files)
    shown.push_back(BlockMeans(ReadPicture(file), L::kPictureX, L::kPictureY, L::kPictureWidth,
                               L::kPictureHeight));
  ExpectShowsTheSteps(shown, "page");

  // Each page's heading: the slide's name, then "Step n of m".
  const auto text = test::Shell("pdftotext '" + pdf.string() + "' -", Exported().dir);
  ASSERT_EQ(text.status, 0) << text.err;
  std::vector<std::string> names;
  std::size_t at = 0;
  for (int n = 1; n <= m; ++n) {
    const std::size_t end = text.out.find('\f', at);
    const std::string page = text.out.substr(at, end - at);
    at = end + 1;
    EXPECT_NE(page.find("Step " + std::to_string(n) + " of " + std::to_string(m)),
              std::string::npos)
        << page;
    const std::string name = page.substr(0, page.find('\n'));
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  const std::vector<std::string> expected = {
      "Title",           "Between slides",    "Proposal slides", "Between slides",
      "System overview", "Function overview", "Between slides",  "Demonstration",
      "Language choice", "Guidance menu",     "Between slides",  "Closing screen",
      "Between slides",  "Quit question"};
  EXPECT_EQ(names, expected);
}

TEST(Export, ReplacesAnEarlierLongerExport) {
  // Script snaps are steps too; a later, shorter export leaves none of them behind.
  const fs::path dir = fs::temp_directory_path() / ("qz-export-again-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string exportTo = "--export=" + dir.string();
  const auto longer =
      RunProgram({.args = With({exportTo}), .script = "ready\nsnap\nsnap\n", .dump = false});
  ASSERT_EQ(longer.status, 0) << longer.err;
  const int m = StepCount();
  EXPECT_TRUE(fs::exists(dir / platform::StepFileName(m + 2, m + 2)));
  const auto again = RunProgram({.args = With({exportTo}), .dump = false});
  ASSERT_EQ(again.status, 0) << again.err;
  int steps = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    steps += entry.path().filename().string().starts_with("step-");
  EXPECT_EQ(steps, m);
  EXPECT_TRUE(ReadPicture(dir / platform::StepFileName(m, m)).pixels ==
              ReadPicture(DumpPicture(m)).pixels);
  fs::remove_all(dir);
}

TEST(Export, AFolderThatCannotBeMadeIsAnError) {
  // The script file stands where the folder should be.
  const auto run =
      RunProgram({.args = {"--export=input.txt/out"}, .script = "ready\n", .dump = false});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot export to input.txt/out"), std::string::npos) << run.err;
}

TEST(Export, ARunEndingInTheErrorReportIsOneStepWithItsSheet) {
  // No DAT: the font file is not in the run's folder, so the report is the only step.
  const auto run = RunProgram({.args = {"--export=out"}, .dump = false, .datFromAssets = false});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("exported 1 step to out\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("step-01.png                   the screen\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("steps"), std::string::npos) << run.out;
  const Image sheet = ReadPicture(run.dir / "out" / "contact-sheet.png");
  const platform::SheetLayout layout = platform::ContactSheetLayout(1);
  ASSERT_EQ(sheet.width, layout.width);
  EXPECT_TRUE(fs::exists(run.dir / "out" / "handout.pdf"));
  EXPECT_FALSE(fs::exists(run.dir / "out" / "step-02.png"));
}

TEST(Autoplay, TwoPassesEndAtTheSecondQuitQuestionWithStatusZero) {
  const auto run = RunProgram({.args = With({"--autoplay=0", "--passes=2"})});
  EXPECT_EQ(run.status, 0) << run.err;
  const int m = StepCount();
  ASSERT_EQ(static_cast<int>(run.steps.size()), 2 * m);
  EXPECT_EQ(run.steps[m - 1]["kind"], "quit");
  EXPECT_EQ(run.steps[2 * m - 1]["kind"], "quit");
  EXPECT_EQ(test::StepsOfKind(run, "quit").size(), 2u);
}

TEST(Autoplay, WaitsItsTimeAtEveryPromptButAKeyOrClickGoesOnAtOnce) {
  struct Case {
    const char* what;
    std::string script;
  };
  const Case cases[] = {{"space", "ready\nkey space\n"},
                        {"click on Ready", "ready\nclick 16 392\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Once the script is used up the run goes on by itself, where headless it would end.
    const auto run =
        RunProgram({.args = With({"--autoplay=30", "--passes=1"}), .script = c.script});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(static_cast<int>(run.steps.size()), StepCount());
    const auto at = [&](int i) { return run.steps[i]["clock"].get<double>(); };
    EXPECT_LT(at(1) - at(0), 5) << "the first prompt answered by the script";
    for (int i = 2; i < StepCount(); ++i) EXPECT_GE(at(i) - at(i - 1), 30) << "step " << i + 1;
  }
}

}  // namespace
}  // namespace qz
