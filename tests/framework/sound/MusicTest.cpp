// The music player over a mixer without a device: songs are fake decoders of a given length,
// play lists come from a scene file, and the random numbers are seeded.

#include "framework/music/AudiereMusicInterface.h"

#include "framework/core/DataText.h"
#include "framework/core/Random.h"
#include "framework/resources/ResourceManager.h"
#include "platform/AudioMixer.h"
#include "support/PakFixtures.h"
#include "support/ServiceFakes.h"

#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using Brio::AudiereMusicInterface;
using Brio::MusicTrack;
using Brio::PlayList;
using Brio::PlayListEntry;

namespace {

constexpr int kMusicRate = 8000;

// Silence of a given length.
class FakeSource : public platform::StreamSource {
public:
    // The length counts frames. The source is mono, so a frame is one sample and the counts in
    // Read need no conversion.
    explicit FakeSource(std::uint64_t frames) : mFrames(frames) {}
    platform::PcmFormat Format() const override { return {1, kMusicRate, 16}; }
    std::size_t Read(std::int16_t* out, std::size_t count) override
    {
        // The position never passes the length, because Read cuts the count here and Seek refuses
        // anything beyond the end. The unsigned subtraction therefore cannot wrap, and a read at
        // the end returns 0.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, mFrames - mPosition));
        std::fill(out, out + n, std::int16_t{0});
        mPosition += n;
        return n;
    }
    bool Seek(std::uint64_t frame) override
    {
        // Seeking to the length itself is allowed and leaves nothing to read; a refused seek keeps
        // the old position.
        if (frame > mFrames)
            return false;
        mPosition = frame;
        return true;
    }
    std::uint64_t Length() const override { return mFrames; }

private:
    std::uint64_t mFrames;
    std::uint64_t mPosition = 0;
};

// MUSIC_BROKEN is a known resource, but its path has no entry in the fixture's table of lengths,
// so the opener returns null for it. MUSIC_UNKNOWN is left out here on purpose and fails earlier,
// at the id.
const char* const kManifest = R"(<ResourceManifest><Resources id="Music">
<Music id="MUSIC_A" path="music\a"/>
<Music id="MUSIC_B" path="music\b"/>
<Music id="MUSIC_C" path="music\c"/>
<Music id="MUSIC_BROKEN" path="music\broken"/>
</Resources></ResourceManifest>)";

// Three lists: in order without fades (with a song that is no resource, one whose file does
// not open, and a position below 1), random with fades (a child named in capitals is a
// music id), and a single song.
const char* const kSetList = R"(<?xml version="1.0" encoding="utf-8"?>
<scene><root>
  <clip name="Ordered">
    <clip name="Inorder"/>
    <clip name="nofade"/>
    <clip name="MUSIC_A"/>
    <clip name="MUSIC_B" transx="3" transy="1"/>
    <clip name="MUSIC_UNKNOWN"/>
    <clip name="MUSIC_BROKEN"/>
    <clip name="MUSIC_C" transx="0.5" transy="-2"/>
  </clip>
  <clip name="Shuffled">
    <clip name="NOFADE"/>
    <clip name="MUSIC_A" transx="2" transy="5"/>
    <clip name="MUSIC_C"/>
  </clip>
  <clip name="Single"><clip name="MUSIC_B"/></clip>
</root></scene>
)";

// Joins the player to fake songs: the player asks Open for a name, and Open looks up its length in
// seconds. The player is declared last, so the mixer and the table its opener reads exist before
// it and are destroyed after it.
class Music : public ::testing::Test {
protected:
    Music()
        : mixer(platform::Mixer::Create(44100)),
          player(mixer, [this](const std::string& name) { return Open(name); })
    {
        // The play lists name songs by resource id, so the manifest has to be in place before
        // LoadLists runs. The fixed seed makes the random lists take the same course in each run.
        system->mResourceManager = std::make_shared<Brio::ResourceManager>();
        EXPECT_TRUE(system->mResourceManager->ParseResourcesData("music.xml", kManifest));
        Brio::SRand(1234);
    }

    std::unique_ptr<platform::StreamSource> Open(const std::string& name)
    {
        const auto found = seconds.find(name);
        if (found == seconds.end())
            return nullptr;
        // Seconds become frames at 8000 a second: 4 s of music\a are 32000 frames.
        return std::make_unique<FakeSource>(static_cast<std::uint64_t>(found->second * kMusicRate));
    }

