// The presentation in a real SDL2 window on a virtual X server, driven by real X input
// events, its window read back from the server and compared pixel for pixel with the
// headless dumps of the same steps.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/common/beeper_wave.h"
#include "frontends/common/picture_layout.h"
#include "frontends/window/window_test_support.h"
#include "slides/sound_reading.h"
#include "support/child_process.h"
#include "support/run_program.h"

extern char** environ;

namespace qz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using frontends::Aspect;
using frontends::FromGraphics;
using frontends::LayoutPicture;
using frontends::Rect;
using frontends::ToGraphics;

// The virtual server's screen: fullscreen fills it at a whole factor, 3.
constexpr int kScreenW = 1920, kScreenH = 1200;

// ---- Processes ----------------------------------------------------------------------

// Shared with the presenter's window tests.
using window::AgainstHeadless;
using window::CompareWithDump;
using window::Env;
using window::HaveTools;
using window::kCommon;
using window::Mismatch;
using window::OnPath;
using window::ParsePpm;
using window::Picture;
using window::ProcessEnv;
using window::ReadImage;
using window::SavePpm;

// Runs a tool to its end and returns its standard output.
std::string Output(const std::vector<std::string>& args, const Env& env, int* status = nullptr) {
  const fs::path dir = fs::temp_directory_path();
  const fs::path out = dir / ("qz-tool-" + std::to_string(getpid()) + ".out");
  Child child(args, env, out, "/dev/null");
  const std::optional<int> s = child.wait(20s);
  if (status != nullptr) *status = s.value_or(-1);
  std::ifstream in(out, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove(out);
  return text;
}

// ---- The X server and the window ----------------------------------------------------

// Xvfb with openbox, at the size at which fullscreen fills it at a whole factor.
class XServer : public window::XServer {
 public:
  explicit XServer(const fs::path& dir) : window::XServer(dir, kScreenW, kScreenH) {}
};

// The window's close button: the WM_DELETE_WINDOW message that window managers send.
bool SendClose(const XServer& x, const std::string& window) {
  // xdotool has no close of its own; without a window manager the message is built
  // here through the X library, loaded at run time so that the tests need no X headers.
  using Display = void;
  using OpenFn = Display* (*)(const char*);
  using InternFn = unsigned long (*)(Display*, const char*, int);
  using SendFn = int (*)(Display*, unsigned long, int, long, void*);
  using FlushFn = int (*)(Display*);
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return false;
  const auto open = reinterpret_cast<OpenFn>(dlsym(lib, "XOpenDisplay"));
  const auto intern = reinterpret_cast<InternFn>(dlsym(lib, "XInternAtom"));
  const auto send = reinterpret_cast<SendFn>(dlsym(lib, "XSendEvent"));
  const auto flush = reinterpret_cast<FlushFn>(dlsym(lib, "XFlush"));
  const auto closeDisplay = reinterpret_cast<FlushFn>(dlsym(lib, "XCloseDisplay"));
  Display* d =
      open && intern && send && flush && closeDisplay ? open(x.display().c_str()) : nullptr;
  if (d == nullptr) {
    dlclose(lib);
    return false;
  }
  // XClientMessageEvent inside the 24 longs of an XEvent.
  struct ClientMessage {
    int type;
    unsigned long serial;
    int sendEvent;
    Display* display;
    unsigned long window;
    unsigned long messageType;
    int format;
    long data[5];
  };
  union {
    ClientMessage message;
    long pad[24];
  } event{};
  constexpr int kClientMessage = 33;
  event.message.type = kClientMessage;
  event.message.window = std::stoul(window);
  event.message.messageType = intern(d, "WM_PROTOCOLS", 0);
  event.message.format = 32;
  event.message.data[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", 0));
  const bool sent = send(d, event.message.window, 0, 0, &event) != 0;
  flush(d);
  closeDisplay(d);
  dlclose(lib);
  return sent;
}

// One row of a window's pixels read straight from the X server, a millisecond or
// less a read: fast enough to see every frame the window presents. Xlib is loaded at
// run time, as for SendClose.
class RowReader {
 public:
  RowReader(const XServer& x, const std::string& window) : window_(std::stoul(window)) {
    lib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (lib_ == nullptr) return;
    open_ = reinterpret_cast<OpenFn>(dlsym(lib_, "XOpenDisplay"));
    close_ = reinterpret_cast<CloseFn>(dlsym(lib_, "XCloseDisplay"));
    getImage_ = reinterpret_cast<GetImageFn>(dlsym(lib_, "XGetImage"));
    free_ = reinterpret_cast<FreeFn>(dlsym(lib_, "XFree"));
    if (open_ && close_ && getImage_ && free_) display_ = open_(x.display().c_str());
  }
  ~RowReader() {
    if (display_ != nullptr) close_(display_);
    if (lib_ != nullptr) dlclose(lib_);
  }
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;
  bool ready() const { return display_ != nullptr; }

  // Whether each pixel of row y, `width` from the left, is black; empty when the read
  // failed (the window is being mapped or resized).
  std::vector<bool> blackPixels(int y, int width) const {
    constexpr unsigned long kAllPlanes = ~0UL;
    constexpr int kZPixmap = 2;
    Image* image =
        getImage_(display_, window_, 0, y, static_cast<unsigned>(width), 1, kAllPlanes, kZPixmap);
    if (image == nullptr) return {};
    std::vector<bool> black;
    if (image->bitsPerPixel == 32) {
      const auto* pixels = reinterpret_cast<const std::uint32_t*>(image->data);
      for (int x = 0; x < width; ++x) black.push_back((pixels[x] & 0xFFFFFF) == 0);
    }
    free_(image->data);
    free_(image);
    return black;
  }

 private:
  // The head of Xlib's XImage, as far as it is read here.
  struct Image {
    int width, height, xoffset, format;
    char* data;
    int byteOrder, bitmapUnit, bitmapBitOrder, bitmapPad, depth, bytesPerLine, bitsPerPixel;
  };
  using Display = void;
  using OpenFn = Display* (*)(const char*);
  using CloseFn = int (*)(Display*);
  using GetImageFn = Image* (*)(Display*, unsigned long, int, int, unsigned, unsigned,
                                unsigned long, int);
  using FreeFn = int (*)(void*);
  void* lib_ = nullptr;
  OpenFn open_ = nullptr;
  CloseFn close_ = nullptr;
  GetImageFn getImage_ = nullptr;
  FreeFn free_ = nullptr;
  Display* display_ = nullptr;
  unsigned long window_;
};

class Presentation {
 public:
  // With a sound file, SDL's disk driver plays the beeper into it in real time.
  Presentation(const XServer& x, const fs::path& dir, std::vector<std::string> extra,
               std::optional<fs::path> sound = std::nullopt,
               const std::vector<std::string>& common = kCommon)
      : x_(x), dir_(dir) {
    Env env = x.env();
    env.erase("NECCOLOR");
    env["SDL_AUDIODRIVER"] = sound ? "disk" : "dummy";
    if (sound) env["SDL_DISKAUDIOFILE"] = sound->string();
    env["TZ"] = "UTC";
    env["DAT"] = std::string(QZ_SOURCE_DIR) + "/assets";
    std::vector<std::string> args = {QZ_EXE, "--shots=" + (dir / "shots").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), common.begin(), common.end());
    child_ = Child(args, env, dir / "window.out", dir / "window.err");
  }

  Child& child() { return child_; }
  std::string err() const {
    std::ifstream in(dir_ / "window.err");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The program's window, once it is there.
  bool findWindow() {
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end && child_.running()) {
      std::stringstream ids(
          xdotool({"search", "--onlyvisible", "--pid", std::to_string(child_.pid())}));
      if (ids >> window_) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  std::optional<Picture> capture() const {
    return ParsePpm(
        Output({OnPath("import")->string(), "-window", window_, "-depth", "8", "ppm:-"}, x_.env()));
  }

  const std::string& window() const { return window_; }

  std::string xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), OnPath("xdotool")->string());
    return Output(args, x_.env());
  }
  // Keys and clicks come no faster than a presenter's, who does not answer again
  // while the beep of the last answer still sounds.
  void key(const std::string& name) const {
    pace();
    xdotool({"key", name});
  }
  // The host pointer onto a graphics pixel, wherever the picture lies in the window.
  void moveTo(int gx, int gy) const {
    const auto shot = capture();
    ASSERT_TRUE(shot);
    const Rect picture = LayoutPicture({shot->w, shot->h}, Aspect::Wide, false).picture;
    double wx = 0, wy = 0;
    FromGraphics(picture, {gx, gy}, wx, wy);
    xdotool({"mousemove", "--window", window_, std::to_string(static_cast<int>(wx)),
             std::to_string(static_cast<int>(wy))});
  }
  void click(int gx, int gy) const {
    moveTo(gx, gy);
    pace();
    xdotool({"click", "1"});
  }
  void pace() const {
    std::this_thread::sleep_until(lastInput_ + 150ms);
    lastInput_ = std::chrono::steady_clock::now();
  }
  bool hasSize(int w, int h) const {
    for (int i = 0; i < 100; ++i) {
      if (const auto shot = capture(); shot && shot->w == w && shot->h == h) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  void focus() const { xdotool({"windowfocus", "--sync", window_}); }
  bool close() const { return SendClose(x_, window_); }

  // After an answer: until the prompt has taken it (its row is cleared), so that the
  // next step is not mistaken for this one when their screens are alike.
  void answered(const ProgramRun& ref, std::size_t step) {
    const auto dump = ReadImage(dumpPath(ref, step));
    for (int i = 0; i < 30 && child_.running(); ++i) {
      const auto shot = capture();
      if (dump && shot && CompareWithDump(*shot, *dump, ref.steps[step - 1]).count > 0) return;
      std::this_thread::sleep_for(100ms);
    }
  }

  static fs::path dumpPath(const ProgramRun& ref, std::size_t step) {
    char name[16];
    std::snprintf(name, sizeof name, "%04zu.png", step);
    return ref.dir / "dump" / name;
  }

  // Waits until the window shows the step (and, when given, has that size); on
  // failure leaves the last capture beside the dump for a look.
  ::testing::AssertionResult shows(const ProgramRun& ref, std::size_t step, int w = 0, int h = 0) {
    const auto dump = ReadImage(dumpPath(ref, step));
    if (!dump) return ::testing::AssertionFailure() << "no dump for step " << step;
    Mismatch last{1, "nothing captured"};
    std::optional<Picture> shot;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
      if (!child_.running()) return ::testing::AssertionFailure() << "the program ended: " << err();
      shot = capture();
      if (shot && (w == 0 || (shot->w == w && shot->h == h))) {
        last = CompareWithDump(*shot, *dump, ref.steps[step - 1]);
        if (last.count == 0) return ::testing::AssertionSuccess();
      } else if (shot) {
        last = {1, "window is " + std::to_string(shot->w) + "x" + std::to_string(shot->h)};
      }
      std::this_thread::sleep_for(100ms);
    }
    if (shot) SavePpm(dir_ / ("window-" + std::to_string(step) + ".ppm"), *shot);
    return ::testing::AssertionFailure()
           << "step " << step << " (" << ref.steps[step - 1]["kind"] << "): " << last.count
           << " pixels differ, first " << last.first << "; capture in " << dir_.string();
  }

 private:
  const XServer& x_;
  fs::path dir_;
  Child child_;
  std::string window_;
  mutable std::chrono::steady_clock::time_point lastInput_;
};

// ---- Sound ----------------------------------------------------------------------------

// What the disk driver wrote: mono 32-bit float samples at the device's rate.
constexpr int kDeviceRate = 48000;

std::vector<float> ReadSound(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

struct Stretch {
  std::size_t begin, end;  // samples
};

// Stretches of sound, split at silences of a millisecond or more.
std::vector<Stretch> SoundingRuns(const std::vector<float>& s) {
  std::vector<Stretch> runs;
  const std::size_t gap = kDeviceRate / 1000;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 0.0f) continue;
    std::size_t last = i;
    for (std::size_t j = i; j < s.size() && j - last < gap; ++j)
      if (s[j] != 0.0f) last = j;
    runs.push_back({i, last + 1});
    i = last;
  }
  return runs;
}

