/*
 * Checks how output reaches its target on a real file system: regular files are replaced whole,
 * symlinks are followed and kept, and FIFOs and devices are written into as they are. An
 * OutputFile takes its bytes through write and, where it is seekable, writeAt, and commit makes
 * them the target's contents; without commit the old file stays. WriteFileReplacing is tested as
 * the one-call form of the same thing. Failures must arrive as an OutputError whose text is
 * compared in full, and most tests end by looking for temporary files left in the folders
 * involved.
 */
#include "frontends/observers/file_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "platform/runtime/printable.h"
#include "support/temp_folder.h"

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The names in `dir` that are left-over temporary files.
std::vector<std::string> Leftovers(const fs::path& dir) {
  // Looks at one folder only, not below it, so a test whose target lies in a subfolder has to ask
  // about that folder as well.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp") != std::string::npos)
      names.push_back(e.path().filename().string());
  return names;
}

// The message of the OutputError that `write` throws, or "" when it throws none.
std::string FailureOf(const std::function<void()>& write) {
  // Only OutputError is turned into text. Another exception passes through and fails the test, and
  // a write that succeeds gives "", which matches no expected message.
  try {
    write();
  } catch (const runtime::OutputError& e) {
    return e.what();
  }
  return "";
}

TEST(OutputFile, ReplacesARegularFileWholeAndKeepsItsPermissions) {
  TempFolder dir;
  // The old text is longer than the new, so writing over it in place without cutting it short
  // would leave a visible tail.
  WriteBytes(dir / "out", "old contents that are longer");
  fs::permissions(dir / "out",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileReplacing(dir / "out", "new");
  EXPECT_EQ(ReadBytes(dir / "out"), "new");
  EXPECT_EQ(fs::status(dir / "out").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileReplacing(dir / "fresh", "made");
  EXPECT_EQ(ReadBytes(dir / "fresh"), "made");
  EXPECT_TRUE(Leftovers(dir.path()).empty());
}

// Symlinks stay links; what they point at is replaced, in its own folder.
struct LinkCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters and
  // digits.
  const char* name;
  std::function<void(const TempFolder&)> make;  // makes dir/link, pointing at dir/real/target
};

const LinkCase kLinkCases[] = {
    {"Relative", [](const TempFolder& d) { fs::create_symlink("real/target", d / "link"); }},
    {"Absolute",
     [](const TempFolder& d) { fs::create_symlink(d / "real" / "target", d / "link"); }},
    // Relative to the folder of the link that holds it, not to the first link's.
    {"Chain",
     [](const TempFolder& d) {
       // The second link is read from dir/mid, where ../real/target means dir/real/target. Read
       // from dir, where the first link is, it would point outside the temporary folder.
       fs::create_directories(d / "mid");
       fs::create_symlink("../real/target", d / "mid" / "hop");
       fs::create_symlink("mid/hop", d / "link");
     }},
    // Pointing at nothing yet: the target is made, as a shell's > would.
    {"Dangling",
     [](const TempFolder& d) {
       fs::remove(d / "real" / "target");
       fs::create_symlink("real/target", d / "link");
     }},
};

class ThroughSymlink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ThroughSymlink, ReplacesTheTargetAndKeepsTheLink) {
  TempFolder dir;
  fs::create_directories(dir / "real");
  WriteBytes(dir / "real" / "target", "old");
  // The target already exists with its old contents here, so a case may remove it again, as the
  // dangling one does.
  GetParam().make(dir);
  WriteFileReplacing(dir / "link", "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadBytes(dir / "real" / "target"), "new");
  EXPECT_TRUE(Leftovers(dir.path()).empty());
  EXPECT_TRUE(Leftovers(dir / "real").empty());
}

INSTANTIATE_TEST_SUITE_P(Links, ThroughSymlink, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFile, WritesIntoAFifoThatHasAReaderAndLeavesItAFifo) {
  TempFolder dir;
  ASSERT_TRUE(test::MakeFifo(dir / "fifo"));
  // Through a symlink too; more than a pipe holds, read slowly, so that a write that
  // did not wait for the reader would fail.
  fs::create_symlink("fifo", dir / "link");
  // 1 << 20 is 1048576 bytes, sixteen times the 65536 a Linux pipe holds by default, so the writer
  // must wait for the reader many times over.
  const std::string bytes(1 << 20, 'x');
  std::string received;
  std::thread reader([&] {
    const int fd = ::open((dir / "fifo").c_str(), O_RDONLY);
    char buffer[4096];
    // The loop ends when read returns 0, which happens once no writer has the FIFO open any more.
    // With full 4096-byte reads, the pause below comes after the first 15.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(n));
      if (received.size() < 65536) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fd);
  });
  // The reader may not have opened its end yet: nothing reads until it has.
  bool written = false;
  // Up to 500 tries 10 ms apart give the reader about five seconds to open its end. Each try needs
  // a new OutputFile, as the failure may come from opening it.
  for (int i = 0; i < 500 && !written; ++i) {
    try {
      OutputFile out(dir / "link");
      EXPECT_FALSE(out.seekable());
      out.write(bytes);
      out.commit();
      written = true;
    } catch (const runtime::OutputError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // The thread appends to the string without a lock, so it must have ended before the size is
  // read. An equal size also shows that no failed try had already sent some of the bytes.
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

// Targets that cannot be written: one message naming the path once, and nothing
// there changed or left behind.
struct FailureCase {
  const char* name;
  std::function<fs::path(const TempFolder&)> make;  // the path to write
  const char* reason;
};

// The first reasons are worded by the program itself, the last two are the system's own error
// texts. A name of 300 characters is over the 255 bytes that common file systems allow for one
// name.
const FailureCase kFailures[] = {
    {"FifoWithoutAReader",
     [](const TempFolder& d) {
       test::MakeFifo(d / "fifo");
       return d / "fifo";
     },
     "nothing reads from it (start the reader first)"},
    {"Folder",
     [](const TempFolder& d) {
       fs::create_directories(d / "folder");
       return d / "folder";
     },
     "it is a folder"},
    {"FileInThePlaceOfAFolder",
     [](const TempFolder& d) {
       WriteBytes(d / "file", "x");
       return d / "file" / "out";
     },
     "something other than a folder is in the way"},
    {"FileInThePlaceOfAMissingFoldersParent",
     [](const TempFolder& d) {
       // Here the obstacle is one level further up: the direct parent is missing and cannot be
       // made under a regular file. The reason must be the same as in the case before.
       WriteBytes(d / "file", "x");
       return d / "file" / "absent" / "out";
     },
     "something other than a folder is in the way"},
    {"NameTooLong", [](const TempFolder& d) { return d / std::string(300, 'n'); },
     "File name too long"},
    {"SymlinkLoop",
     [](const TempFolder& d) {
       // Each link points at the other, so following them never reaches a file.
       fs::create_symlink("b", d / "a");
       fs::create_symlink("a", d / "b");
       return d / "a";
     },
     "Too many levels of symbolic links"},
};

// GoogleTest finds these by argument lookup and prints the case's name in place of the raw bytes
// of the struct; they must stay in the namespace of the types.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class UnwritableTarget : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UnwritableTarget, FailsWithOneMessageNamingThePathOnce) {
  TempFolder dir;
  const fs::path path = GetParam().make(dir);
  // Some of these paths cannot even be looked up. With an error code the lookup yields a type such
  // as not_found or none instead of throwing, and that type can still be compared before and
  // after.
  std::error_code ec;
  const auto before = fs::symlink_status(path, ec).type();
  // A FIFO opened without O_NONBLOCK would wait for a reader for ever: the test hangs.
  const std::string message = FailureOf([&] { WriteFileReplacing(path, "bytes"); });
  EXPECT_EQ(message,
            "cannot write " + runtime::Printable(path.string()) + ": " + GetParam().reason);
  EXPECT_EQ(fs::symlink_status(path, ec).type(), before);
  EXPECT_TRUE(Leftovers(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Targets, UnwritableTarget, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFile, DevicesAreWrittenIntoAndStayDevices) {
  TempFolder dir;
  if (!test::MakeCharDevice(dir / "null", 3) || !test::MakeCharDevice(dir / "full", 7))
    GTEST_SKIP() << "only root makes device nodes";
  fs::create_symlink("full", dir / "full-link");
  WriteFileReplacing(dir / "null", "into the null device");
  EXPECT_TRUE(fs::is_character_file(dir / "null"));
  // The full device refuses every write with "no space left". Through the link the message must
  // name the link, the path the caller gave, and not what it points at.
  for (const char* name : {"full", "full-link"}) {
    EXPECT_EQ(FailureOf([&] { WriteFileReplacing(dir / name, "bytes"); }),
              "cannot write " + (dir / name).string() + ": No space left on device");
  }
  EXPECT_TRUE(fs::is_character_file(dir / "full"));
  EXPECT_TRUE(fs::is_symlink(dir / "full-link"));
  EXPECT_TRUE(Leftovers(dir.path()).empty());
}

TEST(OutputFile, AWriteThatFailsLeavesTheOldFileWhole) {
  TempFolder dir;
  WriteBytes(dir / "out", "the old file");
  // A file size limit stands in for a full disk; root is bound by it as well.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
  // error, so this must come before the limit is lowered.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // 8192 bytes against a limit of 4096 fail partway. Only the soft limit is lowered, because an
  // unprivileged process could not raise the hard one again.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const std::string message =
      FailureOf([&] { WriteFileReplacing(dir / "out", std::string(8192, 'n')); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Limit and handler are put back before the checks, so that nothing the test run writes later
  // meets the small limit.
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(message, "cannot write " + (dir / "out").string() + ": File too large");
  EXPECT_EQ(ReadBytes(dir / "out"), "the old file");
  EXPECT_TRUE(Leftovers(dir.path()).empty());
}

TEST(OutputFile, LeftUncommittedChangesNothing) {
  TempFolder dir;
  WriteBytes(dir / "out", "old");
  {
    // The inner block destroys the OutputFile before the checks: its destructor has to drop the
    // unfinished bytes.
    OutputFile out(dir / "out");
    out.write("half of it");
  }
  EXPECT_EQ(ReadBytes(dir / "out"), "old");
  EXPECT_TRUE(Leftovers(dir.path()).empty());
}

TEST(OutputFile, WriteAtPatchesWhatWasWritten) {
  TempFolder dir;
  OutputFile out(dir / "out");
  ASSERT_TRUE(out.seekable());
  out.write("0000-tail");
  // Overwrites the first four bytes only: "0000-tail" becomes "head-tail", and the length stays
  // nine.
  out.writeAt(0, "head");
  out.commit();
  EXPECT_EQ(ReadBytes(dir / "out"), "head-tail");
}

TEST(OutputFile, ControlCharactersInThePathAreEscapedInTheMessage) {
  TempFolder dir;
  WriteBytes(dir / "file", "x");
  // The hex escape stops at the bracket, so the name is the ESC byte followed by "[2J", which
  // clears a terminal when printed raw. In the message ESC must appear as the four characters
  // \x1b.
  const fs::path path = dir / "file" / "\x1b[2J";
  EXPECT_EQ(FailureOf([&] { WriteFileReplacing(path, "x"); }),
            "cannot write " + (dir / "file").string() +
                "/\\x1b[2J: something other than a folder is in the way");
}

TEST(OutputFile, MakesTheMissingFoldersOnItsWay) {
  TempFolder dir;
  WriteFileReplacing(dir / "a" / "b" / "out", "bytes");
  EXPECT_EQ(ReadBytes(dir / "a" / "b" / "out"), "bytes");
  // Through a dangling symlink: the folders where it points.
  fs::create_symlink("c/d/target", dir / "link");
  WriteFileReplacing(dir / "link", "linked");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadBytes(dir / "c" / "d" / "target"), "linked");
  EXPECT_TRUE(Leftovers(dir.path()).empty());
}

TEST(MakeOutputFolder, MakesParentsAndNamesWhatIsInTheWay) {
  TempFolder dir;
  MakeOutputFolder(dir / "a" / "b");
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
  WriteBytes(dir / "file", "x");
  // For a folder that is wanted, a regular file at the path itself is what stands in the way.
  EXPECT_EQ(
      FailureOf([&] { MakeOutputFolder(dir / "file"); }),
      "cannot write " + (dir / "file").string() + ": something other than a folder is in the way");
  const fs::path tooLong = dir / std::string(300, 'd');
  EXPECT_EQ(FailureOf([&] { MakeOutputFolder(tooLong); }),
            "cannot write " + runtime::Printable(tooLong.string()) + ": File name too long");
}

TEST(CopyToOutput, CopiesIntoTheTargetAndNamesAMissingSource) {
  TempFolder dir;
  const std::string bytes(200000, 'c');
  WriteBytes(dir / "from", bytes);
  CopyToOutput(dir / "from", dir / "to");
  EXPECT_EQ(ReadBytes(dir / "to"), bytes);
  // Only the missing source's name is looked for, not the whole wording. The copy that fails must
  // also leave the earlier contents of the target alone.
  EXPECT_NE(FailureOf([&] { CopyToOutput(dir / "absent", dir / "to"); }).find("absent"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "to"), bytes);
}

}  // namespace
}  // namespace qz::frontends
