// A real SDL2 window on a virtual X server, driven by real X input events and read back
// from the server: the pieces the window's tests share.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/common/picture_layout.h"
#include "support/child_process.h"
#include "support/run_program.h"

namespace qz::test::window {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What a process (all its threads) used over a stretch of the test's own waiting.
struct Rest {
  double share = 0;        // of one core
  double wakeUps = 0;      // a second: the times its threads went to sleep
  double preemptions = 0;  // a second: the times they were put off a processor
};

inline Rest RestOver(pid_t pid, std::chrono::duration<double> stretch) {
  struct Use {
    double seconds = 0;
    long sleeps = 0, preempted = 0;
  };
  const auto use = [pid] {
    Use u;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc + "/stat");
    const std::string line{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    std::stringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    for (int i = 3; i <= 15 && fields >> f; ++i)
      if (i == 14 || i == 15) u.seconds += std::stod(f) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code ec;
    for (fs::directory_iterator t(proc + "/task", ec), end; !ec && t != end; t.increment(ec)) {
      std::ifstream status(t->path() / "status");
      for (std::string l; std::getline(status, l);) {
        if (l.starts_with("voluntary_ctxt_switches:")) u.sleeps += std::stol(l.substr(24));
        if (l.starts_with("nonvoluntary_ctxt_switches:")) u.preempted += std::stol(l.substr(27));
      }
    }
    return u;
  };
  const Use before = use();
  std::this_thread::sleep_for(stretch);
  const Use after = use();
  const double s = stretch.count();
  return {(after.seconds - before.seconds) / s,
          static_cast<double>(after.sleeps - before.sleeps) / s,
          static_cast<double>(after.preempted - before.preempted) / s};
}

inline std::optional<fs::path> OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0)
      return fs::path(dir) / name;
  return std::nullopt;
}

using Env = std::map<std::string, std::string>;

