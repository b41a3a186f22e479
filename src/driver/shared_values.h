// The program-wide values of the presentation, in static storage.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qz::shared {

inline constexpr int kTrainRows = 6;
inline constexpr int kTrainColumns = 68;
inline constexpr int kLogoRows = 5;
inline constexpr int kLogoColumns = 24;
inline constexpr int kDateLabelLength = 8;
inline constexpr std::int16_t kDefaultDelayFactor = 10;

// Colour letters of the closing screen's pictures; a blank means no cell.
extern std::array<std::string, kTrainRows> trainPicture;
extern std::array<std::string, kLogoRows> logoPicture;
extern std::int16_t delayFactor;
extern std::string dateLabel;   // "YY/MM/DD"
extern std::int32_t startTime;  // whole seconds since midnight
extern std::int16_t quitFlag;   // 1 ends the slide cycle

}  // namespace qz::shared
