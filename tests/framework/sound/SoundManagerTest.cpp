/*
 * Tests the sound manager from loading files to playing, fading and releasing instances. Most
 * tests use a fixture whose clock and mixer stand still until the test moves them, so playback
 * positions and reclaim times come out exact. Sounds are written to a temporary folder, loaded by
 * base name without extension, and then checked through the manager, the instance or the mixer
 * buffer behind it. Two tests share the manager between threads, and the last two run it without a
 * mixer and on SDL's dummy audio driver.
 */
#include "framework/sound/SoundManager.h"

#include "framework/core/DataText.h"
#include "framework/files/PakInterface.h"

#include "platform/AudioMixer.h"

#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

using namespace BrioTest;
using Brio::DSoundInstance;
using Brio::DSoundManager;
using Brio::SoundInstance;

namespace {

// MakeWav uses this rate by default, so one mixed frame moves such a sound on by one frame at
// normal pitch.
constexpr int kMixerRate = 44100;

// Members are built in the order they are declared, so the mixer must come before the manager that
// receives it. The clock lambda reads now through this, which lets a test set the time by
// assignment.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest()
        : mixer(platform::Mixer::Create(kMixerRate)), manager(mixer, [this] { return now; })
    {
        manager.Init();
    }

    // A mono 16-bit WAV of the given frames at the given rate, as base name + ".wav".
    std::string MakeWav(const std::string& name, std::size_t frames, int rate = kMixerRate)
    {
        // Each mono frame takes two bytes, so a sound of 100 frames has a data size of 200.
        WriteFile(folder.Path(name + ".wav"),
                  Riff({Fmt(1, 1, static_cast<std::uint32_t>(rate), 16),
                        Data(Pcm16(std::vector<std::int16_t>(frames, 1000)))}));
        // The extension is left off because the manager adds the ones it knows to a base name.
        return folder.Path(name);
    }

    // The id is part of the file name, so sounds loaded under different ids come from different
    // files.
    std::string LoadedWav(unsigned int id, std::size_t frames = 100)
    {
        const std::string base = MakeWav("s" + std::to_string(id), frames);
        EXPECT_TRUE(manager.LoadSound(id, base));
        return base;
    }

    // The cast is unchecked: the instance must really be a DSoundInstance. The returned reference
    // doesn't keep the instance alive.
    static const platform::SoundBuffer& BufferOf(const std::shared_ptr<SoundInstance>& instance)
    {
        return *static_cast<DSoundInstance&>(*instance).GetBuffer();
    }

    void MixFrames(std::size_t frames)
    {
        // The output is stereo, so each frame needs two samples. The mixed samples are thrown
        // away; the call matters because it moves playback on.
        std::vector<std::int16_t> out(frames * 2);
        mixer->Mix(out.data(), frames);
    }

    BrioTest::TempFolder folder;
    // The manager's clock in milliseconds; it moves only when a test assigns it.
    std::uint64_t now = 0;
    std::shared_ptr<platform::Mixer> mixer;
    DSoundManager manager;
};

} // namespace

// Levels are in hundredths of a decibel, so -605 is -6.05 dB. The curve runs down to -2000 and
// then drops straight to -10000 between 0.0431 and 0.043. Zero, negative and NaN volumes also give
// -10000, while infinity is held at 1000000. Volumes above 1 are not cut to 0.
TEST(SoundVolume, LevelCurve)
{
    const std::pair<float, int> table[] = {
        {1.0f, 0}, {0.5f, -605}, {0.25f, -1138}, {0.1f, -1682}, {0.0433f, -1999},
        {0.0432f, -2000}, {0.0431f, -2000}, {0.043f, -10000}, {0.0f, -10000}, {-0.5f, -10000}, {2.0f, 650},
        {std::nanf(""), -10000}, {HUGE_VALF, 1000000},
    };
    for (const auto& [volume, level] : table) {
        EXPECT_EQ(Brio::VolumeToHundredthsDb(volume), level) << volume;
    }
}

