#include "frontends/window/window_host.h"

#include <SDL.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "frontends/common/held_buttons.h"
#include "frontends/common/host_keys.h"
#include "frontends/common/picture_layout.h"
#include "frontends/common/presenter.h"
#include "frontends/common/screen_watch.h"
#include "frontends/observers/png_writer.h"
#include "frontends/window/beeper_synth.h"
#include "frontends/window/display_loss.h"
#include "frontends/window/display_move.h"
#include "frontends/window/presenter_window.h"
#include "frontends/window/window_placement.h"
#include "platform/machine/composite.h"
#include "platform/machine/machine.h"
#include "platform/runtime/program_exit.h"

namespace qz::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kTitle = "QZ観光案内システム";
constexpr double kDefaultRefresh = 60.0;
constexpr double kPumpInterval = 0.002;
constexpr int kAudioRate = 48000;
constexpr int kAudioBufferSamples = 1024;
constexpr double kAudioDrainLimit = 0.5;
constexpr double kAudioCloseAfter = 5.0;  // seconds of silence at a prompt

static_assert(sizeof(Rgb) == 3, "the frame goes to the texture as packed RGB");

HostKey KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return HostKey::Enter;
    case SDLK_ESCAPE:
      return HostKey::Escape;
    case SDLK_BACKSPACE:
      return HostKey::Backspace;
    case SDLK_TAB:
      return HostKey::Tab;
    case SDLK_DELETE:
      return HostKey::Delete;
    case SDLK_LEFT:
      return HostKey::Left;
    case SDLK_RIGHT:
      return HostKey::Right;
    case SDLK_UP:
      return HostKey::Up;
    case SDLK_DOWN:
      return HostKey::Down;
    case SDLK_PAGEDOWN:
      return HostKey::PageDown;
    case SDLK_PAGEUP:
      return HostKey::PageUp;
    case SDLK_HOME:
      return HostKey::Home;
    case SDLK_END:
      return HostKey::End;
    case SDLK_F1:
      return HostKey::F1;
    case SDLK_F11:
      return HostKey::F11;
    case SDLK_F12:
      return HostKey::F12;
    default:
      return HostKey::Other;
  }
}

// Without a GPU device node, OpenGL could only be drawn by the processor; not even
// trying spares loading a whole compiler for it.
bool MayHaveGraphicsHardware() {
#ifdef __linux__
  std::error_code error;
  return std::filesystem::exists("/dev/dri", error) ||
         std::filesystem::exists("/dev/nvidia0", error);
#else
  return true;
#endif
}

// An OpenGL renderer whose driver is a software rasteriser.
bool RasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::string_view(info.name).find("opengl") == std::string_view::npos)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  const std::string_view driver(reinterpret_cast<const char*>(name));
  for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (driver.find(software) != std::string_view::npos) return true;
  return false;
}

}  // namespace

struct WindowHost::Impl {
  Impl(Machine& m, const HostOptions& o)
      : machine(m), options(o), start(SteadyClock::now()), presenter(m, o.locked) {}
  ~Impl();

  void open();
  void openAudio();
  void openAudioOnce();
  bool openAudioDevice();
  void restAudio(bool waitingForInput);
  void wakeAudio();
  double now() const { return std::chrono::duration<double>(SteadyClock::now() - start).count(); }

  void advance(double until, bool wakeOnInput);
  bool pumpEvents();  // true when a key or a button came
  bool handle(const SDL_Event& e);
  void handleKey(const SDL_KeyboardEvent& key);
  void handleButton(const SDL_MouseButtonEvent& button);
  void handlePresenterEvent(const SDL_Event& e);
  bool forPresenterView(std::uint32_t windowID) const {
    return presenterWindow && windowID == presenterWindow->id();
  }
  void moveTo(int windowX, int windowY);
  GraphicsPoint graphicsAt(int windowX, int windowY) const;
  bool fullscreen() const;
  bool fullscreenOf(std::uint32_t windowID) const;
  void followProgramPointer();
  void updateHostPointer();
  bool visible() const;
  void present();
  void composeForView();
  // Minimised, the window still composes for the view's live picture.
  bool composingForView() const { return composeNeeded && presenterWindow && !visible(); }
  void swapDisplays();
  void carryOut(HostRequest request, std::uint32_t windowID);
  void compose();
  void draw();
  void drawWhole(const PictureLayout& l);
  void setFullscreen(bool on);
  void screenshot();
  bool sleepUntil(double wake, bool exact);  // true when a key or a button came
  void close();
  PictureLayout layout() const;
  void outputScale(double& sx, double& sy) const;

