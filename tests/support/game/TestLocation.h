#pragma once

// A location of the tests that the driver can push into the real game: a room on a scene of its
// own, whose HUD the game's HUD maker made. When it first comes on top it builds as a location
// does: its scene, its HUD hung into the clip "_root.Hud" and built from the game data's
// "properties\Menu.xml", the fade overlay revealed. It writes down its save requests, and it
// answers every hint request with a hint.

#include "game/core/TakeUseGamesBase.h"
#include "support/TempFolder.h"

#include <memory>

namespace Brio {
class TMenuWidget;
} // namespace Brio

namespace BrioTest {

class TestLocation : public Brio::TakeUseGamesBase {
public:
    TestLocation();

    const char* GetClassName() const override { return "TestLocation"; }
    void OnBecameTop() override;
    void RequestSave() override { ++saveRequests; }
    bool RequestHint() override
    {
        ++hintRequests;
        return true;
    }
    void Draw(Brio::Graphics& g) override;

    // The HUD the game gave it; fails the test when it is not the game's.
    Brio::TMenuWidget& Hud() const;

    int saveRequests = 0;
    int hintRequests = 0;

private:
    TempFolder mFolder;
    sSubGame mRoom;
    bool mBuilt = false;
};

class PlayDriver;

// A test location pushed on the running game, once on top and its fade overlay revealed.
std::shared_ptr<TestLocation> PushTestLocation(PlayDriver& game);
// The game started to its menu, a new player of that name made, and a test location pushed.
// Fails the test when the player cannot be made.
void StartAtTestLocation(PlayDriver& game, std::shared_ptr<TestLocation>& location, const wchar_t* player = L"Mira");

} // namespace BrioTest