// Each step adds a file that ranks above those already there and loads the same base name again.
// The sizes tell which file won: 800 one-byte samples, 50 frames of 2 bytes, then 2205 frames of 4
// bytes. Loading into id 3 again replaces its sound, so the count ends at 1.
TEST_F(SoundManagerTest, LoadsTheFirstFileFoundInOrderOggWavAu)
{
    const std::string base = folder.Path("tone");
    WriteFile(base + ".au", Au(2, 8000, 1, Bytes(800, 0)));
    ASSERT_TRUE(manager.LoadSound(3, base));
    EXPECT_EQ(manager.GetDataSize(3), 800); // 8-bit AU
    MakeWav("tone", 50);
    ASSERT_TRUE(manager.LoadSound(3, base));
    EXPECT_EQ(manager.GetDataSize(3), 100); // the WAV
    std::filesystem::copy_file(OggFixture(), base + ".ogg");
    ASSERT_TRUE(manager.LoadSound(3, base));
    EXPECT_EQ(manager.GetDataSize(3), 2205 * 4); // the Ogg Vorbis file
    EXPECT_NEAR(manager.GetSoundLength(3), 0.1f, 1e-6f);
    EXPECT_EQ(manager.GetNumSounds(), 1);
}

// The .ogg holds no Ogg data and the .wav names a source that doesn't exist, so the loader moves
// on to the .au. Its ten data bytes become 20 because this encoding is widened to two bytes per
// sample.
TEST_F(SoundManagerTest, StaleOrBrokenFileFallsBackToTheNext)
{
    const std::string base = folder.Path("cached");
    WriteFile(base + ".ogg", Bytes(100, 'x'));
    WriteFile(base + ".wav", Riff({Dep(folder.Path("gone.wav"), 12345), Data(Pcm16({1, 2}))}));
    WriteFile(base + ".au", Au(1, 8000, 1, Bytes(10, 255)));
    ASSERT_TRUE(manager.LoadSound(0, base));
    EXPECT_EQ(manager.GetDataSize(0), 20);

    EXPECT_FALSE(manager.LoadSound(1, folder.Path("nothing")));
    // The failed load left id 1 free.
    EXPECT_EQ(manager.GetFreeSoundId(), 1);
    // Ids run from 0 to 255, so 256 is refused even though the file can be loaded.
    EXPECT_FALSE(manager.LoadSound(256, base));
}

// Both the file name and the source name inside the WAV hold control bytes. The message must show
// them as text such as \x1b, or printing it could change the state of a terminal.
TEST_F(SoundManagerTest, ARefusedFileIsNamedWithItsBytesQuoted)
{
    const std::string base = folder.Path("\x1b[2J\a\xff");
    WriteFile(base + ".wav", Riff({Dep("\x1b]0;x\a", 12345), Data(Pcm16({1, 2}))}));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager.LoadSound(0, base));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Sound file " + Brio::DataText(folder.Path()) + "/" +
                        "\\x1b[2J\\x07\\xff.wav: cached sound is older than its source \\x1b]0;x\\x07\n"),
              std::string::npos)
        << said;
    // Looks at the whole output, so a raw byte outside the expected message also fails the test.
    EXPECT_EQ(said.find_first_of("\x1b\a\xff"), std::string::npos) << said;
}

// The archive is mounted under a prefix, and the lookups differ from the stored names in case and
// in the kind of slash. Both must still match, and the .wav and .ogg extensions are tried inside
// the archive too. The click has 30 frames of 2 bytes, hence 60.
TEST_F(SoundManagerTest, ReadsSoundsFromThePakArchive)
{
    const Bytes wav = Riff({Fmt(1, 1, 22050, 16), Data(Pcm16(std::vector<std::int16_t>(30, 5)))});
    const Bytes ogg = ReadFile(OggFixture());
    const std::string pak = WritePak(folder, "Game.pak", {
        {"sounds\\Click.WAV", std::string(wav.begin(), wav.end())},
        {"sounds\\Tone.ogg", std::string(ogg.begin(), ogg.end())},
    });
    ASSERT_TRUE(Brio::GetPakInterface()->MountArchive(pak, "TESTSOUNDS\\"));
    ASSERT_TRUE(manager.LoadSound(0, "TestSounds/sounds/click"));
    EXPECT_EQ(manager.GetDataSize(0), 60);
    ASSERT_TRUE(manager.LoadSound(1, "testsounds\\Sounds\\TONE"));
    EXPECT_EQ(manager.GetDataSize(1), 2205 * 4);
}

