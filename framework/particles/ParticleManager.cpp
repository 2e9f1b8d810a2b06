/*
 * Keeps the running particle systems in a fixed array whose first mCount entries are live, in
 * spawn order, which is also the drawing order. SpawnPS appends a copy of a template and fires it,
 * Update steps the entries and takes finished ones out through RemoveSystem, and Render draws
 * those that are not hidden. Removal shifts the later entries down, so an index holds only until
 * the next removal.
 */
#include "framework/particles/ParticleManager.h"

#include "framework/particles/ParticleSystem.h"

namespace Brio {

std::shared_ptr<noxParticleSystem> noxParticleManager::SpawnPS(const std::shared_ptr<noxParticleSystem>& templ,
                                                               float x, float y)
{
    if (mCount == kMaxSystems)
        return nullptr;
    // The template is copied, never stored, so that one template can be spawned many times.
    auto system = templ ? std::make_shared<noxParticleSystem>(*templ) : std::make_shared<noxParticleSystem>();
    Entry& entry = mEntries[mCount];
    entry.mSystem = system;
    entry.mDrawn = true;
    system->FireAt(x, y);
    system->SetManaged(true);
    ++mCount;
    return system;
}

void noxParticleManager::SetSystemHidden(const std::shared_ptr<noxParticleSystem>& system, bool hidden)
{
    for (int i = 0; i < mCount; ++i) {
        if (mEntries[i].mSystem == system) {
            mEntries[i].mDrawn = !hidden;
            return;
        }
    }
}

void noxParticleManager::Update(float dt)
{
    for (int i = 0; i < mCount;) {
        // Held here: removal may drop the entry's own reference.
        const std::shared_ptr<noxParticleSystem> system = mEntries[i].mSystem;
        system->UpdateFixedStep(dt);
        if (system->IsFinished())
            RemoveSystem(system);  // entry i now holds the next system
        else
            ++i;
    }
}

void noxParticleManager::Render(Graphics& g)
{
    for (int i = 0; i < mCount; ++i)
        if (mEntries[i].mDrawn)
            mEntries[i].mSystem->Render(g);
}

void noxParticleManager::KillAll()
{
    if (!mClearEnabled)
        return;
    for (int i = 0; i < mCount; ++i)
        mEntries[i] = Entry();
    mCount = 0;
}

void noxParticleManager::RemoveSystem(const std::shared_ptr<noxParticleSystem>& system)
{
    for (int i = 0; i < mCount; ++i) {
        if (mEntries[i].mSystem != system)
            continue;
        for (int j = i; j + 1 < mCount; ++j)
            mEntries[j] = std::move(mEntries[j + 1]);
        // When the last entry is the one removed, nothing is shifted and this reset alone lets go
        // of the system.
        mEntries[mCount - 1] = Entry();
        --mCount;
        return;
    }
}

} // namespace Brio
