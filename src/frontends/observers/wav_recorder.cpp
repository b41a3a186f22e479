#include "frontends/observers/wav_recorder.h"

#include <algorithm>

namespace qz::frontends {
namespace {

// How far behind the timeline the sound is rendered: a front end may start a tone a
// little before the moment it queues it (where the previous one ended).
constexpr double kBehind = 1.0;

}  // namespace

WavRecorder::WavRecorder(std::filesystem::path path, int volume, double gain)
    : path_(std::move(path)), renderer_(volume, gain) {}

// A file that cannot be written stops the recording, not the run: the run goes on
// and ends with the message and status 1.
template <class F>
void WavRecorder::guarded(F&& f) {
  if (!failure_.empty()) return;
  try {
    if (!stream_) stream_.emplace(path_);
    f();
  } catch (const std::exception& e) {
    failure_ = e.what();
    stream_.reset();
  }
}

void WavRecorder::notePlayed(const machine::Note& note) {
  guarded([&] { renderer_.add(note); });
}

void WavRecorder::timePassed(double /*from*/, double until, const machine::Machine& /*machine*/) {
  guarded([&] {
    renderer_.renderUntil(std::max(0.0, until - kBehind),
                          [&](std::span<const std::int16_t> s) { stream_->append(s); });
  });
}

void WavRecorder::runEnded(double end, const machine::Machine& /*machine*/) {
  guarded([&] {
    renderer_.finish(end, [&](std::span<const std::int16_t> s) { stream_->append(s); });
    stream_->finish();
  });
  if (!failure_.empty()) throw runtime::OutputError(failure_);
}

}  // namespace qz::frontends