  Machine& machine;
  HostOptions options;
  SteadyClock::time_point start;

  SDL_Window* sdlWindow = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* frame = nullptr;
  SDL_Texture* stage = nullptr;
  Size stageSize;
  int maxTexture = 0;
  std::string rendererName;
  bool targetsSupported = false;
  bool videoStarted = false;

  double refreshInterval = 1.0 / kDefaultRefresh;
  double lastPresent = -1.0;
  double lastPump = -1.0;
  bool composeNeeded = true;
  bool presentNeeded = true;
  ScreenWatch screen;
  // The composed picture as the texture holds it, and what of it the window has yet
  // to show: at a prompt only the clock's row changes, once a second.
  Image picture;
  bool pictureDecorated = false;
  PixelRows drawRows;
  // The window's pixels are lost (exposed, resized, a new device) or never drawn.
  bool wholeWindow = true;
  Size drawnOutput;
  PictureLayout drawnLayout;

  bool pointerInWindow = false;
  int hostX = 0, hostY = 0;  // window coordinates of the host pointer
  bool hostPointerHidden = false;
  HeldButtons buttons;

  Presenter presenter;
  std::uint64_t presenterShown = 0;
  // SDL sends a held key's repeats as text too, right after the key's own event.
  bool textFromRepeat = false;

  int nextShot = 1;
  bool closed = false;
  std::uint64_t composes = 0, presents = 0;

  SDL_AudioDeviceID audio = 0;
  bool audioTried = false;
  bool audioPaused = false;
  double audioPausedAt = 0;
  bool audioClosedForRest = false;
  bool audioClosable = true;  // not a driver that writes a file: reopened, it starts it again
  int audioReopens = 0;
  double audioReopenLongest = 0;
  int audioBuffer = 0;  // samples the device renders at a time
  std::mutex audioMutex;
  std::optional<BeeperSynth> synth;

  // With --presenter: the presenter's view, its own window.
  std::unique_ptr<PresenterWindow> presenterWindow;
  GraphicsPoint presenterPoint;  // the last point of the live picture under its pointer
};

// ---- Opening and closing -----------------------------------------------------------

