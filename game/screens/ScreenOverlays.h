#pragma once
// Overlays of a playable screen: panels above its scene that fade in, stay and fade out, and
// whose own widgets (in the screen's widget container) take the mouse only while the overlay
// is active. A screen keeps its overlays by name in its cScreensManager, which updates and
// draws them with the screen and brings their widgets to the front.
//
// cScreen is the plain overlay, cFadingScreen adds the alpha fade, cFadingSceneScreen shows a
// whole scene and hides on a click anywhere or after its display time (the screen's major
// hints). The core reaches them through IOverlayScreen and IScreensManager
// (game/core/GameServices.h).

#include "game/core/GameServices.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class ButtonEx;
class GamesBase;
class Graphics;
class Scene;
class Widget;
class cScreensManager;

class cScreen : public IOverlayScreen {
public:
    cScreen() = default;
    ~cScreen() override;
    cScreen(const cScreen&) = delete;
    cScreen& operator=(const cScreen&) = delete;

    // Each widget, in list order, to the front of its container.
    void BringWidgetsToFront() override;
    void Show() override { SetActive(true); }
    void Hide() override { SetActive(false); }
    // Makes the overlay's widgets; the manager runs it when the overlay is added, and again
    // when it is added once more under its name.
    virtual void Build() {}
    virtual void Draw(Graphics& /*g*/) {}
    virtual void Update(float dt);
    bool IsActive() const override { return mActive; }

    // An unchanged value does nothing. Otherwise every widget is enabled (active) or disabled
    // (inactive); becoming inactive runs the on-hidden callback once and clears it.
    void SetActive(bool active);
    void SetOnHidden(boost::function<void()> callback) { mOnHidden = std::move(callback); }

    // Null until a manager adds the overlay, and again once it clears it.
    cScreensManager* GetManager() const { return mManager; }
    // The manager's game screen; null without a manager.
    GamesBase* GetGame() const;
    const std::vector<std::shared_ptr<Widget>>& GetWidgets() const { return mWidgets; }

protected:
    // The widgets of an earlier build leave the game screen's container; they are kept alive
    // until the next update, since the click of one of them may be what rebuilt the overlay.
    void DropWidgets();
    // Every widget enabled exactly while the overlay is active.
    void SyncWidgets();

    std::vector<std::shared_ptr<Widget>> mWidgets;

private:
    friend class cScreensManager;

    cScreensManager* mManager = nullptr;
    boost::function<void()> mOnHidden;
    bool mActive = true;
    std::vector<std::shared_ptr<Widget>> mRetired;
};

class cFadingScreen : public cScreen {
public:
    enum class Fade { None, In, Out };

    // When inactive: active, and the fade-in starts from the current alpha.
    void Show() override;
    // When active: the fade-out starts; the overlay stays active until it ends.
    void Hide() override;
    // Runs the current fade step.
    void Update(float dt) override;

    // A button of the game screen with the images (empty ids: none) among the overlay's
    // widgets; empty while the overlay has no manager.
    std::shared_ptr<ButtonEx> CreateButton(const std::string& normal, const std::string& over,
                                           const std::string& pressed);

    float GetAlpha() const { return mAlpha; }
    void SetAlpha(float alpha) { mAlpha = alpha; }
    // Alpha per second.
    float GetSpeed() const { return mSpeed; }
    void SetSpeed(float speed) { mSpeed = speed; }
    Fade GetFade() const { return mFade; }

protected:
    // No fade under way, at the alpha.
    void StopFade(float alpha)
    {
        mFade = Fade::None;
        mAlpha = alpha;
    }

private:
    Fade mFade = Fade::None;
    float mAlpha = 1.0f;
    float mSpeed = 1.0f;
};

class cFadingSceneScreen : public cFadingScreen {
public:
    // Fades take 0.5 s.
    cFadingSceneScreen();
    ~cFadingSceneScreen() override;

    // The display time starts again; then as a fading overlay.
    void Show() override;
    // A full-screen click catcher (invisible, hit when hidden, taking the mouse also while the
    // screen admits it only to flagged widgets) whose press hides the overlay; the overlay is
    // then inactive and transparent.
    void Build() override;
    // The scene, while active.
    void Draw(Graphics& g) override;
    // The fade, the display time (hides at its end), then the scene takes white with the
    // overlay's alpha and advances.
    void Update(float dt) override;

    void SetScene(const boost::shared_ptr<Scene>& scene) override { mScene = scene; }
    void SetDisplayTime(float seconds) override { mDisplayTime = seconds; }
    const boost::shared_ptr<Scene>& GetScene() const { return mScene; }
    float GetDisplayTime() const { return mDisplayTime; }
    // Negative once the display time ran out (or before the first show).
    float GetRemainingTime() const { return mRemaining; }
    // Packed 0xAARRGGBB; -1 before the first update.
    std::int32_t GetSceneColor() const { return mSceneColor; }
    const std::shared_ptr<ButtonEx>& GetCatcher() const { return mCatcher; }

private:
    boost::shared_ptr<Scene> mScene;
    std::shared_ptr<ButtonEx> mCatcher;
    float mRemaining = -1.0f;
    float mDisplayTime = 10000.0f;
    std::int32_t mSceneColor = -1;
};

class cScreensManager : public IScreensManager {
public:
    explicit cScreensManager(GamesBase* game);
    ~cScreensManager() override;
    cScreensManager(const cScreensManager&) = delete;
    cScreensManager& operator=(const cScreensManager&) = delete;

    // A free name: the overlay (a cScreen; anything else is refused with an empty result)
    // joins this manager, the list and the name map, and is built. A taken name: the overlay
    // already there is built again and returned; the offered one is not kept.
    std::shared_ptr<IOverlayScreen> AddScreen(const std::string& name,
                                              std::shared_ptr<IOverlayScreen> screen) override;
    void Update(float dt) override;
    void Draw(Graphics& g) override;
    void BringAllToFront() override;
    // Each overlay, from the front, leaves the manager (its widgets leave the game screen's
    // container) and the list; then the names are forgotten.
    void Clear();

    GamesBase* GetGame() const { return mGame; }
    // The overlay of the name; empty when none.
    std::shared_ptr<cScreen> Find(const std::string& name) const;
    const std::vector<std::shared_ptr<cScreen>>& GetScreens() const { return mScreens; }

private:
    GamesBase* mGame;
    std::vector<std::shared_ptr<cScreen>> mScreens;
    std::map<std::string, std::shared_ptr<cScreen>> mByName;
};

} // namespace Brio
