#include "frontends/window/beeper_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qz::platform::window {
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
  EXPECT_GT(Peak(out, 1000, 7000), 0.9f * kFullVolumeLevel);
}

// No step at the start or the end: the level follows the ramp up and down.
TEST(BeeperSynth, NotesRampInAndOut) {
  BeeperSynth synth(kRate, 100);
  synth.play({0.0, 0.1, 2000});
  const auto out = Render(synth, 4410 + 100);
  for (int i = 0; i < kRamp; ++i) {
    const double ramp = 0.5 - 0.5 * std::cos(std::numbers::pi * (i + 1) / kRamp);
    ASSERT_LE(std::abs(out[static_cast<std::size_t>(i)]), kFullVolumeLevel * ramp + 1e-6) << i;
    ASSERT_LE(std::abs(out[static_cast<std::size_t>(4409 - i)]), kFullVolumeLevel * ramp + 1e-6)
        << i;
  }
  EXPECT_LT(std::abs(out[0]), 0.001f);
  EXPECT_LT(std::abs(out[4409]), 0.001f);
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
    ASSERT_GT(Peak(out, i, i + 2 * kRamp), 0.9f * kFullVolumeLevel) << "a gap at " << i;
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
  EXPECT_LE(Peak(mixed, 2205, 2205 + kRamp), kFullVolumeLevel * 1.01f);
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
  EXPECT_NEAR(Peak(Render(half, 4410), 0, 4410), kFullVolumeLevel / 2, 0.02);
}

}  // namespace
}  // namespace qz::platform::window
