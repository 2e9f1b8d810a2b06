/*
 * Runs the HUD's help dialog on two moving values, a page scale and the base class's fade, and
 * ties the dialog to the HUD. BuildHelpDialog has to come first, because SetQuestionScene and
 * LoadQuestionScene do nothing without a dialog. A loaded scene is shifted onto its origin and
 * handed to SetPage. A click on the question button then calls Show, Update advances the timer,
 * scale and page colour, and Draw places the page from the scale.
 */
#include "game/hud/QuestionScreen.h"

#include "framework/graphics/Graphics.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"
#include "game/hud/MenuWidget.h"

#include <algorithm>
#include <cstdio>

using Brio::ButtonEx;
using Brio::ClipPtr;
using Brio::Scene;

cQuestionScreen::cQuestionScreen()
{
    SetSpeed(2.0f);
}

cQuestionScreen::~cQuestionScreen() = default;

void cQuestionScreen::Show()
{
    // A dialog that is already active keeps its present scale, so a repeated call does not make
    // the page jump back to its smallest size.
    if (!IsActive()) {
        mScale = kMinScale;
        mScaleSpeed = kScaleSpeed;
    }
    mAutoCloseTimer = mAutoCloseDuration;
    cFadingScreen::Show();
}

void cQuestionScreen::Hide()
{
    if (IsActive() && GetFade() != Fade::Out) {
        mScale = 1.0f;
        mScaleSpeed = -kScaleSpeed;
    }
    cFadingScreen::Hide();
}

void cQuestionScreen::Build()
{
    DropWidgets();
    const int width = Brio::GetAppWidth();
    const int height = Brio::GetAppHeight();

    mCloseArea = CreateButton(std::string(), std::string(), std::string());
    if (mCloseArea) {
        mCloseArea->SetBounds(0, 0, width, height);
        mCloseArea->SetHitMaskImage(nullptr);
        mCloseArea->SetVisible(false);
        mCloseArea->SetHitWhenHidden(true);
        mCloseArea->mOnLeftPress = [this] { Hide(); };
    }
    mPageButton = CreateButton(std::string(), std::string(), std::string());
    if (mPageButton) {
        mPageButton->SetGuiLayer(true);
        // The layout is given for 1024 by 768 and multiplied before it is divided, so integer
        // division loses little. At 1280 by 960 the button gets x 560, y 800, width 175 and height
        // 50.
        mPageButton->SetBounds(448 * width / 1024, 640 * height / 768, 140 * width / 1024, 40 * height / 768);
        mPageButton->SetHitMaskImage(nullptr);
        mPageButton->SetVisible(false);
        // The pages outlive a rebuild, so the new button takes its state from mPages.
        mPageButton->SetHitWhenHidden(static_cast<bool>(mPages[1]));
        mPageButton->SetOnClick([this] { TogglePage(); });
    }
    SetActive(false);
    SyncWidgets();
    StopFade(0.0f);
}

void cQuestionScreen::Update(float dt)
{
    cFadingScreen::Update(dt);
    // A negative timer is off. The countdown does not stop when the player closes the dialog
    // first; if the dialog is inactive when it runs out, Hide leaves the scale alone.
    if (mAutoCloseTimer >= 0.0f) {
        mAutoCloseTimer -= dt;
        if (mAutoCloseTimer <= 0.0f)
            Hide();
    }
    if (mScaleSpeed != 0.0f) {
        // The clamp keeps a long frame from overshooting: at scale 0.9 a frame of 0.1 seconds
        // would give 1.1 and is held at 1.
        mScale = std::clamp(mScale + dt * mScaleSpeed, kMinScale, 1.0f);
        if ((mScaleSpeed < 0.0f && mScale <= kMinScale) || (mScaleSpeed > 0.0f && mScale >= 1.0f))
            mScaleSpeed = 0.0f;
    }
    // The fade goes into the top byte over white. An alpha of 0.5 gives 127.5, cut to 127, and so
    // the colour 0x7FFFFFFF.
    const auto alpha = static_cast<std::uint32_t>(static_cast<int>(GetAlpha() * 255.0f) & 0xFF);
    mPageColor = static_cast<std::int32_t>((alpha << 24) | 0x00FFFFFFu);
    if (const boost::shared_ptr<Scene>& page = mPages[mCurrentPage]) {
        if (const ClipPtr& root = page->GetRoot())
            root->SetColor(static_cast<std::uint32_t>(mPageColor));
    }
}

