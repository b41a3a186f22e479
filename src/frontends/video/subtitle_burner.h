// The English drawn into the video's picture, for places that show no subtitles
// (chat previews, social video): at the bottom, at most two lines at a time. Only
// the video's frames carry it; the screen itself is left as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frontends/video/video_file.h"

namespace qz::frontends {

class SubtitleBurner {
 public:
  // The longest line drawn, in characters; longer ones are wrapped between words.
  static constexpr std::size_t kLineChars = 42;

  // For pictures of width x height; a cue of more than two lines is shown two lines
  // at a time, each pair for its share of the cue's time by its length.
  SubtitleBurner(int width, int height, const std::vector<SubtitleCue>& cues);
  ~SubtitleBurner();
  SubtitleBurner(const SubtitleBurner&) = delete;
  SubtitleBurner& operator=(const SubtitleBurner&) = delete;

  // The screen (packed RGB, screenWidth x screenHeight) enlarged to the picture's size
  // by nearest neighbour, with what shows at `seconds` drawn over it. While neither the
  // screen (`screenChanged` false) nor the text changes, the picture is not made again.
  std::span<const std::uint8_t> picture(std::span<const std::uint8_t> screen, int screenWidth,
                                        int screenHeight, double seconds, bool screenChanged);

  struct Page {
    double start, end;
    std::string text;  // one or two lines
  };
  const std::vector<Page>& pages() const { return pages_; }

 private:
  void drawBand(const Page* page);

  int width_, height_;
  std::vector<Page> pages_;
  std::vector<std::uint8_t> picture_;
  bool made_ = false;
  const Page* madeWith_ = nullptr;
  struct Band;
  std::unique_ptr<Band> band_;
};

}  // namespace qz::frontends
