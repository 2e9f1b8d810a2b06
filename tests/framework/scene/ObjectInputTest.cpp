/*
 * Drives objects through their hit widgets with simulated mouse input and checks what happens and
 * in which order. Handlers and the test screen write to one shared event log, and Take returns
 * what has been added since it was last called, so each comparison covers just the steps before
 * it. An object gets its widget once it has an owner and a size, and the widget's id is the
 * object's id plus 1000. Most tests therefore go from MakeObject through mouse steps to a
 * comparison of the log.
 */
#include "ObjectTestSupport.h"

#include "framework/scene/ObjectDesc.h"
#include "framework/scene/ObjectsContainer.h"

#include <gtest/gtest.h>

namespace BrioTest {
namespace {

using Brio::ActiveObject;

class ObjectInputTest : public ObjectScreenTest {
protected:
    // Handlers that log "click Name", "right Name", "enter Name", "leave Name".
    void LogHandlers(ActiveObject& object)
    {
        // The enter and leave handlers receive no object, so they carry a copy of the name as it
        // is at this moment.
        const std::string name = object.GetName();
        object.SetClickHandler([this](ActiveObject& o) { log.push_back("click " + o.GetName()); });
        object.SetRightClickHandler([this](ActiveObject& o) { log.push_back("right " + o.GetName()); });
        object.SetEnterHandler([this, name] { log.push_back("enter " + name); });
        object.SetLeaveHandler([this, name] { log.push_back("leave " + name); });
    }
};

TEST_F(ObjectInputTest, EnterPressReleaseLeaveRunInOrder)
{
    // Centred on 100,100, the widget covers 90 to 109 both ways, so 95,105 is inside and 200,200
    // outside.
    const auto chest = MakeObject("Chest", 100, 100, 20, 20);
    chest->SetHintText("HINT_CHEST");
    chest->SetTooltipText("TIP_CHEST");
    chest->SetClickSound("SND_CHEST");
    LogHandlers(*chest);

    Move(95, 105);
    // No tooltip time was set, so the 5 is the default.
    EXPECT_EQ(Take(), (EventLog{"tooltip text TIP_CHEST", "tooltip show 5", "enter Chest"}));
    EXPECT_TRUE(chest->IsHovered());

    Press(95, 105);
    // The click runs on the press, not on the release: hint, offer to the screen, handler, sound,
    // and last the widget's own press event.
    EXPECT_EQ(Take(), (EventLog{"message HINT_CHEST auto", "offered Chest", "click Chest", "sound SND_CHEST",
                               "press 1000"}));
    EXPECT_TRUE(chest->IsPressed());

    Release(95, 105);
    EXPECT_EQ(Take(), (EventLog{"depress 1000"}));
    EXPECT_FALSE(chest->IsPressed());

    RightPress(95, 105);
    // A right press runs its handler without the hint, the offer or the sound of a left click.
    EXPECT_EQ(Take(), (EventLog{"right Chest", "press 1000"}));

    Move(200, 200);
    EXPECT_EQ(Take(), (EventLog{"tooltip hide", "leave Chest"}));
    EXPECT_FALSE(chest->IsHovered());
}

TEST_F(ObjectInputTest, HitWidgetCoversTheSizeAroundThePosition)
{
    // The half width of 21 is rounded down to 10, so the left edge is 100 - 10 = 90 and the extra
    // pixel falls on the right.
    const auto door = MakeObject("Door", 100, 50, 21, 10); // halves 10 and 5
    EXPECT_EQ(Box(door->GetButton()->GetRect()), "90,45 21x10");
    door->SetPosition(40, 40);
    EXPECT_EQ(Box(door->GetButton()->GetRect()), "30,35 21x10");
    LogHandlers(*door);

    // At 40,40 the widget covers x 30 to 50 and y 35 to 44. The first click hits the corner pixel,
    // the second lies one pixel to the left and only causes the leave.
    Click(30, 35);
    Click(29, 35);
    Click(50, 44); // the last pixels inside
    EXPECT_EQ(Take(), (EventLog{"enter Door", "offered Door", "click Door", "press 1000", "depress 1000",
                               "leave Door", "enter Door", "offered Door", "click Door", "press 1000",
                               "depress 1000"}));
}

TEST_F(ObjectInputTest, ClickShowsTheHintAsConfigured)
{
    struct Case {
        int hintTime;
        bool hintOnClick;
        const char* hint;
        EventLog expected;
    };
    // A hint time of -1 shows the hint as "auto", 4 as "4s". With hints on click off, or an empty
    // text, no message is sent, but the click is still offered to the screen.
    const Case cases[] = {
        {-1, true, "H", {"message H auto", "offered Box"}},
        {4, true, "H", {"message H 4s", "offered Box"}},
        {4, false, "H", {"offered Box"}},
        {-1, true, "", {"offered Box"}},
    };
    const auto box = MakeObject("Box", 10, 10, 4, 4);
    // One box serves all the cases, so each case sets all three values and nothing carries over
    // from the one before.
    for (const Case& c : cases) {
        box->SetHintTime(c.hintTime);
        box->SetHintOnClick(c.hintOnClick);
        box->SetHintText(c.hint);
        EXPECT_FALSE(box->Click()) << "no click handler";
        EXPECT_EQ(Take(), c.expected) << c.hintTime << " " << c.hintOnClick << " '" << c.hint << "'";
    }
}

TEST_F(ObjectInputTest, InactiveObjectsTakeNoInput)
{
    const auto lamp = MakeObject("Lamp", 50, 50, 10, 10);
    lamp->SetHintText("HINT");
    lamp->SetClickSound("SND");
    LogHandlers(*lamp);
    boost::shared_ptr<Brio::Item> item;
    int uses = 0;
    lamp->SetUseHandler([&uses](ActiveObject&, boost::shared_ptr<Brio::Item>&) {
        ++uses;
        return Brio::USE_CORRECT;
    });
    // Using the lamp while it is active shows that the handler works; the refusal further down is
    // then due to the inactive state, and the count stays at 1.
    EXPECT_EQ(lamp->Use(item), Brio::USE_CORRECT);

    lamp->mSetActive(false);
    EXPECT_TRUE(lamp->GetButton()->IsDisabled());
    Click(50, 50);
    EXPECT_EQ(Take(), EventLog{}) << "the manager passes a disabled widget by";

    // A press that reaches it anyway only sets the pressed flag.
    lamp->OnMouseDown();
    EXPECT_TRUE(lamp->IsPressed());
    EXPECT_FALSE(lamp->RightClick());
    EXPECT_EQ(lamp->Use(item), Brio::USE_NOT_HANDLED);
    EXPECT_EQ(uses, 1);
    EXPECT_EQ(Take(), EventLog{});

    // Active again, so that the last refusal can only come from the missing use handler.
    lamp->mSetActive(true);
    lamp->SetUseHandler({});
    EXPECT_FALSE(lamp->HasUseHandler());
    EXPECT_EQ(lamp->Use(item), Brio::USE_NOT_HANDLED);
}

TEST_F(ObjectInputTest, DeactivatingUnderTheMouseLeavesOnce)
{
    const auto well = MakeObject("Well", 60, 60, 20, 20);
    well->SetTooltipText("TIP");
    LogHandlers(*well);
    Move(60, 60);
    EXPECT_EQ(Take(), (EventLog{"tooltip text TIP", "tooltip show 5", "enter Well"}));

    well->mSetActive(false);
    // Switching the object off sends the tooltip hide and the leave event at once, without waiting
    // for a mouse move.
    EXPECT_EQ(Take(), (EventLog{"tooltip hide", "leave Well"}));
    EXPECT_FALSE(well->IsHovered());
    EXPECT_TRUE(well->GetButton()->IsDisabled());

    // Enabled again under the resting mouse: hovered at once.
    well->mSetActive(true);
    EXPECT_EQ(Take(), (EventLog{"tooltip text TIP", "tooltip show 5", "enter Well"}));
}

TEST_F(ObjectInputTest, WidgetIsEnabledOnlyWhileVisibleUnlockedAndActive)
{
    const auto stone = MakeObject("Stone", 20, 20, 8, 8);
    // Runs through the eight combinations. Only 7, with the three bits set, enables the widget,
    // while hits on a hidden widget depend on the lock alone: 3 is inactive and disabled but still
    // has that flag on.
    for (int bits = 0; bits < 8; ++bits) {
        const bool visible = bits & 1;
        const bool unlocked = bits & 2;
        const bool active = bits & 4;
        stone->SetHidden(!visible);
        stone->SetInputLocked(!unlocked);
        stone->mSetActive(active);
        EXPECT_EQ(stone->GetButton()->IsDisabled(), !(visible && unlocked && active)) << bits;
        EXPECT_EQ(stone->GetButton()->GetHitWhenHidden(), unlocked) << bits;
    }

    // Locking twice changes nothing the second time.
    stone->SetInputLocked(false);
    // The flag is set by hand as a probe. A real change to locked clears it, and a repeated lock
    // leaves it as it was set.
    stone->GetButton()->SetHitWhenHidden(true);
    stone->SetInputLocked(true);
    EXPECT_FALSE(stone->GetButton()->GetHitWhenHidden());
    stone->GetButton()->SetHitWhenHidden(true);
    stone->SetInputLocked(true);
    EXPECT_TRUE(stone->GetButton()->GetHitWhenHidden());

    // A widget made for an inactive object starts disabled.
    const auto later = Brio::ActiveObject::Create("Later", nullptr, {});
    // Deactivated before there is a widget; SetSize creates one later, which must take over the
    // state.
    later->mSetActive(false);
    later->SetOwner(screen.get());
    ASSERT_TRUE(later->SetSize(4, 4, false));
    EXPECT_TRUE(later->GetButton()->IsDisabled());
}

TEST_F(ObjectInputTest, NoOwnerNoHitWidget)
{
    const auto loose = Brio::ActiveObject::Create("Loose", nullptr, {});
    // Without an owner there is no screen to put a widget on, so both calls return false and no
    // button is made.
    EXPECT_FALSE(loose->SetSize(10, 10, false));
    EXPECT_FALSE(loose->SetHitImage(nullptr, false));
    EXPECT_FALSE(loose->GetButton());

    // Made for an owner: 16 x 16 first, then the size asked.
    loose->SetOwner(screen.get());
    ASSERT_TRUE(loose->CreateHitWidget(false));
    EXPECT_EQ(loose->GetWidth(), 16);
    // The object is still at 0,0, so a centred 16 x 16 widget starts at -8,-8.
    EXPECT_EQ(Box(loose->GetButton()->GetRect()), "-8,-8 16x16");
    EXPECT_EQ(loose->GetButton()->GetId(), loose->GetId() + 1000);
    // The widget is not visible itself but accepts hits while hidden.
    EXPECT_FALSE(loose->GetButton()->IsVisible());
    EXPECT_TRUE(loose->GetButton()->GetHitWhenHidden());
    EXPECT_TRUE(manager->HasWidget(loose->GetButton().get()));

    // Recreated: the old widget leaves the tree and a new one with the object's id takes its
    // place. The old one is held here, so the new one cannot take over its memory.
    const std::shared_ptr<Brio::ButtonEx> old = loose->GetButton();
    ASSERT_TRUE(loose->SetSize(10, 10, true));
    const std::shared_ptr<Brio::ButtonEx>& made = loose->GetButton();
    ASSERT_TRUE(made);
    EXPECT_NE(made, old);
    EXPECT_FALSE(manager->HasWidget(old.get()));
    EXPECT_EQ(old->GetManager(), nullptr);
    EXPECT_TRUE(manager->HasWidget(made.get()));
    EXPECT_EQ(made->GetId(), loose->GetId() + 1000);
    EXPECT_EQ(Box(made->GetRect()), "-5,-5 10x10");
    EXPECT_EQ(Box(old->GetRect()), "-8,-8 16x16") << "the old widget was not resized instead";
    EXPECT_EQ(manager->GetChildren().size(), 2u) << "the screen and one hit widget";
}

TEST_F(ObjectInputTest, ParticlesStartAtTheObject)
{
    const auto torch = MakeObject("Torch", 70, 30, 4, 4);
    torch->FireParticle("PS_FIRE", true);
    torch->FireParticle("PS_SMOKE", false);
    torch->FireParticle(nullptr, true);
    torch->SetOwner(nullptr);
    torch->FireParticle("PS_FIRE", true);
    // Four calls leave two entries: a null effect name and an object without an owner are passed
    // over silently.
    EXPECT_EQ(Take(), (EventLog{"particles PS_FIRE at 70,30", "particles PS_SMOKE at 70,30 (not drawn)"}));
}

TEST_F(ObjectInputTest, AHandlerMayDropItsOwnObject)
{
    Brio::ObjectsContainer container;
    auto key = MakeObject("Key", 30, 30, 10, 10);
    container.AddObject(key);
    key->SetClickHandler([&container](ActiveObject& clicked) {
        container.RemoveObject(clicked.SharedFromThis());
    });
    key->SetClickSound("SND_KEY");
    // Kept only to ask the manager about the widget afterwards; the test never reads through it,
    // since the widget may be gone by then.
    const Brio::ButtonEx* widget = key->GetButton().get();
    // From here the container's pointer is the one the test still relies on, so the handler gives
    // up the object in the middle of its own click.
    key.reset();

    Click(30, 30);
    // The sound and the press still follow the removal, so the object lasts until the click is
    // finished. No depress comes, as the widget has left the screen before the release.
    EXPECT_EQ(Take(), (EventLog{"offered Key", "sound SND_KEY", "press 1000"}));
    EXPECT_EQ(Brio::GetBaseObject(0), nullptr);
    EXPECT_FALSE(manager->HasWidget(widget));
    Click(30, 30);
    EXPECT_EQ(Take(), EventLog{});
}

TEST_F(ObjectInputTest, ObjectsBuiltFromASceneFileTakeClicks)
{
    const auto scene = SceneFromText(R"(<scene><root>
        <clip name="Chest" transx="120" transy="80"/>
        <clip name="Door" transx="300" transy="150"/>
      </root><variables>
        <struct name="Chest" Width="40" Height="30" Hint="L#HINT_CHEST" ClickSound="SND_CHEST"/>
        <struct name="Door" Width="20" Height="60" HintTime="2" Hint="HINT_DOOR"/>
      </variables></scene>)");
    std::vector<boost::shared_ptr<ActiveObject>> objects;
    for (const char* name : {"Chest", "Door"}) {
        Brio::sActiveObjectDesc desc;
        ASSERT_TRUE(scene->ReadActiveObjectDesc(name, desc, Brio::sActiveObjectDesc()));
        auto object = ActiveObject::Create(name, "_root", scene);
        EXPECT_EQ(scene->GetClipContent(std::string("_root.") + name), object->GetRenderDelegate());
        object->SetOwner(screen.get());
        // The position is taken from the clip, so the widget made by SetSize lands where the scene
        // file puts it.
        object->SetPosition(object->FindClip()->GetAbsolutePosition());
        ASSERT_TRUE(object->SetSize(desc.mWidth, desc.mHeight, false));
        object->SetHintText(desc.mHint);
        // A description without a hint time holds 0, which is turned into -1 for "auto". The chest
        // takes this path, while the door keeps its 2 seconds.
        object->SetHintTime(desc.mHintTime == 0 ? -1 : desc.mHintTime);
        object->SetClickSound(desc.mClickSound);
        LogHandlers(*object);
        // The list keeps the objects alive for the clicks below.
        objects.push_back(object);
    }

    // The chest covers x 100 to 139 and y 65 to 94, so this is its last pixel. The door covers x
    // 290 to 309 and y 120 to 179.
    Click(139, 94);
    Click(300, 170);
    Click(200, 120); // between them: the screen's own area
    // The hint "L#HINT_CHEST" from the file arrives without its "L#". The door has no click sound,
    // so no sound line follows its click.
    EXPECT_EQ(Take(), (EventLog{"enter Chest", "message HINT_CHEST auto", "offered Chest", "click Chest",
                               "sound SND_CHEST", "press 1000", "depress 1000", "leave Chest", "enter Door",
                               "message HINT_DOOR 2s", "offered Door", "click Door", "press 1001",
                               "depress 1001", "leave Door"}));
}

} // namespace
} // namespace BrioTest
