/*
 * Runs time-based changes of transforms and faders and checks the values they reach, when they
 * stop and whether they survive a save. An animation here is a controller with a rate and a shared
 * target, bound into a callback that TCommandManager calls from Update until the command's time is
 * used up and it leaves the list. Loading an archive registers stored-pointer records, which are
 * shared state, so the loading tests open a StoredPtrLoadScope first. The highlight test uses no
 * manager but depends on the global gHighlightImage, which it sets back to null.
 */
#include "ArchiveBytes.h"
#include "SceneTestSupport.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/Command.h"
#include "framework/scene/Controllers.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Path.h"
#include "framework/scene/Transform.h"
#include "framework/scene/TransformAnimation.h"
#include "support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace BrioTest {
namespace {

using boost::placeholders::_1;
using Brio::BrioVector2;
using Brio::TCommandManager;
using Brio::TFader;
using Brio::TTransform;

// Each block ticks past the end of its command, so it checks the rate and also that nothing is
// added once the time is up. One manager serves all blocks because finished commands drop out of
// it.
TEST(AnimationTest, ControllersChangeTheirTargetByRateTimesTime)
{
    // A move with a delay: still for 0.5 s, then 25 and -12.5 per tick, 200 and -100 in all.
    auto transform = boost::make_shared<TTransform>();
    TCommandManager manager;
    manager.AddUpdateCommand(
        boost::bind(&Brio::cMoveControler::mUpdate,
                    boost::make_shared<Brio::cMoveControler>(BrioVector2(100.0f, -50.0f), transform), _1),
        2.0f, 0.5f);
    for (int tick = 1; tick <= 12; ++tick) {
        manager.Update(0.25f);
        // Ticks 1 and 2 use up the delay, ticks 3 to 10 add 100 * 0.25 = 25 each, and min() holds
        // the expected value afterwards: tick 5 gives 3 * 25 = 75, tick 12 gives 8 * 25 = 200.
        const float moved = tick <= 2 ? 0.0f : std::min(tick - 2, 8) * 25.0f;
        EXPECT_TRUE(Near(transform->GetPosition().x, moved) && Near(transform->GetPosition().y, -moved / 2.0f))
            << "tick " << tick;
    }
    EXPECT_TRUE(manager.GetCommands().empty());

    // 90 degrees per second for 5 s: 450 degrees, kept as 90.
    auto turned = boost::make_shared<TTransform>();
    manager.AddUpdateCommand(boost::bind(&Brio::cRotationControler::mUpdate,
                                         boost::make_shared<Brio::cRotationControler>(90.0f, turned), _1),
                             5.0f, 0.0f);
    // 30 ticks of 0.2 s make 6 s, one more than the command runs. The rotation is read in radians,
    // so 90 degrees is pi / 2, and the tolerance covers rounding summed over the steps.
    for (int i = 0; i < 30; ++i)
        manager.Update(0.2f);
    EXPECT_NEAR(turned->GetRotation(), kPi / 2.0f, 1e-4f);

    // Scale grows without bounds.
    auto scaled = boost::make_shared<TTransform>();
    manager.AddUpdateCommand(boost::bind(&Brio::cScaleControler::mUpdate,
                                         boost::make_shared<Brio::cScaleControler>(BrioVector2(1.0f, -2.0f), scaled),
                                         _1),
                             1.0f, 0.0f);
    // Both axes start at 1, so x ends at 1 + 1 = 2 and y at 1 - 2 = -1, passing through zero. The
    // fifth tick lies beyond the command's 1 s.
    for (int i = 0; i < 5; ++i)
        manager.Update(0.25f);
    EXPECT_TRUE(Near(scaled->GetScale().x, 2.0f) && Near(scaled->GetScale().y, -1.0f));

    // A fade of -2.5 per second over 0.4 s takes 1 to 0, or to the fader's minimum.
    for (const float minimum : {0.0f, 0.3f}) {
        auto fader = boost::make_shared<TFader>();
        fader->SetMinAlpha(minimum);
        fader->SetAlpha(1.0f);
        manager.AddUpdateCommand(boost::bind(&Brio::cFaderControler::mUpdate,
                                             boost::make_shared<Brio::cFaderControler>(-2.5f, fader), _1),
                                 0.4f, 0.0f);
        // The first tick leaves alpha at 1 - 2.5 * 0.25 = 0.375, the second passes the end at 0.4
        // s, and the third finds the time used up.
        for (int i = 0; i < 3; ++i)
            manager.Update(0.25f);
        EXPECT_NEAR(fader->GetAlpha(), minimum, 1e-6f);
    }
}

TEST(AnimationTest, UpdateMembersAreRegisteredInOrder)
{
    const char* names[] = {"cFaderControler::mUpdate",  "cMoveControler::mUpdate",
                           "cRotationControler::mUpdate", "cScaleControler::mUpdate",
                           "cScaleControler::mUpdate2", "cFaderControler2::mUpdate",
                           "PathWalker::mUpdate"};
    for (const char* name : names)
        EXPECT_NE(Brio::FindFunctionInfoByName(name), nullptr) << name;
    const auto& list = Brio::FunctionInfoList();
    const auto first = std::find(list.begin(), list.end(), Brio::FindFunctionInfoByName("cScaleControler::mUpdate"));
    const auto second = std::find(list.begin(), list.end(), Brio::FindFunctionInfoByName("cScaleControler::mUpdate2"));
    // Both names stand for one member and saving takes the earlier entry, so this order decides
    // which name goes into archives. The lookups above matter here: for an absent second entry,
    // the end iterator would satisfy the comparison.
    EXPECT_LT(first, second);
}

TEST(AnimationTest, ScaleAnimationsAreSavedUnderTheFirstName)
{
    Brio::StoredPtrLoadScope records;
    auto transform = boost::make_shared<TTransform>();
    const auto controller = boost::make_shared<Brio::cScaleControler>(BrioVector2(1.0f, 1.0f), transform);
    const boost::function<void(float)> update = boost::bind(&Brio::cScaleControler::mUpdate, controller, _1);
    std::string saved;
    {
        std::stringstream stream;
        boost::archive::binary_oarchive out(stream);
        Brio::SaveFunctionByName(out, update);
        saved = stream.str();
    }
    EXPECT_NE(saved.find("cScaleControler::mUpdate"), std::string::npos);
    // The first name is a prefix of the second, so the search above would also match a record
    // saved under the second; this check tells them apart.
    EXPECT_EQ(saved.find("cScaleControler::mUpdate2"), std::string::npos);

    // A record naming the second name loads into the same member.
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        // The record is built by hand in the order the loader reads it: a zero byte, the header
        // with the name, then the controller.
        const unsigned char present = 0;
        out << present;
        Brio::nsFunctionInfo::SaveRecordHeader(out, "cScaleControler::mUpdate2", Brio::nsFunctionInfo::kSharedAtCall,
                                               Brio::nsFunctionInfo::kSharedObjectSize);
        // The controller already holds this transform, so the second item is written as a
        // reference. Reading it back gives the very object that the loaded callback scales, from 1
        // to 1 + 1 * 0.5 = 1.5.
        out << controller << transform;
    }
    const std::string record = stream.str();
    Brio::BoundedIArchive in(record.data(), record.size());
    boost::function<void(float)> loaded;
    boost::shared_ptr<TTransform> loadedTransform;
    ASSERT_TRUE(Brio::LoadFunctionByName(in, loaded));
    in >> loadedTransform;
    loaded(0.5f);
    EXPECT_TRUE(Near(loadedTransform->GetScale().x, 1.5f));
    // The callback's controller and the controller's target each have their record.
    EXPECT_EQ(Brio::StoredPtrFixups().size(), 2u);
}