void WindowHost::Impl::open() {
  SDL_SetHint(SDL_HINT_APP_NAME, "qzpresent");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");  // the presenter may look away
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
  // SIGINT and SIGTERM are the program's own (status 130 and 143), not a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  PrepareDisplayWatch();
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  videoStarted = true;
  // Without a display SDL falls back on drivers that draw nowhere; only a user who
  // names one of those gets it.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if ((named == nullptr || *named == '\0') &&
      (driver == "offscreen" || driver == "dummy" || driver == "evdev"))
    throw std::runtime_error("cannot open a window: there is no display to show it on");

  std::vector<Rect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) SDL_GetDisplayBounds(i, &bounds);
    displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
  }
  // Throws for a display that is not there, before any window opens.
  const int display = PlaceWindows(displays, options, PictureAtFactor(1, options.aspect)).display;

  // The window at the asked scale, smaller where the desktop is smaller.
  int scale = std::max(1, options.scale);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    while (scale > 1 && (PictureAtFactor(scale, options.aspect).w > usable.w ||
                         PictureAtFactor(scale, options.aspect).h > usable.h))
      --scale;
    if (scale != options.scale && !options.fullscreen)
      std::cerr << "qzpresent: --scale=" << options.scale << " does not fit the screen ("
                << usable.w << "x" << usable.h << " usable); using --scale=" << scale << '\n';
  }
  const Size size = PictureAtFactor(scale, options.aspect);
  const WindowPlacement place = PlaceWindows(displays, options, size);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Centred by SDL unless it shares its display with the presenter's view.
  const bool besideView = options.presenter && !place.presenterFullscreen;
  const int x = besideView ? place.window.x : SDL_WINDOWPOS_CENTERED_DISPLAY(place.display);
  const int y = besideView ? place.window.y : SDL_WINDOWPOS_CENTERED_DISPLAY(place.display);
  sdlWindow = SDL_CreateWindow(kTitle, x, y, size.w, size.h, flags);
  if (sdlWindow == nullptr)
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(sdlWindow, kScreenWidth / 2, kScreenHeight / 2);
  WatchDisplay(sdlWindow);

  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (chosen || MayHaveGraphicsHardware())
    renderer =
        SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  else
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (renderer != nullptr && !chosen && RasterisesInSoftware(renderer)) {
    // OpenGL drawn by the processor (virtual machines, remote and virtual displays)
    // costs more than SDL's own software drawing, and offers no real vsync either.
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = nullptr;
  }
  if (renderer == nullptr) renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr)
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    maxTexture = std::min(info.max_texture_width, info.max_texture_height);
    rendererName = info.name;
  }
  targetsSupported = SDL_RenderTargetSupported(renderer) == SDL_TRUE;

  frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                            kScreenWidth, kScreenHeight);
  if (frame == nullptr)
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);

  SDL_DisplayMode mode{};
  const int shownOn = SDL_GetWindowDisplayIndex(sdlWindow);
  if (SDL_GetCurrentDisplayMode(shownOn < 0 ? 0 : shownOn, &mode) == 0 && mode.refresh_rate > 0)
    refreshInterval = 1.0 / mode.refresh_rate;

  if (options.presenter)
    presenterWindow =
        std::make_unique<PresenterWindow>(place.presenterWindow, place.presenterFullscreen,
                                          rendererName == "software", refreshInterval);
  if (presenterWindow) WatchDisplay(SDL_GetWindowFromID(presenterWindow->id()));

  // Black until the program draws, rather than whatever the window had.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  // Audio opens once the first picture is up (openAudioOnce).
}

