// Location D's halls in the real game on its generated data: the sub-scene switch with the fire
// loop, the shadow, the unvisited flags and the HUD's panels around D3's button search; the
// buttons pushed toward the middle of the screen and the tenth opening the doors; the ambient
// effects as timelines (the bat, the glow worm, the shadow, the eyes).

#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"
#include "support/game/StateDump.h"

#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/functioninfo/FunctionInfo.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/SceneControlHelper.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/d/TLocationD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Brio::TLocationD;
using BrioTest::PlayDriver;

namespace {

// How many fire loops the location keeps playing.
int FireLoops(const TLocationD& location)
{
    const int fire = Brio::System::GetResourceManager()->GetSoundId("SOUND_D_FIRE");
    int count = 0;
    for (const auto& sound : location.GetSounds())
        count += sound.soundId == fire ? 1 : 0;
    return count;
}

// The pending commands that call the registered member, by their registered names.
std::vector<Brio::GamesBase::CommandPtr> Pending(const TLocationD& location, const std::string& member)
{
    std::vector<Brio::GamesBase::CommandPtr> found;
    for (const auto& command : location.GetPendingCommands()) {
        const auto* entry = Brio::FindFunctionInfoFor(Brio::GetBoundFunctionKey(command->GetAction()));
        if (entry && entry->GetName() == "TLocationD::" + member)
            found.push_back(command);
    }
    return found;
}

std::string DumpDHalls(const TLocationD& location)
{
    return BrioTest::DumpWithoutCommands(location, location.DescribeOwnFields());
}

Brio::ClipPtr Clip(TLocationD::sSubGame& subGame, const std::string& path)
{
    return subGame.scene ? subGame.scene->GetClip(path) : Brio::ClipPtr();
}

Brio::TMenuWidget& HudDHalls(const TLocationD& location)
{
    auto* hud = dynamic_cast<Brio::TMenuWidget*>(location.GetHud().get());
    EXPECT_NE(hud, nullptr);
    return *hud;
}

} // namespace

TEST(LocationDHalls, SubSceneSwitchAsATable)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = BrioTest::StartIn<TLocationD>(game);
    BrioTest::Settle(game, d);
    Brio::ActiveObject& any = *d.GetExit();
    ASSERT_EQ(d.GetCurrentSubGame(), &d.SubGameD1());
    EXPECT_EQ(FireLoops(d), 1);
    const Brio::GamesBase::CommandPtr shadow = d.GetShadowCommand();
    ASSERT_TRUE(shadow);

    // To the sub-scene shown: nothing, no sound stopped or started, the shadow kept.
    const std::string before = DumpDHalls(d);
    const std::size_t sounds = d.GetSounds().size();
    d.mGotoD1(any);
    EXPECT_EQ(DumpDHalls(d), before);
    EXPECT_EQ(d.GetSounds().size(), sounds);
    EXPECT_EQ(d.GetShadowCommand(), shadow);
    EXPECT_TRUE(d.IsSubGameReady());

    // Leaving D1: the fire loop stopped, the shadow finished and not pending any more; the
    // unvisited flag of D2 cleared.
    ASSERT_TRUE(d.IsSubSceneUnvisited(1));
    d.mGotoD2(any);
    EXPECT_EQ(d.GetCurrentSubGame(), &d.SubGameD2());
    EXPECT_EQ(FireLoops(d), 0);
    EXPECT_FALSE(d.GetShadowCommand());
    EXPECT_TRUE(Pending(d, "mMakeMovingShadow").empty());
    EXPECT_FALSE(d.IsSubSceneUnvisited(1));
    EXPECT_TRUE(d.IsSubGameReady());

    // Back into D1 with the gate closed: the loop again, the shadow scheduled once.
    d.mGotoD1(any);
    EXPECT_EQ(FireLoops(d), 1);
    ASSERT_TRUE(d.GetShadowCommand());
    EXPECT_EQ(Pending(d, "mMakeMovingShadow").size(), 1u);
    game.Run(0.5f);

    // D3 entered: its flag cleared; the button search started there.
    ASSERT_TRUE(d.IsSubSceneUnvisited(2));
    d.mGotoD3(any);
    EXPECT_FALSE(d.IsSubSceneUnvisited(2));
    BrioTest::Settle(game, d);
    d.mD3CubbyClick(*BrioTest::FindObject(d.SubGameD3(), "Cubby"));
    ASSERT_TRUE(d.GetHoList());
    game.WaitUntil([&] { return d.GetHoList()->IsShown() && !HudDHalls(d).IsPanelChanging(); }, "the button list");
    EXPECT_TRUE(d.GetHoList()->IsActive());
    EXPECT_EQ(HudDHalls(d).GetPanelMode(), 1);
    EXPECT_FALSE(d.GetInventory()->IsActive());

    // Out of D3 while it runs: the inventory comes back; in again with an item held: the item
    // goes back to the bar and the list returns.
    d.mGotoD1(any);
    EXPECT_FALSE(d.GetHoList()->IsShown());
    EXPECT_TRUE(d.GetHoList()->IsActive()) << "the search goes on";
    game.WaitUntil([&] { return d.GetInventory()->IsActive() && !HudDHalls(d).IsPanelChanging(); }, "the inventory back");
    EXPECT_EQ(HudDHalls(d).GetPanelMode(), 0);
    BrioTest::Settle(game, d);
    game.PickItem("Machete");
    ASSERT_TRUE(d.GetHeldItem());
    d.mGotoD3(any);
    EXPECT_FALSE(d.GetHeldItem()) << "dropped back into the inventory";
    EXPECT_FALSE(d.GetInventory()->IsActive());
    game.WaitUntil([&] { return d.GetHoList()->IsShown() && !HudDHalls(d).IsPanelChanging(); }, "the list again");
    EXPECT_EQ(HudDHalls(d).GetPanelMode(), 1);
    EXPECT_TRUE(BrioTest::InInventory(d, "Machete"));
    EXPECT_FALSE(d.IsSubSceneUnvisited(0));

    // The gate open: entering D1 schedules no shadow any more.
    d.mD1WheelsGameWon();
    EXPECT_FALSE(d.GetShadowCommand());
    d.mGotoD1(any);
    EXPECT_EQ(FireLoops(d), 1);
    EXPECT_FALSE(d.GetShadowCommand());
    EXPECT_TRUE(Pending(d, "mMakeMovingShadow").empty());
}

