// A video file of the screen and the beeper, written through FFmpeg's libraries:
// .mp4 (H.264 + AAC), .webm (VP9 + Opus), .mkv (H.264 + Opus), each with an English
// subtitle track, shown by default. The file is made whole in a hidden scratch file
// beside it and goes to its path through OutputFile once finish() succeeded, so that
// a symlink keeps pointing where it did and a FIFO or a device is written into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/video/container_plan.h"

namespace qz::frontends {

class VideoFileError : public std::runtime_error {
 public:
  enum class Kind {
    Container,  // the name's extension is not .mp4, .webm or .mkv (a usage error)
    Path,       // a folder, or no file can be made there
    Write,      // the encoders or the disk failed while writing
  };
  VideoFileError(Kind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

struct SubtitleCue {
  double start = 0;  // seconds from the first frame
  double end = 0;
  std::string text;  // UTF-8; '\n' breaks the line
};

struct VideoSettings {
  // The frames handed to addFrame: packed RGB, 3 bytes a pixel, rows from the top.
  int sourceWidth = 640;
  int sourceHeight = 400;
  // The picture in the file, even sizes, scaled from the source by nearest neighbour:
  // 1280 x 800 is the screen at scale 2, 1280 x 960 the same stretched to 4:3.
  int width = 1280;
  int height = 800;
  int frameRate = 60;
  // Of the mono samples handed to addAudio; 0 leaves the audio track out.
  int sampleRate = 44100;
  // Cues in any order, each cut short where the next begins and where the picture
  // ends; none leaves the subtitle track out.
  std::vector<SubtitleCue> subtitles;
  // The subtitle track is the default one, which players show at once; otherwise it
  // is there to be chosen.
  bool subtitlesShown = true;
  std::string title;  // the file's title tag, when not empty
  int threads = 0;    // encoder threads; 0: as many as the machine has, up to 4
  // Each frame is encoded, at a constant rate, as video editors want. Without, a frame
  // equal to the one before is kept out of the file and the one before shown for
  // longer (at most 1 s): a mostly still screen encodes several times faster.
  bool constantRate = true;
};

class VideoFile {
 public:
  // Checks the name and the path and makes the scratch file before anything is
  // encoded. Throws VideoFileError (Container, Path or Write) or std::invalid_argument
  // for settings out of range.
  VideoFile(const std::filesystem::path& path, VideoSettings settings);
  // Without a successful finish(), removes the scratch file: the path is left as it was.
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // These throw VideoFileError (Write) when an encoder or the disk fails; then nothing
  // more can be written and the destructor removes the scratch file.

  // The next frame, 1/frameRate after the previous one; sourceWidth * sourceHeight * 3
  // bytes.
  void addFrame(std::span<const std::uint8_t> rgb);
  // The next samples of the sound, continuing the previous ones; the sound starts with
  // the first frame. Integers are full scale at +-32768, floats at +-1.
  void addAudio(std::span<const std::int16_t> samples);
  void addAudio(std::span<const float> samples);
  // Ends the sound with silence up to the last frame and every track where the
  // picture ends, flushes the encoders, writes the trailer and the file to its path.
  void finish();

  std::int64_t frames() const;  // added so far
  double seconds() const;       // the picture's length so far
  const std::filesystem::path& path() const;
  VideoContainer container() const;

  // The encoders in use, e.g. "libx264 + aac + mov_text".
  std::string encoders() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qz::frontends
