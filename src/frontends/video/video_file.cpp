/*
 * Encodes frames, sound and cues with libav into a hidden scratch file and copies it onto the
 * requested path only once it is complete. The constructor opens the output, the encoders and the
 * muxer's header; addFrame and addAudio then feed the encoders, with cues written as the frames
 * reach them. finish flushes the encoders, pads the sound, writes the trailer, cuts the tracks
 * again if a cue outlasts the picture, and delivers the bytes. All stages share one Impl, whose
 * frame count is the video's clock, and a failed write makes the later adding and finishing calls
 * throw.
 */
#include "frontends/video/video_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "frontends/observers/file_output.h"
#include "frontends/video/mp4_boxes.h"
#include "frontends/video/picture_converter.h"
#include "frontends/video/subtitle_events.h"
#include "frontends/video/track_cut.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace qz::frontends {
namespace fs = std::filesystem;

namespace {

// Keeps apart the scratch files of one process, where the process id is the same; atomic, so that
// video files made on several threads get different numbers.
std::atomic<unsigned> scratchCounter{0};

// The encoder's own keyframe interval counts the frames it is sent, and with repeats left out
// those can span far more than five seconds; encodePicture therefore also measures by frame
// number.
constexpr int kKeyframeSeconds = 5;

std::string AvText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Hidden and unique, beside the path so that a full disk shows while the picture is
// encoded; in the temporary folder for a FIFO or a device, which has no folder of files.
fs::path ScratchFor(const fs::path& path, bool intoDevice, const char* role) {
  const fs::path dir = intoDevice ? fs::temp_directory_path() : path.parent_path();
  // For show.mp4 in process 4242 the first name is .show.mp4.tmp4242-0.part. With a bare file name
  // the folder is empty and the scratch lands in the current directory.
  return dir / ("." + path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                std::to_string(scratchCounter++) + "." + role);
}

struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrDeleter {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoDeleter {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

}  // namespace

struct VideoFile::Impl {
  fs::path target;
  // Opened in the constructor, so a bad path is told before anything is encoded, but written only
  // in deliver.
  std::optional<OutputFile> output;
  std::vector<fs::path> scratches;  // removed at the end, whatever happened
  VideoSettings settings;
  VideoContainer container{};
  ContainerPlan plan{};

  // A plain pointer, released by closeFormat: finish calls that early, so that the scratch is
  // closed before it is read back, and the destructor calls it for every other way out.
  AVFormatContext* format = nullptr;
  CodecPtr video, audio, subtitle;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVStream* subtitleStream = nullptr;
  PictureConverter converter;
  std::unique_ptr<SwrContext, SwrDeleter> resampler;
  std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;
  FramePtr picture, sound;
  std::unique_ptr<AVPacket, PacketDeleter> packet;

  std::vector<std::uint8_t> lastSource;  // the last frame given, and padding
  std::int64_t frameCount = 0;
  // The newest frame sent to the encoder; it falls behind frameCount while repeats are left out.
  std::int64_t lastEncoded = -1;  // frame numbers
  std::int64_t lastKey = 0;
  std::int64_t samplesIn = 0;   // at the caller's rate
  std::int64_t samplesOut = 0;  // at the encoder's rate, sent to it
  std::vector<float> converted;
  std::size_t nextCue = 0;
  double cuesEnd = 0;  // where the last cue written stops showing
  bool finished = false;
  bool failed = false;

  ~Impl() {
    closeFormat();
    for (const fs::path& p : scratches) ::unlink(p.c_str());
  }

  void closeFormat() {
    if (!format) return;
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    format = nullptr;
  }

  // Marks the object before throwing, so that usable() turns away later calls and nothing is added
  // to a half-written file.
  [[noreturn]] void fail(const std::string& what, int code) {
    failed = true;
    throw VideoFileError(VideoFileError::Kind::Write,
                         "cannot write " + target.string() + ": " + what + ": " + AvText(code));
  }
  void check(int code, const char* what) {
    if (code < 0) fail(what, code);
  }
  void usable() const {
    if (finished) throw std::logic_error("video file already finished");
    if (failed) {
      throw VideoFileError(VideoFileError::Kind::Write,
                           "cannot write " + target.string() + ": an earlier write failed");
    }
  }

  // Call this after the encoder is opened: opening fills in the parameters and extra data that are
  // copied here. The time base is only a proposal, which the muxer may replace when it writes the
  // header.
  AVStream* newStream(AVCodecContext* ctx) {
    AVStream* stream = avformat_new_stream(format, nullptr);
    if (!stream) fail("new stream", AVERROR(ENOMEM));
    check(avcodec_parameters_from_context(stream->codecpar, ctx), "stream parameters");
    stream->time_base = ctx->time_base;
    return stream;
  }

  CodecPtr newCodec(const AVCodec* codec) {
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) fail("codec context", AVERROR(ENOMEM));
    // Containers that keep codec headers in the file header need this flag set before the encoder
    // is opened, or the headers would go into the packets instead.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return ctx;
  }

  void open(AVCodecContext* ctx, const AVCodec* codec, AVDictionary** options) {
    const int code = avcodec_open2(ctx, codec, options);
    // Opening leaves the options it did not recognise in the dictionary, so it is freed on both
    // outcomes, before fail can throw.
    av_dict_free(options);
    if (code < 0) fail(std::string("open encoder ") + codec->name, code);
  }

  void openVideo() {
    const AVCodec* codec = nullptr;
    // The plan's order is the order of preference: the first encoder this libavcodec has is taken,
    // and empty slots are passed over.
    for (const char* name : plan.videoEncoders) {
      if (name && (codec = avcodec_find_encoder_by_name(name))) break;
    }
    if (!codec) fail("no video encoder", AVERROR_ENCODER_NOT_FOUND);
    video = newCodec(codec);
    AVCodecContext* c = video.get();
    c->width = settings.width;
    c->height = settings.height;
    c->time_base = AVRational{1, settings.frameRate};
    c->framerate = AVRational{settings.frameRate, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    // Keyframes to seek to come by time (encodePicture); the slides' changes make
    // their own.
    c->gop_size = kKeyframeSeconds * settings.frameRate;
    // Past 4, threads add little speed to a mostly still picture, and memory each.
    c->thread_count =
        settings.threads > 0
            ? settings.threads
            : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    AVDictionary* options = nullptr;
    const std::string name = codec->name;
    if (name == "libx264") {
      // Flat areas of 16 colours with hard edges: quality near to exact costs little,
      // and the still-picture tune deblocks less, which keeps the edges.
      av_dict_set(&options, "preset", "veryfast", 0);
      av_dict_set(&options, "tune", "stillimage", 0);
      av_dict_set(&options, "crf", "18", 0);
      // Nothing on the screen moves: B-frames would cost more than they save.
      av_dict_set(&options, "x264-params", "bframes=0", 0);
    } else if (name == "libvpx-vp9") {
      // With the bit rate at zero, crf asks VP9 for constant quality instead of a quality limit
      // under a target rate.
      c->bit_rate = 0;
      av_dict_set(&options, "crf", "24", 0);
      av_dict_set(&options, "deadline", "realtime", 0);
      av_dict_set(&options, "cpu-used", "8", 0);
      av_dict_set(&options, "row-mt", "1", 0);
      av_dict_set(&options, "lag-in-frames", "0", 0);
    } else {
      // The options above belong to those two encoders; any other gets a plain target of 8 Mbit/s.
      c->bit_rate = 8'000'000;
    }
    open(c, codec, &options);
    videoStream = newStream(c);
    videoStream->avg_frame_rate = c->framerate;
    if (settings.constantRate) videoStream->r_frame_rate = c->framerate;
    videoStream->disposition = AV_DISPOSITION_DEFAULT;

    // One frame serves the whole video: addFrame redraws its pixels when the screen changes, and
    // encodePicture gives it a new time. Its format, size and colours must be set before the
    // buffer is allocated and the converter opened on it.
    picture.reset(av_frame_alloc());
    if (!picture) fail("frame", AVERROR(ENOMEM));
    picture->format = c->pix_fmt;
    picture->width = c->width;
    picture->height = c->height;
    picture->color_range = c->color_range;
    picture->colorspace = c->colorspace;
    picture->color_primaries = c->color_primaries;
    picture->color_trc = c->color_trc;
    check(av_frame_get_buffer(picture.get(), 0), "frame buffer");
    check(converter.open(settings.sourceWidth, settings.sourceHeight, *picture), "scaler");
  }

  void openAudio() {
    const AVCodec* codec = avcodec_find_encoder_by_name(plan.audioEncoder);
    if (!codec)
      fail(std::string("no audio encoder ") + plan.audioEncoder, AVERROR_ENCODER_NOT_FOUND);
    audio = newCodec(codec);
    AVCodecContext* c = audio.get();
    int rate = settings.sampleRate;
    if (const int* rates = codec->supported_samplerates) {
      bool supported = false;
      int best = 0;
      for (const int* r = rates; *r; ++r) {
        if (*r == rate) supported = true;
        // Picks the lowest rate not below the wanted one, or the highest if all are below. For
        // 44100 and the list 8000, 24000, 48000, best goes 8000, 24000, 48000; for 96000 it ends
        // at 48000 too.
        if (best == 0 || (best < rate ? *r > best : (*r >= rate && *r < best))) best = *r;
      }
      if (!supported) rate = best;
    }
    c->sample_rate = rate;
    c->time_base = AVRational{1, rate};
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    if (codec->sample_fmts) {
      for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
        // Float, interleaved or planar, is preferred because the samples arrive as float;
        // otherwise the encoder's first format stands and the resampler converts.
        if (*f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_FLTP) c->sample_fmt = *f;
      }
    }
    av_channel_layout_default(&c->ch_layout, 1);
    c->bit_rate = plan.audioBitRate;
    AVDictionary* options = nullptr;
    // The beeper's steady tones need no search for the best quantisers.
    if (std::string(codec->name) == "aac") av_dict_set(&options, "aac_coder", "fast", 0);
    open(c, codec, &options);
    audioStream = newStream(c);
    audioStream->disposition = AV_DISPOSITION_DEFAULT;

    SwrContext* swr = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    check(swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &mono,
                              AV_SAMPLE_FMT_FLT, settings.sampleRate, 0, nullptr),
          "resampler");
    // Owned before swr_init, so that a failure there still frees it.
    resampler.reset(swr);
    check(swr_init(swr), "resampler");
    // The resampler gives out varying counts while the encoder wants fixed frames; the FIFO evens
    // that out, and resample enlarges it when needed.
    fifo.reset(av_audio_fifo_alloc(c->sample_fmt, 1, 4096));
    sound.reset(av_frame_alloc());
    if (!fifo || !sound) fail("audio buffer", AVERROR(ENOMEM));
  }

