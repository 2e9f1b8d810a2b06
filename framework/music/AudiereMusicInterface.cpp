/*
 * Plays music streams by song id and runs play lists on top of them. Loading puts a track into the
 * shared track table; the play, pause and fade calls look it up there and ignore unknown ids.
 * Fades, the time left for a list entry and the delayed resume advance only in Update, which has
 * to be called regularly with the elapsed seconds. A list moves on from there too: when an entry's
 * time is up its song is stopped or faded out, and the end of that starts the next entry.
 */
#include "framework/music/AudiereMusicInterface.h"

#include "framework/core/DataText.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Scene.h"
#include "framework/sound/SoundFile.h"
#include "platform/AudioDevice.h"
#include "platform/AudioMixer.h"

#include <cstdio>

namespace Brio {

namespace {

// Used both for fading a list's song in and for fading it out.
constexpr double kListFadeSeconds = 2.0;

// Only these three spellings count; LoadPlayLists takes any other name for a music id, apart from
// the no-fade names below.
bool IsInOrderName(const std::string& name)
{
    return name == "InOrder" || name == "inorder" || name == "Inorder";
}

bool IsNoFadeName(const std::string& name)
{
    return name == "NoFade" || name == "nofade" || name == "Nofade";
}

} // namespace

// No audio device is opened yet; Device() does that on first use.
AudiereMusicInterface::AudiereMusicInterface() : mOpen(OpenMusicFile) {}

// Tries the name as given, then with .ogg, then with .mp3. The first file that opens decides: if
// it cannot be decoded the result is null and the remaining names are not tried.
std::unique_ptr<platform::StreamSource> AudiereMusicInterface::OpenMusicFile(const std::string& fileName)
{
    for (const std::string& name : {fileName, fileName + ".ogg", fileName + ".mp3"}) {
        auto file = OpenSoundFile(name);
        if (!file)
            continue;
        std::string error;
        std::unique_ptr<platform::StreamSource> source = OpenMusicStream(std::move(file), error);
        if (!source)
            std::fprintf(stderr, "Music '%s' cannot be played: %s\n", DataText(name).c_str(), error.c_str());
        return source;
    }
    return nullptr;
}

// Marking the device as tried makes Device() use the given mixer and never open an audio device; a
// null mixer means no music.
AudiereMusicInterface::AudiereMusicInterface(std::shared_ptr<platform::Mixer> mixer,
                                             SourceOpener open)
    : mDeviceTried(true), mMixer(std::move(mixer)), mOpen(std::move(open))
{
}

AudiereMusicInterface::~AudiereMusicInterface()
{
    // Goes from user to provider: the streams are stopped and dropped first, then the mixer, then
    // the device the mixer came from.
    ReleaseAllMusic();
    mPlayLists.clear();
    mMixer.reset();
    mDevice.reset();
}

platform::Mixer* AudiereMusicInterface::Device()
{
    if (!mDeviceTried) {
        // Set before the attempt, so a failure is reported once and later calls return null
        // without trying again.
        mDeviceTried = true;
        std::string error;
        mDevice = platform::AudioDevice::Acquire(nullptr, &error);
        if (mDevice)
            mMixer = mDevice->GetMixer();
        else
            std::fprintf(stderr, "Music is off: %s\n", error.c_str());
    }
    return mMixer.get();
}

MusicTrack* AudiereMusicInterface::Find(int songId)
{
    const auto found = mTracks.find(songId);
    return found == mTracks.end() ? nullptr : &found->second;
}

const MusicTrack* AudiereMusicInterface::GetTrack(int songId) const
{
    const auto found = mTracks.find(songId);
    return found == mTracks.end() ? nullptr : &found->second;
}

void AudiereMusicInterface::ApplyVolume(MusicTrack& track) const
{
    // The three volumes multiply: master 0.5, music 0.8 and track 0.5 give 0.2.
    track.stream->SetVolume(mMasterVolume * mVolume * track.volume);
}

bool AudiereMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    platform::Mixer* mixer = Device();
    if (!mixer || !mOpen)
        return false;
    std::unique_ptr<platform::StreamSource> source = mOpen(fileName);
    if (!source)
        return false;
    // Read now, because the source is moved into the stream below. GetMusicLength needs the rate
    // later.
    const int sampleRate = source->Format().sampleRate;
    std::shared_ptr<platform::AudioStream> stream = mixer->CreateStream(std::move(source));
    if (!stream)
        return false;
    // A song id already loaded keeps its track.
    if (mTracks.count(songId) == 0) {
        MusicTrack track;
        track.stream = std::move(stream);
        track.sampleRate = sampleRate;
        mTracks.emplace(songId, std::move(track));
    }
    // Also true when the id was already loaded; the newly made stream is then dropped.
    return true;
}