inline Env ProcessEnv() {
  Env env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (const auto eq = entry.find('='); eq != std::string::npos)
      env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

// Runs a tool to its end and returns its standard output.
inline std::string Output(const std::vector<std::string>& args, const Env& env) {
  const fs::path out = fs::temp_directory_path() / ("qz-tool-" + std::to_string(getpid()) + ".out");
  Child child(args, env, out, "/dev/null");
  child.wait(20s);
  std::ifstream in(out, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove(out);
  return text;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  std::array<std::uint8_t, 3> at(int x, int y) const {
    const auto i = static_cast<std::size_t>(3 * (y * w + x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  bool allBlack() const {
    for (const std::uint8_t v : rgb)
      if (v != 0) return false;
    return true;
  }
};

// Binary PPM (P6, maxval 255), comments allowed.
inline std::optional<Picture> ParsePpm(const std::string& data) {
  std::size_t pos = 0;
  const auto token = [&]() -> std::string {
    for (;;) {
      while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
      if (pos < data.size() && data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    const std::size_t start = pos;
    while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return data.substr(start, pos - start);
  };
  if (token() != "P6") return std::nullopt;
  Picture p;
  p.w = std::stoi(token());
  p.h = std::stoi(token());
  if (token() != "255") return std::nullopt;
  ++pos;
  const auto size = static_cast<std::size_t>(3 * p.w * p.h);
  if (data.size() - pos < size) return std::nullopt;
  p.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return p;
}

inline std::optional<Picture> ReadImage(const fs::path& path) {
  return ParsePpm(
      Output({OnPath("convert")->string(), path.string(), "-depth", "8", "ppm:-"}, ProcessEnv()));
}

inline void SavePpm(const fs::path& path, const Picture& p) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << p.w << ' ' << p.h << "\n255\n";
  out.write(reinterpret_cast<const char*>(p.rgb.data()),
            static_cast<std::streamsize>(p.rgb.size()));
}

struct Mismatch {
  int count = 0;
  std::string first;
};

// The window's picture against a dump, pixel for pixel through the crisp layout, the
// borders black. Left out: the clock (real time in the window) and the pointer.
inline Mismatch CompareWithDump(const Picture& window, const Picture& dump,
                                const nlohmann::json& step) {
  const frontends::Rect picture =
      frontends::LayoutPicture({window.w, window.h}, frontends::Aspect::Wide, false).picture;
  const bool pointer = step["pointer"]["visible"];
  const int px = step["pointer"]["x"], py = step["pointer"]["y"];
  Mismatch m;
  const auto note = [&m](int x, int y, const std::string& what) {
    if (m.count++ == 0)
      m.first = "window pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + what;
  };
  for (int y = 0; y < window.h; ++y)
    for (int x = 0; x < window.w; ++x) {
      const auto got = window.at(x, y);
      if (!picture.contains(x + 0.5, y + 0.5)) {
        if (got != std::array<std::uint8_t, 3>{0, 0, 0}) note(x, y, "border not black");
        continue;
      }
      const auto g = frontends::ToGraphics(picture, x + 0.5, y + 0.5);
      if (g.y >= 384 && g.x >= 600) continue;
      if (pointer && g.x >= px && g.x < px + 11 && g.y >= py && g.y < py + 17) continue;
      if (got != dump.at(g.x, g.y))
        note(x, y, "graphics " + std::to_string(g.x) + "," + std::to_string(g.y) + " differs");
    }
  return m;
}

inline bool HaveTools() {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (!OnPath(tool)) return false;
  return true;
}

// The headless passes that a window's test compares its screens with.
inline ProgramRun HeadlessReference(int passes, const std::vector<std::string>& common) {
  ProgramSetup setup;
  setup.args = {"--autoplay=0", "--passes=" + std::to_string(passes)};
  setup.args.insert(setup.args.end(), common.begin(), common.end());
  return RunProgram(setup);
}

// The date, the clock and a quick pace that the window tests and their headless
// references share.
inline const std::vector<std::string> kCommon = {"--date=1991-04-15", "--time=09:00:00", "/w", "1"};

// A suite whose windows are compared with the dumps of `Passes` headless passes, run
// once for the suite.
template <int Passes>
class AgainstHeadless : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (HaveTools()) reference_ = new ProgramRun(HeadlessReference(Passes, kCommon));
  }
  static void TearDownTestSuite() {
    delete reference_;
    reference_ = nullptr;
  }
  // Skips without the tools. A derived SetUp goes on only when this one passed.
  void SetUp() override {
    if (!HaveTools()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
    ASSERT_EQ(reference_->status, 0) << reference_->err;
    ASSERT_FALSE(reference_->steps.empty());
  }
  bool setUpFailedOrSkipped() const { return IsSkipped() || HasFatalFailure(); }

  static const ProgramRun& ref() { return *reference_; }

  inline static ProgramRun* reference_ = nullptr;
};

// An empty folder of the running test's own; `kind` tells the test files apart.
inline fs::path FreshTestFolder(const std::string& kind) {
  const fs::path dir =
      fs::temp_directory_path() / ("qz-" + kind + "-" + std::to_string(getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A virtual X server on a display number it picks itself, with openbox when there is
// one: Xvfb for one screen; for a desktop of several displays side by side (a laptop
// and its projector) Xorg's dummy driver, whose outputs RandR reports as monitors do.
class XServer {
 public:
  XServer(const fs::path& dir, int w, int h) {
    start({OnPath("Xvfb").value_or("Xvfb").string(), "-displayfd", "3", "-noreset", "-screen", "0",
           std::to_string(w) + "x" + std::to_string(h) + "x24", "-nolisten", "tcp"},
          dir);
    startWindowManager(dir);
  }
  // Display 0 the primary, the others to its right in order; empty display() when Xorg
  // cannot be started here (not installed, or not allowed for this user).
  XServer(const fs::path& dir, const std::vector<std::pair<int, int>>& displays) {
    const auto xorg = OnPath("Xorg");
    const auto xrandr = OnPath("xrandr");
    if (!xorg || !xrandr || displays.empty()) return;
    int width = 0, height = 0;
    for (const auto& [w, h] : displays) width += w, height = std::max(height, h);
    {
      std::ofstream conf(dir / "xorg.conf");
      conf << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n"
           << "  Option \"DontVTSwitch\" \"true\"\nEndSection\n"
           << "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
           << "  VideoRam " << width * height * 4 / 1024 + 16384 << "\nEndSection\n"
           << "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
           << "  DefaultDepth 24\n  SubSection \"Display\"\n    Depth 24\n    Virtual " << width
           << ' ' << height << "\n  EndSubSection\nEndSection\n";
    }
    // Sharing the console's terminal, so that the server never switches or takes it.
    start({xorg->string(), "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-config",
           (dir / "xorg.conf").string(), "-logfile", (dir / "xorg.log").string(), "-sharevts",
           "-novtswitch", "-keeptty"},
          dir);
    if (display_.empty()) return;
    int left = 0;
    for (std::size_t i = 0; i < displays.size(); ++i) {
      const auto [w, h] = displays[i];
      const std::string mode = "qz" + std::to_string(w) + "x" + std::to_string(h);
      const std::string output = "DUMMY" + std::to_string(i);
      // A plausible 60 Hz timing: the dummy outputs take any mode they are given.
      const int htotal = w + 160, vtotal = h + 30;
      Output(
          {xrandr->string(), "--newmode", mode,
           std::to_string(htotal * vtotal * 60 / 10000 / 100.0), std::to_string(w),
           std::to_string(w + 48), std::to_string(w + 80), std::to_string(htotal),
           std::to_string(h), std::to_string(h + 3), std::to_string(h + 9), std::to_string(vtotal)},
          env());
      Output({xrandr->string(), "--addmode", output, mode}, env());
      std::vector<std::string> set = {
          xrandr->string(),           "--output", output, "--mode", mode, "--pos",
          std::to_string(left) + "x0"};
      if (i == 0) set.push_back("--primary");
      Output(set, env());
      left += w;
    }
    std::stringstream monitors(Output({xrandr->string(), "--listmonitors"}, env()));
    std::string word;
    monitors >> word >> word;
    if (word != std::to_string(displays.size()))
      display_.clear();
    else
      startWindowManager(dir);
  }
  const std::string& display() const { return display_; }
  bool windowManager() const { return windowManager_; }
  Env env() const {
    Env env = ProcessEnv();
    env["DISPLAY"] = display_;
    return env;
  }
  std::string xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), OnPath("xdotool")->string());
    return Output(args, env());
  }
  // The host pointer's place on the screen.
  std::pair<int, int> pointer() const {
    std::stringstream out(xdotool({"getmouselocation", "--shell"}));
    int x = -1, y = -1;
    for (std::string line; std::getline(out, line);) {
      if (line.starts_with("X=")) x = std::stoi(line.substr(2));
      if (line.starts_with("Y=")) y = std::stoi(line.substr(2));
    }
    return {x, y};
  }

 private:
  // Starts the server and waits for the display number it writes to descriptor 3.
  void start(const std::vector<std::string>& args, const fs::path& dir) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = Child(args, ProcessEnv(), dir / "server.out", dir / "server.err", fds[1], 3);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) == 1) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  void startWindowManager(const fs::path& dir) {
    if (display_.empty()) return;
    if (const auto wm = OnPath("openbox")) {
      wm_ = Child({wm->string()}, env(), dir / "wm.out", dir / "wm.err");
      std::this_thread::sleep_for(500ms);
      windowManager_ = wm_.running();
    }
  }

  Child server_;
  Child wm_;
  std::string display_;
  bool windowManager_ = false;
};

class Presentation {
 public:
  Presentation(const XServer& x, const fs::path& dir, const std::vector<std::string>& args)
      : x_(x), dir_(dir) {
    Env env = x.env();
    env.erase("NECCOLOR");
    env["SDL_AUDIODRIVER"] = "dummy";
    env["TZ"] = "UTC";
    env["DAT"] = std::string(QZ_SOURCE_DIR) + "/assets";
    std::vector<std::string> all = {QZ_EXE};
    all.insert(all.end(), args.begin(), args.end());
    child_ = Child(all, env, dir / "window.out", dir / "window.err");
  }

  Child& child() { return child_; }
  std::string err() const {
    std::ifstream in(dir_ / "window.err");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  bool findWindow() {
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end && child_.running()) {
      std::stringstream ids(
          x_.xdotool({"search", "--onlyvisible", "--pid", std::to_string(child_.pid())}));
      if (ids >> window_) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  const std::string& window() const { return window_; }
  // All of the program's windows on the screen now; and which one the others act on.
  std::vector<std::string> windows() const {
    std::stringstream ids(
        x_.xdotool({"search", "--onlyvisible", "--pid", std::to_string(child_.pid())}));
    std::vector<std::string> all;
    for (std::string id; ids >> id;) all.push_back(id);
    return all;
  }
  void use(const std::string& window) { window_ = window; }

  std::optional<Picture> capture() const {
    return ParsePpm(
        Output({OnPath("import")->string(), "-window", window_, "-depth", "8", "ppm:-"}, x_.env()));
  }

  // Keys come no faster than a presenter's.
  void key(const std::string& name) const {
    pace();
    x_.xdotool({"key", name});
  }
  void pace() const {
    std::this_thread::sleep_until(lastInput_ + 150ms);
    lastInput_ = std::chrono::steady_clock::now();
  }
  void focus() const { x_.xdotool({"windowfocus", "--sync", window_}); }

  bool hasSize(int w, int h) const {
    for (int i = 0; i < 100; ++i) {
      if (const auto shot = capture(); shot && shot->w == w && shot->h == h) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  static fs::path dumpPath(const ProgramRun& ref, std::size_t step) {
    char name[16];
    std::snprintf(name, sizeof name, "%04zu.png", step);
    return ref.dir / "dump" / name;
  }

  // How the window compares with the dump of `step` now.
  Mismatch against(const ProgramRun& ref, std::size_t step) const {
    const auto dump = ReadImage(dumpPath(ref, step));
    const auto shot = capture();
    if (!dump || !shot) return {1, "nothing to compare"};
    return CompareWithDump(*shot, *dump, ref.steps[step - 1]);
  }

  // Waits until the window shows the step; on failure keeps the last capture.
  ::testing::AssertionResult shows(const ProgramRun& ref, std::size_t step,
                                   std::chrono::milliseconds within = 30s) {
    const auto dump = ReadImage(dumpPath(ref, step));
    if (!dump) return ::testing::AssertionFailure() << "no dump for step " << step;
    Mismatch last{1, "nothing captured"};
    std::optional<Picture> shot;
    const auto end = std::chrono::steady_clock::now() + within;
    do {
      if (!child_.running()) return ::testing::AssertionFailure() << "the program ended: " << err();
      shot = capture();
      if (shot) {
        last = CompareWithDump(*shot, *dump, ref.steps[step - 1]);
        if (last.count == 0) return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    if (shot) SavePpm(dir_ / ("window-" + std::to_string(step) + ".ppm"), *shot);
    return ::testing::AssertionFailure()
           << "step " << step << " (" << ref.steps[step - 1]["kind"] << "): " << last.count
           << " pixels differ, first " << last.first << "; capture in " << dir_.string();
  }

  // Shows the step and goes on showing it for a while: nothing moved on.
  ::testing::AssertionResult staysAt(const ProgramRun& ref, std::size_t step,
                                     std::chrono::milliseconds for_ = 1500ms) {
    if (auto shown = shows(ref, step); !shown) return shown;
    const auto end = std::chrono::steady_clock::now() + for_;
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(250ms);
      if (const Mismatch m = against(ref, step); m.count > 0)
        return ::testing::AssertionFailure()
               << "left step " << step << ": " << m.count << " pixels differ, first " << m.first;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  const XServer& x_;
  fs::path dir_;
  Child child_;
  std::string window_;
  mutable std::chrono::steady_clock::time_point lastInput_;
};

}  // namespace qz::test::window
