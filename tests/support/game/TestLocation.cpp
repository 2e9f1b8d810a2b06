/*
 * Gives the tests a small location whose scene text is written to a temporary folder and loaded
 * when the screen first comes on top. StartAtTestLocation brings the game to its menu and makes a
 * player before PushTestLocation puts the location on the screens.
 */
#include "support/game/TestLocation.h"

#include "support/game/PlayDriver.h"

#include "framework/graphics/Graphics.h"
#include "framework/scene/Scene.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace BrioTest {

namespace {

// A floor over the whole game area, a chest, and the clip the HUD hangs into.
const char* const kRoomScene = R"(<?xml version="1.0"?>
<scene>
  <root>
    <FilledRect name="Floor" transx="512" transy="384" width="1024" height="768" color="0xFF3A4A5E"/>
    <FilledRect name="Chest" transx="300" transy="420" width="180" height="120" color="0xFF8A6A3A"/>
    <clip name="Hud"/>
  </root>
</scene>
)";

} // namespace

TestLocation::TestLocation() : TakeUseGamesBase(Brio::GetGameApp()) {}

void TestLocation::OnBecameTop()
{
    TakeUseGamesBase::OnBecameTop();
    // The base class hears of every return to the top, but the room is built once; a second build
    // would load the scene again over the one in use.
    if (mBuilt)
        return;
    mBuilt = true;
    mRoom.scene->LoadFile(mFolder.Write("TestLocation.xml", kRoomScene));
    SetCurrentSubGame(&mRoom);
    if (GetHud()) {
        // The HUD is hung into the loaded scene before it is built.
        mRoom.scene->ReplaceClipContent("_root.Hud", GetHud(), "Hud", true);
        GetHud()->Build();
    }
    OnSceneReady(true);
    RevealFromOverlay();
}

void TestLocation::Draw(Brio::Graphics& g)
{
    if (GetScene())
        GetScene()->Draw(g);
    DrawOverlays(g);
}

Brio::TMenuWidget& TestLocation::Hud() const
{
    // The cast gives null both for a missing HUD and for one of another type, so one test covers
    // both.
    auto* hud = dynamic_cast<Brio::TMenuWidget*>(GetHud().get());
    if (!hud)
        throw std::logic_error("the test location has not the game's HUD");
    return *hud;
}

std::shared_ptr<TestLocation> PushTestLocation(PlayDriver& game)
{
    auto location = std::make_shared<TestLocation>();
    game.PushScreen(location);
    game.WaitForScreen("TestLocation");
    game.Run(0.5f);
    return location;
}

void StartAtTestLocation(PlayDriver& game, std::shared_ptr<TestLocation>& location, const wchar_t* player)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    // On failure ASSERT_TRUE returns from this function only: location stays as it was, and the
    // caller runs on unless it checks for the failure.
    ASSERT_TRUE(Brio::CreatePlayerProfile(player));
    location = PushTestLocation(game);
}

} // namespace BrioTest
