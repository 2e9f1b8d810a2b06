// Minigame and location pointers: set-up from the spot and template clips, switching on and
// off with the scene object's cursor and tooltip, the slide-in and its cancelling.
#include "TakeUseTestSupport.h"

#include "framework/functioninfo/FunctionInfo.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/MinigamePointer.h"

#include <boost/make_shared.hpp>

using namespace BrioTest;
using Brio::ChangeLocationPtr;
using Brio::MinigamePointer;

namespace {

// Sets up pointers on named spots of this scene and watches what they do to a door object, to
// their own arrow clip and to the screen's log. The fixture gives the door cursor 3, minigame
// pointers 13 and location pointers 14, so a cursor number shows who set it last. A set-up puts a
// copy of a library template in place of the spot, and switching works only after a set-up has
// succeeded. Tests that go through several cases on one spot therefore parse the scene again for
// each case, and those that check the log clear it first.
const char* const kScene = R"(<scene>
<library>
  <clip name="Minigame0"><clip name="M0"/></clip>
  <clip name="Minigame1"><clip name="M1"/></clip>
  <clip name="Minigame2"><clip name="M2"/></clip>
  <clip name="Minigame3"><clip name="M3"/></clip>
  <clip name="Arrow"><clip name="A"/></clip>
</library>
<root>
  <clip name="Spot7" transx="100" transy="200"><int name="Dir" value="7"/></clip>
  <clip name="SpotNeg" transx="100" transy="200"><int name="Dir" value="-2"/></clip>
  <clip name="SpotNone" transx="100" transy="200"/>
  <clip name="Spot1" transx="100" transy="200"><int name="Dir" value="1"/></clip>
  <clip name="ArrowK2" transx="300" transy="400"/>
</root>
</scene>)";

class PointersTest : public CoreTest {
protected:
    PointersTest()
    {
        host = TestTakeUse::Make();
        scene = SceneFromText(folder, "Pointers.xml", kScene);
        host->AddSubGame(scene);
        door = Brio::ActiveObject::Create("Door", nullptr, scene);
        // The door gets the screen as a raw pointer, so the screen must outlive it.
        door->SetOwner(host.get());
        door->SetSize(50, 50, false);
        door->GetButton()->SetOverCursor(3);
        door->SetTooltipText("DOOR_TIP");
        door->SetClickHandler([this](Brio::ActiveObject&) { host->log.push_back("door clicked"); });
        // These cursors and the tooltip are set on the class and shared by its pointers. They must
        // be in place before a test switches a pointer on.
        MinigamePointer::SetOverCursor(13);
        MinigamePointer::SetTooltipId("COMMON_MINIGAME_POINTER_CONTEXT");
        ChangeLocationPtr::SetOverCursor(14);
    }
    // The class-wide settings would outlive the fixture and reach later tests, so they are put
    // back to no cursor and no tooltip.
    ~PointersTest() override
    {
        MinigamePointer::SetOverCursor(-1);
        MinigamePointer::SetTooltipId("");
        ChangeLocationPtr::SetOverCursor(-1);
    }

    // Y grows downwards: an arrow 100 below its spot reads 100 higher.
    float ArrowY(const boost::shared_ptr<Brio::ClipBase>& arrow) const { return arrow->GetAbsolutePosition().y; }

    // Members are released in reverse order, so the fixture lets go of the door first and of the
    // screen it refers to last.
    boost::shared_ptr<TestTakeUse> host;
    boost::shared_ptr<Brio::Scene> scene;
    boost::shared_ptr<Brio::ActiveObject> door;
};