  void openSubtitles() {
    const AVCodec* codec = avcodec_find_encoder_by_name(plan.subtitleEncoder);
    if (!codec) {
      fail(std::string("no subtitle encoder ") + plan.subtitleEncoder, AVERROR_ENCODER_NOT_FOUND);
    }
    subtitle = newCodec(codec);
    AVCodecContext* c = subtitle.get();
    c->time_base = AVRational{1, 1000};
    const std::string_view header = AssHeader();
    // The codec context frees this buffer itself, so it must come from libav's allocator; the
    // extra zeroed byte ends the string. It has to be in place before the encoder is opened, which
    // reads the styles from it.
    c->subtitle_header = static_cast<std::uint8_t*>(av_mallocz(header.size() + 1));
    if (!c->subtitle_header) fail("subtitle header", AVERROR(ENOMEM));
    std::memcpy(c->subtitle_header, header.data(), header.size());
    c->subtitle_header_size = static_cast<int>(header.size());
    AVDictionary* options = nullptr;
    open(c, codec, &options);
    subtitleStream = newStream(c);
    subtitleStream->disposition = settings.subtitlesShown ? AV_DISPOSITION_DEFAULT : 0;
    av_dict_set(&subtitleStream->metadata, "language", "eng", 0);
    av_dict_set(&subtitleStream->metadata, "title", "English", 0);
    auto& cues = settings.subtitles;
    // writeCues walks the list once from the front, so it must be in order of start; the stable
    // sort keeps cues with equal starts in the order given.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const SubtitleCue& a, const SubtitleCue& b) { return a.start < b.start; });
    // One cue at a time, as an MP4 text track can show them: each ends by the next.
    for (std::size_t i = 0; i + 1 < cues.size(); ++i) {
      // Cues from 1 to 4 and from 3 to 6 become 1 to 3 and 3 to 6. Of two that start together the
      // first is left with no length, and writeCues skips it.
      cues[i].end = std::min(cues[i].end, cues[i + 1].start);
    }
  }

