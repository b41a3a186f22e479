// Speed, size and peak memory of a video of a whole pass, 2 minutes at 60 frames a
// second at 1280 x 800, mostly still as the show is, with its sound and a subtitle per
// slide. Reports the speed against real time and the file's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "frontends/video/video_file.h"

namespace {

namespace fs = std::filesystem;
using qz::frontends::VideoFile;
using qz::frontends::VideoSettings;

constexpr int kW = 640;
constexpr int kH = 400;
constexpr int kFps = 60;
constexpr int kFrames = 2 * 60 * kFps;  // 7200: 2 minutes
constexpr int kRate = 44100;
constexpr int kSlides = 20;
constexpr int kTitle = 300;    // frames the title is held
constexpr int kWipe = 77;      // the curtain wipe: 320 steps of 4 ms
constexpr int kSlide = 320;    // each slide: drawn in 3 frames, then held at its prompt
constexpr int kClosing = 240;  // the closing screen: one picture cell a frame, with chimes

using Picture = std::vector<std::uint8_t>;

std::array<std::uint8_t, 3> Colour(int i) {
  const int level = i & 8 ? 10 : 15;
  return {static_cast<std::uint8_t>(i & 4 ? level * 17 : 0),
          static_cast<std::uint8_t>(i & 2 ? level * 17 : 0),
          static_cast<std::uint8_t>(i & 1 ? level * 17 : 0)};
}

void Fill(Picture& rgb, int x0, int y0, int x1, int y1, int c) {
  const auto v = Colour(c);
  for (int y = std::max(0, y0); y < std::min(kH, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(kW, x1); ++x) {
      std::copy(v.begin(), v.end(), rgb.begin() + (y * kW + x) * 3);
    }
  }
}

// A slide of the 16 colours: a background, framed boxes and rows of glyph-sized marks.
Picture Slide(int seed) {
  std::mt19937 random(static_cast<unsigned>(seed));
  Picture rgb(kW * kH * 3);
  Fill(rgb, 0, 0, kW, kH, static_cast<int>(random() % 8));
  for (int box = 0; box < 6; ++box) {
    const int x = static_cast<int>(random() % 500), y = static_cast<int>(random() % 300);
    Fill(rgb, x, y, x + 140, y + 90, static_cast<int>(random() % 16));
  }
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 60; ++col) {
      if (random() % 3 == 0) continue;
      for (int dot = 0; dot < 14; ++dot) {
        const int x = 20 + col * 10 + static_cast<int>(random() % 8);
        const int y = 20 + row * 30 + static_cast<int>(random() % 16);
        Fill(rgb, x, y, x + 2, y + 1, 15);
      }
    }
  }
  return rgb;
}

// The screen of a pass, frame by frame, changed in place where it changes: the title,
// its curtain wipe, the slides at their prompts with the clock ticking each second in
// the bottom row, and the closing screen drawn cell by cell. Also the beeper's part.
struct Pass {
  std::vector<Picture> slides;
  Picture screen;
  std::vector<float> silence = std::vector<float>(kRate / kFps);
  std::vector<float> chime = std::vector<float>(kRate / kFps);

  Pass() {
    for (int i = 0; i <= kSlides; ++i) slides.push_back(Slide(i));
    for (std::size_t i = 0; i < chime.size(); ++i) {
      chime[i] = (i * 2038 * 2 / kRate) % 2 ? 0.4f : -0.4f;
    }
  }

  const Picture& frame(int n) {
    if (n == 0) screen = slides[0];
    if (n >= kTitle && n < kTitle + kWipe) {
      const int from = (n - kTitle) * 320 / kWipe, to = (n - kTitle + 1) * 320 / kWipe;
      for (int step = from; step < to; ++step) {
        Fill(screen, step * 2, 0, step * 2 + 1, kH, 0);
        Fill(screen, kW - 1 - step * 2, 0, kW - step * 2, kH, 0);
      }
    }
    const int slideFrames = n - kTitle - kWipe;
    if (slideFrames >= 0 && slideFrames < kSlides * kSlide && slideFrames % kSlide < 3) {
      // A third of the slide's rows a frame.
      const auto& slide = slides[static_cast<std::size_t>(slideFrames / kSlide + 1)];
      const int part = slideFrames % kSlide;
      const auto begin = static_cast<long>(part * kH / 3 * kW * 3);
      const auto end = static_cast<long>((part + 1) * kH / 3 * kW * 3);
      std::copy(slide.begin() + begin, slide.begin() + end, screen.begin() + begin);
    }
    const int closing = slideFrames - kSlides * kSlide;
    if (closing >= 0 && closing < kClosing) {
      if (closing == 0) Fill(screen, 0, 0, kW, kH, 1);
      Fill(screen, (closing % 16) * 40, (closing / 16) * 24, (closing % 16) * 40 + 38,
           (closing / 16) * 24 + 22, closing % 15 + 1);
    }
    if (n % kFps == 0) {
      // The clock in the prompt row: its digits as blocks.
      const int second = n / kFps;
      for (int digit = 0; digit < 4; ++digit) {
        const int value = (second >> (digit * 2)) % 10;
        Fill(screen, 600 - digit * 10, 384, 608 - digit * 10, 400, 0);
        Fill(screen, 600 - digit * 10, 384 + value, 608 - digit * 10, 386 + value, 7);
      }
    }
    return screen;
  }

  const std::vector<float>& sound(int n) {
    const int closing = n - kTitle - kWipe - kSlides * kSlide;
    return closing >= 0 && closing < kClosing && closing % 8 < 2 ? chime : silence;
  }
};

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_VideoPass(benchmark::State& state, const char* extension) {
  Pass pass;
  VideoSettings settings;
  settings.threads = static_cast<int>(state.range(0));
  settings.constantRate = state.range(1) != 0;
  for (int i = 0; i < kSlides; ++i) {
    const double start = (kTitle + kWipe + i * kSlide) / double(kFps);
    settings.subtitles.push_back({start, start + 5, "Slide " + std::to_string(i + 1)});
  }
  const fs::path path =
      fs::temp_directory_path() / ("video_bench-" + std::to_string(::getpid()) + extension);
  std::uintmax_t size = 0;
  for (auto _ : state) {
    VideoFile video(path, settings);
    for (int n = 0; n < kFrames; ++n) {
      video.addFrame(pass.frame(n));
      video.addAudio(pass.sound(n));
    }
    video.finish();
    size = fs::file_size(path);
  }
  fs::remove(path);
  const double seconds = kFrames / double(kFps);
  state.counters["x_real_time"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["peak_MB"] = PeakMegabytes();
}

// Args: threads (1: one core; 0: the encoder's choice), every frame encoded (1) or
// repeats folded into the frame before (0). Run one at a time for each one's peak memory.
BENCHMARK_CAPTURE(BM_VideoPass, mp4, ".mp4")
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VideoPass, mkv, ".mkv")
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VideoPass, webm, ".webm")
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
