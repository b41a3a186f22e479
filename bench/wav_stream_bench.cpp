// The WAV of a long run written as it is played: time and the memory it takes.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frontends/observers/wav_writer.h"

namespace {

using namespace qz;

using namespace qz::frontends;

long MemoryKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// An hour of a chime a second, rendered and streamed into a file. In a child of its
// own, so that the peak resident memory is the streaming's alone.
void BM_StreamAnHourOfSound(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("qz-bench-hour-" + std::to_string(::getpid()) + ".wav");
  long growthKiB = 0;
  for (auto _ : state) {
    int fds[2];
    if (::pipe(fds) != 0) state.SkipWithError("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
      const long start = MemoryKiB("VmRSS");
      WavStream stream(path);
      BeeperRenderer renderer(100);
      const auto sink = [&](std::span<const std::int16_t> s) { stream.append(s); };
      for (int second = 0; second < 3600; ++second) {
        renderer.renderUntil(second, sink);
        renderer.add({second + 0.0, 0.2, 2038});
        renderer.add({second + 0.2, 0.2, 1202});
      }
      renderer.finish(3600, sink);
      stream.finish();
      const long growth = MemoryKiB("VmHWM") - start;
      if (::write(fds[1], &growth, sizeof growth) != sizeof growth) ::_exit(1);
      ::_exit(0);
    }
    ::close(fds[1]);
    if (::read(fds[0], &growthKiB, sizeof growthKiB) != sizeof growthKiB)
      state.SkipWithError("the child failed");
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
  }
  std::filesystem::remove(path);
  state.counters["peak_growth_MiB"] = static_cast<double>(growthKiB) / 1024.0;
  state.counters["file_MiB"] = 3600.0 * kSampleRate * 2 / (1 << 20);
}
BENCHMARK(BM_StreamAnHourOfSound)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