TEST_F(PointersTest, TheSpotsDirectionChoosesTheTemplateAndTheSize)
{
    // Directions outside 0 to 3 end at the nearest valid one: 7 gives template 3 and -2 gives
    // template 0, as does a spot without a direction. Templates 1 and 3 come with a wide object of
    // 104 by 64, template 0 with a tall one of 64 by 104.
    const struct {
        const char* spot;
        const char* part;
        int width;
        int height;
    } cases[] = {
        {"Spot7", "M3", 104, 64},
        {"SpotNeg", "M0", 64, 104},
        {"SpotNone", "M0", 64, 104},
        {"Spot1", "M1", 104, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spot);
        MinigamePointer pointer(host, c.spot);
        ASSERT_TRUE(pointer.Setup(door, false));
        // The spot's path now leads to the arrow itself. The named child inside it tells which
        // template was used.
        EXPECT_EQ(scene->GetClip(std::string("_root.") + c.spot), pointer.GetArrowClip());
        EXPECT_TRUE(pointer.GetArrowClip()->FindChild(c.part));
        EXPECT_EQ(pointer.GetOwnObject()->GetWidth(), c.width);
        EXPECT_EQ(pointer.GetOwnObject()->GetHeight(), c.height);
        // Placed where the spot was.
        EXPECT_FLOAT_EQ(pointer.GetArrowClip()->GetAbsolutePosition().x, 100.0f);
        EXPECT_FLOAT_EQ(ArrowY(pointer.GetArrowClip()), 200.0f);
        EXPECT_FALSE(pointer.IsEnabled());
        EXPECT_FALSE(pointer.GetArrowClip()->IsVisible());
    }
}

TEST_F(PointersTest, ASetUpFailsWithoutGameSpotOrTemplateAndOnlyOnce)
{
    MinigamePointer missing(host, "NoSuchSpot");
    EXPECT_FALSE(missing.Setup(door, true));

    MinigamePointer once(host, "Spot7");
    EXPECT_TRUE(once.Setup(door, true));
    // The first set-up has already succeeded, and a pointer accepts no second one even with the
    // same arguments.
    EXPECT_FALSE(once.Setup(door, true));

    // The spot exists here, but the library has no ArrowL, so the template is what fails.
    ChangeLocationPtr noTemplate(host, "ArrowK2", "ArrowL", "");
    EXPECT_FALSE(noTemplate.Setup(door, true));

    MinigamePointer orphan(TestTakeUse::Make(), "Spot1");
    EXPECT_FALSE(orphan.Setup(door, true)) << "a screen without a scene";
    boost::shared_ptr<TestTakeUse> gone = TestTakeUse::Make();
    gone->AddSubGame(scene);
    MinigamePointer late(gone, "Spot1");
    // The pointer does not keep its screen alive. The scene lives on in the fixture and still has
    // Spot1, yet the set-up has to fail.
    gone.reset();
    EXPECT_FALSE(late.Setup(door, true));
    // Switching on a pointer that was never set up changes nothing and leaves it off.
    late.mMinigamePointerEnable(true);
    EXPECT_FALSE(late.IsEnabled());
}

TEST_F(PointersTest, TheScreensFactoriesKeepOnlyPointersWhoseSetUpSucceeds)
{
    const auto minigame = host->AddMinigamePointer("Spot7", door, true);
    ASSERT_TRUE(minigame);
    EXPECT_TRUE(minigame->IsEnabled());
    // A failed set-up shows up as a null result, so callers have to test what the factory returns.
    EXPECT_FALSE(host->AddMinigamePointer("NoSuchSpot", door, true));

    int clicks = 0;
    const auto withCallback = host->AddMinigamePointerWithCallback("Spot1", [&clicks] { ++clicks; }, false);
    ASSERT_TRUE(withCallback);
    EXPECT_FALSE(withCallback->IsEnabled());
    EXPECT_FALSE(host->AddMinigamePointerWithCallback("NoSuchSpot", [] {}, false));

    const auto passage = host->AddChangeLocationPtr("ArrowK2", "Arrow", "SND_WALK", door, false);
    ASSERT_TRUE(passage);
    EXPECT_EQ(scene->GetClip("_root.ArrowK2"), passage->GetArrowClip());
    EXPECT_FALSE(host->AddChangeLocationPtr("ArrowK2", "ArrowL", "", door, false)) << "no such template";
}