  void write(AVCodecContext* ctx, AVStream* stream) {
    AVPacket* p = packet.get();
    if (ctx == audio.get() && container != VideoContainer::Mp4) {
      // Matroska takes the encoder's delay as CodecDelay, which a reader subtracts
      // from the track's times: stored without it, the first packet's negative time
      // would shift every track by the delay instead.
      if (p->pts != AV_NOPTS_VALUE) p->pts += ctx->initial_padding;
      if (p->dts != AV_NOPTS_VALUE) p->dts += ctx->initial_padding;
    }
    av_packet_rescale_ts(p, ctx->time_base, stream->time_base);
    p->stream_index = stream->index;
    // The muxer takes the packet's data and leaves the packet blank, which is why one packet can
    // serve all three tracks.
    check(av_interleaved_write_frame(format, p), "write");
  }

  // Sends a frame (or the end, for nullptr) and writes the packets that come out.
  void encode(AVCodecContext* ctx, AVStream* stream, const AVFrame* frame) {
    // Every send is followed by receiving until the encoder is empty, so it has room for the next
    // one.
    check(avcodec_send_frame(ctx, frame), "encode");
    for (;;) {
      const int code = avcodec_receive_packet(ctx, packet.get());
      // Neither is a failure: the first asks for more input, the second follows the flush with
      // nullptr.
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return;
      check(code, "encode");
      if (ctx == video.get()) {
        // No later packet shows how long the last one lasts, so each carries at least one frame's
        // duration.
        if (packet->duration == 0) packet->duration = 1;
        // A keyframe the encoder chose itself restarts the five seconds. Packets can come out
        // late, so the maximum keeps an older one from moving lastKey back.
        if (packet->flags & AV_PKT_FLAG_KEY) lastKey = std::max(lastKey, packet->pts);
      }
      write(ctx, stream);
    }
  }

