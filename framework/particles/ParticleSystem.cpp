/*
 * Runs one particle effect: it loads the settings, image and sounds, emits particles at a set
 * rate, ages, moves and recolours them, and draws them as one batch of sprites. UpdateFixedStep
 * cuts the frame time into equal steps, and Update does one of them: sounds, the system's own age,
 * the live particles, then emission. The first mParticleCount items of mParticles are live and the
 * slots after them are spare. The control methods set mAge, mStopped and mPaused, from which
 * CanEmit and IsFinished are worked out.
 */
#include "framework/particles/ParticleSystem.h"

#include "framework/core/DataText.h"
#include "framework/core/Random.h"
#include "framework/core/StringUtils.h"
#include "framework/core/ResourceLookup.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/RandomFloat.h"
#include "framework/files/PakInterface.h"
#include "framework/sound/SoundManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <istream>
#include <iterator>

namespace Brio {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
// Sound paths written by the effect editor hold this folder; the part after it is the
// path the game knows the sound by.
constexpr const char* kEditorDataFolder = "\\data\\Game\\";
// Limit on the characters kept after the editor folder; a longer path is cut.
constexpr std::size_t kMaxSoundPath = 1000;

// The resource manager's image of that id; null without a resource manager, for an empty id
// and for an image that does not load.
Image* FindParticleImage(const std::string& id)
{
    const std::shared_ptr<ResourceLookup> resources = System::GetResourceLookup();
    return resources ? resources->LookUpImage(id) : nullptr;
}

void SeedOnce()
{
    SeedRandomFloatOnce();
}

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// One colour channel as a byte: the product truncated, kept within 0..255.
std::uint32_t ChannelByte(float particle, float effective)
{
    // A particle channel of 0.5 with an effective one of 1.0 gives 127.5, which becomes 127.
    const float v = particle * 255.0f * effective;
    // Written as a negated test so that a NaN also ends here; converting one to an integer would
    // be undefined.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255u : static_cast<std::uint32_t>(v);
}

// Shared by every system; only grows.
std::vector<SpriteItemTransformed>& SpriteBuffer()
{
    // Render overwrites the items it draws before it hands them on, so leftovers of another system
    // do no harm, but two Render calls must not overlap in time.
    static std::vector<SpriteItemTransformed> sprites;
    return sprites;
}

} // namespace

noxParticleSystem::noxParticleSystem()
{
    SeedOnce();
}

// The copy gets its own particles but shares the sound instances. A member added to the class has
// to be added here too, otherwise copies start with its default value.
noxParticleSystem::noxParticleSystem(const noxParticleSystem& other)
    : mPaused(other.mPaused),
      mStopped(other.mStopped),
      mManaged(other.mManaged),
      mTransform(other.mTransform),
      mName(other.mName),
      mOptional(other.mOptional),
      mStartSound(other.mStartSound),
      mEndSound(other.mEndSound),
      mStartSoundId(other.mStartSoundId),
      mEndSoundId(other.mEndSoundId),
      mSoundClock(other.mSoundClock),
      mInfinite(other.mInfinite),
      mInfo(other.mInfo),
      mTexture(other.mTexture),
      mFolder(other.mFolder),
      mStepClock(other.mStepClock),
      mScale(other.mScale),
      mAge(other.mAge),
      mEmissionResidue(other.mEmissionResidue),
      mPrevLocation(other.mPrevLocation),
      mParticleCount(other.mParticleCount),
      mParticles(other.mParticles)
{
    std::copy(std::begin(other.mColor), std::end(other.mColor), mColor);
    std::copy(std::begin(other.mTint), std::end(other.mTint), mTint);
    std::copy(std::begin(other.mEffectiveColor), std::end(other.mEffectiveColor), mEffectiveColor);
    SeedOnce();
}

noxParticleSystem::~noxParticleSystem()
{
    // A looped sound would go on without its system, so it is released here; one that is not
    // looped is left to play out.
    if (mStartSound && mInfo.m_loopedSound)
        mStartSound->Release();
}

// --- loading ---------------------------------------------------------------------------------

