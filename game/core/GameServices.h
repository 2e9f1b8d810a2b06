#pragma once
// What the game core asks of the game application: its services, the in-game HUD and its
// spawner and the overlay screens of a game screen. The application implements these
// interfaces; the core reaches the application only through them.

#include "framework/scene/ClipContent.h"

#include <memory>
#include <string>

#include <boost/function.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/shared_ptr.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BoundedIArchive;
class GamesBase;
class Graphics;
class Image;
class NotebookInfo;
class Scene;
class SoundInstance;
class Widget;

// An overlay screen of a game screen (the "MajorHint" scene screen is one).
class IOverlayScreen {
public:
    virtual ~IOverlayScreen() = default;
    virtual bool IsActive() const = 0;
    // The scene it shows and for how long once started.
    virtual void SetScene(const boost::shared_ptr<Scene>& /*scene*/, float /*displayTime*/) {}
    virtual void Start() {}
    virtual void BringToFront() {}
};

// The named overlay screens of one game screen, updated and drawn with it.
class IScreensManager {
public:
    virtual ~IScreensManager() = default;
    // The screen kept under the name: the offered one, or the one that already has the name.
    virtual std::shared_ptr<IOverlayScreen> AddScreen(const std::string& name,
                                                      std::shared_ptr<IOverlayScreen> screen) = 0;
    virtual void Update(float dt) = 0;
    virtual void Draw(Graphics& g) = 0;
    virtual void BringToFront() {}
};

// The in-game HUD as its game screen drives it. A clip content; a save holds it under the
// export key of its implementation, with nothing of its own in the object itself.
class TMenuIntereface : public TRenderable {
public:
    // Lower-panel mode 0, 1 or 2, set at once.
    virtual void SetPanelMode(int mode) = 0;
    // Runs the callback at once when the mode is current, else once the panel has switched.
    virtual void SwitchPanelMode(int mode, boost::function<void()> onSwitched) = 0;
    // The hint sound and the spinning compass: the next action is in another sub-view.
    virtual void PointOtherSubGame() = 0;
    virtual void ShowPointsGain(int points) = 0;
    virtual void SetPoints(int points) = 0;
    // (0, 0, false) resets the hint pointer.
    virtual void SetHintTarget(float x, float y, bool show) = 0;
    virtual void ShowTrophyNotice(const std::wstring& title) = 0;
    virtual void FadeOut(float seconds) = 0;
    virtual void SetButtonsDisabled(bool disabled) = 0;
    virtual void OnSceneCleared() = 0;
    virtual void DrawHud(Graphics& g) = 0;
    virtual void UpdateHud(float dt) = 0;
    virtual void KeyDown(int key) = 0;
    virtual void OnScreenRemoved() = 0;
    virtual bool IsTrophyPanelOpen() const = 0;
    virtual bool IsControlPanelOpen() const = 0;
    virtual bool IsShowingTrophyNotice() const = 0;
    virtual bool IsBusy() const = 0;
    // The notebook button signals a new note.
    virtual void SignalNewNote() {}
    // A particle flies from the point to the notebook button.
    virtual void FlyToNotebook(float /*x*/, float /*y*/) {}
    virtual void ShowDialog(boost::function<void()> /*callback*/) {}
    // Opens the in-game menu at its quit question, the callback as the yes answer; false when
    // the HUD cannot show it (before it is built).
    virtual bool ShowQuitQuestion(boost::function<void()> /*onYes*/) { return false; }
    // The HUD's own scene once it is built; null before.
    virtual Scene* GetHudScene() const { return nullptr; }
    // Above every other widget of the manager.
    virtual void BringToFront() {}
    // The HUD's own part of the game in progress, written last; the live HUD reads it back.
    virtual void SaveState(boost::archive::binary_oarchive& /*ar*/) const {}
    virtual void LoadState(BoundedIArchive& /*ar*/) {}

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<TRenderable>(*this);
    }
};

// Makes the HUD of a new game screen.
class TMenuSpawner {
public:
    virtual ~TMenuSpawner() = default;
    virtual boost::shared_ptr<TMenuIntereface> Create(GamesBase& screen) = 0;
};

// What the application's location factory made of a class name.
struct sLocationMade {
    // A row of the factory has the class name.
    bool listed = false;
    // The new location, not on the screen stack yet; empty while its row has no maker.
    std::shared_ptr<Widget> screen;
};

// The game application's services.
class IGameApp {
public:
    virtual ~IGameApp() = default;

    // An integer of the application's properties scene: 1 without one, -66 when missing.
    virtual int GetIntProperty(const std::string& name) = 0;
    // A new instance playing the sound; empty when none can be had.
    virtual std::shared_ptr<SoundInstance> PlaySample(int soundId, int pan, float volume, bool looping) = 0;
    // Releases the instance at once.
    virtual void ReleaseSoundInstance(const std::shared_ptr<SoundInstance>& instance) = 0;
    virtual float GetMusicVolume() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual float GetSfxVolume() = 0;
    virtual void SetSfxVolume(float volume) = 0;
    virtual bool GetCustomCursors() = 0;
    virtual void SetCustomCursors(bool enabled) = 0;
    // The application's notebook; null when it keeps none.
    virtual NotebookInfo* GetNotebookInfo() = 0;
    // The screen leaves the screen stack in the application's next update.
    virtual void RemoveScreenDeferred(GamesBase& screen) = 0;
    // Every screen above the bottom one leaves, deferred the same way.
    virtual void PopToBottomScreen() = 0;
    // A new overlay manager bound to the screen.
    virtual std::shared_ptr<IScreensManager> CreateScreensManager(GamesBase& screen) = 0;
    // One of the application's special start modes is on: screens make no framed hint boxes.
    virtual bool IsSpecialStartMode() = 0;
    // A new fading scene screen for the screen's major hints; null when the application has
    // none.
    virtual std::shared_ptr<IOverlayScreen> CreateFadingSceneScreen(GamesBase& /*screen*/) { return nullptr; }
    // The application's localized text of the id (the id itself when unknown) and string
    // tables; its custom cursor images (0..15, not owned) and the cursor shown.
    virtual std::wstring GetString(const std::string& id) = 0;
    virtual bool LoadProperties(const std::string& path) = 0;
    virtual Image* GetCursorImage(int index) = 0;
    virtual void SetCursorImage(int index, Image* image) = 0;
    virtual void SetCursor(int cursor) = 0;
    virtual int GetCursor() = 0;

    // --- the screen stack and the end of the game, for the menus ---
    // The screen goes on top; with replace, the screen below leaves the widget manager but stays
    // on the stack.
    virtual void PushScreen(std::shared_ptr<Widget> /*screen*/, bool /*replace*/) {}
    // The top screen leaves the stack in the application's next update.
    virtual void PopScreenDeferred() {}
    // A playable screen on top saves the game in progress; then the game ends.
    virtual void SaveAndQuit() {}
    // The location factory's answer for the class name (compared whole, case-sensitively).
    virtual sLocationMade MakeLocation(const std::string& /*className*/) { return {}; }
};

// The running game application; null until it registers itself. Not owned.
void SetGameApp(IGameApp* app);
IGameApp* GetGameApp();

// Tells the player that the screen or location of that class is not in this build yet:
// "<class name> is not part of this build yet" as the application's message (a message box;
// standard error without a display or an application). Nothing else changes.
void ReportNotInBuild(const std::string& className);

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::TMenuIntereface)
