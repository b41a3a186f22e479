/*
 * Computes the program's run twice: first with a text capture only, whose cues and length are
 * needed before the video file can be opened, then with a recorder that turns passing time into
 * frames and samples. RunVideo opens the video, the WAV and the dump between the two runs. After
 * the second it finishes them and writes the WebVTT files, cut to the length the video really
 * reached. A WAV or WebVTT file that fails is noted in a Written and does not stop the video; the
 * summary then turns an otherwise good status into a failure.
 */
#include "frontends/video/video.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "frontends/common/emulated_run.h"
#include "frontends/common/picture_layout.h"
#include "frontends/common/screen_watch.h"
#include "frontends/common/text_capture.h"
#include "frontends/observers/dump_writer.h"
#include "frontends/observers/mastering.h"
#include "frontends/observers/wav_writer.h"
#include "frontends/observers/webvtt_writer.h"
#include "frontends/sources/autoplay_source.h"
#include "frontends/video/subtitle_burner.h"
#include "frontends/video/video_file.h"
#include "platform/machine/composite.h"
#include "platform/runtime/output_error.h"
#include "platform/runtime/program_exit.h"

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;

constexpr int kFrameRate = 60;
// framesUntil passes the pixel array on as plain bytes, which works only without padding between
// pixels.
static_assert(sizeof(machine::Rgb) == 3, "frames go to the encoder as packed RGB");

// An output besides the video, written during the run: what it holds, or why not.
struct Written {
  fs::path path;
  std::string what;     // for the summary
  std::string failure;  // the message already said; empty when written
};

// The frames and the sound of the run, as they happen on its timeline; the sound
// mastered, and also into --wav when asked.
class VideoRecorder final : public runtime::Observer {
 public:
  VideoRecorder(VideoFile& file, std::int64_t expectedFrames, int volume, SubtitleBurner* burner,
                std::optional<WavStream>* wav, Written* wavOutput)
      : renderer_(volume, MasteringGain()),
        file_(file),
        expected_(expectedFrames),
        burner_(burner),
        wav_(wav),
        wavOutput_(wavOutput),
        terminal_(isatty(STDERR_FILENO) == 1) {}

  void notePlayed(const machine::Note& note) override { renderer_.add(note); }
  void timePassed(double /*from*/, double until, const machine::Machine& machine) override {
    framesUntil(until, machine);
    renderer_.renderUntil(until, [&](std::span<const std::int16_t> s) { sound(s); });
  }
  void runEnded(double end, const machine::Machine& machine) override {
    framesUntil(end, machine);
    renderer_.finish(file_.seconds(), [&](std::span<const std::int16_t> s) { sound(s); });
    if (terminal_) std::cerr << '\n';
  }

 private:
  // Every frame whose moment has come shows the screen as it stood up to now.
  void framesUntil(double until, const machine::Machine& machine) {
    // The screen is looked at once per call, and every frame of the interval shares the result.
    bool composed = false;
    bool changed = false;
    // The small tolerance keeps rounding from adding a frame at the boundary itself: for 0.5 s,
    // frames 0 to 29 are added and frame 30 waits for the next interval.
    while (file_.seconds() < until - 1e-9) {
      if (!composed) {
        // Most frames repeat the one before (a prompt, a pause): composing those again
        // would be most of the work.
        changed = watch_.changed(machine, until) || frame_.pixels.empty();
        if (changed) frame_ = machine::Compose(machine, true);
        composed = true;
      }
      const std::span<const std::uint8_t> screen(
          reinterpret_cast<const std::uint8_t*>(frame_.pixels.data()),
          frame_.pixels.size() * sizeof(machine::Rgb));
      if (burner_) {
        file_.addFrame(
            burner_->picture(screen, frame_.width, frame_.height, file_.seconds(), changed));
        // The burner has this screen now; for the interval's other frames only a change of text
        // calls for a new picture.
        changed = false;
      } else {
        file_.addFrame(screen);
      }
      progress();
    }
  }
  // The sound ends where the picture does, though a note may sound on.
  void sound(std::span<const std::int16_t> samples) {
    // Worked out from the total frame count each time, so rounding does not add up. At 48000
    // samples a second, 30 frames cover 24000 samples; with 23900 sent, the next block is cut to
    // 100 and the rest of it is dropped.
    const auto room = std::max<std::int64_t>(
        0, file_.frames() * kSampleRate / kFrameRate - sent_);
    samples = samples.first(std::min<std::size_t>(samples.size(), static_cast<std::size_t>(room)));
    sent_ += static_cast<std::int64_t>(samples.size());
    floats_.resize(samples.size());
    // Dividing by 32768 maps -32768 to -1.0 and keeps the largest sample just below 1.0.
    std::transform(samples.begin(), samples.end(), floats_.begin(),
                   [](std::int16_t s) { return static_cast<float>(s / 32768.0); });
    file_.addAudio(std::span<const float>(floats_));
    // The WAV gets the same trimmed samples as the video. After a failed write the stream is
    // dropped, so later blocks skip it while the recording goes on.
    if (wav_ && *wav_) {
      try {
        (*wav_)->append(samples);
      } catch (const runtime::OutputError& e) {
        std::cerr << "qzpresent: " << e.what() << '\n';
        wavOutput_->failure = e.what();
        wav_->reset();
      }
    }
  }
  void progress() {
    const std::int64_t n = file_.frames();
    // One report per second of video, and one at the expected last frame; a terminal has its line
    // rewritten, a log gets new lines.
    if (n % kFrameRate != 0 && n != expected_) return;
    std::cerr << (terminal_ ? "\r" : "") << "qzpresent: frame " << n << " of " << expected_
              << (terminal_ ? "" : "\n") << std::flush;
  }

