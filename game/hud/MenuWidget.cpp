/*
 * Runs the HUD's frame, drawing and save record around state that the other HUD code changes. Tick
 * is the driver: it updates the scene, runs a deferred callback, counts down the closing time,
 * then steps the hint recharge and the countdown bar and copies the player's points. The busy
 * count ties these together, since the countdown only drains while it is zero. The hint recharge
 * and the points interval are static and shared by all HUD objects, while the panel mode and its
 * callback belong to one. Loading goes through the same SetPanelMode that play uses and leaves an
 * interrupted change's callback for the next Tick.
 */
#include "game/hud/MenuWidget.h"

#include "framework/core/ProgramState.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/graphics/DrawOwners.h"
#include "framework/graphics/Graphics.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>

// Completes the export key declared in the header. Boost needs this in a source file that also
// includes the archive headers, so that saving through a base pointer finds the class.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TMenuWidget)

namespace Brio {

namespace {

// The raw pointer owns nothing, so the font must be kept alive elsewhere. It is null without a
// resource manager.
Font* FindHudFont(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources ? resources->GetFont(id).get() : nullptr;
}

} // namespace

float TMenuWidget::sHintRecharge = 0.0f;
float TMenuWidget::sRechargeFrame = -1.0f;
const TMenuWidget* TMenuWidget::sRechargeTicker = nullptr;
int TMenuWidget::sPointsCountdown = TMenuWidget::kPointsCopyTicks;

namespace {
const ProgramStateReset gHudStateReset(&TMenuWidget::ResetSharedState);
} // namespace

// Must repeat the initial values of the four statics above; a new shared static needs a line here
// too.
void TMenuWidget::ResetSharedState()
{
    sHintRecharge = 0.0f;
    sRechargeFrame = -1.0f;
    sRechargeTicker = nullptr;
    sPointsCountdown = kPointsCopyTicks;
}

TMenuWidget::TMenuWidget(GamesBase* screen)
    : TMenuIntereface(screen, FindHudFont("FONT_DEFAULT"), FindResourceImage("IMAGE_BLACK_PIXEL")),
      mTooltip(std::make_shared<Hint>())
{
    mTooltip->SetTimed(true);
}

TMenuWidget::TMenuWidget() : TMenuWidget(nullptr) {}

TMenuWidget::~TMenuWidget()
{
    // The static would otherwise go on pointing at a destroyed HUD.
    if (sRechargeTicker == this)
        sRechargeTicker = nullptr;
}

boost::shared_ptr<TMenuIntereface> TMenuWidgetSpawner::Create(GamesBase& screen)
{
    return boost::make_shared<TMenuWidget>(&screen);
}

// --- the busy count and the points copy -----------------------------------------------------

void TMenuWidget::PushBusy()
{
    ++mBusy;
}

int TMenuWidget::PopBusy()
{
    // A pop without a push leaves the count at 0, so it cannot cancel a later push.
    if (mBusy > 0)
        --mBusy;
    return mBusy;
}

void TMenuWidget::AddPoints(int points)
{
    mPoints += points;
}

void TMenuWidget::SetPoints(int points)
{
    mPoints = points;
}

// --- closing ----------------------------------------------------------------------------------

void TMenuWidget::BeginClose(float seconds)
{
    if (mBlockerC)
        mBlockerC->SetHitWhenHidden(true);
    mClosing = true;
    mCloseTimer = seconds;
}

// --- the frame --------------------------------------------------------------------------------

void TMenuWidget::Tick(float dt)
{
    mRetired.clear();
    if (mHudScene)
        mHudScene->Update(dt);
    if (mOneShot) {
        // Moved out and cleared before the call, so a callback that sets mOneShot again has the
        // new one run on the next tick and not lost.
        const boost::function<void()> once = std::move(mOneShot);
        mOneShot.clear();
        once();
    }
    if (mClosing) {
        mCloseTimer -= dt;
        // A closing time of zero or less ends on the first tick after BeginClose, when blocker C
        // stops taking the mouse.
        if (mCloseTimer <= 0.0f) {
            mClosing = false;
            if (mBlockerC)
                mBlockerC->SetHitWhenHidden(false);
        }
    }
    StepHintRecharge(dt);
    // Advanced before StepCountdown, which sets it back to zero while the bar fills, so the time
    // left starts falling only on the tick after the fill.
    if (!IsBusy())
        mCountdownElapsed += dt;
    StepCountdown(dt);
    // One countdown for every HUD: the points are looked at every tenth tick of any of them.
    if (--sPointsCountdown <= 0) {
        sPointsCountdown = kPointsCopyTicks;
        if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile()) {
            // Adds the difference, which may be negative: with 120 in the profile and 100 here it
            // adds 20, and the two agree again.
            if (profile->miPoints != mPoints)
                AddPoints(profile->miPoints - mPoints);
        }
    }
    mTrophyMinTime = std::max(0.0f, mTrophyMinTime - dt);
    mTooltip->Update(dt);
}