// A run cut into its notes by the rising zero crossings: each stretch of one tone,
// low (the chime's 1202 Hz) or high (its 2038 Hz, or the beep's 2000 Hz).
struct Note {
  bool low;
  double seconds;
  double frequency;  // mean over the stretch
};

std::vector<Note> Notes(const std::vector<float>& s, Stretch run) {
  std::vector<double> c;  // rising zero crossings, to a fraction of a sample
  for (std::size_t k = run.begin + 1; k < run.end; ++k)
    if (s[k - 1] < 0 && s[k] >= 0) c.push_back(k - 1 + -s[k - 1] / (s[k] - s[k - 1]));
  // Whether the cycle ending at crossing k is one of the low note.
  const auto low = [&c](std::size_t k) { return kDeviceRate / (c[k] - c[k - 1]) < 1600; };
  std::vector<Note> notes;
  const auto note = [&](std::size_t from, std::size_t to) {
    const double seconds = (c[to] - c[from]) / kDeviceRate;
    if (to > from)
      notes.push_back({low(from + 1), seconds, static_cast<double>(to - from) / seconds});
  };
  std::size_t from = 0;
  for (std::size_t k = 2; k < c.size(); ++k)
    if (low(k) != low(from + 1)) {
      note(from, k - 1);
      from = k - 1;
    }
  if (c.size() > 1) note(from, c.size() - 1);
  // Where two notes cross-fade a cycle or two may read as either: part of a neighbour.
  std::vector<Note> merged;
  for (const Note& n : notes) {
    if (n.seconds < 0.005) continue;
    if (!merged.empty() && merged.back().low == n.low) {
      Note& m = merged.back();
      const double cycles = m.frequency * m.seconds + n.frequency * n.seconds;
      m.seconds += n.seconds;
      m.frequency = cycles / m.seconds;
    } else {
      merged.push_back(n);
    }
  }
  return merged;
}

