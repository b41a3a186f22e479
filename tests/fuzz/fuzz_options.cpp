// The host-option parser over any arguments: the input is the arguments separated
// by NUL bytes. Options or an OptionError; the values in their ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_machine.h"
#include "frontends/common/host_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qz;
  using namespace qz::frontends;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    args.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  try {
    const HostOptions o = ParseHostOptions(args);
    QZ_FUZZ_EXPECT(o.scale >= 1 && o.scale <= 8);
    QZ_FUZZ_EXPECT(o.volume >= 0 && o.volume <= 100);
    QZ_FUZZ_EXPECT(!o.passes || *o.passes >= 1);
    QZ_FUZZ_EXPECT(!o.autoplay || (*o.autoplay >= 0 && std::isfinite(*o.autoplay)));
    QZ_FUZZ_EXPECT(!o.time || (*o.time >= 0 && *o.time < 86400));
    if (o.date) QZ_FUZZ_EXPECT(o.date->month >= 1 && o.date->month <= 12 && o.date->day >= 1);
    // The program's command line holds only what is not the host's.
    QZ_FUZZ_EXPECT(o.commandLine.size() <= input.size());
  } catch (const OptionError&) {
  }
  return 0;
}
