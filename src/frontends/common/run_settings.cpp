#include "frontends/common/run_settings.h"

#include <string_view>

#include "frontends/common/local_time.h"

namespace qz::frontends {

namespace {

constexpr std::string_view kHeadlessHint =
    "--headless needs --script=FILE or --autoplay=S to go on at the prompts "
    "(for example: qzpresent --headless --autoplay=0 --passes=1 --dump=out)";

}  // namespace

runtime::RunSettings RunSettingsFrom(const HostOptions& options) {
  runtime::RunSettings settings;
  const LocalTime local = LocalNow();
  settings.startDate = options.date.value_or(local.date);
  settings.startClock = options.time.value_or(local.secondsOfDay);
  settings.commandLine = options.commandLine;
  // Only a headless run has no devices that could answer a prompt later.
  settings.endWhenStuck = options.headless;
  settings.stuckHint = kHeadlessHint;
  return settings;
}

}  // namespace qz::frontends
