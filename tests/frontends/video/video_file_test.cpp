// The video files decoded back through FFmpeg's libraries: the streams and their tags,
// the frames at their moments and the length to the frame, the pictures within the
// codec's error, a tone at its moment, the subtitles' times and texts; and the errors,
// which leave no file posing as complete.
#include "frontends/video/video_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace qz::frontends {
namespace {
namespace fs = std::filesystem;

constexpr int kW = 640;
constexpr int kH = 400;
// 44100 / 60 is exactly 735, so each frame takes a whole number of samples.
constexpr int kRate = 44100;

// A fresh folder per test, removed after.
struct Folder {
  fs::path dir;
  Folder() {
    // The test's own name is part of the folder's, so a Folder has to be made while a test is
    // running; outside one, gtest gives a null pointer here.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      // Parameterized tests have slashes in their names, as in "VideoFile/Containers", which would
      // otherwise become nested folders.
      if (c == '/') c = '_';
    }
    dir =
        fs::temp_directory_path() / ("video_file_test-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() {
    std::error_code ignored;
    // With an error_code the removal does not throw for a file system error, which in a destructor
    // would end the process.
    fs::remove_all(dir, ignored);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before tests compare them.
    std::sort(out.begin(), out.end());
    return out;
  }
};

using Rgb = std::array<std::uint8_t, 3>;

// The 16 colours of the default palette: 4 bits a component shown as n * 17.
Rgb PaletteColour(int i) {
  const int level = i == 8 ? 7 : (i & 8 ? 10 : 15);
  // Colour 8 has none of the three colour bits and would come out black like colour 0, so it gets
  // its grey here: 7 * 17 = 119.
  if (i == 8) return {119, 119, 119};
  // Bits 4, 2 and 1 switch red, green and blue on, and bit 8 lowers the level: colour 1 is {0, 0,
  // 255}, colour 9 is {0, 0, 170}.
  const auto c = [&](int bit) { return static_cast<std::uint8_t>(i & bit ? level * 17 : 0); };
  return {c(4), c(2), c(1)};
}

// Flat areas as a slide has them: a 4 x 4 grid of the 16 colours, and a white bar
// that moves with the frame number (frames 30-59 repeat frame 30).
std::vector<std::uint8_t> SourceFrame(int n) {
  // The repeats give the sample half a second of still picture between moving parts.
  if (n >= 30 && n < 60) n = 30;
  std::vector<std::uint8_t> rgb(kW * kH * 3);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Cells are 160 x 100 pixels: x = 500, y = 250 is column 3 of row 2, so colour 11.
      Rgb c = PaletteColour((y / 100) * 4 + x / 160);
      // The bar moves 8 pixels a frame and starts again at the left after 80 frames. It is cut at
      // the right edge rather than wrapped: in frame 79 it begins at 632 and shows 8 pixels.
      if (y >= 180 && y < 220 && x >= (n * 8) % kW && x < (n * 8) % kW + 40) c = {255, 255, 255};
      std::copy(c.begin(), c.end(), rgb.begin() + (y * kW + x) * 3);
    }
  }
  return rgb;
}

// The source at w x h, by nearest neighbour from the pixels' centres.
std::vector<std::uint8_t> Scaled(const std::vector<std::uint8_t>& src, int w, int h) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y) {
    // Integer division picks the source row. At 800 rows each one is used twice; at 960 they are
    // used three times and twice in turn: rows 0-2 take source row 0, rows 3 and 4 take row 1.
    const int sy = y * kH / h;
    for (int x = 0; x < w; ++x) {
      const int sx = x * kW / w;
      std::copy_n(src.begin() + (sy * kW + sx) * 3, 3, out.begin() + (y * w + x) * 3);
    }
  }
  return out;
}

// The second picture is read at the first one's indices, so it must be at least as long, and the
// first must not be empty, or the mean is 0 / 0.
double MeanAbsoluteDifference(const std::vector<std::uint8_t>& a,
                              const std::vector<std::uint8_t>& b) {
  double sum = 0;
  // The bytes are widened to int so that a difference below zero keeps its size.
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / static_cast<double>(a.size());
}

