// Location D saved in the middle of its timed steps and continued with "Play": the red ruby on
// its 3-second way back from a mask and the black ruby in its 0.8 seconds out of the fire run on
// the loaded location, with the loaded scene's own images.

#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"

#include "framework/functioninfo/FunctionInfo.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Command.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/d/TLocationD.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Brio::TLocationD;
using BrioTest::PlayDriver;

namespace {

// The registered names of what the location's command manager holds.
std::vector<std::string> Queued(TLocationD& location)
{
    // One name per pending command, in the manager's order; a command whose bound function is not
    // registered still gets an entry, so none drops out of the list unseen.
    std::vector<std::string> names;
    for (const auto& command : location.GetCommandManager().GetCommands()) {
        const auto* entry = Brio::FindFunctionInfoFor(Brio::GetBoundFunctionKey(command->GetAction()));
        names.push_back(entry ? entry->GetName() : "(unregistered)");
    }
    return names;
}

// Matches the whole registered name with its class prefix, so a command bound to another class's
// method of the same name is not counted.
int Count(const std::vector<std::string>& names, const std::string& name)
{
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// Looks the image up in the scene the given sub-scene holds now, so after a load it has to be
// asked again with the loaded location's sub-scene.
boost::shared_ptr<Brio::TImageExRenderable> ImageDSaves(TLocationD::sSubGame& subGame, const std::string& path)
{
    return subGame.scene->GetContentAs<Brio::TImageExRenderable>(path);
}

// Left through the HUD's exit and entered again with "Play".
TLocationD& SaveAndContinueDSaves(PlayDriver& game)
{
    // Leaving ends the old location and "Play" builds another from the save: the caller goes on
    // with the returned reference and no longer touches the one it had.
    BrioTest::LeaveThroughExit(game);
    return BrioTest::EnterThroughPlay<TLocationD>(game);
}

} // namespace

// The pending command, the locked passage and the ruby's absence are checked right after loading,
// before time runs on, so the later changes can come only from the restored command.
TEST(LocationDSaves, ARedRubyOnItsWayBackFromAMaskReturnsOnTheLoadedLocation)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = BrioTest::StartIn<TLocationD>(game);
    BrioTest::Settle(game, d);
    d.mGotoD2(*d.GetExit());
    BrioTest::Settle(game, d);
    const auto mask = BrioTest::FindObject(d.SubGameD2(), "Face4");
    ASSERT_TRUE(mask);
    // Created directly, not picked up, so the inventory holds no ruby until the return puts one
    // there.
    boost::shared_ptr<Brio::Item> ruby = d.CreateItemByName("Ruby", "Ruby", "RubyDef");
    ASSERT_TRUE(ruby);
    // A wrong use still takes the ruby: the handler empties the caller's pointer and queues the
    // return.
    EXPECT_EQ(d.mD1Face2Use(*mask, ruby), Brio::USE_WRONG);
    EXPECT_FALSE(ruby) << "taken by the mask";
    EXPECT_FALSE(d.GetD2GotoD1()->IsActive()) << "the way back locked meanwhile";
    EXPECT_EQ(Count(Queued(d), "TLocationD::mD2ReturnRuby"), 1);
    EXPECT_EQ(Count(Queued(d), "BaseObject::mSetActive"), 1) << "the mask's return, kept by a save";
    // 1.0 of the 3 seconds pass before the save, which leaves 2.0 for the loaded location.
    game.Run(1.0f);

