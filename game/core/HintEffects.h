#pragma once
// The effect objects a game screen owns and updates every frame: the text hints (tooltip,
// message, tutorial), the two pointing frames and the darkening highlight. What is here is
// their timing; their layout and drawing belong to the screen's overlay layer.

#include "framework/scene/ClipContent.h"
#include "framework/widgets/ButtonEx.h"

#include <string>

namespace Brio {

class Image;

// A text that fades in, stays and fades out.
class Hint : public IHint {
public:
    // Background styles.
    static constexpr int kNoBackground = 0;
    static constexpr int kImageBackground = 1;
    static constexpr int kBoxBackground = 2;
    static constexpr int kFrameBackground = 3;

    void SetText(const std::string& textId) override { mTextId = textId; }
    // Visible for the duration between a fade in and a fade out.
    void Show(float seconds) override;
    // With fade: the fade out starts now; without: gone now.
    void Hide(bool fade) override;
    void HideNow() { mElapsed = mEndTime; }
    // Not timed, or not yet at its end.
    bool IsVisible() const { return !mTimed || mEndTime > mElapsed; }
    // Advances a visible hint; whether it was visible.
    bool Update(float dt);
    void ResetTime() { mElapsed = 0.0; }

    const std::string& GetTextId() const { return mTextId; }
    void SetTimed(bool timed) { mTimed = timed; }
    bool IsTimed() const { return mTimed; }
    void SetBackgroundStyle(int style) { mBackgroundStyle = style; }
    int GetBackgroundStyle() const { return mBackgroundStyle; }
    void SetFadeTime(double seconds) { mFadeTime = seconds; }
    double GetFadeTime() const { return mFadeTime; }
    void SetWrapWidth(float width) { mWrapWidth = width; }
    float GetWrapWidth() const { return mWrapWidth; }
    double GetElapsed() const { return mElapsed; }
    double GetEndTime() const { return mEndTime; }

private:
    bool mTimed = false;
    int mBackgroundStyle = kBoxBackground;
    double mElapsed = 0.0;
    double mEndTime = 0.0;
    double mFadeTime = 0.8;
    std::string mTextId;
    float mWrapWidth = 0.0f;
};

// A frame at one point with an arrow towards another, living by its timer hint.
class PointingHint {
public:
    PointingHint();

    void Start(float fromX, float fromY, float toX, float toY, float seconds, bool showFrame);
    // A visible timer fades out.
    void Hide();
    void SetFadeTime(double seconds) { mTimer->SetFadeTime(seconds); }
    void Update(float dt);
    bool IsVisible() const { return mTimer->IsVisible(); }
    float GetPhase() const { return mPhase; }

    int mMouseImage = 0; // 0..2, or -1 for no frame and no mouse image

private:
    std::shared_ptr<Hint> mTimer;
    float mFromX = 512.0f;
    float mFromY = 384.0f;
    float mToX = 0.0f;
    float mToY = 0.0f;
    bool mShowFrame = true;
    float mPhase = 0.0f;
};

// Darkens the screen around spots, holds, then fades away.
class Highlighting : public TRenderable {
public:
    TClipContent* Clone() const override { return nullptr; }

    // Hold seconds, alpha 0..255, fade seconds (at least 0.01).
    void Start(float hold, int alpha, float fade);
    // Counts the hold, then fades; nothing without the spot image or once finished.
    void Update(float dt);
    // The fade starts with the next update.
    void FadeOut();
    bool IsFinished() const { return mFinished; }
    int GetAlpha() const { return mAlpha; }

    // The spot image of every highlight; not owned.
    static void SetSpotImage(Image* image);
    static Image* GetSpotImage();

private:
    float mElapsed = 0.0f;
    float mHold = 1.0f;
    float mFade = 0.0f;
    int mFadeAlpha = 192;
    int mAlpha = 0;
    bool mFinished = false;
};

// A spot effect the screen keeps and never starts.
class HoleHint : public TUpdatable {
public:
    TClipContent* Clone() const override { return nullptr; }
};

} // namespace Brio
