#pragma once

// Faders: contents that draw one image with an opacity between a lower and an upper bound. A
// clip linked to a fader draws its subtree with the fader's alpha in place of the inherited
// one; animation controllers and fade commands drive the alpha.
//
// TFaderInf fades itself in and out by its own timer: a phase is a fade followed by its wait
// (fade-in time + high wait, or fade-out time + low wait); it reverses forever, a number of
// times, or finishes after the phase it is in.

#include "framework/graphics/Color.h"
#include "framework/scene/ClipContent.h"

#include <cstdint>

#include <boost/function.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

class Image;
class TCommand;
class TCommandManager;

class TFader : public TRenderable {
public:
    TFader() = default;
    // The drawing size is the image's size; the image belongs to the resource manager.
    explicit TFader(Image* image);

    TClipContent* Clone() const override { return new TFader(*this); }
    // The image stretched to the drawing size, through the matrix, tinted by the effective
    // colour with the alpha; nothing at an alpha of 0.01 or less.
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    void SetParentColor(const Color& color) override;

    // Scaled, then rotated by degrees, then moved to (x, y); nothing at an alpha of 0.
    virtual void DrawAt(Graphics& g, int x, int y, double rotation, float scale);
    // Limited first by the maximum, then by the minimum.
    virtual void SetAlpha(float alpha);
    virtual void SetSize(int width, int height);

    float GetAlpha() const { return mAlpha; }
    void AddAlpha(float delta) { SetAlpha(mAlpha + delta); }
    // Clamped to [0, 1]; the alpha is not limited again.
    void SetMaxAlpha(float alpha);
    void SetMinAlpha(float alpha);
    float GetMaxAlpha() const { return mMaxAlpha; }
    float GetMinAlpha() const { return mMinAlpha; }
    Image* GetImage() const { return mImage; }
    // The drawing size stays.
    void SetImage(Image* image) { mImage = image; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    void SetColor(const Color& color);
    const Color& GetColor() const { return mColor; }
    // Own colour x the colour inherited from the clip.
    const Color& GetEffectiveColor() const { return mEffectiveColor; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    Image* mImage = nullptr;
    float mAlpha = 0.0f;
    float mMaxAlpha = 1.0f;
    float mMinAlpha = 0.0f;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    Color mColor = Color::White;
    Color mParentColor = Color::White;
    Color mEffectiveColor = Color::White;
};

class TFaderInf : public TFader {
public:
    TFaderInf() = default;
    explicit TFaderInf(Image* image) : TFader(image) {}
    // The fader's image, alpha, size and colours, with the defaults of a new TFaderInf.
    explicit TFaderInf(const TFader& fader) : TFader(fader) {}

    TClipContent* Clone() const override { return new TFaderInf(*this); }
    // Only while running: with the blending and filtering of the fader.
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    // Only while running and not finished.
    void Update(float dt) override;

    // Raised to at least 0.001 s.
    void SetFadeInTime(float seconds);
    void SetFadeOutTime(float seconds);
    float GetFadeInTime() const { return mFadeInTime; }
    float GetFadeOutTime() const { return mFadeOutTime; }
    void SetFadingIn(bool fadingIn) { mFadingIn = fadingIn; }
    bool IsFadingIn() const { return mFadingIn; }
    void SetRunning(bool running) { mRunning = running; }
    // Running and not finished.
    bool IsRunning() const { return mRunning && !mFinished; }
    void SetFinished(bool finished) { mFinished = finished; }
    bool IsFinished() const { return mFinished; }
    void SetLooping(bool looping) { mLooping = looping; }
    bool IsLooping() const { return mLooping; }
    // Further reversals when not looping.
    void SetCycles(std::int32_t cycles) { mCycles = cycles; }
    std::int32_t GetCycles() const { return mCycles; }
    void SetAdditive(bool additive) { mAdditive = additive; }
    // Runs once, when the fader finishes; not saved.
    void SetFinishCallback(boost::function<void()> callback) { mFinishCallback = std::move(callback); }
    float GetTimer() const { return mTimer; }

    // Timer 0, running, alpha at the start of the current direction.
    void Restart();
    // Places the fader t seconds into its cycle, counted from the start of the current phase.
    void SetTime(float t);
    // Ends after one last fade in the given direction, from the current alpha.
    void Finish(bool fadeIn);
    // Finishes at the end of the next phase that goes in the given direction.
    void StopAfterFade(bool fadeIn);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // Set directly by the scene reader.
    float mWaitTimeLow = 0.0f;  // hold at the minimum after a fade-out
    float mWaitTimeHigh = 0.0f; // hold at the maximum after a fade-in
    bool mFiltering = false;    // linear filtering while drawing

private:
    // The alpha of the current direction at the current timer.
    void ApplyTimer();
    // The end of a phase: reverse, or finish.
    void EndPhase(float phaseLength);

    float mFadeInTime = 1.0f;
    float mFadeOutTime = 1.0f;
    float mTimer = 0.0f;
    bool mRunning = true;
    bool mFinished = false;
    bool mFadingIn = true;
    bool mLooping = true;
    std::int32_t mCycles = 0;
    bool mAdditive = false;
    boost::function<void()> mFinishCallback;
};

// Drives a fader's alpha at a constant speed without keeping the fader alive.
class cFaderControler2 {
public:
    cFaderControler2() = default;
    cFaderControler2(float speed, boost::weak_ptr<TFader> fader);
    virtual ~cFaderControler2() = default;

    // Adds speed x dt to the alpha while the fader lives.
    void mUpdate(float dt);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    float mSpeed = 0.0f;
    boost::weak_ptr<TFader> mFader;
};

// Fades as timed commands that a save keeps: the alpha is read now and moves by the whole
// difference over time seconds, after the delay. The fader must be alive and the time above 0;
// otherwise the command runs without changing anything.
boost::shared_ptr<TCommand> StartFadeInOut(const boost::weak_ptr<TFader>& fader, TCommandManager& manager,
                                           bool fadeIn, float time, float delay);
boost::shared_ptr<TCommand> StartFadeTo(const boost::weak_ptr<TFader>& fader, TCommandManager& manager,
                                        float alpha, float time, float delay);
boost::shared_ptr<TCommand> StartFadeBy(const boost::weak_ptr<TFader>& fader, TCommandManager& manager,
                                        float amount, float time, float delay);

// Adds dt to the alpha while the fader lives: one unit per second.
void AddFaderAlpha(const boost::weak_ptr<TFader>& fader, float dt);
// An update callback calling AddFaderAlpha; not registered, so not saved.
boost::function<void(float)> MakeFaderAlphaUpdate(const boost::weak_ptr<TFader>& fader);

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::TFader, "Brio::TFader")
BOOST_CLASS_EXPORT_KEY2(Brio::TFaderInf, "Brio::TFaderInf")
BOOST_CLASS_EXPORT_KEY2(Brio::cFaderControler2, "cFaderControler2")