// A square wave, as the beeper makes.
std::vector<float> Tone(double frequency, double seconds) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The phase is worked out from the sample's index each time, so no rounding error adds up. At
    // 2038 Hz a period is about 21.6 samples, not a whole number, and the halves vary by a sample.
    out[i] = std::fmod(static_cast<double>(i) * frequency / kRate, 1.0) < 0.5 ? 0.4f : -0.4f;
  }
  return out;
}

// Power of one frequency over samples [from, from + count), by Goertzel's recurrence,
// per sample squared so that windows of any length compare.
double Goertzel(const std::vector<float>& x, int rate, double frequency, std::size_t from,
                std::size_t count) {
  const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
  double s1 = 0, s2 = 0;
  // The loop stops at the end of the sound while the division below still uses the full count, so
  // a window reaching past the end reads as if silence followed.
  for (std::size_t i = from; i < from + count && i < x.size(); ++i) {
    const double s = x[i] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  // A sine of amplitude A gives about A * A / 4 whatever the window's length. The count must not
  // be zero.
  return power / (static_cast<double>(count) * static_cast<double>(count));
}

struct StreamInfo {
  AVMediaType type;
  std::string codec;
  std::string language;
  bool isDefault;
  // It is -1 where the container gives no duration.
  double seconds;  // the stream's duration
};

struct Decoded {
  std::string format;
  std::vector<StreamInfo> streams;
  std::vector<std::int64_t> framePts;   // in frames of 1/60 s
  double worstFrameTime = 0;            // the largest distance of a frame from its 1/60 s
  std::vector<std::int64_t> keyframes;  // in frames of 1/60 s
  double videoEnd = 0;                  // seconds: where the last frame stops showing
  int width = 0, height = 0;
  std::vector<float> audio;  // from time 0
  int audioRate = 0;
  std::vector<SubtitleCue> cues;
};

// The library's freeing calls take the address of a pointer and set it to null; here that is the
// deleter's own parameter, so the unique_ptr is not touched.
struct InputDeleter {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};

// Decodes every stream; each picture goes to onFrame as packed RGB at its size.
Decoded Decode(const fs::path& path,
               const std::function<void(std::int64_t, const std::vector<std::uint8_t>&)>& onFrame) {
  // Each stream gets a decoder at the stream's own index, so a packet's stream_index finds both.
  // Packets are read in file order, frames are collected after each one, and at the end the
  // decoders are drained. A file that cannot be opened records a failure and gives back an empty
  // result, which is why callers assert on sizes before they index.
  Decoded out;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return out;
  }
  // Ownership is taken after the open has succeeded: on failure avformat_open_input has already
  // freed the context.
  std::unique_ptr<AVFormatContext, InputDeleter> input(raw);
  EXPECT_GE(avformat_find_stream_info(raw, nullptr), 0);
  out.format = raw->iformat->name;
  std::vector<std::unique_ptr<AVCodecContext, CodecDeleter>> decoders;
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVStream* s = raw->streams[i];
    const AVDictionaryEntry* lang = av_dict_get(s->metadata, "language", nullptr, 0);
    out.streams.push_back({s->codecpar->codec_type, avcodec_get_name(s->codecpar->codec_id),
                           lang ? lang->value : "", (s->disposition & AV_DISPOSITION_DEFAULT) != 0,
                           s->duration > 0 ? s->duration * av_q2d(s->time_base) : -1});
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, CodecDeleter> ctx(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(ctx.get(), s->codecpar);
    // This gives the decoder the unit of the packets' timestamps, which the codec parameters do
    // not hold.
    ctx->pkt_timebase = s->time_base;
    EXPECT_GE(avcodec_open2(ctx.get(), codec, nullptr), 0) << avcodec_get_name(codec->id);
    decoders.push_back(std::move(ctx));
  }
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* sws = nullptr;
  std::vector<std::uint8_t> rgb;
  const auto receive = [&](unsigned index) {
    AVCodecContext* ctx = decoders[index].get();
    const AVStream* s = raw->streams[index];
    // One packet may yield no frame or several. The loop ends at any negative result, be it a wish
    // for more input or the end of the stream.
    while (avcodec_receive_frame(ctx, frame) >= 0) {
      const double t = static_cast<double>(frame->best_effort_timestamp) * av_q2d(s->time_base);
      if (ctx->codec_type == AVMEDIA_TYPE_VIDEO) {
        out.width = frame->width;
        out.height = frame->height;
        // The time is rounded to the nearest frame and the distance kept apart: 0.5004 s is frame
        // 30 with 0.0004 s to spare, so a test can check both the number and the precision.
        const std::int64_t n = std::llround(t * 60);
        out.framePts.push_back(n);
        out.worstFrameTime = std::max(out.worstFrameTime, std::abs(t - n / 60.0));
        // The context is reused while size and format stay the same, and it is freed once after
        // the drain.
        sws = sws_getCachedContext(
            sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
            frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        // The conversion follows the matrix the frame is tagged with. With the default for all, a
        // BT.709 picture would come back with shifted colours and fail the comparison with the
        // source.
        const int* coefficients = sws_getCoefficients(
            frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
        // The source range comes from the frame and the RGB side is full range. Brightness 0 and 1
        // << 16, which is 1.0 in 16.16 fixed point, for contrast and saturation leave the picture
        // as it is.
        sws_setColorspaceDetails(sws, coefficients, frame->color_range == AVCOL_RANGE_JPEG,
                                 coefficients, 1, 0, 1 << 16, 1 << 16);
        rgb.resize(static_cast<std::size_t>(frame->width * frame->height * 3));
        std::uint8_t* dst[] = {rgb.data()};
        // Rows are packed without padding, as in SourceFrame, so both can be compared byte by
        // byte.
        const int stride[] = {frame->width * 3};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
        onFrame(n, rgb);
      } else if (ctx->codec_type == AVMEDIA_TYPE_AUDIO) {
        out.audioRate = frame->sample_rate;
        // Sound is placed by its timestamp rather than appended, so a gap stays as zeros and a
        // delay shows as one. A frame that begins before time 0 is put at 0, and frames that
        // overlap it later write over it.
        const auto at = static_cast<std::size_t>(
            std::max<std::int64_t>(0, std::llround(t * frame->sample_rate)));
        if (out.audio.size() < at + frame->nb_samples) out.audio.resize(at + frame->nb_samples);
        EXPECT_EQ(frame->format, AV_SAMPLE_FMT_FLTP) << "decoded sample format";
        // The samples are planar floats, one plane a channel, and just the first channel is kept.
        const auto* samples = reinterpret_cast<const float*>(frame->extended_data[0]);
        std::copy_n(samples, frame->nb_samples, out.audio.begin() + static_cast<long>(at));
      }
    }
  };
  while (av_read_frame(raw, packet) >= 0) {
    const auto index = static_cast<unsigned>(packet->stream_index);
    AVCodecContext* ctx = decoders[index].get();
    if (ctx->codec_type == AVMEDIA_TYPE_SUBTITLE) {
      AVSubtitle sub{};
      int got = 0;
      EXPECT_GE(avcodec_decode_subtitle2(ctx, &sub, &got, packet), 0);
      // Empty texts are passed over: MP4 text tracks fill the time between cues with empty
      // samples, which are no cues of their own.
      if (got && sub.num_rects > 0 && sub.rects[0]->ass && *sub.rects[0]->ass) {
        // "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text"
        std::string text = sub.rects[0]->ass;
        // Eight fields are cut off from the front, each with its comma. Commas after those belong
        // to the text, like the one in the third sample cue, and stay.
        for (int commas = 0; commas < 8; ++commas) text.erase(0, text.find(',') + 1);
        // ASS writes a line break as a backslash and N. Other backslashes are left alone, as in
        // the sample's "A:\QZ".
        for (std::size_t at; (at = text.find("\\N")) != std::string::npos;) {
          text.replace(at, 2, "\n");
        }
        const double tb = av_q2d(raw->streams[index]->time_base);
        // The times are the packet's, in the stream's time base, so they show what the container
        // stores.
        out.cues.push_back({static_cast<double>(packet->pts) * tb,
                            static_cast<double>(packet->pts + packet->duration) * tb, text});
      }
      if (got) avsubtitle_free(&sub);
    } else {
      if (ctx->codec_type == AVMEDIA_TYPE_VIDEO) {
        const double tb = av_q2d(raw->streams[index]->time_base);
        // Packets come in decoding order, which may differ from the order shown, so the latest end
        // is kept rather than the last one read.
        out.videoEnd =
            std::max(out.videoEnd, static_cast<double>(packet->pts + packet->duration) * tb);
        if (packet->flags & AV_PKT_FLAG_KEY) {
          out.keyframes.push_back(std::llround(static_cast<double>(packet->pts) * tb * 60));
        }
      }
      EXPECT_GE(avcodec_send_packet(ctx, packet), 0);
      receive(index);
    }
    av_packet_unref(packet);
  }
  for (unsigned i = 0; i < decoders.size(); ++i) {
    // Subtitles went through their own decoding call above and have no frames to receive.
    if (decoders[i]->codec_type == AVMEDIA_TYPE_SUBTITLE) continue;
    // A null packet tells the decoder that no more input follows, so it gives out the frames it
    // still holds back. Without this the last pictures or the end of the sound could be missing.
    avcodec_send_packet(decoders[i].get(), nullptr);
    receive(i);
  }
  sws_freeContext(sws);
  av_packet_free(&packet);
  av_frame_free(&frame);
  return out;
}

// The texts hold what a subtitle format could take for its own syntax: angle brackets, an
// ampersand, a comma, a backslash and a line break, besides text that is not ASCII. The cues are
// in time order with gaps between them.
const std::vector<SubtitleCue> kCues = {
    {0.25, 0.75, "観光案内システム"},
    {0.8, 1.2, "A sightseeing guidance system\nfor railway stations"},
    {1.3, 1.45, "Fares & times <in yen>, A:\\QZ"},
};

constexpr int kFrames = 90;  // 1.5 s
// The tone lies from 0.5 to 0.7 s, with silence on both sides, so its beginning and its end can
// both be found.
constexpr double kToneStart = 0.5;
constexpr double kToneSeconds = 0.2;

VideoSettings Sample() {
  VideoSettings s;
  s.subtitles = kCues;
  s.title = "QZ";
  return s;
}

// kFrames frames, silence but for a 2038 Hz tone from kToneStart, handed in by the
// frame as the runtime does (735 samples each), the first half as integers.
void WriteSample(const fs::path& path, VideoSettings settings) {
  VideoFile video(path, std::move(settings));
  std::vector<float> sound(static_cast<std::size_t>(kFrames * kRate / 60));
  const std::vector<float> tone = Tone(2038, kToneSeconds);
  // The tone starts at sample 22050 and has 8820 samples, which ends well within the 66150 of the
  // whole sound.
  std::copy(tone.begin(), tone.end(), sound.begin() + static_cast<long>(kToneStart * kRate));
  const std::size_t perFrame = kRate / 60;
  for (int n = 0; n < kFrames; ++n) {
    video.addFrame(SourceFrame(n));
    // The span looks into the sound without copying: frame 2, for one, gets samples 1470 to 2204.
    const std::span<const float> chunk(sound.data() + n * perFrame, perFrame);
    // The integer and the float form meet in one file, changing at frame 45, which is 0.75 s, so
    // the change must not shift the sound.
    if (n < kFrames / 2) {
      std::vector<std::int16_t> ints(chunk.size());
      for (std::size_t i = 0; i < ints.size(); ++i) {
        // Full scale is 32767, so 0.4 becomes 13107.
        ints[i] = static_cast<std::int16_t>(std::lround(chunk[i] * 32767));
      }
      video.addAudio(ints);
    } else {
      video.addAudio(chunk);
    }
  }
  // Without this call no file would be there for the tests to open.
  video.finish();
}

struct ContainerCase {
  const char* extension;
  const char* video;
  const char* audio;
  const char* subtitle;
};

// gtest finds this by the argument's type and prints the extension in its messages instead of the
// struct's bytes.
void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.extension; }

class Containers : public ::testing::TestWithParam<ContainerCase> {
 protected:
  // The fixture is built anew for each test and parameter, and the folder goes with it.
  Folder folder;
  fs::path path() const { return folder.dir / (std::string("show") + GetParam().extension); }
};

// The capitals in ".MKV" check that the container is found whatever the extension's case. The
// generator drops the dot, since test names may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(VideoFile, Containers,
                         ::testing::Values(ContainerCase{".mp4", "h264", "aac", "mov_text"},
                                           ContainerCase{".webm", "vp9", "opus", "webvtt"},
                                           ContainerCase{".MKV", "h264", "opus", "webvtt"}),
                         [](const auto& info) { return std::string(info.param.extension + 1); });

