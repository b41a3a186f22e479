// The presenter's features run as a user would: --export and its files, and the
// self-running --autoplay.
#include "frontends/export/export.h"

#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/common/english.h"
#include "frontends/common/screen_texts.h"
#include "frontends/export/contact_sheet.h"
#include "frontends/export/handout_pdf.h"
#include "frontends/export/picture_checks.h"
#include "frontends/observers/mastering.h"
#include "support/run_program.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using machine::Image;
using test::BlockMeans;
using test::Blocks;
using test::Difference;
using test::ProgramRun;
using test::ReadBytes;
using test::ReadPicture;
using test::RunProgram;

// A fixed date and time make separate runs comparable byte for byte. The tests below rely on both:
// they subtract 9 * 3600 from a step's clock to get seconds since the start, and look for 91/04/15
// on the handout's cover.
const std::vector<std::string> kFixedStart = {"--date=1991-04-15", "--time=09:00:00"};

// The fixed start goes after the test's own arguments; the list is taken by value, so the caller's
// is left alone.
std::vector<std::string> With(std::vector<std::string> args) {
  args.insert(args.end(), kFixedStart.begin(), kFixedStart.end());
  return args;
}

// A plain self-advancing pass with its dumps and sound, each prompt held for the
// export's five seconds: what the export must match.
const ProgramRun& Reference() {
  // A static local, so the pass runs once, at the first call, and the tests share its dumps and
  // sound. They must only read its folder.
  static const ProgramRun run =
      RunProgram({.args = With({"--autoplay=5", "--passes=1", "--wav=reference.wav",
                                "--volume=" + std::to_string(frontends::kMasteredVolume)})});
  return run;
}

// The export, with --wav, --subtitles and --dump as well. Its folder is relative: runs
// start in their own folder.
const ProgramRun& Exported() {
  // Also run once and shared. Its dumps go to the folder given by --dump, so they are read from
  // "dumps", while the reference run has its own in "dump".
  static const ProgramRun run = RunProgram(
      {.args = With({"--export=out", "--wav=also.wav", "--subtitles=also.vtt", "--dump=dumps"}),
       .dump = false});
  return run;
}

// The first call starts the export itself, so a test can ask for the folder without any set-up.
fs::path Out() { return Exported().dir / "out"; }

// Steps in one pass, counted from the reference run and not written down here; the last of them is
// the quit question.
int StepCount() { return static_cast<int>(Reference().steps.size()); }

fs::path DumpPicture(int step) {
  // Room for any positive int: ten digits, ".png" and the closing null make 15.
  char name[16];
  std::snprintf(name, sizeof name, "%04d.png", step);
  return Reference().dir / "dump" / name;
}

// Steps that look alike (the pauses between slides) match each other's pictures, so
// a comparison is worth something only where the next step looks different.
constexpr double kSame = 6;

// Expects one picture per step, in order: shown[i] belongs to step i + 1. Each must be near its
// own step's dump, and more than half must also be clearly unlike the following step, or pictures
// shifted by one would pass unnoticed.
void ExpectShowsTheSteps(const std::vector<Blocks>& shown, const std::string& where) {
  const int m = StepCount();
  // The size is asserted first because the loop below indexes shown up to m. A failure here leaves
  // only this helper, not the test that called it.
  ASSERT_EQ(static_cast<int>(shown.size()), m);
  std::vector<Blocks> steps;
  for (int n = 1; n <= m; ++n) steps.push_back(BlockMeans(ReadPicture(DumpPicture(n))));
  int telling = 0;
  for (int i = 0; i < m; ++i) {
    EXPECT_LT(Difference(shown[i], steps[i]), kSame) << where << " of step " << i + 1;
    // The last step has no successor, so it can never count as telling.
    if (i + 1 < m && Difference(shown[i], steps[i + 1]) > kSame) ++telling;
  }
  EXPECT_GT(telling, m / 2) << "the comparison would not notice steps out of order";
}

