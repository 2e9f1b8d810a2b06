#pragma once
// What the game core asks of the game application: its services and the overlay screens of a
// game screen (the in-game HUD and its spawner are in game/core/MenuInterface.h). The
// application implements these interfaces; the core reaches the application only through them.

#include "game/core/MenuInterface.h"

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

namespace Brio {

class GamesBase;
class Graphics;
class Image;
class NotebookInfo;
class Scene;
class SoundInstance;
class Widget;

// An overlay of a game screen: a panel above its scene that fades in, stays and fades out (the
// "MajorHint" scene overlay, the HUD's help dialog). The application makes them
// (game/screens/ScreenOverlays.h).
class IOverlayScreen {
public:
    virtual ~IOverlayScreen() = default;
    virtual bool IsActive() const = 0;
    // Fades in and stays until hidden (a scene overlay: for its display time).
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Its widgets in front of the other widgets of the game screen's container.
    virtual void BringWidgetsToFront() = 0;
    // The scene a scene overlay shows and for how long once shown; other overlays ignore them.
    virtual void SetScene(const boost::shared_ptr<Scene>& /*scene*/) {}
    virtual void SetDisplayTime(float /*seconds*/) {}
};

// The named overlays of one game screen, updated and drawn with it.
class IScreensManager {
public:
    virtual ~IScreensManager() = default;
    // The overlay kept under the name: the offered one, or the one that already has the name
    // (built again); empty when the offered one cannot be kept.
    virtual std::shared_ptr<IOverlayScreen> AddScreen(const std::string& name,
                                                      std::shared_ptr<IOverlayScreen> screen) = 0;
    virtual void Update(float dt) = 0;
    virtual void Draw(Graphics& g) = 0;
    // Every overlay's widgets to the front, in the order the overlays were added.
    virtual void BringAllToFront() = 0;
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
    // A new fading scene overlay for the screen's major hints; null when the application has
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
    // The screen goes on top in the application's next update.
    virtual void PushScreenDeferred(std::shared_ptr<Widget> /*screen*/, bool /*replace*/) {}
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