bool AudiereMusicInterface::LoadMusicResource(int songId, const std::string& musicId)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    if (!resources || !Device())
        return false;
    std::string path;
    try {
        path = resources->GetMusicThrow(musicId);
    } catch (const ResourceManagerException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    // The result of the load is not passed on: true means only that the music id led to a path.
    // AddNewSong therefore checks with Find whether a track exists.
    LoadMusic(songId, path);
    return true;
}

void AudiereMusicInterface::Start(MusicTrack& track, int offset, bool noLoop)
{
    // Volume, looping and position are set before Play, so the first sound already has them.
    ApplyVolume(track);
    track.stream->SetRepeat(!noLoop);
    // An offset of -1 continues from the stream's present position; any other negative offset
    // starts at 0.
    if (offset != -1)
        track.stream->SetPosition(static_cast<std::uint64_t>(offset < 0 ? 0 : offset));
    track.stream->Play();
}

void AudiereMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    MusicTrack* track = Find(songId);
    if (!track)
        return;
    // Jumps to full track volume and cancels a running fade, which would otherwise go on changing
    // the volume in Update.
    track->volume = track->maxVolume;
    track->fadeTime = 0.0f;
    track->fadingToTarget = false;
    Start(*track, offset, noLoop);
}

void AudiereMusicInterface::StopMusic(int songId)
{
    if (MusicTrack* track = Find(songId)) {
        track->stream->Stop();
        track->stream->Reset();
    }
}

void AudiereMusicInterface::PauseMusic(int songId)
{
    MusicTrack* track = Find(songId);
    // Only a playing track gets the mark, so ResumeAllMusic does not start songs that were silent
    // before. The mark is also set when a single song is paused, and it stops the list's clock in
    // Update.
    if (track && track->stream->IsPlaying()) {
        track->stream->Stop();
        track->pausedByPauseAll = true;
    }
}

void AudiereMusicInterface::ResumeMusic(int songId)
{
    if (MusicTrack* track = Find(songId)) {
        track->stream->Play();
        track->pausedByPauseAll = false;
    }
}

void AudiereMusicInterface::StopAllMusic()
{
    for (auto& [id, track] : mTracks) {
        // Left at 0, so that a later FadeIn climbs from silence; PlayMusic sets the full volume
        // itself.
        track.volume = 0.0f;
        track.fadingToTarget = false;
        track.stream->Stop();
        track.stream->Reset();
    }
}

float AudiereMusicInterface::GetMusicLength(int songId)
{
    const MusicTrack* track = Find(songId);
    if (!track || track->sampleRate <= 0)
        return 0.0f;
    // Length divided by rate gives seconds: 441000 at 44100 is 10. An unknown song counts as 0
    // seconds.
    return static_cast<float>(static_cast<double>(track->stream->GetLength()) / track->sampleRate);
}

void AudiereMusicInterface::ReleaseMusic(int songId)
{
    const auto found = mTracks.find(songId);
    if (found == mTracks.end())
        return;
    // The stream is shared, so erasing the track alone would not silence it if something else
    // still held it.
    found->second.stream->Stop();
    mTracks.erase(found);
}

void AudiereMusicInterface::ReleaseAllMusic()
{
    for (auto& [id, track] : mTracks)
        track.stream->Stop();
    mTracks.clear();
}

void AudiereMusicInterface::PauseAllMusic()
{
    for (auto& [id, track] : mTracks)
        PauseMusic(id);
}