// ---- The same sound in the window and in its WAV -----------------------------------

// A recording at its rate, -1..1.
struct Track {
  std::vector<float> samples;
  int rate;
};

Track WavTrack(const fs::path& path) {
  Track t{{}, frontends::kSampleRate};
  for (const std::int16_t s : test::ReadWav(path)) t.samples.push_back(s / 32767.0f);
  return t;
}

double Db(double level) { return 20 * std::log10(std::max(level, 1e-9)); }

double RmsOf(const Track& t, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double{t.samples[i]} * t.samples[i];
  return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from)));
}

// One of the chime's notes: its pitch, its length and its level inside its fades.
struct HeardNote {
  bool low;
  double seconds, rmsDb, peakDb;
};

// One stretch of sound as a listener hears it: its length, the level of its fade-in
// from silence and its fade-out to it, and the notes of 0.2 s in it.
struct Heard {
  double seconds, fadeInDb, fadeOutDb;
  std::vector<HeardNote> notes;
};

std::vector<Heard> Listen(const Track& t) {
  const auto& s = t.samples;
  const std::size_t gap = t.rate / 1000, fade = t.rate / 500, edge = t.rate / 200;
  std::vector<Heard> heard;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 0.0f) continue;
    std::size_t end = i + 1;
    for (std::size_t j = i, quiet = 0; j < s.size() && quiet < gap; ++j) {
      quiet = s[j] == 0.0f ? quiet + 1 : 0;
      if (s[j] != 0.0f) end = j + 1;
    }
    Heard stretch{static_cast<double>(end - i) / t.rate,
                  Db(RmsOf(t, i, i + fade)),
                  Db(RmsOf(t, end - fade, end)),
                  {}};
    // Split at each change of pitch between the chime's low tone and a high one that
    // holds for a few cycles (a cross-fade's odd cycle does not count).
    std::vector<double> c;
    for (std::size_t k = i + 1; k < end; ++k)
      if (s[k - 1] < 0 && s[k] >= 0) c.push_back(k - 1 + -s[k - 1] / (s[k] - s[k - 1]));
    const auto low = [&](std::size_t k) { return t.rate / (c[k] - c[k - 1]) < 1600; };
    std::vector<std::pair<double, bool>> bounds{{static_cast<double>(i), c.size() > 1 && low(1)}};
    for (std::size_t k = 2; k + 3 < c.size(); ++k)
      if (low(k) != low(k - 1) && low(k + 3) == low(k))
        bounds.push_back({(c[k - 2] + c[k]) / 2, low(k)});
    bounds.push_back({static_cast<double>(end), false});
    for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
      const double seconds = (bounds[b + 1].first - bounds[b].first) / t.rate;
      if (std::abs(seconds - 0.2) > 0.005) continue;
      const auto from = static_cast<std::size_t>(bounds[b].first) + edge;
      const auto to = static_cast<std::size_t>(bounds[b + 1].first) - edge;
      float peak = 0;
      for (std::size_t k = from; k < to; ++k) peak = std::max(peak, std::abs(s[k]));
      stretch.notes.push_back({bounds[b].second, seconds, Db(RmsOf(t, from, to)), Db(peak)});
    }
    heard.push_back(std::move(stretch));
    i = end;
  }
  return heard;
}

