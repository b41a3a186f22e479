// A day of the calendar, as the machine's date service gives it.
#pragma once

namespace qz::runtime {

struct CivilDate {
  int year, month, day;
  bool operator==(const CivilDate&) const = default;
};

}  // namespace qz::runtime
