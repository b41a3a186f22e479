/*
 * Dumps the machine's state as each step begins, counting successes and keeping an error's text
 * before rethrowing it as OutputError.
 */
#include "frontends/observers/dump_writer.h"

#include "frontends/observers/dump.h"

namespace qz::frontends {

void DumpWriter::stepBegun(const runtime::StepInfo& step, const machine::Machine& machine) {
  try {
    WriteDump(dir_, machine, step);
    ++written_;
  } catch (const std::exception& e) {
    failure_ = e.what();
    throw runtime::OutputError(e.what());
  }
}

}  // namespace qz::frontends