class RealWindow : public AgainstHeadless<2> {
 protected:
  void SetUp() override {
    AgainstHeadless::SetUp();
    if (setUpFailedOrSkipped()) return;
    dir_ = window::FreshTestFolder("window");
    x_.emplace(dir_);
    ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
  }

  // What a failed test leaves is kept for a look.
  void TearDown() override {
    x_.reset();
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }

  // Starts the presentation and waits for its window; skips when this build has none.
  std::unique_ptr<Presentation> start(std::vector<std::string> extra = {},
                                      std::optional<fs::path> sound = std::nullopt,
                                      const std::vector<std::string>& common = kCommon) {
    auto p = std::make_unique<Presentation>(*x_, dir_, std::move(extra), sound, common);
    if (!p->findWindow()) {
      const auto status = p->child().wait(5s);
      if (status == 1 && p->err().find("no window") != std::string::npos) return nullptr;
      ADD_FAILURE() << "no window appeared; status " << status.value_or(-1) << ": " << p->err();
      return nullptr;
    }
    if (!x_->windowManager()) p->focus();
    return p;
  }

  fs::path dir_;
  std::optional<XServer> x_;
};

// Two passes of the cycle as a presenter runs them: space keys and clicks on "Ready",
// fullscreen there and back, a screenshot, "N o" and then "Yes" to the quit question;
// and the sound that came out of the audio device meanwhile.
TEST_F(RealWindow, TwoPassesShowWhatTheDumpsShow) {
  const fs::path sound = dir_ / "sound.raw";
  auto p = start({}, sound);
  if (!p) GTEST_SKIP() << "this build has no window";
  const ProgramRun& ref = *reference_;
  const int windowW = 1280, windowH = 800;  // --scale 2 by default
  int quits = 0;
  for (std::size_t step = 1; step <= ref.steps.size(); ++step) {
    ASSERT_TRUE(p->shows(ref, step, windowW, windowH));
    const std::string kind = ref.steps[step - 1]["kind"];
    if (kind == "quit") {
      ++quits;
      // "N o" (x 152-167) the first time, "Yes" (x 120-135) the second.
      if (quits == 1)
        p->click(160, 392);
      else
        p->click(127, 392);
      p->answered(ref, step);
      continue;
    }
    switch (step) {
      case 1: {
        p->key("F12");
        const fs::path shot = dir_ / "shots" / "qzpresent-0001.png";
        for (int i = 0; i < 50 && !fs::exists(shot); ++i) std::this_thread::sleep_for(100ms);
        const auto png = ReadImage(shot);
        ASSERT_TRUE(png) << "F12 wrote no screenshot";
        const auto dump = ReadImage(ref.dir / "dump" / "0001.png");
        ASSERT_EQ(png->w, 640);
        ASSERT_EQ(png->h, 400);
        // The same picture as the dump: no pointer, only the clock differs.
        nlohmann::json noPointer = ref.steps[0];
        noPointer["pointer"]["visible"] = false;
        EXPECT_EQ(CompareWithDump(*png, *dump, noPointer).count, 0);
        p->key("space");
        break;
      }
      case 2:
        p->click(20, 392);  // on "Ready"
        break;
      case 3:
      case 4:
        if (!x_->windowManager()) {
          std::cerr << "no window manager: fullscreen left untried\n";
          p->key("space");
          break;
        }
        // Alt+Enter there and back; F11 there and Esc back. The window moves under
        // the host pointer, and with it the program's pointer: put it back.
        p->key(step == 3 ? "alt+Return" : "F11");
        ASSERT_TRUE(p->hasSize(kScreenW, kScreenH)) << "no fullscreen";
        p->moveTo(7, 391);
        ASSERT_TRUE(p->shows(ref, step, kScreenW, kScreenH)) << "in fullscreen";
        p->key(step == 3 ? "alt+Return" : "Escape");
        ASSERT_TRUE(p->hasSize(windowW, windowH)) << "still fullscreen";
        p->moveTo(7, 391);
        ASSERT_TRUE(p->shows(ref, step, windowW, windowH)) << "back in the window";
        p->key("space");
        break;
      default:
        p->key("space");
    }
    p->answered(ref, step);
  }
  EXPECT_EQ(quits, 2);
  EXPECT_EQ(p->child().wait(10s), std::optional<int>(0)) << p->err();

  // What the presenter heard: beeps and chimes that start and end without a click,
  // every low chime note 0.2 s long, every lone beep 0.1 s.
  const std::vector<float> samples = ReadSound(sound);
  const std::vector<Stretch> runs = SoundingRuns(samples);
  ASSERT_FALSE(runs.empty()) << "no sound";
  int lowNotes = 0;
  // What was measured, for a look at how close to the bounds a loaded machine came.
  std::vector<double> chime, beeps;
  int chimeStretches = 0;
  for (const Stretch& run : runs) {
    const double at = static_cast<double>(run.begin) / kDeviceRate;
    EXPECT_LT(std::abs(samples[run.begin]), 0.01) << "a click at " << at << " s";
    EXPECT_LT(std::abs(samples[run.end - 1]), 0.01) << "a click at the end of " << at << " s";
    const std::vector<Note> notes = Notes(samples, run);
    chimeStretches += std::any_of(notes.begin(), notes.end(), [](const Note& n) { return n.low; });
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const Note& n = notes[i];
      if (n.low) {
        ++lowNotes;
        // The beep of a quick answer cuts the last note short: the later note sounds.
        if (i + 1 < notes.size() && notes[i + 1].frequency < 2019) {
          EXPECT_LT(n.seconds, 0.205) << "the chime at " << at << " s";
        } else {
          EXPECT_NEAR(n.seconds, 0.2, 0.005) << "the chime at " << at << " s";
          chime.push_back(n.seconds);
        }
      } else if (n.frequency > 2019 && i > 0 && i + 1 < notes.size()) {  // between two
        EXPECT_NEAR(n.seconds, 0.2, 0.005) << "the chime at " << at << " s";
        chime.push_back(n.seconds);
      }
    }
    if (notes.size() == 1 && !notes[0].low && notes[0].frequency < 2019) {
      beeps.push_back(static_cast<double>(run.end - run.begin) / kDeviceRate);
      EXPECT_NEAR(beeps.back(), 0.1, 0.005) << "the beep at " << at << " s";
    }
  }
  const auto range = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::ostringstream text;
    text << v.size();
    if (!v.empty()) text << " of " << v.front() << " to " << v.back() << " s";
    return text.str();
  };
  std::cerr << "sound: chime notes " << range(chime) << ", beeps " << range(beeps)
            << "; the chimes in " << chimeStretches << " stretches of sound\n";
  EXPECT_EQ(lowNotes, 2 * 11);  // per pass a chime after each of the pictures' 11 rows
}