    void LoadLists()
    {
        // The list names songs that cannot load, so whatever is reported about them is captured
        // and dropped to keep the test output readable.
        testing::internal::CaptureStderr();
        player.LoadPlayLists(folder.Write("properties/SetList.xml", kSetList));
        testing::internal::GetCapturedStderr();
    }

    const MusicTrack& Track(int song) const
    {
        // EXPECT_NE does not end the test, so an empty track stands in for a missing one. The
        // caller's checks then fail on its values instead of reading through a null pointer.
        const MusicTrack* track = player.GetTrack(song);
        EXPECT_NE(track, nullptr) << song;
        static const MusicTrack none;
        return track ? *track : none;
    }

    // The song of the list entry index.
    int Song(const std::string& list, std::size_t index) const
    {
        return player.GetPlayLists().at(list).entries.at(index).songId;
    }

    // Updates in steps until the current song changes to one playing; its id, or -1 when
    // nothing starts within the time.
    int RunToNextSong(float step, float maxSeconds, float* elapsed = nullptr)
    {
        // Only a change of id counts. A song that starts again by itself goes unnoticed and gives
        // -1, which is why the tests with a single song step by hand.
        const int before = player.GetCurrentSong();
        // The extra half step keeps rounding in the summed time from losing the last update.
        for (float t = step; t <= maxSeconds + step / 2; t += step) {
            player.Update(step);
            const int now = player.GetCurrentSong();
            // An id of -1 is not a start, so the search goes on through it. The elapsed time
            // includes the step in which the new song began, and stays untouched when nothing
            // starts.
            if (now != before && now != -1) {
                if (elapsed)
                    *elapsed = t;
                return now;
            }
        }
        return -1;
    }

    BrioTest::TempFolder folder;
    BrioTest::ScopedTestSystem system;
    std::map<std::string, float> seconds = {{"music\\a", 4.0f}, {"music\\b", 3.0f}, {"music\\c", 5.0f}};
    std::shared_ptr<platform::Mixer> mixer;
    AudiereMusicInterface player;
};

} // namespace