bool noxParticleSystem::LoadFromFile(const std::string& path, std::string* problemOut)
{
    // Set before anything is read, because LoadTexture and SetTexture build their paths from this
    // folder.
    mFolder = GetFileDir(path, false) + "\\";
    bool read = false;
    std::string problem = "it cannot be opened";
    ipakstream file;
    if (file.Open(path)) {
        std::istream in(&file);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        TNoxParticleSystemInfo info;
        if (ReadParticleSystemInfo(bytes.data(), bytes.size(), info, &problem)) {
            // The settings go in first since LoadTexture takes the image name from them. Its
            // result is not looked at: a file whose image is missing still counts as read, and
            // Render then draws nothing.
            SetInfo(info);
            LoadTexture();
            read = true;
        }
    }
    // The caller's error text says neither which file nor why.
    if (!read && problemOut)
        *problemOut = problem;
    else if (!read)
        std::fprintf(stderr, "Particle file %s is not read: %s\n", DataText(path).c_str(), problem.c_str());
    // Runs after a failed read as well, and then works with the settings the system already had.
    LoadSounds();
    return read;
}

bool noxParticleSystem::LoadTexture()
{
    // The name is first taken as relative to the effect's folder; only when no image is found
    // there does SetTexture try it as a path from the current directory.
    std::string path = mFolder + mInfo.mTextureName;
    NormalizePath(path);
    mTexture = FindParticleImage(path);
    if (!mTexture)
        return SetTexture(mInfo.mTextureName);
    return true;
}

bool noxParticleSystem::SetTexture(const std::string& name)
{
    const std::string base = ResolveAgainstCurrentDir(mFolder);
    const std::string target = ResolveAgainstCurrentDir(name);
    const std::string relative = GetRelativePath(base, target);
    mTexture = FindParticleImage(base + relative);
    if (!mTexture)
        return false;
    // Stored only on success, so a failed call keeps the old name although mTexture is already
    // null.
    mInfo.mTextureName = relative;
    return true;
}

void noxParticleSystem::SetInfo(const TNoxParticleSystemInfo& info)
{
    mInfo = info;
    // Both locations start out equal, so that the first particles are not spread along a line from
    // the place of the former settings.
    mPrevLocation = mInfo.vecLocation;
}

void noxParticleSystem::LoadSounds()
{
    mStartSound.reset();
    mEndSound.reset();
    mStartSoundId = LoadSound(mInfo.m_soundStartPath);
    mEndSoundId = LoadSound(mInfo.m_soundEndPath);
}

int noxParticleSystem::LoadSound(const std::string& path)
{
    if (path.empty())
        return -1;
    // The editor's absolute paths are cut to the part after its data folder; other paths are
    // used as they stand.
    std::string id = path;
    // For example, "D:\work\data\Game\sounds\hit" becomes "sounds\hit". The search is
    // case-sensitive.
    const std::size_t at = path.find(kEditorDataFolder);
    if (at != std::string::npos)
        id = path.substr(at + std::char_traits<char>::length(kEditorDataFolder), kMaxSoundPath);
    const std::shared_ptr<ResourceLookup> resources = System::GetResourceLookup();
    return resources ? resources->LookUpSoundId(id) : -1;
}

// --- control ---------------------------------------------------------------------------------

void noxParticleSystem::Fire()
{
    SetPaused(false);
    mStopped = false;
    // A lifetime of exactly -1 marks an effect without an end; any other one starts counting from
    // 0.
    mAge = mInfo.fLifetime == -1.0f ? kEndless : 0.0f;
    mStepClock = 0.0f;
    // A residue of 1 makes the first step emit a particle at once, even at a low rate.
    mEmissionResidue = 1.0f;
}

void noxParticleSystem::FireAt(float x, float y)
{
    // Particles still alive from an earlier run are kept, and the next call moves them to the new
    // place with the system.
    Stop(false);
    SetTransform(MakeTranslationTransform(x, y), false);
    Fire();
}

bool noxParticleSystem::Stop(bool kill)
{
    // Both marks are needed: CanEmit looks at mStopped for an infinite system and at mAge for the
    // others. Without kill the live particles play out their lives.
    mAge = kDead;
    mStopped = true;
    if (kill)
        mParticleCount = 0;
    return true;
}

void noxParticleSystem::StopEmitting()
{
    if (mInfinite)
        mStopped = true;
    else
        mAge = kDead;
}

bool noxParticleSystem::CanEmit() const
{
    if (mPaused)
        return false;
    if (mInfinite)
        return !mStopped;
    return mAge != kDead;
}

bool noxParticleSystem::IsFinished() const
{
    // An infinite system never counts as finished, even when stopped, and a paused one is kept
    // until it is resumed.
    return mAge == kDead && mParticleCount == 0 && !mInfinite && !mPaused;
}