void WindowHost::Impl::openAudio() {
  if (options.mute || options.volume <= 0) return;
  const auto silent = [](const std::string& why) {
    std::cerr << "qzpresent: no sound: " << why << '\n';
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    silent(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  audioClosable = std::string_view(SDL_GetCurrentAudioDriver()) != "disk";
  if (!openAudioDevice()) {
    // Nothing of the audio side may stay behind: its hotplug thread would keep
    // waking to look for a device.
    silent(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool WindowHost::Impl::openAudioDevice() {
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.userdata = this;
  want.callback = [](void* user, Uint8* stream, int length) {
    auto* self = static_cast<Impl*>(user);
    const std::span<float> out(reinterpret_cast<float*>(stream),
                               static_cast<std::size_t>(length) / sizeof(float));
    std::lock_guard lock(self->audioMutex);
    if (self->synth)
      self->synth->render(out);
    else
      std::fill(out.begin(), out.end(), 0.0f);
  };
  SDL_AudioSpec have{};
  audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                              SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (audio == 0) return false;
  {
    std::lock_guard lock(audioMutex);
    // A new sequence of notes begins a buffer and 20 ms ahead of the device: room for
    // the program to queue the next tone late by that much without a gap.
    synth.emplace(have.freq, options.volume, have.samples + have.freq / 50);
    audioBuffer = have.samples;
  }
  // Paused until the first note: a device between notes rests (restAudio).
  audioPaused = true;
  audioPausedAt = now();
  return true;
}

// Between notes the device is paused; a note unpauses it and starts a buffer and a
// lead ahead of the device, as after any silence. A paused device's thread still
// wakes for every buffer, so a long silence at a prompt (the presenter talking) closes
// the device; the next key, click or note opens it again.
void WindowHost::Impl::restAudio(bool waitingForInput) {
  if (audio == 0) return;
  if (audioPaused) {
    if (waitingForInput && audioClosable && now() - audioPausedAt >= kAudioCloseAfter) {
      SDL_CloseAudioDevice(audio);
      audio = 0;
      audioClosedForRest = true;
    }
    return;
  }
  {
    std::lock_guard lock(audioMutex);
    if (synth->position() < synth->endOfSound() + audioBuffer) return;
  }
  SDL_PauseAudioDevice(audio, 1);
  audioPaused = true;
  audioPausedAt = now();
}

void WindowHost::Impl::wakeAudio() {
  if (!audioClosedForRest) return;
  audioClosedForRest = false;
  const double from = now();
  if (!openAudioDevice()) std::cerr << "qzpresent: no sound: " << SDL_GetError() << '\n';
  ++audioReopens;
  audioReopenLongest = std::max(audioReopenLongest, now() - from);
}

WindowHost::Impl::~Impl() {
  if (audio != 0) {
    // A note still queued (the beep after the last answer) sounds out, unless the
    // presenter closed the window.
    const auto drained = [this] {
      std::lock_guard lock(audioMutex);
      return synth->position() >= synth->endOfSound() + audioBuffer;
    };
    const double limit = now() + kAudioDrainLimit;
    while (!closed && !drained() && now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    SDL_CloseAudioDevice(audio);
  }
  if (std::getenv("QZ_WINDOW_STATS") != nullptr)
    std::fprintf(stderr, "qzpresent: window: %llu frames composed, %llu presented in %.1f s (%s)\n",
                 static_cast<unsigned long long>(composes),
                 static_cast<unsigned long long>(presents), now(), rendererName.c_str());
  if (audioReopens > 0 && std::getenv("QZ_WINDOW_STATS") != nullptr)
    std::fprintf(stderr, "qzpresent: audio: reopened %d times after a rest, at most %.1f ms\n",
                 audioReopens, audioReopenLongest * 1000);
  if (presenterWindow && std::getenv("QZ_WINDOW_STATS") != nullptr)
    std::fprintf(stderr, "qzpresent: presenter's view: %llu drawn, %llu presented\n",
                 static_cast<unsigned long long>(presenterWindow->draws()),
                 static_cast<unsigned long long>(presenterWindow->presents()));
  // A lost display takes the windows with it; SDL's teardown would only talk to it.
  if (DisplayLost()) {
    (void)presenterWindow.release();
    return;
  }
  DisplayClosing();
  presenterWindow.reset();
  if (stage != nullptr) SDL_DestroyTexture(stage);
  if (frame != nullptr) SDL_DestroyTexture(frame);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (sdlWindow != nullptr) SDL_DestroyWindow(sdlWindow);
  if (videoStarted) SDL_Quit();
}

void WindowHost::Impl::close() {
  closed = true;
  throw ProgramExit{kStatusOk};
}

// ---- Time and events ---------------------------------------------------------------

void WindowHost::Impl::advance(double until, bool wakeOnInput) {
  bool input = false;
  for (;;) {
    // A yield where no time passes (the prompts read the mouse right after the key
    // poll has slept) needs no second look at the event queue.
    if (until > now() || now() - lastPump >= kPumpInterval) {
      input = pumpEvents() || input;
      lastPump = now();
    }
    if (DisplayLost()) throw ProgramExit{kStatusFailure};
    const double t = now();
    buttons.releaseDue(machine.mouse, t);
    followProgramPointer();
    updateHostPointer();
    if (screen.changed(machine, t) || presenter.version() != presenterShown)
      composeNeeded = presentNeeded = true;
    restAudio(wakeOnInput);
    const double presentAt = lastPresent + refreshInterval * 0.9;
    const bool shown = visible();
    if (presentNeeded && shown && t >= presentAt) present();
    if (composingForView() && t >= presentAt) composeForView();
    if (wakeOnInput && !presentNeeded && lastPresent >= 0) openAudioOnce();
    const double viewAt = presenterWindow ? presenterWindow->update(now()) : until;
    if (t >= until || (wakeOnInput && input)) return;
    double wake = std::min(until, viewAt);
    if ((presentNeeded && shown) || composingForView()) wake = std::min(wake, presentAt);
    wake = std::min(wake, screen.nextBlinkChange(t));
    wake = std::min(wake, buttons.nextRelease());
    input = sleepUntil(wake, !wakeOnInput) || input;
  }
}

// Woken by any event, which is handled here; the caller looks again. A wait that
// input may end anyway can overshoot by a millisecond; a timed one is kept exact.
bool WindowHost::Impl::sleepUntil(double wake, bool exact) {
  const double remaining = wake - now();
  if (remaining <= 0) return false;
  const double ms = remaining * 1000.0;
  if (!exact || ms >= 1.0) {
    SDL_Event e;
    const int timeout = static_cast<int>(exact ? std::floor(ms) : std::ceil(ms));
    if (SDL_WaitEventTimeout(&e, timeout) == 1) return handle(e);
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
  }
  return false;
}

bool WindowHost::Impl::pumpEvents() {
  bool input = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) == 1) input = handle(e) || input;
  return input;
}

bool WindowHost::Impl::handle(const SDL_Event& e) {
  // The presenter's view takes its own window's events and its pointer; its keys are
  // the presentation's (below).
  const bool toView = (e.type == SDL_WINDOWEVENT && forPresenterView(e.window.windowID)) ||
                      (e.type == SDL_MOUSEMOTION && forPresenterView(e.motion.windowID)) ||
                      ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
                       forPresenterView(e.button.windowID));
  if (toView) {
    handlePresenterEvent(e);
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
  }
  switch (e.type) {
    case SDL_QUIT:
      close();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          close();
          break;
        case SDL_WINDOWEVENT_ENTER:
          pointerInWindow = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          pointerInWindow = false;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          presentNeeded = wholeWindow = true;
          break;
        default:
          break;
      }
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      composeNeeded = presentNeeded = wholeWindow = true;
      return false;
    case SDL_KEYDOWN:
      wakeAudio();
      textFromRepeat = e.key.repeat != 0;
      handleKey(e.key);
      return true;
    case SDL_TEXTINPUT:
      carryOut(presenter.type(e.text.text, textFromRepeat, now()), e.text.windowID);
      return true;
    case SDL_MOUSEMOTION:
      pointerInWindow = true;
      moveTo(e.motion.x, e.motion.y);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      wakeAudio();
      handleButton(e.button);
      return true;
    default:
      break;
  }
  return false;
}

void WindowHost::Impl::handleKey(const SDL_KeyboardEvent& key) {
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  carryOut(presenter.press(KeyOf(key.keysym.sym), alt, key.repeat != 0, fullscreenOf(key.windowID),
                           now()),
           key.windowID);
}

// What a key asks of the window with the key's focus.
void WindowHost::Impl::carryOut(HostRequest request, std::uint32_t windowID) {
  PresenterWindow* view = forPresenterView(windowID) ? presenterWindow.get() : nullptr;
  const bool full = fullscreenOf(windowID);
  switch (request) {
    case HostRequest::ToggleFullscreen:
      if (view != nullptr)
        view->setFullscreen(!full);
      else
        setFullscreen(!full);
      break;
    case HostRequest::LeaveFullscreen:
      if (view != nullptr)
        view->setFullscreen(false);
      else
        setFullscreen(false);
      break;
    case HostRequest::Screenshot:
      screenshot();
      break;
    case HostRequest::SwapDisplays:
      swapDisplays();
      break;
    case HostRequest::None:
      break;
  }
}

bool WindowHost::Impl::fullscreen() const {
  return (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Each window has its own fullscreen: that of the window an event came to.
bool WindowHost::Impl::fullscreenOf(std::uint32_t windowID) const {
  return forPresenterView(windowID) ? presenterWindow->fullscreen() : fullscreen();
}

void WindowHost::Impl::handleButton(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT && button.button != SDL_BUTTON_RIGHT) return;
  const GraphicsPoint g = graphicsAt(button.x, button.y);
  if (presenter.button(g.x, g.y, button.state == SDL_PRESSED)) return;
  moveTo(button.x, button.y);
  buttons.change(machine.mouse, button.button == SDL_BUTTON_LEFT, button.state == SDL_PRESSED,
                 now());
}

// A click on the view's live picture is one on the screen it shows; elsewhere in the
// view the pointer and the buttons are the presenter's own.
void WindowHost::Impl::handlePresenterEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) close();
      presenterWindow->windowEvent(e.window);
      break;
    case SDL_MOUSEMOTION:
      if (const auto g = presenterWindow->graphicsAt(e.motion.x, e.motion.y)) {
        presenterPoint = *g;
        if (!presenter.pointer(g->x, g->y)) machine.mouse.hostMove(g->x, g->y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = e.button;
      if (b.button != SDL_BUTTON_LEFT && b.button != SDL_BUTTON_RIGHT) break;
      const bool down = b.state == SDL_PRESSED;
      const auto g = presenterWindow->graphicsAt(b.x, b.y);
      // A release off the picture still lets go of what a press on it held.
      if (!g && down) break;
      if (g) presenterPoint = *g;
      if (presenter.button(presenterPoint.x, presenterPoint.y, down)) break;
      if (g) machine.mouse.hostMove(g->x, g->y);
      buttons.change(machine.mouse, b.button == SDL_BUTTON_LEFT, down, now());
      break;
    }
    default:
      break;
  }
}

void WindowHost::Impl::outputScale(double& sx, double& sy) const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(sdlWindow, &ww, &wh);
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  sx = ww > 0 ? static_cast<double>(ow) / ww : 1.0;
  sy = wh > 0 ? static_cast<double>(oh) / wh : 1.0;
}

