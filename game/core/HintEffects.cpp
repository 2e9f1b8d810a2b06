#include "game/core/HintEffects.h"

#include <algorithm>

namespace Brio {

namespace {
Image* gSpotImage = nullptr;
}

// --- Hint ----------------------------------------------------------------------------------

void Hint::Show(float seconds)
{
    mTimed = true;
    mElapsed = 0.0;
    mEndTime = seconds + 2.0 * mFadeTime;
}

void Hint::Hide(bool fade)
{
    mElapsed = fade ? mEndTime - mFadeTime : mEndTime;
}

bool Hint::Update(float dt)
{
    if (!IsVisible())
        return false;
    mElapsed += dt;
    return true;
}

// --- PointingHint --------------------------------------------------------------------------

PointingHint::PointingHint() : mTimer(std::make_shared<Hint>())
{
    mTimer->SetTimed(true);
}

void PointingHint::Start(float fromX, float fromY, float toX, float toY, float seconds, bool showFrame)
{
    mFromX = fromX;
    mFromY = fromY;
    mToX = toX;
    mToY = toY;
    mShowFrame = showFrame;
    mTimer->Show(seconds);
}

void PointingHint::Hide()
{
    if (mTimer->IsVisible())
        mTimer->Hide(true);
}

void PointingHint::Update(float dt)
{
    mPhase += dt;
    mTimer->Update(dt);
}

// --- Highlighting --------------------------------------------------------------------------

void Highlighting::Start(float hold, int alpha, float fade)
{
    mElapsed = 0.0f;
    mHold = hold;
    mFadeAlpha = mAlpha = alpha;
    mFinished = false;
    mFade = fade <= 0.01f ? 0.01f : fade;
}

void Highlighting::Update(float dt)
{
    if (gSpotImage == nullptr || mFinished)
        return;
    mElapsed += dt;
    if (mElapsed <= mHold)
        return;
    // Each step starts from the alpha the last one left, so the fade speeds up.
    const float a = std::max(0.0f, mFadeAlpha - mFadeAlpha * (mElapsed - mHold) / mFade);
    mFadeAlpha = mAlpha = static_cast<int>(a);
    mFinished = mAlpha == 0;
}

void Highlighting::FadeOut()
{
    if (!mFinished)
        mElapsed = mHold;
}

void Highlighting::SetSpotImage(Image* image)
{
    gSpotImage = image;
}

Image* Highlighting::GetSpotImage()
{
    return gSpotImage;
}

} // namespace Brio