  // The cues that begin before `seconds`, so that they interleave with the frames;
  // none shows past `until`.
  void writeCues(double seconds, double until) {
    // No subtitle encoder is opened when there are no cues, so this is also the way out for a
    // video without a subtitle track.
    if (!subtitle) return;
    std::vector<std::uint8_t> buffer;
    while (nextCue < settings.subtitles.size() && settings.subtitles[nextCue].start <= seconds) {
      // The index moves on before the length is checked, so a cue skipped as empty is not met
      // again.
      const SubtitleCue& cue = settings.subtitles[nextCue++];
      const std::int64_t startMs = std::llround(std::max(0.0, cue.start) * 1000);
      // With an infinite `until`, as encodePicture passes, the cue keeps its own end, because what
      // follows is not known yet; finish deals with one that turns out too long.
      const std::int64_t endMs = std::llround(std::min(cue.end, until) * 1000);
      if (endMs <= startMs) continue;
      // These are the fields before Text, from read order to effect. Text comes last, so commas in
      // it need no escaping, and the times travel in the packet instead of the event.
      std::string event =
          "0,0,Default,,0,0,0,," + AssText(cue.text, container != VideoContainer::Mp4);
      AVSubtitleRect rect{};
      rect.type = SUBTITLE_ASS;
      rect.ass = event.data();
      AVSubtitleRect* rects[] = {&rect};
      AVSubtitle sub{};
      sub.format = 1;
      sub.start_display_time = 0;
      sub.end_display_time = static_cast<std::uint32_t>(endMs - startMs);
      sub.num_rects = 1;
      sub.rects = rects;
      sub.pts = av_rescale_q(startMs, AVRational{1, 1000}, AV_TIME_BASE_Q);
      buffer.resize(1024 + 4 * event.size());
      const int size = avcodec_encode_subtitle(subtitle.get(), buffer.data(),
                                               static_cast<int>(buffer.size()), &sub);
      check(size, "encode subtitle");
      // The shared packet may still hold data, which must be released before a new buffer is
      // attached.
      av_packet_unref(packet.get());
      check(av_new_packet(packet.get(), size), "subtitle packet");
      std::memcpy(packet->data, buffer.data(), static_cast<std::size_t>(size));
      // In milliseconds, the time base given to the subtitle encoder; write() converts them to the
      // stream's.
      packet->pts = packet->dts = startMs;
      packet->duration = endMs - startMs;
      // finish compares this with the picture's end to decide whether the tracks must be cut.
      cuesEnd = std::max(cuesEnd, static_cast<double>(endMs) / 1000);
      write(subtitle.get(), subtitleStream);
    }
  }