// One running animation of each kind over a transform and a fader, saved after `before`
// ticks; the loaded copy and the unsaved original are then ticked alike.
struct ResumeCase {
    const char* name;
    std::function<void(TCommandManager&, const boost::shared_ptr<TTransform>&, const boost::shared_ptr<TFader>&)> start;
    std::size_t records; // fix-up records the load registers
};

// An archive has to carry a command's progress as well as its rate: after 5 ticks of 0.3 s the
// move has spent 0.5 s waiting and 1.0 s of its 2 s moving.
TEST(AnimationTest, SavedAnimationsResumeWhereTheyStopped)
{
    const std::vector<ResumeCase> cases = {
        {"move", [](TCommandManager& m, const auto& t, const auto&) {
             m.AddUpdateCommand(boost::bind(&Brio::cMoveControler::mUpdate,
                                            boost::make_shared<Brio::cMoveControler>(BrioVector2(100.0f, -50.0f), t), _1),
                                2.0f, 0.5f);
         }, 2},
        {"rotation", [](TCommandManager& m, const auto& t, const auto&) {
             m.AddUpdateCommand(boost::bind(&Brio::cRotationControler::mUpdate,
                                            boost::make_shared<Brio::cRotationControler>(70.0f, t), _1),
                                3.0f, 0.0f);
         }, 2},
        {"scale", [](TCommandManager& m, const auto& t, const auto&) {
             m.AddUpdateCommand(boost::bind(&Brio::cScaleControler::mUpdate,
                                            boost::make_shared<Brio::cScaleControler>(BrioVector2(0.5f, 0.25f), t), _1),
                                2.0f, 0.0f);
         }, 2},
        {"fade", [](TCommandManager& m, const auto&, const auto& f) {
             m.AddUpdateCommand(boost::bind(&Brio::cFaderControler::mUpdate,
                                            boost::make_shared<Brio::cFaderControler>(-0.4f, f), _1),
                                2.0f, 0.0f);
         }, 2},
        {"fade that lets its fader go", [](TCommandManager& m, const auto&, const auto& f) {
             // Registers a single record, against two for the plain fade, whose controller has its
             // target recorded too.
             Brio::StartFadeTo(f, m, 0.1f, 1.5f, 0.25f);
         }, 1},
        {"path walk", [](TCommandManager& m, const auto& t, const auto&) {
             // Two paths in a row: the archive has to carry the walker's paths and its place in
             // them for the copy to end where the original does.
             auto walker = boost::make_shared<Brio::PathWalker>(t);
             walker->AddLinePath(Brio::LinePath(1.0f, 30.0f, 10.0f));
             walker->AddCirclePath(Brio::CirclePath(20.0f, 0.0f, 10.0f, 15.0f, false, true));
             Brio::PathWalker::Start(walker, m, 0.1f);
         }, 1},
    };
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Brio::StoredPtrLoadScope records;
        auto transform = boost::make_shared<TTransform>();
        transform->SetPosition(5.0f, 6.0f);
        auto fader = boost::make_shared<TFader>();
        fader->SetAlpha(0.9f);
        TCommandManager manager;
        c.start(manager, transform, fader);
        for (int i = 0; i < 5; ++i)
            manager.Update(0.3f);

        // The manager goes first, so a target is written inside the animation that uses it and the
        // item after it is a reference. That makes the loaded target the object that the loaded
        // command changes.
        const std::string bytes = SaveToBytes(manager, transform, fader);
        TCommandManager loaded;
        boost::shared_ptr<TTransform> loadedTransform;
        boost::shared_ptr<TFader> loadedFader;
        LoadFromBytes(bytes, loaded, loadedTransform, loadedFader);
        EXPECT_EQ(Brio::StoredPtrFixups().size(), c.records);
        Brio::ClearStoredPtrs();

        for (int i = 0; i < 12; ++i) {
            manager.Update(0.3f);
            loaded.Update(0.3f);
        }
        EXPECT_TRUE(manager.GetCommands().empty());
        EXPECT_TRUE(loaded.GetCommands().empty());
        // Exact equality is meant: both sides take the same float steps from the same state, so a
        // difference shows that some state did not come through the archive.
        EXPECT_EQ(loadedTransform->GetPosition(), transform->GetPosition());
        EXPECT_EQ(loadedTransform->GetRotation(), transform->GetRotation());
        EXPECT_EQ(loadedTransform->GetScale(), transform->GetScale());
        EXPECT_EQ(loadedFader->GetAlpha(), fader->GetAlpha());
        // Without this, an animation that left its target alone would pass, since two untouched
        // copies are equal.
        const bool unchanged = transform->GetPosition() == BrioVector2(5.0f, 6.0f) &&
                               transform->GetRotation() == 0.0f &&
                               transform->GetScale() == BrioVector2(1.0f, 1.0f) && fader->GetAlpha() == 0.9f;
        EXPECT_FALSE(unchanged);
    }
}