TEST(LocationDHalls, ButtonsArePushedTowardTheMiddleAndTheTenthOpensTheDoors)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = BrioTest::StartIn<TLocationD>(game);
    BrioTest::Settle(game, d);
    d.mGotoD3(*d.GetExit());
    BrioTest::Settle(game, d);
    d.mD3CubbyClick(*BrioTest::FindObject(d.SubGameD3(), "Cubby"));
    const boost::shared_ptr<Brio::HiddenObjectsList> list = d.GetHoList();
    ASSERT_TRUE(list);
    std::vector<std::string> order;
    for (int i = 0; i < list->GetEntryCount(); ++i)
        order.push_back(list->GetEntry(i).type);
    EXPECT_EQ(order, (std::vector<std::string>{"Button1", "Button8", "Button5", "Button9", "Button3", "Button7",
                                               "Button2", "Button4", "Button6", "Button10"}));
    game.WaitUntil([&] { return list->IsShown() && !HudDHalls(d).IsPanelChanging(); }, "the button list");
    // The list draws its lines alone, straight on the HUD's panel: the corner of its margin shows
    // the panel's light strip, not a dark band.
    game.Step();
    const int width = game.GetLastFrameWidth();
    const std::vector<std::uint32_t>& pixels = game.GetLastFramePixels();
    const int x = static_cast<int>(list->GetPosition().x) + 1;
    const int y = static_cast<int>(list->GetPosition().y) + 1;
    ASSERT_GT(width, x);
    ASSERT_GT(pixels.size(), static_cast<std::size_t>(y * width + x));
    const std::uint32_t corner = pixels[static_cast<std::size_t>(y * width + x)];
    EXPECT_GT(std::max({(corner >> 16) & 0xFFu, (corner >> 8) & 0xFFu, corner & 0xFFu}), 100u)
        << std::hex << corner;

    // Each button 4 px and 2 px toward the middle of the 1024 x 768 screen over half a second,
    // whichever side of x = 512 and y = 384 it lies on.
    std::map<std::string, int> quadrants;
    const Brio::ClipPtr doors = Clip(d.SubGameD3(), "_root.Doors");
    ASSERT_TRUE(doors);
    const float doorsX = doors->GetPosition().x;
    for (int n : {10, 1, 7, 3, 5, 2, 9, 4, 8, 6}) {
        const std::string name = "Button" + std::to_string(n);
        const auto button = BrioTest::FindObject(d.SubGameD3(), name);
        const Brio::ClipPtr clip = Clip(d.SubGameD3(), "_root." + name);
        ASSERT_TRUE(button && clip) << name;
        ASSERT_TRUE(button->IsActive()) << name;
        const Brio::BrioVector2 at = clip->GetAbsolutePosition();
        const float dx = at.x < 512.0f ? 4.0f : -4.0f;
        const float dy = at.y < 384.0f ? 2.0f : -2.0f;
        ++quadrants[std::string(dx > 0 ? "left" : "right") + (dy > 0 ? " top" : " bottom")];
        d.mD3ButtonClick(*button);
        EXPECT_FALSE(button->IsActive()) << name;
        if (n != 6) {
            game.Run(0.6f);
            const Brio::BrioVector2 now = clip->GetAbsolutePosition();
            EXPECT_NEAR(now.x - at.x, dx, 0.3f) << name;
            EXPECT_NEAR(now.y - at.y, dy, 0.3f) << name;
        }
    }
    EXPECT_GE(quadrants.size(), 2u) << "buttons on more than one side of the middle";
    EXPECT_EQ(d.GetButtonsPressed(), 10);
    EXPECT_EQ(list->GetRemaining(), 0);
    EXPECT_FALSE(d.GetHoList()) << "finished and dropped";

    // The doors 65 px to the left in 2 s; the wheel takeable 2 s after the tenth button.
    const auto wheel = BrioTest::FindItem(d.SubGameD3(), "Wheel");
    ASSERT_TRUE(wheel);
    EXPECT_FALSE(wheel->IsActive());
    game.Run(1.0f);
    EXPECT_NEAR(doors->GetPosition().x, doorsX - 32.5f, 1.0f);
    game.Run(0.9f);
    EXPECT_FALSE(wheel->IsActive());
    game.Run(0.2f);
    EXPECT_TRUE(wheel->IsActive());
    EXPECT_NEAR(doors->GetPosition().x, doorsX - 65.0f, 0.5f);
    // The doors slide aside within the cubby, off the neighbouring painting, and uncover the
    // wheel, which lies in the cubby, not at the screen's corner.
    const auto cubbyObject = BrioTest::FindObject(d.SubGameD3(), "Cubby");
    ASSERT_TRUE(cubbyObject);
    const Brio::BrioVector2 cubby = Brio::GetWorldPosition(*cubbyObject);
    const float cubbyHalf = static_cast<float>(cubbyObject->GetWidth()) / 2.0f;
    const auto doorsImage = d.SubGameD3().scene->GetContentAs<Brio::TImageExRenderable>("_root.Doors");
    ASSERT_TRUE(doorsImage && doorsImage->GetImage());
    const float doorsHalf = static_cast<float>(doorsImage->GetImage()->GetWidth()) / 2.0f;
    const float doorsAt = doors->GetAbsolutePosition().x;
    EXPECT_GE(doorsAt - doorsHalf, cubby.x - cubbyHalf - 0.5f) << "the open doors stay on the cubby";
    const Brio::BrioVector2 wheelAt = Brio::GetWorldPosition(*wheel);
    EXPECT_LT(std::fabs(wheelAt.x - cubby.x), cubbyHalf);
    EXPECT_NEAR(wheelAt.y, cubby.y, 1.0f);
    EXPECT_GE(wheelAt.x, doorsAt + doorsHalf) << "the wheel uncovered by the doors";
    game.WaitUntil([&] { return d.GetInventory()->IsActive() && HudDHalls(d).GetPanelMode() == 0; }, "the inventory back");
}