// The English track is the one shown unless the settings keep it off; every frame is
// in the file, at a constant rate, still ones too.
TEST_P(Containers, StreamsAreTaggedAndLastTheFramesGiven) {
  // The second round writes over the file of the first, and the folder must hold that single name
  // both times, so no temporary stays beside it.
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "subtitles shown" : "subtitles off");
    VideoSettings settings = Sample();
    settings.subtitlesShown = shown;
    WriteSample(path(), settings);
    EXPECT_EQ(folder.names(), std::vector<std::string>{path().filename().string()});
    const Decoded d = Decode(path(), [](auto, const auto&) {});
    ASSERT_EQ(d.streams.size(), 3u);
    EXPECT_EQ(d.streams[0].type, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(d.streams[0].codec, GetParam().video);
    EXPECT_TRUE(d.streams[0].isDefault);
    EXPECT_EQ(d.streams[1].type, AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(d.streams[1].codec, GetParam().audio);
    EXPECT_TRUE(d.streams[1].isDefault);
    EXPECT_EQ(d.streams[2].type, AVMEDIA_TYPE_SUBTITLE);
    EXPECT_EQ(d.streams[2].codec, GetParam().subtitle);
    EXPECT_EQ(d.streams[2].language, "eng");
    EXPECT_EQ(d.streams[2].isDefault, shown);

    // Frames 30-59 are alike and must still come out one by one, as 0 to 89 without gaps or
    // repeats.
    std::vector<std::int64_t> expected(kFrames);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(d.framePts, expected);
    EXPECT_LT(d.worstFrameTime, 0.001) << "frames off their moments";
    EXPECT_NEAR(d.videoEnd, kFrames / 60.0, 0.001) << "the last frame lasts its 1/60 s";
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 800);
    // The sound lasts as long as the picture, to within one encoder frame.
    EXPECT_NEAR(static_cast<double>(d.audio.size()) / d.audioRate, kFrames / 60.0, 0.025);
  }
}

