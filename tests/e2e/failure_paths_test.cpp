// Every way a run can fail or be cut short, on the built program: the message and
// exit status of each, and that no output file is left partial or corrupt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/output_files.h"
#include "support/temp_folder.h"

#if QZ_HAVE_WINDOW
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace qz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Environment = std::map<std::string, std::string>;

constexpr auto kRunLimit = 60s;
// A signal or a closed window ends the run within this, outputs written.
constexpr auto kPromptly = 5s;

fs::path FreshFolder() {
  static int counter = 0;
  const auto dir = fs::temp_directory_path() /
                   ("qz-failure-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string ShippedFontFile() {
  return test::ReadWholeFile(fs::path(QZ_SOURCE_DIR) / "assets" / "MNT.DAT");
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What the outputs of a run in `dir` must look like whatever ended it.
void ExpectCompleteOutputs(const fs::path& dir, bool wav = true) {
  for (const auto& problem : test::IncompleteFiles(dir)) ADD_FAILURE() << problem;
  for (const auto& problem : test::IncompleteFiles(dir / "dump")) ADD_FAILURE() << problem;
  if (wav) {
    const auto check = test::CheckWav(dir / "out.wav");
    EXPECT_TRUE(check.complete) << "out.wav: " << check.why;
  }
}

std::vector<nlohmann::json> Steps(const fs::path& dir) {
  std::vector<fs::path> files;
  if (fs::is_directory(dir / "dump"))
    for (const auto& e : fs::directory_iterator(dir / "dump"))
      if (e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<nlohmann::json> steps;
  for (const auto& f : files) steps.push_back(nlohmann::json::parse(test::ReadWholeFile(f)));
  return steps;
}

std::string ScreenText(const nlohmann::json& step) {
  std::string all;
  for (const auto& row : step["text"]) all += row.get<std::string>() + "\n";
  return all;
}

// ---------------------------------------------------------------------------
// Headless runs that end by themselves: each prompt answered at once, one pass.

struct RunSetup {
  fs::path dir;
  Environment env = test::ProgramEnvironment();
  std::vector<std::string> args;
};

struct FailureCase {
  const char* name;
  std::function<void(RunSetup&)> prepare;
  int status;
  // Expected in the error report on the console and on the screen; null when the
  // run goes on through a whole pass.
  const char* message;
  bool reportStep = true;  // the report waits at a step of kind error
  bool onScreen = true;
  const char* cause = nullptr;  // a line on the console before the report
  const char* shown = nullptr;  // on the report's screen besides the message
  bool root = false;            // the fixture is a device node: only root makes one
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// DAT at a fresh folder holding MNT.DAT with `bytes`.
std::function<void(RunSetup&)> FontFile(std::string bytes) {
  return [bytes](RunSetup& run) {
    fs::create_directories(run.dir / "font");
    WriteFile(run.dir / "font" / "MNT.DAT", bytes);
    run.env["DAT"] = (run.dir / "font").string();
  };
}

// DAT at a fresh folder whose MNT.DAT `make` makes (a FIFO, a device node, ...).
std::function<void(RunSetup&)> FontFileAs(std::function<void(const fs::path&)> make) {
  return [make](RunSetup& run) {
    fs::create_directories(run.dir / "font");
    make(run.dir / "font" / "MNT.DAT");
    run.env["DAT"] = (run.dir / "font").string();
  };
}

std::function<void(RunSetup&)> Dat(std::function<std::string(const fs::path&)> value) {
  return [value](RunSetup& run) { run.env["DAT"] = value(run.dir); };
}

std::function<void(RunSetup&)> Args(std::vector<std::string> args) {
  return [args](RunSetup& run) { run.args = args; };
}

// The shipped file up to just after the n-th comma.
std::string ShippedUpToComma(int n) {
  const std::string all = ShippedFontFile();
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = all.find(',', at) + 1;
  return all.substr(0, at);
}

constexpr const char* kNotFound = "ファイルが見つかりません(ERR=53)";
constexpr const char* kPathNotFound = "パス名が見つかりません(ERR=76)";
constexpr const char* kAccess = "パス名が不適切です(ERR=75)";
constexpr const char* kPastEnd = "ファイルの終わりに達しました(ERR=62)";
constexpr const char* kBadName = "ファイル名が不適切です(ERR=64)";
constexpr const char* kOverflow = "計算結果がオーバーフローしました(ERR=6)";
constexpr const char* kNoMouse = "マウスドライバが組み込まれていません。";

const FailureCase kCases[] = {
    {"FontFileMissing", Dat([](const fs::path& d) {
       fs::create_directories(d / "empty");
       return (d / "empty").string();
     }),
     1, kNotFound},
    {"DatFolderMissing", Dat([](const fs::path& d) { return (d / "absent").string(); }), 1,
     kPathNotFound},
    // Access denied: root reads any file, so a folder in the file's place stands for it.
    {"FontFileUnreadable", Dat([](const fs::path& d) {
       fs::create_directories(d / "font" / "MNT.DAT");
       return (d / "font").string();
     }),
     1, kAccess},
    {"FontFileCutAfterACode", FontFile(ShippedUpToComma(2)), 1, kPastEnd},
    {"FontFileWithAnEmptyLastLine", FontFile(ShippedFontFile() + "\r\n"), 1, kPastEnd},
    // Short patterns and fields without hexadecimal digits are not errors.
    {"FontFileCutInAPattern",
     FontFile(ShippedFontFile().substr(0, ShippedUpToComma(2).size() + 20)), 0, nullptr},
    {"FontFileMalformed",
     FontFile("ZZZZ,not a pattern\r\n\"7622\",\"FFGG\"\r\n2422,1\r\n7631,\r\n\x1a trailing"), 0,
     nullptr},
    {"FontFileEmpty", FontFile(""), 0, nullptr},
    {"DatNamesAFile", Dat([](const fs::path& d) {
       WriteFile(d / "plain-file", "x");
       return (d / "plain-file").string();
     }),
     1, kPathNotFound},
    {"DatLongerThanAnyPath", Dat([](const fs::path& d) {
       std::string path = d.string();
       while (path.size() <= 5000) path += "/deeper";
       return path;
     }),
     1, kBadName,
     // The location line then fills the screen and scrolls the message off it.
     true, false},
    {"DatNameLongerThanAnyFileName",
     Dat([](const fs::path& d) { return (d / std::string(300, 'x')).string(); }), 1, kBadName},
    {"DatBytesNotValidInAPath",
     Dat([](const fs::path& d) { return d.string() + "/\xff\xfe:*?<>|\x01"; }), 1, kPathNotFound},
    {"DelayBeyondSixteenBits", Args({"/W40000"}), 1, kOverflow},
    {"DelayBelowSixteenBits", Args({"/w", "-32769"}), 1, kOverflow},
    {"NoMouseDriver", Args({"--no-mouse"}), 1, kNoMouse, false},
    // Not regular files: refused before anything is read, so that nothing can hang
    // the run (a FIFO without a writer) or fill the memory (a device without end).
    {.name = "FontFileIsAFifo",
     .prepare = FontFileAs([](const fs::path& p) { test::MakeFifo(p); }),
     .status = 1,
     .message = kAccess,
     .cause = "MNT.DAT is a FIFO, not a regular file"},
    {.name = "FontFileIsASymlinkToAFifo",
     .prepare = FontFileAs([](const fs::path& p) {
       test::MakeFifo(p.parent_path() / "fifo");
       fs::create_symlink("fifo", p);
     }),
     .status = 1,
     .message = kAccess,
     .cause = "MNT.DAT is a FIFO, not a regular file"},
    {.name = "FontFileIsTheZeroDevice",
     .prepare = FontFileAs([](const fs::path& p) { test::MakeCharDevice(p, 5); }),
     .status = 1,
     .message = kAccess,
     .cause = "MNT.DAT is a character device, not a regular file",
     .root = true},
    // Read, it would pass for an empty file.
    {.name = "FontFileIsTheNullDevice",
     .prepare = FontFileAs([](const fs::path& p) { test::MakeCharDevice(p, 3); }),
     .status = 1,
     .message = kAccess,
     .cause = "MNT.DAT is a character device, not a regular file",
     .root = true},
    {.name = "FontFileOfTwoMebibytes",
     .prepare = FontFileAs([](const fs::path& p) {
       WriteFile(p, "");
       fs::resize_file(p, 2 << 20);
     }),
     .status = 1,
     .message = kAccess,
     .cause = "MNT.DAT is larger than 1048576 bytes"},
    {.name = "FontFileIsAFolder",
     .prepare = FontFileAs([](const fs::path& p) { fs::create_directories(p); }),
     .status = 1,
     .message = kAccess,
     .cause = "MNT.DAT is a folder, not a file"},
    // Host text on the text plane: Shift-JIS, not the path's UTF-8 bytes; on the
    // console, control characters escaped.
    {.name = "DatWithJapanese",
     .prepare = Dat([](const fs::path& d) { return (d / "日本語").string(); }),
     .status = 1,
     .message = kPathNotFound,
     .shown = "日本語/MNT.DAT"},
    {.name = "DatWithControlCharacters",
     .prepare = Dat([](const fs::path& d) { return d.string() + "/\x1b[2J\x07"; }),
     .status = 1,
     .message = kPathNotFound,
     .cause = "\\x1b[2J\\x07",
     .shown = "?[2J?"},
    // The location line is cut to a row at a character, never inside one.
    {.name = "DatOfManyKanji",
     .prepare = Dat([](const fs::path& d) {
       std::string path = d.string() + "/";
       for (int i = 0; i < 8; ++i) path += "観光案内システム/";
       return path + "x日本";
     }),
     .status = 1,
     .message = kPathNotFound,
     .shown = "x日本/MNT.DAT"},
};

// The run each table case makes: one headless pass with dumps and sound, and the
// case's own arguments.
test::Child StartPass(const RunSetup& run) {
  std::vector<std::string> args = {QZ_EXE,       "--headless",  "--autoplay=0",
                                   "--passes=1", "--dump=dump", "--wav=out.wav"};
  args.insert(args.end(), run.args.begin(), run.args.end());
  return test::Child(args, run.env, run.dir);
}

class FailurePath : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailurePath, EndsWithItsMessageAndStatusAndCompleteOutputs) {
  const FailureCase& c = GetParam();
  if (c.root && ::geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  RunSetup run{FreshFolder()};
  c.prepare(run);
  test::Child child = StartPass(run);
  const auto status = child.wait(kRunLimit);
  ASSERT_TRUE(status) << "still running after " << kRunLimit.count() << " s";
  EXPECT_EQ(*status, c.status) << child.err();
  EXPECT_FALSE(child.killed());
  const auto steps = Steps(run.dir);
  // Nothing from outside acts on the terminal.
  EXPECT_EQ(child.err().find('\x1b'), std::string::npos) << child.err();
  if (c.cause != nullptr) {
    EXPECT_NE(child.err().find(c.cause), std::string::npos) << child.err();
  }
  if (c.shown != nullptr) {
    ASSERT_FALSE(steps.empty());
    const std::string screen = ScreenText(steps[0]);
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
    // Half a double-byte character, or UTF-8 bytes taken for Shift-JIS, read back as
    // U+FFFD or as the wrong kanji.
    EXPECT_EQ(screen.find("\xEF\xBF\xBD"), std::string::npos) << screen;
  }
  if (c.message == nullptr) {
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back()["kind"], "quit") << child.err();
  } else {
    EXPECT_NE(child.err().find(c.message), std::string::npos) << child.err();
    if (c.reportStep) {
      ASSERT_EQ(steps.size(), 1u);
      EXPECT_EQ(steps[0]["kind"], "error");
      if (c.onScreen) {
        EXPECT_NE(ScreenText(steps[0]).find(c.message), std::string::npos) << ScreenText(steps[0]);
      }
    } else {
      EXPECT_TRUE(steps.empty());
    }
  }
  ExpectCompleteOutputs(run.dir);
  fs::remove_all(run.dir);
}

INSTANTIATE_TEST_SUITE_P(Headless, FailurePath, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Runs refused before they start (status 2): nothing is written.

struct RefusedCase {
  const char* name;
  std::function<void(RunSetup&)> prepare;  // adds the options
  std::string message;
  bool root = false;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// --script=input.txt, the file made by `make`.
std::function<void(RunSetup&)> ScriptAs(std::function<void(const fs::path&)> make) {
  return [make](RunSetup& run) {
    make(run.dir / "input.txt");
    run.args = {"--script=input.txt"};
  };
}

std::function<void(RunSetup&)> ScriptOf(std::string text) {
  return ScriptAs([text](const fs::path& p) { WriteFile(p, text); });
}

const RefusedCase kRefusedCases[] = {
    {"ScriptIsAFifo", ScriptAs([](const fs::path& p) { test::MakeFifo(p); }),
     "qzpresent: the script input.txt is a FIFO, not a regular file\n"},
    {"ScriptIsAFolder", ScriptAs([](const fs::path& p) { fs::create_directories(p); }),
     "qzpresent: the script input.txt is a folder, not a file\n"},
    {"ScriptIsTheZeroDevice", ScriptAs([](const fs::path& p) { test::MakeCharDevice(p, 5); }),
     "qzpresent: the script input.txt is a character device, not a regular file\n", true},
    {"ScriptOfTwoMebibytes", ScriptOf(std::string(2 << 20, '#')),
     "qzpresent: the script input.txt is larger than 1048576 bytes\n"},
    {"ScriptMissing", [](RunSetup& run) { run.args = {"--script=absent.txt"}; },
     "qzpresent: the script absent.txt does not exist\n"},
    // Echoed values: control characters escaped, a NUL among them, and cut.
    {"ScriptLineWithControlCharacters", ScriptOf("ready\nkey \x1b[2J\n"),
     "qzpresent: input.txt: line 2: key: expected one printable character or space, enter, "
     "esc, got \"\\x1b[2J\"\n"},
    {"ScriptLineWithANulByte", ScriptOf(std::string("wait 1\0x\n", 9)),
     "qzpresent: input.txt: line 1: wait: expected a number of seconds 0-86400, got "
     "\"1\\x00x\"\n"},
    {"ScriptLineOfHalfAMegabyte", ScriptOf("key " + std::string(500'000, 'k') + "\n"),
     "qzpresent: input.txt: line 1: key: expected one printable character or space, enter, "
     "esc, got \"" +
         std::string(200, 'k') + "...\"\n"},
    {"OptionValueWithControlCharacters", [](RunSetup& run) { run.args = {"--volume=\x1b[2J\x9b"}; },
     "qzpresent: --volume: expected a whole number 0-100, got \"\\x1b[2J\\x9b\"\n"},
    {"UnknownOptionWithControlCharacters", [](RunSetup& run) { run.args = {"--\x1b]0;title\x07"}; },
     "qzpresent: unknown option --\\x1b]0;title\\x07\n"},
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, EndsWithStatusTwoAndItsMessageBeforeWritingAnything) {
  const RefusedCase& c = GetParam();
  if (c.root && ::geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  RunSetup run{FreshFolder()};
  c.prepare(run);
  test::Child child = StartPass(run);
  const auto status = child.wait(kRunLimit);
  ASSERT_TRUE(status) << "still running after " << kRunLimit.count() << " s";
  EXPECT_EQ(*status, 2);
  EXPECT_TRUE(child.err().starts_with(c.message)) << child.err();
  EXPECT_EQ(child.err().find('\x1b'), std::string::npos);
  EXPECT_FALSE(fs::exists(run.dir / "dump"));
  EXPECT_FALSE(fs::exists(run.dir / "out.wav"));
  fs::remove_all(run.dir);
}

INSTANTIATE_TEST_SUITE_P(Headless, Refused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An option it cannot use: its one line and where to look, not the whole usage.
TEST(Options, UnknownOrMalformedSaysOneLineAndWhereToLook) {
  const struct {
    std::string arg;
    std::string line;
  } cases[] = {
      {"--bogus", "qzpresent: unknown option --bogus"},
      {"--scale=zero", "qzpresent: --scale: expected a whole number 1-8, got \"zero\""},
      {"--wav", "qzpresent: --wav: needs a value: --wav=FILE"},
      {"--headless=yes", "qzpresent: --headless: takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    RunSetup run{FreshFolder()};
    test::Child child({QZ_EXE, "--headless", "--autoplay=0", c.arg}, run.env, run.dir);
    EXPECT_EQ(child.wait(kRunLimit), 2);
    EXPECT_EQ(child.err(), c.line + "\nTry 'qzpresent --help' for more.\n");
    EXPECT_EQ(child.out(), "");
    fs::remove_all(run.dir);
  }
}

// ---------------------------------------------------------------------------
// Outputs that cannot be written, or that are not plain files: what is there is
// written into or left whole, the run ends with status 1 and one message naming the
// path once, and the other outputs are finished.

struct OutputCase {
  const char* name;
  std::function<void(RunSetup&)> prepare;  // makes the targets, adds the options
  int status;
  const char* message;      // on the console, once; null when the run succeeds
  bool wavComplete = true;  // out.wav, else no out.wav at all
  bool dumps = true;        // dump/ holds the whole pass, else it may stop early
  bool root = false;
  // Afterwards, about the targets: empty when all is as it should be.
  std::function<std::string(const fs::path&)> after = [](const fs::path&) { return ""; };
  // On standard output: what the summary must say, and what it must not.
  std::vector<std::string> said = {};
  std::vector<std::string> unsaid = {};
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

std::function<void(RunSetup&)> Targets(std::function<void(const fs::path&)> make,
                                       std::vector<std::string> args) {
  return [make, args](RunSetup& run) {
    make(run.dir);
    run.args = args;
  };
}

std::string WholeWav(const fs::path& path) {
  const auto check = test::CheckWav(path);
  return check.complete && check.samples > 0 ? "" : path.filename().string() + ": " + check.why;
}

std::string StillA(const fs::path& path, fs::file_type type) {
  return fs::symlink_status(path).type() == type ? "" : path.filename().string() + " was replaced";
}

// The scratch files of a video named `name` left behind, beside it or in the
// temporary folder (where those of a device go).
std::string IncompleteVideos(const fs::path& dir, const std::string& name) {
  std::string left;
  for (const fs::path& where : {dir, fs::temp_directory_path()})
    for (const auto& e : fs::directory_iterator(where))
      if (e.path().filename().string().starts_with("." + name + ".tmp"))
        left += e.path().filename().string() + " left behind; ";
  return left;
}

const OutputCase kOutputCases[] = {
    {.name = "WavIntoTheFullDevice",
     .prepare =
         Targets([](const fs::path& d) { test::MakeCharDevice(d / "full", 7); }, {"--wav=full"}),
     .status = 1,
     .message = "qzpresent: cannot write full: No space left on device\n",
     .wavComplete = false,
     .root = true,
     .after = [](const fs::path& d) { return StillA(d / "full", fs::file_type::character); }},
    {.name = "WavIntoTheNullDevice",
     .prepare =
         Targets([](const fs::path& d) { test::MakeCharDevice(d / "null", 3); }, {"--wav=null"}),
     .status = 0,
     .message = nullptr,
     .wavComplete = false,
     .root = true,
     .after = [](const fs::path& d) { return StillA(d / "null", fs::file_type::character); }},
    {.name = "WavIntoAFifoWithoutAReader",
     .prepare = Targets([](const fs::path& d) { test::MakeFifo(d / "fifo"); }, {"--wav=fifo"}),
     .status = 1,
     .message = "qzpresent: cannot write fifo: nothing reads from it (start the reader first)\n",
     .wavComplete = false,
     .after = [](const fs::path& d) { return StillA(d / "fifo", fs::file_type::fifo); }},
    {.name = "WavThroughASymlink",
     .prepare = Targets(
         [](const fs::path& d) {
           fs::create_directories(d / "sounds");
           WriteFile(d / "sounds" / "pass.wav", "old");
           fs::create_symlink("sounds/pass.wav", d / "link.wav");
         },
         {"--wav=link.wav"}),
     .status = 0,
     .message = nullptr,
     .wavComplete = false,
     .after =
         [](const fs::path& d) {
           if (!fs::is_symlink(d / "link.wav")) return std::string("the link was replaced");
           const auto check = test::CheckWav(d / "sounds" / "pass.wav");
           return check.complete ? std::string() : "the target: " + check.why;
         }},
    {.name = "WavIsAFolder",
     .prepare =
         Targets([](const fs::path& d) { fs::create_directories(d / "folder"); }, {"--wav=folder"}),
     .status = 1,
     .message = "qzpresent: cannot write folder: it is a folder\n",
     .wavComplete = false},
    // Missing folders on an output's path are made, whichever output comes first: the
    // sound begins before the first step's dump has made the dump folder.
    {.name = "WavInMissingFolders",
     .prepare = Targets([](const fs::path&) {}, {"--wav=absent/deeper/out.wav"}),
     .status = 0,
     .message = nullptr,
     .wavComplete = false,
     .after = [](const fs::path& d) { return WholeWav(d / "absent" / "deeper" / "out.wav"); }},
    {.name = "WavInTheDumpFolder",
     .prepare = Targets([](const fs::path&) {}, {"--wav=dump/sound.wav"}),
     .status = 0,
     .message = nullptr,
     .wavComplete = false,
     .after = [](const fs::path& d) { return WholeWav(d / "dump" / "sound.wav"); }},
    {.name = "DumpAndSubtitlesInMissingFolders",
     .prepare = Targets([](const fs::path&) {}, {"--dump=a/b/dump", "--subtitles=c/d/run.vtt"}),
     .status = 0,
     .message = nullptr,
     .dumps = false,
     .after =
         [](const fs::path& d) {
           if (!fs::exists(d / "a" / "b" / "dump" / "0001.json")) return std::string("no dumps");
           const std::string vtt = test::ReadWholeFile(d / "c" / "d" / "run.vtt");
           return vtt.starts_with("WEBVTT") ? std::string() : std::string("no subtitles");
         }},
    {.name = "WavBehindAFile",
     .prepare = Targets([](const fs::path& d) { WriteFile(d / "file", "mine"); },
                        {"--wav=file/out.wav"}),
     .status = 1,
     .message = "qzpresent: cannot write file/out.wav: something other than a folder is in the way\n",
     .wavComplete = false,
     .after =
         [](const fs::path& d) {
           return test::ReadWholeFile(d / "file") == "mine" ? "" : "the file was changed";
         }},
    {.name = "DumpFolderIsAFile",
     .prepare = Targets([](const fs::path& d) { WriteFile(d / "file", "mine"); }, {"--dump=file"}),
     .status = 1,
     .message = "qzpresent: cannot write file: something other than a folder is in the way\n",
     .dumps = false,
     .after =
         [](const fs::path& d) {
           return test::ReadWholeFile(d / "file") == "mine" ? "" : "the file was changed";
         }},
    {.name = "DumpFolderNameTooLong",
     .prepare = Targets([](const fs::path&) {}, {"--dump=" + std::string(300, 'd')}),
     .status = 1,
     .message = "File name too long\n",
     .dumps = false},
    // The video as the other outputs: written into what its path points at, the link
    // kept, the sidecar beside the name given; the video's sound into --wav.
    {.name = "VideoThroughASymlink",
     .prepare = Targets(
         [](const fs::path& d) {
           fs::create_directories(d / "videos");
           WriteFile(d / "videos" / "pass.mp4", "old");
           fs::create_symlink("videos/pass.mp4", d / "link.mp4");
         },
         {"--video=link.mp4"}),
     .status = 0,
     .message = nullptr,
     .after =
         [](const fs::path& d) {
           if (!fs::is_symlink(d / "link.mp4")) return std::string("the link was replaced");
           const std::string mp4 = test::ReadWholeFile(d / "videos" / "pass.mp4");
           if (mp4.size() < 1000 || mp4.compare(4, 4, "ftyp") != 0)
             return std::string("the target is no MP4 file");
           if (!fs::exists(d / "link.en.vtt")) return std::string("no link.en.vtt");
           return IncompleteVideos(d / "videos", "pass.mp4") + IncompleteVideos(d, "link.mp4");
         }},
    {.name = "VideoIntoAFifoWithoutAReader",
     .prepare = Targets([](const fs::path& d) { test::MakeFifo(d / "fifo.mp4"); },
                        {"--video=fifo.mp4"}),
     .status = 1,
     .message =
         "qzpresent: cannot write fifo.mp4: nothing reads from it (start the reader first)\n",
     .wavComplete = false,
     .dumps = false,
     .after = [](const fs::path& d) { return StillA(d / "fifo.mp4", fs::file_type::fifo); }},
    // Into a device: the whole file at the end, the failure named in the summary.
    {.name = "VideoIntoTheFullDevice",
     .prepare = Targets([](const fs::path& d) { test::MakeCharDevice(d / "full.mp4", 7); },
                        {"--video=full.mp4"}),
     .status = 1,
     .message = "qzpresent: cannot write full.mp4: No space left on device\n",
     .root = true,
     .after =
         [](const fs::path& d) {
           if (fs::exists(d / "full.en.vtt")) return std::string("a sidecar of no video");
           return StillA(d / "full.mp4", fs::file_type::character) +
                  IncompleteVideos(d, "full.mp4");
         }},
    // A full disk under the dumps: the first picture goes to the full device.
    {.name = "DumpOntoAFullDisk",
     .prepare = Targets(
         [](const fs::path& d) {
           fs::create_directories(d / "dump");
           test::MakeCharDevice(d / "full", 7);
           fs::create_symlink("../full", d / "dump" / "0001.png");
         },
         {}),
     .status = 1,
     .message = "qzpresent: cannot write dump/0001.png: No space left on device\n",
     .dumps = false,
     .root = true,
     .after = [](const fs::path& d) { return StillA(d / "full", fs::file_type::character); }},
    // The export's sound onto a full disk: the rest is written, and the summary names
    // the sound as failed instead of saying the export succeeded.
    {.name = "ExportOntoAFullDisk",
     .prepare = Targets(
         [](const fs::path& d) {
           fs::create_directories(d / "out");
           test::MakeCharDevice(d / "full", 7);
           fs::create_symlink("../full", d / "out" / "sound.wav");
         },
         {"--export=out"}),
     .status = 1,
     .message = "qzpresent: cannot write out/sound.wav: No space left on device\n",
     .wavComplete = false,
     .dumps = false,
     .root = true,
     .after =
         [](const fs::path& d) {
           for (const char* name : {"step-01.png", "contact-sheet.png", "handout.pdf",
                                    "transcript.md", "subtitles.vtt"})
             if (!fs::is_regular_file(d / "out" / name)) return std::string(name) + " is missing";
           return StillA(d / "full", fs::file_type::character);
         },
     .said = {"failed: 2 of 8 outputs not written", "sound.wav", "FAILED: cannot write",
              "handout.pdf", "pages with the texts"},
     .unsaid = {"exported ", "the beeper"}},
    // The export's --dump with a file in the way: the run ends there, and the summary
    // names the dumps as failed instead of saying the export succeeded.
    {.name = "ExportWithItsDumpsInTheWay",
     .prepare = Targets([](const fs::path& d) { std::ofstream(d / "dump") << "a file"; },
                        {"--export=out"}),
     .status = 1,
     .message = "qzpresent: cannot write dump: something other than a folder is in the way\n",
     .dumps = false,
     .said = {"failed: 1 of 8 outputs not written", "dump ", "FAILED: cannot write dump"},
     .unsaid = {"exported "}},
};

class Output : public ::testing::TestWithParam<OutputCase> {};

TEST_P(Output, IsWrittenIntoOrFailsWithOneMessageAndTheOthersFinished) {
  const OutputCase& c = GetParam();
  if (c.root && ::geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  RunSetup run{FreshFolder()};
  c.prepare(run);
  test::Child child = StartPass(run);
  const auto status = child.wait(kRunLimit);
  ASSERT_TRUE(status) << "still running after " << kRunLimit.count() << " s";
  EXPECT_EQ(*status, c.status) << child.err();
  EXPECT_FALSE(child.killed());
  if (c.message != nullptr) {
    EXPECT_NE(child.err().find(c.message), std::string::npos) << child.err();
    EXPECT_EQ(test::Count(child.err(), "cannot write"), 1u) << child.err();
  } else {
    EXPECT_EQ(child.err().find("cannot write"), std::string::npos) << child.err();
  }
  if (c.wavComplete) {
    const auto check = test::CheckWav(run.dir / "out.wav");
    EXPECT_TRUE(check.complete) << "out.wav: " << check.why;
    EXPECT_GT(check.samples, 0u);
  } else {
    EXPECT_FALSE(fs::exists(run.dir / "out.wav"));
  }
  for (const auto& problem : test::IncompleteFiles(run.dir)) ADD_FAILURE() << problem;
  for (const auto& problem : test::IncompleteFiles(run.dir / "dump")) ADD_FAILURE() << problem;
  if (c.dumps) {
    const auto steps = Steps(run.dir);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back()["kind"], "quit");
  }
  EXPECT_EQ(c.after(run.dir), "");
  for (const std::string& text : c.said)
    EXPECT_NE(child.out().find(text), std::string::npos) << text << " in:\n" << child.out();
  for (const std::string& text : c.unsaid)
    EXPECT_EQ(child.out().find(text), std::string::npos) << text << " in:\n" << child.out();
  fs::remove_all(run.dir);
}

INSTANTIATE_TEST_SUITE_P(Headless, Output, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Failure, WavIntoAFifoWithAReaderArrivesWhole) {
  RunSetup run{FreshFolder()};
  ASSERT_TRUE(test::MakeFifo(run.dir / "fifo"));
  // The reader is there first, as `qzpresent --wav=fifo` with a player on the other end.
  // It does not wait on the FIFO itself: a program that replaced it would leave the
  // test hanging.
  const int fd = ::open((run.dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  test::Child child({QZ_EXE, "--headless", "--autoplay=0", "--passes=1", "--wav=fifo"}, run.env,
                    run.dir);
  std::string received;
  std::optional<int> status;
  char buffer[65536];
  const auto end = std::chrono::steady_clock::now() + kRunLimit;
  while (!status && std::chrono::steady_clock::now() < end) {
    status = child.wait(std::chrono::milliseconds(1));
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  EXPECT_EQ(status, 0) << child.err();
  // A FIFO cannot have its sizes patched: the header carries the streaming sizes and
  // every sample follows it.
  ASSERT_GT(received.size(), 44u);
  EXPECT_EQ(received.substr(0, 4), "RIFF");
  EXPECT_EQ(received.substr(4, 4), std::string(4, '\xFF'));
  EXPECT_EQ(received.substr(40, 4), std::string(4, '\xFF'));
  EXPECT_GT((received.size() - 44) / 2, 44100u) << "seconds of sound";
  EXPECT_TRUE(fs::is_fifo(run.dir / "fifo"));
  fs::remove_all(run.dir);
}

TEST(Failure, ExportIntoAPipeWhoseReaderHasGoneFinishesItsFiles) {
  // qzpresent --export=out 2>&1 | head -1: the reader leaves after the first line.
  RunSetup run{FreshFolder()};
  test::Child child({"bash", "-c",
                     std::string("'") + QZ_EXE +
                         "' --export=out 2>&1 | head -1 >/dev/null; exit ${PIPESTATUS[0]}"},
                    run.env, run.dir);
  const auto status = child.wait(kRunLimit);
  ASSERT_TRUE(status) << "still running after " << kRunLimit.count() << " s";
  EXPECT_EQ(*status, 0) << child.err();
  for (const char* name : {"contact-sheet.png", "handout.pdf", "sound.wav"})
    EXPECT_TRUE(fs::exists(run.dir / "out" / name)) << name;
  const auto check = test::CheckWav(run.dir / "out" / "sound.wav");
  EXPECT_TRUE(check.complete) << check.why;
  for (const auto& problem : test::IncompleteFiles(run.dir / "out")) ADD_FAILURE() << problem;
  const std::string pdf = test::ReadWholeFile(run.dir / "out" / "handout.pdf");
  EXPECT_TRUE(pdf.starts_with("%PDF") && pdf.find("%%EOF") != std::string::npos);
  fs::remove_all(run.dir);
}

TEST(Failure, FontFileWithoutReadPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  RunSetup run{FreshFolder()};
  FontFile(ShippedFontFile())(run);
  fs::permissions(run.dir / "font" / "MNT.DAT", fs::perms::none);
  test::Child child({QZ_EXE, "--headless", "--autoplay=0", "--dump=dump"}, run.env, run.dir);
  EXPECT_EQ(child.wait(kRunLimit), 1);
  EXPECT_NE(child.err().find(kAccess), std::string::npos) << child.err();
  fs::remove_all(run.dir);
}

TEST(Failure, NoDisplayForTheWindowNamesHeadless) {
  // No X or Wayland display and no video driver chosen: the window cannot open.
  RunSetup run{FreshFolder()};
  test::Child child({QZ_EXE, "--wav=out.wav", "--dump=dump"}, run.env, run.dir);
  const auto status = child.wait(20s);
  ASSERT_TRUE(status) << "still running without a display";
  EXPECT_EQ(*status, 1);
  EXPECT_NE(child.err().find("--headless"), std::string::npos) << child.err();
  EXPECT_FALSE(fs::exists(run.dir / "dump"));
  ExpectCompleteOutputs(run.dir, false);
  fs::remove_all(run.dir);
}

// ---------------------------------------------------------------------------
// Runs cut short from outside.

// Waits until the run has written the dump of `step`, or has ended.
bool ReachedStep(test::Child& child, const fs::path& dir, int step) {
  char name[24];
  std::snprintf(name, sizeof name, "%04d.json", step);
  const auto end = std::chrono::steady_clock::now() + kRunLimit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(dir / "dump" / name)) return true;
    if (!child.running()) return false;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

struct SignalCase {
  int signal;
  int status;
};

std::string SignalName(const ::testing::TestParamInfo<SignalCase>& info) {
  switch (info.param.signal) {
    case SIGINT:
      return "Sigint";
    case SIGTERM:
      return "Sigterm";
    default:
      return "Sighup";  // a closed terminal
  }
}

class Signalled : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signalled, HeadlessRunEndsPromptlyWithTheSignalsStatus) {
  const auto [signal, expected] = GetParam();
  RunSetup run{FreshFolder()};
  // Passes without end, so that only the signal ends it.
  test::Child child(
      {QZ_EXE, "--headless", "--autoplay=0", "--passes=1000000", "--dump=dump", "--wav=out.wav"},
      run.env, run.dir);
  ASSERT_TRUE(ReachedStep(child, run.dir, 40)) << child.err();
  child.signal(signal);
  const auto status = child.wait(kPromptly);
  ASSERT_TRUE(status) << "still running " << kPromptly.count() << " s after the signal";
  EXPECT_EQ(*status, expected) << child.err();
  EXPECT_FALSE(child.killed()) << "ended by the signal itself, not through the normal end";
  ExpectCompleteOutputs(run.dir);
  fs::remove_all(run.dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, Signalled,
                         ::testing::Values(SignalCase{SIGINT, 130}, SignalCase{SIGTERM, 143},
                                           SignalCase{SIGHUP, 129}),
                         SignalName);

std::string ToolOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// Where the packets of `stream` ("v", "a", "s") of the file stop: their latest start
// plus its length.
double TrackEnd(const fs::path& file, const char* stream) {
  const std::string csv = ToolOutput("ffprobe -v error -select_streams " + std::string(stream) +
                                     " -show_entries packet=pts_time,duration_time -of csv=p=0 '" +
                                     file.string() + "'");
  double end = 0;
  for (std::size_t at = 0; at < csv.size();) {
    const auto next = csv.find('\n', at);
    const std::string line = csv.substr(at, next - at);
    at = next == std::string::npos ? csv.size() : next + 1;
    const auto comma = line.find(',');
    if (comma == std::string::npos || line.find("N/A") != std::string::npos) continue;
    end = std::max(end, std::stod(line) + std::stod(line.substr(comma + 1)));
  }
  return end;
}

// Ctrl-C while a video is made: every track of the file ends where its picture does,
// and so do the sidecar and the --wav of the run; the summary says where it stopped.
class VideoInterrupted : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoInterrupted, EndsEveryTrackWhereItsPictureEnds) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
  RunSetup run{FreshFolder()};
  const std::string name = std::string("int") + GetParam();
  const fs::path video = run.dir / name;
  test::Child child({QZ_EXE, "--video=" + name, "--wav=int.wav"}, run.env, run.dir);
  // Long enough for some picture on a busy machine, far from the pass's end.
  std::this_thread::sleep_for(3s);
  child.signal(SIGINT);
  const auto status = child.wait(kRunLimit);
  ASSERT_TRUE(status) << "still running after the signal";
  EXPECT_EQ(*status, 130) << child.err();
  EXPECT_FALSE(child.killed());
  EXPECT_NE(child.out().find("(interrupted): wrote " + name), std::string::npos) << child.out();
  EXPECT_EQ(child.out().find("stopped at 2:4"), std::string::npos) << "it was not stopped early";

  const double picture = TrackEnd(video, "v");
  ASSERT_GT(picture, 0.1);
  // Matroska keeps whole milliseconds: the picture's end and a cue's each rounded once.
  constexpr double kMillisecondsRounded = 0.0021;
  // The sound ends within its codec's last frame; the subtitles to the millisecond.
  const std::string format =
      ToolOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + video.string() + "'");
  EXPECT_LE(std::stod(format), picture + 0.03);
  EXPECT_LE(TrackEnd(video, "a"), picture + 0.03);
  const double cuesEnd = TrackEnd(video, "s");
  EXPECT_GT(cuesEnd, 0) << "no cues";
  EXPECT_LE(cuesEnd, picture + kMillisecondsRounded);
  const std::string vtt = test::ReadWholeFile(run.dir / "int.en.vtt");
  const auto last = vtt.rfind(" --> ");
  ASSERT_NE(last, std::string::npos) << vtt;
  const std::string stamp = vtt.substr(last + 5, 12);
  EXPECT_LE(std::stoi(stamp.substr(0, 2)) * 3600 + std::stoi(stamp.substr(3, 2)) * 60 +
                std::stod(stamp.substr(6)),
            picture + kMillisecondsRounded);
  const auto wav = test::CheckWav(run.dir / "int.wav");
  ASSERT_TRUE(wav.complete) << wav.why;
  EXPECT_NEAR(wav.samples / 44100.0, picture, 0.02);
  for (const auto& problem : test::IncompleteFiles(run.dir)) ADD_FAILURE() << problem;
  fs::remove_all(run.dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, VideoInterrupted, ::testing::Values(".mp4", ".mkv"),
                         [](const auto& info) { return std::string(info.param + 1); });

// ---------------------------------------------------------------------------
// The window, on a virtual X display of the test's own.

#if QZ_HAVE_WINDOW

class VirtualDisplay {
 public:
  VirtualDisplay() : dir_(FreshFolder()) {
    // -displayfd picks a free display and writes its number once it accepts clients.
    // -noreset: without a window manager the tests' own short connections are often the
    // last client, and a server resetting as one closes refuses the run starting then.
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-noreset", "-nolisten",
                                             "tcp", "-screen", "0", "1600x1000x24"},
                    test::ProgramEnvironment(), dir_);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end && server_->running()) {
      const std::string out = server_->out();
      if (!out.empty() && out.back() == '\n') {
        name_ = ":" + out.substr(0, out.size() - 1);
        return;
      }
      std::this_thread::sleep_for(20ms);
    }
  }
  ~VirtualDisplay() {
    server_.reset();
    fs::remove_all(dir_);
  }
  // Empty when no server could be started.
  const std::string& name() const { return name_; }
  // Ends the server, as when the session it served ends.
  bool kill() {
    if (!server_) return false;
    server_->signal(SIGKILL);
    return server_->wait(kPromptly).has_value();
  }

 private:
  fs::path dir_;
  std::optional<test::Child> server_;
  std::string name_;
};

// Acts on each top-level window of process `pid` as another X client. False when it
// has none.
bool ForWindowsOf(const std::string& display, pid_t pid,
                  const std::function<void(Display*, ::Window)>& act) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  const Atom wmPid = XInternAtom(x, "_NET_WM_PID", False);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(x, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                             &items, &after, &data) == Success &&
          data != nullptr && items == 1 &&
          static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
        act(x, children[i]);
        found = true;
      }
      if (data != nullptr) XFree(data);
    }
    if (children != nullptr) XFree(children);
  }
  XSync(x, False);
  XCloseDisplay(x);
  return found;
}

// Closes the windows as a window manager does when the user clicks the close button.
bool CloseWindowsOf(const std::string& display, pid_t pid) {
  return ForWindowsOf(display, pid, [](Display* x, ::Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, w, False, NoEventMask, &e);
  });
}

class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = new VirtualDisplay; }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (display_->name().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
  }

  // The window's run with a silent audio device, by default without animation delays.
  std::unique_ptr<test::Child> start(RunSetup& run, const std::vector<std::string>& extra = {},
                                     const std::string& delay = "0") {
    run.env["DISPLAY"] = display_->name();
    run.env["SDL_AUDIODRIVER"] = "dummy";
    std::vector<std::string> args = {QZ_EXE, "--dump=dump", "--wav=out.wav", "/W" + delay};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<test::Child>(args, run.env, run.dir);
  }

  // Closes the window (retrying until it is there) and returns the exit status.
  std::optional<int> closeAndWait(test::Child& child) {
    const auto end = std::chrono::steady_clock::now() + kPromptly;
    while (!CloseWindowsOf(display_->name(), child.pid()) && child.running() &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(20ms);
    return child.wait(kPromptly);
  }

  static VirtualDisplay* display_;
};

VirtualDisplay* Window::display_ = nullptr;

// Pause prompts in one pass, from a headless run.
int PausesPerPass() {
  static const int count = [] {
    RunSetup run{FreshFolder()};
    test::Child child({QZ_EXE, "--headless", "--autoplay=0", "--passes=1", "--dump=dump"}, run.env,
                      run.dir);
    child.wait(kRunLimit);
    int pauses = 0;
    for (const auto& step : Steps(run.dir)) pauses += step["kind"] == "pause";
    fs::remove_all(run.dir);
    return pauses;
  }();
  return count;
}

struct CloseCase {
  const char* name;
  std::function<void(RunSetup&)> prepare;
  std::function<std::string()> script;  // brings the run to the step
  const char* kind;                     // of the step that is waiting
  int status;
};

const CloseCase kCloseCases[] = {
    {"AtAPause", [](RunSetup&) {}, [] { return std::string(); }, "pause", 0},
    {"AtTheQuitQuestion", [](RunSetup&) {},
     [] {
       std::string script;
       for (int i = 0; i < PausesPerPass(); ++i) script += "ready\nkey space\n";
       return script;
     },
     "quit", 0},
    // The run failed before the window was closed: the error's status stays.
    {"AtTheErrorReport", Dat([](const fs::path& d) { return (d / "absent").string(); }),
     [] { return std::string(); }, "error", 1},
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class WindowClosed : public Window, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowClosed, EndsTheRunWithCompleteOutputs) {
  const CloseCase& c = GetParam();
  RunSetup run{FreshFolder()};
  c.prepare(run);
  std::vector<std::string> extra;
  if (const std::string script = c.script(); !script.empty()) {
    WriteFile(run.dir / "input.txt", script);
    extra.push_back("--script=input.txt");
  }
  auto child = start(run, extra);
  const int step = c.kind == std::string("quit") ? PausesPerPass() + 1 : 1;
  ASSERT_TRUE(ReachedStep(*child, run.dir, step)) << child->err();
  const auto steps = Steps(run.dir);
  EXPECT_EQ(steps.back()["kind"], c.kind);
  const auto status = closeAndWait(*child);
  ASSERT_TRUE(status) << "still running after the window was closed";
  EXPECT_EQ(*status, c.status) << child->err();
  EXPECT_EQ(Steps(run.dir).size(), steps.size());
  ExpectCompleteOutputs(run.dir);
  fs::remove_all(run.dir);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowClosed, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, ClosedDuringAnAnimationEndsTheRun) {
  // The title's curtain wipe after the first prompt, at a pace that would take an hour.
  RunSetup run{FreshFolder()};
  WriteFile(run.dir / "input.txt", "ready\nkey space\n");
  auto child = start(run, {"--script=input.txt"}, "30000");
  ASSERT_TRUE(ReachedStep(*child, run.dir, 1)) << child->err();
  std::this_thread::sleep_for(500ms);
  const auto status = closeAndWait(*child);
  ASSERT_TRUE(status) << "still running after the window was closed";
  EXPECT_EQ(*status, 0) << child->err();
  EXPECT_EQ(Steps(run.dir).size(), 1u);
  ExpectCompleteOutputs(run.dir);
  fs::remove_all(run.dir);
}

// Screens that wait for one key before the run ends: the run-time error report (the
// first key typed after it shows must end it) and the missing mouse driver's message
// (on DOS it stays on the screen after the program ends).
struct HeldScreenCase {
  const char* name;
  std::function<void(RunSetup&)> prepare;
  std::vector<std::string> args;
};

const HeldScreenCase kHeldScreenCases[] = {
    {"ErrorReport", Dat([](const fs::path& d) { return (d / "absent").string(); }), {}},
    {"MissingMouseDriver", [](RunSetup&) {}, {"--no-mouse"}},
};

void PrintTo(const HeldScreenCase& c, std::ostream* os) { *os << c.name; }

class HeldScreen : public Window, public ::testing::WithParamInterface<HeldScreenCase> {};

TEST_P(HeldScreen, StaysUntilTheFirstKey) {
  const HeldScreenCase& c = GetParam();
  RunSetup run{FreshFolder()};
  c.prepare(run);
  auto child = start(run, c.args);
  ::Window window = 0;
  const auto end = std::chrono::steady_clock::now() + kPromptly;
  while (window == 0 && child->running() && std::chrono::steady_clock::now() < end) {
    ForWindowsOf(display_->name(), child->pid(), [&](Display*, ::Window w) { window = w; });
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_NE(window, 0u) << child->err();
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(child->running()) << "the screen did not wait for a key: " << child->err();
  const std::string focusAndType = "DISPLAY=" + display_->name() + " xdotool windowfocus --sync " +
                                   std::to_string(window) + " key space";
  ASSERT_EQ(std::system(focusAndType.c_str()), 0);
  const auto status = child->wait(kPromptly);
  ASSERT_TRUE(status) << "one key did not end it";
  EXPECT_EQ(*status, 1) << child->err();
  ExpectCompleteOutputs(run.dir);
  fs::remove_all(run.dir);
}

INSTANTIATE_TEST_SUITE_P(Window, HeldScreen, ::testing::ValuesIn(kHeldScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

class WindowSignalled : public Window, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(WindowSignalled, EndsPromptlyWithTheSignalsStatusNotAsAClosedWindow) {
  const auto [signal, expected] = GetParam();
  RunSetup run{FreshFolder()};
  auto child = start(run);
  ASSERT_TRUE(ReachedStep(*child, run.dir, 1)) << child->err();
  child->signal(signal);
  const auto status = child->wait(kPromptly);
  ASSERT_TRUE(status) << "still running " << kPromptly.count() << " s after the signal";
  EXPECT_EQ(*status, expected) << child->err();
  EXPECT_FALSE(child->killed()) << "ended by the signal itself, not through the normal end";
  ExpectCompleteOutputs(run.dir);
  const auto wav = test::CheckWav(run.dir / "out.wav");
  EXPECT_GT(wav.samples, 0u);
  fs::remove_all(run.dir);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowSignalled,
                         ::testing::Values(SignalCase{SIGINT, 130}, SignalCase{SIGTERM, 143},
                                           SignalCase{SIGHUP, 129}),
                         SignalName);

// The display going away under the window: the X server killed, the window's
// connection cut as a kill-the-client tool does, or the window destroyed by another
// client. Each ends the run as a failure, said once, with the outputs finished.
struct DisplayLossCase {
  const char* name;
  std::function<bool(VirtualDisplay&, pid_t)> lose;  // false when it could not act
};

const DisplayLossCase kDisplayLossCases[] = {
    {"ServerKilled", [](VirtualDisplay& d, pid_t) { return d.kill(); }},
    {"ConnectionCut",
     [](VirtualDisplay& d, pid_t pid) {
       return ForWindowsOf(d.name(), pid, [](Display* x, ::Window w) { XKillClient(x, w); });
     }},
    {"WindowDestroyed",
     [](VirtualDisplay& d, pid_t pid) {
       return ForWindowsOf(d.name(), pid, [](Display* x, ::Window w) { XDestroyWindow(x, w); });
     }},
};

void PrintTo(const DisplayLossCase& c, std::ostream* os) { *os << c.name; }

class DisplayLost : public ::testing::TestWithParam<DisplayLossCase> {};

TEST_P(DisplayLost, EndsTheRunAsAFailureWithCompleteOutputs) {
  VirtualDisplay display;  // its own: some cases end it
  if (display.name().empty()) GTEST_SKIP() << "no Xvfb to open a window on";
  RunSetup run{FreshFolder()};
  run.env["DISPLAY"] = display.name();
  run.env["SDL_AUDIODRIVER"] = "dummy";
  // The title's curtain wipe drawn slowly after the first prompt, so that the loss comes
  // while the window is being drawn to, not only while it waits.
  WriteFile(run.dir / "input.txt", "ready\nkey space\n");
  test::Child child({QZ_EXE, "--dump=dump", "--wav=out.wav", "--script=input.txt", "/W3000"},
                    run.env, run.dir);
  ASSERT_TRUE(ReachedStep(child, run.dir, 1)) << child.err();
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(GetParam().lose(display, child.pid()));
  const auto status = child.wait(kPromptly);
  ASSERT_TRUE(status) << "still running " << kPromptly.count() << " s after the display was lost";
  EXPECT_EQ(*status, 1) << child.err();
  EXPECT_FALSE(child.killed());
  const std::string err = child.err();
  EXPECT_NE(err.find("qzpresent: the display was lost"), std::string::npos) << err;
  EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
  EXPECT_EQ(err.find("XIO"), std::string::npos) << err;
  ExpectCompleteOutputs(run.dir);
  EXPECT_GT(test::CheckWav(run.dir / "out.wav").samples, 0u);
  fs::remove_all(run.dir);
}

INSTANTIATE_TEST_SUITE_P(Window, DisplayLost, ::testing::ValuesIn(kDisplayLossCases),
                         [](const auto& info) { return std::string(info.param.name); });

#endif  // QZ_HAVE_WINDOW

}  // namespace
}  // namespace qz