TEST_F(PointersTest, SwitchingOnTakesOverTheSceneObjectAndSwitchingOffGivesItBack)
{
    MinigamePointer pointer(host, "Spot7");
    ASSERT_TRUE(pointer.Setup(door, false));
    // Drops whatever the set-up logged, because the comparison below covers the whole log,
    // including the order of hover and sound.
    host->log.clear();

    pointer.mMinigamePointerEnable(true);
    EXPECT_TRUE(pointer.IsEnabled());
    EXPECT_TRUE(pointer.GetArrowClip()->IsVisible());
    EXPECT_EQ(host->log, (GameLog{"arrowHover Door _root.Spot7", "sound SND_COMMON_MINIGAME_PTR"}));
    EXPECT_EQ(door->GetButton()->GetOverCursor(), 13);
    EXPECT_EQ(door->GetTooltipText(), "COMMON_MINIGAME_POINTER_CONTEXT");
    EXPECT_EQ(pointer.GetOwnObject()->GetTooltipText(), "COMMON_MINIGAME_POINTER_CONTEXT");
    EXPECT_EQ(pointer.GetOwnObject()->GetButton()->GetOverCursor(), 13);
    // A click on the arrow does what a click on the door does.
    host->log.clear();
    pointer.GetOwnObject()->Click();
    // Counts the one entry instead of comparing the log, so other lines logged by the click do not
    // matter.
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "door clicked"), 1);

    // Gives the door an enter handler while the pointer is on, so the check below proves that
    // switching off clears it. A location that needs its own handlers has to set them again
    // afterwards.
    door->SetEnterHandler([] {});
    pointer.mMinigamePointerEnable(false);
    EXPECT_FALSE(pointer.IsEnabled());
    EXPECT_FALSE(pointer.GetArrowClip()->IsVisible());
    EXPECT_EQ(door->GetButton()->GetOverCursor(), 3);
    EXPECT_EQ(door->GetTooltipText(), "DOOR_TIP");
    EXPECT_TRUE(door->GetEnterHandler().empty());
    EXPECT_TRUE(door->GetLeaveHandler().empty());
}

