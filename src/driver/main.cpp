// The host's entry: options, the machine and its front end, then the program.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "platform/export/export.h"
#include "platform/headless/headless_host.h"
#include "platform/input_file.h"
#include "platform/local_time.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/printable.h"
#include "platform/program_exit.h"
#include "platform/runtime.h"
#include "platform/script.h"
#include "platform/signals.h"
#if QZ_HAVE_WINDOW
#include "platform/window/window_host.h"
#endif

namespace {

using namespace qz::platform;

// Throws when the file is refused, with the path and the reason already in the message; what
// ParseScript throws passes through to Run unchanged.
std::optional<std::vector<ScriptCommand>> LoadScript(const std::filesystem::path& path) {
  const InputFile input = ReadInputFile(path);
  if (input.refusal != InputRefusal::None)
    throw std::runtime_error("the script " + Printable(path.string()) + " " + input.why);
  return ParseScript(input.bytes);
}

// Turns the options into run settings, then either exports or runs the program on a host, and
// returns the process's exit status. The script is read before any machine or window is made, so a
// bad one ends the run with nothing to undo.
int Run(const HostOptions& options) {
  RunSettings settings;
  const LocalTime local = LocalNow();
  settings.startDate = local.date;
  settings.startClock = local.secondsOfDay;
  // The date and the time are overridden one by one: with only a time given, the run still starts
  // on today's date.
  if (options.date) settings.startDate = *options.date;
  if (options.time) settings.startClock = *options.time;
  settings.commandLine = options.commandLine;
  settings.dumpDir = options.dump;
  settings.wavPath = options.wav;
  settings.volume = options.volume;
  settings.autoplay = options.autoplay;
  settings.passes = options.passes;
  settings.endWhenScriptUsedUp = options.headless;
  if (options.script) {
    try {
      settings.script = LoadScript(*options.script);
    } catch (const ScriptError& e) {
      // The path is added here because this message comes from the parser; the handler below
      // prints its message as it is, since LoadScript has already put the path in.
      std::cerr << "qzpresent: " << Printable(options.script->string()) << ": " << e.what() << '\n';
      return kStatusUsage;
    } catch (const std::exception& e) {
      std::cerr << "qzpresent: " << e.what() << '\n';
      return kStatusUsage;
    }
  }

  // Before the window opens: SDL then keeps these instead of turning SIGINT and
  // SIGTERM into a closed window (status 0).
  InstallSignalHandlers();

  // The colour order is fixed once at start: NECCOLOR present, whatever its value.
  const ColourOrder order = std::getenv("NECCOLOR") ? ColourOrder::Nec : ColourOrder::Default;
  // Declared before the host and the runtime, which are both given it, so that it is destroyed
  // after them.
  Machine machine(order, !options.noMouse);

  // --export runs headless on its own, whatever the other options ask for.
  if (options.exportDir) {
    // The settings are moved away here, so this branch has to return: the runtime below moves from
    // the same object.
    return RunExport(*options.exportDir, machine, std::move(settings), qz::driver::Main);
  }

  std::unique_ptr<Host> host;
  if (options.headless) {
    host = std::make_unique<HeadlessHost>();
  } else {
#if QZ_HAVE_WINDOW
    try {
      host = std::make_unique<WindowHost>(machine, options);
    } catch (const std::exception& e) {
      std::cerr << "qzpresent: " << e.what()
                << "\nqzpresent: use --headless to run without a window\n";
      // A failure rather than a usage error: the options were understood, but the window could not
      // be made.
      return kStatusFailure;
    }
#else
    std::cerr << "qzpresent: this build has no window; use --headless\n";
    return kStatusFailure;
#endif
  }

  // The runtime gets the host by reference, so `host` has to stay alive until run returns.
  Runtime runtime(machine, *host, std::move(settings));
  return runtime.run(qz::driver::Main);
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program's own name. The views point into argv, which outlasts them.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  HostOptions options;
  try {
    options = ParseHostOptions(args);
  } catch (const OptionError& e) {
    // After an error the usage goes to stderr with the usage status; when asked for, it goes to
    // stdout with the OK status.
    std::cerr << "qzpresent: " << e.what() << '\n' << UsageText();
    return kStatusUsage;
  }
  // Tested before the version, so help wins when both are asked for.
  if (options.help) {
    std::cout << UsageText();
    return kStatusOk;
  }
  if (options.version) {
    std::cout << "qzpresent " << QZ_VERSION << '\n';
    return kStatusOk;
  }
  return Run(options);
}
