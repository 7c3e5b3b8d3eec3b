/*
 * Feeds SDL's audio callback from a ring of samples that the main thread fills. Open sizes the
 * ring and starts the device; after that a caller asks FramesToRender how much is missing and
 * passes that many interleaved frames to Submit. head and tail count samples, not frames, and are
 * not wrapped themselves: head - tail is the fill level, and the mask is applied only when
 * indexing. The callback holds a raw pointer to Impl, so the device has to be closed before Impl
 * is freed.
 */
#include "engine/audio/SdlAudioOutputDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/audio/AudioLog.h"

namespace engine {

struct SdlAudioOutputDevice::Impl {
  SDL_AudioDeviceID device = 0;
  int sampleRate = 48000;
  int channels = 2;
  int targetFrames = 0;
  // Ring of interleaved floats; capacity a power of two. The main thread writes and
  // advances head, SDL's thread reads and advances tail.
  std::vector<float> ring;
  size_t mask = 0;
  std::atomic<size_t> head{0};
  std::atomic<size_t> tail{0};

  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<Impl*>(user);
    float* out = reinterpret_cast<float*>(stream);
    const size_t wanted = static_cast<size_t>(len) / sizeof(float);
    const size_t t = self->tail.load(std::memory_order_relaxed);
    // Pairs with the release store in Submit: once the new head is seen here, the samples written
    // before it are visible too.
    const size_t h = self->head.load(std::memory_order_acquire);
    const size_t n = std::min(wanted, h - t);
    for (size_t i = 0; i < n; ++i) out[i] = self->ring[(t + i) & self->mask];
    std::memset(out + n, 0, (wanted - n) * sizeof(float));
    // Published after the copy, because moving tail hands these slots back to Submit for
    // overwriting.
    self->tail.store(t + n, std::memory_order_release);
  }
};

SdlAudioOutputDevice::SdlAudioOutputDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<SdlAudioOutputDevice> SdlAudioOutputDevice::Open(int sampleRate, int channels,
                                                                 double latencySeconds) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audio_detail::LogError(std::string("no audio output: ") + SDL_GetError());
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(std::clamp(channels, 1, 2));
  want.samples = 512;
  want.callback = &Impl::Callback;
  // Impl sits on the heap, so this pointer stays good when the unique_ptr moves into the device
  // object.
  want.userdata = impl.get();
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware wants, so the mixer keeps
  // its own format.
  impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (impl->device == 0) {
    audio_detail::LogError(std::string("cannot open audio output: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  impl->sampleRate = have.freq;
  impl->channels = have.channels;
  // At least two callback buffers stay queued, however small the latency asked for. With 0.06 s at
  // 48000 Hz the target is 2880 frames, well above the floor of 1024 for 512-frame buffers.
  impl->targetFrames = std::max(static_cast<int>(latencySeconds * have.freq), 2 * have.samples);
  // The power of two is what lets a mask stand in for a modulo. 2880 stereo frames times 4 is
  // 23040 samples, which rounds up to 32768.
  size_t capacity = 1;
  while (capacity < static_cast<size_t>(impl->targetFrames) * 4 * impl->channels) capacity <<= 1;
  impl->ring.assign(capacity, 0.0f);
  impl->mask = capacity - 1;
  // SDL opens devices paused, so the callback first runs here, when ring and mask are ready.
  SDL_PauseAudioDevice(impl->device, 0);
  return std::unique_ptr<SdlAudioOutputDevice>(new SdlAudioOutputDevice(std::move(impl)));
}

SdlAudioOutputDevice::~SdlAudioOutputDevice() {
  if (impl_ && impl_->device) {
    // Closing waits for a running callback to end; the members, Impl among them, are destroyed
    // after this body.
    SDL_CloseAudioDevice(impl_->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

int SdlAudioOutputDevice::SampleRate() const { return impl_->sampleRate; }
int SdlAudioOutputDevice::Channels() const { return impl_->channels; }

int SdlAudioOutputDevice::FramesToRender(double) {
  // Whatever the frame took, top the queue up to the target latency; the device's own
  // clock decides how fast audio time runs.
  const size_t queued = (impl_->head.load(std::memory_order_relaxed) -
                         impl_->tail.load(std::memory_order_acquire)) /
                        static_cast<size_t>(impl_->channels);
  // With a target of 2880 and 2000 frames queued this asks for 880; a queue above the target gives
  // 0.
  return std::max(0, impl_->targetFrames - static_cast<int>(queued));
}

void SdlAudioOutputDevice::Submit(const float* data, int frames) {
  const size_t h = impl_->head.load(std::memory_order_relaxed);
  const size_t t = impl_->tail.load(std::memory_order_acquire);
  const size_t space = impl_->ring.size() - (h - t);
  // Samples that do not fit are dropped instead of overwriting unread ones or waiting for the
  // callback.
  const size_t n = std::min(space, static_cast<size_t>(frames) * impl_->channels);
  for (size_t i = 0; i < n; ++i) impl_->ring[(h + i) & impl_->mask] = data[i];
  impl_->head.store(h + n, std::memory_order_release);
}

}  // namespace engine
