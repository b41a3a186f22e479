#include "frontends/observers/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "frontends/common/beeper_wave.h"
#include "frontends/observers/file_output.h"

namespace qz::platform {
namespace {

// The wave's level 1 in 16-bit samples.
constexpr double kFullScale = 32767.0;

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

double Amplitude(int volume, double gain) { return kFullScale * BeeperLevel(volume) * gain; }

// Sample n of a stretch [begin, end) where `note` sounds.
std::int16_t SampleAt(const Note& note, std::int64_t begin, std::int64_t end, std::int64_t n,
                      double amplitude) {
  static const std::int64_t ramp = BeeperRampSamples(kSampleRate);
  // The note's phase runs from its own start, also where it sounds again.
  const double wave = BeeperTone(note.frequency, kSampleRate).at(n - ToSample(note.start));
  const double v = amplitude * BeeperFade(n - begin, end - n, ramp) * wave;
  return static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

bool Inaudible(const Note& note) { return !BeeperTone(note.frequency, kSampleRate).audible(); }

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

std::vector<std::int16_t> RenderBeeper(std::span<const Note> notes, double totalSeconds,
                                       int volume) {
  const std::vector<Segment> segments = Segments(notes);
  std::int64_t length = ToSample(std::max(0.0, totalSeconds));
  if (!segments.empty()) length = std::max(length, segments.back().end);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(length), 0);

  const double amplitude = Amplitude(volume, 1.0);
  if (amplitude <= 0) return samples;

  for (const Segment& s : segments) {
    const Note& note = notes[s.note];
    if (Inaudible(note)) continue;
    for (std::int64_t n = s.begin; n < s.end; ++n)
      samples[static_cast<std::size_t>(n)] = SampleAt(note, s.begin, s.end, n, amplitude);
  }
  return samples;
}

void WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples) {
  if (samples.size() * kBlockAlign > kLargestData)
    throw OutputError(path, "too long for a WAV file");
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);
  std::string bytes = Header(36 + dataBytes, dataBytes);
  bytes.reserve(44 + dataBytes);
  for (const std::int16_t s : samples) AppendLittleEndian(bytes, static_cast<std::uint16_t>(s), 2);
  WriteFileReplacing(path, bytes);
}

// ---- BeeperRenderer ----------------------------------------------------------------

namespace {

// Samples this far before the time a renderUntil() reaches are held back: a note that
// starts there ends the one before it, whose fade-out reaches back as far as the ramp.
const std::int64_t kHeldBack = BeeperRampSamples(kSampleRate) + 2;

}  // namespace

BeeperRenderer::BeeperRenderer(int volume, double gain)
    : amplitude_(Amplitude(volume, gain)), piece_(kPiece) {}

void BeeperRenderer::add(const Note& note) {
  if (note.start < horizon_) throw std::logic_error("a note added before the rendered time");
  // After those that start at the same time: in the order played, as RenderBeeper's.
  const auto at = std::upper_bound(pending_.begin(), pending_.end(), note.start,
                                   [](double start, const Note& n) { return start < n.start; });
  pending_.insert(at, note);
}

// Segments() for one more note, in order of start.
void BeeperRenderer::place(const Note& note) {
  if (!(note.duration > 0) || !(note.frequency > 0)) return;
  const std::int64_t begin = ToSample(note.start);
  const std::int64_t end = ToSample(note.start + note.duration);
  if (end <= begin) return;
  std::vector<Segment> after;
  while (!segments_.empty() && segments_.back().end > begin) {
    Segment s = segments_.back();
    segments_.pop_back();
    if (s.end > end) after.push_back({std::max(s.begin, end), s.end, s.note});
    if (s.begin < begin) {
      segments_.push_back({s.begin, begin, s.note});
      break;
    }
  }
  segments_.push_back({begin, end, note});
  segments_.insert(segments_.end(), after.rbegin(), after.rend());
  lastEnd_ = std::max(lastEnd_, end);
}

void BeeperRenderer::produce(std::int64_t until, const Sink& sink) {
  while (next_ < until) {
    const std::int64_t from = next_;
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(until - from, kPiece));
    const std::int64_t to = from + static_cast<std::int64_t>(count);
    std::fill_n(piece_.begin(), count, std::int16_t{0});
    if (amplitude_ > 0) {
      for (const Segment& s : segments_) {
        if (s.begin >= to) break;
        if (Inaudible(s.note)) continue;
        for (std::int64_t n = std::max(s.begin, from); n < std::min(s.end, to); ++n)
          piece_[static_cast<std::size_t>(n - from)] =
              SampleAt(s.note, s.begin, s.end, n, amplitude_);
      }
    }
    next_ = to;
    while (!segments_.empty() && segments_.front().end <= next_) segments_.pop_front();
    sink(std::span<const std::int16_t>(piece_.data(), count));
  }
}

void BeeperRenderer::renderUntil(double seconds, const Sink& sink) {
  if (!(seconds > horizon_)) return;
  horizon_ = seconds;
  std::size_t placed = 0;
  while (placed < pending_.size() && pending_[placed].start < seconds) place(pending_[placed++]);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(placed));
  produce(ToSample(seconds) - kHeldBack, sink);
}

void BeeperRenderer::finish(double totalSeconds, const Sink& sink) {
  for (const Note& note : pending_) place(note);
  pending_.clear();
  horizon_ = std::max(horizon_, totalSeconds);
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
    const auto data = static_cast<std::uint32_t>(samples_ * kBlockAlign);
    out_.writeAt(0, Header(36 + data, data));
  }
  out_.commit();
}

}  // namespace qz::platform
