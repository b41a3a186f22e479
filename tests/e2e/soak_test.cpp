// Many headless passes in one run: the same screens in the last pass as in the first,
// memory that does not grow with the passes, no file descriptors piling up.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/output_files.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kPasses = 200;

fs::path FreshFolder(const std::string& name) {
  const auto dir =
      fs::temp_directory_path() / ("qz-soak-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A field of /proc/PID/status in KiB, or -1 once the process is gone.
long StatusKiB(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return -1;
}

long OpenFiles(pid_t pid) {
  std::error_code ec;
  long n = 0;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
       it.increment(ec))
    ++n;
  return ec ? -1 : n;
}

// The step number of a dump file NNNN.json or NNNN.png; 0 for anything else.
int StepOf(const fs::path& file) {
  const std::string stem = file.stem().string();
  if (stem.size() != 4 || !std::all_of(stem.begin(), stem.end(), ::isdigit)) return 0;
  return std::stoi(stem);
}

// Keeps the first and the latest `keep` steps' dumps, so that the run needs little disk.
void KeepFirstAndLatest(const fs::path& dir, int keep) {
  std::vector<fs::path> files;
  int latest = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const int step = StepOf(it->path());
    if (step == 0) continue;
    latest = std::max(latest, step);
    files.push_back(it->path());
  }
  for (const auto& f : files) {
    const int step = StepOf(f);
    if (step > keep && step <= latest - keep) fs::remove(f, ec);
  }
}

std::string DumpName(int step, const char* extension) {
  char name[24];
  std::snprintf(name, sizeof name, "%04d", step);
  return name + std::string(extension);
}

struct Rgba {
  int width = 0, height = 0;
  std::vector<png_byte> pixels;
};

