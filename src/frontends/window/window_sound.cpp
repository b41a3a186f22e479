#include "frontends/window/window_sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace qz::frontends {

namespace {
constexpr int kAudioRate = 48000;
constexpr int kAudioBufferSamples = 1024;
constexpr double kDrainLimit = 0.5;
constexpr double kCloseAfter = 5.0;  // seconds of silence at a prompt
}  // namespace

WindowSound::WindowSound(const HostOptions& options)
    : volume_(options.volume), mute_(options.mute) {}

double WindowSound::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Audio's probing (a sound server, then ALSA's configuration) can take a tenth of a
// second: it waits for the first rest at a prompt, the picture shown, or the first note.
void WindowSound::openOnce() {
  if (tried_) return;
  tried_ = true;
  open();
}

void WindowSound::settled() { openOnce(); }

void WindowSound::open() {
  if (mute_ || volume_ <= 0) return;
  const auto silent = [](const std::string& why) {
    std::cerr << "qzpresent: no sound: " << why << '\n';
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    silent(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  closable_ = std::string_view(SDL_GetCurrentAudioDriver()) != "disk";
  if (!openDevice()) {
    // Nothing of the audio side may stay behind: its hotplug thread would keep
    // waking to look for a device.
    silent(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool WindowSound::openDevice() {
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.userdata = this;
  want.callback = [](void* user, Uint8* stream, int length) {
    auto* self = static_cast<WindowSound*>(user);
    const std::span<float> out(reinterpret_cast<float*>(stream),
                               static_cast<std::size_t>(length) / sizeof(float));
    std::lock_guard lock(self->mutex_);
    if (self->synth_)
      self->synth_->render(out);
    else
      std::fill(out.begin(), out.end(), 0.0f);
  };
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) return false;
  {
    std::lock_guard lock(mutex_);
    // A new sequence of notes begins a buffer and 20 ms ahead of the device: room for
    // the program to queue the next tone late by that much without a gap.
    synth_.emplace(have.freq, volume_, have.samples + have.freq / 50);
    buffer_ = have.samples;
  }
  // Paused until the first note: a device between notes rests (rest()).
  paused_ = true;
  pausedAt_ = now();
  return true;
}

// Between notes the device is paused; a note unpauses it and starts a buffer and a
// lead ahead of the device, as after any silence. A paused device's thread still
// wakes for every buffer, so a long silence at a prompt (the presenter talking) closes
// the device; the next key, click or note opens it again.
void WindowSound::rest(bool waitingForInput) {
  if (device_ == 0) return;
  if (paused_) {
    if (waitingForInput && closable_ && now() - pausedAt_ >= kCloseAfter) {
      SDL_CloseAudioDevice(device_);
      device_ = 0;
      closedForRest_ = true;
    }
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (synth_->position() < synth_->endOfSound() + buffer_) return;
  }
  SDL_PauseAudioDevice(device_, 1);
  paused_ = true;
  pausedAt_ = now();
}

void WindowSound::wake() {
  if (!closedForRest_) return;
  closedForRest_ = false;
  const double from = now();
  if (!openDevice()) std::cerr << "qzpresent: no sound: " << SDL_GetError() << '\n';
  ++reopens_;
  reopenLongest_ = std::max(reopenLongest_, now() - from);
}

void WindowSound::play(const machine::Note& note) {
  openOnce();
  wake();
  if (device_ == 0) return;
  {
    std::lock_guard lock(mutex_);
    synth_->play(note);
  }
  if (paused_) {
    SDL_PauseAudioDevice(device_, 0);
    paused_ = false;
  }
}

std::optional<double> WindowSound::untilNextNote() {
  if (device_ == 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  return synth_->secondsToNextNote();
}

WindowSound::~WindowSound() {
  if (device_ != 0) {
    const auto drained = [this] {
      std::lock_guard lock(mutex_);
      return synth_->position() >= synth_->endOfSound() + buffer_;
    };
    const double limit = now() + kDrainLimit;
    while (!cut_ && !drained() && now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    SDL_CloseAudioDevice(device_);
  }
  if (reopens_ > 0 && std::getenv("QZ_WINDOW_STATS") != nullptr)
    std::fprintf(stderr, "qzpresent: audio: reopened %d times after a rest, at most %.1f ms\n",
                 reopens_, reopenLongest_ * 1000);
}

}  // namespace qz::frontends