TEST(Export, WritesEveryFileAndSaysWhere) {
  const ProgramRun& run = Exported();
  ASSERT_EQ(run.status, 0) << run.err;
  const int m = StepCount();
  ASSERT_GT(m, 20);
  std::set<std::string> expected = {"sound.wav", "contact-sheet.png", "handout.pdf",
                                    "transcript.md", "subtitles.vtt"};
  // The total is passed along with the number because the file name depends on both; tests should
  // build names through this function and not by hand.
  for (int n = 1; n <= m; ++n) expected.insert(frontends::StepFileName(n, m));
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(Out())) found.insert(entry.path().filename());
  // Comparing whole sets catches a file too many as well as one that is missing.
  EXPECT_EQ(found, expected) << "and no temporary files";
  EXPECT_EQ(*expected.begin(), "contact-sheet.png");
  EXPECT_TRUE(expected.count("step-01.png"));

  // Progress, step by step, and where everything went.
  for (int n = 1; n <= m; ++n) {
    const std::string line = "step " + std::to_string(n) + " of " + std::to_string(m);
    EXPECT_NE(run.err.find(line), std::string::npos) << line;
  }
  EXPECT_NE(run.out.find(" to out"), std::string::npos) << run.out;
  for (const char* file : {"step-01.png", "contact-sheet.png", "handout.pdf", "sound.wav",
                           "transcript.md", "subtitles.vtt", "dumps"})
    EXPECT_NE(run.out.find(file), std::string::npos) << file << " in:\n" << run.out;
}

TEST(Export, SoundIsThePassesSoundOnItsTimeline) {
  ASSERT_EQ(Exported().status, 0);
  // The sums below take the file as a 44-byte header followed by 16-bit mono samples at 44100 a
  // second: 88244 bytes are (88244 - 44) / 2 / 44100 = 1 second.
  const std::string sound = ReadBytes(Out() / "sound.wav");
  // Every prompt held five seconds, the silences kept: as long as the pass.
  const double seconds = static_cast<double>(sound.size() - 44) / 2 / 44100;
  // The last clock is read when the quit question comes up, but the sound runs on through the time
  // that prompt is held. So it must be longer than this value, by less than six seconds.
  const double pass = Reference().steps.back()["clock"].get<double>() - 9 * 3600;
  EXPECT_GT(seconds, pass);
  EXPECT_LT(seconds, pass + 6);
  // The pass's sound at the mastered volume under the mastering gain, sample for sample
  // (to the rounding of each: the export's gain acts on the wave before it is rounded).
  const std::string reference = ReadBytes(Reference().dir / "reference.wav");
  // Asserted, because the loop below reads the reference at every index of the export's sound.
  ASSERT_EQ(sound.size(), reference.size());
  EXPECT_EQ(sound.substr(0, 44), reference.substr(0, 44)) << "the header";
  // Puts a little-endian sample together. The bytes become unsigned first, as a plain char may be
  // negative and would then smear its sign over the high byte: FE FF gives 0xFFFE, which is -2.
  const auto sample = [](const std::string& wav, std::size_t i) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(wav[44 + 2 * i]) |
                                     static_cast<unsigned char>(wav[45 + 2 * i]) << 8);
  };
  std::size_t off = 0;
  // Counts the samples that are off by more than one unit instead of reporting each, so a wrong
  // gain gives one failure and not one for every sample.
  for (std::size_t i = 0; i < (sound.size() - 44) / 2; ++i)
    off += std::abs(sample(sound, i) - sample(reference, i) * frontends::MasteringGain()) > 1.0;
  EXPECT_EQ(off, 0u) << "samples not the pass's at the mastering gain";
  EXPECT_EQ(sound, ReadBytes(Exported().dir / "also.wav"));
}

