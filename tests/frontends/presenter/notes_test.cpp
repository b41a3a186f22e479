/*
 * Checks how a speaker's notes, split by "## N" headings, become a map from step number to text.
 * The tests go from parsing strings to loading files, and separate two kinds of trouble. Text that
 * is not UTF-8 or a file that cannot be read throws NotesError, while a doubtful heading adds a
 * warning and the remaining notes are still returned. The 29 passed throughout is the highest step
 * a heading may name.
 */
#include "frontends/presenter/notes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qz::frontends {
namespace {

TEST(Notes, HeadingsBeginEachStepsNotes) {
  const Notes notes = ParseNotes(
      "A comment before the first heading.\n"
      "## 1\n"
      "タイトル: the title.\r\n"
      "\n"
      "Second line.\n"
      "##  29 \n"
      "終了の確認\n"
      "## 3\n",
      29);
  // The line before the first heading belongs to no step and is dropped. Carriage returns and the
  // newline at the end go, but the blank line inside step 1's notes stays. Step 3 has a heading
  // and no text, so it is present with an empty string rather than absent.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes.at(1), "タイトル: the title.\n\nSecond line.");
  EXPECT_EQ(notes.at(29), "終了の確認");
  EXPECT_EQ(notes.at(3), "");
  EXPECT_TRUE(ParseNotes("no heading at all\n", 29).empty());
}

TEST(Notes, TextThatIsNotUtf8IsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"## 1\nok\n\xFF\xFE bad\n", "line 3 is not UTF-8"},
      {"## 1\n\xE3\x81\n", "not UTF-8"},             // cut short
      {"## 1\n\xC0\xAF\n", "not UTF-8"},             // over-long
      {"## 1\n\xED\xA0\x80\n", "not UTF-8"},         // a surrogate
  };
  for (const auto& c : cases) {
    try {
      ParseNotes(c.text, 29);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const NotesError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Headings that look like mistakes: a warning with the line, and the notes still open
// with what can be read.
TEST(Notes, MistakenHeadingsWarnWithTheirLineAndStillOpen) {
  // `steps` is the number of entries left in the map. "##3" opens no step, so its case keeps step
  // 1 alone, whereas "## 2 (1:6)" still opens step 2 despite its unreadable time.
  const struct {
    const char* text;
    const char* says;  // "" for no warning
    std::size_t steps;
  } cases[] = {
      {"## 1\nfine\n", "", 1},
      {"#3\nx\n## 1\ny\n", "line 1: \"#3\" looks like a heading", 1},
      {"## 1\n##3\nx\n", "line 2: \"##3\" looks like a heading", 1},
      {"## 1\n# 4 is a number\n", "line 2: \"# 4 is a number\" looks like a heading", 1},
      {"## 1\n## 30\nlost\n## 2\nkept\n", "line 2: \"## 30\" is no step of the pass (1-29)", 2},
      {"## 0\nx\n", "line 1: \"## 0\" is no step", 0},
      {"## x\n", "line 1: \"## x\" is no step", 0},
      {"## 2 (1:6)\nx\n", "line 1: \"## 2 (1:6)\": the time is not M:SS", 1},
      {"just text\n", "no heading \"## N\"", 0},
      {"", "the notes are empty", 0},
      {"## 1\n### A subheading\n", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const NotesFile file = ParseNotesFile(c.text, 29);
    EXPECT_EQ(file.notes.size(), c.steps);
    if (*c.says == '\0') {
      EXPECT_TRUE(file.warnings.empty()) << file.warnings.front();
    } else {
      // Exactly one warning is expected, so a mistaken heading must not set off a second one about
      // the same text. The comparison is by prefix, leaving the advice that follows free to
      // change.
      ASSERT_EQ(file.warnings.size(), 1u);
      EXPECT_TRUE(file.warnings[0].starts_with(c.says)) << file.warnings[0];
    }
  }
  // Text under the refused "## 30" is discarded, not added to step 1, until the next valid heading
  // takes over.
  const NotesFile file = ParseNotesFile("## 1\n## 30\nlost\n## 2\nkept\n", 29);
  EXPECT_EQ(file.notes.at(1), "");
  EXPECT_EQ(file.notes.at(2), "kept");
}

TEST(Notes, HeadingsMayPlanTheStepsTime) {
  const NotesFile file = ParseNotesFile("## 1 (0:45)\na\n## 2\nb\n## 3 (12:05)\n", 29);
  // Minutes and seconds become seconds: 12:05 is 12 * 60 + 5 = 725. Step 2 gives no time and so
  // has no entry, while step 3 is planned even without any text.
  EXPECT_EQ(file.planned, (PlannedTimes{{1, 45.0}, {3, 725.0}}));
  EXPECT_EQ(file.notes.at(1), "a");
}

TEST(Notes, AFileThatCannotBeReadIsNamed) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "qz-notes-test";
  std::filesystem::create_directories(dir);
  // The message has to carry both the path and the reason, so the user can tell which file was
  // refused and why.
  const auto expectRefused = [&](const std::filesystem::path& path, const char* says) {
    try {
      LoadNotes(path, 29);
      ADD_FAILURE() << "read " << path;
    } catch (const NotesError& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  };
  expectRefused(dir / "missing.txt", "no such file");
  expectRefused(dir, "not a regular file");
  // One byte over 1 MiB, the smallest size that must be refused. The temporary stream closes at
  // the end of the statement, so the file is complete before it is loaded.
  std::ofstream(dir / "big.txt") << std::string((1 << 20) + 1, 'x');
  expectRefused(dir / "big.txt", "larger than 1 MiB");
  std::ofstream(dir / "ok.txt") << "## 2\nfine\n";
  EXPECT_EQ(LoadNotes(dir / "ok.txt", 29).at(2), "fine");
  std::ofstream(dir / "mistaken.txt") << "#3\nx\n## 2\ny\n";
  std::ostringstream warnings;
  EXPECT_EQ(LoadNotesFile(dir / "mistaken.txt", 29, warnings).notes.at(2), "y");
  // Loading from a file puts the program's name and the path before the parser's own warning, and
  // sends it to the stream passed in.
  EXPECT_EQ(warnings.str(), "qzpresent: warning: " + (dir / "mistaken.txt").string() +
                                ": line 1: \"#3\" looks like a heading: a step's notes begin "
                                "with \"## N\"\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qz::frontends