TEST(AnimationTest, ALoadedAnimationCanDriveTheLiveTarget)
{
    Brio::StoredPtrLoadScope records;
    auto archived = boost::make_shared<TTransform>();
    TCommandManager manager;
    manager.AddUpdateCommand(boost::bind(&Brio::cMoveControler::mUpdate,
                                         boost::make_shared<Brio::cMoveControler>(BrioVector2(10.0f, 0.0f), archived), _1),
                             1.0f, 0.0f);
    TCommandManager loaded;
    boost::shared_ptr<TTransform> loadedTransform;
    LoadFromBytes(SaveToBytes(manager, archived), loaded, loadedTransform);

    auto live = boost::make_shared<TTransform>();
    // Recorded pointers that hold loadedTransform are redirected to live. This has to come before
    // ClearStoredPtrs, which drops the records that the replacement works from.
    Brio::ReplaceStoredSharedPtrs(loadedTransform, live);
    Brio::ClearStoredPtrs();
    loaded.Update(0.5f);
    // 10 per second for 0.5 s gives 5 on the live object; the archived one stays at 0 because the
    // command no longer drives it.
    EXPECT_TRUE(Near(live->GetPosition().x, 5.0f));
    EXPECT_EQ(loadedTransform->GetPosition().x, 0.0f);
}

