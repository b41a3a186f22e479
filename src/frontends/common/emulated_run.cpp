/*
 * Joins a machine, an emulated host and a runtime for one run and returns the run's status. The
 * overload that takes an EmulatedRun makes a new machine and passes it to the other, which does
 * the work.
 */
#include "frontends/common/emulated_run.h"

#include "frontends/common/emulated_host.h"
#include "platform/machine/machine.h"

namespace qz::frontends {

int RunEmulated(machine::Machine& machine, const runtime::RunSettings& settings,
                std::initializer_list<runtime::InputSource*> sources,
                std::initializer_list<runtime::Observer*> observers,
                const std::function<void()>& program) {
  // A new host each time, so the clock starts at 0, while the machine keeps the state it came
  // with.
  EmulatedHost host;
  runtime::Runtime runtime(machine, host, settings);
  // Null entries are skipped, so a caller can pass an optional source or observer without a test
  // of its own.
  for (runtime::InputSource* source : sources)
    if (source != nullptr) runtime.addSource(*source);
  for (runtime::Observer* observer : observers)
    if (observer != nullptr) runtime.addObserver(*observer);
  return runtime.run(program);
}

int RunEmulated(const EmulatedRun& run, std::initializer_list<runtime::InputSource*> sources,
                std::initializer_list<runtime::Observer*> observers,
                const std::function<void()>& program) {
  // Gone on return, so an observer has to copy what it wants to keep.
  machine::Machine machine(run.order, run.mouseInstalled);
  return RunEmulated(machine, run.settings, sources, observers, program);
}

}  // namespace qz::frontends