TEST(Export, PicturesEqualTheDumpsOfTheSameSteps) {
  ASSERT_EQ(Exported().status, 0);
  const int m = StepCount();
  for (int n = 1; n <= m; ++n) {
    const machine::Image exported = ReadPicture(Out() / frontends::StepFileName(n, m));
    const machine::Image dumped = ReadPicture(DumpPicture(n));
    ASSERT_EQ(exported.width, 640);
    ASSERT_EQ(exported.height, 400);
    // The comparison is made inside EXPECT_TRUE so that a failure names the step and doesn't print
    // pixel values.
    EXPECT_TRUE(exported.pixels == dumped.pixels) << "step " << n;
    // --dump in the export's run: the same steps as a pass held as long at each prompt.
    char name[16];
    std::snprintf(name, sizeof name, "%04d", n);
    const fs::path own = Exported().dir / "dumps" / name;
    EXPECT_TRUE(ReadPicture(own.string() + ".png").pixels == dumped.pixels) << "step " << n;
    // The description has to match byte for byte, clock included, so this also proves that the
    // export held each prompt as long as the reference pass did.
    EXPECT_EQ(ReadBytes(own.string() + ".json"),
              ReadBytes(Reference().dir / "dump" / (std::string(name) + ".json")))
        << "step " << n;
  }
  // A picture and a description for each step, and nothing else in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(Exported().dir / "dumps"), {}), 2 * m);
}

TEST(Export, ContactSheetHasOneThumbnailPerStep) {
  ASSERT_EQ(Exported().status, 0);
  const int m = StepCount();
  const machine::Image sheet = ReadPicture(Out() / "contact-sheet.png");
  // The layout comes from the exporter's own function, so the test follows a change of columns or
  // margins. What it checks is that the pictures stand where the layout says.
  const frontends::SheetLayout layout = frontends::ContactSheetLayout(m);
  ASSERT_EQ(sheet.width, layout.width);
  ASSERT_EQ(sheet.height, layout.height);
  std::vector<Blocks> shown;
  for (int i = 0; i < m; ++i) {
    const frontends::PixelRect t = layout.thumbnail(i);
    // Thumbnails are smaller than the dumps, so they can't be compared pixel by pixel; the means
    // of their blocks can.
    shown.push_back(BlockMeans(sheet, t.x, t.y, t.width, t.height));
  }
  ExpectShowsTheSteps(shown, "thumbnail");
  // Nothing in the cells after the last.
  const machine::Rgb ground = sheet.at(1, sheet.height - 2);
  // Goes through the cells left over in the last row. When the steps fill the grid exactly there
  // are none and the loop does nothing.
  for (int i = m; i < layout.columns * layout.rows; ++i) {
    const frontends::PixelRect t = layout.thumbnail(i);
    EXPECT_EQ(sheet.at(t.x + t.width / 2, t.y + t.height / 2), ground) << "cell " << i;
  }
}

// The dump's picture above the prompt row is one colour: the handout leaves it out.
bool ShowsNothing(int step) {
  const machine::Image picture = ReadPicture(DumpPicture(step));
  // Stops at 384 because the 400 lines hold 25 text rows of 16, and the last row begins there. Any
  // single colour counts as nothing shown, not only black, since each pixel is compared with the
  // first.
  for (int y = 0; y < 384; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.at(x, y) != picture.at(0, 0)) return false;
  return true;
}

// The text of one page, counted from 1 as pdftotext does; the final "-" sends it to standard
// output. Callers have to make sure the tool is installed.
std::string PdfText(const fs::path& pdf, int page) {
  const auto text = test::Shell("pdftotext -f " + std::to_string(page) + " -l " +
                                    std::to_string(page) + " '" + pdf.string() + "' -",
                                Exported().dir);
  EXPECT_EQ(text.status, 0) << text.err;
  return text.out;
}

