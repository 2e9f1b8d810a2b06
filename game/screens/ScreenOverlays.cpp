/*
 * Keeps named overlays and runs each through show, hide and draw. The manager adopts an overlay
 * and then builds it, because making a button needs the game screen that is reached through the
 * manager. From then on the manager's update drives the fade and the display time. Hiding a fading
 * overlay only starts its fade-out; the last fade step makes it inactive, which disables its
 * widgets and runs the on-hidden callback. Widgets dropped by a rebuild stay alive in a retired
 * list until the next update.
 */
#include "game/screens/ScreenOverlays.h"

#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetContainer.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"

#include <algorithm>
#include <utility>

namespace Brio {

// --- cScreen ------------------------------------------------------------------------------------

cScreen::~cScreen() = default;

GamesBase* cScreen::GetGame() const
{
    return mManager != nullptr ? mManager->GetGame() : nullptr;
}

void cScreen::BringWidgetsToFront()
{
    for (const std::shared_ptr<Widget>& widget : mWidgets) {
        if (WidgetContainer* parent = widget->GetParent())
            parent->BringToFront(widget.get());
    }
}

void cScreen::Update(float /*dt*/)
{
    // Frees the widgets that DropWidgets set aside. By now the click handler that may have caused
    // the rebuild has returned.
    mRetired.clear();
}

void cScreen::SetActive(bool active)
{
    if (mActive == active)
        return;
    mActive = active;
    SyncWidgets();
    // The callback is moved out and the member cleared before the call, so a callback that shows
    // the overlay again or sets a new callback does not have its work wiped afterwards.
    if (!active && !mOnHidden.empty()) {
        const boost::function<void()> onHidden = std::move(mOnHidden);
        mOnHidden.clear();
        onHidden();
    }
}

void cScreen::SyncWidgets()
{
    for (const std::shared_ptr<Widget>& widget : mWidgets)
        widget->SetDisabled(!mActive);
}

// Without a game screen the widget is taken out of its parent directly. Each pointer moves to
// mRetired, so no widget is destroyed while one of its own handlers may still be running.
void cScreen::DropWidgets()
{
    GamesBase* game = GetGame();
    for (std::shared_ptr<Widget>& widget : mWidgets) {
        if (game != nullptr)
            game->DropTrackedWidget(widget.get());
        else if (WidgetContainer* parent = widget->GetParent())
            parent->RemoveWidget(widget.get());
        mRetired.push_back(std::move(widget));
    }
    mWidgets.clear();
}

// --- cFadingScreen ------------------------------------------------------------------------------

void cFadingScreen::Show()
{
    if (IsActive())
        return;
    SetActive(true);
    mFade = Fade::In;
}

void cFadingScreen::Hide()
{
    if (IsActive())
        mFade = Fade::Out;
}

void cFadingScreen::Update(float dt)
{
    cScreen::Update(dt);
    switch (mFade) {
    case Fade::In:
        // The step depends on elapsed time: at speed 2, a 0.1 s update adds 0.2. The clamp below
        // absorbs the overshoot of the last step.
        mAlpha += mSpeed * dt;
        if (mAlpha >= 1.0f) {
            mAlpha = 1.0f;
            mFade = Fade::None;
        }
        break;
    case Fade::Out:
        mAlpha -= mSpeed * dt;
        if (mAlpha <= 0.0f) {
            mAlpha = 0.0f;
            // The fade state is reset before SetActive, which may run the on-hidden callback. If
            // that callback calls Show, the new fade-in is kept and starts from alpha 0.
            mFade = Fade::None;
            SetActive(false);
        }
        break;
    case Fade::None:
        break;
    }
}

std::shared_ptr<ButtonEx> cFadingScreen::CreateButton(const std::string& normal, const std::string& over,
                                                      const std::string& pressed)
{
    GamesBase* game = GetGame();
    if (game == nullptr)
        return nullptr;
    std::shared_ptr<ButtonEx> button = game->CreateButtonEx(normal, over, pressed, 0);
    mWidgets.push_back(button);
    return button;
}

// --- cFadingSceneScreen -------------------------------------------------------------------------

cFadingSceneScreen::cFadingSceneScreen()
{
    SetSpeed(2.0f);
}

cFadingSceneScreen::~cFadingSceneScreen() = default;

// The timer is set before the base call, which returns early for an active overlay, so showing it
// again while it is up still extends its time.
void cFadingSceneScreen::Show()
{
    mRemaining = mDisplayTime;
    cFadingScreen::Show();
}

void cFadingSceneScreen::Build()
{
    DropWidgets();
    mCatcher = CreateButton(std::string(), std::string(), std::string());
    if (mCatcher) {
        mCatcher->SetBounds(0, 0, GetAppWidth(), GetAppHeight());
        mCatcher->SetHitMaskImage(nullptr);
        mCatcher->SetVisible(false);
        mCatcher->SetHitWhenHidden(true);
        mCatcher->mOnLeftPress = [this] { Hide(); };
        mCatcher->mExclusiveAllowed = true;
    }
    // SetActive returns early when the overlay is already inactive, as on a rebuild while hidden.
    // SyncWidgets then makes sure the new catcher is disabled too.
    SetActive(false);
    SyncWidgets();
    StopFade(0.0f);
}

void cFadingSceneScreen::Draw(Graphics& g)
{
    if (IsActive() && mScene)
        mScene->Draw(g);
}

void cFadingSceneScreen::Update(float dt)
{
    cFadingScreen::Update(dt);
    // A negative value means no countdown, so after the time has run out Hide is not called on
    // every update. A click does not stop the countdown, but Hide ignores an inactive overlay.
    if (mRemaining >= 0.0f) {
        mRemaining -= dt;
        if (mRemaining <= 0.0f)
            Hide();
    }
    // Alpha 0.5 gives 127 and the colour 0x7FFFFFFF; alpha 1 gives 0xFFFFFFFF, which is -1 as a
    // signed value.
    const auto alpha = static_cast<std::uint32_t>(static_cast<int>(GetAlpha() * 255.0f) & 0xFF);
    mSceneColor = static_cast<std::int32_t>((alpha << 24) | 0x00FFFFFFu);
    if (mScene) {
        if (const ClipPtr& root = mScene->GetRoot())
            root->SetColor(static_cast<std::uint32_t>(mSceneColor));
        mScene->Update(dt);
    }
}

// --- cScreensManager ----------------------------------------------------------------------------

cScreensManager::cScreensManager(GamesBase* game) : mGame(game) {}

cScreensManager::~cScreensManager()
{
    Clear();
}

std::shared_ptr<IOverlayScreen> cScreensManager::AddScreen(const std::string& name,
                                                           std::shared_ptr<IOverlayScreen> screen)
{
    const auto taken = mByName.find(name);
    if (taken != mByName.end()) {
        const std::shared_ptr<cScreen> kept = taken->second;
        kept->Build();
        return kept;
    }
    std::shared_ptr<cScreen> overlay = std::dynamic_pointer_cast<cScreen>(std::move(screen));
    // An overlay belongs to one manager at a time; one that already has a manager is refused.
    if (!overlay || overlay->mManager != nullptr)
        return nullptr;
    overlay->mManager = this;
    mScreens.push_back(overlay);
    mByName.emplace(name, overlay);
    overlay->Build();
    return overlay;
}

void cScreensManager::Update(float dt)
{
    // An overlay's update may add another one: walk a copy.
    const std::vector<std::shared_ptr<cScreen>> screens = mScreens;
    for (const std::shared_ptr<cScreen>& screen : screens)
        screen->Update(dt);
}

void cScreensManager::Draw(Graphics& g)
{
    for (const std::shared_ptr<cScreen>& screen : mScreens)
        screen->Draw(g);
}

void cScreensManager::BringAllToFront()
{
    for (const std::shared_ptr<cScreen>& screen : mScreens)
        screen->BringWidgetsToFront();
}

// Widgets are dropped while mManager is still set, since DropWidgets finds the game screen through
// it. The retired list is emptied here because this manager will not update the overlay again. The
// local pointer keeps the overlay alive through the erase.
void cScreensManager::Clear()
{
    while (!mScreens.empty()) {
        const std::shared_ptr<cScreen> screen = mScreens.front();
        screen->DropWidgets();
        screen->mRetired.clear();
        screen->mManager = nullptr;
        mScreens.erase(mScreens.begin());
    }
    mByName.clear();
}

std::shared_ptr<cScreen> cScreensManager::Find(const std::string& name) const
{
    const auto found = mByName.find(name);
    return found != mByName.end() ? found->second : nullptr;
}

} // namespace Brio
