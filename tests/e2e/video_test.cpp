// --video as a recipient sees it: decoded with FFmpeg's own tools, the streams, the
// length of the run to the frame at a constant 60 frames a second, each step's picture
// at its moment, the title's curtain wipe frame by frame, the closing screen's chimes
// in the sound track, the sound's loudness, the English shown by default, beside the
// video and burnt into the picture on request, the other outputs of the same run, and
// the errors that stop it before it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <numbers>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/shared_values.h"
#include "frontends/common/emulated_host.h"
#include "frontends/export/picture_checks.h"
#include "frontends/sources/autoplay_source.h"
#include "platform/machine/composite.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"
#include "support/test_runtime.h"
#include "support/child_process.h"
#include "support/output_files.h"
#include "support/run_program.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// Both the files and the headless run in this process start here.
constexpr double kStartClock = 10 * 3600;
constexpr double kFrame = 1.0 / 60;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// Frames first, first + 1, ... of the file at a constant 60 a second, numbered from its
// first frame (a picture that stays lasts one frame in the file), each the top `rows`
// of the 640 x 400 screen. Decoded at the file's own 1280 x 800 and brought back to
// the screen's pixels by the mean of each 2 x 2 block: swscale's nearest-neighbour
// halving of 4:2:0 takes each pixel's brightness and its colour from different
// columns, which turns the wipe's single-column stripes into other colours. Each
// frame is picked by its number, not by -ss, which gives the nearest frame (or the
// next, without the fps filter) rather than the one showing at the moment.
std::vector<machine::Image> Frames(const fs::path& video, int first, int count, int rows = 400) {
  const std::string raw =
      Output("ffmpeg -v error -i '" + video.string() + "' -vf \"fps=60,select=between(n\\," +
             std::to_string(first) + "\\," + std::to_string(first + count - 1) +
             "),crop=1280:" + std::to_string(2 * rows) + ":0:0\" -fps_mode passthrough -frames:v " +
             std::to_string(count) + " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
  std::vector<machine::Image> frames;
  const std::size_t size = 1280u * 2 * rows * 3;
  for (std::size_t at = 0; at + size <= raw.size(); at += size) {
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data() + at);
    machine::Image image;
    image.width = 640;
    image.height = rows;
    image.pixels.resize(static_cast<std::size_t>(640 * rows));
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < 640; ++x) {
        int sum[3] = {};
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            for (int c = 0; c < 3; ++c) sum[c] += p[((2 * y + dy) * 1280 + 2 * x + dx) * 3 + c];
        image.pixels[static_cast<std::size_t>(y * 640 + x)] = {
            static_cast<std::uint8_t>((sum[0] + 2) / 4),
            static_cast<std::uint8_t>((sum[1] + 2) / 4),
            static_cast<std::uint8_t>((sum[2] + 2) / 4)};
      }
    }
    frames.push_back(std::move(image));
  }
  return frames;
}

// The picture shown at `seconds` from the first frame.
machine::Image FrameAt(const fs::path& video, double seconds) {
  auto frames = Frames(video, static_cast<int>(std::floor(seconds * 60 + 1e-6)), 1);
  return frames.empty() ? machine::Image{} : std::move(frames[0]);
}

double MeanDifference(const machine::Image& a, const machine::Image& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    sum += std::abs(a.pixels[i].r - b.pixels[i].r) + std::abs(a.pixels[i].g - b.pixels[i].g) +
           std::abs(a.pixels[i].b - b.pixels[i].b);
  return sum / (3.0 * a.pixels.size());
}

// The columns of the title that its curtain has made black: the title is blue all
// over, the curtain black. Judged on the picture's blue alone, half-way between the
// two, so that the codec's ringing between the stripes does not count.
int CurtainColumns(const machine::Image& picture) {
  int columns = 0;
  for (int x = 0; x < picture.width; ++x) {
    int blue = 0;
    for (int y = 0; y < picture.height; ++y) blue += picture.at(x, y).b;
    columns += blue < 119 * picture.height;
  }
  return columns;
}

