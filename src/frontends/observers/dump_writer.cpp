#include "frontends/observers/dump_writer.h"

#include "frontends/observers/dump.h"

namespace qz::platform {

void DumpWriter::stepBegun(const StepInfo& step, const Machine& machine) {
  try {
    WriteDump(dir_, machine, step);
  } catch (const std::exception& e) {
    throw OutputError(e.what());
  }
}

}  // namespace qz::platform
