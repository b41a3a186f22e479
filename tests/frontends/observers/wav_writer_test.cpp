#include "frontends/observers/wav_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "frontends/common/beeper_wave.h"

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;
using Samples = std::vector<std::int16_t>;

std::size_t At(double seconds) { return static_cast<std::size_t>(seconds * kSampleRate + 0.5); }

int Peak(const Samples& s, std::size_t from, std::size_t to) {
  int peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{s[i]}));
  return peak;
}

int MaxJump(const Samples& s, std::size_t from, std::size_t to) {
  int jump = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
    jump = std::max(jump, std::abs(s[i] - s[i - 1]));
  }
  return jump;
}

// Sounding stretch: first to last non-zero sample, in seconds.
std::pair<double, double> Span(const Samples& s, std::size_t from, std::size_t to) {
  std::size_t first = to, last = from;
  for (std::size_t i = from; i < to; ++i) {
    if (s[i] != 0) {
      first = std::min(first, i);
      last = i;
    }
  }
  return {double(first) / kSampleRate, double(last + 1) / kSampleRate};
}

// From the sign changes: a square wave changes sign twice a period.
double Frequency(const Samples& s, double from, double to) {
  int changes = 0;
  for (std::size_t i = At(from) + 1; i < At(to); ++i) {
    if ((s[i] >= 0) != (s[i - 1] >= 0)) ++changes;
  }
  return changes / 2.0 / (to - from);
}

TEST(RenderBeeper, NoteLastsItsLengthAtItsFrequency) {
  const machine::Note notes[] = {{0.5, 0.2, 1000}};
  const Samples s = RenderBeeper(notes, 1.0, 50);
  ASSERT_EQ(s.size(), At(1.0));
  const auto [start, end] = Span(s, 0, s.size());
  EXPECT_NEAR(start, 0.5, 0.001);
  EXPECT_NEAR(end - start, 0.2, 0.005);
  EXPECT_NEAR(Frequency(s, 0.51, 0.69), 1000, 15);
}

TEST(RenderBeeper, NoClickAtStartsAndEnds) {
  // The beep, a chime note and a low tone; each starts and ends inside silence.
  const machine::Note notes[] = {{0.1, 0.1, 2000}, {0.3, 0.25, 880}, {0.7, 0.05, 150}};
  const Samples s = RenderBeeper(notes, 1.0, 100);
  for (const machine::Note& n : notes) {
    SCOPED_TRACE(n.frequency);
    const std::size_t begin = At(n.start), end = At(n.start + n.duration);
    const int peak = Peak(s, begin, end);
    ASSERT_GT(peak, 16000);
    // A wave that started or stopped at full height would jump by about the peak
    // (and twice that at a step of the square wave) right at the edge.
    EXPECT_LT(MaxJump(s, begin - 5, begin + 8), peak / 10);
    EXPECT_LT(MaxJump(s, end - 8, end + 5), peak / 10);
  }
}

TEST(RenderBeeper, SilenceBetweenNotesAndAfterTheLast) {
  const machine::Note notes[] = {{0.1, 0.1, 2000}, {0.5, 0.1, 2000}};
  const Samples s = RenderBeeper(notes, 1.0, 50);
  ASSERT_EQ(s.size(), At(1.0));
  const auto zero = [&](std::size_t from, std::size_t to) {
    return std::all_of(s.begin() + from, s.begin() + to, [](std::int16_t v) { return v == 0; });
  };
  EXPECT_TRUE(zero(0, At(0.1)));
  EXPECT_TRUE(zero(At(0.2), At(0.5)));
  EXPECT_TRUE(zero(At(0.6), s.size()));
  EXPECT_GT(Peak(s, At(0.1), At(0.2)), 0);
  EXPECT_GT(Peak(s, At(0.5), At(0.6)), 0);
}

TEST(RenderBeeper, RunsToTheEndOfTheLastNote) {
  const machine::Note notes[] = {{0.9, 0.3, 440}};
  EXPECT_EQ(RenderBeeper(notes, 1.0, 50).size(), At(1.2));
  EXPECT_EQ(RenderBeeper({}, 0.5, 50).size(), At(0.5));
  EXPECT_TRUE(RenderBeeper({}, 0.0, 50).empty());
}

