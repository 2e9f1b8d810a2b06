/*
 * Draws an image with a bounded alpha and changes that alpha over time in two ways. TFaderInf runs
 * itself: Update advances a timer, ApplyTimer turns it into an alpha, and EndPhase flips the
 * direction or finishes. The StartFade functions instead put an update command into a
 * TCommandManager, whose steps reach the fader through a cFaderControler2. That controller holds
 * the fader weakly, so a running fade does not keep it alive. TFader's Draw and TFaderInf's Draw
 * put back the graphics state they change.
 */
#include "framework/scene/Fader.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Graphics.h"
#include "framework/scene/Command.h"
#include "framework/scene/ResourceRef.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/weak_ptr.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TFader)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TFaderInf)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cFaderControler2)

namespace Brio {

namespace {

// A running fade bound to its controller is saved and resumed by this name.
const nsFunctionInfo::FunctionInfoTable gFaderFunctions("cFaderControler2", {
    {"mUpdate", &cFaderControler2::mUpdate},
});

boost::shared_ptr<TCommand> StartFade(const boost::weak_ptr<TFader>& fader, TCommandManager& manager,
                                      float change, float time, float delay)
{
    // A change of -0.5 over 2 seconds gives -0.25 per second. A time of 0 or an expired fader
    // gives speed 0, which avoids the division; the caller still gets a command to attach finish
    // callbacks to.
    const float speed = time > 0.0f && !fader.expired() ? change / time : 0.0f;
    const auto controller = boost::make_shared<cFaderControler2>(speed, fader);
    // The bind holds the controller's shared_ptr, so the controller lives as long as the command's
    // callback.
    return manager.AddUpdateCommand(
        boost::bind(&cFaderControler2::mUpdate, controller, boost::placeholders::_1), time, delay);
}

float CurrentAlpha(const boost::weak_ptr<TFader>& fader)
{
    const boost::shared_ptr<TFader> live = fader.lock();
    return live ? live->GetAlpha() : 0.0f;
}

} // namespace

// --- TFader --------------------------------------------------------------------------------

TFader::TFader(Image* image) : mImage(image)
{
    if (image) {
        mWidth = image->GetWidth();
        mHeight = image->GetHeight();
    }
}

void TFader::SetAlpha(float alpha)
{
    // The minimum is applied last and wins if the bounds cross: with a maximum of 0.3 and a
    // minimum of 0.5, an alpha of 1 ends at 0.5. std::clamp would be undefined for such bounds.
    alpha = std::min(alpha, mMaxAlpha);
    mAlpha = std::max(alpha, mMinAlpha);
}

void TFader::SetMaxAlpha(float alpha)
{
    // The current alpha is not adjusted; the new bound takes hold at the next SetAlpha.
    mMaxAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

void TFader::SetMinAlpha(float alpha)
{
    mMinAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

void TFader::SetSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

void TFader::SetColor(const Color& color)
{
    mColor = color;
    mEffectiveColor = ModulateColors(mColor, mParentColor);
}

void TFader::SetParentColor(const Color& color)
{
    mParentColor = color;
    mEffectiveColor = ModulateColors(mColor, mParentColor);
}

void TFader::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    if (!mImage || mAlpha <= 0.01f)
        return;
    const int imageWidth = mImage->GetWidth();
    const int imageHeight = mImage->GetHeight();
    // The image is stretched to the drawing size about its centre before the matrix places it:
    // a screen's overlay (a small image sized to the screen, drawn at the screen's centre) so
    // covers the screen, where stretching after the move would scale the position as well.
    const BrioTransform2D size = MakeScaleTransform(
        imageWidth > 0 ? static_cast<float>(mWidth) / static_cast<float>(imageWidth) : 1.0f,
        imageHeight > 0 ? static_cast<float>(mHeight) / static_cast<float>(imageHeight) : 1.0f);

    const bool tint = g.GetTintImages();
    const Color previous = g.GetColor();
    Color color = mEffectiveColor;
    // A white, practically opaque image leaves the caller's tint setting as it is. Otherwise the
    // fader's alpha scales the colour's: 0.5 of 255 truncates to 127.
    if (color != Color::White || mAlpha < 0.99f) {
        g.SetTintImages(true);
        if (mAlpha < 1.0f)
            color.mAlpha = std::clamp(static_cast<int>(mAlpha * static_cast<float>(color.mAlpha)), 0, 255);
    }
    g.SetColor(color);
    g.DrawImageTransformed(mImage, size.Multiply(matrix),
                           FRect(0.0f, 0.0f, static_cast<float>(imageWidth), static_cast<float>(imageHeight)),
                           0.0f, 0.0f);
    g.SetTintImages(tint);
    g.SetColor(previous);
}

void TFader::DrawAt(Graphics& g, int x, int y, double rotation, float scale)
{
    if (!mImage || mAlpha == 0.0f)
        return;
    // The left matrix acts first: scale and rotation work about the image's own centre, and the
    // move comes last, so x and y are neither scaled nor turned.
    const BrioTransform2D matrix = MakeScaleTransform(scale, scale)
                                       .Multiply(MakeRotationTransformDeg(static_cast<float>(rotation)))
                                       .Multiply(MakeTranslationTransform(static_cast<float>(x),
                                                                          static_cast<float>(y)));
    Draw(g, matrix);
}

template <class Archive>
void TFader::save(Archive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<TRenderable>(*this);
    SaveImageRef(ar, mImage);
    ar << mAlpha;
    ar << mMaxAlpha;
    ar << mMinAlpha;
    ar << mWidth;
    ar << mHeight;
    ar << mColor;
    ar << mParentColor;
    ar << mEffectiveColor;
}

template <class Archive>
void TFader::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<TRenderable>(*this);
    LoadImageRef(ar, mImage);
    ar >> mAlpha;
    ar >> mMaxAlpha;
    ar >> mMinAlpha;
    ar >> mWidth;
    ar >> mHeight;
    ar >> mColor;
    ar >> mParentColor;
    ar >> mEffectiveColor;
}

template <class Archive>
void TFader::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

template void TFader::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TFader::serialize(BoundedIArchive&, const unsigned int);

// --- TFaderInf -----------------------------------------------------------------------------

void TFaderInf::SetFadeInTime(float seconds)
{
    // Kept above zero because ApplyTimer divides by it.
    mFadeInTime = std::max(seconds, 0.001f);
}

void TFaderInf::SetFadeOutTime(float seconds)
{
    mFadeOutTime = std::max(seconds, 0.001f);
}

void TFaderInf::ApplyTimer()
{
    const float range = GetMaxAlpha() - GetMinAlpha();
    // With bounds 0 and 1, a fade time of 2 and the timer at 0.5, fading in gives 0.25 and fading
    // out gives 0.75.
    if (mFadingIn)
        SetAlpha(GetMinAlpha() + range * mTimer / mFadeInTime);
    else
        SetAlpha(GetMaxAlpha() - range * mTimer / mFadeOutTime);
}

void TFaderInf::EndPhase(float phaseLength)
{
    // mCycles counts the phases still to follow this one: 1 allows one more. A negative value is
    // never counted down and so repeats like mLooping. One call ends one phase; a longer overshoot
    // is worked off by the next updates.
    if (mLooping || mCycles != 0) {
        // The overshoot is carried into the next phase.
        mTimer -= phaseLength;
        mFadingIn = !mFadingIn;
        if (mCycles > 0)
            --mCycles;
        return;
    }
    mFinished = true;
    if (!mFinishCallback.empty()) {
        // Moved out and cleared before the call, so it runs once and may install a successor or
        // call Restart. No member is touched after it returns.
        const boost::function<void()> callback = std::move(mFinishCallback);
        mFinishCallback.clear();
        callback();
    }
}

void TFaderInf::Update(float dt)
{
    if (!mRunning || mFinished)
        return;
    mTimer += dt;
    // During a wait the alpha runs past its bound and SetAlpha holds it there.
    ApplyTimer();
    const float phaseLength = mFadingIn ? mFadeInTime + mWaitTimeHigh : mFadeOutTime + mWaitTimeLow;
    if (mTimer > phaseLength)
        EndPhase(phaseLength);
}

void TFaderInf::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    if (!mRunning)
        return;
    const std::uint32_t blend = g.GetBlendMode();
    const bool filter = g.GetLinearFilter();
    g.SetBlendMode(mAdditive ? Graphics::kBlendAdditive : Graphics::kBlendNormal);
    g.SetLinearFilter(mFiltering);
    TFader::Draw(g, matrix);
    g.SetBlendMode(blend);
    g.SetLinearFilter(filter);
}