// The video's run once more in this process, headless, for the moments the file does
// not carry: when the title's curtain drew each of its columns, the picture at one
// moment, and every note the beeper was given. (A script's snap would not do: it is
// taken at the program's next yield after its moment, before what is drawn there.)
class Timeline final : public runtime::Observer {
 public:
  struct Stretch {
    double from;  // on the run's timeline, which the video's first frame starts
    int curtain;  // columns black from then on
  };

  explicit Timeline(double pictureAt = -1) : pictureAt_(pictureAt) {}

  void stepBegun(const runtime::StepInfo& step, const machine::Machine&) override {
    clocks.push_back(step.clock);
  }
  void notePlayed(const machine::Note& note) override { notes.push_back(note); }
  void timePassed(double from, double until, const machine::Machine& machine) override {
    if (clocks.size() != 1) return;  // from the title's prompt to the next step
    const machine::Image screen = machine::Compose(machine);
    machine::Image top = screen;
    top.height = kTopRows;
    top.pixels.resize(static_cast<std::size_t>(640 * kTopRows));
    const int curtain = CurtainColumns(top);
    if (curtain > 0) wipe.push_back({from, curtain});
    // What is drawn at a moment shows from that moment on.
    if (from - 1e-9 <= pictureAt_ && pictureAt_ < until - 1e-9) picture = screen;
  }

  // Above the title's name: background and curtain only.
  static constexpr int kTopRows = 96;

  std::vector<double> clocks;  // of the steps
  std::vector<machine::Note> notes;
  std::vector<Stretch> wipe;  // from its first columns until the next step
  machine::Image picture;     // at pictureAt

 private:
  double pictureAt_;
};

// The settings of the files' runs (below), in this process.
Timeline HeadlessTimeline(double pictureAt = -1) {
  machine::Machine machine;
  frontends::EmulatedHost host;
  runtime::RunSettings settings;
  settings.startDate = {1991, 4, 15};
  settings.startClock = kStartClock;
  settings.endWhenStuck = true;
  settings.environment = test::AssetsEnvironment();
  runtime::Runtime runtime(machine, host, settings);
  frontends::AutoplaySource autoplay(1, 1);
  runtime.addSource(autoplay);
  Timeline timeline(pictureAt);
  runtime.addObserver(timeline);
  runtime.run(program::driver::Start);
  return timeline;
}

// The curtain's columns on screen at `t`, from the headless timeline.
int CurtainAt(const std::vector<Timeline::Stretch>& wipe, double t) {
  int curtain = 0;
  for (const auto& s : wipe)
    if (s.from - 1e-9 <= t) curtain = s.curtain;
  return curtain;
}

// The power of `frequency` in samples [begin, end) at 44.1 kHz (Goertzel), per sample.
double Power(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end,
             double frequency) {
  const double w = 2 * std::cos(2 * std::numbers::pi * frequency / 44100);
  double q1 = 0, q2 = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const double q0 = w * q1 - q2 + samples[i];
    q2 = q1;
    q1 = q0;
  }
  const double n = static_cast<double>(end - begin);
  return (q1 * q1 + q2 * q2 - w * q1 * q2) / (n * n);
}

