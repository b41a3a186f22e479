// The program's static storage: every value that lives from one routine call to the
// next, in one place. All zero or empty when the program starts, as DOS loads it;
// ResetStorage puts it back, so that one process can run the program from the start
// any number of times with the same results.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/machine/mouse_driver.h"

namespace qz::program {

inline constexpr int kTrainRows = 6;
inline constexpr int kLogoRows = 5;

// The main module's shared values (see shared_values.h).
struct SharedValues {
  std::array<std::string, kTrainRows> trainPicture;
  std::array<std::string, kLogoRows> logoPicture;
  std::int16_t delayFactor = 0;
  std::string dateLabel;
  std::int32_t startTime = 0;
  std::int16_t quitFlag = 0;
};

// NMOUSE's module-level values: the register blocks shared by all its calls, and
// whether it has shown the pointer.
struct MouseModuleValues {
  machine::RegisterBlock inRegs{};
  machine::RegisterBlock outRegs{};
  std::int16_t pointerFlag = 0;
};

struct Storage {
  SharedValues shared;
  MouseModuleValues nmouse;
};

extern Storage storage;

void ResetStorage();

}  // namespace qz::program