// GetFreeSoundId gives the lowest free id, while FindOrLoadSound fills from the top. Ids chosen by
// number and ids given out by name therefore grow towards each other and meet only when the table
// is full.
TEST_F(SoundManagerTest, SoundIdsAndNames)
{
    EXPECT_EQ(manager.GetFreeSoundId(), 0);
    const std::string a = LoadedWav(0);
    EXPECT_EQ(manager.GetFreeSoundId(), 1);
    EXPECT_EQ(manager.FindOrLoadSound(a), 0);

    // A name not loaded yet goes into the highest free id.
    const std::string b = MakeWav("b", 10);
    EXPECT_EQ(manager.FindOrLoadSound(b), 255);
    EXPECT_EQ(manager.FindOrLoadSound(b), 255);
    EXPECT_EQ(manager.GetNumSounds(), 2);

    // A failed load neither keeps the id nor leaves the name behind.
    EXPECT_EQ(manager.FindOrLoadSound(folder.Path("missing")), -1);
    // The second try must fail as well: a name remembered from the first would be found and return
    // an id with no sound.
    EXPECT_EQ(manager.FindOrLoadSound(folder.Path("missing")), -1);
    EXPECT_EQ(manager.GetNumSounds(), 2);

    manager.ReleaseSound(255);
    EXPECT_EQ(manager.GetNumSounds(), 1);
    // Releasing the sound must also drop its name, or this lookup would return the empty id
    // without loading.
    EXPECT_EQ(manager.FindOrLoadSound(b), 255); // loaded again
    manager.ReleaseSound(300);                  // out of range: nothing

    manager.ReleaseAllSounds();
    EXPECT_EQ(manager.GetNumSounds(), 0);
    EXPECT_EQ(manager.GetFreeSoundId(), 0);
}

// LoadSound doesn't look for a name that is already loaded, so one file can fill all 256 ids.
TEST_F(SoundManagerTest, AllIdsFull)
{
    const std::string base = MakeWav("x", 4);
    for (unsigned int id = 0; id < 256; ++id) {
        ASSERT_TRUE(manager.LoadSound(id, base));
    }
    EXPECT_EQ(manager.GetFreeSoundId(), -1);
    EXPECT_EQ(manager.GetNumSounds(), 256);
    EXPECT_EQ(manager.FindOrLoadSound(folder.Path("other")), -1);
}

TEST_F(SoundManagerTest, InstancesOnlyForLoadedIdsInRange)
{
    LoadedWav(255);
    EXPECT_EQ(manager.GetSoundInstance(256), nullptr);
    EXPECT_EQ(manager.GetSoundInstance(0), nullptr); // no sound there
    auto instance = manager.GetSoundInstance(255);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->Play(false, false));
    EXPECT_TRUE(instance->IsPlaying());
    EXPECT_EQ(manager.GetSoundLength(0), 0.0f);
}

