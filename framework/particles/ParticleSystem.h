#pragma once
// One particle emitter with its live particles. The resource manager loads a template per
// particle resource; game code fires copies of it, steps them in fixed steps of 1/30 s and
// draws each as one batch of sprites.

#include "framework/graphics/BrioMath.h"
#include "framework/particles/ParticleSystemInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace Brio {

class Graphics;
class Image;
class SoundInstance;

class noxParticleSystem {
public:
    static constexpr float kStep = 0.033333335f;  // 1/30 s as a float
    static constexpr int kMaxParticles = 500;
    static constexpr float kDead = -2.0f;         // age of an emitter that does not run
    static constexpr float kEndless = -1.0f;      // age of a running emitter without lifetime

    struct Particle {
        BrioTransform2D mTransform;  // the emitter's transform at birth or after the last move
        noxVector mLocation;
        noxVector mVelocity;         // pixels per step
        float mGravity = 0.0f;
        float mRadialAccel = 0.0f;
        float mTangentialAccel = 0.0f;
        float mSpin = 0.0f;
        float mSpinDelta = 0.0f;
        float mSize = 0.0f;
        float mSizeDelta = 0.0f;
        noxColor mColor;
        noxColor mColorKeys[3];
        noxColor mColorDeltas[3];    // per second
        float mAge = 0.0f;
        float mLife = 0.0f;          // the age at which it dies
    };

    // The first system made seeds RandomFloat from Rand().
    noxParticleSystem();
    // A copy of every member, live particles included; sound instances are shared.
    noxParticleSystem(const noxParticleSystem& other);
    noxParticleSystem& operator=(const noxParticleSystem&) = delete;
    // Stops a looping start sound: nothing else would end it.
    ~noxParticleSystem();

    // Reads the definition (through the pak layer), then the texture and the sounds. A file
    // that cannot be read leaves the definition as it was and answers false, with what is
    // wrong in *problem, or, without problem, named with it on standard error; the sounds are
    // looked up in every case.
    bool LoadFromFile(const std::string& path, std::string* problem = nullptr);
    // The texture named by the definition, relative to the definition's folder; else
    // SetTexture with the name.
    bool LoadTexture();
    // The texture by a name relative to the working folder, stored relative to the
    // definition's folder when found.
    bool SetTexture(const std::string& name);
    // Takes a definition; the emitter's previous location becomes the definition's location.
    void SetInfo(const TNoxParticleSystemInfo& info);
    const TNoxParticleSystemInfo& GetInfo() const { return mInfo; }

    void Fire();
    void FireAt(float x, float y);
    // Ends emission (and with kill, every particle); true.
    bool Stop(bool kill);
    // Ends emission: an infinite system only stops, another one dies.
    void StopEmitting();
    bool CanEmit() const;
    // Pausing stops ageing, emission and a playing start sound; unpausing plays it again.
    void SetPaused(bool paused);
    // Live particles move with the emitter unless keepParticles is set.
    void SetTransform(const BrioTransform2D& transform, bool keepParticles);
    void MoveTo(float x, float y, bool keepParticles);
    const BrioTransform2D& GetTransform() const { return mTransform; }

    // Channels 0..1, clamped.
    void SetColor(float r, float g, float b, float a);
    void SetTint(float r, float g, float b, float a);
    // Channels 0..255.
    void SetColorBytes(int r, int g, int b, int a);
    // The form a clip passes its colour down with: tint and colour both become the given
    // colour (the tint not clamped), so the effective colour is its square.
    void SetTintBytes(int r, int g, int b, int a);
    void GetColor(float& r, float& g, float& b, float& a) const;
    void GetTint(float& r, float& g, float& b, float& a) const;

    // Sprite scale, clamped to 0.01..100.
    void SetScale(float scale);
    float GetScale() const { return mScale; }
    void SetInfinite(bool infinite) { mInfinite = infinite; }
    bool IsInfinite() const { return mInfinite; }
    void SetOptional(bool optional) { mOptional = optional; }
    bool IsOptional() const { return mOptional; }
    void SetManaged(bool managed) { mManaged = managed; }
    bool IsManaged() const { return mManaged; }
    void SetName(const std::string& name) { mName = name; }
    const std::string& GetName() const { return mName; }
    bool IsPaused() const { return mPaused; }
    bool IsStopped() const { return mStopped; }
    float GetAge() const { return mAge; }
    // Dead, without particles, not infinite and not paused: nothing more will happen.
    bool IsFinished() const;

    // The largest float for an endless emitter, else lifetime + the longest particle life.
    float GetTotalTime() const;

    // Runs as many fixed steps as the time given and the time left over make up.
    void UpdateFixedStep(float dt);
    // The live particles as one batch of sprites; nothing without a texture.
    void Render(Graphics& g);

    Image* GetTexture() const { return mTexture; }
    const std::string& GetFolder() const { return mFolder; }
    int GetParticleCount() const { return mParticleCount; }
    const Particle& GetParticle(int index) const { return mParticles[index]; }
    int GetStartSoundId() const { return mStartSoundId; }
    int GetEndSoundId() const { return mEndSoundId; }

private:
    void Update(float dt);
    void UpdateSounds(float dt);
    void UpdateParticle(Particle& particle, float dt);
    void Emit(int count);
    void InitParticle(Particle& particle);
    void LoadSounds();
    // The sound id of a definition's sound path; -1 for none.
    int LoadSound(const std::string& path);
    void UpdateEffectiveColor();
    // The start of the colour segment that holds time t of a particle living life seconds;
    // segment receives its index.
    float SegmentStart(float life, float t, int& segment) const;

    bool mPaused = false;
    bool mStopped = false;
    bool mManaged = false;
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // alpha, red, green, blue
    float mTint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mEffectiveColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    BrioTransform2D mTransform;
    std::string mName;
    bool mOptional = false;
    std::shared_ptr<SoundInstance> mStartSound;
    std::shared_ptr<SoundInstance> mEndSound;
    int mStartSoundId = -1;
    int mEndSoundId = -1;
    float mSoundClock = 0.0f;
    bool mInfinite = false;
    TNoxParticleSystemInfo mInfo;
    Image* mTexture = nullptr;
    std::string mFolder;  // ends with a backslash
    float mStepClock = 0.0f;
    float mScale = 1.0f;
    float mAge = kDead;
    float mEmissionResidue = 1.0f;
    noxVector mPrevLocation;
    int mParticleCount = 0;
    std::vector<Particle> mParticles;  // grows, never shrinks
};

} // namespace Brio
