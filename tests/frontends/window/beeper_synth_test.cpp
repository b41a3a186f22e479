#include "frontends/window/beeper_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/machine/machine.h"
#include "platform/runtime/host.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/services.h"
#include "slides/slides.h"
#include "support/test_runtime.h"

namespace qz::frontends::window {
namespace {

constexpr int kRate = 44100;
constexpr int kRamp = 88;  // 2 ms

std::vector<float> Render(BeeperSynth& synth, std::size_t samples) {
  std::vector<float> out(samples);
  // In device-sized pieces, as the audio callback asks for them.
  for (std::size_t at = 0; at < samples; at += 512)
    synth.render(std::span(out).subspan(at, std::min<std::size_t>(512, samples - at)));
  return out;
}

// First and one past the last sounding sample.
std::pair<std::size_t, std::size_t> Sounding(const std::vector<float>& s, std::size_t from = 0) {
  std::size_t first = s.size(), end = from;
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] != 0.0f) {
      first = std::min(first, i);
      end = i + 1;
    }
  return {first, end};
}

float Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

TEST(BeeperSynth, ANoteLastsExactlyItsLength) {
  BeeperSynth synth(kRate, 100);
  synth.play({3.0, 0.2, 2038});
  const auto out = Render(synth, kRate);
  const auto [first, end] = Sounding(out);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(end, 8820u);
  EXPECT_GT(Peak(out, 1000, 7000), 0.9f * kBeeperFullLevel);
}

// A lone note is the one beeper wave, sample for sample, at the device's level.
TEST(BeeperSynth, ALoneNoteIsTheBeeperWave) {
  for (const int volume : {10, 50, 100}) {
    BeeperSynth synth(kRate, volume);
    const machine::Note note{0.0, 0.1, 2000};
    synth.play(note);
    const auto out = Render(synth, 4410 + 100);
    const auto wave = BeeperNoteSamples(note, kRate, BeeperLevel(volume));
    ASSERT_EQ(wave.size(), 4410u);
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_FLOAT_EQ(out[i], i < wave.size() ? wave[i] : 0.0f) << volume << " at " << i;
  }
}

// The chime: the second tone waited on the program's clock while the device ran on
// ahead or lagged behind; either way it keeps its place after the first.
TEST(BeeperSynth, LaterNotesKeepTheirPlaceOnTheDeviceClock) {
  for (const std::size_t deviceAhead : {0u, 3000u, 13230u + 70u}) {
    BeeperSynth synth(kRate, 100);
    synth.play({10.0, 0.1, 2038});
    auto out = Render(synth, deviceAhead);
    synth.play({10.3, 0.1, 1202});
    const auto rest = Render(synth, kRate - deviceAhead);
    out.insert(out.end(), rest.begin(), rest.end());
    const auto [first, end] = Sounding(out, 4410);
    // A note that the device has already passed starts at once, still whole.
    const std::size_t expected = std::max<std::size_t>(13230, deviceAhead);
    EXPECT_EQ(first, expected) << deviceAhead;
    EXPECT_EQ(end, expected + 4410) << deviceAhead;
  }
}

// A device renders a buffer ahead of what it plays: by the time the program queues
// the second tone, the device has already rendered past the first tone's end on the
// program's clock. Begun that far ahead, the chime still plays without a gap.
TEST(BeeperSynth, ADeviceThatRendersAheadLeavesNoGap) {
  constexpr std::size_t kBuffer = 1024, kLead = kBuffer + 220;
  BeeperSynth synth(kRate, 100, kLead);
  synth.play({0.0, 0.2, 2038});
  auto out = Render(synth, 8820 + kBuffer);
  synth.play({0.2, 0.2, 1202});
  const auto rest = Render(synth, kRate);
  out.insert(out.end(), rest.begin(), rest.end());
  const auto [first, end] = Sounding(out);
  EXPECT_EQ(first, kLead);
  EXPECT_EQ(end, kLead + 2 * 8820);
  // Between the tones only the two ramps' dip, no gap.
  for (std::size_t i = first + kRamp; i + 2 * kRamp < end; i += kRamp)
    ASSERT_GT(Peak(out, i, i + 2 * kRamp), 0.9f * kBeeperFullLevel) << "a gap at " << i;
}