// Only instances that have finished and were played with auto-release give up their slot. Number 5
// is played without it and keeps its slot after its sound has ended.
TEST_F(SoundManagerTest, ThirtyThreeSoundsShareThirtyTwoSlots)
{
    LoadedWav(0, 100);
    std::vector<std::shared_ptr<SoundInstance>> held;
    for (int i = 0; i < 32; ++i) {
        auto instance = manager.GetSoundInstance(0);
        ASSERT_NE(instance, nullptr) << i;
        instance->Play(false, i != 5); // one without auto-release
        held.push_back(instance);
    }
    EXPECT_EQ(manager.GetSoundInstance(0), nullptr);

    MixFrames(100); // every sound plays to its end
    auto next = manager.GetSoundInstance(0);
    ASSERT_NE(next, nullptr);
    // The test's own pointer keeps the old instance readable after the manager has given its slot
    // away.
    EXPECT_TRUE(held[0]->IsReleased());
    EXPECT_FALSE(held[5]->IsReleased());

    // 30 more can be made from the finished auto-release instances, none from the other one.
    for (int i = 0; i < 30; ++i) {
        // The returned pointer is dropped at once, yet the slot stays taken: the manager holds its
        // own reference, and an instance that was never played doesn't count as finished. Of the
        // 31 reusable slots, next took one, which leaves 30.
        ASSERT_NE(manager.GetSoundInstance(0), nullptr) << i;
    }
    EXPECT_EQ(manager.GetSoundInstance(0), nullptr);
}

TEST_F(SoundManagerTest, FinishedInstancesAreReclaimedAtMostOnceASecond)
{
    LoadedWav(0, 10);
    now = 5000;
    auto looping = manager.GetSoundInstance(0); // slot 0; notes the reclaim time
    looping->Play(true, false);
    // Weak pointers show when the manager lets go of an instance without keeping it alive. The
    // inner block ends the test's own references, so the manager's are the last.
    std::weak_ptr<SoundInstance> second;
    std::weak_ptr<SoundInstance> third;
    {
        auto a = manager.GetSoundInstance(0);
        auto b = manager.GetSoundInstance(0);
        a->Play(false, true);
        b->Play(false, true);
        second = a;
        third = b;
    }
    MixFrames(10); // both finish
    // 900 ms after the noted time no general reclaim is due, so only the slot needed for the new
    // instance is emptied.
    now = 5900;
    auto c = manager.GetSoundInstance(0); // takes slot 1; slot 2 waits for the next reclaim
    EXPECT_TRUE(second.expired());
    EXPECT_FALSE(third.expired());
    // 1001 ms after the noted time, so the second has passed.
    now = 6001;
    auto d = manager.GetSoundInstance(0);
    EXPECT_TRUE(third.expired());
}

// One factor is changed at a time while the others are 1, so each level can be read from the table
// in LevelCurve: 0.5 gives -605, 0.25 gives -1138 and 0.1 gives -1682. The base volume set on an
// id is taken over by instances made afterwards, while the manager's volumes reach instances that
// already exist.
TEST_F(SoundManagerTest, VolumesMultiplyIntoTheLevel)
{
    LoadedWav(0);
    ASSERT_TRUE(manager.SetBaseVolume(0, 0.5f));
    EXPECT_FALSE(manager.SetBaseVolume(256, 0.5f));
    auto instance = manager.GetSoundInstance(0);
    EXPECT_EQ(BufferOf(instance).GetVolume(), -605);
    instance->SetBaseVolume(1.0f);
    instance->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(instance->GetVolume(), 0.25f);
    EXPECT_EQ(BufferOf(instance).GetVolume(), -1138);
    instance->SetVolume(1.0f);
    manager.SetVolume(0.1f);
    EXPECT_EQ(BufferOf(instance).GetVolume(), -1682);
    manager.SetVolume(1.0f);

    instance->Play(true, false);
    manager.SetMasterVolume(0.0f);
    EXPECT_FLOAT_EQ(manager.GetMasterVolume(), 0.0f);
    EXPECT_EQ(BufferOf(instance).GetVolume(), -10000);
    // Volume zero silences the sound but doesn't stop it, so it can be heard again when the volume
    // returns.
    EXPECT_TRUE(instance->IsPlaying());
    manager.SetMasterVolume(1.0f);
    EXPECT_EQ(BufferOf(instance).GetVolume(), 0);
}

