/*
 * Computes offsets along straight, circular and Bezier paths and moves a transform through a queue
 * of them. A walker clones each path it is given, and Start hands its mUpdate to a command
 * manager. Each update takes the front path's duration and point, translates the target by the
 * change since the last applied position, and goes on to the next path when the time is used up.
 * Add paths and set looping before Start, which computes the command's length once.
 */
#include "framework/scene/Path.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::LinePath)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::CirclePath)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::cBezierPath)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::PathWalker)

namespace Brio {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;

// A walk in progress is saved and resumed by this name.
const nsFunctionInfo::FunctionInfoTable gPathWalkerFunctions("PathWalker", {
    {"mUpdate", &PathWalker::mUpdate},
});

} // namespace

// --- Path ----------------------------------------------------------------------------------

template <class Archive>
void Path::save(Archive& ar, const unsigned int /*version*/) const
{
    // Callbacks are stored by function name. load has to read the same three items in the same
    // order.
    ar << boost::serialization::base_object<TRenderable>(*this);
    SaveFunctionByName(ar, mOnStart);
    SaveFunctionByName(ar, mOnEnd);
}

template <class Archive>
void Path::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<TRenderable>(*this);
    LoadFunctionByName(ar, mOnStart);
    LoadFunctionByName(ar, mOnEnd);
}

template <class Archive>
void Path::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

// The template bodies are in this source file, so each archive type in use needs an explicit
// instantiation here, for every class below too.
template void Path::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void Path::serialize(BoundedIArchive&, const unsigned int);

// --- LinePath ------------------------------------------------------------------------------

LinePath::LinePath(float duration, float dx, float dy)
{
    // Stores speed and distance, not the duration: 2 seconds over (30, 40) gives length 50 and
    // velocity (15, 20), and GetDuration gets back 50 / 25 = 2. The duration must not be zero.
    const BrioVector2 displacement(dx, dy);
    mLength = displacement.Length();
    mVelocity = displacement.Normalize() * (mLength / duration);
}

LinePath::LinePath(const BrioVector2& velocity, float length) : mVelocity(velocity), mLength(length)
{
}

LinePath LinePath::FromAngle(float degrees, float speed, float length)
{
    // Counting down from 360 flips the sine for the downward y axis: 90 degrees becomes 270, a
    // velocity of (0, -speed).
    const float a = (360.0f - degrees) * kPi / 180.0f;
    return LinePath(BrioVector2(std::cos(a) * speed, std::sin(a) * speed), length);
}

BrioVector2 LinePath::GetPoint(float t) const
{
    return BrioVector2(mVelocity.x * t, mVelocity.y * t);
}

float LinePath::GetDuration() const
{
    return mLength / mVelocity.Length();
}

boost::shared_ptr<Path> LinePath::ClonePath() const
{
    return boost::shared_ptr<Path>(new LinePath(*this));
}

template <class Archive>
void LinePath::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<Path>(*this);
    ar & mVelocity;
    ar & mLength;
}

template void LinePath::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void LinePath::serialize(BoundedIArchive&, const unsigned int);

// --- CirclePath ----------------------------------------------------------------------------

CirclePath::CirclePath(float radius, float angle, float sweep, float speed)
    : mRadius(radius), mSweep(sweep * kPi / 180.0f), mAngularSpeed(speed / radius)
{
    // Seen from the centre, the start point lies half a turn back from the given direction. Radius
    // 10 and angle 0 give centre (10, 0) and start angle -pi, so GetPoint(0) is (0, 0).
    const float e = angle * kDegToRad;
    mCenter = BrioVector2(radius * std::cos(e), -radius * std::sin(e));
    mStartAngle = e - kPi;
}

CirclePath::CirclePath(float x, float y, float radius, float speed, bool reverse, bool shortArc)
{
    SetArc(x, y, radius, reverse, shortArc);
    mAngularSpeed = std::fabs(speed / radius);
    if (reverse)
        mAngularSpeed = -mAngularSpeed;
}

