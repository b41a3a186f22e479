// The WAV written as it is played: the incremental renderer against the whole one,
// the streamed file against the one written at once, and an hour of sound in
// bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "driver/driver.h"
#include "platform/runtime/runtime.h"
#include "frontends/observers/wav_writer.h"
#include "slides/slides.h"
#include "support/output_files.h"
#include "support/temp_folder.h"
#include "support/test_runtime.h"

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;
using Samples = std::vector<std::int16_t>;

constexpr int kVolume = 100;

// The renderer fed as a front end would feed it: each note added once the time has
// come to the latest moment it may (the earliest start still to come), the samples
// taken up to there, in between at `extra` horizons too.
Samples RenderIncrementally(const std::vector<machine::Note>& notes, double total,
                            const std::vector<double>& extra = {}) {
  BeeperRenderer renderer(kVolume);
  Samples out;
  const auto sink = [&](std::span<const std::int16_t> s) {
    EXPECT_LE(s.size(), BeeperRenderer::kPiece);
    out.insert(out.end(), s.begin(), s.end());
  };
  std::vector<double> laterStart(notes.size() + 1, total);
  for (std::size_t i = notes.size(); i-- > 0;)
    laterStart[i] = std::min(laterStart[i + 1], notes[i].start);
  std::size_t e = 0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    for (; e < extra.size() && extra[e] <= laterStart[i]; ++e) renderer.renderUntil(extra[e], sink);
    renderer.renderUntil(laterStart[i], sink);
    renderer.add(notes[i]);
  }
  renderer.finish(total, sink);
  return out;
}

void ExpectSameAsWhole(const std::vector<machine::Note>& notes, double total,
                       const std::vector<double>& extra = {}) {
  const Samples whole = RenderBeeper(notes, total, kVolume);
  const Samples pieces = RenderIncrementally(notes, total, extra);
  ASSERT_EQ(pieces.size(), whole.size());
  const auto diff = std::mismatch(whole.begin(), whole.end(), pieces.begin());
  EXPECT_TRUE(diff.first == whole.end())
      << "first different sample " << (diff.first - whole.begin()) << " of " << whole.size();
}

TEST(BeeperRenderer, SameSamplesAsTheWholeRenderingForTheHardCases) {
  // Overlaps that cut a note short, start together, come out of order (a beep
  // played while queued tones wait), and notes that make no sound.
  const std::vector<machine::Note> notes = {
      {0.10, 0.50, 440},   {0.30, 0.10, 880},  {0.30, 0.05, 1200},   {0.55, 0.30, 660},
      {1.00, 0.20, 2000},  {0.90, 0.10, 2000}, {1.10, 0.00, 500},    {1.15, 0.10, -1},
      {1.30, 0.20, 30000}, {1.40, 0.4, 150},   {1.7999, 0.001, 700}, {2.5, 0.2, 1000},
  };
  ExpectSameAsWhole(notes, 2.0);
  ExpectSameAsWhole(notes, 3.0, {0.05, 0.2, 0.33, 0.6, 0.61, 0.95, 1.45, 2.0});
  // Nothing rendered before finish(), and every piece size in between.
  ExpectSameAsWhole(notes, 0.0, {});
  // Silence only.
  ExpectSameAsWhole({}, 0.5, {0.1, 0.2});
}

TEST(BeeperRenderer, SameSamplesAsTheWholeRenderingForTheChimeAndAPass) {
  test::TestRuntime chime;
  ASSERT_EQ(chime.runtime().run([] { program::slides::RowChime(); }), 0);
  ExpectSameAsWhole(chime.notes(), chime.now());

  auto settings = test::DefaultSettings();
  settings.passes = 1;
  settings.environment = test::EnvironmentOf({{"DAT", QZ_SOURCE_DIR "/assets"}});
  test::TestRuntime pass(settings);
  ASSERT_EQ(pass.runtime().run(program::driver::Start), 0);
  const auto& notes = pass.notes();
  ASSERT_GT(notes.size(), 20u);
  ExpectSameAsWhole(notes, std::max(pass.now(), pass.machine().beeper.busyUntil()));
}

