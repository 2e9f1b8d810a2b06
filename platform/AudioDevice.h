#pragma once
// The program's one audio output.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/AudioMixer.h"

// The program's one audio output: an SDL audio device whose callback runs the mixer.
namespace platform {

enum class AudioOpenResult {
    Opened,
    NoDriver,   // the audio subsystem cannot start (no driver at all)
    OpenFailed, // a driver exists but no device opened
};

class AudioDevice {
public:
    // The shared device, opened on first use and closed when the last holder lets it go.
    // Null when it cannot be opened; result and error say why.
    static std::shared_ptr<AudioDevice> Acquire(AudioOpenResult* result = nullptr,
                                                std::string* error = nullptr);

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    const std::shared_ptr<Mixer>& GetMixer() const { return mMixer; }
    int SampleRate() const { return mMixer->OutputRate(); }
    // Name of the SDL audio driver in use ("pulseaudio", "dummy", "disk"...).
    std::string DriverName() const;

    // The shared device when one is open; none is opened.
    static std::shared_ptr<AudioDevice> Current();
    // Closes the device with its thread, which is not mixing once this returns; the mixer keeps
    // its sounds, none advances. A process about to copy itself (fork) suspends first: the copy
    // has none of its threads, and would wait forever on a lock the device's thread held.
    void Suspend();
    // Opens the device again on the same mixer; false, with error set, when it cannot be.
    bool Resume(std::string* error = nullptr);

private:
    AudioDevice(std::uint32_t deviceId, std::shared_ptr<Mixer> mixer);

    // 0 while suspended.

    std::uint32_t mDeviceId;
    std::shared_ptr<Mixer> mMixer;
};

} // namespace platform