// After a silence long enough for the two clocks to drift apart, a note sounds at
// once rather than vanishing into the past or waiting for a future that is not there.
TEST(BeeperSynth, ASilenceTiesTheClocksAgain) {
  BeeperSynth synth(kRate, 100);
  synth.play({0.0, 0.1, 2000});
  Render(synth, 10 * kRate);
  synth.play({5.0, 0.1, 2000});  // the program's clock says 5 s, the device's 10 s
  synth.play({5.2, 0.1, 1000});
  const auto out = Render(synth, kRate);
  EXPECT_EQ(Sounding(out).first, 0u);
  EXPECT_EQ(Sounding(out, 4410).first, 8820u);

  BeeperSynth behind(kRate, 100);
  behind.play({0.0, 0.1, 2000});
  Render(behind, kRate);
  behind.play({60.0, 0.1, 2000});  // long after, by the program's clock
  EXPECT_EQ(Sounding(Render(behind, kRate)).first, 0u);
}

// Where notes overlap the later one sounds: after a ramp's crossfade the earlier is
// gone and the output is the later note alone.
TEST(BeeperSynth, TheLaterOfTwoOverlappingNotesSounds) {
  BeeperSynth both(kRate, 100), alone(kRate, 100);
  both.play({0.0, 0.1, 2000});
  auto mixed = Render(both, 2205);
  both.play({0.05, 0.1, 700});
  const auto mixedRest = Render(both, kRate);
  mixed.insert(mixed.end(), mixedRest.begin(), mixedRest.end());

  Render(alone, 2205);
  alone.play({0.0, 0.1, 700});
  auto reference = std::vector<float>(2205, 0.0f);
  const auto referenceRest = Render(alone, kRate);
  reference.insert(reference.end(), referenceRest.begin(), referenceRest.end());

  for (std::size_t i = 2205 + kRamp; i < mixed.size(); ++i)
    ASSERT_FLOAT_EQ(mixed[i], reference[i]) << i;
  // Through the crossfade the level never jumps above a single note's.
  EXPECT_LE(Peak(mixed, 2205, 2205 + kRamp), kBeeperFullLevel * 1.01f);
}

// ---- A late main thread ----------------------------------------------------------

// As the window opens its device: 48 kHz, callbacks of 1024 samples, new sequences
// a buffer and 20 ms ahead.
constexpr int kDeviceRate = 48000;
constexpr std::size_t kBuffer = 1024;
constexpr std::int64_t kLead = 1024 + 960;
// How late the main thread may come without a gap: the 20 ms of the lead beyond the
// buffer the device renders ahead, and the 50 ms early that the tone wait ends.
constexpr double kRoom = 0.020 + 0.050;

// The device renders whole buffers until it has reached `sample`.
void RenderTo(BeeperSynth& synth, std::int64_t sample, std::vector<float>& out) {
  while (synth.position() < sample) {
    out.resize(out.size() + kBuffer);
    synth.render(std::span(out).last(kBuffer));
  }
}

// The notes in rendered sound: stretches split at silence, and within a stretch at
// each change between the chime's low tone and a high one, found from the rising
// zero crossings. Each note's span runs between the middles of its boundary cycles.
struct Heard {
  bool low;
  double begin, end;  // samples
  double seconds() const { return (end - begin) / kDeviceRate; }
};
std::vector<Heard> Hear(const std::vector<float>& s) {
  std::vector<Heard> notes;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == 0.0f) {
      ++i;
      continue;
    }
    std::size_t end = i;
    for (std::size_t quiet = 0; end < s.size() && quiet < kDeviceRate / 1000; ++end)
      quiet = s[end] == 0.0f ? quiet + 1 : 0;
    while (s[end - 1] == 0.0f) --end;
    std::vector<double> c;
    for (std::size_t k = i + 1; k < end; ++k)
      if (s[k - 1] < 0 && s[k] >= 0) c.push_back(k - 1 + -s[k - 1] / (s[k] - s[k - 1]));
    const auto low = [&c](std::size_t k) { return kDeviceRate / (c[k] - c[k - 1]) < 1600; };
    double begin = static_cast<double>(i);
    for (std::size_t k = 2; k < c.size(); ++k)
      // A change that holds for a few cycles, not one odd cycle in a crossfade.
      if (low(k) != low(k - 1) && k + 3 < c.size() && low(k + 3) == low(k)) {
        const double boundary = (c[k - 2] + c[k]) / 2;
        notes.push_back({low(k - 1), begin, boundary});
        begin = boundary;
      }
    notes.push_back({c.size() > 1 && low(c.size() - 1), begin, static_cast<double>(end)});
    i = end;
  }
  return notes;
}