// A pass in the window with its --wav, at three volumes: what the audio device played
// (SDL's disk driver, at the device's rate) and what the WAV holds are the same sound,
// stretch for stretch and note for note, in length, fades and level, and at the level
// of the volume law.
TEST_F(RealWindow, TheWindowAndItsWavSoundAlike) {
  constexpr int kVolumes[] = {10, 50, 100};
  std::vector<std::unique_ptr<Presentation>> windows;
  for (const int volume : kVolumes) {
    const fs::path dir = dir_ / std::to_string(volume);
    fs::create_directories(dir);
    windows.push_back(std::make_unique<Presentation>(
        *x_, dir,
        std::vector<std::string>{"--autoplay=0", "--passes=1", "--volume=" + std::to_string(volume),
                                 "--wav=" + (dir / "sound.wav").string()},
        dir / "sound.raw"));
  }
  for (auto& w : windows) {
    if (!w->findWindow()) {
      const auto status = w->child().wait(5s);
      if (status == 1 && w->err().find("no window") != std::string::npos)
        GTEST_SKIP() << "this build has no window";
      FAIL() << "no window appeared: " << w->err();
    }
  }
  for (auto& w : windows) ASSERT_EQ(w->child().wait(60s), std::optional<int>(0)) << w->err();

  for (std::size_t v = 0; v < std::size(kVolumes); ++v) {
    const int volume = kVolumes[v];
    SCOPED_TRACE("--volume=" + std::to_string(volume));
    const fs::path dir = dir_ / std::to_string(volume);
    const auto device = Listen({ReadSound(dir / "sound.raw"), kDeviceRate});
    const auto wav = Listen(WavTrack(dir / "sound.wav"));
    if (device.size() != wav.size()) {
      // A stretch the device split or joined: on a busy machine its output can fall
      // behind for a moment. The notes still sound at the WAV's level.
      const auto mean = [](const std::vector<Heard>& heard, double HeardNote::*field) {
        double sum = 0;
        std::size_t n = 0;
        for (const Heard& h : heard)
          for (const HeardNote& note : h.notes) sum += note.*field, ++n;
        return std::pair{n == 0 ? 0.0 : sum / static_cast<double>(n), n};
      };
      const auto [deviceRms, deviceNotes] = mean(device, &HeardNote::rmsDb);
      const auto [wavRms, wavNotes] = mean(wav, &HeardNote::rmsDb);
      EXPECT_GE(deviceNotes, 20u);
      EXPECT_GE(wavNotes, 20u);
      EXPECT_NEAR(deviceRms, wavRms, 0.5);
      EXPECT_NEAR(mean(device, &HeardNote::peakDb).first, mean(wav, &HeardNote::peakDb).first, 0.5);
      std::cerr << "--volume=" << volume << ": " << device.size() << " stretches of sound in the "
                << "window, " << wav.size() << " in the WAV; notes at RMS " << deviceRms
                << " and " << wavRms << " dBFS\n";
      continue;
    }
    std::vector<HeardNote> chime;
    for (std::size_t k = 0; k < wav.size(); ++k) {
      const Heard& a = device[k];
      const Heard& b = wav[k];
      EXPECT_NEAR(a.fadeInDb, b.fadeInDb, 0.5) << "stretch " << k;
      EXPECT_NEAR(a.fadeOutDb, b.fadeOutDb, 0.5) << "stretch " << k;
      // On a busy machine a note may reach the device late, so that the next one (the
      // beep of an answer) cuts the stretch's last note at another moment than the WAV's
      // timeline does: the notes before it are the same, to the millisecond.
      const bool cut = std::abs(a.seconds - b.seconds) > 0.001 || a.notes.size() != b.notes.size();
      const std::size_t both = std::min(a.notes.size(), b.notes.size());
      const std::size_t same = cut && both > 0 ? both - 1 : both;
      for (std::size_t n = 0; n < same; ++n) {
        EXPECT_EQ(a.notes[n].low, b.notes[n].low) << "stretch " << k << " note " << n;
        EXPECT_NEAR(a.notes[n].seconds, b.notes[n].seconds, 0.001) << "stretch " << k;
        EXPECT_NEAR(a.notes[n].rmsDb, b.notes[n].rmsDb, 0.5) << "stretch " << k << " note " << n;
        EXPECT_NEAR(a.notes[n].peakDb, b.notes[n].peakDb, 0.5) << "stretch " << k << " note " << n;
        chime.push_back(a.notes[n]);
      }
    }
    // The chime's 22 notes but the first, which its answer's beep runs into, and on a
    // busy machine the last, which the next answer's beep can cut.
    ASSERT_GE(chime.size(), 20u);
    const double law = Db(frontends::BeeperLevel(volume));
    double deviceRms = 0, wavRms = 0;
    for (const Heard& h : wav)
      for (const HeardNote& n : h.notes) {
        EXPECT_NEAR(n.peakDb, law, 0.1);
        wavRms += n.rmsDb;
      }
    for (const HeardNote& n : chime) deviceRms += n.rmsDb;
    std::cerr << "--volume=" << volume << ": the chime's notes at " << law << " dBFS peak, RMS "
              << deviceRms / static_cast<double>(chime.size()) << " dBFS in the window, "
              << wavRms / static_cast<double>(chime.size()) << " dBFS in the WAV\n";
  }
}