// The checks expect start value plus rate times duration: the scale case gives 1 + 1 * 2 = 3 and 1
// - 0.25 * 2 = 0.5, the rotation 90 * 2 = 180 degrees.
TEST(AnimationTest, TransformStartersApplyTheirRate)
{
    struct Case {
        const char* name;
        std::function<void(TCommandManager&, const boost::shared_ptr<TTransform>&)> start;
        std::function<bool(const TTransform&)> check;
    };
    const std::vector<Case> cases = {
        {"rotation", [](auto& m, const auto& t) { Brio::StartTransformRotation(m, t, 90.0f, 2.0f, 0.5f); },
         [](const TTransform& t) { return Near(t.GetRotation(), kPi); }},
        {"uniform scale", [](auto& m, const auto& t) { Brio::StartTransformUniformScale(m, t, 0.5f, 2.0f, 0.0f); },
         [](const TTransform& t) { return Near(t.GetScale().x, 2.0f) && Near(t.GetScale().y, 2.0f); }},
        {"move", [](auto& m, const auto& t) { Brio::StartTransformMove(m, t, BrioVector2(10.0f, -4.0f), 1.5f, 0.0f); },
         [](const TTransform& t) { return Near(t.GetPosition().x, 15.0f) && Near(t.GetPosition().y, -6.0f); }},
        {"scale", [](auto& m, const auto& t) { Brio::StartTransformScale(m, t, BrioVector2(1.0f, -0.25f), 2.0f, 0.0f); },
         [](const TTransform& t) { return Near(t.GetScale().x, 3.0f) && Near(t.GetScale().y, 0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto transform = boost::make_shared<TTransform>();
        TCommandManager manager;
        c.start(manager, transform);
        // 3 s in all, enough for the longest case, the rotation with its 0.5 s delay and 2 s run.
        for (int i = 0; i < 12; ++i)
            manager.Update(0.25f);
        EXPECT_TRUE(c.check(*transform));
        EXPECT_TRUE(manager.GetCommands().empty());
    }

    // Without a transform the command animates one of its own for its time.
    TCommandManager manager;
    const auto command = Brio::StartTransformRotation(manager, nullptr, 90.0f, 1.0f, 0.0f);
    manager.Update(0.5f);
    EXPECT_EQ(manager.GetCommands().size(), 1u);
    manager.Update(0.5f);
    EXPECT_TRUE(manager.GetCommands().empty());

    // The adapters multiply the step.
    float received = 0.0f;
    Brio::ScaleCallback(3.0f, [&](float t) { received = t; })(0.5f);
    EXPECT_FLOAT_EQ(received, 1.5f);
    BrioVector2 vector;
    Brio::ScaleCallback(BrioVector2(2.0f, -1.0f), [&](BrioVector2 v) { vector = v; })(0.25f);
    EXPECT_EQ(vector, BrioVector2(0.5f, -0.25f));
}

// Elapsed time includes the delay, so the first fade, with a delay of 1 s and a duration of 2 s,
// runs from 1 s to 3 s.
TEST(AnimationTest, HighlightFadeShrinksItsAlphaAfterTheDelay)
{
    SizedImage spot(4, 4);
    Brio::HighlightFade fade(1.0f, 2.0f, 255);
    Brio::gHighlightImage = nullptr;
    fade.Update(5.0f);
    EXPECT_EQ(fade.GetElapsed(), 0.0f); // nothing without the spot image
    Brio::gHighlightImage = &spot;
    fade.Update(0.5f);
    fade.Update(0.5f);
    EXPECT_EQ(fade.GetAlpha(), 255); // still within the delay
    // 1 s into the 2 s fade: 255 * 0.5 = 127.5, cut down to 127.
    fade.Update(1.0f);
    EXPECT_EQ(fade.GetAlpha(), 127); // halved at 2 s
    // The limit keeps a fade that fails to finish from hanging the test; four updates are enough
    // here, from 2 s to 3 s.
    int updates = 0;
    while (!fade.IsFinished() && updates < 100) {
        fade.Update(0.25f);
        ++updates;
    }
    EXPECT_TRUE(fade.IsFinished());
    EXPECT_EQ(fade.GetAlpha(), 0);
    // A finished fade is frozen: neither skipping the delay nor another update moves its time.
    const float elapsed = fade.GetElapsed();
    fade.SkipDelay();
    fade.Update(1.0f);
    EXPECT_EQ(fade.GetElapsed(), elapsed);

    // Skipping the delay starts the fade at once; a duration of 0 ends it at once.
    Brio::HighlightFade skipped(10.0f, 2.0f, 200);
    // The 10 s delay no longer counts, so 1 s of the 2 s fade halves 200 to 100.
    skipped.SkipDelay();
    skipped.Update(1.0f);
    EXPECT_EQ(skipped.GetAlpha(), 100);
    Brio::HighlightFade instant(0.0f, 0.0f, 200);
    instant.Update(0.1f);
    EXPECT_TRUE(instant.IsFinished());
    // spot is a local, so the global must not keep its address after this test.
    Brio::gHighlightImage = nullptr;
}

} // namespace
} // namespace BrioTest