void noxParticleSystem::SetPaused(bool paused)
{
    mPaused = paused;
    // Before the start sound has been fetched there is nothing to switch; UpdateSounds starts it
    // later.
    if (!mStartSound || mStartSound->IsReleased())
        return;
    if (paused)
        mStartSound->Stop();
    else
        mStartSound->Play(mInfo.m_loopedSound, true);
}

void noxParticleSystem::SetTransform(const BrioTransform2D& transform, bool keepParticles)
{
    mTransform = transform;
    // With keepParticles the live ones stay where they were born and only new ones follow the
    // system, which leaves a trail behind a moving effect.
    if (keepParticles)
        return;
    for (int i = 0; i < mParticleCount; ++i)
        mParticles[i].mTransform = transform;
}

void noxParticleSystem::MoveTo(float x, float y, bool keepParticles)
{
    SetTransform(MakeTranslationTransform(x, y), keepParticles);
}

void noxParticleSystem::SetColor(float r, float g, float b, float a)
{
    // Channels are stored alpha first, then red, green and blue, the order in which Render packs
    // them into a sprite colour.
    mColor[0] = Clamp01(a);
    mColor[1] = Clamp01(r);
    mColor[2] = Clamp01(g);
    mColor[3] = Clamp01(b);
    UpdateEffectiveColor();
}

void noxParticleSystem::SetTint(float r, float g, float b, float a)
{
    mTint[0] = Clamp01(a);
    mTint[1] = Clamp01(r);
    mTint[2] = Clamp01(g);
    mTint[3] = Clamp01(b);
    UpdateEffectiveColor();
}

void noxParticleSystem::SetColorBytes(int r, int g, int b, int a)
{
    SetColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
             static_cast<float>(a) / 255.0f);
}

void noxParticleSystem::SetTintBytes(int r, int g, int b, int a)
{
    const float fr = static_cast<float>(r) / 255.0f;
    const float fg = static_cast<float>(g) / 255.0f;
    const float fb = static_cast<float>(b) / 255.0f;
    const float fa = static_cast<float>(a) / 255.0f;
    mTint[0] = fa;
    mTint[1] = fr;
    mTint[2] = fg;
    mTint[3] = fb;
    SetColor(fr, fg, fb, fa);
}

void noxParticleSystem::GetColor(float& r, float& g, float& b, float& a) const
{
    a = mColor[0];
    r = mColor[1];
    g = mColor[2];
    b = mColor[3];
}

void noxParticleSystem::GetTint(float& r, float& g, float& b, float& a) const
{
    a = mTint[0];
    r = mTint[1];
    g = mTint[2];
    b = mTint[3];
}

void noxParticleSystem::UpdateEffectiveColor()
{
    // Cached here because Render needs it for every particle, so a change to mColor or mTint has
    // to be followed by this call.
    for (int i = 0; i < 4; ++i)
        mEffectiveColor[i] = mColor[i] * mTint[i];
}

void noxParticleSystem::SetScale(float scale)
{
    // Zero and negative scales become 0.01. The scale acts on the sprite size alone, not on the
    // distance between particles.
    mScale = std::clamp(scale, 0.01f, 100.0f);
}

float noxParticleSystem::GetTotalTime() const
{
    if (mInfo.fLifetime < 0.0f)
        return FLT_MAX;
    // A particle born at the very end can still live the longest life: a lifetime of 2 and a
    // longest life of 1.5 give 3.5 seconds.
    return mInfo.fLifetime + mInfo.fParticleLifeMax;
}

// --- stepping --------------------------------------------------------------------------------

void noxParticleSystem::UpdateFixedStep(float dt)
{
    // The time left over waits for the next call: with 2.5 steps on the clock, two updates run and
    // half a step stays.
    mStepClock += dt;
    while (mStepClock >= kStep) {
        Update(kStep);
        mStepClock -= kStep;
    }
}