// Starts the current direction over: a fader that ended on a fade-out fades out again. mCycles is
// not refilled.
void TFaderInf::Restart()
{
    mTimer = 0.0f;
    mRunning = true;
    mFinished = false;
    SetAlpha(mFadingIn ? GetMinAlpha() : GetMaxAlpha());
}

void TFaderInf::SetTime(float t)
{
    float total = mFadeInTime + mWaitTimeHigh + mWaitTimeLow + mFadeOutTime;
    if (total == 0.0f)
        total = 0.0001f;
    // Whole cycles are dropped, counted from the start of the current direction. With fades of 1
    // and waits of 0.5 the total is 3: while fading in, a time of 8 leaves 2, which is past 1.5
    // and so lands 0.5 into the fade-out.
    t -= total * std::trunc(t / total);
    if (mFadingIn) {
        if (t > mFadeInTime + mWaitTimeHigh) {
            t -= mFadeInTime + mWaitTimeHigh;
            mFadingIn = false;
        }
    } else if (t > mFadeOutTime + mWaitTimeLow) {
        t -= mFadeOutTime + mWaitTimeLow;
        mFadingIn = true;
    }
    mTimer = t;
    mRunning = true;
    mFinished = false;
    ApplyTimer();
}

void TFaderInf::Finish(bool fadeIn)
{
    if (!IsRunning())
        return;
    mLooping = false;
    mCycles = 0;
    if (mFadingIn == fadeIn)
        return;
    // Where the alpha stands within its range, so the last fade goes on from there.
    const float range = GetMaxAlpha() - GetMinAlpha();
    // The timer is chosen so that ApplyTimer gives the same alpha in the new direction. Turning
    // from in to out at f 0.25 with a fade-out time of 2 sets it to 1.5, and 1 - 1.5 / 2 is 0.25
    // again.
    const float f = range > 0.0f ? std::clamp((GetAlpha() - GetMinAlpha()) / range, 0.0f, 1.0f) : 0.0f;
    if (mFadingIn) {
        mFadingIn = false;
        mTimer = (1.0f - f) * mFadeOutTime;
    } else {
        mFadingIn = true;
        mTimer = f * mFadeInTime;
    }
}