// The buffer gets the sum of both pans: -100 + 300 = 200, then 9000 + 300 = 9300. A sum out of
// range is ignored as a whole, not cut to the limit.
TEST_F(SoundManagerTest, PanAddsTheBasePan)
{
    LoadedWav(0);
    ASSERT_TRUE(manager.SetBasePan(0, -100));
    EXPECT_FALSE(manager.SetBasePan(256, 0));
    auto instance = manager.GetSoundInstance(0);
    EXPECT_EQ(BufferOf(instance).GetPan(), -100);
    instance->SetPan(300);
    EXPECT_EQ(BufferOf(instance).GetPan(), 200);
    instance->SetBasePan(9000);
    EXPECT_EQ(BufferOf(instance).GetPan(), 9300);
    instance->SetPan(2000); // 11000 is out of range: the pan stays
    EXPECT_EQ(BufferOf(instance).GetPan(), 9300);
}

// The rate is multiplied by 2^(semitones / 12) and held between 100 and 100000 Hz. 24 semitones
// would give 176400 and -120 about 43, so both end at a limit. Each call starts from the sound's
// own rate: -12 after 12 gives 22050, not 44100.
TEST_F(SoundManagerTest, PitchInSemitones)
{
    LoadedWav(0);
    auto instance = manager.GetSoundInstance(0);
    const std::pair<float, std::uint32_t> table[] = {
        {0.0f, 44100}, {12.0f, 88200}, {-12.0f, 22050}, {24.0f, 100000}, {-120.0f, 100},
    };
    for (const auto& [semitones, hz] : table) {
        instance->AdjustPitch(semitones);
        EXPECT_EQ(BufferOf(instance).GetFrequency(), hz) << semitones;
    }
}

// 11025 frames of 2 bytes are 22050 bytes; at 22050 * 2 = 44100 bytes per second they last half a
// second.
TEST_F(SoundManagerTest, LengthIsBytesOverBytesPerSecond)
{
    MakeWav("half", 11025, 22050);
    ASSERT_TRUE(manager.LoadSound(0, folder.Path("half")));
    EXPECT_FLOAT_EQ(manager.GetSoundLength(0), 0.5f);
    EXPECT_FLOAT_EQ(manager.GetSoundInstance(0)->GetLength(), 0.5f);
}

// Pause keeps the position, so the next Play goes on from frame 40 and ten more frames reach 50.
// Stop goes back to 0. The sound has 100 frames, so it never reaches its end here.
TEST_F(SoundManagerTest, StopPauseAndPlay)
{
    LoadedWav(0, 100);
    auto instance = manager.GetSoundInstance(0);
    instance->Play(false, true);
    MixFrames(40);
    instance->Pause();
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_FALSE(instance->IsReleased()); // paused, not finished
    EXPECT_EQ(BufferOf(instance).GetPosition(), 40u);
    instance->Play(false, true);
    MixFrames(10);
    EXPECT_EQ(BufferOf(instance).GetPosition(), 50u);
    instance->Stop();
    EXPECT_EQ(BufferOf(instance).GetPosition(), 0u);
    EXPECT_FALSE(instance->IsReleased()); // Stop clears auto-release
}

// Unlike Stop on a single instance, StopAllSounds leaves the auto-release flag set, so the
// instance played with it counts as released as soon as it is stopped. Both sounds loop and would
// not have ended by themselves.
TEST_F(SoundManagerTest, StopAllSoundsKeepsAutoRelease)
{
    LoadedWav(0, 1000);
    auto automatic = manager.GetSoundInstance(0);
    auto kept = manager.GetSoundInstance(0);
    automatic->Play(true, true);
    kept->Play(true, false);
    manager.StopAllSounds();
    EXPECT_FALSE(automatic->IsPlaying());
    EXPECT_FALSE(kept->IsPlaying());
    EXPECT_TRUE(automatic->IsReleased());
    EXPECT_FALSE(kept->IsReleased());
}