CirclePath CirclePath::FromDuration(float duration, float x, float y, float radius, bool reverse,
                                    bool shortArc)
{
    CirclePath path;
    // SetArc has to come first, because the angular speed is derived from the sweep it computes.
    path.SetArc(x, y, radius, reverse, shortArc);
    path.mAngularSpeed = std::fabs(path.mSweep / duration);
    if (reverse)
        path.mAngularSpeed = -path.mAngularSpeed;
    return path;
}

// Finds the centre from two facts: it is one radius from the origin and lies on the perpendicular
// bisector of the line to (x, y). Together they give a quadratic in the centre's x, and k picks
// the root. For (10, 10), radius 10, forward and short, k is 1, s is 200 and d is 8000, so the
// centre is (10, 0), the start angle pi and the sweep a quarter turn.
void CirclePath::SetArc(float x, float y, float radius, bool reverse, bool shortArc)
{
    mRadius = radius;
    // The centre with the larger x is on the other side of the travel direction when the end point
    // is above the start, so the choice is swapped there.
    const bool flip = reverse != (y < 0.0f || (y == 0.0f && x < 0.0f));
    // The centre lies at the radius from both ends; of the two such points, flip and the arc
    // length choose one.
    const bool otherSide = flip != shortArc;
    const float r = radius;
    const float s = x * x + y * y;
    // Zero for an end point level with the start (y = 0), where rounding may leave it below 0.
    const float d = std::sqrt(std::max(0.0f, 16.0f * s * s * x * x - 16.0f * s * (s * s - 4.0f * r * r * y * y)));
    const float k = otherSide ? 1.0f : -1.0f;
    mCenter.x = (k * d + 4.0f * s * x) / (8.0f * s);
    // The bisector equation divides by y, so a level end point takes the height from the radius:
    // (10, 0) with radius 10 gives x = 5 and y about 8.66 or -8.66.
    if (y != 0.0f) {
        mCenter.y = (s - 2.0f * x * mCenter.x) / (2.0f * y);
    } else {
        mCenter.y = std::sqrt(std::max(0.0f, r * r - mCenter.x * mCenter.x));
        if (otherSide)
            mCenter.y = -mCenter.y;
    }
    mStartAngle = std::atan2(mCenter.y, -mCenter.x);
    // The angle between the radii to the start point and to the end point.
    const BrioVector2 toStart(-mCenter.x, -mCenter.y);
    const BrioVector2 toEnd(x - mCenter.x, y - mCenter.y);
    const float cosine = toStart.Dot(toEnd) / (toStart.Length() * toEnd.Length());
    // Rounding can push the cosine just past 1, where acos gives NaN. The sweep set here is
    // positive; the direction is in the sign of mAngularSpeed.
    mSweep = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    if (!shortArc)
        mSweep = kTwoPi - mSweep;
}

BrioVector2 CirclePath::GetPoint(float t) const
{
    const float angle = mAngularSpeed * t + mStartAngle;
    return BrioVector2(mRadius * std::cos(angle) + mCenter.x, mCenter.y - mRadius * std::sin(angle));
}

float CirclePath::GetDuration() const
{
    return std::fabs(mSweep / mAngularSpeed);
}

boost::shared_ptr<Path> CirclePath::ClonePath() const
{
    return boost::shared_ptr<Path>(new CirclePath(*this));
}

template <class Archive>
void CirclePath::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<Path>(*this);
    ar & mRadius;
    ar & mSweep;
    ar & mAngularSpeed;
    ar & mStartAngle;
    ar & mCenter;
}

template void CirclePath::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void CirclePath::serialize(BoundedIArchive&, const unsigned int);

// --- cBezierPath ---------------------------------------------------------------------------

