/*
 * Turns constant rates into motion by feeding scaled steps to TTransform's incremental methods,
 * and fades an alpha by elapsed time. A Start function binds the method to the transform, wraps it
 * in ScaleCallback and passes it to the command manager with the time and delay. The fade uses no
 * command and advances through its own Update.
 */
#include "framework/scene/TransformAnimation.h"

#include "framework/scene/Command.h"
#include "framework/scene/Transform.h"

#include <utility>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

Image* gHighlightImage = nullptr;

namespace {

boost::shared_ptr<TTransform> TransformOrNew(boost::shared_ptr<TTransform> transform)
{
    return transform ? transform : boost::make_shared<TTransform>();
}

} // namespace

boost::function<void(float)> ScaleCallback(float k, boost::function<void(float)> fn)
{
    // The rate is copied and fn moved into the closure, so nothing refers to the caller's locals
    // later. With k = 90, a step of 0.5 calls fn(45).
    return [k, fn = std::move(fn)](float t) { fn(t * k); };
}

boost::function<void(float)> ScaleCallback(const BrioVector2& k, boost::function<void(BrioVector2)> fn)
{
    return [k, fn = std::move(fn)](float t) { fn(BrioVector2(t * k.x, t * k.y)); };
}

boost::shared_ptr<TCommand> StartTransformRotation(TCommandManager& manager,
                                                   boost::shared_ptr<TTransform> transform, float k,
                                                   float time, float delay)
{
    boost::function<void(float)> rotate =
        boost::bind(&TTransform::RotateDegrees, TransformOrNew(std::move(transform)), boost::placeholders::_1);
    return manager.AddUpdateCommand(ScaleCallback(k, std::move(rotate)), time, delay);
}

boost::shared_ptr<TCommand> StartTransformUniformScale(TCommandManager& manager,
                                                       boost::shared_ptr<TTransform> transform, float k,
                                                       float time, float delay)
{
    // AddScale is overloaded; the pointer's type picks the float form, which bind could not choose
    // by itself.
    void (TTransform::*addScale)(float) = &TTransform::AddScale;
    boost::function<void(float)> grow =
        boost::bind(addScale, TransformOrNew(std::move(transform)), boost::placeholders::_1);
    return manager.AddUpdateCommand(ScaleCallback(k, std::move(grow)), time, delay);
}

boost::shared_ptr<TCommand> StartTransformMove(TCommandManager& manager,
                                               boost::shared_ptr<TTransform> transform,
                                               const BrioVector2& velocity, float time, float delay)
{
    void (TTransform::*translate)(const BrioVector2&) = &TTransform::Translate;
    boost::function<void(BrioVector2)> move =
        boost::bind(translate, TransformOrNew(std::move(transform)), boost::placeholders::_1);
    return manager.AddUpdateCommand(ScaleCallback(velocity, std::move(move)), time, delay);
}

boost::shared_ptr<TCommand> StartTransformScale(TCommandManager& manager,
                                                boost::shared_ptr<TTransform> transform,
                                                const BrioVector2& k, float time, float delay)
{
    void (TTransform::*addScale)(const BrioVector2&) = &TTransform::AddScale;
    boost::function<void(BrioVector2)> grow =
        boost::bind(addScale, TransformOrNew(std::move(transform)), boost::placeholders::_1);
    return manager.AddUpdateCommand(ScaleCallback(k, std::move(grow)), time, delay);
}

// --- HighlightFade -------------------------------------------------------------------------

HighlightFade::HighlightFade(float delay, float duration, std::uint8_t alpha)
    : mDelay(delay), mDuration(duration), mAlpha(alpha), mAlphaCopy(alpha)
{
}

void HighlightFade::Update(float dt)
{
    // Time spent without the image is not counted, so the delay starts to run only once the image
    // is there.
    if (!gHighlightImage || mFinished)
        return;
    mElapsed += dt;
    if (mElapsed <= mDelay)
        return;
    const float alpha = static_cast<float>(mAlpha);
    // The fraction grows with the time since the delay but is taken from the alpha already
    // reduced, so the losses compound. With alpha 200, no delay, a duration of 1 and steps of
    // 0.25, the alpha goes 150, 75, 18, 0.
    float a = alpha - alpha * ((mElapsed - mDelay) / mDuration);
    if (!(a > 0.0f)) // below 0, or no number (a duration of 0)
        a = 0.0f;
    // The cast drops the fraction, so a value below 1 becomes 0 and finishes the fade.
    mAlpha = static_cast<std::uint8_t>(static_cast<int>(a));
    mAlphaCopy = mAlpha;
    mFinished = mAlpha == 0;
}

void HighlightFade::SkipDelay()
{
    // The next Update with a positive step starts fading. During a fade this sets the time back to
    // the delay, while the alpha keeps its reduced value.
    if (!mFinished)
        mElapsed = mDelay;
}

} // namespace Brio
