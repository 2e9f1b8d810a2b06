/*
 * Draws a centred background and a progress bar whose share follows the application's loading
 * progress. In the title form UpdateTime first counts the logo's time, then switches to the
 * loading images, and from there on updates the fill that Draw uses to cut the bar. The other form
 * has its images from construction and skips the logo phase.
 */
#include "game/app/LoadingScreen.h"

#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Renderer.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/GameApp.h"

#include <algorithm>
#include <cfloat>

namespace Brio {

namespace {

Image* FindImage(const char* id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources ? resources->GetImage(id) : nullptr;
}

} // namespace

LoadingScreen::LoadingScreen(GameApp* app, bool titleForm) : mApp(app), mTitleForm(titleForm)
{
    if (mTitleForm) {
        mBackground = FindImage("IMAGE_LOAD_SCR_LOGO_OV");
        // mImagesChosen stays false here, which is what makes UpdateTime count the logo's time;
        // without bar images Draw leaves the bar out.
        return;
    }
    mBackground = FindImage("IMAGE_LOAD_SCR_BCKG_WITH_LOGO");
    mBar = FindImage("IMAGE_LOADING_SCREEN_LOAD_BAR");
    mBarBorder = FindImage("IMAGE_LOADING_SCREEN_LOAD_BAR_BORDER");
    mImagesChosen = true;
}

float LoadingScreen::Progress() const
{
    return mApp ? mApp->GetLoadingProgress() : 0.0f;
}

void LoadingScreen::ChooseLoadingImages()
{
    const float start = Progress();
    if (start >= 1.0f) {
        // Nothing is left to come: the bar is full.
        mBarScale = 0.0f;
        mBarOffset = 1.0f;
    } else {
        // Maps start to 0 and full progress to 1. With start 0.2 the scale is 1.25 and the offset
        // -0.25, so progress 0.6 shows as 0.5.
        mBarScale = 1.0f / (1.0f - start);
        mBarOffset = 1.0f - mBarScale;
    }
    mFill = std::clamp(mBarScale * start + mBarOffset, 0.0f, 1.0f);
    mBackground = FindImage("IMAGE_TITLE_LOAD_SCR_BCKG_WITH_LOGO");
    mBar = FindImage("IMAGE_TITLE_LOADING_SCREEN_LOAD_BAR");
    mBarBorder = FindImage("IMAGE_TITLE_LOADING_SCREEN_LOAD_BAR_BORDER");
    mImagesChosen = true;
}

void LoadingScreen::UpdateTime(float dt)
{
    Widget::UpdateTime(dt);
    if (!mImagesChosen) {
        mElapsed += dt;
        if (mElapsed > kLogoTime && mTitleForm)
            ChooseLoadingImages();
    } else if (mApp && mApp->IsLoading()) {
        // Between group loads the progress says nothing new: the bar keeps its share.
        mFill = std::max(mFill, std::clamp(mBarScale * Progress() + mBarOffset, 0.0f, 1.0f));
    }
    MarkDirty();
}

void LoadingScreen::MouseUp(int /*x*/, int /*y*/)
{
    // Larger than kLogoTime whatever dt the next update adds; once the images are chosen the value
    // is no longer read.
    mElapsed = FLT_MAX;
}

void LoadingScreen::Draw(Graphics& g)
{
    const Color saved = g.GetColor();
    g.SetColor(Color(255, 255, 255));
    const float width = mApp ? static_cast<float>(mApp->GetWidth()) : 1024.0f;
    const float height = mApp ? static_cast<float>(mApp->GetHeight()) : 768.0f;
    if (mBackground)
        g.DrawImage(mBackground, width / 2.0f - mBackground->GetWidthF() / 2.0f,
                    height / 2.0f - mBackground->GetHeightF() / 2.0f);
    if (mBar && mBarBorder) {
        const float w = mBar->GetWidthF();
        const float h = mBar->GetHeightF();
        const float x = width / 2.0f - w / 2.0f;
        g.DrawImage(mBarBorder, x, kBarY, FRect(0.0f, 0.0f, w, h));
        // The bar is cut at its share, not stretched.
        const float filled = mFill * w;
        // With mFill 0.25 and a bar 400 wide, the left 100 pixels are drawn.
        if (filled > 0.0f)
            g.DrawImage(mBar, x, kBarY, FRect(0.0f, 0.0f, filled, h));
    }
    g.SetColor(saved);
}

} // namespace Brio