TEST_P(Containers, FramesMatchTheScaledScreen) {
  WriteSample(path(), Sample());
  int seen = 0;
  Decode(path(), [&](std::int64_t n, const std::vector<std::uint8_t>& rgb) {
    // The source frame is chosen by the decoded time, so a picture shown at the wrong moment is
    // compared with a different one.
    const std::vector<std::uint8_t> expected = Scaled(SourceFrame(static_cast<int>(n)), 1280, 800);
    EXPECT_LT(MeanAbsoluteDifference(rgb, expected), 3.0) << "frame " << n;
    // Each flat area keeps its colour in the middle.
    for (int i = 0; i < 16; ++i) {
      // The point is at the middle of the cell's width but 40 rows below its top: rows 40, 240,
      // 440 and 640 miss the white bar, which covers rows 360-439 at this size.
      const int x = (i % 4) * 320 + 160, y = (i / 4) * 200 + 40;
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(rgb[(y * 1280 + x) * 3 + c], PaletteColour(i)[c], 6)
            << "frame " << n << " colour " << i << " component " << c;
      }
    }
    ++seen;
  });
  // The checks above run inside the callback, so with no frames decoded they would all pass
  // unseen; the count prevents that.
  EXPECT_EQ(seen, kFrames);
}

TEST_P(Containers, ToneSoundsAtItsMoment) {
  WriteSample(path(), Sample());
  const Decoded d = Decode(path(), [](auto, const auto&) {});
  ASSERT_GT(d.audioRate, 0);
  // Positions use the decoded rate, which may differ from the rate written: Opus decodes at 48000,
  // where 5 ms are 240 samples.
  const auto at = [&](double seconds) { return static_cast<std::size_t>(seconds * d.audioRate); };
  const std::size_t window = at(0.005);
  // Measured from 0.55 to 0.65 s, clear of both ends of the tone, as the level the other windows
  // are held against.
  const double steady = Goertzel(d.audio, d.audioRate, 2038, at(kToneStart + 0.05), at(0.1));
  // 1202 Hz is no multiple of the tone's frequency, so a square wave's overtones do not land on
  // it.
  EXPECT_GT(steady, 50 * Goertzel(d.audio, d.audioRate, 1202, at(kToneStart + 0.05), at(0.1)))
      << "the tone is 2038 Hz";
  EXPECT_GT(steady, 1000 * Goertzel(d.audio, d.audioRate, 2038, at(1.0), at(0.1)))
      << "silence after it";
  // The first and last 5 ms windows that carry the tone: where it was put, within 10 ms.
  double first = -1, last = -1;
  for (std::size_t i = 0; i + window < d.audio.size(); i += window) {
    // A window half filled with the tone has half the amplitude and so a quarter of the power,
    // which puts the threshold where the tone covers about half of the window.
    if (Goertzel(d.audio, d.audioRate, 2038, i, window) > steady / 4) {
      const double t = static_cast<double>(i) / d.audioRate;
      if (first < 0) first = t;
      last = t + 0.005;
    }
  }
  // If no window passed, both are still -1 and these checks fail.
  EXPECT_NEAR(first, kToneStart, 0.01);
  EXPECT_NEAR(last, kToneStart + kToneSeconds, 0.01);
}

