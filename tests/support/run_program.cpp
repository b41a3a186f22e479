#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace qz::test {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path FreshFolder() {
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qz-run-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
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
    std::ofstream(run.dir / "input.txt", std::ios::binary) << setup.script;
    args.push_back("--script=" + (run.dir / "input.txt").string());
  }
  args.insert(args.end(), setup.args.begin(), setup.args.end());

  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env.erase("DAT");
  env.erase("NECCOLOR");
  env.erase("DISPLAY");
  env["TZ"] = "UTC";
  if (setup.datFromAssets) env["DAT"] = std::string(QZ_SOURCE_DIR) + "/assets";
  for (const auto& [k, v] : setup.env) env[k] = v;

  std::vector<std::string> envStrings;
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  const auto outPath = run.dir / "stdout.txt";
  const auto errPath = run.dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, run.dir.c_str());
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    throw std::runtime_error("cannot start qzpresent");
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);

  std::vector<std::filesystem::path> jsons;
  if (std::filesystem::is_directory(run.dir / "dump"))
    for (const auto& entry : std::filesystem::directory_iterator(run.dir / "dump"))
      if (entry.path().extension() == ".json") jsons.push_back(entry.path());
  std::sort(jsons.begin(), jsons.end());
  for (const auto& j : jsons) run.steps.push_back(nlohmann::json::parse(ReadFile(j)));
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
  return line.substr(static_cast<std::size_t>(4 * (c1 - 1)),
                     static_cast<std::size_t>(4 * (c2 - c1 + 1)));
}

}  // namespace qz::test
