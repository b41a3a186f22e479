// Whether the files a run wrote are complete: a WAV whose RIFF and data sizes agree
// with its length, dumps that parse, no temporary file left behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qz::test {

struct WavCheck {
  bool complete = false;
  std::string why;            // when not complete
  std::uint32_t samples = 0;  // 16-bit mono samples in the data chunk
};

inline WavCheck CheckWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {false, "missing", 0};
  const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  if (b.size() < 44) return {false, "shorter than a header: " + std::to_string(b.size()), 0};
  if (b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
      b.compare(36, 4, "data") != 0)
    return {false, "not a canonical WAV header", 0};
  if (u32(4) != b.size() - 8) return {false, "RIFF size " + std::to_string(u32(4)), 0};
  if (u32(40) != b.size() - 44) return {false, "data size " + std::to_string(u32(40)), 0};
  return {true, {}, u32(40) / 2};
}

// The problems with the files of a folder: a temporary file of a write that did not
// finish, a JSON dump that does not parse, a PNG that does not end in its IEND chunk.
inline std::vector<std::string> IncompleteFiles(const std::filesystem::path& dir) {
  std::vector<std::string> problems;
  if (!std::filesystem::is_directory(dir)) return problems;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.find(".tmp") != std::string::npos) {
      problems.push_back(name + ": left behind");
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto ext = entry.path().extension();
    if (ext == ".json" && !nlohmann::json::accept(b)) problems.push_back(name + ": not JSON");
    static constexpr std::string_view kPngStart = "\x89PNG\r\n\x1a\n";
    static constexpr std::string_view kPngEnd = "IEND\xae\x42\x60\x82";
    if (ext == ".png" && !(b.starts_with(kPngStart) && b.ends_with(kPngEnd)))
      problems.push_back(name + ": not a whole PNG");
  }
  return problems;
}

}  // namespace qz::test