TEST_P(Containers, SubtitlesKeepTimesAndText) {
  VideoSettings settings = Sample();
  // Given out of order, and the last overlapping the one before: the track is in time
  // order, one cue at a time.
  std::swap(settings.subtitles[0], settings.subtitles[2]);
  settings.subtitles.push_back({1.4, 1.48, "終わり"});
  std::vector<SubtitleCue> expected = kCues;
  // The third cue would run to 1.45, but the next begins at 1.4, so it is cut there.
  expected[2].end = 1.4;
  expected.push_back({1.4, 1.48, "終わり"});
  WriteSample(path(), settings);
  const Decoded d = Decode(path(), [](auto, const auto&) {});
  ASSERT_EQ(d.cues.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Matroska and WebM store times in whole milliseconds by default, hence the tolerance.
    EXPECT_NEAR(d.cues[i].start, expected[i].start, 0.001) << i;
    EXPECT_NEAR(d.cues[i].end, expected[i].end, 0.001) << i;
    EXPECT_EQ(d.cues[i].text, expected[i].text) << i;
  }
}

// A still screen: its frame repeated each second, keyframes every 5 s to seek to, and
// the last frame at its moment; or every frame, at a constant rate.
TEST(VideoFile, RepeatedFramesFoldIntoTheOneBefore) {
  // 690 frames, or 11.5 s: not a whole second, so the last frame falls between two of the repeats
  // at each second.
  constexpr int kStill = 11 * 60 + 30;
  struct Case {
    bool constantRate;
    std::vector<std::int64_t> frames;
  };
  std::vector<std::int64_t> all(kStill);
  std::iota(all.begin(), all.end(), 0);
  // When folded, frames 0, 60 and so on to 660 remain, and frame 689 as well, which carries the
  // picture to its full length.
  const Case cases[] = {
      {false, {0, 60, 120, 180, 240, 300, 360, 420, 480, 540, 600, 660, kStill - 1}},
      {true, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constantRate ? "every frame" : "repeats folded");
    Folder folder;
    const fs::path path = folder.dir / "still.mp4";
    VideoSettings settings;
    // A sample rate of 0 leaves the sound out.
    settings.sampleRate = 0;
    settings.constantRate = c.constantRate;
    {
      VideoFile video(path, settings);
      const std::vector<std::uint8_t> frame = SourceFrame(0);
      for (int n = 0; n < kStill; ++n) video.addFrame(frame);
      video.finish();
      // Every frame handed in is counted, folded or not.
      EXPECT_EQ(video.frames(), kStill);
    }
    const Decoded d = Decode(path, [](auto, const auto&) {});
    EXPECT_EQ(d.framePts, c.frames);
    EXPECT_NEAR(d.videoEnd, kStill / 60.0, 0.001);
    // The checks below take the first and last element, which an empty list does not have, so the
    // test must stop here.
    ASSERT_FALSE(d.keyframes.empty());
    EXPECT_EQ(d.keyframes.front(), 0);
    for (std::size_t i = 1; i < d.keyframes.size(); ++i) {
      EXPECT_LE(d.keyframes[i] - d.keyframes[i - 1], 5 * 60) << "keyframe at " << d.keyframes[i];
    }
    // The last keyframe is at frame 390 or later, so the file's end too is within 5 s of one.
    EXPECT_GE(d.keyframes.back(), kStill - 5 * 60);
  }
}