// The ambient effects with the run's seeded generators: delays within their ranges, the places
// they show in, and none of them pending twice.
TEST(LocationDHalls, AmbienceTimelines)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = BrioTest::StartIn<TLocationD>(game);
    BrioTest::Settle(game, d);
    for (const char* effect : {"mMakeBat", "mMakeGlowWorm", "mMakeEyes", "mMakeMovingShadow"})
        EXPECT_EQ(Pending(d, effect).size(), 1u) << effect;

    // The bat: its next flight 10 to 20 s after this one has landed.
    const Brio::ClipPtr batTree = Clip(d.SubGameD1(), "_root.FlyingBat");
    ASSERT_TRUE(batTree);
    for (const auto& command : Pending(d, "mMakeBat"))
        command->FinishNow();
    game.Step();
    d.mMakeBat();
    auto bat = Pending(d, "mMakeBat");
    ASSERT_EQ(bat.size(), 1u);
    const float batDelay = bat.front()->GetDelay();
    ASSERT_GT(batTree->GetChildCount(), 0) << "a bat in flight";
    float flight = 0.0f;
    while (batTree->GetChildCount() > 0 && flight < 30.0f) {
        game.Step();
        flight += PlayDriver::kStep;
    }
    EXPECT_GE(batDelay - flight, 10.0f - 0.1f);
    EXPECT_LE(batDelay - flight, 20.0f + 0.1f);

    // The glow worm: at its next run from the right edge, after 3 s along its arcs to the left
    // edge, where it is before the run after (5 to 15 s after the walk).
    const Brio::ClipPtr worm = Clip(d.SubGameD1(), "_root.GlowWorm");
    ASSERT_TRUE(worm);
    const auto wormRun = Pending(d, "mMakeGlowWorm");
    ASSERT_EQ(wormRun.size(), 1u);
    const Brio::GamesBase::CommandPtr wormCommand = wormRun.front();
    game.FastForwardUntil(
        [&] {
            const auto pending = Pending(d, "mMakeGlowWorm");
            return !pending.empty() && pending.front() != wormCommand;
        },
        "the worm's next run", 200.0f);
    EXPECT_EQ(worm->GetPosition().x, 1030.0f);
    EXPECT_EQ(worm->GetPosition().y, 440.0f);
    const float wormDelay = Pending(d, "mMakeGlowWorm").front()->GetDelay();
    game.Run(2.9f);
    EXPECT_EQ(worm->GetPosition().x, 1030.0f) << "still waiting";
    game.Run(0.5f);
    EXPECT_LT(worm->GetPosition().x, 1030.0f) << "on its way";
    game.FastForward(wormDelay - 3.4f - 0.5f);
    EXPECT_NEAR(worm->GetPosition().x, -10.0f, 1.0f) << "at the left edge before the next run";
    EXPECT_NEAR(worm->GetPosition().y, 457.0f, 1.0f);

    // The shadow: every 7 to 17 s in D1 while the gate is closed.
    for (int pass = 0; pass < 2; ++pass) {
        const Brio::GamesBase::CommandPtr shadow = d.GetShadowCommand();
        ASSERT_TRUE(shadow) << pass;
        game.WaitUntil([&] { return d.GetShadowCommand() != shadow; }, "the shadow's pass", 20.0f);
        ASSERT_TRUE(d.GetShadowCommand()) << pass;
        // Read in the frame that queued it: at most one step of it has run.
        EXPECT_GE(d.GetShadowCommand()->GetDelay() + PlayDriver::kStep, 7.0f) << pass;
        EXPECT_LE(d.GetShadowCommand()->GetDelay(), 17.0f) << pass;
        EXPECT_EQ(Pending(d, "mMakeMovingShadow").size(), 1u);
    }

    // The eyes: in D1 only the next call (3 to 7 s), no eyes made; in D2 a pair of eyes.
    const auto eyesMade = [&](TLocationD::sSubGame& subGame) {
        int made = 0;
        for (int n = 1; n <= 3; ++n)
            if (const Brio::ClipPtr place = Clip(subGame, "_root.Eyes" + std::to_string(n)))
                made += place->FindChild("Img") ? 1 : 0;
        return made;
    };
    // The eyes' places are dark until eyes open there: they draw nothing of their own.
    for (TLocationD::sSubGame* subGame : {&d.SubGameD2(), &d.SubGameD3()})
        for (int n = 1; n <= 3; ++n) {
            const Brio::ClipPtr place = Clip(*subGame, "_root.Eyes" + std::to_string(n));
            ASSERT_TRUE(place) << n;
            EXPECT_FALSE(place->GetContent()) << "Eyes" << n;
        }
    for (const auto& command : Pending(d, "mMakeEyes"))
        command->FinishNow();
    game.Step();
    d.mMakeEyes();
    auto eyes = Pending(d, "mMakeEyes");
    ASSERT_EQ(eyes.size(), 1u);
    EXPECT_GE(eyes.front()->GetDelay(), 3.0f);
    EXPECT_LE(eyes.front()->GetDelay(), 7.0f);
    EXPECT_EQ(eyesMade(d.SubGameD2()), 0);
    d.mGotoD2(*d.GetExit());
    for (const auto& command : Pending(d, "mMakeEyes"))
        command->FinishNow();
    game.Step();
    d.mMakeEyes();
    EXPECT_EQ(eyesMade(d.SubGameD2()), 1);
    EXPECT_EQ(Pending(d, "mMakeEyes").size(), 1u);
    EXPECT_TRUE(Pending(d, "mMakeMovingShadow").empty()) << "no shadow outside D1";
    for (const char* effect : {"mMakeBat", "mMakeGlowWorm", "mMakeEyes"})
        EXPECT_EQ(Pending(d, effect).size(), 1u) << effect;
}