void AudiereMusicInterface::ResumeAllMusic()
{
    for (auto& [id, track] : mTracks) {
        if (track.pausedByPauseAll) {
            track.stream->Play();
            track.pausedByPauseAll = false;
        }
    }
}

void AudiereMusicInterface::ResumeAllMusicAfter(float seconds)
{
    // Update counts this down and then resumes all paused music. A new call replaces the wait, and
    // 0 or less cancels it.
    mResumeTimer = seconds;
}

void AudiereMusicInterface::FadeIn(int songId, int offset, double seconds, bool noLoop)
{
    MusicTrack* track = Find(songId);
    if (!track)
        return;
    // A positive fade time rises, a negative one falls, and 0 means no fade. The volume is not
    // reset here, so the rise begins at the track's present level.
    track->fadeTime = static_cast<float>(seconds);
    track->fadingToTarget = false;
    Start(*track, offset, noLoop);
}

void AudiereMusicInterface::FadeOut(int songId, bool stopWhenFadedOut, double seconds)
{
    if (MusicTrack* track = Find(songId)) {
        track->fadeTime = static_cast<float>(-seconds);
        // Decides what Update does at silence: stop and rewind the stream, or let it run on
        // unheard.
        track->stopWhenFadedOut = stopWhenFadedOut;
        track->fadingToTarget = false;
    }
}

void AudiereMusicInterface::FadeOutAll(bool stopWhenFadedOut, double seconds)
{
    for (auto& [id, track] : mTracks)
        FadeOut(id, stopWhenFadedOut, seconds);
}

void AudiereMusicInterface::SetSongVolume(int songId, float volume)
{
    if (MusicTrack* track = Find(songId)) {
        track->volume = volume;
        ApplyVolume(*track);
        track->fadingToTarget = false;
    }
}

void AudiereMusicInterface::FadeSongTo(int songId, float target, float seconds)
{
    if (MusicTrack* track = Find(songId)) {
        // The sign gives the direction. The seconds are the time for a change of 1.0, not for this
        // change: going from 1.0 to 0.5 with 2 seconds takes 1 second.
        track->fadeTime = target >= track->volume ? seconds : -seconds;
        track->targetVolume = target;
        track->fadingToTarget = true;
        track->stopWhenFadedOut = false;
    }
}

void AudiereMusicInterface::FadeAllTo(float target, float seconds)
{
    for (auto& [id, track] : mTracks)
        FadeSongTo(id, target, seconds);
}

bool AudiereMusicInterface::IsPlaying(int songId)
{
    const MusicTrack* track = Find(songId);
    return track && track->stream->IsPlaying();
}

void AudiereMusicInterface::SetVolume(float volume)
{
    // Kept for tracks loaded later as well; those already loaded are adjusted at once.
    mVolume = volume;
    for (auto& [id, track] : mTracks)
        ApplyVolume(track);
}

void AudiereMusicInterface::SetMasterVolume(float volume)
{
    mMasterVolume = volume;
    for (auto& [id, track] : mTracks)
        ApplyVolume(track);
}

