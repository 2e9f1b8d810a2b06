#pragma once

// A location of the tests that the driver can push into the real game: a room on a scene of its
// own, whose HUD the game's HUD maker made. When it first comes on top it builds as a location
// does: its scene, its HUD hung into the clip "_root.Hud" and built from the game data's
// "properties\Menu.xml", the fade overlay revealed. It writes down its save requests.
//
// Until the game has its options dialog, OptionsStandIn gives the HUD's in-game menu one: a
// full-screen widget whose close button (widget id 121212) hides it and runs its close callback.

#include "framework/widgets/Widget.h"
#include "game/core/TakeUseGamesBase.h"
#include "support/TempFolder.h"

#include <memory>

#include <boost/function.hpp>

namespace Brio {
class ButtonEx;
class TMenuWidget;
} // namespace Brio

namespace BrioTest {

class TestLocation : public Brio::TakeUseGamesBase {
public:
    TestLocation();

    const char* GetClassName() const override { return "TestLocation"; }
    void OnBecameTop() override;
    void RequestSave() override { ++saveRequests; }
    void Draw(Brio::Graphics& g) override;

    // The HUD the game gave it; fails the test when it is not the game's.
    Brio::TMenuWidget& Hud() const;

    int saveRequests = 0;

private:
    TempFolder mFolder;
    sSubGame mRoom;
    bool mBuilt = false;
};

class OptionsStandIn : public Brio::Widget {
public:
    static constexpr int kCloseId = 121212;

    explicit OptionsStandIn(boost::function<void()> onClose);
    ~OptionsStandIn() override;
    // The close button shows and hides with it.
    void SetVisible(bool visible) override;
    void Draw(Brio::Graphics& g) override;

private:
    std::shared_ptr<Brio::ButtonEx> mClose;
    boost::function<void()> mOnClose;
};

// Installs OptionsStandIn as the options dialog of every HUD built from now on, for the
// lifetime of the object.
class ScopedOptionsStandIn {
public:
    ScopedOptionsStandIn();
    ~ScopedOptionsStandIn();
    ScopedOptionsStandIn(const ScopedOptionsStandIn&) = delete;
    ScopedOptionsStandIn& operator=(const ScopedOptionsStandIn&) = delete;
};

} // namespace BrioTest
