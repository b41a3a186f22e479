// Input files (the font file, the input script) read so that no path can hang the run
// or exhaust memory: a FIFO, a device or a folder is refused before anything is read,
// and so is a file above a size limit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace qz::runtime {

// The real font file is 1 KiB, a long script a few KiB.
inline constexpr std::size_t kInputFileLimit = std::size_t{1} << 20;

enum class InputRefusal {
  None,
  Missing,     // no such file, or a part of the path is not a folder
  Folder,      // a folder
  NotRegular,  // a FIFO, a device, a socket
  TooLarge,    // above the limit
  Unreadable,  // no permission, or opening failed otherwise
  ReadFailed,  // opened, but reading failed (an I/O error)
};

struct InputFile {
  InputRefusal refusal = InputRefusal::None;
  std::string bytes;  // the whole file when not refused
  // When refused: what the path is or why it failed, to follow the path in a message
  // ("is a FIFO, not a regular file").
  std::string why;
};

// Never blocks on opening (O_NONBLOCK: a FIFO without a writer), opens only what is a
// regular file, and holds at most limit + 1 bytes while reading: a file that grows
// while it is read is refused too.
InputFile ReadInputFile(const std::filesystem::path& path, std::size_t limit = kInputFileLimit);

}  // namespace qz::runtime
