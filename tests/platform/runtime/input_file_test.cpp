/*
 * Builds one filesystem fixture per case in a temporary folder, hands its path to ReadInputFile
 * with a 1 MiB limit, and compares the refusal, the reason text and the bytes. The table covers
 * paths that must be turned away, and the tests after it cover regular files up to the limit and a
 * file without read permission. A case whose fixture can't be made returns an empty path, which
 * turns into a skip.
 */
#include "platform/runtime/input_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "support/temp_folder.h"

namespace qz::runtime {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::WriteBytes;

// 1 << 20 is 1048576, the number spelled out in the TooLarge reasons of the table, so the two have
// to change together.
constexpr std::size_t kLimit = 1 << 20;

struct InputCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // Makes the fixture in the folder and returns its path; empty when it cannot be
  // made here (device nodes need root).
  std::function<fs::path(const TempFolder&)> make;
  InputRefusal refusal;
  const char* why;  // in the message, after the path
};

// GoogleTest finds this by argument-dependent lookup and shows the name in failures; without it
// the struct would be dumped as raw bytes.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

// Gives back an empty path when the node could not be made, the signal on which the test skips.
fs::path Device(const TempFolder& d, const char* name, unsigned minor) {
  return test::MakeCharDevice(d / name, minor) ? d / name : fs::path();
}

const InputCase kCases[] = {
    {"Missing", [](const TempFolder& d) { return d / "absent"; }, InputRefusal::Missing,
     "does not exist"},
    {"UnderAFile",
     [](const TempFolder& d) {
       // A regular file in the middle of a path fails differently from an absent name, hence the
       // longer reason although the refusal is also Missing.
       WriteBytes(d / "file", "x");
       return d / "file" / "MNT.DAT";
     },
     InputRefusal::Missing, "does not exist: a part of it is not a folder"},
    {"Folder",
     [](const TempFolder& d) {
       fs::create_directories(d / "folder");
       return d / "folder";
     },
     InputRefusal::Folder, "is a folder, not a file"},
    // No writer: opening it for reading the ordinary way would wait for one for ever.
    {"FifoWithoutAWriter",
     [](const TempFolder& d) {
       test::MakeFifo(d / "fifo");
       return d / "fifo";
     },
     InputRefusal::NotRegular, "is a FIFO, not a regular file"},
    {"SymlinkToAFifo",
     [](const TempFolder& d) {
       test::MakeFifo(d / "fifo");
       // A relative target is resolved from the link's own folder, so this reaches the FIFO beside
       // it. The expected reason describes the target, not the link.
       fs::create_symlink("fifo", d / "link");
       return d / "link";
     },
     InputRefusal::NotRegular, "is a FIFO, not a regular file"},
    // Without end: read whole, it would fill the memory.
    {"ZeroDevice", [](const TempFolder& d) { return Device(d, "zero", 5); },
     InputRefusal::NotRegular, "is a character device, not a regular file"},
    {"NullDevice", [](const TempFolder& d) { return Device(d, "null", 3); },
     InputRefusal::NotRegular, "is a character device, not a regular file"},
    {"TwoMebibytes",
     [](const TempFolder& d) {
       // Sparse: the size is what counts, and nothing of it is read.
       WriteBytes(d / "big", "");
       fs::resize_file(d / "big", 2 << 20);
       return d / "big";
     },
     InputRefusal::TooLarge, "is larger than 1048576 bytes"},
    {"OneByteOverTheLimit",
     [](const TempFolder& d) {
       // 1048577 bytes is the smallest size that must be refused. The test of a file of exactly
       // kLimit bytes holds the other side of the boundary.
       WriteBytes(d / "big", std::string(kLimit + 1, 'x'));
       return d / "big";
     },
     InputRefusal::TooLarge, "is larger than 1048576 bytes"},
};

class RefusedInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(RefusedInput, IsRefusedWithItsReasonAndNothingRead) {
  TempFolder dir;
  const fs::path path = GetParam().make(dir);
  // Must come before the read: an empty path would otherwise be reported as a refusal of the wrong
  // kind.
  if (path.empty()) GTEST_SKIP() << "only root makes device nodes";
  const InputFile file = ReadInputFile(path, kLimit);
  EXPECT_EQ(file.refusal, GetParam().refusal);
  EXPECT_EQ(file.why, GetParam().why);
  EXPECT_TRUE(file.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadInputFile, ReadsARegularFileWholeUpToTheLimit) {
  TempFolder dir;
  std::string bytes(kLimit, '\0');
  // Since 7 is odd, i * 7 runs through all 256 byte values every 256 bytes, including NUL, CR, LF
  // and 1Ah. Any text conversion or early stop would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteBytes(dir / "file", bytes);
  fs::create_symlink("file", dir / "link");
  WriteBytes(dir / "empty", "");
  for (const char* name : {"file", "link"}) {
    const InputFile file = ReadInputFile(dir / name, kLimit);
    EXPECT_EQ(file.refusal, InputRefusal::None) << name << ": " << file.why;
    EXPECT_EQ(file.bytes, bytes) << name;
  }
  // An empty file also yields no bytes, so only the refusal tells it from a failed read.
  const InputFile empty = ReadInputFile(dir / "empty", kLimit);
  EXPECT_EQ(empty.refusal, InputRefusal::None);
  EXPECT_TRUE(empty.bytes.empty());
}

TEST(ReadInputFile, UnreadableFileIsRefused) {
  TempFolder dir;
  WriteBytes(dir / "file", "contents");
  fs::permissions(dir / "file", fs::perms::none);
  // Root reads any file: the check runs in a child that has given up root's rights.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Status 2 is kept for this failure so the parent can skip. _exit ends the child without
    // running the parent's destructors or test reporting a second time.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const InputFile file = ReadInputFile(dir / "file", kLimit);
    ::_exit(file.refusal == InputRefusal::Unreadable &&
                    file.why == "cannot be read: Permission denied" && file.bytes.empty()
                ? 0
                : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit status, so WEXITSTATUS means something only after this
  // check.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot give up root's rights here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qz::runtime