int cBezierPath::AddPoint(const BrioVector2& point)
{
    mPoints.emplace_back(point.x, point.y, 0.0f);
    // The first segment needs four points and each later one three more: 4 to 6 points make 1
    // segment, 7 make 2.
    const auto complete = static_cast<std::int32_t>((mPoints.size() - 1) / 3);
    // Segment k runs through points 3k to 3k + 3.
    static const cMatrix4x4 kBasis = [] {
        cMatrix4x4 basis;
        // Each row weights the four control points for one power of f, from f cubed down to 1, the
        // order GetPoint uses. The matrix is symmetric, so its storage order does not matter.
        const float rows[16] = {-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0};
        std::copy(rows, rows + 16, basis.m);
        return basis;
    }();
    while (mSegmentCount < complete) {
        const std::size_t first = static_cast<std::size_t>(mSegmentCount) * 3;
        cMatrix4x4 controls;
        for (int row = 0; row < 4; ++row) {
            const BrioVector3& p = mPoints[first + static_cast<std::size_t>(row)];
            controls(row, 0) = p.x;
            controls(row, 1) = p.y;
            controls(row, 2) = p.z;
            controls(row, 3) = row == 3 ? 1.0f : 0.0f;
        }
        mSegments.push_back(kBasis * controls);
        ++mSegmentCount;
    }
    return mSegmentCount;
}

BrioVector2 cBezierPath::GetPoint(float t) const
{
    // The fraction is held between 0 and 0.999. A mTime of 0 gives NaN at t = 0, which the negated
    // test turns into 0, and infinity later, which becomes 0.999.
    float u = t / mTime;
    if (!(u >= 0.0f)) // below 0, or no number
        u = 0.0f;
    u = std::min(u, 0.999f);
    if (mSegmentCount <= 0)
        return BrioVector2();
    // The whole part picks the segment and the rest is the position in it: 2 segments at u = 0.75
    // give c = 1.5, k = 1 and f = 0.5.
    const float c = static_cast<float>(mSegmentCount) * u;
    const int k = std::min(static_cast<int>(c), mSegmentCount - 1);
    const float f = c - static_cast<float>(k);
    const cMatrix4x4& m = mSegments[static_cast<std::size_t>(k)];
    const float weights[4] = {f * f * f, f * f, f, 1.0f};
    BrioVector2 point = mOffset;
    for (int row = 0; row < 4; ++row) {
        point.x += weights[row] * m(row, 0);
        point.y += weights[row] * m(row, 1);
    }
    return point;
}

boost::shared_ptr<Path> cBezierPath::ClonePath() const
{
    return boost::shared_ptr<Path>(new cBezierPath(*this));
}

// The segment matrices are stored, not rebuilt.
template <class Archive>
void cBezierPath::save(Archive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<Path>(*this);
    ar << mPoints;
    ar << mSegments;
    ar << mColor;
    ar << mTime;
    ar << mSegmentCount;
    ar << mOffset;
}

template <class Archive>
void cBezierPath::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<Path>(*this);
    ar >> mPoints;
    ar >> mSegments;
    ar >> mColor;
    ar >> mTime;
    ar >> mSegmentCount;
    ar >> mOffset;
    // GetPoint indexes mSegments by mSegmentCount, so a larger count would read past the matrices.
    if (mSegmentCount < 0 || static_cast<std::size_t>(mSegmentCount) != mSegments.size())
        ar.Refuse("a Bezier path of " + std::to_string(mSegmentCount) + " segments with " +
                  std::to_string(mSegments.size()) + " matrices");
}

template <class Archive>
void cBezierPath::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

template void cBezierPath::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void cBezierPath::serialize(BoundedIArchive&, const unsigned int);

// --- PathWalker ----------------------------------------------------------------------------

PathWalker::PathWalker(const boost::shared_ptr<ClipBase>& clip)
{
    // With a null clip the target stays empty; mUpdate then still counts time and runs callbacks
    // but moves nothing.
    if (clip)
        mTarget = clip->GetTransformPtr();
}

PathWalker::PathWalker(boost::weak_ptr<TTransform> target) : mTarget(std::move(target))
{
}

void PathWalker::AddLinePath(const LinePath& path)
{
    // The clone carries the callbacks set so far; setting them on the original afterwards does not
    // reach the queued copy.
    mPaths.push_back(path.ClonePath());
}

