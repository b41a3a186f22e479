/*
 * Splits a single clock reading into local date and seconds since midnight, so the two can't fall
 * on different days.
 */
#include "frontends/common/local_time.h"

#include <sys/time.h>

#include <ctime>

namespace qz::frontends {

LocalTime LocalNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  const std::time_t t = tv.tv_sec;
  localtime_r(&t, &local);
  // tm counts years from 1900 and months from 0.
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
          local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + tv.tv_usec / 1e6};
}

}  // namespace qz::frontends
