#include "frontends/video/video.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <span>

#include "frontends/common/emulated_host.h"
#include "frontends/common/picture_layout.h"
#include "frontends/common/screen_watch.h"
#include "frontends/common/text_capture.h"
#include "frontends/observers/video_file.h"
#include "frontends/observers/wav_writer.h"
#include "frontends/sources/autoplay_source.h"
#include "platform/machine/composite.h"
#include "platform/runtime/program_exit.h"

namespace qz::platform {
namespace {

constexpr int kFrameRate = 60;
constexpr int kVideoVolume = 100;
static_assert(sizeof(Rgb) == 3, "frames go to the encoder as packed RGB");

// The frames and the sound of the run, as they happen on its timeline.
class VideoRecorder final : public Observer {
 public:
  VideoRecorder(observers::VideoFile& file, std::int64_t expectedFrames)
      : file_(file), expected_(expectedFrames), terminal_(isatty(STDERR_FILENO) == 1) {}

  void notePlayed(const Note& note) override { renderer_.add(note); }
  void timePassed(double /*from*/, double until, const Machine& machine) override {
    framesUntil(until, machine);
    renderer_.renderUntil(until, [&](std::span<const std::int16_t> s) { file_.addAudio(s); });
  }
  void runEnded(double end, const Machine& machine) override {
    framesUntil(end, machine);
    renderer_.finish(static_cast<double>(file_.frames()) / kFrameRate,
                     [&](std::span<const std::int16_t> s) { file_.addAudio(s); });
    if (terminal_) std::cerr << '\n';
  }

 private:
  // Every frame whose moment has come shows the screen as it stood up to now.
  void framesUntil(double until, const Machine& machine) {
    bool composed = false;
    while (static_cast<double>(file_.frames()) / kFrameRate < until - 1e-9) {
      if (!composed) {
        // Most frames repeat the one before (a prompt, a pause): composing those again
        // would be most of the work.
        if (watch_.changed(machine, until) || frame_.pixels.empty())
          frame_ = Compose(machine, true);
        composed = true;
      }
      file_.addFrame(std::span(reinterpret_cast<const std::uint8_t*>(frame_.pixels.data()),
                               frame_.pixels.size() * sizeof(Rgb)));
      progress();
    }
  }
  void progress() {
    const std::int64_t n = file_.frames();
    if (n % kFrameRate != 0 && n != expected_) return;
    std::cerr << (terminal_ ? "\r" : "") << "qzpresent: frame " << n << " of " << expected_
              << (terminal_ ? "" : "\n") << std::flush;
  }

  observers::VideoFile& file_;
  std::int64_t expected_;
  bool terminal_;
  BeeperRenderer renderer_{kVideoVolume};
  Image frame_;
  ScreenWatch watch_;
};

// One run of the program as the video records it; `observer` watches it.
int RunOnce(const VideoRequest& request, const RunSettings& settings,
            const std::function<void()>& program, Observer& observer) {
  Machine machine(request.order, request.mouseInstalled);
  EmulatedHost host;
  RunSettings s = settings;
  s.endWhenStuck = true;
  Runtime runtime(machine, host, s);
  AutoplaySource autoplay(request.hold, request.passes.value_or(1));
  runtime.addSource(autoplay);
  runtime.addObserver(observer);
  return runtime.run(program);
}

std::string Minutes(double seconds) {
  char text[32];
  const long s = std::lround(seconds);
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

int RunVideo(const VideoRequest& request, const RunSettings& settings,
             const std::function<void()>& program) {
  if (!observers::VideoContainerFor(request.file)) {
    std::cerr << "qzpresent: --video: cannot tell the kind of video from the name "
              << request.file.string() << "; use .mp4, .webm or .mkv\n";
    return kStatusUsage;
  }
  // The run is computed once unseen: its subtitles go into the file's header, and its
  // length tells the progress. It is the same run, frame for frame, as the one recorded.
  TextCapture texts;
  RunOnce(request, settings, program, texts);
  std::vector<observers::SubtitleCue> cues;
  for (const Cue& cue : SubtitleCues(texts.steps(), texts.end()))
    cues.push_back({cue.start, cue.end, cue.text});

  observers::VideoSettings video;
  const Size size = PictureAtFactor(request.scale, request.aspect);
  video.width = size.w;
  video.height = size.h;
  video.frameRate = kFrameRate;
  video.sampleRate = kSampleRate;
  video.subtitles = std::move(cues);
  video.title = "QZ観光案内システム";
  const auto started = std::chrono::steady_clock::now();
  try {
    observers::VideoFile file(request.file, video);
    VideoRecorder recorder(file,
                           static_cast<std::int64_t>(std::ceil(texts.end() * kFrameRate - 1e-9)));
    const int status = RunOnce(request, settings, program, recorder);
    file.finish();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double length = static_cast<double>(file.frames()) / kFrameRate;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file.path(), ec);
    char line[256];
    std::snprintf(line, sizeof line,
                  "qzpresent: wrote %s: %s, %.1f MB, %s, in %.1f s (%.0f times real time)\n",
                  file.path().c_str(), Minutes(length).c_str(), bytes / 1e6,
                  file.encoders().c_str(), took, took > 0 ? length / took : 0.0);
    std::cout << line;
    return status;
  } catch (const observers::VideoFileError& e) {
    std::cerr << "qzpresent: " << e.what() << '\n';
    return e.kind() == observers::VideoFileError::Kind::Container ? kStatusUsage : kStatusFailure;
  }
}

}  // namespace qz::platform
