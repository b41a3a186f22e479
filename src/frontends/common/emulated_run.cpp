#include "frontends/common/emulated_run.h"

#include "frontends/common/emulated_host.h"
#include "platform/machine/machine.h"

namespace qz::platform {

int RunEmulated(Machine& machine, const RunSettings& settings,
                std::initializer_list<InputSource*> sources,
                std::initializer_list<Observer*> observers, const std::function<void()>& program) {
  EmulatedHost host;
  Runtime runtime(machine, host, settings);
  for (InputSource* source : sources)
    if (source != nullptr) runtime.addSource(*source);
  for (Observer* observer : observers)
    if (observer != nullptr) runtime.addObserver(*observer);
  return runtime.run(program);
}

int RunEmulated(const EmulatedRun& run, std::initializer_list<InputSource*> sources,
                std::initializer_list<Observer*> observers, const std::function<void()>& program) {
  Machine machine(run.order, run.mouseInstalled);
  return RunEmulated(machine, run.settings, sources, observers, program);
}

}  // namespace qz::platform