// The sound track as 44.1 kHz mono, the first sample at the video's first frame. The
// streams' first decoded frames say where each begins: their first packets do not,
// as an AAC or Opus track's first samples are the encoder's delay, which the decoder
// drops.
std::vector<std::int16_t> SoundOnThePicturesTimeline(const fs::path& video) {
  const auto start = [&](const char* stream) {
    return std::stod(Output("ffprobe -v error -select_streams " + std::string(stream) +
                            " -read_intervals %+#4 -show_entries frame=pts_time -of csv=p=0 '" +
                            video.string() + "'"));
  };
  const std::string raw = Output("ffmpeg -v error -i '" + video.string() +
                                 "' -map 0:a -ac 1 -ar 44100 -f s16le - 2>/dev/null");
  std::vector<std::int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  // A track that starts after the picture begins with that much silence; one that
  // starts before loses its head.
  const auto shift = std::lround((start("a:0") - start("v:0")) * 44100);
  if (shift > 0) samples.insert(samples.begin(), static_cast<std::size_t>(shift), 0);
  if (shift < 0)
    samples.erase(samples.begin(), samples.begin() + std::min<long>(-shift, std::ssize(samples)));
  return samples;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Integrated loudness (LUFS) and true peak (dBTP) of the file's sound, as FFmpeg's
// EBU R128 meter reads them.
struct Loudness {
  double integrated = 0, truePeak = 0;
};
Loudness Measured(const fs::path& file) {
  const std::string log = Output("ffmpeg -hide_banner -nostats -i '" + file.string() +
                                 "' -map 0:a -af ebur128=peak=true -f null - 2>&1");
  const auto summary = log.rfind("Summary:");
  Loudness l{NAN, NAN};
  if (summary == std::string::npos) return l;
  const auto value = [&](const char* label) {
    const auto at = log.find(label, summary);
    return at == std::string::npos ? NAN : std::stod(log.substr(at + std::strlen(label)));
  };
  l.integrated = value("I:");
  l.truePeak = value("Peak:");
  return l;
}

class Video : public ::testing::Test {
 protected:
  static inline const std::vector<std::string> kRun = {"--autoplay=1", "--passes=1",
                                                       "--date=1991-04-15", "--time=10:00:00"};
  static test::ProgramRun Record(const std::string& name, std::vector<std::string> more = {}) {
    auto args = kRun;
    args.push_back("--video=" + name);
    args.insert(args.end(), more.begin(), more.end());
    return test::RunProgram({.args = args, .dump = false});
  }
  static void SetUpTestSuite() {
    if (!test::HaveTool("ffmpeg")) return;
    // Each container once; the MP4 with the other outputs of its run, the Matroska
    // file with the English burnt in and the program's dumps beside it.
    // Side by side: each is a process of its own.
    auto mp4 = std::async(std::launch::async, [] {
      return Record("show.mp4", {"--wav=show.wav", "--subtitles=copy.vtt"});
    });
    auto webm = std::async(std::launch::async, [] { return Record("show.webm"); });
    auto mkv = std::async(std::launch::async,
                          [] { return Record("show.mkv", {"--burn-subtitles", "--dump=dump"}); });
    auto timeline = kRun;
    timeline.push_back("--wav=sound.wav");
    reference_ = new test::ProgramRun(test::RunProgram({.args = timeline}));
    headless_ = new Timeline(HeadlessTimeline());
    video_ = new test::ProgramRun(mp4.get());
    webm_ = new test::ProgramRun(webm.get());
    mkv_ = new test::ProgramRun(mkv.get());
  }
  static void TearDownTestSuite() {
    delete video_;
    delete webm_;
    delete mkv_;
    delete reference_;
    delete headless_;
  }
  void SetUp() override {
    if (!test::HaveTool("ffmpeg")) GTEST_SKIP() << "no ffmpeg to decode with";
  }
  static fs::path file() { return video_->dir / "show.mp4"; }
  struct Recorded {
    const test::ProgramRun* run;
    const char* name;
    fs::path path() const { return run->dir / name; }
  };
  static std::vector<Recorded> containers() {
    return {{video_, "show.mp4"}, {webm_, "show.webm"}, {mkv_, "show.mkv"}};
  }
  // The run in this process is the files' run: the same steps at the same moments.
  static ::testing::AssertionResult HeadlessIsTheFilesRun() {
    if (headless_->clocks.size() != reference_->steps.size())
      return ::testing::AssertionFailure() << headless_->clocks.size() << " steps";
    for (std::size_t k = 0; k < headless_->clocks.size(); ++k) {
      if (std::abs(headless_->clocks[k] - reference_->steps[k]["clock"].get<double>()) > 1e-6)
        return ::testing::AssertionFailure() << "step " << k + 1 << " at " << headless_->clocks[k];
    }
    return ::testing::AssertionSuccess();
  }
  static test::ProgramRun* video_;
  static test::ProgramRun* webm_;
  static test::ProgramRun* mkv_;
  static test::ProgramRun* reference_;
  static Timeline* headless_;
};
test::ProgramRun* Video::video_ = nullptr;
test::ProgramRun* Video::webm_ = nullptr;
test::ProgramRun* Video::mkv_ = nullptr;
test::ProgramRun* Video::reference_ = nullptr;
Timeline* Video::headless_ = nullptr;

// Every container: its three streams, the English one shown by default; a frame every
// 1/60 s from the first to the last, as many as the run's timeline holds.
TEST_F(Video, HasItsStreamsAndTheRunsLengthToTheFrame) {
  const auto wav = test::CheckWav(reference_->dir / "sound.wav");
  ASSERT_TRUE(wav.complete) << wav.why;
  const double timeline = wav.samples / 44100.0;
  for (const Recorded& r : containers()) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(r.run->status, 0) << r.run->err;
    EXPECT_NE(r.run->out.find(std::string("qzpresent: wrote ") + r.name + ": 0:"), std::string::npos)
        << r.run->out;
    const std::string streams =
        Output("ffprobe -v error -show_entries stream=codec_type:stream_tags=language:"
               "stream_disposition=default -of compact '" + r.path().string() + "'");
    EXPECT_EQ(Count(streams, "codec_type=video|disposition:default=1"), 1) << streams;
    EXPECT_EQ(Count(streams, "codec_type=audio|disposition:default=1"), 1) << streams;
    EXPECT_EQ(Count(streams, "codec_type=subtitle|disposition:default=1|tag:language=eng"), 1)
        << streams;

    const std::string times = Output("ffprobe -v error -select_streams v -show_entries "
                                     "frame=pts_time -of csv=p=0 '" + r.path().string() + "'");
    std::vector<double> frames;
    for (std::size_t at = 0; at < times.size();) {
      const auto end = times.find('\n', at);
      if (end != at) frames.push_back(std::stod(times.substr(at, end - at)));
      at = end == std::string::npos ? times.size() : end + 1;
    }
    ASSERT_FALSE(frames.empty());
    EXPECT_NEAR(static_cast<double>(frames.size()), timeline * 60, 1.0);
    // Frame n at n/60 s, to the container's tick (Matroska counts milliseconds).
    int off = 0;
    for (std::size_t n = 0; n < frames.size(); ++n)
      off += std::abs(frames[n] - static_cast<double>(n) * kFrame) > 0.0011;
    EXPECT_EQ(off, 0) << "frames off their 1/60 s";
    const std::string rate = Output("ffprobe -v error -select_streams v -show_entries "
                                    "stream=avg_frame_rate -of csv=p=0 '" + r.path().string() + "'");
    EXPECT_EQ(rate, "60/1\n");
  }
}