    TLocationD& loaded = SaveAndContinueDSaves(game);
    ASSERT_EQ(loaded.GetCurrentSubGame(), &loaded.SubGameD2());
    EXPECT_EQ(Count(Queued(loaded), "TLocationD::mD2ReturnRuby"), 1);
    EXPECT_FALSE(BrioTest::InInventory(loaded, "Ruby"));
    EXPECT_FALSE(loaded.GetD2GotoD1()->IsActive());
    EXPECT_TRUE(ImageDSaves(loaded.SubGameD2(), "_root.Face4.red1")->IsVisible());
    // 2.2 seconds cover the remaining 2.0 but not a full 3, so a delay that began again at the
    // load would still be pending here.
    game.Run(2.2f);
    EXPECT_TRUE(BrioTest::InInventory(loaded, "Ruby")) << "back in the inventory";
    EXPECT_TRUE(loaded.GetD2GotoD1()->IsActive());
    EXPECT_FALSE(ImageDSaves(loaded.SubGameD2(), "_root.Face4.red1")->IsVisible());
    // Found anew by name, because the mask from before the save belongs to the location that was
    // left.
    EXPECT_TRUE(BrioTest::FindObject(loaded.SubGameD2(), "Face4")->IsActive());
    EXPECT_EQ(Count(Queued(loaded), "TLocationD::mD2ReturnRuby"), 0);
}

TEST(LocationDSaves, ABlackRubyOnItsWayOutOfTheFireComesOutOnTheLoadedLocation)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = BrioTest::StartIn<TLocationD>(game);
    BrioTest::Settle(game, d);
    const auto fire = BrioTest::FindObject(d.SubGameD1(), "Fire3");
    ASSERT_TRUE(fire);
    boost::shared_ptr<Brio::Item> ruby = d.CreateItemByName("Ruby", "Ruby", "RubyDef");
    ASSERT_EQ(d.mD1FireUse(*fire, ruby), Brio::USE_CORRECT);
    // Gives the red ruby time to burn black before the machete is used on the same fire.
    game.Run(3.2f);
    boost::shared_ptr<Brio::Item> machete = d.CreateItemByName("Machete", "Machete", "MacheteDef");
    ASSERT_EQ(d.mD1FireUse(*fire, machete), Brio::USE_CORRECT);
    EXPECT_FALSE(fire->IsActive());
    EXPECT_EQ(Count(Queued(d), "TLocationD::mD1BlackRubyFromFire"), 1);
    // 0.3 of the 0.8 seconds pass, so 0.5 are left at the save.
    game.Run(0.3f);

    TLocationD& loaded = SaveAndContinueDSaves(game);
    EXPECT_EQ(Count(Queued(loaded), "TLocationD::mD1BlackRubyFromFire"), 1);
    // The fire and both images are taken from the loaded scene before the delay ends; the checks
    // after it then show that the restored command changed these very objects.
    const auto loadedFire = BrioTest::FindObject(loaded.SubGameD1(), "Fire3");
    ASSERT_TRUE(loadedFire);
    EXPECT_FALSE(loadedFire->IsActive());
    const auto black = ImageDSaves(loaded.SubGameD1(), "_root.Fire3.black");
    const auto red = ImageDSaves(loaded.SubGameD1(), "_root.Fire3.red");
    ASSERT_TRUE(black && red);
    EXPECT_TRUE(black->IsVisible());
    EXPECT_FALSE(BrioTest::InInventory(loaded, "BlackRuby"));
    // 0.7 seconds exceed the 0.5 left but fall short of a whole 0.8, so the elapsed part must have
    // been saved too.
    game.Run(0.7f);
    EXPECT_EQ(loaded.GetRubiesFromFire(), 1);
    EXPECT_TRUE(BrioTest::InInventory(loaded, "BlackRuby"));
    EXPECT_TRUE(loadedFire->IsActive()) << "the fire the call was bound to is the loaded scene's";
    EXPECT_FALSE(black->IsVisible()) << "so are the images";
    EXPECT_FALSE(red->IsVisible());
    // The fires lose their hint text with the third black ruby; the count is 1 here, so each of
    // them must still have it.
    for (const auto& other : loaded.GetFires())
        EXPECT_EQ(other->GetHintText(), "D1_FIRE_HINT2") << "one ruby of three: the hint stays";
}
