#pragma once

// Motion paths and the walker that moves a transform along a queue of them.
//
// A path gives, for a time t since its start, an offset from its start point, and knows its
// duration. Coordinates follow the screen (y down); circle angles run counter-clockwise as seen
// on the screen: the point at angle a on a circle of radius r around (cx, cy) is
// (cx + r cos a, cy - r sin a).
//
// The walker only applies differences of positions, so the target keeps any offset it had and
// other movements of the same transform add up with the walk. It runs as a timed command whose
// update is the registered "PathWalker::mUpdate", so a walk in progress is saved and resumed.

#include "framework/graphics/BrioMath.h"
#include "framework/scene/ClipContent.h"

#include <cstdint>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

class ClipBase;
class TCommand;
class TCommandManager;
class TTransform;

class Path : public TRenderable {
public:
    using Callback = boost::function<bool()>;

    // Paths are not copied as clip contents (a Bezier path is).
    TClipContent* Clone() const override { return nullptr; }

    // The offset from the start point at t seconds.
    virtual BrioVector2 GetPoint(float t) const = 0;
    virtual float GetDuration() const = 0;
    virtual boost::shared_ptr<Path> ClonePath() const = 0;
    // Asked by a walker before it starts this path; false makes it wait.
    virtual void SetOnStart(Callback callback) { mOnStart = std::move(callback); }
    virtual Callback GetOnStart() const { return mOnStart; }
    // Called by a walker when it has finished this path; the result is ignored.
    virtual void SetOnEnd(Callback callback) { mOnEnd = std::move(callback); }
    virtual Callback GetOnEnd() const { return mOnEnd; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    Callback mOnStart;
    Callback mOnEnd;
};

// A straight line at constant velocity.
class LinePath : public Path {
public:
    LinePath() = default;
    // A displacement covered in duration seconds.
    LinePath(float duration, float dx, float dy);
    LinePath(const BrioVector2& velocity, float length);
    // Degrees counted counter-clockwise on the screen (0 to the right, 90 upwards).
    static LinePath FromAngle(float degrees, float speed, float length);

    BrioVector2 GetPoint(float t) const override;
    float GetDuration() const override;
    boost::shared_ptr<Path> ClonePath() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    BrioVector2 mVelocity;
    float mLength = 0.0f;
};

// A circular arc at constant angular speed (radians per second; negative runs the other way).
class CirclePath : public Path {
public:
    CirclePath() = default;
    // The angle in degrees gives the direction from the start point to the centre; the
    // sweep is in degrees, the speed in units per second along the arc.
    CirclePath(float radius, float angle, float sweep, float speed);
    // The arc through the start point and the end point (x, y), at speed units per second.
    // The end point must differ from the start and lie no farther than twice the radius.
    CirclePath(float x, float y, float radius, float speed, bool reverse, bool shortArc);
    // The same arc, covered in duration seconds.
    static CirclePath FromDuration(float duration, float x, float y, float radius, bool reverse,
                                   bool shortArc);

    BrioVector2 GetPoint(float t) const override;
    float GetDuration() const override;
    boost::shared_ptr<Path> ClonePath() const override;

    float GetSweep() const { return mSweep; }
    float GetStartAngle() const { return mStartAngle; }
    const BrioVector2& GetCenter() const { return mCenter; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    // Radius, centre, start angle and sweep of the arc to (x, y).
    void SetArc(float x, float y, float radius, bool reverse, bool shortArc);

    float mRadius = 0.0f;
    float mSweep = 0.0f;        // radians
    float mAngularSpeed = 0.0f; // radians per second
    float mStartAngle = 0.0f;   // radians
    BrioVector2 mCenter;        // relative to the start point
};

// A chain of cubic Bezier segments, each taking the same share of the time; consecutive
// segments share their end points. The path stops just short of its last control point.
class cBezierPath : public Path {
public:
    cBezierPath() = default;

    TClipContent* Clone() const override { return new cBezierPath(*this); }
    BrioVector2 GetPoint(float t) const override;
    float GetDuration() const override { return mTime; }
    boost::shared_ptr<Path> ClonePath() const override;

    // Appends a control point; returns the number of complete segments.
    int AddPoint(const BrioVector2& point);
    int GetSegmentCount() const { return mSegmentCount; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // Set directly by the scene reader.
    std::int32_t mColor = -1; // packed colour, kept with the path
    float mTime = 1.0f;       // seconds for the whole path
    BrioVector2 mOffset;      // added to every point

private:
    std::vector<BrioVector3> mPoints;
    std::vector<cMatrix4x4> mSegments; // basis x control points, one per segment
    std::int32_t mSegmentCount = 0;
};

class PathWalker {
public:
    PathWalker() = default;
    // Walks the clip's own transform.
    explicit PathWalker(const boost::shared_ptr<ClipBase>& clip);
    explicit PathWalker(boost::weak_ptr<TTransform> target);
    virtual ~PathWalker() = default;

    // Paths are copied, so one path can feed several walkers.
    void AddLinePath(const LinePath& path);
    void AddCirclePath(const CirclePath& path);
    // Nothing for an empty pointer.
    void AddPath(const boost::shared_ptr<Path>& path);
    // A looping walker moves each finished path to the back of its queue.
    void SetLooping(bool looping) { mLooping = looping; }
    // The largest float when looping, else the sum of the durations.
    float GetTotalTime() const;
    std::size_t GetPathCount() const { return mPaths.size(); }

    // Adds the walk to the manager as an update command lasting the total time.
    static boost::shared_ptr<TCommand> Start(const boost::shared_ptr<PathWalker>& walker,
                                             TCommandManager& manager, float delay);

    void mUpdate(float dt);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::vector<boost::shared_ptr<Path>> mPaths; // the front one is walked
    BrioVector2 mOrigin;   // where the current path started
    BrioVector2 mPosition; // the last point applied
    float mElapsed = 0.0f; // seconds on the current path
    boost::weak_ptr<TTransform> mTarget;
    bool mLooping = false;
    bool mStartPending = false; // the current path's start condition has not passed yet
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::Path)
BOOST_CLASS_EXPORT_KEY2(Brio::LinePath, "LinePath")
BOOST_CLASS_EXPORT_KEY2(Brio::CirclePath, "CirclePath")
BOOST_CLASS_EXPORT_KEY2(Brio::cBezierPath, "cBezierPath")
BOOST_CLASS_EXPORT_KEY2(Brio::PathWalker, "PathWalker")
