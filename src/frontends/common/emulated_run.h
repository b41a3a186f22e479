// One run of the program on the emulated timeline, from a machine just switched on, with
// the sources and observers it is given: how the export, the video, the step album and
// every other computed run are made, so that they are one and the same run.
#pragma once

#include <functional>
#include <initializer_list>

#include "platform/machine/palette.h"
#include "platform/runtime/observer.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/source.h"

namespace qz::frontends {

struct EmulatedRun {
  runtime::RunSettings settings;
  machine::ColourOrder order = machine::ColourOrder::Default;
  bool mouseInstalled = true;
};

// The run's status; the sources are fed in the order given.
int RunEmulated(const EmulatedRun& run, std::initializer_list<runtime::InputSource*> sources,
                std::initializer_list<runtime::Observer*> observers,
                const std::function<void()>& program);
// The same on a machine the caller keeps, for those that read it afterwards.
int RunEmulated(machine::Machine& machine, const runtime::RunSettings& settings,
                std::initializer_list<runtime::InputSource*> sources,
                std::initializer_list<runtime::Observer*> observers,
                const std::function<void()>& program);

}  // namespace qz::frontends
