// Packed RGB frames of the screen into the encoder's picture: the colour conversion
// (BT.709, limited range) and the enlargement by nearest neighbour.
#pragma once

#include <cstdint>
#include <memory>

struct AVFrame;
struct SwsContext;

namespace qz::frontends {

class PictureConverter {
 public:
  // From sourceWidth x sourceHeight RGB into `picture`'s format and size. Returns the
  // libav error code of a failure, 0 on success.
  int open(int sourceWidth, int sourceHeight, const AVFrame& picture);
  // `rgb` must have AV_INPUT_BUFFER_PADDING_SIZE readable bytes past its end:
  // swscale reads whole vectors beyond the rows.
  void convert(const std::uint8_t* rgb, AVFrame& picture);

 private:
  struct SwsDeleter {
    void operator()(SwsContext* s) const;
  };
  struct FrameDeleter {
    void operator()(AVFrame* f) const;
  };
  int width_ = 0, height_ = 0;
  std::unique_ptr<SwsContext, SwsDeleter> scaler_;
  std::unique_ptr<AVFrame, FrameDeleter> source_;  // the source converted, when replicated
  int replication_ = 0;  // the whole factor from source to picture, when even
};

}  // namespace qz::frontends
