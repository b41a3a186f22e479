/*
 * Checks the subtitle text made from timed cues in two ways. One test compares the whole output
 * with a literal string, so numbering, rounding, escaping and blank lines are pinned exactly.
 * Where libavformat is compiled in, another writes a file and has FFmpeg's demuxer read it back
 * through ReadBack.
 */
#include "frontends/observers/webvtt_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#if QZ_HAVE_AVFORMAT
extern "C" {
#include <libavformat/avformat.h>
}
#endif

namespace qz::frontends {
namespace {

TEST(WebVtt, CuesInOrderWithMillisecondTimesAndTheirTextEscaped) {
  const std::vector<Cue> cues = {
      {0.0334, 6.3466, "QZ Sightseeing Guidance System\nMinato dav"},
      {6.3466, 3725.0005, "<Current Problems> & A --> B"},
      {3725.0005, 3725.0005, "an empty moment is left out"},
      {3726, 3727, "\n\nblank lines\n\n\nwould end the cue\n"},
      {3727, 3728, "\n"},
  };
  // Numbers count the cues written, not those given: the empty moment and the cue of a lone
  // newline are dropped, so the fourth input becomes 3. Times round to the millisecond, 3725.0005
  // s giving 01:02:05.001. Blank lines are squeezed out because one would end the cue.
  EXPECT_EQ(WebVtt(cues),
            "WEBVTT\n"
            "\n1\n00:00:00.033 --> 00:00:06.347\nQZ Sightseeing Guidance System\nMinato dav\n"
            "\n2\n00:00:06.347 --> 01:02:05.001\n&lt;Current Problems&gt; &amp; A --&gt; B\n"
            "\n3\n01:02:06.000 --> 01:02:07.000\nblank lines\nwould end the cue\n");
  EXPECT_EQ(WebVtt({}), "WEBVTT\n");
}

#if QZ_HAVE_AVFORMAT
struct ReadCue {
  double start, end;
  std::string text;
};

// The cues as FFmpeg's WebVTT reader gives them.
std::vector<ReadCue> ReadBack(const std::filesystem::path& path) {
  std::vector<ReadCue> cues;
  AVFormatContext* format = nullptr;
  const AVInputFormat* webvtt = av_find_input_format("webvtt");
  // A missing demuxer or a failed open gives an empty list, which the caller's size check reports.
  if (webvtt == nullptr || avformat_open_input(&format, path.c_str(), webvtt, nullptr) < 0)
    return cues;
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
    const AVRational base = format->streams[0]->time_base;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
      // Packet times count in units of the stream's time base, so they are scaled to seconds.
      const double start = static_cast<double>(packet->pts) * av_q2d(base);
      cues.push_back({start, start + static_cast<double>(packet->duration) * av_q2d(base),
                      std::string(reinterpret_cast<const char*>(packet->data),
                                  static_cast<std::size_t>(packet->size))});
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&format);
  return cues;
}

TEST(WebVtt, APlayersReaderTakesEveryCueAsWritten) {
  const std::vector<Cue> cues = {
      {0.0334, 6.3466, "QZ Sightseeing Guidance System\nMinato dav"},
      {6.3466, 11.38, "<Current Problems> --> & more"},
      {125.5, 3725.25, "☆☆ Thank you for your continued patronage of QZ. ☆☆"},
  };
  const auto path = std::filesystem::temp_directory_path() /
                    ("webvtt_writer_test-" + std::to_string(getpid()) + ".vtt");
  WriteWebVtt(path, cues);
  const auto read = ReadBack(path);
  std::filesystem::remove(path);
  ASSERT_EQ(read.size(), cues.size());
  // The demuxer hands over the cue's raw text, so the escapes are still in it.
  const char* texts[] = {"QZ Sightseeing Guidance System\nMinato dav",
                         "&lt;Current Problems&gt; --&gt; &amp; more",
                         "☆☆ Thank you for your continued patronage of QZ. ☆☆"};
  for (std::size_t i = 0; i < cues.size(); ++i) {
    // Rounding to a millisecond moves a time by up to 0.0005 s; the rest is slack for floating
    // point.
    EXPECT_NEAR(read[i].start, cues[i].start, 0.0006) << i;
    EXPECT_NEAR(read[i].end, cues[i].end, 0.0006) << i;
    EXPECT_EQ(read[i].text, texts[i]);
  }
}
#endif

}  // namespace
}  // namespace qz::frontends