void noxParticleSystem::Update(float dt)
{
    UpdateSounds(dt);

    // Pausing holds the system's age and, through CanEmit, its emission, while the particles
    // already alive go on moving and ageing below.
    if (mAge >= 0.0f && !mPaused && (!mStopped || !mInfinite)) {
        mAge += dt;
        if (mAge >= mInfo.fLifetime) {
            if (mInfinite)
                mStopped = true;
            else
                mAge = kDead;
            // The instance is kept once fetched, so a system that is fired again does not play its
            // end sound a second time.
            if (mEndSoundId >= 0 && !mEndSound) {
                if (const std::shared_ptr<SoundManager> sounds = System::GetSoundManager()) {
                    mEndSound = sounds->GetSoundInstance(static_cast<unsigned int>(mEndSoundId));
                    if (mEndSound)
                        mEndSound->Play(false, true);
                }
            }
        }
    }

    // Dead particles take the place of the last live one, which is then looked at in turn.
    for (int i = 0; i < mParticleCount;) {
        // The particle moved in comes from the tail, which this pass has not reached, so it is
        // still aged exactly once. Slot order, and with it drawing order, may change.
        Particle& p = mParticles[i];
        p.mAge += dt;
        if (p.mAge >= p.mLife) {
            --mParticleCount;
            p = mParticles[mParticleCount];
            continue;
        }
        UpdateParticle(p, dt);
        ++i;
    }

    if (CanEmit()) {
        // The fraction is carried over: at a rate of 30, a step of 0.02 and a residue of 1.0, the
        // sum 1.6 emits one particle and keeps 0.6; the next step reaches 1.2, emits one and keeps
        // 0.2.
        const float amount = mInfo.nEmission * dt + mEmissionResidue;
        const float whole = std::trunc(amount);
        mEmissionResidue = amount - whole;
        // Never more than the particles that can live; a NaN emits nothing.
        const int count = whole >= kMaxParticles ? kMaxParticles : (whole > 0.0f ? static_cast<int>(whole) : 0);
        Emit(count);
    }

    // Updated only after emission, since InitParticle spreads new particles between the previous
    // and the present location.
    mPrevLocation = mInfo.vecLocation;
}

void noxParticleSystem::UpdateSounds(float dt)
{
    mSoundClock += dt;
    // A held instance means the sound was already started. When no instance could be had, the next
    // step tries again.
    if (mSoundClock < mInfo.m_delaySoundStart || mStartSoundId < 0 || mStartSound)
        return;
    if (const std::shared_ptr<SoundManager> sounds = System::GetSoundManager()) {
        mStartSound = sounds->GetSoundInstance(static_cast<unsigned int>(mStartSoundId));
        if (mStartSound)
            mStartSound->Play(mInfo.m_loopedSound, true);
    }
}

void noxParticleSystem::UpdateParticle(Particle& p, float dt)
{
    // The unit vector points from the emitter to the particle, so a positive radial acceleration
    // pushes outwards; the tangential one acts at a right angle to it, along (0, 1) for a particle
    // at (1, 0).
    const noxVector n = (p.mLocation - mInfo.vecLocation).Normalize();
    const noxVector radial = n * p.mRadialAccel;
    const noxVector tangential = noxVector(-n.y, n.x) * p.mTangentialAccel;
    p.mVelocity += (radial + tangential) * dt;
    p.mVelocity.y += p.mGravity * dt;
    // Velocity is a distance per step and is added whole, whereas the accelerations above are per
    // second and scaled by dt.
    p.mLocation += p.mVelocity;
    p.mSpin += p.mSpinDelta * dt;
    p.mSize += p.mSizeDelta * dt;

    int s = 0;
    // The colour is worked out anew from the segment's key and the time spent in that segment, so
    // no rounding error builds up over the steps.
    const float start = SegmentStart(p.mLife, p.mAge, s);
    const float t = p.mAge - start;
    const noxColor& key = p.mColorKeys[s];
    const noxColor& delta = p.mColorDeltas[s];
    p.mColor.r = key.r + delta.r * t;
    p.mColor.g = key.g + delta.g * t;
    p.mColor.b = key.b + delta.b * t;
    p.mColor.a = key.a + delta.a * t;
}

float noxParticleSystem::SegmentStart(float life, float t, int& segment) const
{
    // Each period is a share of the time left after the previous boundary; k colours make
    // k - 1 segments, the last ending at the particle's death. A time on a boundary belongs
    // to the earlier segment.
    float bounds[3];
    // With a life of 10 and periods of 0.5 and 0.5 the boundaries are 0, 5 and 7.5. With three
    // colours, time 5 falls in segment 0 and time 7 in segment 1, which starts at 5.
    bounds[0] = 0.0f;
    bounds[1] = bounds[0] + (life - bounds[0]) * mInfo.m_colTimePeriods[0];
    bounds[2] = bounds[1] + (life - bounds[1]) * mInfo.m_colTimePeriods[1];
    const int last = std::clamp(mInfo.m_colorsActive, 2, TNoxParticleSystemInfo::kMaxColors) - 2;
    for (int s = 0; s < last; ++s) {
        if (bounds[s + 1] >= t) {
            segment = s;
            return bounds[s];
        }
    }
    segment = last;
    return bounds[last];
}