// The origin moves with the scale: at 1 the page is drawn at (512, 384), at 0.01 at about (163.5,
// 726.5).
void cQuestionScreen::Draw(Brio::Graphics& g)
{
    const boost::shared_ptr<Scene>& page = mPages[mCurrentPage];
    if (!IsActive() || !page || !page->GetRoot())
        return;
    const ClipPtr& root = page->GetRoot();
    const Brio::BrioVector2 scale = root->GetScale();
    if (scale.x != mScale || scale.y != mScale)
        root->SetScale(mScale);
    // The page lies over the HUD: it is drawn in screen coordinates, as the question button.
    page->Draw(Brio::GetGuiGraphics(g), GetPageX(), GetPageY());
}

void cQuestionScreen::TogglePage()
{
    // Flips between 0 and 1 without asking whether that page exists; Update and Draw both skip an
    // empty page.
    mCurrentPage = (mCurrentPage + 1) % 2;
}

void cQuestionScreen::SetPage(int page, const boost::shared_ptr<Scene>& scene)
{
    page = std::clamp(page, 0, 1);
    mPages[page] = scene;
    if (!mPages[1])
        mCurrentPage = 0;
    // Pages may be set before Build has made the button; Build then reads mPages itself.
    if (mPageButton)
        mPageButton->SetHitWhenHidden(static_cast<bool>(mPages[1]));
}

const boost::shared_ptr<Scene>& cQuestionScreen::GetPage(int page) const
{
    return mPages[std::clamp(page, 0, 1)];
}

// --- the HUD's side -----------------------------------------------------------------------------

namespace Brio {

void TMenuWidget::BuildHelpDialog()
{
    // If the manager hands back a screen of another type, the cast gives null and OnQuestionClick
    // falls back to the owner's ShowHelp.
    mHelpDialog = std::dynamic_pointer_cast<cQuestionScreen>(
        mOwner->AddScreen("Question", std::make_shared<cQuestionScreen>()));
    if (mHelpDialog)
        mHelpDialog->SetOwnerHud(this);
}

void TMenuWidget::OnQuestionClick()
{
    PlayClick();
    if (mHelpScene && mHelpDialog)
        mHelpDialog->Show();
    else
        mOwner->ShowHelp();
}

bool TMenuWidget::IsHelpShown() const
{
    return mHelpDialog && mHelpDialog->IsActive();
}

void TMenuWidget::SetQuestionScene(int page, const boost::shared_ptr<Scene>& scene)
{
    if (!mHelpDialog)
        return;
    page = std::clamp(page, 0, 1);
    // A scene already given as a page is centred already.
    const bool given = scene && (scene == mHelpDialog->GetPage(0) || scene == mHelpDialog->GetPage(1));
    mHelpDialog->SetPage(page, scene);
    // Taking half of 1024 by 768 from each child puts one at (512, 384) on (0, 0), so the page
    // scales about its middle. The test for a known scene must run before SetPage, after which the
    // scene would match a page every time.
    if (scene && !given) {
        if (const ClipPtr& root = scene->GetRoot()) {
            for (int i = 0; i < root->GetChildCount(); ++i) {
                if (const ClipPtr child = root->GetChild(i))
                    child->Translate(BrioVector2(-512.0f, -384.0f));
            }
        }
    }
    mHelpScene = scene;
}

bool TMenuWidget::LoadQuestionScene(const std::string& path, bool force, int page)
{
    // Once a help scene is set, further loads need force, and that includes loading the second
    // page.
    if ((mHelpScene && !force) || !mHelpDialog)
        return false;
    const boost::shared_ptr<Scene> scene = Scene::Create();
    scene->SetOwner(mOwner);
    // A failed read returns before SetQuestionScene, so the pages already set stay in use.
    if (!scene->LoadFile(path)) {
        std::fprintf(stderr, "The help page %s does not read (%s)\n", path.c_str(), scene->GetLoadMessage().c_str());
        return false;
    }
    SetQuestionScene(page, scene);
    return true;
}

} // namespace Brio