// Advances the fades first, then the list's clock, then the delayed resume, and finally the mixer.
// Without a mixer nothing moves, including the timers.
void AudiereMusicInterface::Update(float step)
{
    if (!mMixer)
        return;
    for (auto& [id, track] : mTracks) {
        if (track.fadeTime == 0.0f)
            continue;
        // With a fade time of 2 and a step of 0.1 the volume changes by 0.05; a negative fade time
        // lowers it.
        track.volume += step / track.fadeTime;
        if (track.fadingToTarget &&
            ((track.fadeTime > 0.0f && track.volume >= track.targetVolume) ||
             (track.fadeTime < 0.0f && track.volume <= track.targetVolume))) {
            // The step may overshoot, so the volume is set to the exact target.
            track.volume = track.targetVolume;
            track.fadeTime = 0.0f;
            track.fadingToTarget = false;
        } else if (track.volume > track.maxVolume) {
            track.volume = track.maxVolume;
            track.fadeTime = 0.0f;
        } else if (track.volume < 0.0f) {
            track.volume = 0.0f;
            track.fadeTime = 0.0f;
            if (track.stopWhenFadedOut && track.stream->IsPlaying()) {
                track.stream->Stop();
                track.stream->Reset();
                // The end of the current song's fade is what starts the next entry. After
                // StopPlayList the current song is -1, so its fade ends without a successor.
                // PlayNext neither adds nor removes tracks, which keeps this loop over them valid.
                if (id == mCurrentSong)
                    PlayNext();
            }
        }
        ApplyVolume(track);
    }
    // A paused song does not use up its time, so the list waits with it.
    if (const MusicTrack* current = Find(mCurrentSong); current && !current->pausedByPauseAll)
        mRemainingTime -= step;

    if (mPlayingList) {
        // With fades the song is only told to fade here, and the next entry starts once it is
        // silent. Without them the change happens at once.
        if (mCurrentList.fade) {
            // Any remaining time within half a step ends the entry, also one that went below 0.
            if (mRemainingTime <= step * 0.5f)
                FadeOutCurrent();
        } else if (mRemainingTime <= 0.0f) {
            StopMusic(mCurrentSong);
            PlayNext();
        }
    }

    if (mResumeTimer > 0.0f) {
        mResumeTimer -= step;
        if (mResumeTimer <= 0.0f) {
            ResumeAllMusic();
            mResumeTimer = 0.0f;
        }
    }

    mMixer->Update();
}

PlayListEntry* AudiereMusicInterface::AddNewSong(PlayList& list, const std::string& musicId)
{
    // The ids come from the player's own count, not from the game's generator: how many songs
    // the play lists hold changes nothing in the course of the game's random draws.
    int songId;
    // Skips numbers already taken by songs that were loaded under an id of the caller's choice.
    do {
        songId = mNextSongId++;
    } while (mTracks.count(songId) != 0);
    if (!LoadMusicResource(songId, musicId) || !Find(songId))
        return nullptr;
    // One repeat is the default. The returned pointer refers into the list, so use it before
    // adding another entry.
    list.entries.push_back(PlayListEntry{songId, 1, 1});
    return &list.entries.back();
}

// Adds to the list in use, not to a stored one, so selecting another list discards the addition.
// Returns the new song's id, or -1 if it could not be loaded.
int AudiereMusicInterface::AddSongToPlayList(const std::string& musicId)
{
    const PlayListEntry* entry = AddNewSong(mCurrentList, musicId);
    return entry ? entry->songId : -1;
}

void AudiereMusicInterface::AddLoadedSongToPlayList(int songId)
{
    if (Find(songId))
        mCurrentList.entries.push_back(PlayListEntry{songId, 1, 1});
}

// Reads lists from a scene: each child of the root is a list, and each child of that is a music id
// or one of the two option names. A list whose name already exists is replaced, and songs that
// fail to load are left out.
void AudiereMusicInterface::LoadPlayLists(const std::string& fileName)
{
    if (!Device())
        return;
    const boost::shared_ptr<Scene> scene = Scene::Create();
    scene->LoadFile(fileName);
    const ClipPtr root = scene->GetClip("_root");
    if (!root)
        return;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const ClipPtr listClip = root->GetChild(i);
        PlayList list;
        list.name = listClip->GetName();
        for (int j = 0; j < listClip->GetChildCount(); ++j) {
            const ClipPtr item = listClip->GetChild(j);
            const std::string& name = item->GetName();
            if (IsInOrderName(name)) {
                list.randomOrder = false;
            } else if (IsNoFadeName(name)) {
                list.fade = false;
            } else if (PlayListEntry* entry = AddNewSong(list, name)) {
                // The item's position carries the repeat counts, x the minimum and y the maximum.
                // (2, 5) gives 2 and 5; (3, 0) gives 3 and 3, as the maximum is raised to the
                // minimum; x 0.5 truncates to 0 and becomes 1.
                const BrioVector2 position = item->GetPosition();
                if (position.x > 0.0f)
                    entry->minRepeats = static_cast<int>(position.x);
                if (position.y > 0.0f)
                    entry->maxRepeats = static_cast<int>(position.y);
                if (entry->minRepeats <= 0)
                    entry->minRepeats = 1;
                if (entry->maxRepeats < entry->minRepeats)
                    entry->maxRepeats = entry->minRepeats;
            }
        }
        mPlayLists[list.name] = std::move(list);
    }
}

