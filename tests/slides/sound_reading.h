// The beeper's recording read back and measured, as a listener would hear it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/observers/wav_writer.h"

namespace qz::test {

// One stretch of a single pitch: start and length in seconds, frequency in Hz.
struct Sound {
  double start, seconds, frequency;
};

// The samples of a 16-bit mono WAV file.
inline std::vector<std::int16_t> ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t pos = 12;  // after "RIFF", size, "WAVE"
  while (pos + 8 <= data.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, data.data() + pos + 4, 4);
    if (data.compare(pos, 4, "data") == 0) {
      std::vector<std::int16_t> samples(std::min<std::size_t>(size, data.size() - pos - 8) / 2);
      std::memcpy(samples.data(), data.data() + pos + 8, samples.size() * 2);
      return samples;
    }
    pos += 8 + size + (size & 1);
  }
  return {};
}

// The stretches of one pitch: sign changes (placed between their samples) whose
// spacing stays within 10 % of the stretch's mean half period, measured from the
// first to the last change. A couple of milliseconds of silence ends a stretch too.
inline std::vector<Sound> SoundsIn(const std::vector<std::int16_t>& samples) {
  constexpr double kRate = frontends::kSampleRate;
  constexpr int kQuiet = 1000;
  constexpr std::size_t kGap = 100;
  std::vector<Sound> sounds;
  std::vector<double> crossings;
  const auto close = [&] {
    if (crossings.size() > 20) {
      const double seconds = crossings.back() - crossings.front();
      sounds.push_back({crossings.front(), seconds, (crossings.size() - 1) / (2 * seconds)});
    }
    crossings.clear();
  };
  std::size_t quiet = 0;
  std::size_t last = 0;  // the last sample that was not 0
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const double b = samples[i];
    quiet = std::abs(b) < kQuiet ? quiet + 1 : 0;
    if (quiet == kGap) close();
    if (b == 0) continue;
    const double a = samples[last];
    const std::size_t from = last;
    last = i;
    if (!((a > 0 && b < 0) || (a < 0 && b > 0))) continue;
    const double t = (static_cast<double>(from) + (i - from) * a / (a - b)) / kRate;
    if (crossings.size() >= 2) {
      const double mean = (crossings.back() - crossings.front()) / (crossings.size() - 1);
      if (std::abs(t - crossings.back() - mean) > 0.1 * mean) close();
    }
    crossings.push_back(t);
  }
  close();
  return sounds;
}

}  // namespace qz::test
