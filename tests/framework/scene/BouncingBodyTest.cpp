/*
 * Drives a rectangular body through falls, bounces, clamped setters and timed runs, and compares
 * the outcome with worked numbers. Gravity, walls and floor are static settings shared by the
 * bodies, so the fixture sets the floor before a test and writes fixed values back afterwards. A
 * body moves a transform node that the fixture keeps, which lets a test read the result from
 * either side. Steps reach the body directly through Update or by way of a command manager that
 * Run hands it to.
 */
#include "framework/scene/BouncingBody.h"
#include "framework/scene/Transform.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

namespace BrioTest {
namespace {

using Brio::BouncingBody;
using Brio::BrioVector2;

// Without an application the screen is 1024 x 768: a horizontal speed of 1 moves 12.8 pixels a
// second, a vertical one 38.4. Every body here is 40 x 20 (half sizes 20 and 10) over a floor
// at 300, so a body rests with its centre at y = 290.
class BouncingBodyTest : public ::testing::Test {
protected:
    BouncingBodyTest() { BouncingBody::SetFloorY(300.0f); }
    ~BouncingBodyTest() override
    {
        // These settings outlive the test: a right wall left at 500 would turn back the bodies of
        // whichever test runs next.
        BouncingBody::SetFloorY(682.0f);
        BouncingBody::SetGravity(9.8f);
        BouncingBody::SetLeftWall(0.0f);
        BouncingBody::SetRightWall(768.0f);
    }

    boost::shared_ptr<BouncingBody> MakeBody(float x, float y)
    {
        // The node is placed before the body is built, since the body starts where its node
        // stands. Bodies made in one test share this node.
        transform->SetPosition(x, y);
        return boost::make_shared<BouncingBody>(40.0f, 20.0f, transform);
    }