// The same English in the track, in NAME.en.vtt beside each video, and in --subtitles
// of the same run: as many cues in each, and the summary says so.
TEST_F(Video, TheSidecarBesideEachVideoHoldsTheTracksCues) {
  for (const Recorded& r : containers()) {
    SCOPED_TRACE(r.name);
    const fs::path sidecar = r.path().replace_extension(".en.vtt");
    const std::string vtt = test::ReadWholeFile(sidecar);
    ASSERT_EQ(vtt.rfind("WEBVTT", 0), 0u) << sidecar;
    const int cues = Count(vtt, " --> ");
    EXPECT_GE(cues, static_cast<int>(reference_->steps.size()) - 1);
    const std::string srt = Output("ffmpeg -v error -i '" + r.path().string() +
                                   "' -map 0:s:0 -f srt - 2>/dev/null");
    EXPECT_EQ(Count(srt, " --> "), cues);
    EXPECT_NE(r.run->out.find("wrote " + sidecar.filename().string() + ": " +
                              std::to_string(cues) + " cues"),
              std::string::npos)
        << r.run->out;
  }
  EXPECT_EQ(test::ReadWholeFile(video_->dir / "copy.vtt"),
            test::ReadWholeFile(video_->dir / "show.en.vtt"));
}

// A page shows the English through the sidecar, as browsers show no track from inside
// the file: Chromium loads it as the video's <track> with all its cues, shown.
TEST_F(Video, TheSidecarLoadsAsAPagesTrack) {
  if (!test::HaveTool("chromium")) GTEST_SKIP() << "no chromium";
  const std::string vtt = test::ReadWholeFile(webm_->dir / "show.en.vtt");
  std::ofstream(webm_->dir / "page.html")
      << "<!doctype html><video src='show.webm' muted><track kind=subtitles srclang=en "
         "src='show.en.vtt' default></video><script>const v = document.querySelector('video');"
         "v.querySelector('track').onload = () => { document.title = 'cues ' + "
         "v.textTracks[0].cues.length + ' ' + v.textTracks[0].mode; };</script>";
  const std::string dom = Output(
      "timeout 60 chromium --headless=new --no-sandbox --disable-gpu "
      "--allow-file-access-from-files --virtual-time-budget=5000 --dump-dom 'file://" +
      (webm_->dir / "page.html").string() + "' 2>/dev/null");
  EXPECT_NE(dom.find("<title>cues " + std::to_string(Count(vtt, " --> ")) + " showing</title>"),
            std::string::npos)
      << dom;
}

