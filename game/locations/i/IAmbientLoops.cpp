// Location I's ambient loops: the particles of I1, the trees and animals heard and the fish
// jumping in I2 and I3.

#include "game/locations/i/TLocationI.h"
#include "game/locations/i/LocationIShared.h"

#include "framework/core/ProgramState.h"
#include "framework/core/Random.h"
#include "framework/scene/Command.h"
#include "framework/scene/Scene.h"
#include "game/minigames/common/SceneryEffects.h"

#include <vector>

#include <boost/bind/bind.hpp>

namespace Brio {

namespace {

// One particle effect of a loop: its clip, its particle and, for loops 1 and 2, its delay.
struct sLoopEffect {
    const char* clip;
    const char* particle;
    float delay;
};
// The loop repeats every period seconds. The later flag picks how its effects are attached: true
// honours each effect's delay, false attaches them at once and ignores the delay field.
struct sParticleLoop {
    float period;
    bool later;
    std::vector<sLoopEffect> effects;
};
// The row index is the loop number that RunParticleLoop receives, so rows must stay in the order
// of its member table. In the first two rows the last delay (3.7 of 5 seconds, 2.0 of 8) falls
// within the period, so one round has started all its effects before the next begins.
const sParticleLoop kParticleLoopTable[TLocationI::kParticleLoops] = {
    {5.0f,
     true,
     {{"_root.Particle1", "PAR_MI_GREEN_CRYS_1", 0.0f},
      {"_root.Particle2", "PAR_MI_GREEN_CRYS_2", 1.5f},
      {"_root.Particle3", "PAR_MI_GREEN_CRYS_3", 2.7f},
      {"_root.Particle4", "PAR_MI_GREEN_CRYS_5", 3.7f}}},
    {8.0f,
     true,
     {{"_root.Particle5", "PAR_MI_GREEN_CRYS_2", 0.0f},
      {"_root.Particle6", "PAR_MI_GREEN_CRYS_4", 1.3f},
      {"_root.Particle7", "PAR_MI_GREEN_CRYS_5", 2.0f}}},
    {25.0f, false, {{"_root.Particle8", "PAR_MI_EYE_BLINK", 0.0f}}},
    {29.0f, false, {{"_root.Particle9", "PAR_MI_EYE_SMALL_BLINK", 0.0f}}},
    {17.0f, false, {{"_root.Particle10", "PAR_MI_SMOKE_1", 0.0f}}},
    {18.0f, false, {{"_root.Particle11", "PAR_MI_SMOKE_2", 0.0f}, {"_root.Particle12", "PAR_MI_SMOKE_2", 0.0f}}},
    {19.0f, false, {{"_root.Particle13", "PAR_MI_SMOKE_3", 0.0f}, {"_root.Particle14", "PAR_MI_SMOKE_3", 0.0f}}},
};
// The three sound and fish loops take the slots of mLoops right behind the particle loops, so no
// two loops share a pending command.
constexpr int kAnimalLoop = TLocationI::kParticleLoops;
constexpr int kTreesLoop = TLocationI::kParticleLoops + 1;
constexpr int kFishLoop = TLocationI::kParticleLoops + 2;

const char* const kTreeSounds[] = {"SND_COMMON_TREES_01", "SND_COMMON_TREES_02", "SND_COMMON_TREES_03"};
const char* const kAnimalSounds[] = {"SND_COMMON_ANIMAL_01", "SND_COMMON_ANIMAL_02", "SND_COMMON_ANIMAL_03",
                                     "SND_COMMON_BIRD_01",   "SND_COMMON_BIRD_02",   "SND_COMMON_BIRD_03"};
// Seconds. It serves as the first wait after StartLoops, as the wait while neither I2 nor I3 is
// shown, and as the fallback when a jump returns no wait.
constexpr float kFishWait = 5.0f;

// Set when the program starts: the first occasion of each sound loop in I2 or I3 is silent.
bool gTreeSoundsFlag = true;
bool gAnimalSoundsFlag = true;
const ProgramStateReset gLocationIFirstRunsReset(&TLocationI::ResetAmbientFirstRuns);

} // namespace

// --- the loops ------------------------------------------------------------------------------

void TLocationI::ResetAmbientFirstRuns()
{
    gTreeSoundsFlag = true;
    gAnimalSoundsFlag = true;
}

bool TLocationI::IsTreeSoundsFirst()
{
    return gTreeSoundsFlag;
}

bool TLocationI::IsAnimalSoundsFirst()
{
    return gAnimalSoundsFlag;
}

// Schedules one further run of a loop and keeps the command in the loop's slot, where StartLoops
// can find and cancel it. Nothing repeats by itself: each callback has to queue its own successor.
void TLocationI::QueueLoop(int loop, boost::function<void()> callback, float delay)
{
    boost::shared_ptr<TCommand>& command = mLoops[static_cast<std::size_t>(loop)];
    command = AddCommand(std::move(callback), 0.0f, delay);
    if (command)
        command->SetPersistent(false);
}

// The calls below run each loop's first round directly, and each round queues the next one.
// Without the cancelling, a second start would leave two chains per loop, with the older one no
// longer reachable through mLoops.
void TLocationI::StartLoops()
{
    // A loop still pending from before is dropped: each runs once.
    for (const auto& command : mLoops)
        if (command)
            CancelCommand(command);
    mI1ParticleEff1();
    mI1ParticleEff2();
    mI1ParticleEff3();
    mI1ParticleEff4();
    mI1ParticleEff5();
    mI1ParticleEff6();
    mI1ParticleEff7();
    mMakeAnimalSound();
    mMakeTreesSound();
    // A positive wait makes this call queue the first jump without playing one.
    mFishAnim(kFishWait);
}

void TLocationI::RunParticleLoop(int loop)
{
    void (TLocationI::*const members[kParticleLoops])() = {
        &TLocationI::mI1ParticleEff1, &TLocationI::mI1ParticleEff2, &TLocationI::mI1ParticleEff3,
        &TLocationI::mI1ParticleEff4, &TLocationI::mI1ParticleEff5, &TLocationI::mI1ParticleEff6,
        &TLocationI::mI1ParticleEff7};
    const sParticleLoop& table = kParticleLoopTable[loop];
    // Queued before the sub-scene check, so the loop keeps ticking while I1 is not shown and its
    // effects resume within one period of I1 becoming current.
    QueueLoop(loop, boost::bind(members[loop], this), table.period);
    if (GetCurrentSubGame() != &mSubGameI1)
        return;
    for (const sLoopEffect& effect : table.effects) {
        // The delayed form gets a weak pointer, so a waiting effect does not keep the scene of I1
        // alive.
        if (table.later)
            AttachParticleToClipLater(effect.delay, effect.particle, effect.clip,
                                      boost::weak_ptr<Scene>(mSubGameI1.scene));
        else
            AttachParticleToClip(effect.particle, effect.clip, nullptr);
    }
}

void TLocationI::mI1ParticleEff1() { RunParticleLoop(0); }
void TLocationI::mI1ParticleEff2() { RunParticleLoop(1); }
void TLocationI::mI1ParticleEff3() { RunParticleLoop(2); }
void TLocationI::mI1ParticleEff4() { RunParticleLoop(3); }
void TLocationI::mI1ParticleEff5() { RunParticleLoop(4); }
void TLocationI::mI1ParticleEff6() { RunParticleLoop(5); }
void TLocationI::mI1ParticleEff7() { RunParticleLoop(6); }

namespace {

// One sound of the list at 0.4 to 0.6 of full volume, unless the flag is still set.
template <std::size_t N>
void PlayAmbientSound(GamesBase& screen, const char* const (&sounds)[N], bool& flag)
{
    // Both random draws happen before the flag is tested, so the silent first occasion uses up as
    // many random numbers as an audible one.
    const int pick = Rand(static_cast<int>(N));
    const double volume = static_cast<double>(Rand(3) + 4) / 10.0;
    if (!flag)
        screen.PlaySoundNamed(sounds[pick], 0, volume, false, 0.0f, false);
    flag = false;
}

} // namespace

// Outside I2 and I3 the call just requeues itself, which leaves the first-occasion flag untouched
// until one of them is current. The next try comes 3 to 12 seconds later.
void TLocationI::mMakeTreesSound()
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameI2 || current == &mSubGameI3)
        PlayAmbientSound(*this, kTreeSounds, gTreeSoundsFlag);
    QueueLoop(kTreesLoop, boost::bind(&TLocationI::mMakeTreesSound, this), static_cast<float>(Rand(10) + 3));
}