// At a prompt the window sleeps: it wakes for the clock's next second and the
// blinking "Ready", twice a second in all, and no thread of it wakes in between. Then
// a presentation remote's PageDown advances, and the close button ends the run with
// status 0.
TEST_F(RealWindow, RestsAtAPromptAndClosesCleanly) {
  auto p = start({"--clicker", "--mute"});
  if (!p) GTEST_SKIP() << "this build has no window";
  ASSERT_TRUE(p->shows(*reference_, 1));
  std::this_thread::sleep_for(1s);
  constexpr double kSeconds = 6;
  const window::Rest rest =
      window::RestOver(p->child().pid(), std::chrono::duration<double>(kSeconds));
  std::cerr << "idle at a prompt: " << rest.share * 100 << "% of one core, " << rest.wakeUps
            << " wake-ups a second\n";
  EXPECT_LE(rest.share, 0.02);
  // A second's wake-ups may fall either side of the ends of the measured stretch.
  EXPECT_LE(rest.wakeUps, 2 + 2 / kSeconds);

  p->key("Next");  // PageDown
  ASSERT_TRUE(p->shows(*reference_, 2));
  ASSERT_TRUE(p->close());
  EXPECT_EQ(p->child().wait(5s), std::optional<int>(0)) << p->err();
}