// Every Update takes 0.25 off the volume, whatever time it is given: 1 falls to 0.25 after three
// calls, though their times range from 0.001 to 10. The fourth reaches zero, which stops and
// releases the instance even though it was played without auto-release.
TEST_F(SoundManagerTest, FadeOutStepsOncePerUpdateThenReleases)
{
    LoadedWav(0, 1000);
    auto instance = manager.GetSoundInstance(0);
    instance->Play(true, false);
    instance->SetFadeOutRate(0.25f);
    manager.Update(0.5f);
    manager.Update(0.001f);
    manager.Update(10.0f);
    EXPECT_FLOAT_EQ(instance->GetVolume(), 0.25f);
    EXPECT_EQ(BufferOf(instance).GetVolume(), -1138);
    EXPECT_TRUE(instance->IsPlaying());
    manager.Update(0.016f);
    EXPECT_TRUE(instance->IsReleased());
    EXPECT_FALSE(instance->IsPlaying());
}

TEST_F(SoundManagerTest, ReleaseAllInstancesEmptiesTheSlots)
{
    LoadedWav(0);
    // The temporary shared pointer ends with this statement, so only the manager still holds the
    // instance.
    std::weak_ptr<SoundInstance> weak = manager.GetSoundInstance(0);
    EXPECT_FALSE(weak.expired());
    manager.ReleaseAllInstances();
    EXPECT_TRUE(weak.expired());
}

// A loading thread and the main thread share the manager, as the resource manager's loading
// thread does. Each case checks an outcome that unguarded tables get wrong (one sound loaded
// twice, an id whose name and sound disagree); a ThreadSanitizer build sees the races too.
void StartTogether(std::atomic<int>& arrived)
{
    ++arrived;
    // Waits until both threads are here, so their work overlaps as much as possible. The counter
    // is never reset: each test needs a new one and exactly two callers, since a lone caller would
    // wait forever.
    while (arrived.load() < 2) {
        std::this_thread::yield();
    }
}

TEST_F(SoundManagerTest, TwoThreadsFindingTheSameSoundsLoadEachOnce)
{
    constexpr int kSounds = 40;
    std::vector<std::string> names;
    for (int i = 0; i < kSounds; ++i) {
        // Every file has its own length, so the data size later shows which sound an id holds.
        names.push_back(MakeWav("f" + std::to_string(i), 100 * static_cast<std::size_t>(i + 1)));
    }
    // Each thread fills its own vector, and both are compared only after join, so they need no
    // lock.
    std::vector<int> ids[2];
    std::atomic<int> arrived{0};
    const auto findAll = [&](std::vector<int>& out) {
        StartTogether(arrived);
        for (const std::string& name : names) {
            out.push_back(manager.FindOrLoadSound(name));
        }
    };
    std::thread loader(findAll, std::ref(ids[1]));
    findAll(ids[0]);
    loader.join();

    // Equal lists mean that both threads got the same id for each name; the set then shows that no
    // two names share an id.
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(std::set<int>(ids[0].begin(), ids[0].end()).size(), static_cast<std::size_t>(kSounds));
    EXPECT_EQ(manager.GetNumSounds(), kSounds);
    for (int i = 0; i < kSounds; ++i) {
        EXPECT_EQ(manager.GetDataSize(static_cast<unsigned int>(ids[0][i])), 200 * (i + 1)) << i;
    }
}

