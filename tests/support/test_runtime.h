// A headless machine with its runtime installed, for tests that call the program's
// routines directly.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace qz::test {

// Every prompt is answered at once (autoplay 0: a space at a pause, N at the quit
// dialog, a key at the error report), the environment is empty, the clock starts
// at 1991-04-15 09:00:00.
inline platform::RunSettings DefaultSettings() {
  platform::RunSettings settings;
  settings.autoplay = 0.0;
  settings.environment = [](std::string_view) -> std::optional<std::string> { return {}; };
  return settings;
}

// An environment of the given variables only.
inline auto EnvironmentOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    if (auto it = vars.find(std::string(name)); it != vars.end()) return it->second;
    return std::nullopt;
  };
}

class TestRuntime {
 public:
  explicit TestRuntime(platform::RunSettings settings = DefaultSettings(),
                       platform::ColourOrder order = platform::ColourOrder::Default,
                       bool mouseInstalled = true)
      : machine_(order, mouseInstalled), runtime_(machine_, host_, std::move(settings)) {}

  platform::Machine& machine() { return machine_; }
  platform::Runtime& runtime() { return runtime_; }
  double now() { return host_.now(); }

 private:
  platform::Machine machine_;
  platform::HeadlessHost host_;
  platform::Runtime runtime_;
};

}  // namespace qz::test
