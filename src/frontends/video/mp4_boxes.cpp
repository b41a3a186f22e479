/*
 * Walks the top-level boxes of an MP4 by their headers until it meets moov, reads that box whole,
 * clears one bit in the track header of each text track and writes the box back at the same
 * offset. No size changes, so no offset elsewhere in the file needs an update. BoxSize checks each
 * box against the room left around it, and the nested walks through trak and mdia rest on those
 * checks.
 */
#include "frontends/video/mp4_boxes.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace qz::frontends {
namespace {

std::uint64_t BigEndian(const std::string& bytes, std::size_t at, std::size_t count) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < count; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The size of the box whose header starts at `at` (16 bytes or up to `room`), and
// where its content starts; 0 when it does not fit in `room`.
std::pair<std::uint64_t, std::size_t> BoxSize(const std::string& bytes, std::size_t at,
                                              std::uint64_t room) {
  if (room < 8) return {0, 0};
  std::uint64_t size = BigEndian(bytes, at, 4);
  std::size_t header = 8;
  // A size of 1 means that the real size follows the type as 64 bits; 0 means that the box takes
  // all the room left.
  if (size == 1) {
    if (room < 16) return {0, 0};
    size = BigEndian(bytes, at + 8, 8);
    header = 16;
  } else if (size == 0) {
    size = room;
  }
  // A box smaller than its own header is refused, so a walk moves on by at least 8 bytes a box and
  // comes to an end.
  if (size < header || size > room) return {0, 0};
  return {size, header};
}

struct Box {
  std::string type;
  std::size_t content;
  std::size_t end;
};

// The boxes within [begin, end) of a box read whole.
std::vector<Box> Boxes(const std::string& bytes, std::size_t begin, std::size_t end) {
  std::vector<Box> boxes;
  for (;;) {
    const auto [size, header] = BoxSize(bytes, begin, end - begin);
    if (size == 0) break;
    boxes.push_back({bytes.substr(begin + 4, 4), begin + header, begin + size});
    begin += size;
  }
  return boxes;
}

}  // namespace

bool DisableMp4TextTracks(const std::filesystem::path& path) {
  std::error_code error;
  const std::uint64_t fileSize = std::filesystem::file_size(path, error);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  if (error || !file) return false;
  // The top level box by box, up to the index.
  for (std::uint64_t at = 0; at < fileSize;) {
    std::string head(16, '\0');
    file.seekg(static_cast<std::streamoff>(at));
    file.read(head.data(),
              static_cast<std::streamsize>(std::min<std::uint64_t>(16, fileSize - at)));
    if (!file) return false;
    const auto [size, header] = BoxSize(head, 0, fileSize - at);
    if (size == 0) return false;
    if (head.compare(4, 4, "moov") != 0) {
      at += size;
      continue;
    }
    std::string moov(size, '\0');
    file.seekg(static_cast<std::streamoff>(at));
    if (!file.read(moov.data(), static_cast<std::streamsize>(size))) return false;
    for (const Box& trak : Boxes(moov, header, moov.size())) {
      if (trak.type != "trak") continue;
      std::optional<std::size_t> flags;
      bool text = false;
      for (const Box& child : Boxes(moov, trak.content, trak.end)) {
        // The content begins with a version byte and three bytes of flags, so offset 3 is the
        // lowest flags byte.
        if (child.type == "tkhd" && child.content + 4 <= child.end) flags = child.content + 3;
        if (child.type != "mdia") continue;
        for (const Box& m : Boxes(moov, child.content, child.end)) {
          // The handler type is the four bytes after version, flags and one more 4-byte field:
          // offsets 8 to 11, hence the 12.
          if (m.type != "hdlr" || m.content + 12 > m.end) continue;
          const std::string handler = moov.substr(m.content + 8, 4);
          text = handler == "sbtl" || handler == "text" || handler == "subt";
        }
      }
      // Done after all the children are seen, so tkhd and mdia may come in either order. Bit 0 is
      // the enabled flag: 0x03 becomes 0x02.
      if (text && flags) moov[*flags] = static_cast<char>(moov[*flags] & ~1);
    }
    file.seekp(static_cast<std::streamoff>(at));
    file.write(moov.data(), static_cast<std::streamsize>(moov.size()));
    file.flush();
    return static_cast<bool>(file);
  }
  return false;
}

}  // namespace qz::frontends
