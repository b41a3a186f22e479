// The built qzpresent started and left running, for tests that act on it while it
// runs (signals, a window to close, memory and files watched through /proc).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace qz::test {

// The test's own environment with the program's inputs and the display taken out,
// a fixed time zone and DAT at the shipped font file.
inline std::map<std::string, std::string> ProgramEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const char* name : {"DAT", "NECCOLOR", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    env.erase(name);
  env["TZ"] = "UTC";
  env["DAT"] = std::string(QZ_SOURCE_DIR) + "/assets";
  return env;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A process started from the tests, stopped by its id when dropped (SIGTERM, then
// SIGKILL when it does not end), its exit status and peak memory read when it ends.
class Child {
 public:
  Child() = default;
  // Starts `args` (the executable first; looked up in PATH when it has no slash) in
  // `dir`, standard input from /dev/null, output and errors to dir/stdout.txt and
  // dir/stderr.txt.
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
        const std::filesystem::path& dir)
      : dir_(dir) {
    start(args, env, dir / "stdout.txt", dir / "stderr.txt", dir);
  }
  // Output and errors to the files named; `extraFd` of this process becomes the
  // child's `extraAs` (a pipe the child writes into) when given.
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
        const std::filesystem::path& out, const std::filesystem::path& err, int extraFd = -1,
        int extraAs = -1) {
    start(args, env, out, err, {}, extraFd, extraAs);
  }
  Child(Child&& o) noexcept
      : dir_(std::move(o.dir_)),
        pid_(std::exchange(o.pid_, -1)),
        status_(o.status_),
        killed_(o.killed_),
        usage_(o.usage_) {}
  Child& operator=(Child&& o) noexcept {
    stop();
    dir_ = std::move(o.dir_);
    pid_ = std::exchange(o.pid_, -1);
    status_ = o.status_;
    killed_ = o.killed_;
    usage_ = o.usage_;
    return *this;
  }
  ~Child() { stop(); }

  pid_t pid() const { return pid_; }
  bool running() { return !poll(); }
  void signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
  }

  // The exit status (128 + signal when a signal ended it), or nothing while it runs
  // on after `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!poll()) {
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
  }

  // Whether a signal ended it (its status then 128 + the signal) instead of an exit.
  bool killed() const { return killed_; }
  // Its peak resident memory in KiB, known once it has ended.
  long peakKiB() const { return usage_.ru_maxrss; }
  std::string out() const { return ReadWholeFile(dir_ / "stdout.txt"); }
  std::string err() const { return ReadWholeFile(dir_ / "stderr.txt"); }

 private:
  void start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             const std::filesystem::path& out, const std::filesystem::path& err,
             const std::filesystem::path& dir, int extraFd = -1, int extraAs = -1) {
    std::vector<std::string> argStrings(args), envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, extraAs);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start " + args[0]);
    }
  }

  bool poll() {
    if (pid_ < 0) return true;
    int wstatus = 0;
    if (::wait4(pid_, &wstatus, WNOHANG, &usage_) != pid_) return false;
    killed_ = !WIFEXITED(wstatus);
    status_ = killed_ ? 128 + WTERMSIG(wstatus) : WEXITSTATUS(wstatus);
    pid_ = -1;
    return true;
  }

  void stop() {
    if (poll()) return;
    ::kill(pid_, SIGTERM);
    if (!wait(std::chrono::seconds(3))) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
  bool killed_ = false;
  rusage usage_{};
};

}  // namespace qz::test
