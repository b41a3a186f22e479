// The one beeper wave: its volume law, its fades and its tone, and that a note has the
// same shape and level at every rate a front end renders it at.
#include "frontends/common/beeper_wave.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace qz::frontends {
namespace {

double Db(double level) { return 20 * std::log10(level); }

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double{s[i]} * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

double Peak(const std::vector<float>& s) {
  double peak = 0;
  for (const float v : s) peak = std::max(peak, double{std::abs(v)});
  return peak;
}

// Every step takes the same decibels off, from the full level at 100; 0 is silence.
TEST(BeeperLevel, TheSameDecibelsEveryStepAndSilenceAtZero) {
  EXPECT_EQ(BeeperLevel(0), 0.0);
  EXPECT_EQ(BeeperLevel(-5), 0.0);
  EXPECT_DOUBLE_EQ(BeeperLevel(100), kBeeperFullLevel);
  EXPECT_DOUBLE_EQ(BeeperLevel(250), kBeeperFullLevel);
  const double step = kBeeperVolumeSpanDb / 100;
  for (int v = 1; v < 100; ++v)
    ASSERT_NEAR(Db(BeeperLevel(v + 1)) - Db(BeeperLevel(v)), step, 1e-9) << v;
  struct Case {
    int volume;
    double belowFull;  // dB
  };
  for (const Case c : {Case{50, 20.0}, Case{10, 36.0}, Case{1, 39.6}})
    EXPECT_NEAR(Db(kBeeperFullLevel) - Db(BeeperLevel(c.volume)), c.belowFull, 1e-9) << c.volume;
}

// Raised-cosine ramps: from near 0 at the first and last sample to 1 between, and a
// fade-out laid over a fade-in from the same sample keeps the sum at 1 (no dip, no
// swell where one note hands over to the next).
TEST(BeeperFade, RampsInAndOutAndCrossFadesToOne) {
  const std::int64_t ramp = BeeperRampSamples(48000);
  EXPECT_EQ(ramp, 96);
  EXPECT_EQ(BeeperRampSamples(100), 1);
  constexpr std::int64_t kLength = 1000;
  EXPECT_LT(BeeperFade(0, kLength, ramp), 0.001);
  EXPECT_LT(BeeperFade(kLength - 1, 1, ramp), 0.001);
  EXPECT_EQ(BeeperFade(ramp, kLength - ramp, ramp), 1.0);
  EXPECT_EQ(BeeperFade(kLength / 2, kLength / 2, ramp), 1.0);
  double last = 0;
  for (std::int64_t n = 0; n < ramp; ++n) {
    const double in = BeeperFade(n, kLength - n, ramp);
    const double out = BeeperFade(kLength, ramp - n, ramp);
    ASSERT_NEAR(in + out, 1.0, 1e-12) << n;
    ASSERT_GT(in, last) << n;
    ASSERT_DOUBLE_EQ(in, BeeperFade(kLength - 1 - n, n + 1, ramp)) << "not mirrored at " << n;
    last = in;
  }
  // A note shorter than two ramps peaks lower and still starts and ends near 0.
  EXPECT_LT(BeeperFade(2, 3, ramp), 0.01);
}

// The cut's fade-out is the same ramp, downwards.
TEST(BeeperFade, TheCutFadeIsTheRampDownwards) {
  const std::vector<float> cut = BeeperCutFade(44100);
  ASSERT_EQ(cut.size(), 88u);
  for (std::size_t n = 0; n < cut.size(); ++n)
    ASSERT_NEAR(cut[n], 1.0 - BeeperFade(static_cast<std::int64_t>(n), 1000, 88), 1e-7) << n;
}

TEST(BeeperTone, ASquareAtItsFrequencyWithinFullScale) {
  for (const int rate : {44100, 48000}) {
    const BeeperTone tone(1202, rate);
    ASSERT_TRUE(tone.audible());
    int rising = 0;
    double peak = 0;
    for (std::int64_t n = 1; n < rate; ++n) {
      rising += tone.at(n - 1) < 0 && tone.at(n) >= 0;
      peak = std::max(peak, std::abs(tone.at(n)));
    }
    EXPECT_NEAR(rising, 1202, 1) << rate;
    EXPECT_DOUBLE_EQ(peak, 1.0) << rate;
    // Begins in the high half, not on an edge.
    EXPECT_EQ(tone.at(0), 1.0) << rate;
  }
  for (const double frequency : {0.0, -1.0, 22050.0, 30000.0}) {
    const BeeperTone silent(frequency, 44100);
    EXPECT_FALSE(silent.audible()) << frequency;
    EXPECT_EQ(silent.at(7), 0.0) << frequency;
  }
}

// The window renders at its device's rate (48 kHz), the WAV at 44.1 kHz, the page at
// its browser's: the same note has the same length, peak and loudness at each.
TEST(BeeperNoteSamples, TheSameNoteAtEveryRate) {
  const double level = BeeperLevel(50);
  for (const double frequency : {2038.0, 1202.0, 2000.0}) {
    SCOPED_TRACE(frequency);
    const machine::Note note{3.0, 0.2, frequency};
    const std::vector<float> a = BeeperNoteSamples(note, 44100, level);
    const std::vector<float> b = BeeperNoteSamples(note, 48000, level);
    ASSERT_EQ(a.size(), 8820u);
    ASSERT_EQ(b.size(), 9600u);
    EXPECT_NEAR(Peak(a), level, 1e-6);
    EXPECT_NEAR(Peak(b), level, 1e-6);
    EXPECT_NEAR(Db(Rms(a, 0, a.size())), Db(Rms(b, 0, b.size())), 0.05);
    // The fade-in's first 2 ms: the same energy.
    EXPECT_NEAR(Db(Rms(a, 0, 88)), Db(Rms(b, 0, 96)), 0.1);
    EXPECT_LT(std::abs(a.front()), level * 0.001);
    EXPECT_LT(std::abs(b.back()), level * 0.001);
  }
  EXPECT_TRUE(BeeperNoteSamples({0, 0.1, 2000}, 44100, 0).empty());
  EXPECT_TRUE(BeeperNoteSamples({0, 0.1, 0}, 44100, level).empty());
  EXPECT_TRUE(BeeperNoteSamples({0, 0, 2000}, 44100, level).empty());
  EXPECT_EQ(BeeperNoteSamples({0, 1e-6, 2000}, 44100, level).size(), 1u);
}

std::vector<float> Mix(const std::vector<std::array<double, 3>>& notes) {
  BeeperVoices voices(44100, 0.5);
  for (const auto& [start, length, frequency] : notes)
    voices.add(static_cast<std::int64_t>(start), static_cast<std::int64_t>(length), frequency);
  std::vector<float> out(static_cast<std::size_t>(voices.end()));
  voices.render(0, out);
  return out;
}

// Where notes overlap the one that starts later sounds, whichever came first (a beep
// at a prompt can come before a tone queued ahead of it); of two that start together
// the one added last. The earlier fades out over one ramp as the later fades in.
TEST(BeeperVoices, TheLaterStartSoundsWhateverTheOrderAdded) {
  const std::array<double, 3> tone{0, 8820, 1202}, beep{2000, 4410, 2000};
  const auto inOrder = Mix({tone, beep});
  EXPECT_EQ(inOrder, Mix({beep, tone}));
  // After the cross-fade the beep alone, and the tone does not come back after it.
  ASSERT_EQ(inOrder.size(), 2000u + 4410u);
  const auto beepAlone = BeeperNoteSamples({0, 0.1, 2000}, 44100, 0.5);
  for (std::size_t i = 2000 + 88; i < 2000 + 4410; ++i)
    ASSERT_FLOAT_EQ(inOrder[i], beepAlone[i - 2000]) << i;
  // Never louder than one note through the cross-fade.
  for (std::size_t i = 2000; i < 2000 + 88; ++i) ASSERT_LE(std::abs(inOrder[i]), 0.5f) << i;

  const auto together = Mix({{100, 500, 700}, {100, 500, 1500}});
  const auto last = Mix({{100, 500, 1500}});
  for (std::size_t i = 100 + 88; i < 600; ++i) ASSERT_FLOAT_EQ(together[i], last[i]) << i;
}

}  // namespace
}  // namespace qz::frontends
