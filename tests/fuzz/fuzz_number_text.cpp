// Number from text, then the nearest 16- and 32-bit integers: error 6 beyond the
// range is an expected outcome; anything else must be the correctly rounded value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "fuzz_machine.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/runtime_error.h"

namespace {

template <typename Int, typename Round>
void CheckNearest(double value, Round round) {
  try {
    const double r = round(value);
    QZ_FUZZ_EXPECT(std::fabs(r - value) <= 0.5);
    if (std::fabs(r - value) == 0.5) QZ_FUZZ_EXPECT(std::fmod(r, 2.0) == 0);
  } catch (const qz::runtime::RuntimeError& e) {
    QZ_FUZZ_EXPECT(e.number() == 6);
    // Only values that round outside the type overflow.
    QZ_FUZZ_EXPECT(!(std::fabs(value) < static_cast<double>(std::numeric_limits<Int>::max())));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = runtime::NumberFromText(text);
  QZ_FUZZ_EXPECT(!std::isnan(value));
  CheckNearest<std::int16_t>(value, [](double v) { return runtime::NearestInt16(v); });
  CheckNearest<std::int32_t>(value, [](double v) { return runtime::NearestInt32(v); });

  const double hex = runtime::HexFromText(text);
  QZ_FUZZ_EXPECT(hex >= 0 && !std::isnan(hex));
  return 0;
}