void PathWalker::AddCirclePath(const CirclePath& path)
{
    mPaths.push_back(path.ClonePath());
}

void PathWalker::AddPath(const boost::shared_ptr<Path>& path)
{
    if (path)
        mPaths.push_back(path->ClonePath());
}

float PathWalker::GetTotalTime() const
{
    if (mLooping)
        return std::numeric_limits<float>::max();
    float total = 0.0f;
    for (const boost::shared_ptr<Path>& path : mPaths)
        total += path->GetDuration();
    return total;
}

boost::shared_ptr<TCommand> PathWalker::Start(const boost::shared_ptr<PathWalker>& walker,
                                              TCommandManager& manager, float delay)
{
    // Makes the first path ask its start callback too; mUpdate itself raises the flag only when a
    // path ends.
    walker->mStartPending = true;
    return manager.AddUpdateCommand(boost::bind(&PathWalker::mUpdate, walker, boost::placeholders::_1),
                                    walker->GetTotalTime(), delay);
}

// With paths of 1 and 2 seconds, 0.9 elapsed and a dt of 0.3, the elapsed time reaches 1.2: the
// first path is placed at its end, and the second is placed at t = 0.2 in the next round.
void PathWalker::mUpdate(float dt)
{
    // A finished path hands its leftover time to the next one in the same update. In a looping
    // queue, paths that end without using time (a duration of 0) are passed over at most once
    // per update, so a queue of nothing else cannot spin.
    std::size_t idlePaths = 0;
    while (!mPaths.empty()) {
        // This reference keeps the path alive if a callback removes it from the queue.
        const boost::shared_ptr<Path> path = mPaths.front();
        if (mStartPending) {
            const Path::Callback onStart = path->GetOnStart();
            // A refused start returns with mStartPending still set and no time added, so the next
            // update asks again.
            if (!onStart.empty() && !onStart())
                return;
            mStartPending = false;
        }
        const float duration = path->GetDuration();
        if (duration > mElapsed) {
            mElapsed += dt;
            if (const boost::shared_ptr<TTransform> target = mTarget.lock()) {
                const float t = mElapsed >= duration ? duration : mElapsed;
                const BrioVector2 position = mOrigin + path->GetPoint(t);
                target->Translate(position - mPosition);
                mPosition = position;
            }
        }
        // Negated so that a NaN duration also returns here instead of ending the path.
        if (!(duration <= mElapsed))
            return;
        const Path::Callback onEnd = path->GetOnEnd();
        if (!onEnd.empty())
            onEnd();
        mStartPending = true;
        const float left = mElapsed - duration;
        // Taking off a positive duration makes left smaller and resets the count. Two looping
        // paths of duration 0 count 1, then 2, which reaches the queue size and ends the update.
        idlePaths = left < mElapsed ? 0 : idlePaths + 1;
        mElapsed = left;
        // The next path's offsets count from the point really applied, which for a Bezier path is
        // just short of its last control point.
        mOrigin = mPosition;
        // The callback may have changed the queue.
        if (!mPaths.empty() && mPaths.front() == path) {
            mPaths.erase(mPaths.begin());
            if (mLooping)
                mPaths.push_back(path);
        }
        if (mLooping && idlePaths >= mPaths.size())
            return;
        // Keeps a later round from adding the same dt again to the time left in mElapsed.
        dt = 0.0f;
    }
}

template <class Archive>
void PathWalker::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & mPaths;
    ar & mOrigin;
    ar & mPosition;
    ar & mElapsed;
    ar & mTarget;
    ar & mLooping;
    ar & mStartPending;
    // Only the loading archive has Refuse, so the check must not be compiled for saving. mUpdate
    // and GetTotalTime dereference the entries without a test, and AddPath already skips empty
    // pointers.
    if constexpr (Archive::is_loading::value) {
        if (std::any_of(mPaths.begin(), mPaths.end(), [](const auto& path) { return !path; }))
            ar.Refuse("a path walker with an empty path");
    }
}

template void PathWalker::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void PathWalker::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