void noxParticleSystem::Emit(int count)
{
    const int length = static_cast<int>(mParticles.size());
    // Grows by at least 64 slots so that a steady trickle does not resize at each step: 60 live
    // and 10 new particles in 64 slots give 128. At kMaxParticles growth ends, and the loop below
    // drops what does not fit.
    if (length <= mParticleCount + count) {
        int grown = mParticleCount + count + 1;
        if (grown <= length + 64)
            grown = length + 64;
        if (grown > kMaxParticles - 1)
            grown = kMaxParticles;
        mParticles.resize(static_cast<std::size_t>(grown));
    }
    const int size = static_cast<int>(mParticles.size());
    for (int k = 0; k < count && mParticleCount < size && mParticleCount < kMaxParticles; ++k) {
        InitParticle(mParticles[mParticleCount]);
        ++mParticleCount;
    }
}

void noxParticleSystem::InitParticle(Particle& p)
{
    const TNoxParticleSystemInfo& info = mInfo;
    p = Particle();
    p.mAge = 0.0f;
    p.mLife = RandomFloat(info.fParticleLifeMin, info.fParticleLifeMax);

    // Shape 0 picks a random point on the way the emitter covered since the last step, which
    // closes the gaps behind a fast one, and then shifts it by up to 2 units on each axis.
    if (info.m_emiterShape == 0) {
        p.mLocation = mPrevLocation + (info.vecLocation - mPrevLocation) * RandomFloat(0.0f, 1.0f);
        p.mLocation.x += RandomFloat(-2.0f, 2.0f);
        p.mLocation.y += RandomFloat(-2.0f, 2.0f);
    } else {
        p.mLocation = info.vecLocation;
    }
    if (info.m_emiterShape == 1) {
        // Shape 1 fills an ellipse with half axes A and B. The radius is used without a square
        // root, so particles lie denser towards the centre.
        const float theta = kTwoPi * Rand(1.0f);
        const float r = Rand(1.0f);
        p.mLocation.x += info.m_shapeSizeA * r * std::cos(theta);
        p.mLocation.y += info.m_shapeSizeB * r * std::sin(theta);
    } else if (info.m_emiterShape == 2) {
        // Shape 2 is a box reaching A and B to either side of the centre: a draw of 0.5 lands half
        // of A to the left.
        p.mLocation.x += Rand(2.0f) * info.m_shapeSizeA - info.m_shapeSizeA;
        p.mLocation.y += Rand(2.0f) * info.m_shapeSizeB - info.m_shapeSizeB;
    }

    // Direction 0 points along negative y. The spread is centred on the direction, so a spread of
    // 1 varies it by 0.5 radians either way.
    float angle = info.fDirection - kHalfPi + RandomFloat(0.0f, info.fSpread) - info.fSpread * 0.5f;
    // Relative directions are measured from the line back to the previous location; the quarter
    // turn added here cancels the one taken off above.
    if (info.bRelative)
        angle += (mPrevLocation - info.vecLocation).Angle() + kHalfPi;
    p.mVelocity = noxVector(std::cos(angle), std::sin(angle)) * RandomFloat(info.fSpeedMin, info.fSpeedMax);

    p.mGravity = RandomFloat(info.fGravityMin, info.fGravityMax);
    p.mRadialAccel = RandomFloat(info.fRadialAccelMin, info.fRadialAccelMax);
    p.mTangentialAccel = RandomFloat(info.fTangentialAccelMin, info.fTangentialAccelMax);

    // A particle that dies at birth never grows or turns.
    const auto perSecond = [&](float change) { return p.mLife != 0.0f ? change / p.mLife : 0.0f; };
    // The start is random, the end exact: from 1 to 3 with a variation of 0.5, the size begins
    // between 1 and 2; beginning at 2 with a life of 4, it grows by 0.25 a second and reaches 3 at
    // death.
    p.mSize = RandomFloat(info.fSizeStart, info.fSizeStart + (info.fSizeEnd - info.fSizeStart) * info.fSizeVar);
    p.mSizeDelta = perSecond(info.fSizeEnd - p.mSize);
    p.mSpin = RandomFloat(info.fSpinStart, info.fSpinStart + (info.fSpinEnd - info.fSpinStart) * info.fSpinVar);
    p.mSpinDelta = perSecond(info.fSpinEnd - p.mSpin);

    p.mTransform = mTransform;

    // Keys from the last segment back to the first: each segment runs from its random key to
    // the exact next colour. A segment of no length keeps its key.
    float end = p.mLife;
    const int colors = std::clamp(info.m_colorsActive, 2, TNoxParticleSystemInfo::kMaxColors);
    for (int s = colors - 2; s >= 0; --s) {
        int segment = 0;
        // A boundary belongs to the earlier segment, so passing the last start as the new end
        // steps back one segment at a time. A life of 4 with three colours and a period of 0.5
        // gives 2 to 4, then 0 to 2.
        const float start = SegmentStart(p.mLife, end, segment);
        const noxColor& from = info.m_colors[s];
        const noxColor& to = info.m_colors[s + 1];
        noxColor& key = p.mColorKeys[s];
        key.r = RandomFloat(from.r, from.r + (to.r - from.r) * info.fColorVar);
        key.g = RandomFloat(from.g, from.g + (to.g - from.g) * info.fColorVar);
        key.b = RandomFloat(from.b, from.b + (to.b - from.b) * info.fColorVar);
        key.a = RandomFloat(from.a, from.a + (to.a - from.a) * info.fAlphaVar);
        const float span = end - start;
        noxColor& delta = p.mColorDeltas[s];
        if (span != 0.0f) {
            delta.r = (to.r - key.r) / span;
            delta.g = (to.g - key.g) / span;
            delta.b = (to.b - key.b) / span;
            delta.a = (to.a - key.a) / span;
        }
        if (s == 0)
            p.mColor = key;
        end = start;
    }
}

