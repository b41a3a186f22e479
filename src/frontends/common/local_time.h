// The host's local date and time of day, where the machine's clock starts by default.
#pragma once

#include "platform/runtime/civil_date.h"

namespace qz::frontends {

struct LocalTime {
  runtime::CivilDate date;
  double secondsOfDay;  // with the fraction of the current second
};

LocalTime LocalNow();

}  // namespace qz::frontends
