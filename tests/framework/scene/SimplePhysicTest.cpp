/*
 * Checks TSimplePhysic bodies against positions and speeds worked out by hand, for falling,
 * bouncing, stopping, side walls, placing and stepping by a command manager. A body starts at the
 * position of its transform or clip; each Update applies gravity, holds the body against the floor
 * and walls, reports contacts through callbacks and writes the new position back. Floor, gravity
 * and wall lines are static and shared between bodies, so the fixture sets its own floor and
 * gravity and puts everything back afterwards. Tests that need another start place the transform
 * before they make the body.
 */
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/SimplePhysic.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace BrioTest {
namespace {

using Brio::BrioVector2;
using Brio::TSimplePhysic;

// Without an application the screen is 1024 x 768: a vertical speed v moves 38.4 v pixels a
// second, a horizontal one 12.8 v. With gravity 10 and steps of 0.1 s, each step adds 1 to the
// vertical speed and moves by 3.84 vy + 1.92 pixels.
class SimplePhysicTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the transform already exists when it
    // is placed. The wall lines are not set here: the wall tests count on 0 and 768.
    SimplePhysicTest()
    {
        TSimplePhysic::SetFloorY(300.0f);
        TSimplePhysic::SetGravity(10.0f);
        transform->SetPosition(100.0f, 200.0f);
    }
    ~SimplePhysicTest() override
    {
        // Static values outlive the test, so without this a floor at 300 and a gravity of 10 would
        // carry over into whichever test runs next in the same process.
        TSimplePhysic::SetFloorY(682.0f);
        TSimplePhysic::SetGravity(9.8f);
        TSimplePhysic::sLeftWallX = 0.0f;
        TSimplePhysic::sRightWallX = 768.0f;
    }

    // A 40 x 20 body: half sizes 20 and 10, resting on the floor at y = 290.
    TSimplePhysic MakeBody() { return TSimplePhysic(40.0f, 20.0f, transform); }

    ScopedTestSystem system;
    boost::shared_ptr<Brio::TTransform> transform = boost::make_shared<Brio::TTransform>();
};

TEST_F(SimplePhysicTest, ADroppedBodyBouncesAndComesToRest)
{
    TSimplePhysic body = MakeBody();
    std::vector<int> bounces;
    std::vector<float> impactSpeeds;
    int stops = 0;
    // The speed has to be read inside the callback. Once Update returns, the body already has its
    // rebound speed: the first impact is at 7, but the velocity afterwards is -3.13.
    body.AddBounceCallback([&](TSimplePhysic* b, Brio::TCollisionType type) {
        bounces.push_back(static_cast<int>(type));
        impactSpeeds.push_back(b->GetVelocity().y);
    });
    body.AddStopCallback([&] { ++stops; });

    // Only selected steps are listed. The step counter runs on from row to row, so the rows must
    // stay in ascending order.
    struct Step {
        int step;
        float y;
        float vy;
    };
    // Worked by hand from the step rule; bounces keep sqrt(0.2) = 0.4472136 of the speed.
    const Step expected[] = {
        {1, 201.92f, 1.0f},        {2, 207.68f, 2.0f},        {6, 269.12f, 6.0f},
        {7, 290.0f, -3.1304952f},  // 294.08 reached the floor: 7 x -0.4472136
        {8, 279.89890f, -2.1304952f}, {10, 271.21667f, -0.1304952f},
        {14, 290.0f, -1.7305002f}, // the second bounce, at 3.8695048
        {18, 290.0f, -1.0149483f},
    };
    int step = 0;
    for (const Step& e : expected) {
        while (step < e.step) {
            body.Update(0.1f);
            ++step;
        }
        EXPECT_NEAR(body.GetPosition().y, e.y, 1e-3f) << "step " << e.step;
        EXPECT_NEAR(body.GetVelocity().y, e.vy, 1e-4f) << "step " << e.step;
        EXPECT_NEAR(transform->GetAbsolutePosition().y, e.y, 1e-3f) << "step " << e.step;
        EXPECT_FALSE(body.IsStopped()) << "step " << e.step;
    }
    EXPECT_NEAR(impactSpeeds.at(0), 7.0f, 1e-5f) << "callbacks see the speed of the impact";

    while (!body.IsStopped() && step < 100) {
        body.Update(0.1f);
        ++step;
    }
    // The bounces come at steps 7, 14, 18, 21, 23 and 24. The fifth leaves 0.4974 upwards, which
    // lifts the body 1.910 pixels while gravity takes 1.92, so step 24 is on the floor again.
    EXPECT_EQ(step, 24) << "the sixth bounce leaves too little speed to rise";
    EXPECT_EQ(bounces, (std::vector<int>(6, Brio::COLLISION_FLOOR)));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(transform->GetAbsolutePosition(), BrioVector2(100.0f, 290.0f));

    // Stopped: steps change nothing until it is woken.
    body.Update(0.1f);
    EXPECT_EQ(body.GetPosition(), BrioVector2(100.0f, 290.0f));
    // Setting a velocity is enough to wake a stopped body; the next step then ends at 284.24.
    body.SetVelocity(0.0f, -2.0f);
    EXPECT_FALSE(body.IsStopped());
    body.Update(0.1f);
    EXPECT_NEAR(body.GetPosition().y, 290.0f - 7.68f + 1.92f, 1e-3f);
}

TEST_F(SimplePhysicTest, ABodyRestingOnTheFloorStopsAtItsNextStep)
{
    transform->SetPosition(100.0f, 290.0f);
    TSimplePhysic body = MakeBody();
    int stops = 0;
    body.AddStopCallback([&] { ++stops; });
    // The step adds 0.2 to the speed and moves 0.0768 pixels into the floor; the bounce leaves
    // 0.0894. The stop is reported within the same step.
    body.Update(0.02f); // a frame's worth of gravity, mostly lost in the bounce
    EXPECT_TRUE(body.IsStopped());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(body.GetPosition(), BrioVector2(100.0f, 290.0f));
}

TEST_F(SimplePhysicTest, WallsTurnTheBodyBack)
{
    struct Case {
        float x;
        float vx;
        bool walls;
        float x1;                     // after one step of 0.1 s: 1.28 pixels per unit of speed
        std::vector<int> bounces;
        float vx1;
    };
    // The centre can go no nearer to a wall than the half width of 20, so it stays between 20 and
    // 748. At y = 100 the floor is out of reach, and a bounce can only come from a wall.
    const Case cases[] = {
        {700.0f, 1.0f, true, 701.28f, {}, 1.0f},
        {747.0f, 1.0f, true, 748.0f, {Brio::COLLISION_RIGHT_WALL}, -1.0f}, // 768.28 past the wall
        {747.0f, 1.0f, false, 748.28f, {}, 1.0f},
        {21.0f, -1.0f, true, 20.0f, {Brio::COLLISION_LEFT_WALL}, 1.0f},
        {21.0f, -1.0f, false, 19.72f, {}, -1.0f},
    };
    for (const Case& c : cases) {
        transform->SetPosition(c.x, 100.0f);
        TSimplePhysic body = MakeBody();
        body.SetSideWalls(c.walls);
        body.SetVelocity(c.vx, 0.0f);
        std::vector<int> bounces;
        body.AddBounceCallback([&](TSimplePhysic*, Brio::TCollisionType type) { bounces.push_back(type); });
        body.Update(0.1f);
        EXPECT_NEAR(body.GetPosition().x, c.x1, 1e-3f) << c.x << " " << c.vx << " " << c.walls;
        // A wall reverses the horizontal speed without loss, unlike the floor, so the comparison
        // can be exact.
        EXPECT_EQ(body.GetVelocity().x, c.vx1) << c.x << " " << c.vx << " " << c.walls;
        EXPECT_EQ(bounces, c.bounces) << c.x << " " << c.vx << " " << c.walls;
    }
}

TEST_F(SimplePhysicTest, PlacingKeepsTheCentreBetweenWallsAndAboveTheFloor)
{
    TSimplePhysic body = MakeBody();
    body.Stop();
    // Placing limits the centre itself to the wall lines and the floor and ignores the half sizes.
    // The next step brings in the edges, moving 768 to 748 and 300 to 290, with the floor reported
    // before the wall.
    body.SetPosition(800.0f, 400.0f);
    EXPECT_FALSE(body.IsStopped());
    EXPECT_EQ(body.GetPosition(), BrioVector2(768.0f, 300.0f)) << "on the wall line and the floor";
    EXPECT_EQ(transform->GetAbsolutePosition(), BrioVector2(768.0f, 300.0f));
    std::vector<int> bounces;
    body.AddBounceCallback([&](TSimplePhysic*, Brio::TCollisionType type) { bounces.push_back(type); });
    body.Update(0.1f);
    EXPECT_EQ(body.GetPosition(), BrioVector2(748.0f, 290.0f));
    EXPECT_EQ(bounces, (std::vector<int>{Brio::COLLISION_FLOOR, Brio::COLLISION_RIGHT_WALL}));

    body.SetPositionVec(BrioVector2(-5.0f, 10.0f));
    EXPECT_EQ(body.GetPosition(), BrioVector2(0.0f, 10.0f));

    struct Case {
        float x, y;
        const char* rect;
    };
    // Corners are cut towards zero, not rounded down: 100.7 - 20 = 80.7 gives 80, and 2.5 - 20 =
    // -17.5 gives -17.
    const Case rects[] = {{100.7f, 50.0f, "80,40 40x20"}, {2.5f, 5.0f, "-17,-5 40x20"}};
    for (const Case& c : rects) {
        body.SetPosition(c.x, c.y);
        const Brio::Rect r = body.GetRect();
        EXPECT_EQ(std::to_string(r.mX) + "," + std::to_string(r.mY) + " " + std::to_string(r.mWidth) + "x" +
                      std::to_string(r.mHeight),
                  c.rect);
    }
}

TEST_F(SimplePhysicTest, AClipBodyMovesTheClip)
{
    const Brio::ClipPtr parent = Brio::Clip::Create("parent");
    parent->SetPosition(100.0f, 0.0f);
    const Brio::ClipPtr child = parent->CreateChild(nullptr, "child");
    child->SetPosition(10.0f, 20.0f);
    // The body works in absolute coordinates: the parent's 100 plus the child's 10 gives 110.
    // Moving it to 200 therefore leaves the child at 100 within its parent.
    TSimplePhysic body(40.0f, 20.0f, boost::dynamic_pointer_cast<Brio::Clip>(child));
    EXPECT_EQ(body.GetPosition(), BrioVector2(110.0f, 20.0f));
    body.SetPosition(200.0f, 50.0f);
    EXPECT_EQ(child->GetAbsolutePosition(), BrioVector2(200.0f, 50.0f));
    EXPECT_EQ(child->GetPosition(), BrioVector2(100.0f, 50.0f));
    EXPECT_EQ(TSimplePhysic::GetGravity(), 10.0f);
}

TEST_F(SimplePhysicTest, StartedBodiesStepWithTheCommandManager)
{
    Brio::TCommandManager commands;
    auto body = boost::make_shared<TSimplePhysic>(40.0f, 20.0f, transform);
    const boost::weak_ptr<TSimplePhysic> watch = body;
    TSimplePhysic::Start(body, commands, 0.25f);
    // Only the command holds the body from here on, so the weak pointer shows when the command
    // lets go.
    body.reset();
    for (int i = 0; i < 4; ++i)
        commands.Update(0.1f);
    // Steps of 0.1, 0.1 and the last 0.05 s: 1.92, 5.76, then 38.4 x (0.05 x 2 + 0.05 x 0.5 x 0.5).
    EXPECT_NEAR(transform->GetAbsolutePosition().y, 212.0f, 1e-3f);
    EXPECT_TRUE(watch.expired()) << "the finished command let the body go";

    auto endless = boost::make_shared<TSimplePhysic>(40.0f, 20.0f, transform);
    // A duration of 0 sets no end. Even after the body has come to rest the command keeps its
    // reference, until Clear drops it.
    TSimplePhysic::Start(endless, commands, 0.0f);
    for (int i = 0; i < 50; ++i)
        commands.Update(0.1f);
    EXPECT_TRUE(endless->IsStopped());
    EXPECT_EQ(endless.use_count(), 2) << "still held by its command";
    commands.Clear();
    EXPECT_EQ(endless.use_count(), 1);
}

} // namespace
} // namespace BrioTest
