/*
 * Builds the page's devices on one clock that starts at zero, and hands them to the live host.
 */
#include "frontends/web/web_host.h"

#include <emscripten.h>

#include "platform/machine/machine.h"

namespace qz::frontends {

WebDevices::WebDevices(machine::Machine& machine, const HostOptions& options)
    : start(emscripten_get_now() / 1000.0),
      screen(options, machine.mouse),
      events([this] { return elapsed(); }),
      sound(options) {}

double WebDevices::elapsed() const { return emscripten_get_now() / 1000.0 - start; }

WebHost::WebHost(machine::Machine& machine, const HostOptions& options)
    : WebDevices(machine, options),
      LiveHost(machine, options, {screen, events, sound, [this] { return elapsed(); }, true}) {}

void WebHost::stepBegun(int step) {
  // The mark is set before the frame is asked for, so that the next present carries this step's
  // number.
  screen.markStep(step);
  presentSoon();
}

}  // namespace qz::frontends