TEST(Export, HandoutHasATitlePageThenAPagePerStepThatShowsSomething) {
  if (!test::HaveTool("pdftoppm") || !test::HaveTool("pdftotext"))
    GTEST_SKIP() << "poppler-utils is not installed";
  ASSERT_EQ(Exported().status, 0);
  const int m = StepCount();
  const fs::path pdf = Out() / "handout.pdf";
  const fs::path pages = Exported().dir / "pages";
  fs::create_directories(pages);
  // At 72 dots per inch one pixel is one PDF point, so the layout's numbers can be used directly
  // as pixel positions in the rendered pages.
  const auto render =
      test::Shell("pdftoppm -r 72 -png '" + pdf.string() + "' '" + (pages / "p").string() + "'",
                  Exported().dir);
  ASSERT_EQ(render.status, 0) << render.err;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(pages)) files.push_back(entry.path());
  // A directory is listed in no particular order. pdftoppm pads its page numbers to equal width,
  // so sorting by name gives the page order.
  std::sort(files.begin(), files.end());

  std::vector<int> shown;
  for (int n = 1; n <= m; ++n)
    if (!ShowsNothing(n)) shown.push_back(n);
  ASSERT_GT(shown.size(), 15u);
  // At least one step must have been left out, or the rule about empty screens would go untested.
  // The page count then has to be the shown steps plus the cover.
  ASSERT_LT(shown.size(), static_cast<std::size_t>(m));
  ASSERT_EQ(files.size(), shown.size() + 1);

  // The cover says what this is, when and on what it ran, that it was rebuilt, and
  // reads the program's dates in words.
  std::string cover = PdfText(pdf, 1);
  // The cover's lines may break inside a phrase; with blanks for line breaks the phrases are found
  // wherever they wrap.
  for (char& c : cover)
    if (c == '\n') c = ' ';
  for (const char* said : {"QZ観光案内システム", "early 1990s", "MS-DOS", "PC-9801", "rebuilt",
                           "year/month/day", "91/04/15 is 15 April 1991", "Exported on "})
    EXPECT_NE(cover.find(said), std::string::npos) << said << " in: " << cover;
  const auto& table = frontends::EnglishTables::BuiltIn();
  using L = frontends::HandoutLayout;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Three numberings meet here: i counts the pages after the cover from 0, n is the step's
    // number in the pass, and the PDF page is i + 2. For i = 0 that is page 2, whose rendered
    // picture is files[1].
    const int n = shown[i];
    SCOPED_TRACE("step " + std::to_string(n));
    const std::string text = PdfText(pdf, static_cast<int>(i) + 2);
    EXPECT_NE(text.find("Step " + std::to_string(n) + " of " + std::to_string(m)),
              std::string::npos)
        << text;
    // Headed by the slide's name; the step's summary under its picture.
    const frontends::StepLine* line = table.step(n);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(text.starts_with(line->slide)) << text;
    // Only the beginning of the summary is looked for, as a longer one can be broken over several
    // lines.
    EXPECT_NE(text.find(line->summary.substr(0, 24)), std::string::npos) << text;
    const machine::Image page = ReadPicture(files[i + 1]);
    const Blocks blocks =
        BlockMeans(page, L::kPictureX, L::kPictureY, L::kPictureWidth, L::kPictureHeight);
    EXPECT_LT(Difference(blocks, BlockMeans(ReadPicture(DumpPicture(n)))), kSame);
    bool allBlack = true;
    for (const auto p : page.pixels) allBlack = allBlack && p.r < 16 && p.g < 16 && p.b < 16;
    EXPECT_FALSE(allBlack);
    // The title step's page and the improvement plan's pages carry their texts as text.
    if (n == 1) {
      EXPECT_NE(text.find("観光案内システム"), std::string::npos) << text;
    }
    if (n >= 7 && n <= 9) {
      EXPECT_NE(text.find("＜改善案＞"), std::string::npos) << text;
      EXPECT_NE(text.find("<Improvement Plan>"), std::string::npos) << text;
    }
    // Half-width kana are found by a search in full-width.
    if (n == 5) {
      EXPECT_NE(text.find("・サービスの低下"), std::string::npos) << text;
    }
    // No Ready and no clock under the picture: they are the prompt's.
    EXPECT_EQ(text.find("Ready"), std::string::npos) << text;
  }

  // Skipping leaves the test at once, so this stands after everything that needs only the poppler
  // tools. Failures found up to here still count.
  if (!test::HaveTool("mutool")) GTEST_SKIP() << "mupdf-tools is not installed";
  const auto outline = test::Shell("mutool show '" + pdf.string() + "' outline", Exported().dir);
  ASSERT_EQ(outline.status, 0) << outline.err;
  std::vector<std::string> bookmarks;
  // Picks the quoted title out of each outline line; the page number must be there but isn't
  // compared.
  static const std::regex kEntry("\"([^\"]*)\"\t#page=([0-9]+)");
  for (auto it = std::sregex_iterator(outline.out.begin(), outline.out.end(), kEntry);
       it != std::sregex_iterator(); ++it)
    bookmarks.push_back((*it)[1]);
  const std::vector<std::string> expected = {"Title",     "Problems",  "Remedies", "Purpose",
                                             "Overview",  "Functions", "Live demo", "Language",
                                             "Menu",      "Closing"};
  EXPECT_EQ(bookmarks, expected) << outline.out;
  const auto language =
      test::Shell("mutool show '" + pdf.string() + "' trailer/Root/Lang", Exported().dir);
  EXPECT_NE(language.out.find("(en)"), std::string::npos) << language.out << language.err;
}

