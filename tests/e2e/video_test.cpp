// --video as a recipient sees it: decoded with FFmpeg's own tools, the streams, the
// length of the run to the frame, each step's picture at its moment, the English
// subtitles, and the errors that stop it before it starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "frontends/export/picture_checks.h"
#include "support/output_files.h"
#include "support/run_program.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// The picture shown at `seconds`, as 640 x 400 (every other pixel of the 1280 x 800).
// A picture that stays lasts one frame of the file: at a constant 60 frames a second
// first, so that the one showing at the moment is found.
platform::Image FrameAt(const fs::path& video, double seconds) {
  const std::string raw = Output("ffmpeg -v error -i '" + video.string() +
                                 "' -vf fps=60,scale=640:400:flags=neighbor -ss " +
                                 std::to_string(seconds) +
                                 " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
  platform::Image image;
  if (raw.size() != 640u * 400u * 3u) return image;
  image.width = 640;
  image.height = 400;
  image.pixels.resize(640 * 400);
  std::memcpy(image.pixels.data(), raw.data(), raw.size());
  return image;
}

double MeanDifference(const platform::Image& a, const platform::Image& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    sum += std::abs(a.pixels[i].r - b.pixels[i].r) + std::abs(a.pixels[i].g - b.pixels[i].g) +
           std::abs(a.pixels[i].b - b.pixels[i].b);
  return sum / (3.0 * a.pixels.size());
}

class Video : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!test::HaveTool("ffmpeg")) return;
    const std::vector<std::string> run = {"--autoplay=1", "--passes=1", "--time=10:00:00"};
    auto args = run;
    args.push_back("--video=show.mp4");
    video_ = new test::ProgramRun(test::RunProgram({.args = args, .dump = false}));
    auto timeline = run;
    timeline.push_back("--wav=sound.wav");
    reference_ = new test::ProgramRun(test::RunProgram({.args = timeline}));
  }
  static void TearDownTestSuite() {
    delete video_;
    delete reference_;
  }
  void SetUp() override {
    if (!test::HaveTool("ffmpeg")) GTEST_SKIP() << "no ffmpeg to decode with";
  }
  static fs::path file() { return video_->dir / "show.mp4"; }
  static test::ProgramRun* video_;
  static test::ProgramRun* reference_;
};
test::ProgramRun* Video::video_ = nullptr;
test::ProgramRun* Video::reference_ = nullptr;

TEST_F(Video, HasItsStreamsAndTheRunsLengthToTheFrame) {
  ASSERT_EQ(video_->status, 0) << video_->err;
  EXPECT_NE(video_->out.find("qzpresent: wrote"), std::string::npos) << video_->out;
  const std::string streams = Output("ffprobe -v error -show_entries "
                                     "stream=codec_name:stream_tags=language:stream_disposition="
                                     "default -of compact '" + file().string() + "'");
  EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
  EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
  EXPECT_NE(streams.find("codec_name=mov_text|disposition:default=0|tag:language=eng"),
            std::string::npos)
      << streams;
  // The same run headless: its sound lasts as long as its timeline.
  const auto wav = test::CheckWav(reference_->dir / "sound.wav");
  ASSERT_TRUE(wav.complete) << wav.why;
  const double timeline = wav.samples / 44100.0;
  const double duration = std::stod(Output("ffprobe -v error -show_entries stream=duration "
                                           "-select_streams v -of csv=p=0 '" +
                                           file().string() + "'"));
  EXPECT_NEAR(duration, std::ceil(timeline * 60 - 1e-6) / 60, 1.5 / 60);
}

TEST_F(Video, EveryStepsPictureAtItsMoment) {
  const auto& steps = reference_->steps;
  ASSERT_EQ(steps.size(), 29u);
  for (std::size_t k = 0; k < steps.size(); k += 4) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    // Half-way through the second that the prompt is held.
    const double at = steps[k]["clock"].get<double>() - 10 * 3600 + 0.5;
    char name[32];
    std::snprintf(name, sizeof name, "%04d.png", static_cast<int>(k + 1));
    const auto dump = test::ReadPicture(reference_->dir / "dump" / name);
    const auto frame = FrameAt(file(), at);
    ASSERT_EQ(frame.width, 640);
    EXPECT_LT(MeanDifference(frame, dump), 4.0);
  }
}

TEST_F(Video, SubtitlesSayEachStepInEnglishAtItsMoment) {
  const std::string srt =
      Output("ffmpeg -v error -i '" + file().string() + "' -map 0:s:0 -f srt - 2>/dev/null");
  EXPECT_NE(srt.find("Current Problems"), std::string::npos) << srt.substr(0, 400);
  EXPECT_NE(srt.find("Improvement Plan"), std::string::npos);
  // The step that brings the first slide's heading begins its cue.
  const double at = reference_->steps[2]["clock"].get<double>() - 10 * 3600;
  const int s = static_cast<int>(at);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "00:00:%02d,", s);
  EXPECT_NE(srt.find(stamp), std::string::npos) << "no cue begins at " << at << " s";
}

TEST(VideoErrors, ANameOrPlaceItCannotUseStopsItBeforeItStarts) {
  const fs::path folder = fs::path(::testing::TempDir()) / "qz-video-folder.mp4";
  fs::create_directories(folder);
  const struct {
    std::string target;
    int status;
    const char* says;
  } cases[] = {
      {"show.avi", 2, ".mp4, .webm or .mkv"},
      {"show", 2, ".mp4, .webm or .mkv"},
      {"/nonexistent/folder/show.mp4", 1, "show.mp4"},
      {folder.string(), 1, "qz-video-folder.mp4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto run =
        test::RunProgram({.args = {"--video=" + c.target, "--autoplay=0"}, .dump = false});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("frame "), std::string::npos) << "it began to encode";
  }
}

}  // namespace
}  // namespace qz
