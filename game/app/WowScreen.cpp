/*
 * Plays the intro cutscene as a screen and hands over to the menu when it ends. Adding the screen
 * builds the cutscene and the menu and starts playback, UpdateTime and Draw pass through to the
 * cutscene, and its end callback swaps this screen for the menu.
 */
#include "game/app/WowScreen.h"

#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicInterface.h"
#include "game/app/GameApp.h"
#include "game/cutscenes/Cutscene.h"
#include "game/screens/MenuScreen.h"

namespace Brio {

WowScreen::WowScreen(GameApp* app) : mApp(app) {}

WowScreen::~WowScreen() = default;

void WowScreen::OnAddedToManager(WidgetManager* manager)
{
    Widget::OnAddedToManager(manager);
    if (mIntro || mEnded)
        return;
    mIntro = std::make_shared<Cutscene>(mApp, kIntroScript, kIntroScene);
    mIntro->PreLoadMap();
    mIntro->SetFadeOutOnEnd(false);
    if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
        music->SetDelay(kMusicDelay);
    // The menu must exist before Start, because the end callback pushes it.
    mMenu = std::make_shared<TMenuScreen>(mApp);
    mIntro->SetOnEnd([this] { OnIntroEnd(); });
    mStarting = true;
    mIntro->Start();
    mStarting = false;
    if (mApp)
        mApp->PlaySample(std::string(kEnterSound));
}

void WowScreen::OnRemovedFromManager(WidgetManager* manager)
{
    Widget::OnRemovedFromManager(manager);
    mIntro.reset();
}

void WowScreen::UpdateTime(float dt)
{
    Widget::UpdateTime(dt);
    if (mIntro && mIntro->IsRunning())
        mIntro->UpdateTime(dt);
    MarkDirty();
}

void WowScreen::Draw(Graphics& g)
{
    if (mIntro)
        mIntro->Draw(g);
}

void WowScreen::OnIntroEnd()
{
    if (mEnded || !mApp)
        return;
    // An end reported from inside Start is queued rather than handled in the middle of
    // OnAddedToManager. The weak pointer lets the queued call do nothing if the screen is gone by
    // then.
    if (mStarting) {
        const std::weak_ptr<Widget> self = mSelf;
        mApp->QueueOperation([self] {
            if (const std::shared_ptr<Widget> screen = self.lock())
                static_cast<WowScreen&>(*screen).OnIntroEnd();
        });
        return;
    }
    // Set first, so a second end report cannot push the menu again.
    mEnded = true;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        resources->DeleteResources(kGroup);
    mApp->PushScreen(mMenu, false);
    mApp->RemoveScreenDeferred(static_cast<Widget*>(this));
}

} // namespace Brio
