// Speed of the pieces that run per frame or per pass: composing the picture, the
// title's enlarged text, and whole headless passes of the cycle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "chrprc01/chrprc01.h"
#include "driver/driver.h"
#include "frontends/common/emulated_host.h"
#include "frontends/observers/dump_writer.h"
#include "frontends/observers/png_writer.h"
#include "frontends/sources/autoplay_source.h"
#include "frontends/sources/navigation.h"
#include "platform/machine/composite.h"
#include "platform/machine/machine.h"
#include "platform/machine/sjis.h"
#include "platform/runtime/program_exit.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/services.h"

namespace {

using namespace qz;

// Times work on an emulated machine: composing a frame, drawing enlarged text, whole passes with
// and without dumps, writing PNGs, and a jump to the last step. Each case builds a machine and a
// host, then a runtime over both with these settings; the cases that run the program add their
// source and observer before run. The title cases and the PNG case prepare their input outside the
// timed loop, while the pass cases build a new machine in every iteration.
runtime::RunSettings Settings() {
  runtime::RunSettings settings;
  settings.environment = [](std::string_view name) -> std::optional<std::string> {
    // The DAT value has no closing backslash; LoadFontFile adds one before the file name. Other
    // names count as unset.
    if (name == "DAT") return std::string(QZ_SOURCE_DIR) + "/assets";
    return std::nullopt;
  };
  return settings;
}

// A machine with the title's first item drawn, the font file loaded.
struct TitleMachine {
  // Members are initialised in order of declaration, so the machine and host must stay above the
  // runtime that takes them.
  machine::Machine machine;
  frontends::EmulatedHost host;
  runtime::Runtime runtime{machine, host, Settings()};
  // The two leading bytes are already Shift JIS, one double-byte character, so they stay outside
  // the Sjis conversion. With the eight after it the text has nine characters, 18 half-width
  // cells.
  const std::string text = "\xEB\xA0" + Sjis("観光案内システム");
  TitleMachine() {
    chrprc01::LoadFontFile();
    runtime::SetPalette(0, 0x00E);
    draw();
    runtime::Locate(25, 1);
    runtime::Print("Ready");
  }
  // At scale 4 the 18 cells take 18 * 8 * 4 = 576 dots, from x 32 to 607. Slant 2 moves the top
  // line right by 15 * 4 * 2 / 8 = 15 more, so nothing passes x 622.
  void draw() { chrprc01::DrawBigText(32, 96, text, 4, 5, 7, 2); }
};

void BM_ComposeFrame(benchmark::State& state) {
  TitleMachine title;
  for (auto _ : state) benchmark::DoNotOptimize(machine::Compose(title.machine));
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawBigTextTitleItem(benchmark::State& state) {
  TitleMachine title;
  for (auto _ : state) title.draw();
}
BENCHMARK(BM_DrawBigTextTitleItem)->Unit(benchmark::kMicrosecond);

void HeadlessPass(benchmark::State& state, bool withDumps) {
  const auto dir = std::filesystem::temp_directory_path() / "qz-bench-dumps";
  for (auto _ : state) {
    machine::Machine machine;
    frontends::EmulatedHost host;
    runtime::Runtime runtime(machine, host, Settings());
    frontends::AutoplaySource autoplay(0, 1);
    // Declared outside the if so that the writer lives until the run is over.
    std::optional<frontends::DumpWriter> dumps;
    runtime.addSource(autoplay);
    if (withDumps) runtime.addObserver(dumps.emplace(dir));
    if (runtime.run(program::driver::Start) != 0)
      state.SkipWithError("the pass did not end normally");
  }
  std::filesystem::remove_all(dir);
}
void BM_HeadlessPass(benchmark::State& state) { HeadlessPass(state, false); }
void BM_HeadlessPassWithDumps(benchmark::State& state) { HeadlessPass(state, true); }
BENCHMARK(BM_HeadlessPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessPassWithDumps)->Unit(benchmark::kMillisecond);

// The screens of a pass as the dumps write them: the PNG writer alone.
void BM_WritePassScreensPng(benchmark::State& state) {
  std::vector<machine::Image> screens;
  {
    // One untimed pass collects the pictures; this block's machine and runtime are gone before the
    // timing starts.
    machine::Machine machine;
    frontends::EmulatedHost host;
    runtime::Runtime runtime(machine, host, Settings());
    frontends::AutoplaySource autoplay(0, 1);
    runtime::StepCallback keep([&](const runtime::StepInfo&, const machine::Machine& m) {
      // The machine goes on changing after the callback, so each step is kept as a finished
      // picture.
      screens.push_back(machine::Compose(m, true));
    });
    runtime.addSource(autoplay);
    runtime.addObserver(keep);
    if (runtime.run(program::driver::Start) != 0)
      state.SkipWithError("the pass did not end normally");
  }
  const auto dir = std::filesystem::temp_directory_path() / "qz-bench-png";
  std::filesystem::create_directories(dir);
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    // Reset each time, so the counter gives the size of one set of files, not the sum over
    // iterations.
    bytes = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      const auto path = dir / (std::to_string(i) + ".png");
      frontends::WritePng(path, screens[i]);
      bytes += std::filesystem::file_size(path);
    }
  }
  state.counters["screens"] = static_cast<double>(screens.size());
  state.counters["bytes"] = static_cast<double>(bytes);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WritePassScreensPng)->Unit(benchmark::kMillisecond);

}  // namespace

// The presenter's End at the title: from the moment the move is taken at step 1 to the
// quit question's prompt, replayed unseen from a clean machine. What the presenter
// waits for between the key and the picture.
class JumpToLastStep final : public runtime::InputSource {
 public:
  using Clock = std::chrono::steady_clock;
  // The first open prompt starts the clock and makes the jump. If Navigate returns, this same call
  // stops the clock; if it leaves by an exception, the next feed with a prompt open does, and
  // jumped_ keeps it from jumping again.
  void feed(runtime::Runtime& runtime, bool) override {
    if (!runtime.openPrompt()) return;
    if (!jumped_) {
      jumped_ = true;
      start_ = Clock::now();
      frontends::Navigate(runtime, {frontends::Move::Last}, 29);
    }
    seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    passStep = runtime.passStep();
    // Ends the run from inside the source, once the results are stored.
    throw runtime::ProgramExit{runtime::kStatusOk};
  }
  double nextDue(const runtime::Runtime& runtime, bool) const override { return runtime.now(); }
  double seconds = 0;
  int passStep = 0;

 private:
  bool jumped_ = false;
  Clock::time_point start_;
};

void BM_JumpToLastStepOfAPass(benchmark::State& state) {
  for (auto _ : state) {
    machine::Machine machine;
    frontends::EmulatedHost host;
    runtime::Runtime runtime(machine, host, Settings());
    JumpToLastStep jump;
    runtime.addSource(jump);
    runtime.run(program::driver::Start);
    // passStep stays 0 if no prompt was ever measured, so this check catches that too.
    if (jump.passStep != 29) state.SkipWithError("the jump did not reach the quit question");
    // Only the jump counts: start-up and the building of the machine are left out of the reported
    // time.
    state.SetIterationTime(jump.seconds);
  }
}
BENCHMARK(BM_JumpToLastStepOfAPass)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
