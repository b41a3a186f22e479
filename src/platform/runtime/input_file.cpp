/*
 * Reads a whole regular file into memory, or returns a refusal with its reason. The path is
 * checked before opening and the open descriptor again after it, both times by Check; then a loop
 * reads chunks until read returns 0. Failures of stat, open and fstat go through RefusedFor, while
 * a failing read gives ReadFailed, so that callers can tell them apart.
 */
#include "platform/runtime/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qz::runtime {
namespace {

constexpr std::size_t kChunk = 1 << 16;

InputFile Refused(InputRefusal refusal, std::string why) { return {refusal, {}, std::move(why)}; }

InputFile RefusedFor(int error) {
  switch (error) {
    case ENOENT:
      return Refused(InputRefusal::Missing, "does not exist");
    case ENOTDIR:
      return Refused(InputRefusal::Missing, "does not exist: a part of it is not a folder");
    default:
      return Refused(InputRefusal::Unreadable,
                     std::string("cannot be read: ") + std::strerror(error));
  }
}

// What a path that is not a regular file is.
std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

// Gives a default InputFile, whose refusal is None, when the file may be read; a size equal to the
// limit still passes.
InputFile Check(const struct stat& st, std::size_t limit) {
  if (S_ISDIR(st.st_mode)) return Refused(InputRefusal::Folder, "is a folder, not a file");
  if (!S_ISREG(st.st_mode))
    return Refused(InputRefusal::NotRegular, "is " + KindOf(st.st_mode) + ", not a regular file");
  if (static_cast<std::uintmax_t>(st.st_size) > limit)
    return Refused(InputRefusal::TooLarge, "is larger than " + std::to_string(limit) + " bytes");
  return {};
}

// Owns the descriptor, so that every return after the open closes it; a negative one from a failed
// open is left alone.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

InputFile ReadInputFile(const std::filesystem::path& path, std::size_t limit) {
  // Looked at before it is opened: opening some devices acts on them.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return RefusedFor(errno);
  if (InputFile refused = Check(st, limit); refused.refusal != InputRefusal::None) return refused;
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return RefusedFor(errno);
  // What was opened, which may not be what was looked at a moment before.
  if (::fstat(fd.get(), &st) != 0) return RefusedFor(errno);
  if (InputFile refused = Check(st, limit); refused.refusal != InputRefusal::None) return refused;

  InputFile file;
  file.bytes.reserve(static_cast<std::size_t>(st.st_size));
  for (;;) {
    // One byte beyond the limit shows growth: with a limit of 10, a full 10 bytes leave room 1,
    // and a read of 0 ends the file, while an 11th byte makes room 0 and is refused.
    const std::size_t room = limit + 1 - file.bytes.size();
    if (room == 0) {
      return Refused(InputRefusal::TooLarge,
                     "grew larger than " + std::to_string(limit) + " bytes while it was read");
    }
    const std::size_t at = file.bytes.size();
    file.bytes.resize(at + std::min(room, kChunk));
    const ssize_t n = ::read(fd.get(), file.bytes.data() + at, file.bytes.size() - at);
    if (n < 0 && errno == EINTR) {
      // Drops the bytes just added for the read, which would otherwise stay in the result as
      // zeros.
      file.bytes.resize(at);
      continue;
    }
    if (n < 0) {
      // Saved at once, since building the message may change errno.
      const int error = errno;
      return Refused(InputRefusal::ReadFailed,
                     std::string("cannot be read: ") + std::strerror(error));
    }
    file.bytes.resize(at + static_cast<std::size_t>(n));
    if (n == 0) return file;
  }
}

}  // namespace qz::runtime