GraphicsPoint WindowHost::Impl::graphicsAt(int windowX, int windowY) const {
  double sx = 1, sy = 1;
  outputScale(sx, sy);
  return ToGraphics(layout().picture, (windowX + 0.5) * sx, (windowY + 0.5) * sy);
}

void WindowHost::Impl::moveTo(int windowX, int windowY) {
  hostX = windowX;
  hostY = windowY;
  const GraphicsPoint g = graphicsAt(windowX, windowY);
  if (presenter.pointer(g.x, g.y)) return;
  machine.mouse.hostMove(g.x, g.y);
}

void WindowHost::Impl::followProgramPointer() {
  if (!machine.mouse.takeProgramMove()) return;
  // A presenter's pointer elsewhere (another screen, another window) stays there; only
  // the pointer drawn in the picture moves.
  if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  if (!pointerInWindow || SDL_GetMouseFocus() != sdlWindow) return;
  double px = 0, py = 0, sx = 1, sy = 1;
  FromGraphics(layout().picture, {machine.mouse.x(), machine.mouse.y()}, px, py);
  outputScale(sx, sy);
  const int wx = static_cast<int>(px / sx), wy = static_cast<int>(py / sy);
  SDL_WarpMouseInWindow(sdlWindow, wx, wy);
  hostX = wx;
  hostY = wy;
}

