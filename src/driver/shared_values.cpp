/*
 * Defines namespace-scope picture tables, a label, numbers and a flag, each starting empty or
 * zero.
 */
#include "driver/shared_values.h"

namespace qz::shared {

std::array<std::string, kTrainRows> trainPicture;
std::array<std::string, kLogoRows> logoPicture;
std::int16_t delayFactor = 0;
std::string dateLabel;
std::int32_t startTime = 0;
std::int16_t quitFlag = 0;

}  // namespace qz::shared