TEST(BeeperRenderer, RefusesANoteBeforeWhatIsRendered) {
  BeeperRenderer renderer(kVolume);
  renderer.renderUntil(1.0, [](std::span<const std::int16_t>) {});
  EXPECT_THROW(renderer.add({0.5, 0.1, 440}), std::logic_error);
  EXPECT_NO_THROW(renderer.add({1.0, 0.1, 440}));
}

std::string Bytes(const fs::path& path) { return test::ReadBytes(path); }

TEST(WavStream, WritesTheSameFileAsWriteWav) {
  test::TempFolder dir;
  Samples samples(100000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(i * 37 - 20000);
  WriteWav(dir / "whole.wav", samples);
  WavStream stream(dir / "streamed.wav");
  // Not there until finished: the target never shows a part.
  EXPECT_FALSE(fs::exists(dir / "streamed.wav"));
  for (std::size_t at = 0; at < samples.size(); at += 7777)
    stream.append(std::span(samples).subspan(at, std::min<std::size_t>(7777, samples.size() - at)));
  stream.finish();
  EXPECT_EQ(stream.samples(), samples.size());
  EXPECT_FALSE(stream.cutShort());
  EXPECT_EQ(Bytes(dir / "streamed.wav"), Bytes(dir / "whole.wav"));
}

TEST(WavStream, UnfinishedLeavesTheTargetAsItWas) {
  test::TempFolder dir;
  test::WriteBytes(dir / "out.wav", "old");
  {
    WavStream stream(dir / "out.wav");
    stream.append(Samples(50000, 1));
  }
  EXPECT_EQ(Bytes(dir / "out.wav"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WavStream, IntoAFifoTheSizesAreTheStreamingOnes) {
  test::TempFolder dir;
  ASSERT_TRUE(test::MakeFifo(dir / "fifo"));
  std::string received;
  std::thread reader([&] {
    const int fd = ::open((dir / "fifo").c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  });
  std::optional<WavStream> stream;
  for (int i = 0; i < 500 && !stream; ++i) {
    try {
      stream.emplace(dir / "fifo");
    } catch (const runtime::OutputError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the reader is not there yet
    }
  }
  ASSERT_TRUE(stream);
  stream->append(Samples{1, 2, 3});
  stream->finish();
  reader.join();
  ASSERT_EQ(received.size(), 44u + 6);
  EXPECT_EQ(received.substr(4, 4), "\xff\xff\xff\xff");
  EXPECT_EQ(received.substr(36, 8), "data\xff\xff\xff\xff");
  EXPECT_EQ(received.substr(44), std::string("\1\0\2\0\3\0", 6));
}

// The resident memory of this process, in KiB: "VmRSS" or the peak, "VmHWM".
long MemoryKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return -1;
}

TEST(WavStream, AnHourOfSoundIsStreamedInBoundedMemory) {
  test::TempFolder dir;
  const fs::path wav = dir / "hour.wav";
  constexpr int kSeconds = 3600;
  // In a child of its own, whose peak counts from the moment it starts.
  const pid_t child = ::fork();
  if (child == 0) {
    const long start = MemoryKiB("VmRSS");
    std::size_t held = 0;
    try {
      WavStream stream(wav);
      BeeperRenderer renderer(kVolume);
      const auto sink = [&](std::span<const std::int16_t> s) { stream.append(s); };
      for (int second = 0; second < kSeconds; ++second) {
        renderer.renderUntil(second, sink);
        renderer.add({second + 0.0, 0.2, 880});
        renderer.add({second + 0.5, 0.1, 2000});
        held = std::max(held, renderer.held());
      }
      renderer.finish(kSeconds, sink);
      stream.finish();
    } catch (...) {
      ::_exit(3);
    }
    std::ofstream(dir / "growth") << (MemoryKiB("VmHWM") - start) << ' ' << held;
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  long growthKiB = 0;
  std::size_t held = 0;
  std::ifstream(dir / "growth") >> growthKiB >> held;
  // The hour in memory would be 300 MiB of samples, twice.
  EXPECT_LT(growthKiB, 20 * 1024);
  EXPECT_LE(held, 4u);
  const auto check = test::CheckWav(wav);
  EXPECT_TRUE(check.complete) << check.why;
  EXPECT_EQ(check.samples, std::uint32_t{kSeconds} * kSampleRate);
  RecordProperty("peak_growth_kib", static_cast<int>(growthKiB));
}

}  // namespace
}  // namespace qz::frontends