void TFaderInf::StopAfterFade(bool fadeIn)
{
    if (!IsRunning())
        return;
    mLooping = false;
    // Unlike Finish, the current phase runs to its end. If it goes the other way, one more phase
    // is allowed, and that one ends in the wanted direction.
    mCycles = mFadingIn != fadeIn ? 1 : 0;
}

// The fader fields once, then the own fields; the finish callback is not saved.
template <class Archive>
void TFaderInf::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TFader>(*this);
    ar & mFadeInTime;
    ar & mFadeOutTime;
    ar & mWaitTimeLow;
    ar & mWaitTimeHigh;
    ar & mTimer;
    ar & mRunning;
    ar & mFinished;
    ar & mFadingIn;
    ar & mLooping;
    ar & mFiltering;
    ar & mCycles;
    ar & mAdditive;
}

template void TFaderInf::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TFaderInf::serialize(BoundedIArchive&, const unsigned int);

// --- Fade commands -------------------------------------------------------------------------

cFaderControler2::cFaderControler2(float speed, boost::weak_ptr<TFader> fader)
    : mSpeed(speed), mFader(std::move(fader))
{
}

void cFaderControler2::mUpdate(float dt)
{
    if (const boost::shared_ptr<TFader> fader = mFader.lock())
        fader->AddAlpha(mSpeed * dt);
}

template <class Archive>
void cFaderControler2::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & mSpeed;
    // Boost archives a weak_ptr through a shared_ptr, so after a load the fader stays alive only
    // if something else holds it strongly.
    ar & mFader;
}

template void cFaderControler2::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void cFaderControler2::serialize(BoundedIArchive&, const unsigned int);

boost::shared_ptr<TCommand> StartFadeInOut(const boost::weak_ptr<TFader>& fader, TCommandManager& manager,
                                           bool fadeIn, float time, float delay)
{
    const float target = fadeIn ? 1.0f : 0.0f;
    // The distance is measured now, not when the delay ends: from alpha 0.25 a fade-in over 3
    // seconds runs at 0.25 per second, and a change made during the delay shifts where it ends.
    return StartFade(fader, manager, target - CurrentAlpha(fader), time, delay);
}

boost::shared_ptr<TCommand> StartFadeTo(const boost::weak_ptr<TFader>& fader, TCommandManager& manager,
                                        float alpha, float time, float delay)
{
    return StartFade(fader, manager, alpha - CurrentAlpha(fader), time, delay);
}

boost::shared_ptr<TCommand> StartFadeBy(const boost::weak_ptr<TFader>& fader, TCommandManager& manager,
                                        float amount, float time, float delay)
{
    return StartFade(fader, manager, amount, time, delay);
}

void AddFaderAlpha(const boost::weak_ptr<TFader>& fader, float dt)
{
    if (const boost::shared_ptr<TFader> live = fader.lock())
        live->AddAlpha(dt);
}

boost::function<void(float)> MakeFaderAlphaUpdate(const boost::weak_ptr<TFader>& fader)
{
    // The step itself is added as alpha, 1.0 per second; a command's SetUpdateScale(k) turns that
    // into k per second. The weak_ptr is copied into the callback, so the fader may go first.
    return boost::bind(&AddFaderAlpha, fader, boost::placeholders::_1);
}

} // namespace Brio
