/*
 * Integrates a body's motion once per frame and writes its centre into a scene node's transform.
 * Start binds Update to a command manager, which supplies the frame time; a step moves the centre,
 * resolves floor and wall contacts, tests for rest and then places the node. Callbacks run inside
 * the step, so the lines after them see what they set. Floor and gravity are read anew in each
 * step, so a change reaches bodies already in motion.
 */
#include "framework/scene/SimplePhysic.h"

#include "framework/core/IApplication.h"
#include "framework/core/System.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/bind/bind.hpp>

namespace Brio {

namespace {

float gFloorY = 682.0f;
float gGravity = 9.8f;

// The application's screen size; the game's 1024 x 768 without an application.
BrioVector2 ScreenSize()
{
    if (const std::shared_ptr<IApplication> app = System::GetApplication())
        return BrioVector2(static_cast<float>(app->GetWidth()), static_cast<float>(app->GetHeight()));
    return BrioVector2(1024.0f, 768.0f);
}

} // namespace

float TSimplePhysic::sLeftWallX = 0.0f;
float TSimplePhysic::sRightWallX = 768.0f;

TSimplePhysic::TSimplePhysic(float width, float height, boost::shared_ptr<TTransform> transform)
    : mHalfWidth(width / 2.0f), mHalfHeight(height / 2.0f), mTransform(std::move(transform))
{
    // Read through the member, as the parameter has been moved from; the transform must not be
    // null.
    const BrioVector2 position = mTransform->GetAbsolutePosition();
    mX = position.x;
    mY = position.y;
}

TSimplePhysic::TSimplePhysic(float width, float height, const boost::shared_ptr<Clip>& clip)
    : TSimplePhysic(width, height, clip->GetTransformPtr())
{
}

void TSimplePhysic::SetFloorY(float y)
{
    gFloorY = y;
}

void TSimplePhysic::SetGravity(float gravity)
{
    gGravity = gravity;
}

float TSimplePhysic::GetGravity()
{
    return gGravity;
}

float TSimplePhysic::ToScreenX(float v)
{
    // On a width of 1024 a value of 1 gives 1024 / 80 = 12.8 pixels.
    return ScreenSize().x * v / 80.0f;
}

float TSimplePhysic::ToScreenY(float v)
{
    return ScreenSize().y * v / 20.0f;
}

void TSimplePhysic::Start(const boost::shared_ptr<TSimplePhysic>& body, TCommandManager& manager, float duration)
{
    if (duration == 0.0f)
        duration = std::numeric_limits<float>::max();
    manager.AddUpdateCommand(boost::bind(&TSimplePhysic::Update, body, boost::placeholders::_1), duration, 0.0f);
}

void TSimplePhysic::SetPosition(float x, float y)
{
    mX = std::max(std::min(x, sRightWallX), sLeftWallX);
    mY = std::min(y, gFloorY);
    mTransform->mTTransformSetTranslationAbsolute(mX, mY);
    mStopped = false;
}

void TSimplePhysic::SetVelocity(float vx, float vy)
{
    mVx = vx;
    mVy = vy;
    mStopped = false;
}

Rect TSimplePhysic::GetRect() const
{
    return Rect(static_cast<int>(mX - mHalfWidth), static_cast<int>(mY - mHalfHeight),
                static_cast<int>(2.0f * mHalfWidth), static_cast<int>(2.0f * mHalfHeight));
}

void TSimplePhysic::Stop()
{
    mStopped = true;
    // A copy: a callback may change the list.
    const std::vector<StopCallback> callbacks = mStopCallbacks;
    for (const StopCallback& callback : callbacks) {
        if (callback)
            callback();
    }
}

void TSimplePhysic::Bounce(TCollisionType type)
{
    const std::vector<BounceCallback> callbacks = mBounceCallbacks;
    for (const BounceCallback& callback : callbacks) {
        if (callback)
            callback(this, type);
    }
}

void TSimplePhysic::Update(float dt)
{
    if (mStopped)
        return;
    const float dx = ToScreenX(dt * mVx);
    const float dv = dt * gGravity;
    // The half term adds the speed gained within the step: from rest, with dt 0.1 and gravity 9.8,
    // dv is 0.98 and the argument 0.049, about 1.88 pixels on a height of 768.
    const float dy = ToScreenY(dt * mVy + dt * dv * 0.5f);
    mVy += dv;
    mX += dx;
    mY += dy;

    // y grows downward, so this tests the lower edge. A velocity set by a bounce callback is the
    // one reflected below.
    if (gFloorY <= mY + mHalfHeight) {
        Bounce(COLLISION_FLOOR);
        mVy = -mVy * mBounceFactor;
        mVx = mVx * mBounceFactor;
        mY = gFloorY - mHalfHeight;
    }
    if (mSideWalls) {
        if (sLeftWallX >= mX - mHalfWidth) {
            Bounce(COLLISION_LEFT_WALL);
            mVx = -mVx;
            mX = sLeftWallX + mHalfWidth;
        }
        if (sRightWallX <= mX + mHalfWidth) {
            Bounce(COLLISION_RIGHT_WALL);
            mVx = -mVx;
            mX = sRightWallX - mHalfWidth;
        }
    }

    const float speed = std::sqrt(mVx * mVx + mVy * mVy);
    // Gap to the floor in pixels plus half the squared speed. On the floor the gap is 0, so the
    // body rests at a speed of at most sqrt(0.1), about 0.316; high in the air the gap keeps a
    // momentarily still body going.
    if ((gFloorY - mY - mHalfHeight) + speed * speed * 0.5f <= 0.05f)
        Stop();
    // Also reached in the step that stops the body, so the node ends at the corrected position.
    mTransform->mTTransformSetTranslationAbsolute(mX, mY);
}

} // namespace Brio
