#include "frontends/observers/wav_recorder.h"

#include "frontends/observers/wav_writer.h"

namespace qz::platform {
namespace {

constexpr int kWavVolume = 100;

}  // namespace

void WavRecorder::runEnded(double end, const Machine& /*machine*/) {
  try {
    WriteWav(path_, RenderBeeper(notes_, end, kWavVolume));
  } catch (const std::exception& e) {
    throw OutputError(e.what());
  }
}

}  // namespace qz::platform
