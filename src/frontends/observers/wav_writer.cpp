/*
 * Turns beeper notes into 16-bit mono samples and puts them into WAV files, at once or as a
 * stream. RenderBeeper and WriteWav need all their input together; BeeperRenderer and WavStream
 * take it in pieces. In the renderer, notes wait in start order, become voices once the rendered
 * time passes their start, and leave through a sink in sample order. finish() comes last on both
 * classes: one plays out the remaining notes, the other completes the header and commits the file.
 */
#include "frontends/observers/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "frontends/common/beeper_wave.h"
#include "frontends/observers/file_output.h"

namespace qz::frontends {
namespace {

// The wave's level 1 in 16-bit samples.
constexpr double kFullScale = 32767.0;

// Rounds to the nearest sample, so 0.5 s gives 22050; times before zero become sample 0.
std::int64_t ToSample(double seconds) {
  return std::max<std::int64_t>(0, std::llround(seconds * kSampleRate));
}

// A note's stretch of samples on the WAV's clock; empty when it has none.
struct Stretch {
  std::int64_t begin, end;  // end excluded
};
Stretch StretchOf(const machine::Note& note) {
  if (!(note.duration > 0)) return {0, 0};
  const std::int64_t begin = ToSample(note.start);
  // The end is rounded from its absolute time, not from a rounded length, so rounding errors don't
  // add up over successive notes. A very short note may round to an empty stretch.
  return {begin, std::max(begin, ToSample(note.start + note.duration))};
}

std::int16_t ToPcm(float v) {
  // Clamped before the cast because a gain above 1 could push the wave out of the 16-bit range;
  // 0.5 gives 16383.5, rounded to 16384.
  return static_cast<std::int16_t>(std::lround(std::clamp(kFullScale * v, -32768.0, 32767.0)));
}

constexpr std::uint32_t kChannels = 1, kBitsPerSample = 16;
constexpr std::uint32_t kBlockAlign = kChannels * kBitsPerSample / 8;
// The RIFF size, a 32-bit field, counts the data and 36 bytes of header.
constexpr std::uint64_t kLargestData = (std::numeric_limits<std::uint32_t>::max() - 36) / 2 * 2;

void AppendLittleEndian(std::string& bytes, std::uint32_t v, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The canonical 44-byte header of 16-bit mono PCM; `riff` and `data` the two sizes.
std::string Header(std::uint32_t riff, std::uint32_t data) {
  std::string bytes;
  const auto u32 = [&](std::uint32_t v) { AppendLittleEndian(bytes, v, 4); };
  const auto u16 = [&](std::uint32_t v) { AppendLittleEndian(bytes, v, 2); };
  bytes += "RIFF";
  u32(riff);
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
  u32(data);
  return bytes;
}

}  // namespace

std::vector<std::int16_t> RenderBeeper(std::span<const machine::Note> notes, double totalSeconds,
                                       int volume) {
  std::vector<machine::Note> sorted(notes.begin(), notes.end());
  // Stable, so notes with equal starts stay in the order played, which matters where they overlap.
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const machine::Note& a, const machine::Note& b) { return a.start < b.start; });
  BeeperVoices voices(kSampleRate, BeeperLevel(volume));
  for (const machine::Note& note : sorted)
    if (const Stretch s = StretchOf(note); s.end > s.begin)
      voices.add(s.begin, s.end - s.begin, note.frequency);
  const std::int64_t length = voices.end(ToSample(std::max(0.0, totalSeconds)));
  std::vector<float> wave(static_cast<std::size_t>(length));
  voices.render(0, wave);
  std::vector<std::int16_t> samples(wave.size());
  std::transform(wave.begin(), wave.end(), samples.begin(), ToPcm);
  return samples;
}

void WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples) {
  // Checked before the narrowing below: past this limit the 32-bit sizes would wrap.
  if (samples.size() * kBlockAlign > kLargestData)
    throw runtime::OutputError(path, "too long for a WAV file");
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);
  std::string bytes = Header(36 + dataBytes, dataBytes);
  bytes.reserve(44 + dataBytes);
  for (const std::int16_t s : samples) AppendLittleEndian(bytes, static_cast<std::uint16_t>(s), 2);
  WriteFileReplacing(path, bytes);
}

// ---- BeeperRenderer ----------------------------------------------------------------