void AudiereMusicInterface::SelectPlayList(const std::string& name)
{
    const auto found = mPlayLists.find(name);
    if (found == mPlayLists.end())
        return;
    // Selecting the list already in use while it has a current song does not restart it.
    if (mCurrentSong != -1 && mCurrentList.name == name)
        return;
    // A copy, made before the fade, so the PlayNext at the end of the fade already picks from the
    // new list.
    mCurrentList = found->second;
    if (mCurrentSong != -1)
        FadeOutCurrent(); // the new list starts when the fade ends
    else if (mCurrentList.randomOrder)
        PlayRandomEntry();
    else
        PlayNextEntry();
}

void AudiereMusicInterface::PlayPlayList(int songId, int /*unused*/)
{
    if (mPlayingList || mCurrentList.entries.empty())
        return;
    const auto& entries = mCurrentList.entries;
    std::size_t index = 0;
    while (index < entries.size() && entries[index].songId != songId)
        ++index;
    // A song that is not in the list means a random start.
    if (index == entries.size())
        index = static_cast<std::size_t>(Rand(static_cast<int>(entries.size())));
    PlayEntry(index);
}

void AudiereMusicInterface::StopPlayList(bool fade)
{
    // Both branches need the current song, so it is cleared only afterwards. Clearing it is also
    // what keeps Update from starting another entry when the fade ends.
    if (fade)
        FadeOutCurrent();
    else
        StopMusic(mCurrentSong);
    mPlayingList = false;
    mCurrentSong = -1;
}

void AudiereMusicInterface::PlayEntry(std::size_t index)
{
    const PlayListEntry entry = mCurrentList.entries[index];
    mPlayingList = true;
    mCurrentSong = entry.songId;
    // A list without fades still fades a song in if time was left over from the entry before.
    if (mCurrentList.fade || mRemainingTime > 0.0f)
        FadeIn(entry.songId, 0, kListFadeSeconds, false);
    else
        PlayMusic(entry.songId, 0, false);
    const int repeats = entry.minRepeats + Rand(entry.maxRepeats - entry.minRepeats);
    // The stream loops, and this time decides when it ends: a 60 second song with 2 repeats gets
    // 120 seconds. A fade-out begins after that, so the song is still sounding while it fades.
    mRemainingTime = GetMusicLength(entry.songId) * static_cast<float>(repeats);
}

void AudiereMusicInterface::PlayRandomEntry()
{
    const auto& entries = mCurrentList.entries;
    if (entries.empty())
        return;
    const int count = static_cast<int>(entries.size());
    bool anotherSong = false;
    for (const PlayListEntry& entry : entries)
        anotherSong = anotherSong || entry.songId != mCurrentSong;
    int index = Rand(count);
    // Draw again while the current song comes up, unless no entry holds another song.
    while (count > 1 && anotherSong && entries[static_cast<std::size_t>(index)].songId == mCurrentSong)
        index = Rand(count);
    PlayEntry(static_cast<std::size_t>(index));
}

void AudiereMusicInterface::PlayNextEntry()
{
    const auto& entries = mCurrentList.entries;
    if (entries.empty())
        return;
    // A current song that is not in this list, as after a change of list, leads to the first
    // entry; the last entry wraps round to it.
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].songId == mCurrentSong) {
            next = i + 1 < entries.size() ? i + 1 : 0;
            break;
        }
    }
    PlayEntry(next);
}

void AudiereMusicInterface::PlayNext()
{
    // PlayEntry sets this again; with an empty list it stays off.
    mPlayingList = false;
    if (mCurrentList.randomOrder)
        PlayRandomEntry();
    else
        PlayNextEntry();
}

void AudiereMusicInterface::FadeOutCurrent()
{
    // Cleared so that Update does not order the fade again on every step.
    mPlayingList = false;
    FadeOut(mCurrentSong, true, kListFadeSeconds);
    // No time is left over, so a following list without fades starts at full volume.
    mRemainingTime = -1.0f;
}

} // namespace Brio