TEST(VideoFile, StretchedTo4By3KeepsThePicture) {
  Folder folder;
  const fs::path path = folder.dir / "wide.mp4";
  VideoSettings settings;
  // With the width left at 1280 this gives 4:3; each source row fills 2.4 rows on average instead
  // of 2.
  settings.height = 960;
  settings.sampleRate = 0;
  {
    VideoFile video(path, settings);
    for (int n = 0; n < 10; ++n) video.addFrame(SourceFrame(n));
    video.finish();
  }
  int seen = 0;
  const Decoded d = Decode(path, [&](std::int64_t n, const std::vector<std::uint8_t>& rgb) {
    EXPECT_LT(MeanAbsoluteDifference(rgb, Scaled(SourceFrame(static_cast<int>(n)), 1280, 960)), 3.0)
        << "frame " << n;
    ++seen;
  });
  EXPECT_EQ(seen, 10);
  EXPECT_EQ(d.height, 960);
  ASSERT_EQ(d.streams.size(), 1u) << "no sound, no subtitles: the picture alone";
}

TEST(VideoFile, BadNamesThrowBeforeAnyFileIsMade) {
  Folder folder;
  // A folder that bears a video's name, and below it a plain file standing where a folder would be
  // needed.
  fs::create_directory(folder.dir / "clip.mp4");
  std::ofstream(folder.dir / "plain.txt") << "x";
  struct Case {
    fs::path path;
    VideoFileError::Kind kind;
  };
  const Case cases[] = {
      {folder.dir / "show.avi", VideoFileError::Kind::Container},
      {folder.dir / "show", VideoFileError::Kind::Container},
      {folder.dir / "clip.mp4", VideoFileError::Kind::Path},
      {folder.dir / "plain.txt" / "show.webm", VideoFileError::Kind::Path},
      {folder.dir / "plain.txt" / "missing" / "show.mkv", VideoFileError::Kind::Path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    try {
      // The constructor itself has to throw; no frame is ever handed in.
      VideoFile video(c.path, VideoSettings{});
      ADD_FAILURE() << "no error";
    } catch (const VideoFileError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_NE(std::string(e.what()).find(c.path.string()), std::string::npos) << e.what();
    }
    // Checked after each case, so neither a temporary nor a newly made folder may remain.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"clip.mp4", "plain.txt"}));
  }
}

TEST(VideoFile, NoFileWithoutFinish) {
  Folder folder;
  {
    // Left without finish() after a few frames, the destructor has to remove whatever was written
    // so far.
    VideoFile video(folder.dir / "show.mp4", Sample());
    for (int n = 0; n < 5; ++n) video.addFrame(SourceFrame(n));
  }
  EXPECT_TRUE(folder.names().empty());
}

TEST(VideoFile, MakesTheMissingFoldersOnItsWay) {
  Folder folder;
  {
    VideoFile video(folder.dir / "a" / "b" / "show.mp4", Sample());
    for (int n = 0; n < 5; ++n) video.addFrame(SourceFrame(n));
    video.finish();
  }
  EXPECT_GT(fs::file_size(folder.dir / "a" / "b" / "show.mp4"), 0u);
}

// Frames that do not compress, so that a small limit is reached within a few.
std::vector<std::uint8_t> Noise(std::mt19937& random) {
  std::vector<std::uint8_t> rgb(kW * kH * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 4) {
    const std::uint32_t r = random();
    // Each random number fills four bytes; the smaller of the two lengths keeps the last copy
    // within the picture should its size not divide by four.
    std::memcpy(rgb.data() + i, &r, std::min<std::size_t>(4, rgb.size() - i));
  }
  return rgb;
}

// Writes until the disk says no; the earlier file of that name must survive intact.
void ExpectWriteFailureLeavesOldFile(const fs::path& dir) {
  const fs::path path = dir / "show.mp4";
  // The unnamed stream is closed at once, so the earlier content is on disk before the video
  // starts.
  std::ofstream(path) << "earlier";
  // The fixed seed gives the same frames in each run.
  std::mt19937 random(7);
  bool threw = false;
  // The picture alone, small and on one thread: the first frames reach the disk at once.
  VideoSettings settings;
  settings.width = kW;
  settings.height = kH;
  settings.sampleRate = 0;
  settings.threads = 1;
  try {
    VideoFile video(path, settings);
    // The error may come from a frame or from finish(), so both are inside the try. The 600 frames
    // are an upper bound that ends the test if no write ever fails.
    for (int n = 0; n < 600; ++n) video.addFrame(Noise(random));
    video.finish();
  } catch (const VideoFileError& e) {
    threw = true;
    EXPECT_EQ(e.kind(), VideoFileError::Kind::Write) << e.what();
  }
  EXPECT_TRUE(threw) << "the write went through";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // This needs a folder that was empty before, since everything in it is listed.
  EXPECT_EQ(names, std::vector<std::string>{"show.mp4"}) << "a temporary was left behind";
  std::ifstream in(path);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "earlier");
}

TEST(VideoFile, FileSizeLimitDuringWritingLeavesNoFile) {
  Folder folder;
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit limit = old;
  // The soft limit alone drops to 1 MiB, so the old one can be set again without privileges. With
  // SIGXFSZ ignored, a write past the limit fails with an error instead of ending the process.
  limit.rlim_cur = 1 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  ExpectWriteFailureLeavesOldFile(folder.dir);
  ::setrlimit(RLIMIT_FSIZE, &old);
}

TEST(VideoFile, FullDiskDuringWritingLeavesNoFile) {
  Folder folder;
  const fs::path mountPoint = folder.dir / "small";
  fs::create_directory(mountPoint);
  // Mounting takes privileges that an ordinary user lacks, so the test is skipped rather than
  // failed there.
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  // Declared after the folder and so destroyed before it: the file system is unmounted first, and
  // the folder can then be removed. This holds too when the check leaves by an exception.
  struct Unmount {
    const fs::path& at;
    ~Unmount() { ::umount(at.c_str()); }
  } unmount{mountPoint};
  ExpectWriteFailureLeavesOldFile(mountPoint);
}

}  // namespace
}  // namespace qz::frontends
