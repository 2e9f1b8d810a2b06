#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using platform::AudioDevice;
using platform::AudioOpenResult;
using platform::PcmFormat;

namespace {

// Waits until the voice has been played out by the device's own thread.
bool WaitUntilStopped(const platform::SoundBuffer& voice, std::uint32_t timeoutMs)
{
    const std::uint64_t end = platform::MonotonicMilliseconds() + timeoutMs;
    while (voice.IsPlaying()) {
        if (platform::MonotonicMilliseconds() > end) {
            return false;
        }
        platform::SleepMilliseconds(5);
    }
    return true;
}

// The threads of this process now.
std::size_t ThreadCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Whether the process comes to count threads within the time (a joined thread may linger in
// the system's list for a moment).
bool ThreadsComeTo(std::size_t count, std::uint32_t timeoutMs)
{
    const std::uint64_t end = platform::MonotonicMilliseconds() + timeoutMs;
    while (ThreadCount() != count) {
        if (platform::MonotonicMilliseconds() > end)
            return false;
        platform::SleepMilliseconds(5);
    }
    return true;
}

} // namespace

TEST(AudioDevice, OneSharedDeviceRunsTheMixer)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioOpenResult result = AudioOpenResult::OpenFailed;
    std::string error;
    auto device = AudioDevice::Acquire(&result, &error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(result, AudioOpenResult::Opened);
    EXPECT_EQ(device->DriverName(), "dummy");
    EXPECT_EQ(device->SampleRate(), 44100);
    EXPECT_EQ(AudioDevice::Acquire(), device);

    auto voice = device->GetMixer()->CreateBuffer(PcmFormat{1, 22050, 16},
                                                  std::vector<std::uint8_t>(2 * 2205, 0));
    voice->Play(false);
    EXPECT_TRUE(WaitUntilStopped(*voice, 5000));
}

TEST(AudioDevice, MixedSoundReachesTheOutput)
{
    // The disk driver writes what the device plays into a file.
    const BrioTest::TempFolder folder;
    const std::string path = folder.Path("disk.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    {
        auto device = AudioDevice::Acquire();
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->DriverName(), "disk");
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 4410; ++i) { // 0.1 s of the constant 1234
            bytes.push_back(1234 & 0xFF);
            bytes.push_back(1234 >> 8);
        }
        auto voice = device->GetMixer()->CreateBuffer(PcmFormat{1, 44100, 16}, bytes);
        voice->SetPan(-10000);
        voice->Play(false);
        ASSERT_TRUE(WaitUntilStopped(*voice, 5000));
    }
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::string raw = BrioTest::ReadWhole(path);
    ASSERT_EQ(raw.size() % 4, 0u);
    std::size_t left = 0;
    std::size_t right = 0;
    for (std::size_t i = 0; i + 3 < raw.size(); i += 4) {
        const auto sample = [&](std::size_t at) {
            return static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[at]) |
                                             (static_cast<std::uint8_t>(raw[at + 1]) << 8));
        };
        left += sample(i) == 1234 ? 1 : 0;
        right += sample(i + 2) != 0 ? 1 : 0;
    }
    EXPECT_EQ(left, 4410u);
    EXPECT_EQ(right, 0u);
    std::remove(path.c_str());
}

// Suspended, the device has no thread (a copy of the process made then finds no lock held by a
// thread it lacks) and its sounds keep their place; resumed, they play on.
TEST(AudioDevice, ASuspendedDeviceRunsNoThreadAndResumesOnItsMixer)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(AudioDevice::Current(), nullptr);
    const std::size_t before = ThreadCount();
    auto device = AudioDevice::Acquire();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(AudioDevice::Current(), device);
    ASSERT_GT(ThreadCount(), before) << "the device mixes on a thread of its own";
    const std::shared_ptr<platform::Mixer> mixer = device->GetMixer();

    device->Suspend();
    EXPECT_TRUE(ThreadsComeTo(before, 5000)) << ThreadCount() << " threads, " << before << " before the device";
    auto voice = mixer->CreateBuffer(PcmFormat{1, 22050, 16}, std::vector<std::uint8_t>(2 * 2205, 0));
    voice->Play(false);
    platform::SleepMilliseconds(300);
    EXPECT_TRUE(voice->IsPlaying()) << "a tenth of a second played out with no device";

    std::string error;
    ASSERT_TRUE(device->Resume(&error)) << error;
    EXPECT_EQ(device->GetMixer(), mixer);
    EXPECT_TRUE(WaitUntilStopped(*voice, 5000));
    device->Suspend();
    device.reset();
    EXPECT_EQ(AudioDevice::Current(), nullptr);
}
