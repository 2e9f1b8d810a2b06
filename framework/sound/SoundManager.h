#pragma once

namespace Brio {

class SoundManager {
public:
    virtual ~SoundManager() = default;
    virtual bool Init() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void Update(float step) = 0;
};

} // namespace Brio