  // Encodes whole encoder frames from the FIFO; at the end, the rest too.
  void drainAudio(bool atEnd) {
    AVCodecContext* c = audio.get();
    // A frame size of zero means the encoder takes any count; 1024 is used then.
    const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    const bool smallLast = c->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    while (av_audio_fifo_size(fifo.get()) >= frameSize ||
           (atEnd && av_audio_fifo_size(fifo.get()) > 0)) {
      const int available = av_audio_fifo_size(fifo.get());
      const int n = std::min(frameSize, available);
      av_frame_unref(sound.get());
      // Only the last frame can be short. With a frame size of 1024 and 300 samples left, an
      // encoder that accepts a small last frame gets 300; any other gets 1024, of which the last
      // 724 are silence.
      sound->nb_samples = n < frameSize && !smallLast ? frameSize : n;
      sound->format = c->sample_fmt;
      sound->sample_rate = c->sample_rate;
      check(av_channel_layout_copy(&sound->ch_layout, &c->ch_layout), "audio frame");
      check(av_frame_get_buffer(sound.get(), 0), "audio frame");
      if (sound->nb_samples > n) {
        av_samples_set_silence(sound->extended_data, n, sound->nb_samples - n, 1, c->sample_fmt);
      }
      if (av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(sound->extended_data), n) != n) {
        fail("audio buffer", AVERROR_BUG);
      }
      // Times count samples at the encoder's rate, its time base being one over that rate, so the
      // sum of all samples sent before is this frame's time.
      sound->pts = samplesOut;
      samplesOut += sound->nb_samples;
      encode(c, audioStream, sound.get());
    }
  }

  // A null pointer with a count of zero draws out what the resampler still holds; finish uses that
  // before the last drain.
  void resample(const float* samples, int count) {
    AVCodecContext* c = audio.get();
    const int room = swr_get_out_samples(resampler.get(), count);
    check(room, "resample");
    if (av_audio_fifo_space(fifo.get()) < room) {
      check(av_audio_fifo_realloc(fifo.get(), av_audio_fifo_size(fifo.get()) + room), "resample");
    }
    // Float storage for whatever format the encoder takes: the size is counted in bytes and the
    // extra element covers the division's remainder. 101 samples of two bytes are 202 bytes,
    // giving 50 + 1 floats.
    converted.resize(static_cast<std::size_t>(room) *
                         static_cast<std::size_t>(av_get_bytes_per_sample(c->sample_fmt)) /
                         sizeof(float) +
                     1);
    // One pointer is enough even for planar formats, since the sound is mono and has a single
    // plane.
    std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(converted.data())};
    const std::uint8_t* in[] = {reinterpret_cast<const std::uint8_t*>(samples)};
    const int made = swr_convert(resampler.get(), out, room, samples ? in : nullptr, count);
    check(made, "resample");
    if (av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(out), made) != made) {
      fail("audio buffer", AVERROR(ENOMEM));
    }
  }

  // The picture as frame n; a keyframe when the last is kKeyframeSeconds back, however
  // few frames lie between.
  void encodePicture(std::int64_t n) {
    // The cues go first, so that one starting at 2.0 s is written just before frame 120 at 60
    // frames a second.
    writeCues(static_cast<double>(n) / settings.frameRate, INFINITY);
    AVFrame* p = picture.get();
    p->pts = n;
    p->pict_type = AV_PICTURE_TYPE_NONE;
    // At 60 frames a second a still picture is sent at frames 60, 120 and so on; with the last
    // keyframe at 0, frame 300 is made the next. Setting lastKey here, without waiting for the
    // packet, keeps a late packet from causing a second keyframe.
    if (n - lastKey >= kKeyframeSeconds * settings.frameRate) {
      p->pict_type = AV_PICTURE_TYPE_I;
      lastKey = n;
    }
    lastEncoded = n;
    encode(video.get(), videoStream, p);
  }

  void addSamples(const float* samples, std::size_t count) {
    usable();
    // Without a sound track the samples are ignored, so callers need not ask first.
    if (!audio) return;
    constexpr std::size_t kChunk = 8192;
    // Blocks of at most 8192 samples keep the conversion buffer and the FIFO small however much
    // arrives at once.
    for (std::size_t done = 0; done < count; done += kChunk) {
      const int n = static_cast<int>(std::min(kChunk, count - done));
      resample(samples + done, n);
      // Counted at the caller's rate, because finish compares it with the length of the picture at
      // that rate.
      samplesIn += n;
      drainAudio(false);
    }
  }

  // The finished scratch file's bytes, through OutputFile onto the path.
  void deliver(const fs::path& from) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) fail("read back", AVERROR(errno));
    std::vector<char> buffer(1 << 20);
    try {
      for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          // Closing the file may change errno, so the read's error is kept first.
          const int error = errno;
          ::close(in);
          fail("read back", AVERROR(error));
        }
        if (n == 0) break;
        output->write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      }
      ::close(in);
      // Reached only when every byte has been read and written; a failure on the way leaves the
      // output uncommitted.
      output->commit();
    } catch (const runtime::OutputError& e) {
      ::close(in);
      failed = true;
      throw VideoFileError(VideoFileError::Kind::Write, e.what());
    }
  }
};