// Online video's loudness with room for the codecs: the video's sound in each codec,
// the --wav of the video's run and the export's sound.wav, by one mastering gain.
TEST_F(Video, SoundAtBroadcastLoudnessWithHeadroom) {
  auto exportArgs = kRun;
  exportArgs.push_back("--export=export");
  const test::ProgramRun exported = test::RunProgram({.args = exportArgs, .dump = false});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto wav = test::CheckWav(video_->dir / "show.wav");
  ASSERT_TRUE(wav.complete) << wav.why;
  const double length =
      std::stod(Output("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                       file().string() + "'"));
  EXPECT_NEAR(wav.samples / 44100.0, length, 2 * kFrame) << "--wav is the video's sound";
  for (const fs::path& sound : {file(), webm_->dir / "show.webm", mkv_->dir / "show.mkv",
                                video_->dir / "show.wav", exported.dir / "export" / "sound.wav"}) {
    SCOPED_TRACE(sound.filename().string());
    const Loudness l = Measured(sound);
    EXPECT_NEAR(l.integrated, -16.0, 0.7) << "LUFS";
    EXPECT_LE(l.truePeak, -1.0) << "dBTP";
  }
}

// The English drawn into the picture: the frame is the plain one but at the bottom,
// where the cue's text is; the program's own pictures (its dumps) carry none of it.
TEST_F(Video, BurntInEnglishIsInTheVideosPictureAlone) {
  ASSERT_EQ(mkv_->status, 0) << mkv_->err;
  // Half-way through the second cue a step shows.
  const std::string vtt = test::ReadWholeFile(mkv_->dir / "show.en.vtt");
  std::size_t at = vtt.find(" --> ");
  at = vtt.find(" --> ", at + 1);
  ASSERT_NE(at, std::string::npos);
  const auto stamp = [](const std::string& t) {
    return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stod(t.substr(6));
  };
  const double moment = (stamp(vtt.substr(at - 12, 12)) + stamp(vtt.substr(at + 5, 12))) / 2;
  const auto plain = FrameAt(file(), moment);
  const auto burnt = FrameAt(mkv_->dir / "show.mkv", moment);
  ASSERT_EQ(plain.width, 640);
  ASSERT_EQ(burnt.width, 640);
  const auto rows = [](const machine::Image& image, int from, int to) {
    machine::Image part;
    part.width = image.width;
    part.height = to - from;
    part.pixels.assign(image.pixels.begin() + from * image.width, image.pixels.begin() + to * image.width);
    return part;
  };
  // The bottom sixth holds the text; above it the pictures agree but for the codec.
  EXPECT_LT(MeanDifference(rows(plain, 0, 330), rows(burnt, 0, 330)), 2.0);
  EXPECT_GT(MeanDifference(rows(plain, 334, 400), rows(burnt, 334, 400)), 8.0);
  // The run's dumps are its own screens, as without the option.
  for (std::size_t k = 0; k < reference_->steps.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.png", static_cast<int>(k + 1));
    const auto ours = test::ReadPicture(mkv_->dir / "dump" / name);
    const auto theirs = test::ReadPicture(reference_->dir / "dump" / name);
    ASSERT_EQ(ours.pixels.size(), theirs.pixels.size()) << name;
    EXPECT_TRUE(std::equal(ours.pixels.begin(), ours.pixels.end(), theirs.pixels.begin(),
                           [](const machine::Rgb& a, const machine::Rgb& b) {
                             return a.r == b.r && a.g == b.g && a.b == b.b;
                           }))
        << name;
  }
  EXPECT_NE(mkv_->out.find("wrote dump: 29 steps"), std::string::npos) << mkv_->out;
}

TEST_F(Video, EveryStepsPictureAtItsMoment) {
  const auto& steps = reference_->steps;
  ASSERT_EQ(steps.size(), 29u);
  for (std::size_t k = 0; k < steps.size(); k += 4) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    // Half-way through the second that the prompt is held.
    const double at = steps[k]["clock"].get<double>() - kStartClock + 0.5;
    char name[32];
    std::snprintf(name, sizeof name, "%04d.png", static_cast<int>(k + 1));
    const auto dump = test::ReadPicture(reference_->dir / "dump" / name);
    const auto frame = FrameAt(file(), at);
    ASSERT_EQ(frame.width, 640);
    EXPECT_LT(MeanDifference(frame, dump), 4.0);
  }
}

// The title's curtain closes at its own pace: each frame of the wipe shows the columns
// drawn by that frame's moment, none early or late, half of them half-way through its
// time, and the picture there is the headless screen of that moment.
TEST_F(Video, TheCurtainWipeFrameByFrameHalfDoneAtHalfItsTime) {
  ASSERT_TRUE(HeadlessIsTheFilesRun());
  const auto& wipe = headless_->wipe;
  const auto closed = std::find_if(wipe.begin(), wipe.end(),
                                   [](const Timeline::Stretch& s) { return s.curtain == 640; });
  ASSERT_NE(closed, wipe.end()) << "the headless curtain never closed";
  // From its first columns to its last.
  const double begins = wipe.front().from;
  const double ends = closed->from;
  const double middle = (begins + ends) / 2;
  ASSERT_EQ(CurtainAt(wipe, middle), 320) << "the headless wipe itself";
  const double columnsPerFrame = (640 - wipe.front().curtain) / (ends - begins) * kFrame;

  // From the frame before it begins to the last frame before it has closed.
  const int first = static_cast<int>(std::floor(begins * 60 + 1e-6)) - 1;
  const int last = static_cast<int>(std::floor(ends * 60 + 1e-6));
  const auto frames = Frames(file(), first, last - first + 1, Timeline::kTopRows);
  ASSERT_EQ(std::ssize(frames), last - first + 1);
  for (int n = first; n <= last; ++n)
    EXPECT_EQ(CurtainColumns(frames[static_cast<std::size_t>(n - first)]),
              CurtainAt(wipe, n * kFrame))
        << "frame " << n << " at " << n * kFrame << " s";

  // The frame showing at the middle was composed at its own moment, at most a frame
  // before the middle: half done within a frame's worth of columns, and the headless
  // screen of its moment.
  const int shownAtMiddle = static_cast<int>(std::floor(middle * 60 + 1e-6));
  const auto frame = Frames(file(), shownAtMiddle, 1);
  ASSERT_EQ(frame.size(), 1u);
  const auto top = [](machine::Image image) {
    image.height = Timeline::kTopRows;
    image.pixels.resize(static_cast<std::size_t>(640 * Timeline::kTopRows));
    return image;
  };
  EXPECT_NEAR(CurtainColumns(top(frame[0])), 320, columnsPerFrame);
  const Timeline snap = HeadlessTimeline(shownAtMiddle * kFrame);
  ASSERT_EQ(snap.picture.width, 640);
  EXPECT_EQ(CurtainColumns(top(frame[0])), CurtainColumns(top(snap.picture)));
  EXPECT_LT(MeanDifference(frame[0], snap.picture), 4.0);
}

// The closing screen's chime after each row of its pictures, in the sound of both
// containers: 2038 Hz and then 1202 Hz, each for its note's length at the moment the
// headless run played it, and silence wherever no note sounds.
TEST_F(Video, TheClosingScreensChimesSoundAtItsRows) {
  ASSERT_TRUE(HeadlessIsTheFilesRun());
  const auto& notes = headless_->notes;
  std::vector<std::size_t> chimes;  // each pair's first note
  for (std::size_t i = 0; i + 1 < notes.size(); ++i) {
    if (notes[i].frequency == 2038 && notes[i + 1].frequency == 1202 &&
        std::abs(notes[i + 1].start - notes[i].start - notes[i].duration) < 1e-9)
      chimes.push_back(i);
  }
  ASSERT_EQ(chimes.size(), std::size_t{program::shared::kTrainRows + program::shared::kLogoRows});
  const auto at = [](double seconds) {
    return static_cast<std::size_t>(std::max(0L, std::lround(seconds * 44100)));
  };

  // The WebM's sound (Opus, with its own encoder delay) beside the MP4's (AAC).
  for (const Recorded& r : {Recorded{video_, "show.mp4"}, Recorded{webm_, "show.webm"}}) {
    const test::ProgramRun* run = r.run;
    const char* name = r.name;
    SCOPED_TRACE(name);
    ASSERT_EQ(run->status, 0) << run->err;
    const auto sound = SoundOnThePicturesTimeline(run->dir / name);
    ASSERT_GE(sound.size(), at(notes.back().start + notes.back().duration));

    // The encoders' delay (AAC's priming, Opus's pre-skip) is the containers' to take
    // out. What is left, found once from the first chime's onset (which includes the
    // note's own fade-in, about 1 ms), stays far under a frame, so that the sound keeps
    // to the picture; every later note is looked for that much off its moment.
    const machine::Note& opening = notes[chimes[0]];
    int peak = 0;
    for (std::size_t i = at(opening.start); i < at(opening.start + opening.duration); ++i)
      peak = std::max(peak, std::abs(int{sound[i]}));
    // The mastered level: full scale less the mastering gain, about -13 dB.
    ASSERT_GT(peak, 4000) << "no chime where the first one belongs";
    std::size_t onset = at(opening.start - 0.05);
    while (onset < at(opening.start + 0.05) && std::abs(int{sound[onset]}) < peak / 2) ++onset;
    const double offset = static_cast<double>(onset) / 44100 - opening.start;
    EXPECT_LT(std::abs(offset), 0.003) << "the sound is " << offset * 1000 << " ms off";

    // Each note over its length, but for the fades and the codec's spread at its ends.
    for (const std::size_t c : chimes) {
      for (const machine::Note& note : {notes[c], notes[c + 1]}) {
        const std::size_t begin = at(note.start + offset + 0.01);
        const std::size_t end = at(note.start + note.duration + offset - 0.01);
        const double other = note.frequency == 2038 ? 1202 : 2038;
        const double power = Power(sound, begin, end, note.frequency);
        for (const double f : {note.frequency * 0.85, note.frequency * 1.15, other}) {
          EXPECT_GT(power, 100 * Power(sound, begin, end, f))
              << note.frequency << " Hz at " << note.start << " s against " << f << " Hz";
        }
      }
    }

    // Between the notes, and from the last to the end: nothing but the codec's noise.
    const auto expectQuiet = [&](double from, double until) {
      const std::size_t begin = at(from + 0.01);
      const std::size_t end = std::min(at(until - 0.01), sound.size());
      if (end <= begin) return;
      double energy = 0;
      for (std::size_t i = begin; i < end; ++i) energy += static_cast<double>(sound[i]) * sound[i];
      EXPECT_LT(std::sqrt(energy / static_cast<double>(end - begin)), peak / 100.0)
          << "sound from " << from << " to " << until << " s, where no note plays";
    };
    double quietSince = 0;
    for (const machine::Note& note : notes) {
      expectQuiet(quietSince, note.start + offset);
      quietSince = std::max(quietSince, note.start + note.duration + offset);
    }
    expectQuiet(quietSince, static_cast<double>(sound.size()) / 44100);
  }
}

TEST_F(Video, SubtitlesSayEachStepInEnglishAtItsMoment) {
  const std::string srt =
      Output("ffmpeg -v error -i '" + file().string() + "' -map 0:s:0 -f srt - 2>/dev/null");
  EXPECT_NE(srt.find("Current Problems"), std::string::npos) << srt.substr(0, 400);
  EXPECT_NE(srt.find("Improvement Plan"), std::string::npos);
  // The step that brings the first slide's heading begins its cue.
  const double at = reference_->steps[2]["clock"].get<double>() - kStartClock;
  const int s = static_cast<int>(at);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "00:00:%02d,", s);
  EXPECT_NE(srt.find(stamp), std::string::npos) << "no cue begins at " << at << " s";
}