// The host's pointer gives way to the program's over the picture; over the borders,
// and while the program hides its pointer, the host's stays.
void WindowHost::Impl::updateHostPointer() {
  double sx = 1, sy = 1;
  outputScale(sx, sy);
  const bool hide = machine.mouse.pointerShown() && pointerInWindow &&
                    presenter.state().mode != PresenterMode::Overview &&
                    layout().picture.contains((hostX + 0.5) * sx, (hostY + 0.5) * sy);
  if (hide == hostPointerHidden) return;
  hostPointerHidden = hide;
  SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

// ---- Presenting --------------------------------------------------------------------

bool WindowHost::Impl::visible() const {
  return (SDL_GetWindowFlags(sdlWindow) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

PictureLayout WindowHost::Impl::layout() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  // Fullscreen fills the screen: sharp whole factors up, then linear down to it.
  return LayoutPicture({w, h}, options.aspect, options.smooth || fullscreen());
}

void WindowHost::Impl::compose() {
  PixelRows rows = screen.takeDamage();
  const PresenterState& state = presenter.state();
  // An overlay may lie over any row: with one, or just after one, all are composed.
  const bool decorated =
      state.mode != PresenterMode::Show || presenter.paused() || !state.digits.empty();
  if (decorated || pictureDecorated || wholeWindow || picture.pixels.empty()) {
    picture = screen.frame(machine);
    presenter.decorate(picture);
    rows = PixelRows::Whole();
  } else {
    screen.redraw(machine, picture, rows);
  }
  pictureDecorated = decorated;
  presenterShown = presenter.version();
  if (!rows.empty()) {
    if (presenterWindow) presenterWindow->live(picture, rows.top, rows.bottom);
    const SDL_Rect band{0, rows.top, kScreenWidth, rows.bottom - rows.top};
    SDL_UpdateTexture(frame, &band, picture.pixels.data() + rows.top * kScreenWidth,
                      kScreenWidth * static_cast<int>(sizeof(Rgb)));
  }
  drawRows.add(rows.top, rows.bottom);
  ++composes;
}

void WindowHost::Impl::draw() {
  const PictureLayout l = layout();
  Size output;
  SDL_GetRendererOutputSize(renderer, &output.w, &output.h);
  // SDL's software renderer draws into the window's surface, which keeps what it
  // shows between presents: a band of rows drawn and presented alone costs that
  // band, not the window. A whole-factor layout maps the band onto whole output rows.
  const bool band = !wholeWindow && rendererName == "software" && l.direct() &&
                    output == drawnOutput && l.picture == drawnLayout.picture &&
                    drawnLayout.direct();
  if (band) {
    if (drawRows.empty()) return;
    const SDL_Rect src{0, drawRows.top, kScreenWidth, drawRows.bottom - drawRows.top};
    const Rect rows = PictureRowsInOutput(l.picture, drawRows.top, drawRows.bottom);
    const SDL_Rect dst{rows.x, rows.y, rows.w, rows.h};
    SDL_RenderCopy(renderer, frame, &src, &dst);
    SDL_RenderFlush(renderer);
    SDL_UpdateWindowSurfaceRects(sdlWindow, &dst, 1);
    drawRows = {};
    return;
  }
  drawWhole(l);
  wholeWindow = false;
  drawRows = {};
  drawnOutput = output;
  drawnLayout = l;
}

void WindowHost::Impl::drawWhole(const PictureLayout& l) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect dst{l.picture.x, l.picture.y, l.picture.w, l.picture.h};
  const bool staged = !l.direct() && targetsSupported &&
                      (maxTexture == 0 || std::max(l.stage.w, l.stage.h) <= maxTexture);
  if (staged && !(stageSize == l.stage && stage != nullptr)) {
    if (stage != nullptr) SDL_DestroyTexture(stage);
    stage = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, l.stage.w,
                              l.stage.h);
    stageSize = l.stage;
    if (stage != nullptr) SDL_SetTextureScaleMode(stage, SDL_ScaleModeLinear);
  }
  if (staged && stage != nullptr) {
    // Whole factors nearest-neighbour, then the last, fractional step linear: sharp
    // edges at any size, without pixels of uneven width.
    SDL_SetRenderTarget(renderer, stage);
    SDL_RenderCopy(renderer, frame, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, stage, nullptr, &dst);
  } else {
    SDL_RenderCopy(renderer, frame, nullptr, &dst);
  }
  SDL_RenderPresent(renderer);
}

