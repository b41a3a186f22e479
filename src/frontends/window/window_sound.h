// The beeper through SDL's audio device, and the device's life: opened once the first
// picture is up, paused between notes, closed after a long silence at a prompt (its
// thread wakes for every buffer even while paused), opened again by the next key,
// click or note, and let drain as the run ends.
#pragma once

#include <SDL.h>

#include <chrono>
#include <mutex>
#include <optional>

#include "frontends/common/host_options.h"
#include "frontends/live/live_sound.h"
#include "frontends/window/beeper_synth.h"

namespace qz::frontends {

class WindowSound final : public LiveSound {
 public:
  explicit WindowSound(const HostOptions& options);
  // Lets a note still queued (the beep after the last answer) sound out, unless cut().
  ~WindowSound() override;
  WindowSound(const WindowSound&) = delete;
  WindowSound& operator=(const WindowSound&) = delete;

  void play(const machine::Note& note) override;
  std::optional<double> untilNextNote() override;
  void rest(bool waitingForInput) override;
  void wake() override;
  void settled() override;
  // The user closed the show: what is queued need not sound out.
  void cut() { cut_ = true; }

 private:
  double now() const;
  void openOnce();
  void open();
  bool openDevice();

  int volume_;
  bool mute_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
  bool paused_ = false;
  double pausedAt_ = 0;
  bool closedForRest_ = false;
  bool closable_ = true;  // not a driver that writes a file: reopened, it starts it again
  bool cut_ = false;
  int reopens_ = 0;
  double reopenLongest_ = 0;
  int buffer_ = 0;  // samples the device renders at a time
  std::mutex mutex_;
  std::optional<BeeperSynth> synth_;
};

}  // namespace qz::frontends