Rgba DecodePng(const fs::path& path) {
  const std::string bytes = test::ReadWholeFile(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgba out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

// The prompt's elapsed-time clock, row 25 columns 76-80, reads differently in every
// pass; everything else on a step's screen is the same.
constexpr int kClockColumn = 76, kClockCells = 5, kPromptRow = 25;

nlohmann::json WithoutClock(nlohmann::json step) {
  step.erase("step");
  step.erase("pass");
  step.erase("clock");
  if (step["kind"] == "pause") {
    auto& text = step["text"][kPromptRow - 1];
    text = text.get<std::string>().substr(0, kClockColumn - 1);
    auto& vram = step["vram"][kPromptRow - 1];
    std::string cells = vram;
    cells.replace(4 * (kClockColumn - 1), 4 * kClockCells, 4 * kClockCells, '-');
    vram = cells;
  }
  return step;
}

void BlankClock(Rgba& image, int cellWidth, int cellHeight) {
  for (int y = (kPromptRow - 1) * cellHeight; y < kPromptRow * cellHeight; ++y)
    for (int x = (kClockColumn - 1) * cellWidth; x < image.width; ++x)
      for (int c = 0; c < 4; ++c)
        image.pixels[static_cast<std::size_t>((y * image.width + x) * 4 + c)] = 0;
}

struct Watch {
  long firstRss = -1, lastRss = -1, peakHwm = -1;
  long fewestFiles = 1 << 20, mostFiles = -1, firstFiles = -1, lastFiles = -1;
};

// Runs to the end, sampling memory and open files and thinning the dumps as it goes.
int RunWatched(test::Child& child, const fs::path& dumps, int keep, Watch& watch) {
  for (;;) {
    if (const auto status = child.wait(20ms)) return *status;
    const long rss = StatusKiB(child.pid(), "VmRSS");
    const long hwm = StatusKiB(child.pid(), "VmHWM");
    const long files = OpenFiles(child.pid());
    // Memory is compared from the end of the first pass on: before that the process is
    // still loading, and more so on a busy machine.
    const bool firstPassDone = fs::exists(dumps / DumpName(keep, ".json"));
    if (rss > 0 && (firstPassDone || watch.firstRss >= 0)) {
      if (watch.firstRss < 0) watch.firstRss = rss;
      watch.lastRss = rss;
      watch.peakHwm = std::max(watch.peakHwm, hwm);
    }
    if (files > 0) {
      if (watch.firstFiles < 0) watch.firstFiles = files;
      watch.lastFiles = files;
      watch.fewestFiles = std::min(watch.fewestFiles, files);
      watch.mostFiles = std::max(watch.mostFiles, files);
    }
    KeepFirstAndLatest(dumps, keep);
  }
}

std::vector<std::string> HeadlessPasses(int passes, const fs::path& dumps) {
  return {QZ_EXE,
          "--headless",
          "--autoplay=0",
          "--passes=" + std::to_string(passes),
          "--dump=" + dumps.string(),
          "--time=09:00:00",
          "--date=1991-04-15"};
}

// AddressSanitizer keeps freed memory in quarantine: resident memory then grows by
// design. The program under test is built as this test is.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

TEST(Soak, TwoHundredPassesRepeatTheFirstInConstantMemoryAndFiles) {
  if (kSanitized) GTEST_SKIP() << "memory is not the program's own under AddressSanitizer";
  // One pass: its steps and its peak memory.
  const fs::path one = FreshFolder("one");
  int steps = 0;
  long onePassPeak = 0;
  {
    test::Child child(HeadlessPasses(1, one / "dump"), test::ProgramEnvironment(), one);
    ASSERT_EQ(child.wait(60s), 0) << child.err();
    onePassPeak = child.peakKiB();
    for (const auto& e : fs::directory_iterator(one / "dump"))
      steps += e.path().extension() == ".json";
  }
  ASSERT_GT(steps, 10);

  const fs::path many = FreshFolder("many");
  Watch watch;
  const auto start = std::chrono::steady_clock::now();
  test::Child child(HeadlessPasses(kPasses, many / "dump"), test::ProgramEnvironment(), many);
  const int status = RunWatched(child, many / "dump", steps, watch);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  KeepFirstAndLatest(many / "dump", steps);
  ASSERT_EQ(status, 0) << child.err();

  std::printf(
      "soak: %d passes of %d steps in %.1f s\n"
      "soak: peak memory (VmHWM) after 1 pass %ld KiB, after %d passes %ld KiB\n"
      "soak: resident memory (VmRSS) first sample %ld KiB, last sample %ld KiB\n"
      "soak: open files first %ld, last %ld, fewest %ld, most %ld\n",
      kPasses, steps, seconds, onePassPeak, kPasses, child.peakKiB(), watch.firstRss, watch.lastRss,
      watch.firstFiles, watch.lastFiles, watch.fewestFiles, watch.mostFiles);

  // Memory: what grows with the passes is the record of steps and notes, a few
  // hundred bytes a step; a screen or a dump kept per pass would be megabytes.
  EXPECT_LT(child.peakKiB() - onePassPeak, 8 * 1024);
  if (watch.firstRss > 0) {
    EXPECT_LT(watch.lastRss - watch.firstRss, 8 * 1024);
  }
  // Files: one more at most while a dump is being written.
  EXPECT_LE(watch.mostFiles - watch.fewestFiles, 1);
  EXPECT_TRUE(test::IncompleteFiles(many / "dump").empty());

  // The last pass shows what the first showed.
  const fs::path dir = many / "dump";
  const int lastPass = (kPasses - 1) * steps;
  ASSERT_TRUE(fs::exists(dir / DumpName(kPasses * steps, ".json")));
  for (int i = 1; i <= steps; ++i) {
    const auto a = nlohmann::json::parse(test::ReadWholeFile(dir / DumpName(i, ".json")));
    const auto b =
        nlohmann::json::parse(test::ReadWholeFile(dir / DumpName(lastPass + i, ".json")));
    EXPECT_EQ(WithoutClock(a), WithoutClock(b)) << "step " << i << " of the pass";
    Rgba pa = DecodePng(dir / DumpName(i, ".png"));
    Rgba pb = DecodePng(dir / DumpName(lastPass + i, ".png"));
    ASSERT_GT(pa.width, 0);
    ASSERT_EQ(pa.width, pb.width);
    ASSERT_EQ(pa.height, pb.height);
    // The picture may be scaled: a cell is 1/80 of the width and 1/25 of the height.
    if (a["kind"] == "pause") {
      BlankClock(pa, pa.width / 80, pa.height / 25);
      BlankClock(pb, pb.width / 80, pb.height / 25);
    }
    EXPECT_TRUE(pa.pixels == pb.pixels) << "picture of step " << i << " of the pass";
  }
  fs::remove_all(one);
  fs::remove_all(many);
}

// An exhibition runs the show for weeks: nothing may be kept per pass. Without dumps
// a pass takes about a millisecond, so a hundred thousand show a leak of a few bytes a
// pass as a megabyte.
TEST(Soak, AHundredThousandPassesKeepTheFirstPassPeak) {
  if (kSanitized) GTEST_SKIP() << "memory is not the program's own under AddressSanitizer";
  constexpr int kManyPasses = 100'000;
  const auto passes = [](int n) {
    return std::vector<std::string>{QZ_EXE, "--headless", "--mute", "--autoplay=0",
                                    "--passes=" + std::to_string(n)};
  };
  const fs::path dir = FreshFolder("flat");
  test::Child one(passes(1), test::ProgramEnvironment(), dir);
  ASSERT_EQ(one.wait(60s), 0) << one.err();

  test::Child many(passes(kManyPasses), test::ProgramEnvironment(), dir);
  // The program's own memory, sampled as it runs: the peak counts mapped libraries
  // too, which differ a little from run to run.
  long firstAnon = -1, mostAnon = -1;
  std::optional<int> status;
  const auto start = std::chrono::steady_clock::now();
  while (!(status = many.wait(200ms))) {
    const long anon = StatusKiB(many.pid(), "RssAnon");
    if (anon <= 0) continue;
    if (firstAnon < 0) firstAnon = anon;
    mostAnon = std::max(mostAnon, anon);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(*status, 0) << many.err();
  std::printf(
      "flat: %d passes in %.1f s; peak after 1 pass %ld KiB, after %d passes %ld KiB; "
      "own memory first %ld KiB, most %ld KiB\n",
      kManyPasses, seconds, one.peakKiB(), kManyPasses, many.peakKiB(), firstAnon, mostAnon);
  EXPECT_LT(many.peakKiB() - one.peakKiB(), 1024);
  EXPECT_LT(mostAnon - firstAnon, 1024);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qz
