#include "game/app/SplashScreen.h"

#include "framework/core/DataText.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Renderer.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Transform.h"
#include "game/app/GameApp.h"

#include <boost/make_shared.hpp>

#include <cstdio>

namespace Brio {

TSplashScreen::TSplashScreen(GameApp* app)
    : TGameBaseWidget(app), mRoot(boost::make_shared<TTransformTree>()), mApp(app)
{
    mRoot->SetPosition(BrioVector2(512.0f, 384.0f));
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        SetFont(resources->GetFont("FONT_DEFAULT").get());
}

TSplashScreen::~TSplashScreen() = default;

void TSplashScreen::OnAddedToManager(WidgetManager* manager)
{
    TGameBaseWidget::OnAddedToManager(manager);
    if (mScheduled)
        return;
    mScheduled = true;
    // A list read at start-up ends early when the program is ending.
    for (const SplashEntry& entry : ReadSplashList(kListFile, [this] { return mApp && mApp->IsStopRequested(); })) {
        AddDelayedCall([this, entry] { ShowSplash(entry); }, mScheduleEnd);
        mScheduleEnd += entry.fadeIn + entry.fadeOut + entry.stay + kGap;
    }
    AddDelayedCall([this] { End(); }, mScheduleEnd);
}

void TSplashScreen::Update()
{
    TGameBaseWidget::Update();
    MarkDirty();
}

void TSplashScreen::ShowSplash(const SplashEntry& entry)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    // An id the resource manager does not know is taken as the image's file. A record whose
    // load failed before is not loaded on demand again: it is tried once more here.
    mImage = resources ? resources->GetImageShared(entry.path) : nullptr;
    if (!mImage && resources)
        mImage = resources->LoadImageIfNeeded(resources->FindImageRes(entry.path), false);
    if (!mImage)
        std::fprintf(stderr, "Splash list '%s': the image '%s' cannot be loaded: its splash shows its background alone.\n",
                     kListFile, DataText(entry.path).c_str());
    mBackground = Color(entry.red, entry.green, entry.blue, 255);
    mX = entry.x;
    mY = entry.y;
    // The black that hid the previous splash gives way to this one's reveal (none without a
    // fade-in: the splash shows at once).
    mRoot->ClearChildren();
    if (entry.fadeIn > 0.0f)
        FadeOverlay(0.0f, entry.fadeIn);
    const float fadeOut = entry.fadeOut;
    AddDelayedCall([this, fadeOut] { FadeOverlay(fadeOut, 0.0f); }, entry.fadeIn + entry.stay);
}

void TSplashScreen::FadeOverlay(float fadeIn, float fadeOut)
{
    boost::shared_ptr<TFader> fader;
    if (fadeOut > 0.0f) {
        // The reveal: its node leaves the root when the black has faded out.
        fader = ShowFadingImage(kBlackImage, fadeIn, fadeOut, 0.0f, 1.0f, 1.0f, mRoot);
    } else {
        // The black stays once faded in, so the hidden splash does not show again in the gap.
        boost::shared_ptr<TTransformTree> node;
        fader = ShowFadingImage(kBlackImage, fadeIn, fadeOut, 0.0f, 1.0f, 1.0f, nullptr, &node);
        mRoot->AddChild(node);
    }
    fader->SetSize(1024, 768);
}

void TSplashScreen::End()
{
    if (mEnded)
        return;
    mEnded = true;
    if (!mApp)
        return;
    mApp->RemoveScreenDeferred(static_cast<Widget*>(this));
    mApp->OnSplashesDone();
}

void TSplashScreen::Draw(Graphics& g)
{
    const Color saved = g.GetColor();
    g.SetColor(mBackground);
    g.FillRect(0.0f, 0.0f, static_cast<float>(mWidth), static_cast<float>(mHeight));
    g.SetColor(Color(255, 255, 255));
    if (mImage)
        g.DrawImage(mImage.get(), static_cast<float>(mX), static_cast<float>(mY));
    mRoot->DrawTree(g);
    g.SetColor(saved);
}

} // namespace Brio
