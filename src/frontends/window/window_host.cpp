#include "frontends/window/window_host.h"

namespace qz::frontends {

WindowDevices::WindowDevices(machine::Machine& machine, const HostOptions& options)
    : screen(options), input(machine, options, screen), sound(options) {}

WindowHost::WindowHost(machine::Machine& machine, const HostOptions& options)
    : WindowDevices(machine, options),
      LiveHost(
          machine, options,
          {screen, input, sound, [start = start] {
             return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
           }}) {}

// A note still queued sounds out as the run ends, unless the presenter closed the window.
WindowHost::~WindowHost() {
  if (input.closed()) sound.cut();
}

}  // namespace qz::frontends
