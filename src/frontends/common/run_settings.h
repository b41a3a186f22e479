// The run's settings as the host options ask for them, the same in the native entry and
// the page: the date and clock given, or the machine's own; the program's command line.
#pragma once

#include "frontends/common/host_options.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends {

runtime::RunSettings RunSettingsFrom(const HostOptions& options);

}  // namespace qz::frontends