  BeeperRenderer renderer_;
  VideoFile& file_;
  std::int64_t expected_;
  SubtitleBurner* burner_;
  std::optional<WavStream>* wav_;
  Written* wavOutput_;
  bool terminal_;
  std::int64_t sent_ = 0;
  std::vector<float> floats_;
  machine::Image frame_;
  ScreenWatch watch_;
};

// One run of the program as the video records it; `observers` watch it.
int RunOnce(const VideoRequest& request, const runtime::RunSettings& settings,
            const std::function<void()>& program,
            std::initializer_list<runtime::Observer*> observers) {
  EmulatedRun run{settings, request.order, request.mouseInstalled};
  run.settings.endWhenStuck = true;
  AutoplaySource autoplay(request.hold, request.passes.value_or(1));
  return RunEmulated(run, {&autoplay}, observers, program);
}

// Rounds to whole seconds before splitting, so 59.6 gives 1:00 and not 0:60.
std::string Minutes(double seconds) {
  char text[32];
  const long s = std::lround(seconds);
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

// The cues up to `end`, the last cut there.
std::vector<Cue> CutAt(std::vector<Cue> cues, double end) {
  // With an end of 10, a cue from 8 to 12 becomes 8 to 10, and one that starts at 10 is dropped.
  std::erase_if(cues, [&](const Cue& c) { return c.start >= end; });
  for (Cue& c : cues) c.end = std::min(c.end, end);
  return cues;
}

// Whether the path names something other than a file (a FIFO, a device), which has
// no folder of files for a sidecar.
bool IntoDevice(const fs::path& path) {
  struct stat st {};
  // A path that does not exist yet counts as an ordinary file, and a link is judged by what it
  // points to.
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// The WebVTT file, or why not.
Written WriteCues(const fs::path& path, const std::vector<Cue>& cues, std::string what) {
  Written w{path, std::move(what), {}};
  // Any failure ends up in the result, so one file that cannot be written does not keep the others
  // from being tried.
  try {
    WriteWebVtt(path, cues);
  } catch (const std::exception& e) {
    std::cerr << "qzpresent: " << e.what() << '\n';
    w.failure = e.what();
  }
  return w;
}

std::string Cues(std::size_t n) { return std::to_string(n) + (n == 1 ? " cue" : " cues"); }

}  // namespace

// Only the last extension is replaced: tour.v2.mp4 gives tour.v2.en.vtt.
fs::path SidecarFor(const fs::path& video) {
  fs::path sidecar = video;
  sidecar.replace_extension(".en.vtt");
  return sidecar;
}

// The program is called twice and must behave the same both times, or the cues and the expected
// length would not fit the recorded run.
int RunVideo(const VideoRequest& request, const runtime::RunSettings& settings,
             const std::function<void()>& program) {
  // Asked before the unseen run, so that a wrong name is told at once.
  if (!VideoContainerFor(request.file)) {
    std::cerr << "qzpresent: --video: cannot tell the kind of video from the name "
              << request.file.string() << "; use .mp4, .webm or .mkv\n";
    return runtime::kStatusUsage;
  }
  // The run is computed once unseen: its subtitles go into the file's header, and its
  // length tells the progress. It is the same run, frame for frame, as the one recorded.
  TextCapture texts;
  RunOnce(request, settings, program, {&texts});
  const std::vector<Cue> allCues = SubtitleCues(texts.steps(), texts.end());
  std::vector<SubtitleCue> cues;
  for (const Cue& cue : allCues) cues.push_back({cue.start, cue.end, cue.text});

  VideoSettings video;
  const Size size = PictureAtFactor(request.scale, request.aspect);
  video.width = size.w;
  video.height = size.h;
  std::optional<SubtitleBurner> burner;
  if (request.burnSubtitles) {
    burner.emplace(size.w, size.h, cues);
    // The burner hands over pictures already enlarged; addFrame refuses a frame whose size differs
    // from the source size set here.
    video.sourceWidth = size.w;
    video.sourceHeight = size.h;
  }
  video.frameRate = kFrameRate;
  video.sampleRate = kSampleRate;
  // The burner has been built from the cues by now, so they can be moved; the WebVTT files are
  // made from allCues.
  video.subtitles = std::move(cues);
  video.subtitlesShown = request.subtitlesShown;
  video.title = "QZ観光案内システム";
  const auto started = std::chrono::steady_clock::now();
  std::optional<VideoFile> file;
  try {
    file.emplace(request.file, video);
  } catch (const VideoFileError& e) {
    std::cerr << "qzpresent: " << e.what() << '\n';
    return e.kind() == VideoFileError::Kind::Container ? runtime::kStatusUsage
                                                       : runtime::kStatusFailure;
  }

  std::vector<Written> outputs;
  std::optional<WavStream> wav;
  Written wavOutput;
  if (request.wav) {
    wavOutput.path = *request.wav;
    try {
      // A WAV that cannot be opened leaves the optional empty and the reason in wavOutput; the
      // video is still recorded.
      wav.emplace(*request.wav);
    } catch (const runtime::OutputError& e) {
      std::cerr << "qzpresent: " << e.what() << '\n';
      wavOutput.failure = e.what();
    }
  }
  std::optional<DumpWriter> dumps;
  if (request.dump) dumps.emplace(*request.dump);

  int status = runtime::kStatusOk;
  double length = 0;
  std::string videoLine;
  bool videoWritten = false;
  try {
    // The expected count uses the same tolerance as framesUntil: a run of 2.01 s gives 120.6,
    // hence 121 frames.
    VideoRecorder recorder(*file,
                           static_cast<std::int64_t>(std::ceil(texts.end() * kFrameRate - 1e-9)),
                           request.volume, burner ? &*burner : nullptr, &wav, &wavOutput);
    // An interrupted run also returns here, with a status above 128, so its shorter video is
    // finished like any other.
    status = RunOnce(request, settings, program, {&recorder, dumps ? &*dumps : nullptr});
    file->finish();
    videoWritten = true;
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    length = file->seconds();
    // A size that cannot be read shows as 0.0 MB and does not count as a failure.
    std::error_code ec;
    const auto bytes = fs::file_size(file->path(), ec);
    char line[512];
    std::snprintf(line, sizeof line, "%s: %s, %.1f MB, %s, in %.1f s (%.0f times real time)",
                  file->path().c_str(), Minutes(length).c_str(), ec ? 0.0 : bytes / 1e6,
                  file->encoders().c_str(), took, took > 0 ? length / took : 0.0);
    videoLine = line;
  } catch (const VideoFileError& e) {
    std::cerr << "qzpresent: " << e.what() << '\n';
    status = runtime::kStatusFailure;
  }
  // Taken again outside the try: after a failure it is the length reached so far, and the cues are
  // cut there.
  length = file->seconds();

  if (wav) {
    try {
      wav->finish();
      wavOutput.what = Minutes(static_cast<double>(wav->samples()) / kSampleRate) +
                       " of the video's sound";
    } catch (const runtime::OutputError& e) {
      std::cerr << "qzpresent: " << e.what() << '\n';
      wavOutput.failure = e.what();
    }
  }
  const std::vector<Cue> shown = CutAt(allCues, length);
  // The sidecar goes only beside a finished video, while the file asked for with --subtitles is
  // written even if the video failed.
  if (videoWritten && !IntoDevice(request.file))
    outputs.push_back(WriteCues(SidecarFor(request.file), shown,
                                Cues(shown.size()) + " of English beside the video"));
  if (request.subtitles)
    outputs.push_back(WriteCues(*request.subtitles, shown, Cues(shown.size()) + " of English"));
  if (request.wav) outputs.push_back(wavOutput);
  if (dumps) {
    const int n = dumps->written();
    outputs.push_back({*request.dump,
                       n == 0 ? "no steps" : std::to_string(n) + (n == 1 ? " step" : " steps"),
                       dumps->failure()});
  }

  // What was written, and what was not.
  const bool interrupted = status > 128;
  if (videoWritten) {
    std::cout << "qzpresent: "
              << (interrupted ? "stopped at " + Minutes(length) + " (interrupted): " : "")
              << "wrote " << videoLine << '\n';
  } else {
    std::cout << "qzpresent: failed: " << request.file.string() << '\n';
  }
  for (const Written& w : outputs) {
    if (w.failure.empty()) {
      std::cout << "qzpresent: wrote " << w.path.string() << ": " << w.what << '\n';
    } else {
      std::cout << "qzpresent: failed: " << w.path.string() << '\n';
      // Only a good status is replaced, so an interruption's or an earlier failure's code is kept.
      if (status == runtime::kStatusOk) status = runtime::kStatusFailure;
    }
  }
  return status;
}

}  // namespace qz::frontends