// --- drawing ----------------------------------------------------------------------------------

void TMenuWidget::Draw(Graphics& g, const BrioTransform2D& /*matrix*/)
{
    if (mOwner == nullptr)
        return;
    Graphics& gui = GetGuiGraphics(g);
    if (mHudScene)
        mHudScene->Draw(gui);
    DrawTooltip(gui);
}

void TMenuWidget::DrawOverlay(Graphics& g)
{
    if (mOwner == nullptr)
        return;
    Graphics& gui = GetGuiGraphics(g);
    // The question alone takes precedence. Otherwise the scene is drawn only while the menu or the
    // trophy pop-up is up, and the pop-up does not count while its tutorial is pending.
    if (mYesNoOnly)
        DrawYesNo(gui);
    else if (mHudScene && (mMenuShown || (mTrophyShown && !mTrophyTutorialPending)))
        mHudScene->Draw(gui);
    DrawTooltip(gui);
}

void TMenuWidget::DrawYesNo(Graphics& g)
{
    if (mOwner == nullptr || !mHudScene)
        return;
    if (const ClipPtr question = mHudScene->GetClip("_root.YESNO"))
        question->Render(GetGuiGraphics(g), 0.0f, 0.0f);
}

void TMenuWidget::DrawTooltip(Graphics& gui)
{
    // It follows the pointer: it hides nothing the pointer is aimed at.
    const DrawOwnerScope followsPointer(nullptr, DrawOwners::Kind::Clip);
    const BrioVector2 mouse = GetCursorPosition();
    mTooltip->DrawAt(gui, mouse.x + 10.0f, mouse.y - 10.0f);
}

// --- the save -----------------------------------------------------------------------------------

void TMenuWidget::SaveState(boost::archive::binary_oarchive& ar) const
{
    // A fixed-width integer keeps the record's layout independent of the platform's int. LoadState
    // reads the same three values in this order.
    const std::int32_t mode = mPanelMode;
    const bool changing = mPanelChanging;
    const float recharge = sHintRecharge;
    ar << mode << changing << recharge;
    if (changing)
        SaveFunctionByName(ar, mOnPanelChanged);
}

void TMenuWidget::LoadState(BoundedIArchive& ar)
{
    RestartHintRecharge();
    std::int32_t mode = 0;
    bool changing = false;
    float recharge = 0.0f;
    ar >> mode >> changing >> recharge;
    if (mode < 0 || mode > 2)
        ar.Refuse("the HUD's panel mode " + std::to_string(mode) + " is not 0, 1 or 2");
    // The finite test is needed because a NaN is neither below 0 nor above the limit and would
    // pass both comparisons.
    if (!std::isfinite(recharge) || recharge < 0.0f || recharge > kHintRechargeTime)
        ar.Refuse("the HUD's hint recharge of " + std::to_string(recharge) + " s is outside 0 to 60 s");
    sHintRecharge = recharge;
    // The interrupted change's completion runs at the first tick.
    if (changing)
        LoadFunctionByName(ar, mOneShot);
    // The saved mode is already the change's target, so the panel goes straight there.
    // SetPanelMode clears mOnPanelChanged but not mOneShot, so the completion just loaded
    // survives.
    SetPanelMode(mode);
    if (sHintRecharge > 0.0f)
        ShowRechargingLook();
}

} // namespace Brio
