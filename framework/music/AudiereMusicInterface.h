#pragma once

// The music player on the mixer: streamed songs with their fades, and play lists.

#include "framework/sound/MusicInterface.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioDevice;
class AudioStream;
class Mixer;
class StreamSource;
} // namespace platform

namespace Brio {

// One loaded song: a streaming voice of the mixer with its own level and fade.
struct MusicTrack {
    std::shared_ptr<platform::AudioStream> stream;
    float volume = 0.0f;
    // Seconds of a full 0-to-1 fade: positive fades in, negative out, 0 none.
    float fadeTime = 0.0f;
    float maxVolume = 1.0f;
    float targetVolume = 1.0f;
    bool fadingToTarget = false;
    bool stopWhenFadedOut = false;
    int sampleRate = 0;
    bool pausedByPauseAll = false;
};

struct PlayListEntry {
    int songId = -1;
    int minRepeats = 1;
    int maxRepeats = 1;
};

struct PlayList {
    std::vector<PlayListEntry> entries;
    bool randomOrder = true;
    bool fade = true;
    std::string name = "DEFAULT";
};

// The music player: songs streamed through the mixer under song ids, and play lists read
// from a scene file whose "_root" children are the lists. A list's children name music
// resources (their position gives the repeat counts: x the minimum, y the maximum) or set
// "InOrder" / "NoFade". Songs of a list always loop; the repeat count times the song's length
// decides when the next one starts, with two-second fades unless the list says "NoFade".
// Main thread only.
class AudiereMusicInterface : public MusicInterface {
public:
    // Makes the decoder of a music file; null when the file cannot be opened or decoded.
    using SourceOpener =
        std::function<std::unique_ptr<platform::StreamSource>(const std::string& fileName)>;

    // Plays through the program's audio device, opened on first use, decoding with
    // OpenMusicFile.
    AudiereMusicInterface();
    // Plays through the given mixer (no device is opened), decoding with open.
    AudiereMusicInterface(std::shared_ptr<platform::Mixer> mixer, SourceOpener open);
    ~AudiereMusicInterface() override;
    AudiereMusicInterface(const AudiereMusicInterface&) = delete;
    AudiereMusicInterface& operator=(const AudiereMusicInterface&) = delete;

    bool LoadMusic(int songId, const std::string& fileName) override;
    bool LoadMusicResource(int songId, const std::string& musicId) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    float GetMusicLength(int songId) override;
    void ReleaseMusic(int songId) override;
    void ReleaseAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void ResumeAllMusicAfter(float seconds) override;
    void FadeIn(int songId, int offset, double seconds, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFadedOut, double seconds) override;
    void FadeOutAll(bool stopWhenFadedOut, double seconds) override;
    void SetSongVolume(int songId, float volume) override;
    void FadeSongTo(int songId, float target, float seconds) override;
    void FadeAllTo(float target, float seconds) override;
    bool IsPlaying(int songId) override;
    void SetVolume(float volume) override;
    void Update(float step) override;
    int AddSongToPlayList(const std::string& musicId) override;
    void AddLoadedSongToPlayList(int songId) override;
    void PlayPlayList(int songId, int unused) override;
    void StopPlayList(bool fade) override;
    void SelectPlayList(const std::string& name) override;
    // The remaining time of the current entry; a positive one also makes the next entry that
    // starts fade in.
    void SetDelay(float seconds) override { mRemainingTime = seconds; }
    void LoadPlayLists(const std::string& fileName) override;
    void SetMasterVolume(float volume) override;

    // The first of the file name, the name + ".ogg" and the name + ".mp3" that opens through
    // the pak layer, streamed as RIFF WAVE or Ogg Vorbis by its content.
    static std::unique_ptr<platform::StreamSource> OpenMusicFile(const std::string& fileName);

    // The state, for reading.
    const MusicTrack* GetTrack(int songId) const;
    const std::map<std::string, PlayList>& GetPlayLists() const { return mPlayLists; }
    const PlayList& GetCurrentPlayList() const { return mCurrentList; }
    int GetCurrentSong() const { return mCurrentSong; }
    bool IsPlayingList() const { return mPlayingList; }
    float GetRemainingTime() const { return mRemainingTime; }

private:
    // The mixer, acquiring the device on the first call; null without one.
    platform::Mixer* Device();
    MusicTrack* Find(int songId);
    void ApplyVolume(MusicTrack& track) const;
    // Applies the volume, the repeat and the start offset (-1 keeps the position; below 0 is the
    // start), then plays.
    void Start(MusicTrack& track, int offset, bool noLoop);
    // Loads a music resource under a new song id and appends it to the list; null when the
    // song did not load (it gets no entry, so it cannot stall the list).
    PlayListEntry* AddNewSong(PlayList& list, const std::string& musicId);
    void PlayEntry(std::size_t index);
    void PlayRandomEntry();
    void PlayNextEntry();
    void PlayNext();
    void FadeOutCurrent();

    bool mDeviceTried = false;
    std::shared_ptr<platform::AudioDevice> mDevice;
    std::shared_ptr<platform::Mixer> mMixer;
    SourceOpener mOpen;
    std::map<int, MusicTrack> mTracks;
    // The id the next song loaded for a play list is given (unless a track holds it already).
    int mNextSongId = 100000;
    float mVolume = 1.0f;
    float mMasterVolume = 1.0f;
    float mResumeTimer = 0.0f;
    PlayList mCurrentList;
    bool mPlayingList = false;
    int mCurrentSong = -1;
    float mRemainingTime = 0.0f;
    std::map<std::string, PlayList> mPlayLists;
};

} // namespace Brio