std::string ReadText(const fs::path& path) { return ReadBytes(path); }

// A transcript cell as the text: the escapes of the Markdown table undone.
std::string Unescaped(std::string cell) {
  // The ampersand is undone last. Were it first, "&amp;lt;" would turn into "&lt;" and then into
  // "<", though the cell meant the literal text "&lt;".
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"&nbsp;", " "}, {"&lt;", "<"}, {"\\|", "|"}, {"&amp;", "&"}}) {
    // The search goes on one character after the replacement, so what was just put in is not
    // undone again: "&amp;amp;" becomes "&amp;" and stays so.
    for (std::size_t at = cell.find(from); at != std::string::npos; at = cell.find(from, at + 1))
      cell.replace(at, from.size(), to);
  }
  return cell;
}

// The transcript's rows: Japanese and English, by step.
std::map<int, std::vector<std::pair<std::string, std::string>>> TranscriptRows() {
  // A step whose section has no table rows gets no entry, so readers of the map must check for the
  // step before asking for it.
  std::map<int, std::vector<std::pair<std::string, std::string>>> rows;
  std::istringstream in(ReadText(Out() / "transcript.md"));
  int step = 0;
  static const std::regex kStep(R"(## Step ([0-9]+): .+)");
  // A pipe inside a cell is written with a backslash before it, so it never looks like the blank,
  // pipe, blank that parts the two columns.
  static const std::regex kRow(R"(\| (.*) \| (.*) \|)");
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    // A heading sets the step that the rows after it belong to. The table's own header and its
    // dashed line also look like rows and are passed over by name.
    if (std::regex_match(line, match, kStep))
      step = std::stoi(match[1]);
    else if (std::regex_match(line, match, kRow) && match[1] != "Japanese" && match[1] != "---")
      rows[step].emplace_back(Unescaped(match[1]), Unescaped(match[2]));
  }
  return rows;
}