// The log level set here holds for the whole process. The steps depend on their order: the path
// and the scratch are opened first, then each encoder adds its stream, and the header comes last
// because no stream can be added after it.
VideoFile::VideoFile(const fs::path& path, VideoSettings settings) : impl_(new Impl) {
  // The encoders' notes and statistics stay off standard error: the errors reach the
  // caller as exceptions.
  av_log_set_level(AV_LOG_ERROR);
  Impl& m = *impl_;
  m.target = path;
  const std::optional<VideoContainer> container = VideoContainerFor(path);
  if (!container) {
    throw VideoFileError(
        VideoFileError::Kind::Container,
        "cannot write " + path.string() + ": the name must end in .mp4, .webm or .mkv");
  }
  // The picture's sides must be even because its colour planes have half the width and height. A
  // sample rate of zero is allowed and means a video without sound.
  if (settings.sourceWidth <= 0 || settings.sourceHeight <= 0 || settings.width <= 0 ||
      settings.height <= 0 || settings.width % 2 || settings.height % 2 ||
      settings.frameRate <= 0 || settings.sampleRate < 0) {
    throw std::invalid_argument("video settings out of range");
  }
  m.container = *container;
  m.plan = PlanFor(*container);
  m.settings = std::move(settings);

  try {
    m.output.emplace(path);
  } catch (const runtime::OutputError& e) {
    throw VideoFileError(VideoFileError::Kind::Path, e.what());
  }
  // The scratch's place follows from what the opened output is: one that cannot seek, such as a
  // FIFO, sends it to the temporary folder.
  const fs::path scratch = ScratchFor(path, !m.output->seekable(), "part");
  if (avformat_alloc_output_context2(&m.format, nullptr, m.plan.muxer, scratch.c_str()) < 0 ||
      !m.format) {
    m.fail("muxer", AVERROR_MUXER_NOT_FOUND);
  }
  if (const int code = avio_open(&m.format->pb, scratch.c_str(), AVIO_FLAG_WRITE); code < 0) {
    throw VideoFileError(VideoFileError::Kind::Path,
                         "cannot write " + path.string() + ": " + AvText(code));
  }
  m.scratches.push_back(scratch);

  m.openVideo();
  if (m.settings.sampleRate > 0) m.openAudio();
  if (!m.settings.subtitles.empty()) m.openSubtitles();
  if (!m.settings.title.empty())
    av_dict_set(&m.format->metadata, "title", m.settings.title.c_str(), 0);

  // Sparse subtitles hold the other packets back for at most this long (10 s by
  // default), so a full disk shows within a second of the picture.
  m.format->max_interleave_delta = 1'000'000;
  AVDictionary* options = MuxerOptions(m.container);
  const int code = avformat_write_header(m.format, &options);
  av_dict_free(&options);
  m.check(code, "header");
  m.packet.reset(av_packet_alloc());
  if (!m.packet) m.fail("packet", AVERROR(ENOMEM));
}

VideoFile::~VideoFile() = default;