// An open sound device's thread wakes for every buffer even while paused: a long
// silence at a prompt closes it, and the next key opens it again.
TEST_F(RealWindow, AnOpenSoundDeviceRestsAtAPromptToo) {
  auto p = start();
  if (!p) GTEST_SKIP() << "this build has no window";
  ASSERT_TRUE(p->shows(*reference_, 1));
  std::this_thread::sleep_for(6s);
  constexpr double kSeconds = 6;
  const window::Rest rest =
      window::RestOver(p->child().pid(), std::chrono::duration<double>(kSeconds));
  std::cerr << "idle at a prompt with a sound device: " << rest.share * 100 << "% of one core, "
            << rest.wakeUps << " wake-ups a second\n";
  EXPECT_LE(rest.share, 0.02);
  EXPECT_LE(rest.wakeUps, 2 + 2 / kSeconds);
  p->key("Next");
  ASSERT_TRUE(p->shows(*reference_, 2));
  ASSERT_TRUE(p->close());
  EXPECT_EQ(p->child().wait(5s), std::optional<int>(0)) << p->err();
  EXPECT_EQ(p->err().find("no sound"), std::string::npos) << p->err();
}

// The title's curtain wipe keeps the timeline's pace at any delay factor: each step's
// two columns turn black in the window when the timeline says, for all 320 steps. The
// pace is the slope of a line fitted through the moments every column was first seen
// black, so that the frames' spacing (one a display refresh) and when the reading
// happened to look do not count; the timeline's comes from headless runs' dump clocks.
TEST_F(RealWindow, TheCurtainWipeKeepsTheTimelinesPace) {
  constexpr int kSteps = 320;
  // From the title's answer to the next prompt: the wipe and what does not depend on
  // the delay factor. Two factors give the time of one step per unit of the factor.
  const auto toNextPrompt = [](int factor) {
    ProgramSetup setup;
    setup.args = {"--autoplay=0",    "--passes=1", "--date=1991-04-15",
                  "--time=09:00:00", "/W",         std::to_string(factor)};
    const ProgramRun run = RunProgram(setup);
    EXPECT_EQ(run.status, 0) << run.err;
    if (run.steps.size() < 2) return 0.0;
    return run.steps[1]["clock"].get<double>() - run.steps[0]["clock"].get<double>();
  };
  const double perStepAndUnit = (toNextPrompt(40) - toNextPrompt(10)) / (30.0 * kSteps);
  ASSERT_GT(perStepAndUnit, 0);

  for (const int factor : {10, 40}) {
    SCOPED_TRACE("/W " + std::to_string(factor));
    auto p = start({}, std::nullopt,
                   {"--date=1991-04-15", "--time=09:00:00", "/W", std::to_string(factor)});
    if (!p) GTEST_SKIP() << "this build has no window";
    ASSERT_TRUE(p->shows(*reference_, 1));
    RowReader reader(*x_, p->window());
    ASSERT_TRUE(reader.ready());
    // Graphics row 200 at the window's factor 2; each graphics column's left pixel.
    constexpr int kRow = 401, kWidth = 1280;
    const std::vector<bool> title = reader.blackPixels(kRow, kWidth);
    ASSERT_EQ(title.size(), static_cast<std::size_t>(kWidth));
    std::vector<double> seen(machine::kScreenWidth, -1);
    int waiting = 0;
    for (int c = 0; c < machine::kScreenWidth; ++c)
      waiting += !title[static_cast<std::size_t>(2 * c)];
    ASSERT_GT(waiting, machine::kScreenWidth / 2) << "the title's row is mostly black";

    const auto start = std::chrono::steady_clock::now();
    const double timeline = (kSteps - 1) * perStepAndUnit * factor;
    p->key("space");
    while (waiting > 0 && p->child().running()) {
      const std::vector<bool> row = reader.blackPixels(kRow, kWidth);
      const double t =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (t > 3 * timeline + 10) break;
      for (int c = 0; c < machine::kScreenWidth && row.size() == title.size(); ++c)
        if (seen[c] < 0 && !title[2 * c] && row[2 * c]) {
          seen[c] = t;
          --waiting;
        }
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(waiting, 0) << "not every column turned black";

    // Least squares of the moment against the step: the left curtain draws the even
    // columns 0, 2, ... and the right one the odd columns 639, 637, ...
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, first = 1e9, last = 0;
    for (int c = 0; c < machine::kScreenWidth; ++c) {
      if (seen[c] < 0) continue;
      const double step = c % 2 == 0 ? c / 2 : (machine::kScreenWidth - 1 - c) / 2;
      n += 1;
      sx += step;
      sy += seen[c];
      sxx += step * step;
      sxy += step * seen[c];
      first = std::min(first, seen[c]);
      last = std::max(last, seen[c]);
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double measured = slope * (kSteps - 1);
    std::cerr << "curtain wipe at /W " << factor << ": " << measured << " s in the window ("
              << last - first << " s from the first changed frame to the last), " << timeline
              << " s on the timeline\n";
    EXPECT_NEAR(measured, timeline, 0.03 * timeline);
    p.reset();
  }
}

}  // namespace
}  // namespace qz::test
