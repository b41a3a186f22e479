/*
 * Converts RGB frames into the encoder's picture along one of two paths that open() chooses and
 * replication_ records. Either swscale changes colours and size together, or it changes only the
 * colours, into a 4:4:4 frame at the source's size, and convert() enlarges each plane by copying
 * bytes. open() must have succeeded before convert() is called, and the picture passed then must
 * have the size and format that open() was given.
 */
#include "frontends/video/picture_converter.h"

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace qz::frontends {

void PictureConverter::SwsDeleter::operator()(SwsContext* s) const { sws_freeContext(s); }
void PictureConverter::FrameDeleter::operator()(AVFrame* f) const { av_frame_free(&f); }

int PictureConverter::open(int sourceWidth, int sourceHeight, const AVFrame& picture) {
  width_ = sourceWidth;
  height_ = sourceHeight;
  // At an even whole factor, each source pixel is a block of whole chroma samples:
  // converted at the source's size with a chroma sample a pixel, then replicated,
  // which is exact and a quarter of the work of converting at the picture's size.
  const int factor = picture.width / sourceWidth;
  // The products refuse a division with a remainder: 1300 from 320 gives 4, but 4 * 320 is 1280,
  // so swscale does the scaling.
  if (factor % 2 == 0 && picture.width == factor * sourceWidth &&
      picture.height == factor * sourceHeight) {
    replication_ = factor;
    source_.reset(av_frame_alloc());
    if (!source_) return AVERROR(ENOMEM);
    source_->format = AV_PIX_FMT_YUV444P;
    source_->width = sourceWidth;
    source_->height = sourceHeight;
    if (const int code = av_frame_get_buffer(source_.get(), 0); code < 0) return code;
  }
  const auto format = static_cast<AVPixelFormat>(picture.format);
  const AVPixelFormat converted = replication_ ? AV_PIX_FMT_YUV444P : format;
  scaler_.reset(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_RGB24,
                               replication_ ? sourceWidth : picture.width,
                               replication_ ? sourceHeight : picture.height, converted, SWS_POINT,
                               nullptr, nullptr, nullptr));
  if (!scaler_) return AVERROR(EINVAL);
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // The 1 marks the RGB side as full range and the 0 the picture as limited range; the last three
  // values leave brightness, contrast and saturation unchanged.
  return sws_setColorspaceDetails(scaler_.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
}

void PictureConverter::convert(const std::uint8_t* rgb, AVFrame& picture) {
  const std::uint8_t* in[] = {rgb};
  const int stride[] = {width_ * 3};
  if (!replication_) {
    sws_scale(scaler_.get(), in, stride, 0, height_, picture.data, picture.linesize);
    return;
  }
  AVFrame* s = source_.get();
  sws_scale(scaler_.get(), in, stride, 0, height_, s->data, s->linesize);
  for (int plane = 0; plane < 3; ++plane) {
    // Takes the picture to be planar with chroma halved both ways: at a factor of 4, a source
    // pixel fills 4x4 luma samples and 2x2 in each chroma plane.
    const int k = plane == 0 ? replication_ : replication_ / 2;
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* from = s->data[plane] + y * s->linesize[plane];
      std::uint8_t* row = picture.data[plane] + y * k * picture.linesize[plane];
      if (k == 1) {
        std::memcpy(row, from, static_cast<std::size_t>(width_));
      } else if (k == 2) {
        // Two at a time, which the compiler turns into vector stores.
        for (int x = 0; x < width_; ++x) {
          // The product repeats the byte, 0x2A to 0x2A2A, which is the same in either byte order.
          const auto pair = static_cast<std::uint16_t>(from[x] * 0x0101u);
          std::memcpy(row + 2 * x, &pair, 2);
        }
      } else {
        for (int x = 0; x < width_; ++x) {
          for (int i = 0; i < k; ++i) row[x * k + i] = from[x];
        }
      }
      // The block's first row is complete here and is copied to the k - 1 rows below it.
      for (int copy = 1; copy < k; ++copy) {
        std::memcpy(row + copy * picture.linesize[plane], row,
                    static_cast<std::size_t>(width_ * k));
      }
    }
  }
}

}  // namespace qz::frontends
