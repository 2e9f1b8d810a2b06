#pragma once
// Background music: songs and play lists.

#include <string>

namespace Brio {

// Background music: songs streamed under integer song ids, each with its own fade, and named
// play lists on top. These forms do nothing; the player implements them.
class MusicInterface {
public:
    virtual ~MusicInterface() = default;
    virtual bool LoadMusic(int /*songId*/, const std::string& /*fileName*/) { return false; }
    virtual bool LoadMusicResource(int /*songId*/, const std::string& /*musicId*/) { return false; }
    virtual void PlayMusic(int /*songId*/, int /*offset*/, bool /*noLoop*/) {}
    virtual void StopMusic(int /*songId*/) {}
    virtual void PauseMusic(int /*songId*/) {}
    virtual void ResumeMusic(int /*songId*/) {}
    virtual void StopAllMusic() {}
    virtual float GetMusicLength(int /*songId*/) { return 0.0f; }
    virtual void ReleaseMusic(int /*songId*/) {}
    virtual void ReleaseAllMusic() {}
    virtual void PauseAllMusic() {}
    virtual void ResumeAllMusic() {}
    virtual void ResumeAllMusicAfter(float /*seconds*/) {}
    virtual void FadeIn(int /*songId*/, int /*offset*/, double /*seconds*/, bool /*noLoop*/) {}
    virtual void FadeOut(int /*songId*/, bool /*stopWhenFadedOut*/, double /*seconds*/) {}
    virtual void FadeOutAll(bool /*stopWhenFadedOut*/, double /*seconds*/) {}
    virtual void SetSongVolume(int /*songId*/, float /*volume*/) {}
    virtual void FadeSongTo(int /*songId*/, float /*target*/, float /*seconds*/) {}
    virtual void FadeAllTo(float /*target*/, float /*seconds*/) {}
    virtual bool IsPlaying(int /*songId*/) { return false; }
    virtual void SetVolume(float /*volume*/) {}
    virtual void Update(float /*step*/) {}
    // The new song's id, -1 when nothing was added.
    virtual int AddSongToPlayList(const std::string& /*musicId*/) { return -1; }
    virtual void AddLoadedSongToPlayList(int /*songId*/) {}
    virtual void PlayPlayList(int /*songId*/, int /*unused*/) {}
    virtual void StopPlayList(bool /*fade*/) {}
    virtual void SelectPlayList(const std::string& /*name*/) {}
    // The countdown of the play list's current entry: when the updates bring it down, the next
    // entry's step runs.
    virtual void SetDelay(float /*seconds*/) {}
    virtual void LoadPlayLists(const std::string& /*fileName*/) {}
    virtual void SetMasterVolume(float /*volume*/) {}
};

} // namespace Brio
