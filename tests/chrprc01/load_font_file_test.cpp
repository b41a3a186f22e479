/*
 * Runs LoadFontFile on MNT.DAT files written for each case and checks the resulting glyphs or the
 * runtime error number. TempDir holds the file, and Loaded builds a runtime whose DAT variable
 * names that directory, so the file must be in place before the load is called, not before Loaded
 * is built. The content tests show that the loader takes a flat sequence of items, alternately
 * code and pattern, whatever line they stand on. The remaining tests cover path building, error
 * numbers and the release of the file after success and failure.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "chrprc01/chrprc01.h"
#include "chrprc01/chrprc01_helpers.h"
#include "platform/runtime/runtime_error.h"
#include "support/test_runtime.h"

namespace qz::chrprc01 {
namespace {

namespace fs = std::filesystem;
using machine::Glyph;

// A pattern whose every byte is `b`, and the glyph it gives.
std::string Pattern(const std::string& byteHex) {
  std::string p;
  // Two digits 32 times make the 64 digits of a whole glyph, 16 left bytes and then 16 right ones.
  for (int i = 0; i < 32; ++i) p += byteHex;
  return p;
}
Glyph Filled(std::uint8_t b) {
  Glyph g;
  g.left.fill(b);
  g.right.fill(b);
  return g;
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // string and holds the real path afterwards.
    std::string tmpl = (fs::temp_directory_path() / "chrprc01-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // Owner rights come back first, since removing entries needs write access to the directory.
    // The error_code overloads keep the destructor from throwing on a file system error.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  void write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps CR, LF and 1Ah as given. Any earlier file of that name is replaced, and
    // the temporary stream closes at the end of the statement, so a load can follow at once.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  fs::path path_;
};

// Runs LoadFontFile on its own machine with the given environment.
class Loaded {
 public:
  explicit Loaded(std::optional<std::string> dat) : rt_(Settings(std::move(dat))) {}
  Glyph glyph(std::uint16_t code) { return rt_.machine().cg.glyph(code); }
  void load() { LoadFontFile(); }
  // The error number, or 0 when the load ended normally.
  int loadError() {
    // Only RuntimeError becomes a number; any other exception escapes and fails the test. The path
    // is stored on failure and a later successful load does not reset it.
    try {
      LoadFontFile();
      return 0;
    } catch (const runtime::RuntimeError& e) {
      lastPath_ = e.path();
      return e.number();
    }
  }
  const std::string& lastPath() const { return lastPath_; }
  machine::Machine& machine() { return rt_.machine(); }

 private:
  // Static because it runs while rt_ is still being constructed. An absent value leaves DAT out of
  // the environment, which differs from setting it to an empty string.
  static test::TestSettings Settings(std::optional<std::string> dat) {
    auto s = test::DefaultSettings();
    std::map<std::string, std::string> env;
    if (dat) env["DAT"] = *dat;
    s.environment = test::EnvironmentOf(env);
    return s;
  }
  test::TestRuntime rt_;
  std::string lastPath_;
};

// The three spellings cover plain digits, lower case and mixed case; the bytes are 0x81, 0x3C and
// 0xAA.
const std::string kP1 = Pattern("81");
const std::string kP2 = Pattern("3c");
const std::string kP3 = Pattern("Aa");

TEST(LoadFontFile, LoadsEveryRecordOfTheExpectedLayout) {
  TempDir dir;
  dir.write("MNT.DAT", "7622," + kP1 + "\r\n7631," + kP2 + "\r\n7632," + kP3 + "\r\n");
  Loaded run(dir.str());
  EXPECT_EQ(run.loadError(), 0);
  EXPECT_EQ(run.glyph(0x7622), Filled(0x81));
  EXPECT_EQ(run.glyph(0x7631), Filled(0x3C));
  EXPECT_EQ(run.glyph(0x7632), Filled(0xAA));
  // This code is not in the file, so its glyph must still be blank.
  EXPECT_EQ(run.glyph(0x7633), Glyph{});
  EXPECT_FALSE(run.machine().ports.dotAccess());
}

// File contents and the glyphs they give (codes not listed stay blank).
struct FileCase {
  const char* name;
  std::string bytes;
  std::map<std::uint16_t, std::uint8_t> filled;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FontFileContentTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(FontFileContentTest, DefinesTheGlyphs) {
  TempDir dir;
  dir.write("MNT.DAT", GetParam().bytes);
  Loaded run(dir.str());
  ASSERT_EQ(run.loadError(), 0);
  // Only these five codes are probed, so a new case that fills another code needs it added here.
  for (std::uint16_t code : {0x7622, 0x7631, 0x7632, 0x764A, 0x7656}) {
    const auto it = GetParam().filled.find(code);
    EXPECT_EQ(run.glyph(code), it == GetParam().filled.end() ? Glyph{} : Filled(it->second))
        << std::hex << code;
  }
}

// Commas and line ends both separate items, but inside quotes they belong to the item. The code is
// then read up to the first character that is no hex digit, so "7631,x" is still 0x7631. A lone LF
// vanishes even within an item, joining "76" and "22" to 7622, whereas a lone CR ends one. Nothing
// after the 1Ah byte is read. Every case has an even number of items, which is why none expects an
// error.
INSTANTIATE_TEST_SUITE_P(
    Files, FontFileContentTest,
    ::testing::Values(
        FileCase{"Empty", "", {}}, FileCase{"OnlyEndOfFileMark", "\x1A", {}},
        FileCase{"NoLineEndAfterLastRecord", "7622," + kP1, {{0x7622, 0x81}}},
        FileCase{"QuotedItems",
                 "\"7622\",\"" + kP1 + "\"\r\n\"7631\" , \"" + kP2 + "\"  \r\n",
                 {{0x7622, 0x81}, {0x7631, 0x3C}}},
        FileCase{"QuotedItemHoldsCommaAndLineEnd",
                 "\"7622\r\n\"," + kP1 + "\r\n\"7631,x\"," + kP2 + "\r\n",
                 {{0x7622, 0x81}, {0x7631, 0x3C}}},
        FileCase{"LowerCaseHex",
                 "764a," + kP1 + "\r\n7656," + Pattern("ff") + "\r\n",
                 {{0x764A, 0x81}, {0x7656, 0xFF}}},
        FileCase{"LeadingBlanksAndTabs", " \t7622,\t " + kP1 + "\r\n", {{0x7622, 0x81}}},
        FileCase{"CarriageReturnAlone",
                 "7622," + kP1 + "\r7631," + kP2 + "\r",
                 {{0x7622, 0x81}, {0x7631, 0x3C}}},
        FileCase{
            "LoneLineFeedsAreDropped",
            "76\n22," + kP1.substr(0, 10) + "\n" + kP1.substr(10) + "\r\n\n7631," + kP2 + "\r\n",
            {{0x7622, 0x81}, {0x7631, 0x3C}}},
        FileCase{"PairsAcrossLines",
                 "7622\r\n" + kP1 + ",7631\r\n" + kP2 + "\r\n",
                 {{0x7622, 0x81}, {0x7631, 0x3C}}},
        FileCase{"DuplicatedCodeKeepsLastRecord",
                 "7622," + kP1 + "\r\n7622," + kP2 + "\r\n",
                 {{0x7622, 0x3C}}},
        FileCase{"DataEndsAtEndOfFileMark",
                 "7622," + kP1 + "\r\n\x1A" + "7631," + kP2 + "\r\n",
                 {{0x7622, 0x81}}},
        // The empty line is a code (0, written nowhere) with 7631 as its pattern;
        // the last pattern is then a code (7Fh, outside the user row) of the
        // trailing empty item.
        FileCase{"EmptyLineShiftsThePairing",
                 "7622," + kP1 + "\r\n\r\n7631," + std::string(62, '0') + "7F\r\n\r\n",
                 {{0x7622, 0x81}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadFontFile, ShortPatternLeavesLinesBlank) {
  TempDir dir;
  dir.write("MNT.DAT", "7622,FF0\r\n7631," + kP1.substr(0, 33) + "\r\n");
  Loaded run(dir.str());
  ASSERT_EQ(run.loadError(), 0);
  Glyph first;
  first.left[0] = 0xFF;
  EXPECT_EQ(run.glyph(0x7622), first);
  Glyph second;
  second.left.fill(0x81);
  second.right[0] = 0x08;
  EXPECT_EQ(run.glyph(0x7631), second);
}

TEST(LoadFontFile, OddItemCountIsError62AfterTheCompleteRecords) {
  struct Case {
    const char* name;
    // Each case has an odd number of items. In the last one they are 7622, its pattern, an empty
    // item, 7631 and 0: the empty item pairs with 7631, and the 0 is a code with no pattern left
    // to read. The first record was complete, so its glyph must survive the error.
    std::string bytes;
  } const cases[] = {
      {"TrailingEmptyLine", "7622," + kP1 + "\r\n\r\n"},
      {"CodeWithoutPattern", "7622," + kP1 + "\r\n7631\r\n"},
      {"EmptyLineBetweenRecords", "7622," + kP1 + "\r\n\r\n7631,0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("MNT.DAT", c.bytes);
    Loaded run(dir.str());
    EXPECT_EQ(run.loadError(), 62);
    EXPECT_EQ(run.glyph(0x7622), Filled(0x81));
  }
}

TEST(LoadFontFile, CodeBeyondSixteenBitsIsOverflow) {
  TempDir dir;
  // The low 16 bits of 0x17622 are the valid code 0x7622, so a loader that cut the value short
  // would define a glyph instead of failing.
  dir.write("MNT.DAT", "17622," + kP1 + "\r\n");
  Loaded run(dir.str());
  EXPECT_EQ(run.loadError(), 6);
}

TEST(LoadFontFile, DirectoryWithAndWithoutTrailingBackslash) {
  TempDir dir;
  dir.write("MNT.DAT", "7622," + kP1 + "\r\n");
  for (const std::string& dat : {dir.str(), dir.str() + "\\"}) {
    SCOPED_TRACE(dat);
    Loaded run(dat);
    EXPECT_EQ(run.loadError(), 0);
    EXPECT_EQ(run.glyph(0x7622), Filled(0x81));
  }
}

TEST(LoadFontFile, PathTriedGetsExactlyOneBackslash) {
  TempDir dir;
  // The directory is empty, so the load fails and the error reports the path. Both spellings must
  // give the same one, with neither a missing nor a doubled separator.
  for (const std::string& dat : {dir.str(), dir.str() + "\\"}) {
    SCOPED_TRACE(dat);
    Loaded run(dat);
    EXPECT_EQ(run.loadError(), 53);
    EXPECT_EQ(run.lastPath(), dir.str() + "/MNT.DAT");  // as the host path tried
  }
}

// Without DAT, or with it empty, the file comes from the current directory.
TEST(LoadFontFile, UnsetOrEmptyDatMeansCurrentDirectory) {
  TempDir dir;
  dir.write("MNT.DAT", "7631," + kP2 + "\r\n");
  // The current directory belongs to the whole process. It is put back before TempDir removes the
  // directory, and the checks between are EXPECT_ because an ASSERT_ would return early and skip
  // that.
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  for (const std::optional<std::string>& dat :
       {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    Loaded run(dat);
    EXPECT_EQ(run.loadError(), 0);
    EXPECT_EQ(run.glyph(0x7631), Filled(0x3C));
  }
  fs::current_path(before);
}

TEST(LoadFontFile, MissingFileIs53AndMissingDirectoryIs76) {
  TempDir dir;
  EXPECT_EQ(Loaded(dir.str()).loadError(), 53);
  // A missing directory is told apart from a missing file, with or without the trailing backslash.
  EXPECT_EQ(Loaded(dir.str() + "\\NODIR").loadError(), 76);
  EXPECT_EQ(Loaded(dir.str() + "\\NODIR\\").loadError(), 76);
}

TEST(LoadFontFile, FolderNamedLikeTheFileIs75) {
  TempDir dir;
  // The name exists but cannot be opened as a file, so the result is 75 and not the 53 of a
  // missing file.
  fs::create_directory(dir.path() / "MNT.DAT");
  EXPECT_EQ(Loaded(dir.str()).loadError(), 75);
}

// Root reads any file, so as root the load runs in a child that has given up its
// rights.
TEST(LoadFontFile, UnreadableFileIs75) {
  TempDir dir;
  dir.write("MNT.DAT", "7622," + kP1 + "\r\n");
  // mkdtemp grants access to the owner alone. Opening the directory to all lets the child reach
  // MNT.DAT under its other user id, so that the refusal comes from the file itself.
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  fs::permissions(dir.path() / "MNT.DAT", fs::perms::none);
  if (geteuid() != 0) {
    EXPECT_EQ(Loaded(dir.str()).loadError(), 75);
    return;
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // The group goes first, because after setuid the process may no longer change it. Exit code
    // 100 keeps a failure here distinct from the expected 75.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    // _exit skips the child's destructors and exit handlers, so the child neither removes the
    // parent's directory nor flushes copied test output. The error number travels as the exit
    // status, which holds 8 bits.
    _exit(Loaded(dir.str()).loadError());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only after a normal exit, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 75);
}

TEST(LoadFontFile, FileIsClosedAfterLoadingAndAfterAnError) {
  TempDir dir;
  dir.write("MNT.DAT", "7622," + kP1 + "\r\n");
  Loaded run(dir.str());
  EXPECT_EQ(run.loadError(), 0);
  EXPECT_EQ(run.loadError(), 0);  // file 1 was free again
  // One item without a pattern makes the load fail while the file is open; the load after it works
  // only if that failure closed the file.
  dir.write("MNT.DAT", "7622\r\n");
  EXPECT_EQ(run.loadError(), 62);
  dir.write("MNT.DAT", "7631," + kP2 + "\r\n");
  EXPECT_EQ(run.loadError(), 0);
  EXPECT_EQ(run.glyph(0x7631), Filled(0x3C));
}

}  // namespace
}  // namespace qz::chrprc01
