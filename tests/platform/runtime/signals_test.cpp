/*
 * Raises real signals in the test process and follows them from the handler to the end of a run. A
 * handler only notes the signal; ThrowIfSignalled or a wait of the runtime later turns it into a
 * ProgramExit whose status run returns. Dispositions and the pending signal belong to the whole
 * process, so the fixture sets them up and restores them around each test.
 */
#include "platform/runtime/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/runtime/program_exit.h"
#include "platform/runtime/services.h"
#include "support/output_files.h"
#include "support/test_runtime.h"

namespace qz::runtime {
namespace {

class Signals : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers();
    ClearPendingSignal();
  }
  void TearDown() override {
    // Back to the state the test runner had: nothing pending, default actions.
    ClearPendingSignal();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
  }
};

bool HasDefaultAction(int signal) {
  // With a null new action, sigaction only reports the current one.
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler == SIG_DFL;
}

TEST_F(Signals, AreNotedThenThrownOnceWithTheShellsStatus) {
  // The status is 128 plus the signal number: SIGINT is 2, giving 130; SIGTERM is 15, giving 143;
  // SIGHUP is 1, giving 129.
  for (const auto& [signal, status] :
       {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
    // Repeated each round because a caught signal leaves its default action behind, as the last
    // check of the loop shows.
    InstallSignalHandlers();
    EXPECT_NO_THROW(ThrowIfSignalled());
    std::raise(signal);
    EXPECT_EQ(PendingSignal(), signal);
    try {
      ThrowIfSignalled();
      ADD_FAILURE() << "no exit for signal " << signal;
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, status);
    }
    EXPECT_NO_THROW(ThrowIfSignalled());
    // A second one would end the process at once.
    EXPECT_TRUE(HasDefaultAction(signal));
  }
}

TEST_F(Signals, AWriteToAPipeWithoutAReaderFailsInsteadOfEndingTheProcess) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  // The reading end is already closed, so this write raises SIGPIPE; under its default action the
  // test process would die before errno could be checked.
  errno = 0;
  EXPECT_EQ(::write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[1]);
}

TEST_F(Signals, EndTheRunAtItsNextWaitThroughTheNormalEnd) {
  // The process id keeps test processes running at the same time from sharing one file.
  const auto wav = std::filesystem::temp_directory_path() /
                   ("signals_test-" + std::to_string(::getpid()) + ".wav");
  auto settings = test::DefaultSettings();
  settings.wavPath = wav;
  test::TestRuntime machine(settings);
  bool ranOn = false;
  const int status = machine.runtime().run([&] {
    runtime::Beep();
    runtime::TimedWait(1);
    std::raise(SIGTERM);
    // The signal is already pending here. A clock still below 2 seconds shows that this wait ended
    // without running its hour.
    runtime::TimedWait(3600);
    ranOn = true;
  });
  EXPECT_EQ(status, 143);
  EXPECT_FALSE(ranOn);
  EXPECT_LT(machine.now(), 2.0);
  // A complete file with samples shows that the recording was finished properly, even though the
  // run was cut short.
  const auto check = test::CheckWav(wav);
  EXPECT_TRUE(check.complete) << check.why;
  EXPECT_GT(check.samples, 0u);
  std::filesystem::remove(wav);
}

TEST_F(Signals, AtTheErrorReportKeepTheirStatus) {
  test::TestRuntime machine;
  const int status = machine.runtime().run([] {
    std::raise(SIGINT);
    runtime::SetTextColour(99);  // error 5: the report's key wait sees the signal
  });
  // The signal decides the status, although error 5 was being reported when it was noticed.
  EXPECT_EQ(status, 130);
}

}  // namespace
}  // namespace qz::runtime