BeeperRenderer::BeeperRenderer(int volume, double gain)
    : voices_(kSampleRate, BeeperLevel(volume) * gain), wave_(kPiece), piece_(kPiece) {}

void BeeperRenderer::add(const machine::Note& note) {
  // Time before horizon_ is already rendered and can't be changed. As horizon_ starts at 0, a
  // negative start is refused from the beginning.
  if (note.start < horizon_) throw std::logic_error("a note added before the rendered time");
  // After those that start at the same time: in the order played, as RenderBeeper's.
  const auto at =
      std::upper_bound(pending_.begin(), pending_.end(), note.start,
                       [](double start, const machine::Note& n) { return start < n.start; });
  pending_.insert(at, note);
}

// In order of start, as RenderBeeper places them.
void BeeperRenderer::place(const machine::Note& note) {
  const Stretch s = StretchOf(note);
  if (s.end <= s.begin) return;
  voices_.add(s.begin, s.end - s.begin, note.frequency);
  lastEnd_ = std::max(lastEnd_, s.end);
}

void BeeperRenderer::produce(std::int64_t until, const Sink& sink) {
  while (next_ < until) {
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(until - next_, kPiece));
    const std::span<float> wave(wave_.data(), count);
    voices_.render(next_, wave);
    std::transform(wave.begin(), wave.end(), piece_.begin(), ToPcm);
    next_ += static_cast<std::int64_t>(count);
    voices_.drop(next_);
    // The span points into piece_, which the next round overwrites, so the sink must use or copy
    // the samples before it returns.
    sink(std::span<const std::int16_t>(piece_.data(), count));
  }
}

void BeeperRenderer::renderUntil(double seconds, const Sink& sink) {
  // A time at or before the horizon, or NaN, is ignored, so a repeated call renders nothing twice.
  if (!(seconds > horizon_)) return;
  horizon_ = seconds;
  // pending_ is in start order, so the notes due form a prefix; one starting exactly at `seconds`
  // stays for a later call.
  std::size_t placed = 0;
  while (placed < pending_.size() && pending_[placed].start < seconds) place(pending_[placed++]);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(placed));
  // A note added from now on starts at `seconds` or later, and changes nothing before.
  produce(ToSample(seconds), sink);
}

void BeeperRenderer::finish(double totalSeconds, const Sink& sink) {
  for (const machine::Note& note : pending_) place(note);
  pending_.clear();
  horizon_ = std::max(horizon_, totalSeconds);
  // A note still sounding at totalSeconds is played to its end, because lastEnd_ then exceeds the
  // total.
  produce(std::max(ToSample(std::max(0.0, totalSeconds)), lastEnd_), sink);
}

// ---- WavStream ---------------------------------------------------------------------

namespace {
constexpr std::size_t kWavBuffer = 1 << 16;
constexpr std::uint32_t kStreamedSize = 0xFFFFFFFF;
}  // namespace

WavStream::WavStream(const std::filesystem::path& path) : out_(path) {
  buffer_.reserve(kWavBuffer);
  // Patched at the end where the target can seek; the streaming convention otherwise.
  out_.write(out_.seekable() ? Header(36, 0) : Header(kStreamedSize, kStreamedSize));
}

void WavStream::append(std::span<const std::int16_t> samples) {
  const std::uint64_t room = kLargestData / kBlockAlign - samples_;
  if (samples.size() > room) {
    samples = samples.first(static_cast<std::size_t>(room));
    cutShort_ = true;
  }
  for (const std::int16_t s : samples) {
    AppendLittleEndian(buffer_, static_cast<std::uint16_t>(s), 2);
    // Each sample adds two bytes, so the buffer reaches exactly 65536 after 32768 samples and goes
    // out without outgrowing its reserve.
    if (buffer_.size() >= kWavBuffer) flush();
  }
  samples_ += samples.size();
}

void WavStream::flush() {
  out_.write(buffer_);
  buffer_.clear();
}

void WavStream::finish() {
  flush();
  if (out_.seekable()) {
    // The cap in append() keeps this within 32 bits. One second of sound gives 88200 here and
    // 88236 as the RIFF size. The new header is as long as the first, so no samples are
    // overwritten.
    const auto data = static_cast<std::uint32_t>(samples_ * kBlockAlign);
    out_.writeAt(0, Header(36 + data, data));
  }
  out_.commit();
}

}  // namespace qz::frontends
