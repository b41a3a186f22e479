// The installed command: `cmake --install` into a temporary prefix, then run from a
// folder of its own with DAT unset, as someone who installed it would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "frontends/common/host_options.h"
#include "frontends/common/key_table.h"
#include "frontends/export/picture_checks.h"
#include "support/run_program.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::Shell;
using test::ToolRun;

// Each call empties and recreates the folder for `what`, so a name used twice in one process loses
// the first caller's files. The process id keeps test processes running side by side apart.
fs::path Scratch(const std::string& what) {
  const auto dir = fs::temp_directory_path() / ("qz-install-" + std::to_string(getpid())) / what;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Single quotes carry spaces and $ through the shell unchanged. The path itself must hold no
// single quote.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The build tree that made the executable: the folder above it with the cache.
fs::path BuildTree() {
  // Climbs from the executable's folder: for build/src/qzpresent it tries build/src, then build.
  // The root's parent is the root itself, so without the root_path test the climb would not end.
  for (fs::path dir = fs::path(QZ_EXE).parent_path(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path())
    if (fs::exists(dir / "CMakeCache.txt")) return dir;
  return {};
}

// The installs and the runs' folders go when the tests are done.
class RemoveScratch : public ::testing::Environment {
 public:
  void TearDown() override {
    // With an error code given, remove_all reports a failure there instead of throwing out of the
    // tear-down.
    std::error_code ignored;
    fs::remove_all(fs::temp_directory_path() / ("qz-install-" + std::to_string(getpid())), ignored);
  }
};
// Registered while statics are initialised, before the tests run. GoogleTest takes ownership of
// the object, so nothing here deletes it.
[[maybe_unused]] const auto* const kRemoveScratch =
    ::testing::AddGlobalTestEnvironment(new RemoveScratch);

struct Installed {
  ToolRun install;
  fs::path prefix;
};

const Installed& Install() {
  // The static local makes the install run once per process, at the first call. Later tests share
  // its tree and must leave it unchanged; a failed install is kept too, so each test asserts the
  // status first.
  static const Installed installed = [] {
    Installed i;
    i.prefix = Scratch("prefix");
    const fs::path scratch = Scratch("install-log");
    i.install =
        Shell("cmake --install " + Quote(BuildTree()) + " --prefix " + Quote(i.prefix), scratch);
    return i;
  }();
  return installed;
}

// The installed command, started in `where` with DAT unset unless `dat` is given.
ToolRun RunInstalled(const fs::path& command, const fs::path& where, const std::string& args,
                     const std::string& dat = "") {
  const std::string environment = dat.empty()
                                      ? "env -u DAT -u NECCOLOR -u DISPLAY TZ=UTC"
                                      : "env -u NECCOLOR -u DISPLAY TZ=UTC DAT=" + Quote(dat);
  // `args` stays unquoted so that the shell splits it into separate options. The && keeps the
  // command from running in the wrong folder if cd fails.
  return Shell("cd " + Quote(where) + " && " + environment + " " + Quote(command) + " " + args +
                   " </dev/null",
               where);
}

// The dump folder is relative, so it appears inside the folder RunInstalled changes to.
constexpr const char* kOnePass = "--headless --autoplay=0 --passes=1 --dump=dump";

int Dumps(const fs::path& dir) {
  int n = 0;
  // A run that wrote no dump folder counts as 0; the iterator would throw on a missing one.
  if (fs::is_directory(dir))
    for (const auto& entry : fs::directory_iterator(dir)) n += entry.path().extension() == ".json";
  return n;
}

TEST(Install, PutsTheCommandItsFontFileAndTheManualUnderThePrefix) {
  const Installed& i = Install();
  ASSERT_EQ(i.install.status, 0) << i.install.out << i.install.err;
  const fs::path command = i.prefix / "bin" / "qzpresent";
  ASSERT_TRUE(fs::exists(command));
  EXPECT_NE(fs::status(command).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(ReadBytes(i.prefix / "share" / "qzpresent" / "MNT.DAT"),
            ReadBytes(fs::path(QZ_SOURCE_DIR) / "assets" / "MNT.DAT"));
  EXPECT_TRUE(fs::exists(i.prefix / "share" / "man" / "man1" / "qzpresent.1.gz"));
}

TEST(Install, RunsFromAnotherFolderWithDatUnset) {
  const Installed& i = Install();
  ASSERT_EQ(i.install.status, 0) << i.install.err;
  const fs::path elsewhere = Scratch("elsewhere");
  const auto run = RunInstalled(i.prefix / "bin" / "qzpresent", elsewhere, kOnePass);
  // Without the font file start-up ends in the error report (status 1).
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(Dumps(elsewhere / "dump"), 20);
}

TEST(Install, RunsAfterTheInstalledTreeIsMoved) {
  const Installed& i = Install();
  ASSERT_EQ(i.install.status, 0) << i.install.err;
  const fs::path moved = Scratch("moved");
  // Scratch has already made `moved`, so the copy puts the prefix's contents straight into it: bin
  // ends up at moved/bin.
  fs::copy(i.prefix, moved, fs::copy_options::recursive);
  const fs::path elsewhere = Scratch("after-move");
  const auto run = RunInstalled(moved / "bin" / "qzpresent", elsewhere, kOnePass);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(Dumps(elsewhere / "dump"), 20);
}

TEST(Install, ADatTheUserSetStillWins) {
  const Installed& i = Install();
  ASSERT_EQ(i.install.status, 0) << i.install.err;
  const fs::path empty = Scratch("no-font-here");
  // The folder given as DAT has no font file, so the run has to fail and name that folder,
  // although the installed font file is there.
  const auto run = RunInstalled(i.prefix / "bin" / "qzpresent", empty, kOnePass, empty.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(empty.string() + "/MNT.DAT"), std::string::npos) << run.err;
}

// The options as --help lists them: "--name" at the start of each line.
std::vector<std::string> HelpOptions(const std::string& help) {
  std::vector<std::string> options;
  // Exactly two spaces must come before the dashes, so deeper-indented lines are passed over. The
  // match ends at the first character that is not a small letter or a dash: "  --passes=N" gives
  // "--passes".
  static const std::regex kLine(R"(^  (--[a-z-]+))");
  std::size_t at = 0;
  while (at < help.size()) {
    const std::size_t end = help.find('\n', at);
    const std::string line = help.substr(at, end - at);
    std::smatch m;
    if (std::regex_search(line, m, kLine) && m[1] != "--") options.push_back(m[1]);
    // On a last line without a newline, substr has already clamped to the rest of the text. Going
    // on would wrap npos + 1 to 0 and read the help from the start for ever.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return options;
}

TEST(Install, HelpVersionManualAndReadmeAgree) {
  const Installed& i = Install();
  ASSERT_EQ(i.install.status, 0) << i.install.err;
  const fs::path command = i.prefix / "bin" / "qzpresent";
  const fs::path here = Scratch("help");
  const auto help = RunInstalled(command, here, "--help");
  const auto version = RunInstalled(command, here, "--version");
  ASSERT_EQ(help.status, 0);
  ASSERT_EQ(version.status, 0);
  // The match holds iterators into version.out, so `version` has to outlive the last use of
  // number[1] at the end of the test.
  std::smatch number;
  ASSERT_TRUE(std::regex_match(version.out, number, std::regex(R"(qzpresent (\d+\.\d+\.\d+)\n)")))
      << version.out;

  const std::vector<std::string> options = HelpOptions(help.out);
  // Guards the loops below, which would pass without checking anything if the pattern stopped
  // fitting the help's layout.
  ASSERT_GT(options.size(), 15u) << help.out;
  for (const char* must : {"--autoplay", "--passes", "--export", "--help", "--version"})
    EXPECT_NE(std::find(options.begin(), options.end(), must), options.end()) << must;

  const std::string readme = ReadBytes(fs::path(QZ_SOURCE_DIR) / "README.md");
  for (const auto& option : options)
    EXPECT_NE(readme.find("`" + option), std::string::npos) << option << " in README.md";

  // The window's keys, as the help lists them, in the README too.
  std::vector<std::string> keys;
  for (const auto& key : frontends::KeyTable()) {
    std::string_view names = key.keys;
    // Splits at each ", ": for "Left, Right" the comma is at 4, "Left" is stored and 6 characters
    // are dropped, leaving "Right" for the line after the loop. A single name skips the loop.
    for (std::size_t comma; (comma = names.find(", ")) != std::string_view::npos;) {
      keys.emplace_back(names.substr(0, comma));
      names.remove_prefix(comma + 2);
    }
    keys.emplace_back(names);
  }
  for (const auto& key : keys) {
    EXPECT_NE(help.out.find(key), std::string::npos) << key << " in --help";
    EXPECT_NE(readme.find(key), std::string::npos) << key << " in README.md";
  }

  // The manual page, as man shows it: every option and key, the program's /W, the
  // variables.
  if (!test::HaveTool("groff")) GTEST_SKIP() << "groff is not installed";
  const fs::path page = i.prefix / "share" / "man" / "man1" / "qzpresent.1.gz";
  // -ww turns on all of groff's warnings. The -P options switch off the terminal driver's colour,
  // bold and underline sequences, which would otherwise break up the words searched for below.
  const auto manual =
      Shell("gzip -dc " + Quote(page) + " | groff -man -Tutf8 -ww -P -c -P -b -P -u", here);
  ASSERT_EQ(manual.status, 0);
  // The pipeline's status is groff's alone, but an error message from gzip would show up here as
  // well.
  EXPECT_EQ(manual.err, "") << "groff warnings";
  for (const auto& option : options)
    EXPECT_NE(manual.out.find(option), std::string::npos) << option;
  for (const auto& key : keys) EXPECT_NE(manual.out.find(key), std::string::npos) << key;
  for (const char* item : {"/W", "DAT", "NECCOLOR", "EXIT STATUS", "KEYS"})
    EXPECT_NE(manual.out.find(item), std::string::npos) << item;
  // Searches the page's unformatted source with both quotes included, so that 1.2.3 does not match
  // 1.2.30.
  EXPECT_NE(
      Shell("gzip -dc " + Quote(page), here).out.find("\"qzpresent " + number[1].str() + "\""),
      std::string::npos)
      << "the manual's version";
}

}  // namespace
}  // namespace qz