    ScopedTestSystem system;
    boost::shared_ptr<Brio::TTransform> transform = boost::make_shared<Brio::TTransform>();
};

TEST_F(BouncingBodyTest, FixedStepsFallBounceOffFloorAndWallsAndStop)
{
    EXPECT_EQ(BouncingBody::GetLeftWall(), 0.0f);
    EXPECT_EQ(BouncingBody::GetRightWall(), 768.0f) << "the right wall until one is set";

    struct Case {
        const char* what;
        float gravity;
        float rightWall;
        bool sideWalls;
        BrioVector2 start, velocity;
        float step;
        int steps;
        BrioVector2 end, endVelocity;
        std::vector<int> kinds;
        bool stopped;
    };
    // A floor bounce keeps a fifth of the energy, which goes with the square of the speed, so both
    // speeds shrink by the root of 0.2. Side walls take nothing: they reverse vx at full size.
    const float k = 0.4472136f; // sqrt(0.2)
    // The last row drops the body 90 pixels. It lands on steps 7, 14, 18, 21, 23 and 24, hence six
    // reports. The fifth rebound leaves at 0.497, an energy of 0.124, and the body goes on; the
    // sixth leaves at 0.2248, an energy of 0.025, which is below 0.05, and the body stops.
    const Case cases[] = {
        // 281.92, 287.68, then 297.28 lands: the speed 3 comes back as -3k, vx 1 as k.
        {"fall and floor bounce", 10.0f, 768.0f, true, {100.0f, 280.0f}, {1.0f, 0.0f}, 0.1f, 3,
         {103.84f, 290.0f}, {k, -3.0f * k}, {Brio::COLLISION_FLOOR}, false},
        {"left wall", 0.0f, 768.0f, true, {21.0f, 100.0f}, {-1.0f, 0.0f}, 0.1f, 1,
         {20.0f, 100.0f}, {1.0f, 0.0f}, {Brio::COLLISION_LEFT_WALL}, false},
        {"right wall of 768", 0.0f, 768.0f, true, {747.0f, 100.0f}, {1.0f, 0.0f}, 0.1f, 1,
         {748.0f, 100.0f}, {-1.0f, 0.0f}, {Brio::COLLISION_RIGHT_WALL}, false},
        {"right wall set to 500", 0.0f, 500.0f, true, {479.0f, 100.0f}, {1.0f, 0.0f}, 0.1f, 1,
         {480.0f, 100.0f}, {-1.0f, 0.0f}, {Brio::COLLISION_RIGHT_WALL}, false},
        {"no side walls", 0.0f, 768.0f, false, {747.0f, 100.0f}, {1.0f, 0.0f}, 0.1f, 1,
         {748.28f, 100.0f}, {1.0f, 0.0f}, {}, false},
        // The floor is tested first, then the walls, in one step.
        {"floor, then right wall", 10.0f, 768.0f, true, {747.0f, 289.0f}, {1.0f, 0.0f}, 0.1f, 1,
         {748.0f, 290.0f}, {-k, -k}, {Brio::COLLISION_FLOOR, Brio::COLLISION_RIGHT_WALL}, false},
        // A frame of gravity on a resting body: the bounce leaves 0.004 of energy, below 0.05.
        {"resting body stops", 10.0f, 768.0f, true, {100.0f, 290.0f}, {0.0f, 0.0f}, 0.02f, 1,
         {100.0f, 290.0f}, {0.0f, -0.2f * k}, {Brio::COLLISION_FLOOR}, true},
        {"dropped body comes to rest", 10.0f, 768.0f, true, {100.0f, 200.0f}, {0.0f, 0.0f}, 0.1f, 24,
         {100.0f, 290.0f}, {0.0f, -0.2248f}, std::vector<int>(6, Brio::COLLISION_FLOOR), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BouncingBody::SetGravity(c.gravity);
        BouncingBody::SetRightWall(c.rightWall);
        const boost::shared_ptr<BouncingBody> body = MakeBody(c.start.x, c.start.y);
        body->SetSideWalls(c.sideWalls);
        body->SetVelocityVec(c.velocity);
        std::vector<int> kinds;
        int stops = 0;
        body->AddBounceCallback([&](BouncingBody* b, Brio::TCollisionType kind) {
            EXPECT_EQ(b, body.get());
            kinds.push_back(kind);
        });
        body->AddStopCallback([&] { ++stops; });
        for (int i = 0; i < c.steps; ++i)
            body->Update(c.step);
        EXPECT_NEAR(body->GetPosition().x, c.end.x, 1e-3f);
        EXPECT_NEAR(body->GetPosition().y, c.end.y, 1e-3f);
        EXPECT_NEAR(body->GetVelocity().x, c.endVelocity.x, 1e-4f);
        EXPECT_NEAR(body->GetVelocity().y, c.endVelocity.y, 1e-3f);
        EXPECT_EQ(transform->GetAbsolutePosition(), body->GetPosition()) << "the node follows";
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(body->IsStopped(), c.stopped);
        EXPECT_EQ(stops, c.stopped ? 1 : 0);
    }
}

TEST_F(BouncingBodyTest, SettersClampToTheWallsAndFloorAndWakeTheBody)
{
    const boost::shared_ptr<BouncingBody> body = MakeBody(100.0f, 100.0f);
    struct Case {
        float left, right;
        BrioVector2 asked, placed;
    };
    // The limits apply to the centre here, not to the edges: 800 becomes 768, although a step
    // would hold a body 40 wide at 748. The last row stays at -40, as nothing limits the top.
    const Case cases[] = {
        {0.0f, 768.0f, {800.0f, 400.0f}, {768.0f, 300.0f}},
        {0.0f, 500.0f, {800.0f, 100.0f}, {500.0f, 100.0f}},
        {0.0f, 768.0f, {-5.0f, 10.0f}, {0.0f, 10.0f}},
        {50.0f, 768.0f, {-5.0f, 10.0f}, {50.0f, 10.0f}},
        {0.0f, 768.0f, {300.0f, -40.0f}, {300.0f, -40.0f}},
    };
    for (const Case& c : cases) {
        BouncingBody::SetLeftWall(c.left);
        BouncingBody::SetRightWall(c.right);
        body->Stop();
        body->SetPositionVec(c.asked);
        EXPECT_EQ(body->GetPosition(), c.placed) << c.asked.x << "," << c.asked.y;
        EXPECT_EQ(transform->GetAbsolutePosition(), c.placed);
        EXPECT_FALSE(body->IsStopped());
    }
    body->Stop();
    body->SetVelocity(2.0f, -1.0f);
    EXPECT_FALSE(body->IsStopped());
    EXPECT_EQ(body->GetVelocity(), BrioVector2(2.0f, -1.0f));

    body->SetPosition(100.7f, 50.0f);
    const Brio::Rect r = body->GetRect();
    // The left edge is 100.7 - 20 = 80.7 and comes out as 80, so the fraction is cut off, not
    // rounded.
    EXPECT_EQ(std::to_string(r.mX) + "," + std::to_string(r.mY) + " " + std::to_string(r.mWidth) + "x" +
                  std::to_string(r.mHeight),
              "80,40 40x20");
}

TEST_F(BouncingBodyTest, RunStepsTheBodyForItsDurationOrUntilItsCommandGoes)
{
    BouncingBody::SetGravity(10.0f);
    Brio::TCommandManager commands;
    boost::shared_ptr<BouncingBody> body = MakeBody(100.0f, 200.0f);
    const boost::weak_ptr<BouncingBody> watch = body;
    EXPECT_TRUE(BouncingBody::Run(body, commands, 0.25f));
    // With this reference gone the command holds the last one, so the body lives just as long as
    // its run.
    body.reset();
    for (int i = 0; i < 4; ++i)
        commands.Update(0.1f);
    // Steps of 0.1, 0.1 and the last 0.05 s: 1.92, 5.76, then 38.4 x (0.05 x 2 + 0.05 x 0.05 x 5).
    EXPECT_NEAR(transform->GetAbsolutePosition().y, 212.0f, 1e-3f);
    EXPECT_TRUE(watch.expired()) << "the finished command let the body go";

    const boost::shared_ptr<BouncingBody> endless = MakeBody(100.0f, 200.0f);
    // A duration of 0 asks for a run without an end, which lasts until its command is removed.
    const Brio::TCommandManager::CommandPtr command = BouncingBody::Run(endless, commands, 0.0f);
    ASSERT_TRUE(command);
    commands.Update(0.1f);
    EXPECT_NEAR(endless->GetPosition().y, 201.92f, 1e-3f);
    commands.RemoveCommand(command);
    commands.Update(0.1f);
    // The place is read one update after the removal, so the check leaves open whether that update
    // still moved the body.
    const BrioVector2 held = endless->GetPosition();
    commands.Update(0.1f);
    EXPECT_EQ(endless->GetPosition(), held) << "a removed run moves the body no more";
    EXPECT_TRUE(commands.GetCommands().empty());

    EXPECT_FALSE(BouncingBody::Run(boost::shared_ptr<BouncingBody>(), commands, 1.0f));
}

} // namespace
} // namespace BrioTest
