// One process runs the program from the start again: after a run that ended in the
// run-time error report, the next run shows what a fresh process shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "frontends/common/emulated_host.h"
#include "frontends/observers/dump_writer.h"
#include "frontends/sources/autoplay_source.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"
#include "support/child_process.h"
#include "support/run_program.h"
#include "support/test_runtime.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// One run in this process, as `qzpresent --headless --autoplay=0 --passes=1` with the
// date and time below runs it.
int RunHere(const std::string& dat, const std::string& commandLine, const fs::path& dump) {
  runtime::RunSettings settings;
  settings.startDate = {2026, 12, 20};
  settings.startClock = 10 * 3600;
  settings.commandLine = commandLine;
  settings.environment = test::EnvironmentOf({{"DAT", dat}});
  machine::Machine machine;
  frontends::EmulatedHost host;
  runtime::Runtime runtime(machine, host, settings);
  frontends::AutoplaySource autoplay(0, 1);
  frontends::DumpWriter dumps(dump);
  runtime.addSource(autoplay);
  runtime.addObserver(dumps);
  return runtime.run(program::driver::Start);
}

std::vector<std::string> FilesOf(const fs::path& dir) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(dir)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> files;
  for (const auto& p : paths) files.push_back(p.filename().string() + "\n" + test::ReadWholeFile(p));
  return files;
}

struct SecondRun {
  const char* what;
  std::string commandLine;  // of the second run; the first fails for want of its font file
  int status;
};

class RunAgain : public ::testing::TestWithParam<SecondRun> {};

TEST_P(RunAgain, ShowsWhatAFreshProcessShows) {
  const SecondRun& second = GetParam();
  const fs::path dir = fs::path(::testing::TempDir()) / ("qz-run-again-" + std::string(second.what));
  fs::remove_all(dir);
  const std::string assets = std::string(QZ_SOURCE_DIR) + "/assets";

  ASSERT_EQ(RunHere("/nonexistent", "", dir / "first"), 1);
  ASSERT_EQ(RunHere(assets, second.commandLine, dir / "again"), second.status);

  const auto fresh = test::RunProgram({.args = {"--autoplay=0", "--passes=1", "--date=2026-12-20",
                                                "--time=10:00:00", second.commandLine}});
  ASSERT_EQ(fresh.status, second.status) << fresh.err;
  EXPECT_EQ(FilesOf(dir / "again"), FilesOf(fresh.dir / "dump"));
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(AfterAnErrorReport, RunAgain,
                         ::testing::Values(SecondRun{"pass", "", 0},
                                           SecondRun{"error", "/W 40000", 1}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace qz
