#include "frontends/observers/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/runtime/printable.h"

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;

std::atomic<unsigned> temporaryCounter{0};

std::string Reason(int error) {
  switch (error) {
    case EISDIR:
      return "it is a folder";
    case ENOTDIR:
      return "something other than a folder is in the way";
    case ENXIO:
      // Opening a FIFO for writing without blocking fails so when nothing reads it.
      return "nothing reads from it (start the reader first)";
    default:
      return std::strerror(error);
  }
}

// Follows symlinks to the path that rename() must replace: the final target, or
// where a dangling symlink points.
fs::path FinalTarget(const fs::path& path) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), buffer, sizeof buffer);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) return p;
    const fs::path link(std::string(buffer, static_cast<std::size_t>(n)));
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  return p;
}

// The folder and its parents, made where missing: 0, or why not as an errno.
int MakeFolders(const fs::path& dir) {
  if (dir.empty()) return 0;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories reports a file in the way as "File exists".
  return !ec ? 0 : ec == std::errc::file_exists ? ENOTDIR : ec.value();
}

}  // namespace

OutputFile::OutputFile(const fs::path& path) : path_(path) {
  if (path.empty()) throw runtime::OutputError(path, "no file named");
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) fail(errno);
  if (exists && S_ISDIR(st.st_mode)) fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    // The kernel follows the links, /proc's /dev/stdout among them.
    fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) fail(errno);
    // A reader is there: from now on writes wait for it as to any slow device.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    direct_ = true;
    return;
  }
  target_ = FinalTarget(path);
  MakeFoldersFor(target_);
  // Hidden, and unique per process and call, so that parallel writers never meet.
  temporary_ = target_;
  temporary_.replace_filename("." + target_.filename().string() + ".tmp" +
                              std::to_string(::getpid()) + "-" +
                              std::to_string(temporaryCounter++));
  // 0666 through the umask, as any other new file of the user's.
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    temporary_.clear();
    fail(errno);
  }
  if (exists) {
    ::fchmod(fd_, st.st_mode & 07777);
    // Only root can give the file back to its owner; others keep their own.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
    }
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::fail(int error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  throw runtime::OutputError(path_, Reason(error));
}

void OutputFile::write(std::string_view bytes) {
  if (fd_ < 0) throw runtime::OutputError(path_, "already closed");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) fail(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void OutputFile::writeAt(std::uint64_t offset, std::string_view bytes) {
  if (fd_ < 0) throw runtime::OutputError(path_, "already closed");
  if (direct_) fail(ESPIPE);
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) fail(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
}

void OutputFile::commit() {
  if (fd_ < 0) throw runtime::OutputError(path_, "already closed");
  const int fd = fd_;
  fd_ = -1;
  // A full disk or a lost network share can show only here.
  if (::close(fd) != 0 && errno != EINTR) fail(errno);
  if (direct_) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
  temporary_.clear();
}

void WriteFileReplacing(const fs::path& path, std::string_view bytes) {
  OutputFile out(path);
  out.write(bytes);
  out.commit();
}

void CopyToOutput(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    throw runtime::OutputError(
        to, "cannot read " + runtime::Printable(from.string()) + ": " + Reason(errno));
  try {
    OutputFile out(to);
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        throw runtime::OutputError(
            to, "cannot read " + runtime::Printable(from.string()) + ": " + Reason(errno));
      if (n == 0) break;
      out.write(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    out.commit();
  } catch (...) {
    ::close(in);
    throw;
  }
  ::close(in);
}

void MakeOutputFolder(const fs::path& dir) {
  if (const int error = MakeFolders(dir)) throw runtime::OutputError(dir, Reason(error));
}

void MakeFoldersFor(const fs::path& file) {
  if (const int error = MakeFolders(file.parent_path()))
    throw runtime::OutputError(file, Reason(error));
}

}  // namespace qz::frontends
