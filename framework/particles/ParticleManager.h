#pragma once
// The running particle effects of one game screen: up to 100 systems, stepped with the
// screen's update, drawn after its scene and dropped when finished.

#include <array>
#include <memory>

namespace Brio {

class Graphics;
class noxParticleSystem;

class noxParticleManager {
public:
    static constexpr int kMaxSystems = 100;

    noxParticleManager() = default;
    virtual ~noxParticleManager() = default;
    noxParticleManager(const noxParticleManager&) = delete;
    noxParticleManager& operator=(const noxParticleManager&) = delete;

    // A copy of the template (defaults for none) fired at (x, y); empty when 100 systems run.
    std::shared_ptr<noxParticleSystem> SpawnPS(const std::shared_ptr<noxParticleSystem>& templ, float x, float y);
    // A hidden system is still stepped.
    void SetSystemHidden(const std::shared_ptr<noxParticleSystem>& system, bool hidden);
    // Steps every system; finished ones are dropped.
    void Update(float dt);
    virtual void Render(Graphics& g);
    // Drops every system, unless clearing is disabled.
    void KillAll();
    void SetClearEnabled(bool enabled) { mClearEnabled = enabled; }
    // Drops the first entry holding the system; the later ones keep their order.
    void RemoveSystem(const std::shared_ptr<noxParticleSystem>& system);

    int GetCount() const { return mCount; }
    const std::shared_ptr<noxParticleSystem>& GetSystem(int index) const { return mEntries[index].mSystem; }
    bool IsSystemDrawn(int index) const { return mEntries[index].mDrawn; }

private:
    struct Entry {
        std::shared_ptr<noxParticleSystem> mSystem;
        bool mDrawn = false;
    };

    bool mClearEnabled = true;
    std::array<Entry, kMaxSystems> mEntries;
    int mCount = 0;
};

} // namespace Brio
