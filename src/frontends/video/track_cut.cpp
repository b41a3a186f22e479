/*
 * Copies a media file packet by packet, without decoding, into a new file of the given container.
 * The output's streams mirror the input's in number and order, so a packet's stream index holds
 * for both. Each packet is tested against the cut in its own stream's ticks, then moved to the
 * output stream's time base.
 */
#include "frontends/video/track_cut.h"

#include <cmath>
#include <memory>

#include "frontends/video/container_plan.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace qz::frontends {
namespace {

struct InputDeleter {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
// avformat_free_context does not close the file, so that comes first; pb is null if it was never
// opened or is closed already.
struct OutputDeleter {
  void operator()(AVFormatContext* f) const {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

}  // namespace

int CutTracksAt(const std::filesystem::path& from, const std::filesystem::path& to,
                VideoContainer container, double seconds) {
  AVFormatContext* raw = nullptr;
  if (const int code = avformat_open_input(&raw, from.c_str(), nullptr, nullptr); code < 0)
    return code;
  std::unique_ptr<AVFormatContext, InputDeleter> in(raw);
  if (const int code = avformat_find_stream_info(raw, nullptr); code < 0) return code;

  AVFormatContext* made = nullptr;
  const ContainerPlan plan = PlanFor(container);
  if (const int code = avformat_alloc_output_context2(&made, nullptr, plan.muxer, to.c_str());
      code < 0)
    return code;
  std::unique_ptr<AVFormatContext, OutputDeleter> out(made);
  av_dict_copy(&made->metadata, raw->metadata, 0);
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVStream* s = raw->streams[i];
    AVStream* t = avformat_new_stream(made, nullptr);
    if (!t) return AVERROR(ENOMEM);
    if (const int code = avcodec_parameters_copy(t->codecpar, s->codecpar); code < 0) return code;
    // The source's tag may mean nothing to the muxer; zero lets it choose its own.
    t->codecpar->codec_tag = 0;
    // Only a wish: writing the header may change the time base, so the packets are rescaled to
    // whatever the output stream then holds.
    t->time_base = s->time_base;
    t->avg_frame_rate = s->avg_frame_rate;
    t->r_frame_rate = s->r_frame_rate;
    t->disposition = s->disposition;
    av_dict_copy(&t->metadata, s->metadata, 0);
  }
  if (const int code = avio_open(&made->pb, to.c_str(), AVIO_FLAG_WRITE); code < 0) return code;
  AVDictionary* options = MuxerOptions(container);
  const int header = avformat_write_header(made, &options);
  av_dict_free(&options);
  if (header < 0) return header;

  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  if (!packet) return AVERROR(ENOMEM);
  for (;;) {
    const int read = av_read_frame(raw, packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return read;
    AVPacket* p = packet.get();
    const AVStream* s = raw->streams[p->stream_index];
    // With ticks of 1/1000 s and a cut at 2.5 s, end is 2500: a packet at 2500 is dropped, one at
    // 2400 lasting 200 is shortened to 100.
    const auto end = static_cast<std::int64_t>(std::llround(seconds / av_q2d(s->time_base)));
    const std::int64_t at = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (at != AV_NOPTS_VALUE && at >= end) {
      av_packet_unref(p);
      continue;
    }
    if (at != AV_NOPTS_VALUE && p->duration > 0 && at + p->duration > end) p->duration = end - at;
    // This shift must follow the cut test, since `end` is measured on the times as read.
    if (container != VideoContainer::Mp4 && s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      // The reader took the encoder's delay off the times; the muxer stores it again
      // as CodecDelay, so the times go back as they were stored.
      const std::int64_t delay = av_rescale_q(s->codecpar->initial_padding,
                                              AVRational{1, s->codecpar->sample_rate}, s->time_base);
      if (p->pts != AV_NOPTS_VALUE) p->pts += delay;
      if (p->dts != AV_NOPTS_VALUE) p->dts += delay;
    }
    av_packet_rescale_ts(p, s->time_base, made->streams[p->stream_index]->time_base);
    // The muxer takes over the packet's data and leaves the packet blank for the next read.
    if (const int code = av_interleaved_write_frame(made, p); code < 0) return code;
  }
  if (const int code = av_write_trailer(made); code < 0) return code;
  // Closing here, not in the deleter, lets an error in the last flush reach the caller.
  return avio_closep(&made->pb);
}

}  // namespace qz::frontends
