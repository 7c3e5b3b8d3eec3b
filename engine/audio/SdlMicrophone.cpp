/*
 * Records from microphones through SDL's own capture queue instead of a callback. SdlMicrophone
 * lists and opens devices; each one opened becomes an SdlCaptureStream that owns the device id and
 * drains the queue when Read is called. SDL counts initialisations of its audio subsystem, so the
 * backend and each stream hold one count and give it back on destruction, which lets a stream
 * outlive the backend that opened it.
 */
#include "engine/audio/SdlMicrophone.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/AudioLog.h"

namespace engine {

namespace {

class SdlCaptureStream : public MicrophoneStream {
 public:
  explicit SdlCaptureStream(SDL_AudioDeviceID device) : device_(device) {}
  ~SdlCaptureStream() override {
    // Close before giving up the count: if it is the last one, SDL shuts its audio subsystem down.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void Read(std::vector<float>& out) override {
    float chunk[2048];
    for (;;) {
      const Uint32 got = SDL_DequeueAudio(device_, chunk, sizeof(chunk));
      const size_t n = got / sizeof(float);
      out.insert(out.end(), chunk, chunk + n);
      // A chunk that is not full means the queue has run dry: 5000 waiting samples arrive as 2048,
      // 2048 and 904. Samples are appended, so whatever out already held stays.
      if (got < sizeof(chunk)) break;
    }
  }

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

SdlMicrophone::SdlMicrophone() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audio_detail::LogWarning(std::string("no audio capture: ") + SDL_GetError());
    return;
  }
  initialised_ = true;
}

SdlMicrophone::~SdlMicrophone() {
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::string> SdlMicrophone::Devices() {
  std::vector<std::string> names;
  if (!initialised_) return names;
  const int count = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 1);
    // SDL may return null for a name; the made-up one keeps the list in step with SDL's indices.
    names.emplace_back(name ? name : "Microphone " + std::to_string(i));
  }
  return names;
}

std::unique_ptr<MicrophoneStream> SdlMicrophone::Open(const std::string& device, int frequency) {
  if (!initialised_) return nullptr;
  if (frequency <= 0 || frequency > 192000) {
    audio_detail::LogWarning("cannot record at " + std::to_string(frequency) + " Hz");
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = frequency;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = nullptr;  // queued: SDL_DequeueAudio on the main thread
  SDL_AudioSpec have{};
  // Allowing no changes makes SDL resample the hardware's rate to the one asked for.
  const SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have, 0);
  if (id == 0) {
    audio_detail::LogWarning("cannot open microphone" +
                             (device.empty() ? std::string() : " \"" + device + "\"") + ": " +
                             SDL_GetError());
    return nullptr;
  }
  // The stream holds its own reference on the subsystem.
  SDL_InitSubSystem(SDL_INIT_AUDIO);
  // Capture devices open paused too; samples start to queue from here.
  SDL_PauseAudioDevice(id, 0);
  return std::make_unique<SdlCaptureStream>(id);
}

}  // namespace engine