TEST_F(PointersTest, ASecondSwitchEitherWayKeepsTheSceneObjectsOwnCursorAndTooltip)
{
    // Steps: '+' on, '-' off, '*' the location gives the door cursor 5 and tooltip "NEW_TIP".
    const struct {
        // The pointer remembers the door's values when it goes from off to on, and gives them back
        // when it goes from on to off. In "-*+-" after an enabled set-up, it remembers 3, gives
        // back 3, the location sets 5, the pointer remembers 5 and gives back 5. In "++-" the
        // second switch must not remember the pointer's own 13, and in "*-" a pointer that is
        // already off must not overwrite 5.
        const char* steps;
        bool setupOn;
        int cursor;
        const char* tooltip;
    } cases[] = {
        {"+-", true, 3, "DOOR_TIP"},
        {"++-", false, 3, "DOOR_TIP"},
        {"*-", false, 5, "NEW_TIP"},
        {"-*+-", true, 5, "NEW_TIP"},
        {"*+-", false, 5, "NEW_TIP"},
        {"--", true, 3, "DOOR_TIP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.steps) + (c.setupOn ? " after an enabled set-up" : " after a disabled set-up"));
        // The door is shared by the cases, and one of them may have left it with cursor 5 and the
        // new tooltip.
        door->GetButton()->SetOverCursor(3);
        door->SetTooltipText("DOOR_TIP");
        // The earlier case replaced its Spot7 with an arrow, so each case brings a scene with an
        // unused spot.
        const auto local = SceneFromText(folder, "Again.xml", kScene);
        host->AddSubGame(local);
        MinigamePointer pointer(host, "Spot7");
        ASSERT_TRUE(pointer.Setup(door, c.setupOn));
        for (const char* step = c.steps; *step != '\0'; ++step) {
            if (*step == '*') {
                door->GetButton()->SetOverCursor(5);
                door->SetTooltipText("NEW_TIP");
            } else {
                pointer.mMinigamePointerEnable(*step == '+');
            }
        }
        EXPECT_EQ(door->GetButton()->GetOverCursor(), c.cursor);
        EXPECT_EQ(door->GetTooltipText(), c.tooltip);
    }
}

TEST_F(PointersTest, APointerWithACallbackRunsItAndLeavesOtherObjectsAlone)
{
    int runs = 0;
    MinigamePointer pointer(host, "Spot1");
    ASSERT_TRUE(pointer.SetupWithCallback([&runs] { ++runs; }, true));
    // With a callback there is no scene object to take over, so even an enabled pointer leaves the
    // door's cursor and tooltip as they were.
    EXPECT_FALSE(pointer.GetSceneObject());
    pointer.GetOwnObject()->Click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(door->GetButton()->GetOverCursor(), 3);
    EXPECT_EQ(door->GetTooltipText(), "DOOR_TIP");
}

TEST_F(PointersTest, TheArrowSlidesInThenBouncesAndASecondSwitchCancelsTheFirstSlide)
{
    MinigamePointer pointer(host, "Spot7");
    ASSERT_TRUE(pointer.Setup(door, true));
    const auto arrow = pointer.GetArrowClip();
    // The spot is at 200 and the slide starts 100 below it. After 0.1 seconds the arrow is at 260,
    // having climbed 40.
    EXPECT_FLOAT_EQ(ArrowY(arrow), 300.0f);
    host->UpdateTime(0.1f);
    EXPECT_NEAR(ArrowY(arrow), 260.0f, 0.01f);
    EXPECT_FALSE(arrow->GetTransModifier());

    // Switched on again mid-slide: the first slide stops and goes, the arrow drops 100 again.
    const boost::weak_ptr<Brio::TCommand> first = pointer.GetSlideCommand();
    pointer.mMinigamePointerEnable(true);
    // The drop counts from where the arrow is, not from the spot: 260 + 100 is 360. The second
    // slide climbs the same 100 and so ends at 260.
    EXPECT_NEAR(ArrowY(arrow), 360.0f, 0.01f);
    EXPECT_NE(pointer.GetSlideCommand(), first.lock());
    host->UpdateTime(0.3f);
    EXPECT_TRUE(first.expired());
    EXPECT_NEAR(ArrowY(arrow), 260.0f, 0.01f);
    EXPECT_TRUE(arrow->GetTransModifier()) << "the bounce starts when the slide ends";
}

TEST_F(PointersTest, ALocationPointerSwapsTheCursorAndPlaysItsSoundIfAny)
{
    for (const std::string sound : {"", "SND_COMMON_LOCATION_PTR"}) {
        SCOPED_TRACE(sound);
        const auto local = SceneFromText(folder, "Location.xml", kScene);
        host->AddSubGame(local);
        host->log.clear();
        ChangeLocationPtr pointer(host, "ArrowK2", "Arrow", sound);
        ASSERT_TRUE(pointer.Setup(door, true));
        EXPECT_TRUE(pointer.GetArrowClip()->FindChild("A"));
        // With an empty name the text searched for is just "sound " with nothing after it, and no
        // such entry may be logged.
        EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "sound " + sound), sound.empty() ? 0 : 1);
        EXPECT_EQ(door->GetButton()->GetOverCursor(), 14);
        EXPECT_TRUE(pointer.GetArrowClip()->IsVisible());
        // ArrowK2 sits at 400, and the slide starts 100 below it.
        EXPECT_FLOAT_EQ(ArrowY(pointer.GetArrowClip()), 500.0f);

        pointer.SetEnabled(false);
        EXPECT_FALSE(pointer.GetArrowClip()->IsVisible());
        // Set by hand so that the next pass starts from another cursor and its check for 14 proves
        // something.
        door->GetButton()->SetOverCursor(3);
    }
}

TEST_F(PointersTest, ALocationPointerNotKeptLeavesItsArrowOnItsSpot)
{
    // A location may set up an arrow and keep no pointer to it: the slide under way then stops
    // with the arrow on its spot, not 100 below it.
    boost::shared_ptr<Brio::ClipBase> arrow;
    {
        ChangeLocationPtr pointer(host, "ArrowK2", "Arrow", "");
        ASSERT_TRUE(pointer.Setup(door, true));
        // The test holds the clip itself, so it can still be measured after the pointer is gone at
        // the end of the block.
        arrow = pointer.GetArrowClip();
        EXPECT_FLOAT_EQ(ArrowY(arrow), 500.0f);
    }
    EXPECT_FLOAT_EQ(ArrowY(arrow), 400.0f);
    // Longer than a slide takes, so a command left running would have moved the arrow off 400 by
    // now.
    host->UpdateTime(0.3f);
    EXPECT_FLOAT_EQ(ArrowY(arrow), 400.0f);
}

TEST_F(PointersTest, TheSwitchIsRegisteredByName)
{
    // The lookup uses this exact text, class name included, so renaming the method must not change
    // the registered name unnoticed.
    EXPECT_TRUE(Brio::FindFunctionInfoByName("MinigamePointer::mMinigamePointerEnable"));
}

} // namespace
