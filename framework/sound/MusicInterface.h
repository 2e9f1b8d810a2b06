#pragma once

namespace Brio {

class MusicInterface {
public:
    virtual ~MusicInterface() = default;
    virtual void StopAllMusic() {}
    virtual void SetVolume(float volume) { (void)volume; }
    virtual void Update(float step) { (void)step; }
    virtual void SetMasterVolume(float volume) { (void)volume; }
};

} // namespace Brio