// The program comes to queue the second tone while the device has begun the first or
// already passed its end: either way both sound whole, the second right after the
// first or, when that moment is gone, at once.
TEST(BeeperSynth, TheNextToneQueuedLateStillSoundsWhole) {
  for (const double queuedAt : {0.030, 0.190, 0.230, 0.5}) {  // after the first began
    BeeperSynth synth(kDeviceRate, 100, kLead);
    std::vector<float> out;
    synth.play({1.0, 0.2, 2038});
    RenderTo(synth, kLead + std::llround(queuedAt * kDeviceRate), out);
    const auto queued = static_cast<double>(synth.position());
    synth.play({1.2, 0.2, 1202});  // where the first ends, on the program's timeline
    RenderTo(synth, synth.endOfSound() + 1000, out);
    const auto notes = Hear(out);
    ASSERT_EQ(notes.size(), 2u) << queuedAt;
    EXPECT_EQ(notes[0].begin, kLead) << queuedAt;
    EXPECT_NEAR(notes[0].seconds(), 0.2, 0.001) << queuedAt;
    EXPECT_NEAR(notes[1].seconds(), 0.2, 0.001) << queuedAt;
    EXPECT_NEAR(notes[1].begin, std::max(kLead + 9600.0, queued), 30) << queuedAt;
  }
}

// The closing screen's chime: eleven pairs of 2038 and 1202 Hz for 0.2 s each, every
// tone queued when the wait for the previous one returns, late by a random amount; then
// the beep of the next answer, late as well. A main thread late by less than the room
// leaves the chime one stretch of sound as a quiet machine plays it; later than that
// it delays the rest. Never is a note shortened, lengthened or left out.
TEST(BeeperSynth, AChimeQueuedLateKeepsEveryNote) {
  std::mt19937 random(19);
  for (const double mostLate : {kRoom - 0.005, 0.2}) {
    std::uniform_real_distribution<double> lateness(0, mostLate);
    BeeperSynth synth(kDeviceRate, 100, kLead);
    std::vector<float> out;
    RenderTo(synth, 5000, out);
    double t = 40.0;
    for (int n = 0; n < 22; ++n) {
      synth.play({t, 0.2, n % 2 == 0 ? 2038.0 : 1202.0});
      t += 0.2;
      // Waits as the window's tone wait does, then comes late.
      const double wake = synth.secondsToNextNote() + lateness(random);
      RenderTo(synth, synth.position() + std::llround(wake * kDeviceRate), out);
    }
    RenderTo(synth, synth.position() + kDeviceRate / 2, out);
    synth.play({t + 1.0, machine::kBeepSeconds, machine::kBeepFrequency});
    RenderTo(synth, synth.position() + std::llround(0.3 * kDeviceRate), out);
    RenderTo(synth, synth.endOfSound() + 1000, out);

    const auto notes = Hear(out);
    ASSERT_EQ(notes.size(), 23u) << mostLate;
    for (std::size_t n = 0; n < 22; ++n) {
      EXPECT_EQ(notes[n].low, n % 2 == 1) << mostLate << " note " << n;
      EXPECT_NEAR(notes[n].seconds(), 0.2, 0.001) << mostLate << " note " << n;
    }
    EXPECT_FALSE(notes[22].low);
    EXPECT_NEAR(notes[22].seconds(), machine::kBeepSeconds, 1.0 / kDeviceRate);
    if (mostLate < kRoom) {
      EXPECT_NEAR(notes[21].end - notes[0].begin, 22 * 9600, 1) << "a gap in the chime";
    }
  }
}

