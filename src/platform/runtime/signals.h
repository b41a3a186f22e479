// SIGINT, SIGTERM and SIGHUP end the run through its normal end, so the outputs are
// finished: the handler only notes the signal, and the runtime's yield points act on
// it. SIGPIPE is ignored: a write to a closed pipe fails instead.
#pragma once

namespace qz::runtime {

// Installs the handlers. A second signal of either kind, once the first is noted,
// ends the process at once (the default action), for a run that no longer yields.
void InstallSignalHandlers();

// The signal noted and not yet acted on, or 0.
int PendingSignal();

// Throws ProgramExit{128 + signal} when a signal is pending; the end path then runs.
void ThrowIfSignalled();

// Forgets a pending signal; for tests.
void ClearPendingSignal();

}  // namespace qz::runtime