// FFmpeg's libraries load only with the video's own program: the window's first
// picture never waits for them.
TEST(VideoProgram, OnlyItLinksFfmpeg) {
  if (!test::HaveTool("readelf")) GTEST_SKIP() << "no readelf";
  const fs::path exe = QZ_EXE;
  const auto needed = [](const fs::path& program) {
    return Output("readelf -d '" + program.string() + "' 2>/dev/null | grep NEEDED");
  };
  const std::string window = needed(exe);
  ASSERT_NE(window.find("NEEDED"), std::string::npos) << "readelf read nothing";
  for (const char* lib : {"libavformat", "libavcodec", "libavutil", "libswscale", "libswresample"})
    EXPECT_EQ(window.find(lib), std::string::npos) << lib << " in qzpresent:\n" << window;
  EXPECT_NE(needed(exe.parent_path() / "qzpresent-video").find("libavformat"), std::string::npos);
}

TEST(VideoErrors, ANameOrPlaceItCannotUseStopsItBeforeItStarts) {
  const fs::path folder = fs::path(::testing::TempDir()) / "qz-video-folder.mp4";
  fs::create_directories(folder);
  const struct {
    std::string target;
    std::vector<std::string> more;
    int status;
    const char* says;
  } cases[] = {
      {"show.avi", {}, 2, ".mp4, .webm or .mkv"},
      {"show", {}, 2, ".mp4, .webm or .mkv"},
      // No folder can be made in a device's place.
      {"/dev/null/folder/show.mp4", {}, 1, "show.mp4"},
      {folder.string(), {}, 1, "qz-video-folder.mp4"},
      // A run of its own, which the video's run cannot be too: refused, not left out.
      {"show.mp4", {"--export=pictures"}, 2, "--video and --export cannot go together"},
      {"show.mp4", {"--presenter", "--dump=dump"}, 2, "--video and --presenter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::vector<std::string> args = {"--video=" + c.target, "--autoplay=0"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const auto run = test::RunProgram({.args = args, .dump = false});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("frame "), std::string::npos) << "it began to encode";
    EXPECT_FALSE(fs::exists(run.dir / "show.mp4"));
    EXPECT_FALSE(fs::exists(run.dir / "pictures"));
  }
}

}  // namespace
}  // namespace qz
