#include "frontends/presenter/notes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qz::platform {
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
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes.at(1), "タイトル: the title.\n\nSecond line.");
  EXPECT_EQ(notes.at(29), "終了の確認");
  EXPECT_EQ(notes.at(3), "");
  EXPECT_TRUE(ParseNotes("no heading at all\n", 29).empty());
}

TEST(Notes, MalformedTextIsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"## 0\nx\n", "line 1"},
      {"## 1\n## 30\n", "line 2"},
      {"## x\n", "no step"},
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

TEST(Notes, AFileThatCannotBeReadIsNamed) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "qz-notes-test";
  std::filesystem::create_directories(dir);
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
  std::ofstream(dir / "big.txt") << std::string((1 << 20) + 1, 'x');
  expectRefused(dir / "big.txt", "larger than 1 MiB");
  std::ofstream(dir / "ok.txt") << "## 2\nfine\n";
  EXPECT_EQ(LoadNotes(dir / "ok.txt", 29).at(2), "fine");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qz::platform
