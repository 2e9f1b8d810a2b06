/*
 * Opens one SDL playback device for the whole process and lets a Mixer fill it. Acquire returns
 * the device in use or starts the audio subsystem and opens a new one; callers share ownership,
 * and the last one to let go closes it. Suspend and Resume close and reopen the device around the
 * same mixer. SDL pulls the sound through a callback that holds a bare pointer to the mixer, so
 * the mixer must outlive the open device.
 */
#include "platform/AudioDevice.h"

#include <SDL.h>

#include <mutex>

namespace platform {

namespace {

constexpr int kDeviceRate = 44100;
// 1024 frames at 44100 per second make each buffer about 23 ms long.
constexpr Uint16 kDeviceFrames = 1024;

std::mutex gDeviceMutex;
// Weak, so this entry does not keep the device open by itself.
std::weak_ptr<AudioDevice> gDevice;

// Runs on SDL's audio thread. SDL gives the length in bytes and the mixer wants frames: with two
// channels a frame is 4 bytes, so 4096 bytes are 1024 frames.
void SDLCALL AudioCallback(void* user, Uint8* stream, int len)
{
    auto* mixer = static_cast<Mixer*>(user);
    const std::size_t frameBytes = sizeof(std::int16_t) * Mixer::kOutputChannels;
    mixer->Mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / frameBytes);
}

void Report(AudioOpenResult* result, std::string* error, AudioOpenResult value, const char* what)
{
    if (result) {
        *result = value;
    }
    if (error) {
        *error = std::string(what) + ": " + SDL_GetError();
    }
}

// Opens the device, its callback mixing into mixer, and starts it; 0 when it cannot be opened.
SDL_AudioDeviceID OpenDevice(Mixer& mixer)
{
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = Mixer::kOutputChannels;
    want.samples = kDeviceFrames;
    want.callback = AudioCallback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // The last 0 allows no changes to the format, so SDL converts where the hardware differs and
    // the callback can rely on 16-bit samples.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // SDL opens devices paused; without this the callback would not run.
    if (id != 0)
        SDL_PauseAudioDevice(id, 0);
    return id;
}

} // namespace

AudioDevice::AudioDevice(std::uint32_t deviceId, std::shared_ptr<Mixer> mixer)
    : mDeviceId(deviceId), mMixer(std::move(mixer))
{
}

AudioDevice::~AudioDevice()
{
    // Closed before the members are destroyed, so the callback has ended by the time the mixer may
    // go. After Suspend the id is 0 and only the subsystem is left to release.
    if (mDeviceId != 0)
        SDL_CloseAudioDevice(mDeviceId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioDevice> AudioDevice::Acquire(AudioOpenResult* result, std::string* error)
{
    // Held until the new device is stored, so two threads cannot both open one.
    std::lock_guard<std::mutex> lock(gDeviceMutex);
    if (auto device = gDevice.lock()) {
        if (result) {
            *result = AudioOpenResult::Opened;
        }
        return device;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Report(result, error, AudioOpenResult::NoDriver, "audio subsystem unavailable");
        return nullptr;
    }

    auto mixer = Mixer::Create(kDeviceRate);
    const SDL_AudioDeviceID id = OpenDevice(*mixer);
    if (id == 0) {
        // Reported before the subsystem is shut down, as later SDL calls may replace the error
        // text.
        Report(result, error, AudioOpenResult::OpenFailed, "cannot open the audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::shared_ptr<AudioDevice> device(new AudioDevice(id, std::move(mixer)));
    gDevice = device;
    if (result) {
        *result = AudioOpenResult::Opened;
    }
    return device;
}

std::string AudioDevice::DriverName() const
{
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

std::shared_ptr<AudioDevice> AudioDevice::Current()
{
    std::lock_guard<std::mutex> lock(gDeviceMutex);
    return gDevice.lock();
}

void AudioDevice::Suspend()
{
    if (mDeviceId == 0)
        return;
    // SDL joins the device's thread before it returns.
    SDL_CloseAudioDevice(mDeviceId);
    mDeviceId = 0;
}

bool AudioDevice::Resume(std::string* error)
{
    if (mDeviceId != 0)
        return true;
    // On failure the id stays 0, so Resume can be tried again.
    mDeviceId = OpenDevice(*mMixer);
    if (mDeviceId == 0 && error)
        *error = std::string("cannot open the audio device again: ") + SDL_GetError();
    return mDeviceId != 0;
}

} // namespace platform
