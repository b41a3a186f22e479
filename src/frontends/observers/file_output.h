// Output files (dumps, the WAV, the export, screenshots) that appear complete or not
// at all, and that never destroy what their path points at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/runtime/output_error.h"

namespace qz::frontends {

// An output being written. Where `path` already is something other than a regular
// file (a character device, a FIFO; also through symlinks), the bytes go into it
// directly: it cannot be replaced without destroying it. A FIFO that has no reader
// fails at once (ENXIO) instead of leaving the run waiting for one. Otherwise they go
// to a temporary file in the folder of the final target (symlinks followed, relative
// ones from their own folder), which commit() renames onto the target, so a reader
// never sees a partial file and a symlink keeps pointing where it did. Missing folders
// on the target's path are made. A replaced file keeps its permissions. Every failure
// throws OutputError.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);
  // Without commit(): the temporary file is removed and the target left as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  // Whether bytes already written can be overwritten: not in a device or FIFO.
  bool seekable() const { return !direct_; }
  void writeAt(std::uint64_t offset, std::string_view bytes);
  void commit();

  const std::filesystem::path& path() const { return path_; }

 private:
  [[noreturn]] void fail(int error);

  std::filesystem::path path_;       // as given: messages name it
  std::filesystem::path target_;     // what is replaced, symlinks followed
  std::filesystem::path temporary_;  // empty when writing into the target directly
  int fd_ = -1;
  bool direct_ = false;
};

// The whole of `bytes` as one OutputFile.
void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// The bytes of the regular file `from`, a piece at a time, as one OutputFile.
void CopyToOutput(const std::filesystem::path& from, const std::filesystem::path& to);

// The folder and its parents, made where missing. Throws OutputError.
void MakeOutputFolder(const std::filesystem::path& dir);
// The folders on the way to `file`, made where missing. Throws OutputError naming it.
void MakeFoldersFor(const std::filesystem::path& file);

}  // namespace qz::frontends
