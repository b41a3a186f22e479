// Everything the beeper played, as 16-bit mono PCM WAV at 44100 Hz.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "platform/machine/beeper.h"

namespace qz::platform {

inline constexpr int kSampleRate = 44100;

// The beeper's square wave with short ramps at note starts and ends (no clicks);
// where notes overlap the later one sounds. volume 0-100.
std::vector<std::int16_t> RenderBeeper(std::span<const Note> notes, double totalSeconds,
                                       int volume);

// Through a temporary file renamed into place. Throws std::runtime_error on failure.
void WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples);

}  // namespace qz::platform