TEST_F(Music, PlayListsComeFromTheSceneFile)
{
    LoadLists();
    const auto& lists = player.GetPlayLists();
    ASSERT_EQ(lists.size(), 3u);

    const PlayList& ordered = lists.at("Ordered");
    EXPECT_FALSE(ordered.randomOrder);
    EXPECT_FALSE(ordered.fade);
    ASSERT_EQ(ordered.entries.size(), 3u) << "no entry for an unknown id or a file that does not open";
    // Without a position both counts are 1. MUSIC_B has a minimum of 3 and a maximum of 1, so the
    // maximum is raised to 3; MUSIC_C has 0.5 and -2, and both become 1.
    const int repeats[][2] = {{1, 1}, {3, 3}, {1, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ordered.entries[i].minRepeats, repeats[i][0]) << i;
        EXPECT_EQ(ordered.entries[i].maxRepeats, repeats[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(player.GetMusicLength(Song("Ordered", 0)), 4.0f);
    EXPECT_FLOAT_EQ(player.GetMusicLength(Song("Ordered", 1)), 3.0f);
    EXPECT_FLOAT_EQ(player.GetMusicLength(Song("Ordered", 2)), 5.0f);

    const PlayList& shuffled = lists.at("Shuffled");
    EXPECT_TRUE(shuffled.randomOrder);
    EXPECT_TRUE(shuffled.fade) << "NOFADE in capitals is a music id";
    ASSERT_EQ(shuffled.entries.size(), 2u);
    EXPECT_EQ(shuffled.entries[0].minRepeats, 2);
    EXPECT_EQ(shuffled.entries[0].maxRepeats, 5);
    EXPECT_EQ(lists.at("Single").entries.size(), 1u);

    // Every song named is opened now, each under its own id.
    std::set<int> ids;
    for (const auto& [name, list] : lists)
        for (const PlayListEntry& entry : list.entries) {
            EXPECT_GE(entry.songId, 100000);
            EXPECT_NE(player.GetTrack(entry.songId), nullptr);
            ids.insert(entry.songId);
        }
    // The lists hold 3 + 2 + 1 entries but name only three different songs. Six ids show that each
    // entry has a track of its own, so fading a song of one list leaves the same song in another
    // list alone.
    EXPECT_EQ(ids.size(), 6u);
    // Loading selects nothing: the current list is still the player's own, which is not among the
    // three loaded ones.
    EXPECT_EQ(player.GetCurrentPlayList().name, "DEFAULT");
}

// The songs' ids are the player's own: loading the lists draws nothing from the game's
// generator, so a location's music changes no random course of the game.
TEST_F(Music, LoadingThePlayListsLeavesTheGamesRandomDrawsAlone)
{
    // The same seed is set twice, and the first draw after each is compared. A single draw taken
    // while loading would shift the sequence, and the second value would be the next one in it.
    Brio::SRand(77);
    const int expected = Brio::Rand();
    Brio::SRand(77);
    LoadLists();
    EXPECT_EQ(Brio::Rand(), expected);
}

TEST_F(Music, AnInOrderListWithoutFadesCutsFromSongToSong)
{
    LoadLists();
    player.SelectPlayList("Ordered");
    // Each entry lasts its song's length times its repeats: 4 s, then 3 x 3 = 9 s, then 5 s.
    // RunToNextSong counts anew from each change, so the elapsed times are these numbers and not
    // running totals.
    const int a = Song("Ordered", 0), b = Song("Ordered", 1), c = Song("Ordered", 2);
    EXPECT_EQ(player.GetCurrentSong(), a);
    EXPECT_TRUE(player.IsPlaying(a));
    EXPECT_FLOAT_EQ(Track(a).volume, 1.0f) << "no fade in";
    EXPECT_FLOAT_EQ(player.GetRemainingTime(), 4.0f);

    float elapsed = 0.0f;
    EXPECT_EQ(RunToNextSong(0.5f, 20.0f, &elapsed), b);
    EXPECT_FLOAT_EQ(elapsed, 4.0f);
    EXPECT_FALSE(player.IsPlaying(a));
    EXPECT_TRUE(player.IsPlaying(b));
    EXPECT_FLOAT_EQ(Track(b).volume, 1.0f);
    EXPECT_EQ(RunToNextSong(0.5f, 20.0f, &elapsed), c);
    EXPECT_FLOAT_EQ(elapsed, 9.0f) << "three times three seconds";
    EXPECT_EQ(RunToNextSong(0.5f, 20.0f, &elapsed), a) << "back to the first";
    EXPECT_FLOAT_EQ(elapsed, 5.0f);

    // Selecting the list that plays changes nothing.
    player.SelectPlayList("Ordered");
    EXPECT_EQ(player.GetCurrentSong(), a);
    // A fade time of 0 shows that no fade was begun; starting the list afresh or switching lists
    // would have left a trace here.
    EXPECT_FLOAT_EQ(Track(a).fadeTime, 0.0f);
}

TEST_F(Music, ARandomListFadesBetweenDifferentSongsRepeatedWithinTheirCounts)
{
    LoadLists();
    player.SelectPlayList("Shuffled");
    const int a = Song("Shuffled", 0), c = Song("Shuffled", 1);
    std::set<int> repeatsOfA;
    int previous = -1;
    for (int i = 0; i < 30; ++i) {
        const int song = player.GetCurrentSong();
        ASSERT_TRUE(song == a || song == c);
        // With two songs and no immediate repeat the list has to alternate, so 15 of the 30 rounds
        // play the first song and give its random count room to vary.
        EXPECT_NE(song, previous) << "a random list does not repeat its song";
        previous = song;
        // Each entry fades in over two seconds.
        EXPECT_FLOAT_EQ(Track(song).fadeTime, 2.0f);
        // The entry's time, less the step that started it.
        const int repeats = static_cast<int>(player.GetRemainingTime() / player.GetMusicLength(song) + 0.5f);
        if (song == a)
            repeatsOfA.insert(repeats);
        else
            EXPECT_EQ(repeats, 1);
        // The longest entry takes 4 x 4 s and its fade-out a little over two more, well within 30
        // s.
        ASSERT_NE(RunToNextSong(0.25f, 30.0f), -1);
        EXPECT_FALSE(player.IsPlaying(song)) << "stopped when faded out";
        EXPECT_FLOAT_EQ(Track(song).volume, 0.0f);
    }
    // The counts in the scene file are 2 and 5, and the upper one is never drawn: a random count
    // runs from the minimum up to one below the maximum.
    EXPECT_EQ(repeatsOfA, (std::set<int>{2, 3, 4}));
}

TEST_F(Music, AnEntryFadesOutTwoSecondsBeforeTheNextFadesIn)
{
    LoadLists();
    player.SelectPlayList("Single");
    // RunToNextSong cannot see this song follow itself, so the steps are counted out. Each 0.25 s
    // step moves the level by 0.25 / 2 = 0.125, which floats hold exactly.
    const int b = Song("Single", 0);
    // 3 s of song: faded in after 2 s, the fade-out starts at 3 s and ends when the level goes
    // below 0, then the only entry starts again.
    for (int i = 0; i < 8; ++i)
        player.Update(0.25f);
    EXPECT_FLOAT_EQ(Track(b).volume, 1.0f);
    EXPECT_TRUE(player.IsPlayingList());
    for (int i = 0; i < 4; ++i)
        player.Update(0.25f);
    // During the fade-out the list does not count as playing, though its song is still heard. A
    // negative fade time marks the downward direction.
    EXPECT_FALSE(player.IsPlayingList());
    EXPECT_FLOAT_EQ(Track(b).fadeTime, -2.0f);
    EXPECT_TRUE(Track(b).stopWhenFadedOut);
    for (int i = 0; i < 8; ++i)
        player.Update(0.25f);
    EXPECT_FLOAT_EQ(Track(b).volume, 0.0f);
    // Eight steps bring the level to exactly 0, which is not yet below 0. The ninth step ends the
    // fade and starts the entry again.
    EXPECT_FALSE(player.IsPlayingList());
    player.Update(0.25f);
    EXPECT_TRUE(player.IsPlayingList());
    EXPECT_EQ(player.GetCurrentSong(), b);
    EXPECT_TRUE(player.IsPlaying(b));
    EXPECT_FLOAT_EQ(Track(b).fadeTime, 2.0f) << "the single entry fades in again";
}

TEST_F(Music, AnEntryEndsEvenWhenAStepJumpsPastItsEnd)
{
    LoadLists();
    player.SelectPlayList("Single");
    // 3 s in steps of 1.6 s: 1.4 s left, then -0.2 s, never within half a step of 0.
    player.Update(1.6f);
    EXPECT_TRUE(player.IsPlayingList());
    // The end has to be recognised from a negative remainder too. A check for a time close to 0
    // would miss this entry, and its song would go on without a fade-out.
    player.Update(1.6f);
    EXPECT_FALSE(player.IsPlayingList());
    EXPECT_LT(Track(Song("Single", 0)).fadeTime, 0.0f);
}

TEST_F(Music, ADelayIsTheCurrentEntrysCountdown)
{
    LoadLists();
    player.SelectPlayList("Ordered");
    const int a = Song("Ordered", 0), b = Song("Ordered", 1);
    // 4 s of the first song cut to 1 s: the second starts then, fading in after a delay.
    player.SetDelay(1.0f);
    EXPECT_FLOAT_EQ(player.GetRemainingTime(), 1.0f);
    float elapsed = 0.0f;
    EXPECT_EQ(RunToNextSong(0.25f, 5.0f, &elapsed), b);
    EXPECT_FLOAT_EQ(elapsed, 1.0f);
    EXPECT_FALSE(player.IsPlaying(a));

    // Set while nothing plays, a delay makes the next start fade in, even on a list without fades.
    player.StopPlayList(false);
    player.SetDelay(2.0f);
    player.SelectPlayList("Ordered");
    EXPECT_EQ(player.GetCurrentSong(), a);
    EXPECT_FLOAT_EQ(Track(a).fadeTime, 2.0f);
}

TEST_F(Music, SelectingAnotherListFadesOutFirstAndStoppingStartsNothing)
{
    LoadLists();
    player.SelectPlayList("Single");
    const int b = Song("Single", 0);
    // Two seconds complete the fade-in, so the fade-out below starts from the full level and its
    // length can be predicted.
    for (int i = 0; i < 8; ++i)
        player.Update(0.25f);
    player.SelectPlayList("Shuffled");
    // The new list becomes current at once, while the current song stays the old one until its
    // fade-out is over. Code that reads both sees them disagree in between.
    EXPECT_EQ(player.GetCurrentPlayList().name, "Shuffled");
    EXPECT_EQ(player.GetCurrentSong(), b) << "the old song fades out first";
    EXPECT_FLOAT_EQ(Track(b).fadeTime, -2.0f);
    float elapsed = 0.0f;
    const int next = RunToNextSong(0.25f, 10.0f, &elapsed);
    EXPECT_TRUE(next == Song("Shuffled", 0) || next == Song("Shuffled", 1));
    EXPECT_FLOAT_EQ(elapsed, 2.25f) << "the level goes below 0 one step after two seconds";
    EXPECT_FALSE(player.IsPlaying(b));
    EXPECT_FLOAT_EQ(Track(next).fadeTime, 2.0f);

    // The current song is cleared immediately even though the fade is still running. The ten
    // seconds of updates show that the end of that fade starts no further entry.
    player.StopPlayList(true);
    EXPECT_EQ(player.GetCurrentSong(), -1);
    for (int i = 0; i < 40; ++i)
        player.Update(0.25f);
    for (const auto& [name, list] : player.GetPlayLists())
        for (const PlayListEntry& entry : list.entries)
            EXPECT_FALSE(player.IsPlaying(entry.songId)) << name;

    // Without a fade the song stops at once.
    player.SelectPlayList("Single");
    // With nothing left to fade out, a selected list starts its song within the call, before any
    // update.
    EXPECT_TRUE(player.IsPlaying(b));
    player.StopPlayList(false);
    EXPECT_FALSE(player.IsPlaying(b));
    EXPECT_FALSE(player.IsPlayingList());
}

TEST_F(Music, FadesMoveTheLevelByStepOverFadeTime)
{
    // Songs can also be loaded under an id chosen by the caller, with a file name in place of a
    // resource id. A name that does not open returns false.
    ASSERT_TRUE(player.LoadMusic(7, "music\\a"));
    EXPECT_FALSE(player.LoadMusic(8, "music\\none"));
    player.SetVolume(0.5f);
    player.PlayMusic(7, 0, false);
    // The reference follows the player's own track, so later updates show through it. It is not
    // used again after ReleaseMusic.
    const MusicTrack& track = Track(7);
    EXPECT_FLOAT_EQ(track.stream->GetVolume(), 0.5f) << "master x volume x the track's level";

    // From 1 to 0.3 over 2 s a full fade: 0.3 is reached after 1.4 s and kept.
    player.FadeSongTo(7, 0.3f, 2.0f);
    // Each step lowers the level by 0.1 / 2 = 0.05, so 13 steps reach 0.35 and the 14th 0.3. The
    // second of the two updates below allows for rounding that leaves the 14th just above the
    // target.
    for (int i = 0; i < 13; ++i)
        player.Update(0.1f);
    EXPECT_GT(track.volume, 0.3f);
    EXPECT_TRUE(track.fadingToTarget);
    player.Update(0.1f);
    player.Update(0.1f);
    EXPECT_FLOAT_EQ(track.volume, 0.3f);
    EXPECT_FALSE(track.fadingToTarget);
    EXPECT_FLOAT_EQ(track.fadeTime, 0.0f);
    EXPECT_FLOAT_EQ(track.stream->GetVolume(), 0.15f);
    player.FadeSongTo(7, 0.8f, 1.0f);
    // The sign of the fade time gives the direction: positive for rising, negative for falling.
    EXPECT_FLOAT_EQ(track.fadeTime, 1.0f) << "upwards";

    // A fade-out that stops the song rewinds it.
    player.FadeOut(7, true, 1.0);
    for (int i = 0; i < 5; ++i)
        player.Update(0.25f);
    EXPECT_FALSE(player.IsPlaying(7));
    EXPECT_FLOAT_EQ(track.volume, 0.0f);
    EXPECT_EQ(track.stream->GetPosition(), 0u);

    // A fade-in starts from the track's level and stops at the maximum.
    player.FadeIn(7, -1, 1.0, false);
    EXPECT_TRUE(player.IsPlaying(7));
    EXPECT_FLOAT_EQ(track.stream->GetVolume(), 0.0f);
    // Four steps reach the full level; the fifth shows that it is held at 1 and that the fade has
    // ended.
    for (int i = 0; i < 5; ++i)
        player.Update(0.25f);
    EXPECT_FLOAT_EQ(track.volume, 1.0f);
    EXPECT_FLOAT_EQ(track.fadeTime, 0.0f);

    // The master level silences without stopping.
    player.SetMasterVolume(0.0f);
    EXPECT_FLOAT_EQ(track.stream->GetVolume(), 0.0f);
    EXPECT_TRUE(player.IsPlaying(7));
    player.SetMasterVolume(1.0f);
    EXPECT_FLOAT_EQ(track.stream->GetVolume(), 0.5f);

    // Stopping also sets the level to 0, so the track is back at the bottom of a fade and not at
    // its last level.
    player.StopAllMusic();
    EXPECT_FALSE(player.IsPlaying(7));
    EXPECT_FLOAT_EQ(track.volume, 0.0f);
    player.ReleaseMusic(7);
    EXPECT_EQ(player.GetTrack(7), nullptr);
    player.PlayMusic(7, 0, false); // not loaded: nothing
    EXPECT_FALSE(player.IsPlaying(7));
}

TEST_F(Music, PausedSongsResumeLaterAndTheirTimeWaits)
{
    LoadLists();
    player.SelectPlayList("Ordered");
    const int a = Song("Ordered", 0);
    player.Update(1.0f);
    EXPECT_FLOAT_EQ(player.GetRemainingTime(), 3.0f);
    player.PauseAllMusic();
    // The wait is counted down by Update, like the fades, and not by a clock of its own.
    player.ResumeAllMusicAfter(2.0f);
    EXPECT_FALSE(player.IsPlaying(a));
    player.Update(1.0f);
    EXPECT_FALSE(player.IsPlaying(a));
    EXPECT_FLOAT_EQ(player.GetRemainingTime(), 3.0f);
    player.Update(1.0f);
    EXPECT_TRUE(player.IsPlaying(a)) << "resumed two seconds later";
    EXPECT_FALSE(Track(a).pausedByPauseAll);
    player.Update(1.0f);
    // Of the three 1 s steps since the pause only the last is taken from the entry's time. The
    // step that resumes the song does not count either, so 3 s become 2 s.
    EXPECT_FLOAT_EQ(player.GetRemainingTime(), 2.0f);
}

TEST_F(Music, SongsAddedToTheCurrentListMustLoad)
{
    // No list was loaded, so these calls work on the player's default list. A song that fails
    // returns -1 and leaves no entry, so the two entries checked below are the ones that loaded.
    EXPECT_EQ(player.AddSongToPlayList("MUSIC_BROKEN"), -1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(player.AddSongToPlayList("MUSIC_UNKNOWN"), -1);
    testing::internal::GetCapturedStderr();
    const int song = player.AddSongToPlayList("MUSIC_C");
    ASSERT_GE(song, 100000);
    // An id given by the caller is kept as it is, while AddSongToPlayList hands out ids from
    // 100000 up. Small ids therefore do not collide with them.
    ASSERT_TRUE(player.LoadMusic(3, "music\\b"));
    player.AddLoadedSongToPlayList(3);
    player.AddLoadedSongToPlayList(4); // not loaded
    const auto& entries = player.GetCurrentPlayList().entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].songId, song);
    EXPECT_EQ(entries[1].songId, 3);

    player.PlayPlayList(3, 0);
    EXPECT_EQ(player.GetCurrentSong(), 3);
    EXPECT_TRUE(player.IsPlaying(3));
    // PlayPlayList is ignored while a list plays, even for another song of that list.
    player.PlayPlayList(song, 0);
    EXPECT_EQ(player.GetCurrentSong(), 3) << "a list already plays";
}

TEST_F(Music, ARandomListHoldingOnlyTheCurrentSongPlaysItAgain)
{
    ASSERT_TRUE(player.LoadMusic(5, "music\\b"));
    player.AddLoadedSongToPlayList(5);
    // The list has two entries but one song, so a rule against repeating the current song finds
    // nothing else to pick. It has to give way, or the music would end here.
    player.AddLoadedSongToPlayList(5);
    player.PlayPlayList(5, 0);
    ASSERT_EQ(player.GetCurrentSong(), 5);
    // 3 s of song, 2 s of fade-out: the same song starts again.
    for (int i = 0; i < 21; ++i)
        player.Update(0.25f);
    EXPECT_EQ(player.GetCurrentSong(), 5);
    EXPECT_TRUE(player.IsPlayingList());
    EXPECT_FLOAT_EQ(Track(5).fadeTime, 2.0f);
}

TEST(MusicFiles, AMusicFileOpensWithOrWithoutItsExtension)
{
    BrioTest::TempFolder folder;
    std::filesystem::copy_file(BrioTest::OggFixture(), folder.Path("tone.ogg"));
    auto mixer = platform::Mixer::Create(44100);
    AudiereMusicInterface player(mixer, AudiereMusicInterface::OpenMusicFile);
    // The name without an extension finds tone.ogg, and the full name works as well. The length is
    // 2205 frames / 22050 Hz = 0.1 s.
    ASSERT_TRUE(player.LoadMusic(1, folder.Path("tone")));
    ASSERT_TRUE(player.LoadMusic(2, folder.Path("tone.ogg")));
    EXPECT_NEAR(player.GetMusicLength(1), 0.1f, 1e-6f);
    EXPECT_FALSE(player.LoadMusic(3, folder.Path("none")));
    std::filesystem::copy_file(BrioTest::OggFixture(), folder.Path("half.ogg"));
    // Forty bytes are too few for a playable stream, but the file exists. It takes the path that
    // reports an unplayable file, unlike the missing one above.
    std::filesystem::resize_file(folder.Path("half.ogg"), 40);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.LoadMusic(4, folder.Path("half")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be played"), std::string::npos);
    // The name is quoted.
    std::filesystem::copy_file(folder.Path("half.ogg"), folder.Path("\x1b[2J\a\xff.ogg"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player.LoadMusic(5, folder.Path("\x1b[2J\a\xff")));
    const std::string said = testing::internal::GetCapturedStderr();
    // Each such byte appears as a backslash, an x and two digits, the bell as \x07. The folder
    // goes through DataText as well, so the expected text holds wherever the temporary folder
    // lies.
    EXPECT_NE(said.find("Music '" + Brio::DataText(folder.Path()) + "/\\x1b[2J\\x07\\xff.ogg' cannot be played"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find_first_of("\x1b\a\xff"), std::string::npos) << said;
}

TEST(MusicFiles, AWavMusicFileStreamsAndLoops)
{
    using namespace BrioTest;
    BrioTest::TempFolder folder;
    // 0.5 s of 16-bit mono at 8000 Hz.
    WriteFile(folder.Path("tone.wav"), Riff({Fmt(1, 1, 8000, 16), Data(Bytes(8000, 0x11))}));
    // The mixer runs at the file's own rate, so one mixed frame matches one frame of the song and
    // no resampling blurs the position checked below.
    auto mixer = platform::Mixer::Create(8000);
    AudiereMusicInterface player(mixer, AudiereMusicInterface::OpenMusicFile);
    ASSERT_TRUE(player.LoadMusic(1, folder.Path("tone.wav")));
    EXPECT_FLOAT_EQ(player.GetMusicLength(1), 0.5f);
    player.PlayMusic(1, 0, false);
    player.Update(0.1f);
    // The mixer writes interleaved stereo, two values a frame. The 8000 bytes hold 4000 frames, so
    // frame 5000 can only have sound if the song started over.
    std::vector<std::int16_t> out(2 * 6000);
    mixer->Mix(out.data(), 6000); // past the end: the song loops
    EXPECT_TRUE(player.IsPlaying(1));
    EXPECT_NE(out[2 * 5000], 0);
}

TEST(MusicFiles, WithoutADeviceNothingLoadsOrPlays)
{
    // A player without a mixer must accept all calls and do nothing. The fixture file is a good
    // one, so the failed load comes from the missing device and not from the file.
    AudiereMusicInterface player(nullptr, AudiereMusicInterface::OpenMusicFile);
    EXPECT_FALSE(player.LoadMusic(1, BrioTest::OggFixture()));
    player.LoadPlayLists("properties/SetList.xml");
    EXPECT_TRUE(player.GetPlayLists().empty());
    player.PlayMusic(1, 0, false);
    player.Update(0.1f);
    EXPECT_FALSE(player.IsPlaying(1));
}
