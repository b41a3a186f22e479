#include "frontends/common/beeper_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qz::frontends {
namespace {

// Mid-way through the high half: a note does not begin on an edge of its wave.
constexpr double kStartPhase = 0.25;

// The polynomial band-limited step: smooths an edge of the square over a sample each
// side, so that high tones do not alias into audible whistles.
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

double BeeperLevel(int volume) {
  const int v = std::clamp(volume, 0, 100);
  if (v == 0) return 0;
  return kBeeperFullLevel * std::pow(10.0, -kBeeperVolumeSpanDb * (100 - v) / 100.0 / 20.0);
}

std::int64_t BeeperRampSamples(int sampleRate) {
  return std::max<std::int64_t>(1, std::llround(kBeeperRampSeconds * sampleRate));
}

double BeeperFade(std::int64_t sinceBegin, std::int64_t untilEnd, std::int64_t ramp) {
  // Each sample counts at its middle, so that a fade-out and a fade-in from the same
  // sample are mirror images.
  const double r = static_cast<double>(ramp);
  const double in = (static_cast<double>(sinceBegin) + 0.5) / r;
  const double out = (static_cast<double>(untilEnd) - 0.5) / r;
  const double e = std::clamp(std::min(in, out), 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(std::numbers::pi * e);
}

BeeperTone::BeeperTone(double frequency, int sampleRate)
    : step_(frequency > 0 && sampleRate > 0 ? frequency / sampleRate : 0) {}

double BeeperTone::at(std::int64_t n) const {
  if (!audible()) return 0;
  const double t = std::fmod(kStartPhase + static_cast<double>(n) * step_, 1.0);
  return (t < 0.5 ? 1.0 : -1.0) + PolyBlep(t, step_) - PolyBlep(std::fmod(t + 0.5, 1.0), step_);
}

std::vector<float> BeeperNoteSamples(const machine::Note& note, int sampleRate, double level) {
  if (!(note.duration > 0) || !BeeperTone(note.frequency, sampleRate).audible() || !(level > 0))
    return {};
  const std::int64_t length = std::max<std::int64_t>(1, std::llround(note.duration * sampleRate));
  BeeperVoices voices(sampleRate, level);
  voices.add(0, length, note.frequency);
  std::vector<float> samples(static_cast<std::size_t>(length));
  voices.render(0, samples);
  return samples;
}

std::vector<float> BeeperCutFade(int sampleRate) {
  const std::int64_t ramp = BeeperRampSamples(sampleRate);
  std::vector<float> fade(static_cast<std::size_t>(ramp));
  for (std::int64_t n = 0; n < ramp; ++n)
    fade[static_cast<std::size_t>(n)] = static_cast<float>(BeeperFade(ramp, ramp - n, ramp));
  return fade;
}

BeeperVoices::BeeperVoices(int sampleRate, double level)
    : rate_(sampleRate), ramp_(BeeperRampSamples(sampleRate)), level_(level) {}

void BeeperVoices::add(std::int64_t start, std::int64_t length, double frequency) {
  if (length <= 0) return;
  // The later start wins whatever the order the notes came in (a beep at a prompt can
  // come before a tone that was queued ahead of the program); of two that start
  // together, the one added last. Either way the two ramps add up to one.
  std::int64_t end = start + length;
  for (Voice& v : voices_) {
    if (v.start <= start && v.end > start)
      v.end = std::min(v.end, start + ramp_);
    else if (v.start > start)
      end = std::min(end, v.start + ramp_);
  }
  voices_.push_back({start, end, BeeperTone(frequency, rate_)});
}

void BeeperVoices::render(std::int64_t from, std::span<float> out) const {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::int64_t n = from + static_cast<std::int64_t>(i);
    double sum = 0;
    for (const Voice& v : voices_)
      if (n >= v.start && n < v.end)
        sum += level_ * BeeperFade(n - v.start, v.end - n, ramp_) * v.tone.at(n - v.start);
    out[i] = static_cast<float>(sum);
  }
}

void BeeperVoices::drop(std::int64_t sample) {
  std::erase_if(voices_, [sample](const Voice& v) { return v.end <= sample; });
}

std::int64_t BeeperVoices::end(std::int64_t after) const {
  for (const Voice& v : voices_) after = std::max(after, v.end);
  return after;
}

}  // namespace qz::frontends