TEST(Export, TranscriptHoldsEveryTextOfTheSlidesAndOfTheTextPlaneWithItsEnglish) {
  ASSERT_EQ(Exported().status, 0);
  const auto rows = TranscriptRows();
  // The highest step with a row is the last one, so the quit question has its text in the
  // transcript too.
  ASSERT_EQ(static_cast<int>(rows.rbegin()->first), StepCount());
  for (const auto& [step, texts] : rows)
    for (const auto& [ja, en] : texts) EXPECT_NE(en, "—") << "step " << step << ": " << ja;

  // Every literal of the slides' tables, a phrase at a time, somewhere in a Japanese cell.
  const auto inJapanese = [&](const std::string& text) {
    for (const auto& [step, texts] : rows)
      for (const auto& [ja, en] : texts)
        if (ja.find(text) != std::string::npos) return true;
    return false;
  };
  // Finds the texts in the source code itself: the string inside Sjis("...") or after the number
  // in Bar(n, "..."). A slide that writes its text in another form is not seen by this check.
  static const std::regex kLiteral(R"re((?:Sjis\(|Bar\([0-9]+, )"([^"]+)")re");
  int literals = 0;
  // Reads the slides' sources from the source tree, which therefore has to be present when the
  // test runs.
  for (const auto& entry : fs::directory_iterator(fs::path(QZ_SOURCE_DIR) / "src/slides")) {
    const std::string source = ReadText(entry.path());
    for (auto it = std::sregex_iterator(source.begin(), source.end(), kLiteral);
         it != std::sregex_iterator(); ++it) {
      std::string literal = (*it)[1];
      // Two or more blanks separate phrases and a single blank belongs to one, so "A  B C" gives
      // "A" and "B C". The -1 below asks for the pieces between the gaps, not for the gaps.
      static const std::regex kGap("  +");
      for (auto part = std::sregex_token_iterator(literal.begin(), literal.end(), kGap, -1);
           part != std::sregex_token_iterator(); ++part) {
        std::string phrase = *part;
        phrase.erase(0, phrase.find_first_not_of(' '));
        phrase.erase(phrase.find_last_not_of(' ') + 1);
        // A literal that begins with a gap gives an empty first piece, and one made of blanks only
        // is trimmed to nothing.
        if (phrase.empty()) continue;
        ++literals;
        EXPECT_TRUE(inJapanese(phrase)) << entry.path().filename() << ": " << phrase;
      }
    }
  }
  // Guards the search itself: if the pattern stopped matching the sources, the loop would check
  // nothing and still pass.
  EXPECT_GT(literals, 60);

  // Every phrase of the text plane at its step, the prompt's own left out.
  for (const auto& dump : Reference().steps) {
    const int step = dump["step"];
    // A step without a section gets an empty list, so a phrase on its screen fails the check below
    // instead of throwing from at().
    const auto& texts =
        rows.count(step) ? rows.at(step) : std::vector<std::pair<std::string, std::string>>{};
    for (int row = 1; row <= 25; ++row) {
      // The dump gives each cell as four hexadecimal digits, so cell k of a row starts at
      // character 4 * k.
      const std::string codes = dump["vram"][row - 1];
      std::vector<std::uint16_t> cells;
      for (std::size_t at = 0; at + 4 <= codes.size(); at += 4)
        cells.push_back(static_cast<std::uint16_t>(std::stoul(codes.substr(at, 4), nullptr, 16)));
      for (const auto& phrase : frontends::PhrasesOfRow(cells)) {
        // The prompt's own texts on row 25: the word Ready, and the clock, which takes columns 76
        // to 80.
        if (row == 25 && (phrase.text == "Ready" || phrase.column >= 76)) continue;
        // Texts translated together are one row that holds them all.
        const bool found = std::any_of(texts.begin(), texts.end(), [&](const auto& t) {
          return t.first.find(phrase.text) != std::string::npos;
        });
        EXPECT_TRUE(found) << "step " << step << ", row " << row << ": " << phrase.text;
      }
    }
  }
}

TEST(Export, SubtitlesGiveEachStepItsEnglishFromItsMoment) {
  ASSERT_EQ(Exported().status, 0);
  const std::string vtt = ReadText(Out() / "subtitles.vtt");
  EXPECT_EQ(vtt, ReadText(Exported().dir / "also.vtt"));
  ASSERT_TRUE(vtt.starts_with("WEBVTT\n"));
  // Groups 2 to 5 are the start as hours, minutes, seconds and thousandths, 6 to 9 the end in the
  // same order, and 10 the first line of the cue's text.
  static const std::regex kCue(
      R"((\d+)\n(\d\d):(\d\d):(\d\d)\.(\d\d\d) --> (\d\d):(\d\d):(\d\d)\.(\d\d\d)\n([^\n]+))");
  std::vector<double> starts;
  std::vector<std::string> firstLines;
  for (auto it = std::sregex_iterator(vtt.begin(), vtt.end(), kCue); it != std::sregex_iterator();
       ++it) {
    const auto& c = *it;
    // Seconds from the four groups beginning at i, so t(2) is the start and t(6) the end:
    // 00:01:02.500 gives 62.5.
    const auto t = [&](int i) {
      return std::stoi(c[i]) * 3600 + std::stoi(c[i + 1]) * 60 + std::stoi(c[i + 2]) +
             std::stoi(c[i + 3]) / 1000.0;
    };
    EXPECT_LT(t(2), t(6));
    if (!starts.empty()) {
      // Cues may start together but never go backwards.
      EXPECT_GE(t(2), starts.back());
    }
    starts.push_back(t(2));
    firstLines.push_back(c[10]);
  }
  ASSERT_GT(static_cast<int>(starts.size()), StepCount()) << "full screens take several cues";
  // The title is drawn before the first prompt; the heading of the current problems
  // as its step's screen changes, not at its prompt.
  EXPECT_LT(starts[0], Reference().steps[0]["clock"].get<double>() - 9 * 3600);
  EXPECT_EQ(firstLines[0], "QZ Sightseeing Guidance System");
  // A line that isn't there gives the size of the list, which the assertion on plan + 1 turns into
  // a failure before anything is indexed.
  const auto at = [&](const std::string& line) {
    return std::find(firstLines.begin(), firstLines.end(), line) - firstLines.begin();
  };
  const auto plan = at("&lt;Improvement Plan&gt;");
  ASSERT_LT(plan + 1, static_cast<long>(firstLines.size()));
  EXPECT_EQ(firstLines[plan + 1], "• Replace manual information searches with")
      << "the new point only";
  EXPECT_TRUE(std::any_of(firstLines.begin(), firstLines.begin() + plan,
                          [](const std::string& l) { return l.find("curtains") != std::string::npos; }))
      << "a step without text: its summary";
}

TEST(Subtitles, ARunOfItsOwnWritesItsStepsOnItsTimeline) {
  const auto run = RunProgram(
      {.args = With({"--autoplay=0", "--passes=1", "--subtitles=s.vtt"}), .dump = false});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string vtt = ReadText(run.dir / "s.vtt");
  // The first cue must start within the first tenth of a second, as the times count from the start
  // of the run and not from midnight.
  EXPECT_TRUE(vtt.starts_with("WEBVTT\n\n1\n00:00:00.0")) << vtt;
  EXPECT_NE(vtt.find("&lt;Current Problems&gt;"), std::string::npos) << vtt;
  // /dev/null is not a folder, so nothing can be created below it, whatever rights the test runs
  // with.
  const auto bad =
      RunProgram({.args = With({"--autoplay=0", "--passes=1", "--subtitles=/dev/null/s.vtt"}),
                  .dump = false});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("s.vtt"), std::string::npos) << bad.err;
}

TEST(Subtitles, AStepReachedByAJumpHasItsOwnTexts) {
  // The jumps run the program again unseen: what it drew on the way counts all the same.
  const auto run = RunProgram({.args = With({"--subtitles=s.vtt"}),
                               .script = "ready\nwait 1\ngoto 17\nready\nwait 1\ngoto 4\nready\n"
                                         "wait 1\nquit\n",
                               .dump = false});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string vtt = ReadText(run.dir / "s.vtt");
  // The text of cue n without its number and time lines, or an empty string if there is no such
  // cue. The step of 3 over the number and its two line breaks fits one digit, so n must be below
  // 10. The last cue has no blank line after it: its text runs to the end of the file, less the
  // final line break.
  const auto cue = [&](int n) {
    const std::size_t at = vtt.find("\n" + std::to_string(n) + "\n");
    if (at == std::string::npos) return std::string();
    const std::size_t text = vtt.find('\n', at + 3) + 1;
    std::string body = vtt.substr(text, vtt.find("\n\n", text) - text);
    if (body.ends_with('\n')) body.pop_back();
    return body;
  };
  EXPECT_EQ(cue(4), "Function Overview Diagram\nMaintenance functions") << vtt;
  EXPECT_EQ(cue(5), "New entry\nEdit") << vtt;
  EXPECT_EQ(cue(7), "&lt;Current Problems&gt;\n• Declining efficiency") << vtt;
}

TEST(Export, WithoutAJapaneseFontTheHandoutIsRefusedAndSaidSo) {
  // fontconfig without any font, as on a server with none installed.
  const fs::path config = fs::temp_directory_path() / ("qz-no-fonts-" + std::to_string(getpid()));
  {
    // The stream lives in a block of its own so that the file is written and closed before the
    // program starts and reads it.
    std::ofstream out(config);
    out << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  }
  const auto run = RunProgram({.args = With({"--export=out"}),
                               .env = {{"FONTCONFIG_FILE", config.string()}},
                               .dump = false});
  fs::remove(config);
  // The refusal of the handout makes the whole run fail, but the other files must still be
  // written, as the end of this test checks.
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("no font with Japanese characters"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("fonts-noto-cjk"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("exported "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("handout.pdf                   FAILED"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(run.dir / "out" / "handout.pdf")) << "never a handout of boxes";
  for (const char* name : {"step-01.png", "contact-sheet.png", "transcript.md", "sound.wav"})
    EXPECT_TRUE(fs::exists(run.dir / "out" / name)) << name;
}

TEST(Export, ReplacesAnEarlierLongerExport) {
  // Script snaps are steps too; a later, shorter export leaves none of them behind.
  const fs::path dir = fs::temp_directory_path() / ("qz-export-again-" + std::to_string(getpid()));
  // Clears away what an interrupted run with the same process number may have left.
  fs::remove_all(dir);
  // An absolute path, because each run starts in a folder of its own and both exports have to meet
  // in the same one.
  const std::string exportTo = "--export=" + dir.string();
  // The two snaps at the first prompt add two steps, so this export ends at step m + 2.
  const auto longer =
      RunProgram({.args = With({exportTo}), .script = "ready\nsnap\nsnap\n", .dump = false});
  ASSERT_EQ(longer.status, 0) << longer.err;
  const int m = StepCount();
  EXPECT_TRUE(fs::exists(dir / frontends::StepFileName(m + 2, m + 2)));
  const auto again = RunProgram({.args = With({exportTo}), .dump = false});
  ASSERT_EQ(again.status, 0) << again.err;
  int steps = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    steps += entry.path().filename().string().starts_with("step-");
  EXPECT_EQ(steps, m);
  // In the longer export this file held the picture of an earlier step, since the snaps moved the
  // later ones up by two. The right picture shows that the file was written again and not merely
  // kept.
  EXPECT_TRUE(ReadPicture(dir / frontends::StepFileName(m, m)).pixels ==
              ReadPicture(DumpPicture(m)).pixels);
  fs::remove_all(dir);
}

TEST(Export, AFolderThatCannotBeMadeIsAnError) {
  // The script file stands where the folder should be.
  const auto run =
      RunProgram({.args = {"--export=input.txt/out"}, .script = "ready\n", .dump = false});
  // A status of 1 marks a failure while running; mistakes in the options or the script give 2
  // elsewhere in these tests.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot export to input.txt/out"), std::string::npos) << run.err;
}

TEST(Export, ARunEndingInTheErrorReportIsOneStepWithItsSheet) {
  // No DAT: the font file is not in the run's folder, so the report is the only step.
  const auto run = RunProgram({.args = {"--export=out"}, .dump = false, .datFromAssets = false});
  // The status stays that of the failed program, although the export of its one step succeeds.
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("exported 1 step to out\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("step-01.png                   the screen\n"), std::string::npos)
      << run.out;
  // One step must be reported in the singular throughout.
  EXPECT_EQ(run.out.find("steps"), std::string::npos) << run.out;
  const machine::Image sheet = ReadPicture(run.dir / "out" / "contact-sheet.png");
  const frontends::SheetLayout layout = frontends::ContactSheetLayout(1);
  ASSERT_EQ(sheet.width, layout.width);
  EXPECT_TRUE(fs::exists(run.dir / "out" / "handout.pdf"));
  EXPECT_FALSE(fs::exists(run.dir / "out" / "step-02.png"));
}

TEST(Autoplay, TwoPassesEndAtTheSecondQuitQuestionWithStatusZero) {
  const auto run = RunProgram({.args = With({"--autoplay=0", "--passes=2"})});
  EXPECT_EQ(run.status, 0) << run.err;
  const int m = StepCount();
  ASSERT_EQ(static_cast<int>(run.steps.size()), 2 * m);
  // With m steps a pass, the quit questions are at m - 1 and 2 * m - 1: the first is answered so
  // that the show goes round again, the second ends the run.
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
    // The program's clock in seconds when step i + 1 was recorded. Waits are measured by it and
    // not by how long the test takes.
    const auto at = [&](int i) { return run.steps[i]["clock"].get<double>(); };
    EXPECT_LT(at(1) - at(0), 5) << "the first prompt answered by the script";
    // Starts at 2 because the wait between the first two steps was cut short by the script; from
    // there on each prompt has to last its full 30 seconds.
    for (int i = 2; i < StepCount(); ++i) EXPECT_GE(at(i) - at(i - 1), 30) << "step " << i + 1;
  }
}

}  // namespace
}  // namespace qz