// As the window plays a beep over a tone: the later note sounds and the earlier is
// gone, handing over without a click.
TEST(RenderBeeper, TheLaterNoteCutsTheEarlierOne) {
  // Listed out of order: what counts is when they start.
  const machine::Note notes[] = {{0.2, 0.1, 1500}, {0.0, 0.6, 1000}};
  const Samples s = RenderBeeper(notes, 0.6, 100);
  EXPECT_NEAR(Frequency(s, 0.01, 0.19), 1000, 15);
  EXPECT_NEAR(Frequency(s, 0.21, 0.29), 1500, 25);
  const auto [start, end] = Span(s, 0, s.size());
  EXPECT_NEAR(start, 0.0, 1e-9);
  EXPECT_NEAR(end, 0.3, 1e-9);
  // Through the cross-fade the level stays a single note's; the later ends in a fade.
  const int peak = Peak(s, 0, At(0.19));
  EXPECT_LE(Peak(s, At(0.2), At(0.21)), peak * 1.01);
  EXPECT_LT(MaxJump(s, At(0.3) - 8, At(0.3) + 8), peak / 10);
}

// A lone note is the one beeper wave in 16-bit samples, at the volume's level (the
// window plays the same), a mastering gain on top.
TEST(RenderBeeper, ALoneNoteIsTheBeeperWaveAtItsVolume) {
  const machine::Note note{0.05, 0.2, 2038};
  for (const int volume : {0, 10, 50, 100}) {
    const Samples s = RenderBeeper(std::span(&note, 1), 0.3, volume);
    ASSERT_EQ(s.size(), At(0.3));
    const std::vector<float> wave = BeeperNoteSamples(note, kSampleRate, BeeperLevel(volume));
    const std::size_t begin = At(note.start);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double expected =
          i >= begin && i - begin < wave.size() ? 32767.0 * wave[i - begin] : 0.0;
      ASSERT_NEAR(s[i], expected, 0.51) << volume << " at " << i;
    }
  }
  Samples s;
  const auto keep = [&](std::span<const std::int16_t> piece) {
    s.assign(piece.begin(), piece.end());
  };
  BeeperRenderer louder(50, 4.0);
  louder.add(note);
  louder.finish(0.3, keep);
  EXPECT_NEAR(Peak(s, 0, s.size()), 4 * 32767 * BeeperLevel(50), 1);
  // Beyond full scale the samples clip rather than wrap round.
  BeeperRenderer clipped(100, 4.0);
  clipped.add(note);
  clipped.finish(0.3, keep);
  EXPECT_EQ(*std::max_element(s.begin(), s.end()), 32767);
  EXPECT_EQ(*std::min_element(s.begin(), s.end()), -32768);
}

TEST(WriteWav, CanonicalHeaderThenTheSamples) {
  const fs::path path =
      fs::temp_directory_path() / ("wav_writer_test-" + std::to_string(::getpid()) + ".wav");
  const Samples samples{0, 1, -1, 32767, -32768, 0x1234};
  WriteWav(path, samples);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  fs::remove(path);
  ASSERT_EQ(bytes.size(), 44u + 2 * samples.size());
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const auto u16 = [&](std::size_t at) { return u32(at) & 0xFFFF; };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), 36u + 2 * samples.size());
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);     // format block size
  EXPECT_EQ(u16(20), 1u);      // PCM
  EXPECT_EQ(u16(22), 1u);      // mono
  EXPECT_EQ(u32(24), 44100u);  // sample rate
  EXPECT_EQ(u32(28), 88200u);  // bytes a second
  EXPECT_EQ(u16(32), 2u);      // block align
  EXPECT_EQ(u16(34), 16u);     // bits a sample
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(u32(40), 2u * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(static_cast<std::int16_t>(u16(44 + 2 * i)), samples[i]) << i;
  }
}

TEST(WriteWav, UnwritableFolderThrows) {
  // A device where its folder would be: no folder can be made there, even by root.
  EXPECT_THROW(WriteWav("/dev/null/sound.wav", Samples{1, 2}), std::runtime_error);
}

}  // namespace
}  // namespace qz::frontends
