/*
 * Launches the built executable in a folder of its own, waits for it to end, then gathers its exit
 * status, output and JSON dumps into one result. The helpers below pick dumps by kind or cut cells
 * out of them. The run's folder is left in place for callers to inspect.
 */
#include "support/run_program.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/child_process.h"

namespace qz::test {
namespace {

std::filesystem::path FreshFolder() {
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qz-run-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // A reused process id can name a folder from an earlier run, whose old dumps would be read as
  // new steps.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

ProgramRun RunProgram(const ProgramSetup& setup) {
  ProgramRun run;
  run.dir = FreshFolder();
  std::vector<std::string> args = {QZ_EXE};
  if (setup.headless) args.push_back("--headless");
  if (setup.dump) args.push_back("--dump=" + (run.dir / "dump").string());
  if (!setup.script.empty()) {
    // The temporary stream closes at the end of this statement, so the script is complete before
    // the child starts.
    std::ofstream(run.dir / "input.txt", std::ios::binary) << setup.script;
    args.push_back("--script=" + (run.dir / "input.txt").string());
  }
  args.insert(args.end(), setup.args.begin(), setup.args.end());

  std::map<std::string, std::string> env = ProgramEnvironment();
  if (!setup.datFromAssets) env.erase("DAT");
  // Applied last, so a test's own values override DAT and TZ.
  for (const auto& [k, v] : setup.env) env[k] = v;

  Child child(args, env, run.dir);
  // A timeout gives -1; death by signal gives 128 plus its number.
  run.status = child.wait(std::chrono::minutes(10)).value_or(-1);
  run.out = child.out();
  run.err = child.err();

  std::vector<std::filesystem::path> jsons;
  if (std::filesystem::is_directory(run.dir / "dump"))
    for (const auto& entry : std::filesystem::directory_iterator(run.dir / "dump"))
      if (entry.path().extension() == ".json") jsons.push_back(entry.path());
  // Directory iteration order is unspecified.
  std::sort(jsons.begin(), jsons.end());
  for (const auto& j : jsons) run.steps.push_back(nlohmann::json::parse(ReadWholeFile(j)));
  return run;
}

std::vector<nlohmann::json> StepsOfKind(const ProgramRun& run, std::string_view kind) {
  std::vector<nlohmann::json> out;
  for (const auto& s : run.steps)
    if (s["kind"] == kind) out.push_back(s);
  return out;
}

std::string VramCells(const nlohmann::json& step, int row, int c1, int c2) {
  const std::string line = step["vram"][row - 1];
  // Columns 3 to 4 take 8 characters from offset 8.
  return line.substr(static_cast<std::size_t>(4 * (c1 - 1)),
                     static_cast<std::size_t>(4 * (c2 - c1 + 1)));
}

}  // namespace qz::test