TEST_F(SoundManagerTest, TheMainThreadPlaysWhileALoadingThreadReloads)
{
    // Each id alternates between a short and a long sound; every instance made meanwhile has
    // one of the two, and at the end each id holds its last load under its name.
    constexpr int kIds = 16;
    // Must stay even: the last round is then odd and loads the long sounds, which the checks at
    // the end expect.
    constexpr int kRounds = 6;
    std::vector<std::string> shortNames;
    std::vector<std::string> longNames;
    for (int id = 0; id < kIds; ++id) {
        shortNames.push_back(MakeWav("short" + std::to_string(id), 100));
        longNames.push_back(MakeWav("long" + std::to_string(id), 300));
    }
    const float shortLength = 100.0f / kMixerRate;
    const float longLength = 300.0f / kMixerRate;
    std::atomic<int> arrived{0};
    std::atomic<bool> done{false};
    std::thread loader([&] {
        StartTogether(arrived);
        for (int round = 0; round < kRounds; ++round) {
            for (int id = 0; id < kIds; ++id) {
                const auto& names = round % 2 == 0 ? shortNames : longNames;
                // EXPECT lets the thread carry on after a failure. ASSERT would return from the
                // lambda before done is set, and the main thread would loop forever.
                EXPECT_TRUE(manager.LoadSound(static_cast<unsigned int>(id), names[id]));
            }
        }
        done = true;
    });
    StartTogether(arrived);
    while (!done) {
        for (unsigned int id = 0; id < kIds; ++id) {
            // Null is expected here while the loader hasn't reached this id in its first round.
            if (auto instance = manager.GetSoundInstance(id)) {
                const float length = instance->GetLength();
                EXPECT_TRUE(std::abs(length - shortLength) < 1e-6f ||
                            std::abs(length - longLength) < 1e-6f)
                    << length;
                EXPECT_TRUE(instance->Play(false, true));
                // Gives the slot back at once; otherwise the loop could use up the 32 slots.
                instance->Release();
            }
            manager.Update(0.01f);
            // The results don't matter; the calls read the tables while the loader changes them.
            manager.GetNumSounds();
            manager.GetFreeSoundId();
        }
        MixFrames(64);
    }
    loader.join();

    EXPECT_EQ(manager.GetNumSounds(), kIds);
    for (int id = 0; id < kIds; ++id) {
        // If an id were left with an old name, this lookup would miss and load the file into the
        // highest free id instead.
        EXPECT_EQ(manager.FindOrLoadSound(longNames[id]), id);
        EXPECT_EQ(manager.GetDataSize(static_cast<unsigned int>(id)), 600);
    }
}

// With no mixer the manager accepts calls and does nothing audible. Even an id that was never
// loaded gets an instance, so callers need no null check for this case. Play returns false but
// still notes auto-release, and since nothing is playing the instance counts as released at once.
TEST(SoundManagerWithoutDevice, RunsSilent)
{
    BrioTest::TempFolder folder;
    WriteFile(folder.Path("a.wav"), Riff({Data(Pcm16({1, 2, 3}))}));
    DSoundManager manager(nullptr);
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_TRUE(manager.LoadSound(0, folder.Path("a"))); // success, nothing loaded
    EXPECT_EQ(manager.GetNumSounds(), 0);
    EXPECT_EQ(manager.GetFreeSoundId(), 0);
    auto instance = manager.GetSoundInstance(7);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, true));
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(instance->GetLength(), 0.0f);
    instance->SetVolume(0.5f);
    instance->AdjustPitch(3.0f);
    EXPECT_TRUE(instance->IsReleased()); // a finished auto-release instance
}

TEST(SoundManagerOnDevice, PlaysThroughTheAudioDevice)
{
    // Must be set before Init opens the audio device. The dummy driver needs no sound hardware,
    // and the setting stays in force for the rest of the process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    BrioTest::TempFolder folder;
    WriteFile(folder.Path("a.wav"), Riff({Fmt(1, 1, 22050, 16), Data(Pcm16(std::vector<std::int16_t>(441, 9)))}));
    DSoundManager manager;
    ASSERT_TRUE(manager.Init());
    ASSERT_TRUE(manager.IsInitialized());
    ASSERT_TRUE(manager.LoadSound(0, folder.Path("a")));
    auto instance = manager.GetSoundInstance(0);
    ASSERT_TRUE(instance->Play(false, true));
    // The sound lasts 441 / 22050 = 20 ms, but real time passes here, so the loop allows up to 500
    // waits of 10 ms, about five seconds, before the check fails.
    for (int i = 0; i < 500 && !instance->IsReleased(); ++i) {
        manager.Update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(instance->IsReleased());
}