// --- drawing ---------------------------------------------------------------------------------

void noxParticleSystem::Render(Graphics& g)
{
    if (!mTexture)
        return;

    const std::uint32_t blendMode = g.GetBlendMode();
    std::uint32_t mode = blendMode;
    // Only the normal and additive modes are exchanged for each other; a different mode set by the
    // caller stays in force.
    if (mInfo.mbAdditiveBlend && mode == Graphics::kBlendNormal)
        mode = Graphics::kBlendAdditive;
    else if (!mInfo.mbAdditiveBlend && mode == Graphics::kBlendAdditive)
        mode = Graphics::kBlendNormal;
    g.SetBlendMode(mode);
    g.SetTintImages(true);

    const Color color = g.GetColor();
    std::vector<SpriteItemTransformed>& sprites = SpriteBuffer();
    if (sprites.size() < static_cast<std::size_t>(mParticleCount))
        sprites.resize(static_cast<std::size_t>(mParticleCount));

    const float width = mTexture->GetWidthF();
    const float height = mTexture->GetHeightF();
    for (int i = 0; i < mParticleCount; ++i) {
        const Particle& p = mParticles[i];
        SpriteItemTransformed& sprite = sprites[static_cast<std::size_t>(i)];
        sprite.mColor = ChannelByte(p.mColor.a, mEffectiveColor[0]) << 24 |
                        ChannelByte(p.mColor.r, mEffectiveColor[1]) << 16 |
                        ChannelByte(p.mColor.g, mEffectiveColor[2]) << 8 | ChannelByte(p.mColor.b, mEffectiveColor[3]);
        const float size = p.mSize * mScale;
        // Locations are kept in the emitter's own space, so its location is taken off before the
        // particle's transform places the point.
        const BrioVector2 at = p.mTransform.TransformPoint(
            BrioVector2(p.mLocation.x - mInfo.vecLocation.x, p.mLocation.y - mInfo.vecLocation.y));
        // Spin acts as a turning rate: a spin of 2 at age 0.5 adds 1 radian to the rotation of the
        // transform. The translation comes last, as the position is already final.
        sprite.mMatrix = MakeRotationMatrix3(p.mTransform.mRotRad + p.mSpin * p.mAge) *
                         MakeScalingMatrix3(size, size) * MakeTranslationMatrix3(at.x, at.y);
        sprite.mWidth = width;
        sprite.mHeight = height;
        sprite.mSource = FRect(0.0f, 0.0f, 1.0f, 1.0f);
    }

    // The sprites carry their own colours, so the batch is drawn with white; the caller's colour
    // and blend mode are put back afterwards.
    g.SetColor(Color::White);
    if (mParticleCount > 0)
        g.DrawImageBatchTransformed(mTexture, sprites.data(), mParticleCount);

    g.SetColor(color);
    g.SetTintImages(false);
    g.SetBlendMode(blendMode);
}

} // namespace Brio