// The window as the program meets it: its main thread wakes late from every wait, by
// up to `mostLate`, while the audio device renders whole buffers on its own clock,
// which runs at `pace` times the program's (a disk or USB device a little fast, a
// starved audio thread slow).
class LateWindow final : public runtime::Host {
 public:
  LateWindow(double mostLate, double pace) : lateness_(0, mostLate), pace_(pace) {}
  double now() const override { return now_; }
  void advance(double until, bool) override {
    if (until > now_) now_ = until + lateness_(random_);
    deviceCatchesUp();
  }
  void playNote(const machine::Note& note) override {
    deviceCatchesUp();
    synth.play(note);
  }
  double soundEndsAt(double) override {
    deviceCatchesUp();
    return now_ + synth.secondsToNextNote();
  }
  // Ahead of what it plays by the buffer it is rendering.
  void deviceCatchesUp() { RenderTo(synth, std::llround(now_ * pace_ * kDeviceRate), sound); }

  BeeperSynth synth{kDeviceRate, 100, kLead};
  std::vector<float> sound;

 private:
  std::mt19937 random_{19};
  std::uniform_real_distribution<double> lateness_;
  double pace_;
  double now_ = 0;
};

// The closing screen's chimes through the program's tone operation, then the beep of
// the next answer a second later. Never is a note shortened, lengthened or left out;
// while the main thread is late by less than the room, the 22 notes are one stretch
// of sound, as on a quiet machine.
TEST(BeeperSynth, ChimesThroughALateMainThreadKeepEveryNote) {
  struct Case {
    double mostLate, pace;
    bool gapless;
  };
  for (const Case c : {Case{0.005, 1.0, true}, Case{0.06, 1.0, true}, Case{0.06, 1.016, true},
                       Case{0.06, 0.95, true}, Case{0.15, 1.0, false}, Case{0.25, 1.016, false},
                       Case{0.25, 0.95, false}}) {
    SCOPED_TRACE(::testing::Message() << "late by up to " << c.mostLate << " s, pace " << c.pace);
    machine::Machine machine;
    LateWindow window(c.mostLate, c.pace);
    runtime::Runtime runtime(machine, window, test::DefaultSettings());
    ASSERT_EQ(runtime.run([] {
      for (int row = 0; row < 11; ++row) program::slides::RowChime();
      auto& rt = runtime::Runtime::current();
      rt.waitUntil(rt.now() + 1.0, false);
      runtime::Beep();
    }),
              0);
    RenderTo(window.synth, window.synth.endOfSound() + 1000, window.sound);

    const auto notes = Hear(window.sound);
    ASSERT_EQ(notes.size(), 23u);
    for (std::size_t n = 0; n < 22; ++n) {
      EXPECT_EQ(notes[n].low, n % 2 == 1) << "note " << n;
      EXPECT_NEAR(notes[n].seconds(), 0.2, 0.001) << "note " << n;
    }
    EXPECT_FALSE(notes[22].low);
    EXPECT_NEAR(notes[22].seconds(), machine::kBeepSeconds, 1.0 / kDeviceRate);
    if (c.gapless) {
      EXPECT_NEAR(notes[21].end - notes[0].begin, 22 * 9600, 1) << "a gap";
    }
  }
}

TEST(BeeperSynth, SilentNotes) {
  for (const auto& [volume, frequency] :
       {std::pair{0, 2000.0}, std::pair{100, 0.0}, std::pair{100, 30000.0}}) {
    BeeperSynth synth(kRate, volume);
    synth.play({0.0, 0.1, frequency});
    const auto out = Render(synth, 4410);
    EXPECT_EQ(Peak(out, 0, out.size()), 0.0f) << volume << " " << frequency;
  }
  BeeperSynth half(kRate, 50);
  half.play({0.0, 0.1, 2000});
  EXPECT_FLOAT_EQ(Peak(Render(half, 4410), 0, 4410), BeeperLevel(50));
}

}  // namespace
}  // namespace qz::frontends::window
