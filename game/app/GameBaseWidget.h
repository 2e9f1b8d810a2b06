#pragma once
// The base widget of every game screen: the screen's timed commands and particle effects, its
// paused flag, the standard button ids and the close protocol's hooks.

#include "framework/particles/ParticleManager.h"
#include "framework/scene/Command.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/Widget.h"

#include <memory>
#include <string>

#include <boost/function.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BoundedIArchive;
class IGameApp;
class noxParticleSystem;

class TGameBaseWidget : public Widget, public ButtonListener, public ScrollListener {
public:
    // Standard button ids.
    static constexpr int kStartButton = 10001;
    static constexpr int kExitButton = 10002;
    static constexpr int kEscapeButton = 10003;
    static constexpr int kEscapeKey = 27;

    // The application is not owned and may be null.
    explicit TGameBaseWidget(IGameApp* app);
    ~TGameBaseWidget() override;

    void Update() override {}
    // Unless paused, the commands and then the particles advance by dt.
    void UpdateTime(float dt) override;
    // Escape is button id 10003; other keys do nothing.
    void KeyDown(int key) override;
    // 10001 StartScreen, 10002 ExitToMenu, 10003 OnEscape.
    void ButtonDepress(int id, int button) override;

    // Drops every particle system of the screen.
    virtual void ClearScene();
    virtual void DrawParticles(Graphics& g);
    // What button 10001 does; runs with the start flag set.
    virtual void StartScreen() {}
    // The close operation of the screen.
    virtual void DoClose() {}
    // Button 10002: the close operation, with the exit flag set while it runs.
    virtual void ExitToMenu();
    virtual void OnEscape() {}
    // Seconds a close waits before the screen goes.
    virtual float GetFadeTime() { return 0.0f; }
    // The full-screen fade overlay is fading (the screen has none here).
    virtual bool IsOverlayFading() const { return false; }

    // The callback once, after the delay.
    boost::shared_ptr<TCommand> AddDelayedCall(boost::function<void()> callback, float delay);
    // A copy of the particle resource's template started in the screen's particle manager at
    // (x, y); a system not drawn is still stepped (its owner draws it). Empty when the manager
    // is full or the resource is unknown.
    std::shared_ptr<noxParticleSystem> SpawnParticles(const std::string& id, float x, float y, bool drawn);

    IGameApp* GetGameApp() const { return mGameApp; }
    TCommandManager& GetCommandManager() { return mCommands; }
    noxParticleManager* GetParticleManager() const { return mParticles.get(); }
    bool IsPaused() const { return mPaused; }
    void SetPaused(bool paused) { mPaused = paused; }
    // Set while the HUD shows a trophy or dialog notice.
    bool IsNoticeShown() const { return mNoticeShown; }
    void SetNoticeShown(bool shown) { mNoticeShown = shown; }
    // Set while the handler of button 10001 runs.
    bool IsStarting() const { return mStarting; }

    // The part of a saved game: three flags (paused, starting, exiting), then the command
    // lists. The load clears the commands first.
    void SaveBasePart(boost::archive::binary_oarchive& ar) const;
    void LoadBasePart(BoundedIArchive& ar);

private:
    IGameApp* mGameApp;
    bool mPaused = false;
    bool mStarting = false;
    bool mExiting = false;
    bool mNoticeShown = false;
    TCommandManager mCommands;
    std::shared_ptr<noxParticleManager> mParticles;
};

// A stand-alone system of the particle resource, fired at (x, y); no manager owns it. Empty
// when the resource is unknown.
std::shared_ptr<noxParticleSystem> CreateParticleSystem(const std::string& id, float x, float y);

} // namespace Brio
