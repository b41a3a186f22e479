#include "platform/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/file_output.h"

namespace qz::platform {
namespace {

// Fade in and out over this long at every start and end of a sounding stretch, so
// the wave never jumps from or to silence (a click).
constexpr double kRampSeconds = 0.002;
// Full volume: a little under full scale, and a square wave is loud at any level.
constexpr double kFullAmplitude = 30000.0;

std::int64_t ToSample(double seconds) {
  return std::max<std::int64_t>(0, std::llround(seconds * kSampleRate));
}

// A stretch of the timeline where one note sounds.
struct Segment {
  std::int64_t begin, end;  // samples, end excluded
  std::size_t note;
};

// Which note sounds where: a note that starts later covers the ones before it, and
// an earlier note that outlasts it sounds again after it.
std::vector<Segment> Segments(std::span<const Note> notes) {
  std::vector<std::size_t> order(notes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return notes[a].start < notes[b].start; });
  std::vector<Segment> segments;
  for (const std::size_t i : order) {
    const Note& note = notes[i];
    if (!(note.duration > 0) || !(note.frequency > 0)) continue;
    const std::int64_t begin = ToSample(note.start);
    const std::int64_t end = ToSample(note.start + note.duration);
    if (end <= begin) continue;
    // Notes come in order of start, so only the tail can overlap this one.
    std::vector<Segment> after;
    while (!segments.empty() && segments.back().end > begin) {
      Segment s = segments.back();
      segments.pop_back();
      if (s.end > end) after.push_back({std::max(s.begin, end), s.end, s.note});
      if (s.begin < begin) segments.push_back({s.begin, begin, s.note});
      if (s.begin < begin) break;
    }
    segments.push_back({begin, end, i});
    segments.insert(segments.end(), after.rbegin(), after.rend());
  }
  return segments;
}

// Correction that band-limits the square wave's steps (polynomial band-limited step).
double PolyBlep(double t, double dt) {
  if (t < dt) {
    const double x = t / dt;
    return x + x - x * x - 1.0;
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

}  // namespace

std::vector<std::int16_t> RenderBeeper(std::span<const Note> notes, double totalSeconds,
                                       int volume) {
  const std::vector<Segment> segments = Segments(notes);
  std::int64_t length = ToSample(std::max(0.0, totalSeconds));
  if (!segments.empty()) length = std::max(length, segments.back().end);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(length), 0);

  const double level = std::clamp(volume, 0, 100) / 100.0;
  const double amplitude = kFullAmplitude * level * level;  // loudness grows about evenly
  if (amplitude <= 0) return samples;
  const double ramp = kRampSeconds * kSampleRate;

  for (const Segment& s : segments) {
    const Note& note = notes[s.note];
    const double dt = note.frequency / kSampleRate;
    if (dt >= 0.5) continue;  // above what the samples can carry: not heard anyway
    // The note's phase runs from its own start, also where it sounds again.
    const std::int64_t origin = ToSample(note.start);
    for (std::int64_t n = s.begin; n < s.end; ++n) {
      const double phase = std::fmod(static_cast<double>(n - origin) * dt, 1.0);
      const double square = (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) -
                            PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
      const double in = (static_cast<double>(n - s.begin) + 0.5) / ramp;
      const double out = (static_cast<double>(s.end - n) - 0.5) / ramp;
      const double envelope = std::clamp(std::min(in, out), 0.0, 1.0);
      samples[static_cast<std::size_t>(n)] =
          static_cast<std::int16_t>(std::lround(amplitude * envelope * square));
    }
  }
  return samples;
}

void WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples) {
  constexpr std::uint32_t kChannels = 1, kBitsPerSample = 16;
  constexpr std::uint32_t kBlockAlign = kChannels * kBitsPerSample / 8;
  if (samples.size() * kBlockAlign > std::numeric_limits<std::uint32_t>::max() - 36) {
    throw OutputError(path, "too long for a WAV file");
  }
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);
  std::string bytes;
  bytes.reserve(44 + dataBytes);
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto u16 = [&](std::uint32_t v) {
    for (int i = 0; i < 2; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bytes += "RIFF";
  u32(36 + dataBytes);
  bytes += "WAVE";
  bytes += "fmt ";
  u32(16);  // size of the PCM format block
  u16(1);   // PCM
  u16(kChannels);
  u32(kSampleRate);
  u32(kSampleRate * kBlockAlign);
  u16(kBlockAlign);
  u16(kBitsPerSample);
  bytes += "data";
  u32(dataBytes);
  for (const std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
  WriteFileReplacing(path, bytes);
}

}  // namespace qz::platform