// Each call adds one frame's length to the video, whether or not a picture is encoded, so callers
// give every frame at its turn, repeats included.
void VideoFile::addFrame(std::span<const std::uint8_t> rgb) {
  Impl& m = *impl_;
  m.usable();
  const std::size_t size = static_cast<std::size_t>(m.settings.sourceWidth) *
                           static_cast<std::size_t>(m.settings.sourceHeight) * 3;
  if (rgb.size() != size) throw std::invalid_argument("frame of the wrong size");
  AVFrame* picture = m.picture.get();
  // The first frame counts as changed before the comparison runs, since lastSource is still empty
  // then.
  const bool changed =
      m.frameCount == 0 || !std::equal(rgb.begin(), rgb.end(), m.lastSource.begin());
  if (changed) {
    // The encoder may still hold the last picture.
    m.check(av_frame_make_writable(picture), "frame buffer");
    // The extra bytes lie behind the last row and take no part in the comparison, which covers
    // only the frame given.
    m.lastSource.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::copy(rgb.begin(), rgb.end(), m.lastSource.begin());
    m.converter.convert(m.lastSource.data(), *picture);
  }
  const std::int64_t n = m.frameCount++;
  // A repeated frame left out lengthens the one before instead, but no frame lasts
  // over a second, so that players and seeking never meet a long gap.
  if (changed || m.settings.constantRate || n - m.lastEncoded >= m.settings.frameRate) {
    m.encodePicture(n);
  }
}

void VideoFile::addAudio(std::span<const std::int16_t> samples) {
  std::vector<float> floats(samples.size());
  std::transform(samples.begin(), samples.end(), floats.begin(),
                 [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
  impl_->addSamples(floats.data(), floats.size());
}

void VideoFile::addAudio(std::span<const float> samples) {
  impl_->addSamples(samples.data(), samples.size());
}

// Call once, after the last frame and sample. A failure leaves the path without the new video, and
// the scratch files go with the Impl.
void VideoFile::finish() {
  Impl& m = *impl_;
  m.usable();
  // The last frame shown for its 1/60 s, so that the picture lasts to the end.
  if (m.lastEncoded >= 0 && m.lastEncoded < m.frameCount - 1) m.encodePicture(m.frameCount - 1);
  m.encode(m.video.get(), m.videoStream, nullptr);
  const double end = seconds();
  if (m.audio) {
    // 90 frames at 60 a second and 48000 samples a second want 72000 samples; what is missing is
    // filled with silence, so that the sound ends with the picture. Sound beyond that is not cut
    // here.
    const std::int64_t wanted = m.frameCount * m.settings.sampleRate / m.settings.frameRate;
    if (m.samplesIn < wanted) {
      const std::vector<float> silence(static_cast<std::size_t>(wanted - m.samplesIn));
      m.addSamples(silence.data(), silence.size());
    }
    // The order matters: the resampler's rest goes into the FIFO, the FIFO's rest into the
    // encoder, and only then is the encoder flushed.
    m.resample(nullptr, 0);
    m.drainAudio(true);
    m.encode(m.audio.get(), m.audioStream, nullptr);
  }
  // Catches the cues that begin within the last frame, after encodePicture looked for the last
  // time, and ends them with the picture.
  m.writeCues(end, end);
  m.check(av_write_trailer(m.format), "trailer");
  // Copied, because closeFormat frees the string it comes from.
  const fs::path written = m.format->url;
  m.closeFormat();
  fs::path finished = written;
  // A cue that began before the picture was cut short (a run interrupted) would make
  // the file last as long as it: the file is copied once more with every track cut
  // where the picture ends.
  if (m.cuesEnd > end + 1e-3) {
    finished = ScratchFor(m.target, !m.output->seekable(), "cut");
    m.scratches.push_back(finished);
    m.check(CutTracksAt(written, finished, m.container, end), "cut");
  }
  // This changes the scratch file that is about to be delivered, so it must come before deliver.
  if (m.subtitle && !m.settings.subtitlesShown && m.container == VideoContainer::Mp4 &&
      !DisableMp4TextTracks(finished)) {
    m.fail("subtitle track", AVERROR(EIO));
  }
  m.deliver(finished);
  // Set only after delivery; if that fails, later calls report the earlier write failure instead.
  m.finished = true;
}

std::int64_t VideoFile::frames() const { return impl_->frameCount; }

// Follows from the frames given, not from those encoded, so it moves on steadily through a still
// picture.
double VideoFile::seconds() const {
  return static_cast<double>(impl_->frameCount) / impl_->settings.frameRate;
}

const fs::path& VideoFile::path() const { return impl_->target; }

VideoContainer VideoFile::container() const { return impl_->container; }

// Gives for example "libx264 + aac"; the codec contexts outlive finish, so the names can be asked
// for afterwards.
std::string VideoFile::encoders() const {
  std::string names = impl_->video->codec->name;
  if (impl_->audio) names += std::string(" + ") + impl_->audio->codec->name;
  if (impl_->subtitle) names += std::string(" + ") + impl_->subtitle->codec->name;
  return names;
}

}  // namespace qz::frontends
