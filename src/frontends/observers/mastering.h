// The sound of the files made to be shared (a video's sound track, an export's
// sound.wav): the beeper's wave at full volume under one fixed gain, so that it plays
// at the loudness of online video with headroom for the codecs: -16 LUFS integrated,
// a true peak under -1 dBTP, measured with FFmpeg's ebur128 filter.
#pragma once

#include <cmath>

namespace qz::frontends {

// The wave's level at full volume, under which the gain is measured.
inline constexpr int kMasteredVolume = 100;
inline constexpr double kMasteringGainDb = -7.35;

// The volume a recording is made at: full unless the listener chose one, nothing when
// muted; the mastering gain comes on top.
inline int RecordingVolume(int volume, bool given, bool mute) {
  if (mute) return 0;
  return given ? volume : kMasteredVolume;
}

inline double MasteringGain() { return std::pow(10.0, kMasteringGainDb / 20); }

}  // namespace qz::frontends
