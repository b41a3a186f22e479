// The presenter's view redrawn as a window shows it: the whole view for a new step, the
// clocks' rows alone each second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "frontends/presenter/presenter_view.h"

namespace {

using namespace qz;

using namespace qz::frontends;

// Times two redraws of one fixed state into a buffer of 32-bit pixels. Each benchmark builds its
// own View before the timed loop, so only the draw call is measured, and every iteration draws the
// same state into the same pixels. The whole redraw is also handed the picture cache; the clocks'
// redraw does without it.
struct View {
  machine::Image current{machine::kScreenWidth, machine::kScreenHeight,
                         std::vector<machine::Rgb>(static_cast<std::size_t>(machine::kScreenWidth) *
                                                       machine::kScreenHeight,
                                                   machine::Rgb{0, 0, 0xAA})};
  machine::Image next = current;
  PresenterViewState state;
  std::vector<std::uint32_t> pixels =
      std::vector<std::uint32_t>(static_cast<std::size_t>(kPresenterWidth) * kPresenterHeight);
  PictureCache cache;
  // The state points at this object's own images, so a copied or moved View would still refer to
  // the images of the first.
  View() {
    state.current = &current;
    state.next = &next;
    state.passStep = 12;
    state.passLength = 29;
    state.slide = "システム概要図";
    state.elapsed = 754;
    state.wallClock = "09:12:34";
    state.left = 1046;
    state.notes =
        "The system's outline: the station's terminal, the centre and the lines "
        "between them. 駅の端末とセンター。";
  }
};

void BM_PresenterViewWhole(benchmark::State& s) {
  View v;
  for (auto _ : s) {
    // The stride is in bytes, four to a pixel. The cache outlives the iteration, so later draws
    // meet whatever earlier ones left there.
    DrawPresenterInto(v.pixels.data(), kPresenterWidth * 4, v.state, kPresenterWidth,
                      kPresenterHeight, &v.cache);
    benchmark::DoNotOptimize(v.pixels.data());
  }
}
BENCHMARK(BM_PresenterViewWhole)->Unit(benchmark::kMicrosecond);

void BM_PresenterViewClocks(benchmark::State& s) {
  View v;
  for (auto _ : s) {
    DrawPresenterClocksInto(v.pixels.data(), kPresenterWidth * 4, v.state, kPresenterWidth,
                            kPresenterHeight);
    benchmark::DoNotOptimize(v.pixels.data());
  }
}
BENCHMARK(BM_PresenterViewClocks)->Unit(benchmark::kMicrosecond);

}  // namespace
