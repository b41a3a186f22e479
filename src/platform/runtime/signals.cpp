#include "platform/runtime/signals.h"

#include <atomic>
#include <csignal>

#include "platform/runtime/program_exit.h"

namespace qz::runtime {
namespace {

// Written only by the handler; lock-free so that the handler may touch it.
std::atomic<int> gPending{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NoteSignal(int signal) { gPending.store(signal, std::memory_order_relaxed); }

void Install(int signal) {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the next one takes the default action. SA_RESTART: output being
  // written is not cut short; the waits (poll, sleeps) return early all the same.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  Install(SIGINT);
  Install(SIGTERM);
  // A closed terminal: the run ends as when asked to, its outputs finished.
  Install(SIGHUP);
  // A reader gone (| head): the write fails with EPIPE and the run goes on to its end,
  // instead of dying with its outputs unfinished.
  std::signal(SIGPIPE, SIG_IGN);
}

int PendingSignal() { return gPending.load(std::memory_order_relaxed); }

void ThrowIfSignalled() {
  // Taken once: the end path yields again (sound running out) and must not rethrow.
  if (const int signal = gPending.exchange(0, std::memory_order_relaxed)) {
    throw ProgramExit{128 + signal};
  }
}

void ClearPendingSignal() { gPending.store(0, std::memory_order_relaxed); }

}  // namespace qz::runtime
