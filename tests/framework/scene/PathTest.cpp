#include "ArchiveBytes.h"
#include "SceneTestSupport.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Path.h"
#include "framework/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace BrioTest {
namespace {

using Brio::BrioVector2;
using Brio::cBezierPath;
using Brio::CirclePath;
using Brio::LinePath;
using Brio::PathWalker;
using Brio::TTransform;

bool PassCondition()
{
    return true;
}

const Brio::nsFunctionInfo::FunctionInfoTable gPathTestFunctions("PathTest", {
    {"PassCondition", &PassCondition},
});

::testing::AssertionResult PathAt(const BrioVector2& point, float x, float y, float tolerance = 1e-4f)
{
    if (Near(point.x, x, tolerance) && Near(point.y, y, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << point.x << ", " << point.y << ") is not (" << x << ", "
                                         << y << ")";
}

TEST(PathTest, LinePaths)
{
    const LinePath byDuration(2.0f, 30.0f, 40.0f);
    EXPECT_FLOAT_EQ(byDuration.GetDuration(), 2.0f);
    EXPECT_TRUE(PathAt(byDuration.GetPoint(1.0f), 15.0f, 20.0f));

    const LinePath byVelocity(BrioVector2(0.0f, 5.0f), 20.0f);
    EXPECT_FLOAT_EQ(byVelocity.GetDuration(), 4.0f);

    // 0 degrees runs to the right, 90 upwards on the screen.
    EXPECT_TRUE(PathAt(LinePath::FromAngle(0.0f, 10.0f, 10.0f).GetPoint(1.0f), 10.0f, 0.0f));
    EXPECT_TRUE(PathAt(LinePath::FromAngle(90.0f, 10.0f, 10.0f).GetPoint(1.0f), 0.0f, -10.0f));

    // Paths are not clip contents that copy.
    EXPECT_EQ(byDuration.Clone(), nullptr);
}

TEST(PathTest, ArcGeometry)
{
    // Half a circle to (2, 0) around (1, 0).
    const CirclePath half(2.0f, 0.0f, 1.0f, 1.0f, false, true);
    EXPECT_TRUE(PathAt(half.GetCenter(), 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(half.GetSweep(), kPi);
    EXPECT_FLOAT_EQ(half.GetDuration(), kPi);
    EXPECT_TRUE(PathAt(half.GetPoint(0.0f), 0.0f, 0.0f));
    EXPECT_TRUE(PathAt(half.GetPoint(kPi / 2.0f), 1.0f, 1.0f));

    // Every combination of the two flags ends at the end point; the short arc is the shorter.
    struct End {
        float x, y;
    };
    for (const End end : {End{1, 1}, End{1, -1}, End{-1, 1}, End{-1, -1}, End{-1.5f, 0}, End{0, 1.5f},
                          End{0.3f, -1.9f}}) {
        for (const bool reverse : {false, true}) {
            float sweeps[2];
            for (const bool shortArc : {false, true}) {
                SCOPED_TRACE(std::to_string(end.x) + "," + std::to_string(end.y) + (reverse ? " reverse" : "") +
                             (shortArc ? " short" : " long"));
                const CirclePath arc(end.x, end.y, 1.0f, 2.0f, reverse, shortArc);
                EXPECT_TRUE(PathAt(arc.GetPoint(0.0f), 0.0f, 0.0f));
                EXPECT_TRUE(PathAt(arc.GetPoint(arc.GetDuration()), end.x, end.y, 1e-3f));
                const BrioVector2 middle = arc.GetPoint(arc.GetDuration() / 2.0f) - arc.GetCenter();
                EXPECT_NEAR(middle.Length(), 1.0f, 1e-4f);
                sweeps[shortArc] = arc.GetSweep();
                const CirclePath timed = CirclePath::FromDuration(3.0f, end.x, end.y, 1.0f, reverse, shortArc);
                EXPECT_NEAR(timed.GetDuration(), 3.0f, 1e-5f);
                EXPECT_TRUE(PathAt(timed.GetPoint(3.0f), end.x, end.y, 1e-3f));
            }
            EXPECT_LT(sweeps[1], sweeps[0]);
            EXPECT_NEAR(sweeps[0] + sweeps[1], 2.0f * kPi, 1e-4f);
        }
    }

    // An end point level with the start, at radii below the distance, as a gem flies home along
    // a floor: rounding once made the centre (and so the whole arc) not a number.
    for (const float x : {2.1f, 2.3f, -2.9f, 4.2f, 9.2f, 59.255f, 200.0f}) {
        for (const bool reverse : {false, true}) {
            SCOPED_TRACE(std::to_string(x) + (reverse ? " reverse" : ""));
            const float radius = 0.66f * std::fabs(x);
            const CirclePath level = CirclePath::FromDuration(0.5f, x, 0.0f, radius, reverse, true);
            EXPECT_NEAR(level.GetDuration(), 0.5f, 1e-4f);
            EXPECT_TRUE(PathAt(level.GetPoint(0.5f), x, 0.0f, 1e-3f * (std::fabs(x) > 1.0f ? std::fabs(x) : 1.0f)));
        }
    }

    // By angle: the angle points from the start to the centre; speed along the arc.
    const CirclePath quarter(10.0f, 90.0f, 90.0f, 5.0f);
    EXPECT_TRUE(PathAt(quarter.GetCenter(), 0.0f, -10.0f));
    EXPECT_FLOAT_EQ(quarter.GetDuration(), 10.0f * kPi / 2.0f / 5.0f);
    EXPECT_TRUE(PathAt(quarter.GetPoint(0.0f), 0.0f, 0.0f));
    EXPECT_TRUE(PathAt(quarter.GetPoint(quarter.GetDuration()), 10.0f, -10.0f, 1e-3f));
}

TEST(PathTest, BezierSegments)
{
    cBezierPath path;
    path.mTime = 2.0f;
    EXPECT_TRUE(PathAt(path.GetPoint(1.0f), 0.0f, 0.0f));
    const BrioVector2 points[] = {{0, 0}, {0, 30}, {30, 30}, {30, 0}, {30, -30}, {60, -30}, {60, 0}};
    const int segments[] = {0, 0, 0, 1, 1, 1, 2};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(path.AddPoint(points[i]), segments[i]);

    path.mOffset = BrioVector2(100.0f, 200.0f);
    EXPECT_TRUE(PathAt(path.GetPoint(0.0f), 100.0f, 200.0f));
    // Half the time is the shared middle point.
    EXPECT_TRUE(PathAt(path.GetPoint(1.0f), 130.0f, 200.0f));
    // A quarter is the middle of the first segment: (P0 + 3 P1 + 3 P2 + P3) / 8.
    EXPECT_TRUE(PathAt(path.GetPoint(0.5f), 115.0f, 222.5f));
    // The path stops just short of its last point, also beyond its time.
    const BrioVector2 end = path.GetPoint(5.0f);
    EXPECT_TRUE(PathAt(end, 160.0f, 200.0f, 0.5f));
    EXPECT_FALSE(PathAt(end, 160.0f, 200.0f, 1e-3f));
    EXPECT_TRUE(PathAt(path.GetPoint(-1.0f), 100.0f, 200.0f));

    // A copy carries everything.
    const boost::shared_ptr<Brio::Path> copy = path.ClonePath();
    EXPECT_TRUE(PathAt(copy->GetPoint(0.5f), 115.0f, 222.5f));
    std::unique_ptr<Brio::TClipContent> content(path.Clone());
    EXPECT_TRUE(PathAt(static_cast<cBezierPath&>(*content).GetPoint(1.0f), 130.0f, 200.0f));

    // Stored with its matrices and read back; a count that does not match them is refused.
    path.mTime = 1.2345f;
    const boost::shared_ptr<Brio::Path> saved = boost::make_shared<cBezierPath>(path);
    const std::string bytes = SaveToBytes(saved);
    boost::shared_ptr<Brio::Path> loaded;
    LoadFromBytes(bytes, loaded);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(PathAt(loaded->GetPoint(0.617250f), 130.0f, 200.0f));
    EXPECT_EQ(static_cast<cBezierPath&>(*loaded).GetSegmentCount(), 2);

    float time = 1.2345f;
    char timeBytes[4];
    std::memcpy(timeBytes, &time, 4);
    std::string damaged = bytes;
    const std::size_t at = damaged.find(std::string(timeBytes, 4));
    ASSERT_NE(at, std::string::npos);
    damaged[at + 4] = 9; // the segment count follows the time
    boost::shared_ptr<Brio::Path> refused;
    EXPECT_THROW(LoadFromBytes(damaged, refused), Brio::ArchiveLoadError);
}

TEST(PathTest, WalkerMovesAlongItsPaths)
{
    auto target = boost::make_shared<TTransform>();
    target->SetPosition(7.0f, 3.0f); // an offset the walk keeps
    auto walker = boost::make_shared<PathWalker>(target);
    walker->AddLinePath(LinePath(2.0f, 100.0f, 0.0f));
    Brio::TCommandManager manager;
    PathWalker::Start(walker, manager, 0.0f);
    for (int i = 1; i <= 4; ++i) {
        manager.Update(0.5f);
        EXPECT_TRUE(PathAt(target->GetPosition(), 7.0f + 25.0f * static_cast<float>(i), 3.0f)) << "step " << i;
    }
    EXPECT_EQ(walker->GetPathCount(), 0u);
    EXPECT_TRUE(manager.GetCommands().empty());

    // The time left over at the end of a path goes on in the next one, in the same update.
    auto target2 = boost::make_shared<TTransform>();
    PathWalker two(target2);
    two.AddLinePath(LinePath(1.0f, 10.0f, 0.0f));
    two.AddLinePath(LinePath(1.0f, 0.0f, 10.0f));
    two.mUpdate(0.75f);
    EXPECT_TRUE(PathAt(target2->GetPosition(), 7.5f, 0.0f));
    two.mUpdate(0.75f);
    EXPECT_TRUE(PathAt(target2->GetPosition(), 10.0f, 5.0f));
    EXPECT_EQ(two.GetPathCount(), 1u);
    EXPECT_FLOAT_EQ(two.GetTotalTime(), 1.0f);
}

TEST(PathTest, WalkerConditionsLoopingAndLostTargets)
{
    auto target = boost::make_shared<TTransform>();
    auto walker = boost::make_shared<PathWalker>(target);
    bool open = false;
    int ends = 0;
    LinePath first(1.0f, 10.0f, 0.0f);
    first.SetOnStart([&] { return open; });
    first.SetOnEnd([&] { ++ends; return false; });
    walker->AddLinePath(first);
    walker->AddCirclePath(CirclePath(0.0f, 20.0f, 10.0f, 10.0f, false, true));
    walker->SetLooping(true);
    EXPECT_EQ(walker->GetTotalTime(), std::numeric_limits<float>::max());

    // The walker waits, without time passing for it, until its condition holds.
    Brio::TCommandManager manager;
    PathWalker::Start(walker, manager, 0.0f);
    manager.Update(0.5f);
    manager.Update(0.5f);
    EXPECT_TRUE(PathAt(target->GetPosition(), 0.0f, 0.0f));
    open = true;
    manager.Update(0.5f);
    EXPECT_TRUE(PathAt(target->GetPosition(), 5.0f, 0.0f));
    manager.Update(0.5f);
    EXPECT_EQ(ends, 1);
    // Looping: the half circle, then the line again from where the circle ended.
    manager.Update(kPi);
    EXPECT_TRUE(PathAt(target->GetPosition(), 10.0f, 20.0f, 1e-3f));
    manager.Update(1.0f);
    EXPECT_TRUE(PathAt(target->GetPosition(), 20.0f, 20.0f, 1e-3f));
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(walker->GetPathCount(), 2u);

    // Without its target the walker keeps time and switches paths, moving nothing.
    target.reset();
    manager.Update(kPi + 1.5f);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(manager.GetCommands().size(), 1u);
}

TEST(PathTest, PathsOfNoDurationDoNotStallTheWalker)
{
    auto target = boost::make_shared<TTransform>();
    int ends = 0;
    auto countEnd = [&] { ++ends; return true; };

    // A looping walker of paths that all last 0 passes each once per update, then stops.
    PathWalker idle(target);
    for (int i = 0; i < 3; ++i) {
        CirclePath still(5.0f, 0.0f, 0.0f, 1.0f);
        still.SetOnEnd(countEnd);
        idle.AddCirclePath(still);
    }
    idle.SetLooping(true);
    idle.mUpdate(0.1f);
    EXPECT_EQ(ends, 3);
    idle.mUpdate(0.1f);
    EXPECT_EQ(ends, 6);
    EXPECT_EQ(idle.GetPathCount(), 3u);

    // One that is not looping passes over them into the next path in the same update.
    PathWalker once(target);
    once.AddCirclePath(CirclePath(5.0f, 0.0f, 0.0f, 1.0f));
    once.AddLinePath(LinePath(1.0f, 8.0f, 0.0f));
    once.mUpdate(0.5f);
    EXPECT_TRUE(PathAt(target->GetPosition(), 0.0f, 0.0f));
    once.mUpdate(0.5f);
    EXPECT_TRUE(PathAt(target->GetPosition(), 4.0f, 0.0f));

    // A looping queue with a path that takes time still walks it.
    PathWalker mixed(target);
    mixed.AddCirclePath(CirclePath(5.0f, 0.0f, 0.0f, 1.0f));
    mixed.AddLinePath(LinePath(1.0f, 0.0f, 8.0f));
    mixed.SetLooping(true);
    mixed.mUpdate(0.25f);
    mixed.mUpdate(0.25f);
    EXPECT_TRUE(PathAt(target->GetPosition(), 4.0f, 2.0f));
}

TEST(PathTest, WalkerCopiesItsPathsAndFollowsAClip)
{
    const Brio::ClipPtr clip = Brio::Clip::Create("walker");
    auto walker = boost::make_shared<PathWalker>(clip);
    const auto line = boost::make_shared<LinePath>(1.0f, 10.0f, 0.0f);
    walker->AddPath(line);
    walker->AddPath(nullptr);
    EXPECT_EQ(walker->GetPathCount(), 1u);
    line->SetOnStart([] { return false; }); // not the walker's copy
    Brio::TCommandManager manager;
    PathWalker::Start(walker, manager, 0.0f);
    manager.Update(0.5f);
    EXPECT_TRUE(PathAt(clip->GetPosition(), 5.0f, 0.0f));
}

TEST(PathTest, WalkerArchiveKeepsItsState)
{
    Brio::StoredPtrLoadScope records;
    auto target = boost::make_shared<TTransform>();
    auto walker = boost::make_shared<PathWalker>(target);
    LinePath line(1.0f, 10.0f, 0.0f);
    line.SetOnStart(boost::bind(&PassCondition));
    walker->AddLinePath(line);
    auto bezier = boost::make_shared<cBezierPath>();
    for (const BrioVector2& p : {BrioVector2(0, 0), BrioVector2(10, 10), BrioVector2(20, 10), BrioVector2(30, 0)})
        bezier->AddPoint(p);
    walker->AddPath(bezier);
    walker->AddCirclePath(CirclePath(0.0f, 4.0f, 2.0f, 3.0f, true, false));
    walker->mUpdate(0.25f);

    const std::string bytes = SaveToBytes(walker, target);
    boost::shared_ptr<PathWalker> loaded;
    boost::shared_ptr<TTransform> loadedTarget;
    LoadFromBytes(bytes, loaded, loadedTarget);
    EXPECT_EQ(loaded->GetPathCount(), 3u);
    EXPECT_EQ(SaveToBytes(loaded, loadedTarget), bytes);
    for (int i = 0; i < 30; ++i) {
        walker->mUpdate(0.2f);
        loaded->mUpdate(0.2f);
        EXPECT_EQ(loadedTarget->GetPosition(), target->GetPosition()) << "update " << i;
    }
    EXPECT_EQ(loaded->GetPathCount(), 0u);
}

} // namespace
} // namespace BrioTest
