// The program-wide values of the presentation, by the names the program uses; they
// live in the program's static storage.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "driver/program_storage.h"

namespace qz::program::shared {

using program::kLogoRows;
using program::kTrainRows;
inline constexpr int kTrainColumns = 68;
inline constexpr int kLogoColumns = 24;
inline constexpr int kDateLabelLength = 8;
inline constexpr std::int16_t kDefaultDelayFactor = 10;

// Colour letters of the closing screen's pictures; a blank means no cell.
inline std::array<std::string, kTrainRows>& trainPicture = program::storage.shared.trainPicture;
inline std::array<std::string, kLogoRows>& logoPicture = program::storage.shared.logoPicture;
inline std::int16_t& delayFactor = program::storage.shared.delayFactor;
inline std::string& dateLabel = program::storage.shared.dateLabel;    // "YY/MM/DD"
inline std::int32_t& startTime = program::storage.shared.startTime;  // whole seconds since midnight
inline std::int16_t& quitFlag = program::storage.shared.quitFlag;    // 1 ends the slide cycle

}  // namespace qz::program::shared
