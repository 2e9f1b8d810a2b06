#pragma once

// A body that moves one scene node like a thrown or falling object: its velocity integrates
// under gravity, it bounces off a floor line (losing speed) and off two side walls (keeping
// it), and it stops once it rests on the floor.
//
// Speeds and gravity are screen-relative: a horizontal speed of 1 crosses the application's
// width in 80 seconds, a vertical speed of 1 its height in 20 seconds. Positions, sizes, the
// floor and the walls are pixels. Floor, gravity and walls are shared by every body.

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Geometry.h"

#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class Clip;
class TCommandManager;
class TTransform;

// The boundary a bounce hit.
enum TCollisionType : int {
    COLLISION_FLOOR = 0,
    COLLISION_LEFT_WALL = 1,
    COLLISION_RIGHT_WALL = 2,
};

class TSimplePhysic {
public:
    using BounceCallback = boost::function<void(TSimplePhysic*, TCollisionType)>;
    using StopCallback = boost::function<void()>;

    // The body's centre starts at the node's absolute position.
    TSimplePhysic(float width, float height, boost::shared_ptr<TTransform> transform);
    TSimplePhysic(float width, float height, const boost::shared_ptr<Clip>& clip);

    static void SetFloorY(float y);
    static void SetGravity(float gravity);
    static float GetGravity();
    // Written directly by the users.
    static float sLeftWallX;
    static float sRightWallX;

    // Screen-relative speeds in pixels.
    static float ToScreenX(float v);
    static float ToScreenY(float v);

    // x limited to the walls, y to at most the floor (the half sizes do not count); moves the
    // node and wakes the body.
    void SetPosition(float x, float y);
    void SetPositionVec(const BrioVector2& position) { SetPosition(position.x, position.y); }
    void SetVelocity(float vx, float vy);
    void SetVelocityVec(const BrioVector2& velocity) { SetVelocity(velocity.x, velocity.y); }
    void Wake() { mStopped = false; }
    BrioVector2 GetPosition() const { return BrioVector2(mX, mY); }
    BrioVector2 GetVelocity() const { return BrioVector2(mVx, mVy); }
    float GetHalfWidth() const { return mHalfWidth; }
    float GetHalfHeight() const { return mHalfHeight; }
    // The body's box, each value truncated toward zero.
    Rect GetRect() const;
    const boost::shared_ptr<TTransform>& GetTransform() const { return mTransform; }
    void SetSideWalls(bool walls) { mSideWalls = walls; }
    bool IsStopped() const { return mStopped; }

    // Run at every bounce, before the velocity changes.
    void AddBounceCallback(const BounceCallback& callback) { mBounceCallbacks.push_back(callback); }
    void AddStopCallback(const StopCallback& callback) { mStopCallbacks.push_back(callback); }
    void ClearBounceCallbacks() { mBounceCallbacks.clear(); }
    void ClearStopCallbacks() { mStopCallbacks.clear(); }

    // Stopped, then every stop callback in the order added.
    void Stop();
    // One step of dt seconds; nothing while stopped.
    void Update(float dt);
    // Steps the body with the frame time from the command manager for that many seconds (0:
    // until the manager is cleared). The command keeps the body alive.
    static void Start(const boost::shared_ptr<TSimplePhysic>& body, TCommandManager& manager, float duration);

private:
    void Bounce(TCollisionType type);

    bool mStopped = false;
    bool mSideWalls = true;
    float mX = 0.0f;
    float mY = 0.0f;
    float mVx = 0.0f;
    float mVy = 0.0f;
    float mHalfWidth;
    float mHalfHeight;
    float mBounceFactor = 0.4472136f;  // kept share of the speed at a floor bounce: sqrt(0.2)
    boost::shared_ptr<TTransform> mTransform;
    std::vector<BounceCallback> mBounceCallbacks;
    std::vector<StopCallback> mStopCallbacks;
};

} // namespace Brio
