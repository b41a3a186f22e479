// DrawBigText on any bytes at any position, scale, colour and slant. The input is
// x, y, xScale, yScale, colour and slant as 16-bit little-endian integers, then the
// text. Run-time errors 5 and 6 are expected outcomes; a write outside the plane is
// a finding of AddressSanitizer, a pixel of another colour one of the check below.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chrprc01/chrprc01.h"
#include "fuzz_machine.h"
#include "platform/runtime/runtime_error.h"

namespace {

constexpr std::size_t kHeader = 12;

std::int16_t Int16At(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

qz::test::TestRuntime& Prepared() {
  static qz::test::TestRuntime& machine = [&]() -> qz::test::TestRuntime& {
    auto settings = qz::test::DefaultSettings();
    settings.environment = qz::test::EnvironmentOf({{"DAT", QZ_SOURCE_DIR "/assets"}});
    auto& m = qz::fuzz::Machine(settings);
    // The user-defined glyphs as start-up leaves them, so that they draw dots too.
    qz::chrprc01::LoadFontFile();
    return m;
  }();
  return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qz;
  if (size < kHeader) return -1;  // not a call: keep it out of the corpus
  auto& machine = Prepared();
  auto& graphics = machine.machine().graphics;
  graphics.clear();
  const std::int16_t x = Int16At(data), y = Int16At(data + 2), xScale = Int16At(data + 4),
                     yScale = Int16At(data + 6), colour = Int16At(data + 8),
                     slant = Int16At(data + 10);
  const std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  bool failed = false;
  try {
    chrprc01::DrawBigText(x, y, text, xScale, yScale, colour, slant);
  } catch (const runtime::RuntimeError& e) {
    // 5: a character without a JIS code, or a colour outside 0-15; 6: the slant.
    QZ_FUZZ_EXPECT(e.number() == 5 || e.number() == 6);
    failed = true;
  }
  // Dots only in the colour given; code access again after a call that ended.
  for (const std::uint8_t pixel : graphics.pixels()) QZ_FUZZ_EXPECT(pixel == 0 || pixel == colour);
  if (!failed) QZ_FUZZ_EXPECT(!machine.machine().ports.dotAccess());
  return 0;
}