void TLocationI::mMakeAnimalSound()
{
    const sSubGame* current = GetCurrentSubGame();
    if (current == &mSubGameI2 || current == &mSubGameI3)
        PlayAmbientSound(*this, kAnimalSounds, gAnimalSoundsFlag);
    QueueLoop(kAnimalLoop, boost::bind(&TLocationI::mMakeAnimalSound, this), static_cast<float>(Rand(10) + 3));
}

// The argument is the time left until the next jump. The queued callback passes 0, meaning a jump
// is due now; PlayFishJump then returns the wait for the following one.
void TLocationI::mFishAnim(float seconds)
{
    const sSubGame* current = GetCurrentSubGame();
    const bool water = current == &mSubGameI2 || current == &mSubGameI3;
    // The body runs at most once per call, because the fallback below guarantees a positive wait.
    while (water && seconds <= 0.0f) {
        seconds = PlayFishJump(*this);
        // A jump that asks for no wait would jump every frame.
        if (seconds <= 0.0f)
            seconds = kFishWait;
    }
    // Away from the water this becomes a check every 5 seconds, so fish start jumping soon after
    // I2 or I3 is entered.
    if (!water)
        seconds = kFishWait;
    QueueLoop(kFishLoop, boost::bind(&TLocationI::mFishAnim, this, 0.0f), seconds);
}

} // namespace Brio