void WindowHost::Impl::present() {
  if (composeNeeded) compose();
  composeNeeded = false;
  draw();
  presentNeeded = false;
  lastPresent = now();
  ++presents;
}

// With the view on another display, each window goes to the other's; on one display
// there is nothing to swap.
void WindowHost::Impl::swapDisplays() {
  if (!presenterWindow) return;
  SDL_Window* view = SDL_GetWindowFromID(presenterWindow->id());
  const int show = SDL_GetWindowDisplayIndex(sdlWindow);
  const int shown = SDL_GetWindowDisplayIndex(view);
  if (view == nullptr || show < 0 || shown < 0 || show == shown) return;
  const std::pair<SDL_Window*, int> moves[] = {{sdlWindow, shown}, {view, show}};
  MoveToDisplays(moves);
  presentNeeded = wholeWindow = true;
}

// The window's own present stays due for when it is shown again.
void WindowHost::Impl::composeForView() {
  compose();
  composeNeeded = false;
  lastPresent = now();
}

// Audio's probing (a sound server, then ALSA's configuration) can take a tenth of a
// second: it waits for the first rest at a prompt, the picture shown, or the first note.
void WindowHost::Impl::openAudioOnce() {
  if (audioTried) return;
  audioTried = true;
  openAudio();
}

