// Speed of the pieces that run per frame or per pass: composing the picture, the
// title's enlarged text, and whole headless passes of the cycle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "chrprc01/chrprc01.h"
#include "driver/driver.h"
#include "platform/composite.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/png_writer.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/sjis.h"

namespace {

using namespace qz;

platform::RunSettings Settings() {
  platform::RunSettings settings;
  settings.autoplay = 0.0;
  settings.passes = 1;
  settings.environment = [](std::string_view name) -> std::optional<std::string> {
    if (name == "DAT") return std::string(QZ_SOURCE_DIR) + "/assets";
    return std::nullopt;
  };
  return settings;
}

// A machine with the title's first item drawn, the font file loaded.
struct TitleMachine {
  platform::Machine machine;
  platform::HeadlessHost host;
  platform::Runtime runtime{machine, host, Settings()};
  const std::string text = "\xEB\xA0" + Sjis("観光案内システム");
  TitleMachine() {
    chrprc01::LoadFontFile();
    rt::SetPalette(0, 0x00E);
    draw();
    rt::Locate(25, 1);
    rt::Print("Ready");
  }
  void draw() { chrprc01::DrawBigText(32, 96, text, 4, 5, 7, 2); }
};

void BM_ComposeFrame(benchmark::State& state) {
  TitleMachine title;
  for (auto _ : state) benchmark::DoNotOptimize(platform::Compose(title.machine));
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
    platform::Machine machine;
    platform::HeadlessHost host;
    auto settings = Settings();
    if (withDumps) settings.dumpDir = dir;
    platform::Runtime runtime(machine, host, settings);
    if (runtime.run(driver::Main) != 0) state.SkipWithError("the pass did not end normally");
  }
  std::filesystem::remove_all(dir);
}
void BM_HeadlessPass(benchmark::State& state) { HeadlessPass(state, false); }
void BM_HeadlessPassWithDumps(benchmark::State& state) { HeadlessPass(state, true); }
BENCHMARK(BM_HeadlessPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessPassWithDumps)->Unit(benchmark::kMillisecond);

// The screens of a pass as the dumps write them: the PNG writer alone.
void BM_WritePassScreensPng(benchmark::State& state) {
  std::vector<platform::Image> screens;
  {
    platform::Machine machine;
    platform::HeadlessHost host;
    auto settings = Settings();
    settings.onStep = [&](const platform::StepInfo&, const platform::Machine& m) {
      screens.push_back(platform::Compose(m, true));
    };
    platform::Runtime runtime(machine, host, settings);
    if (runtime.run(driver::Main) != 0) state.SkipWithError("the pass did not end normally");
  }
  const auto dir = std::filesystem::temp_directory_path() / "qz-bench-png";
  std::filesystem::create_directories(dir);
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      const auto path = dir / (std::to_string(i) + ".png");
      platform::WritePng(path, screens[i]);
      bytes += std::filesystem::file_size(path);
    }
  }
  state.counters["screens"] = static_cast<double>(screens.size());
  state.counters["bytes"] = static_cast<double>(bytes);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WritePassScreensPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