// ---- The window's own keys ---------------------------------------------------------

void WindowHost::Impl::setFullscreen(bool on) {
  SDL_SetWindowFullscreen(sdlWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  presentNeeded = wholeWindow = true;
}

void WindowHost::Impl::screenshot() {
  namespace fs = std::filesystem;
  const fs::path dir = options.shots.value_or(fs::path("."));
  try {
    fs::create_directories(dir);
    fs::path path;
    for (;; ++nextShot) {
      char name[32];
      std::snprintf(name, sizeof name, "qzpresent-%04d.png", nextShot);
      path = dir / name;
      if (!fs::exists(path)) break;
    }
    ++nextShot;
    WritePng(path, Compose(machine, true));
    std::cerr << "qzpresent: screenshot " << path.string() << '\n';
  } catch (const std::exception& e) {
    std::cerr << "qzpresent: no screenshot: " << e.what() << '\n';
  }
}

// ---- The host ----------------------------------------------------------------------

WindowHost::WindowHost(Machine& machine, const HostOptions& options)
    : impl_(std::make_unique<Impl>(machine, options)) {
  impl_->open();
}

WindowHost::~WindowHost() = default;

double WindowHost::now() const { return impl_->now(); }

Presenter& WindowHost::presenter() { return impl_->presenter; }

void WindowHost::attachPresenterView(PresenterContent* content) {
  if (impl_->presenterWindow) impl_->presenterWindow->attach(content);
}

void WindowHost::advance(double until, bool wakeOnInput) { impl_->advance(until, wakeOnInput); }

void WindowHost::playNote(const Note& note) {
  impl_->openAudioOnce();
  impl_->wakeAudio();
  if (impl_->audio == 0) return;
  {
    std::lock_guard lock(impl_->audioMutex);
    impl_->synth->play(note);
  }
  if (impl_->audioPaused) {
    SDL_PauseAudioDevice(impl_->audio, 0);
    impl_->audioPaused = false;
  }
}

double WindowHost::soundEndsAt(double reckoned) {
  if (impl_->audio == 0) return reckoned;
  std::lock_guard lock(impl_->audioMutex);
  return now() + impl_->synth->secondsToNextNote();
}

void WindowHost::holdScreen() {
  const std::uint64_t buttons = impl_->machine.mouse.buttonChanges();
  impl_->machine.keys.clear();
  try {
    while (impl_->machine.keys.empty() && impl_->machine.mouse.buttonChanges() == buttons)
      impl_->advance(impl_->now() + 3600, true);
  } catch (const ProgramExit&) {
    // Closed: that dismisses it too.
  }
}

}  // namespace qz::platform
