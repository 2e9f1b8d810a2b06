// The hint compass: a hint given through it starts a recharge of 60 s that every screen's HUD
// shares; meanwhile the compass is dark, its indicator "_root.CompassIm.Load" empties segment by
// segment, and a click does nothing. The wheels beside the HUD spin with it.
#include "game/hud/MenuWidget.h"

#include "framework/app/BrioAppBase.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "game/core/GamesBase.h"

#include <cstdio>
#include <string>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const char* const kCompassHintSound = "SND_COMMON_HINT";
const char* const kCompassIndicator = "_root.CompassIm.Load";
const char* const kCompassGlow = "_root.Compass.Glow";
const char* const kCompassCaption = "_root.HintText";
const char* const kCompassCaptionFader = "_root.HintRefFader";
const char* const kCompassReadyParticles = "_root.HintParticleA";
const char* const kCompassRechargeParticles = "_root.HintParticleB";

constexpr float kCompassCaptionStartScale = 0.1f;
constexpr float kCompassCaptionGrowRate = 5.0f;
constexpr float kCompassCaptionGrowTime = 0.2f;
constexpr float kCompassWheelSpeed = 200.0f;
constexpr float kCompassWheelDamping = 0.25f;

// The segment's share of a full recharge: 1 for the first, 1/N for the last.
float CompassSegmentShare(int index, int count)
{
    // Four segments have the shares 1, 0.75, 0.5 and 0.25. The callers pass an index below the
    // count, so the count is never zero here.
    return static_cast<float>(count - index) / static_cast<float>(count);
}

} // namespace

void TMenuWidget::OnHintClick()
{
    if (!mHintReady || mOwner == nullptr)
        return;
    // A request that is turned down starts no recharge, so the player can click again at once.
    if (!mOwner->RequestHint())
        return;
    mOwner->PlaySoundNamed(kCompassHintSound, 0, 1.0, false, -1.0f, false);
    // The time is set before the look is shown, because the look derives the wheel speed and the
    // filled segments from it.
    sHintRecharge = kHintRechargeTime;
    ShowRechargingLook();
}

// Ends the recharge at once and shows this compass as ready. The time is shared, so another HUD
// still showing the recharge follows on its next StepHintRecharge.
void TMenuWidget::RestartHintRecharge()
{
    sHintRecharge = 0.0f;
    UpdateHintCompass();
}

void TMenuWidget::StepHintRecharge(float dt)
{
    // A HUD without its scene (the journal's) runs the recharge on without showing it.
    if (sHintRecharge <= 0.0f && mHintReady)
        return;
    // A second HUD ticking in the same frame (a location under its minigame) shows the
    // recharge without running it down again.
    const bool sameFrame = sRechargeFrame == gGameTime && sRechargeTicker != nullptr && sRechargeTicker != this;
    // The first HUD to tick at a given game time takes dt off; another one at that time only shows
    // the result. Two HUDs stepping by 0.02 s thus bring 60 to 59.98, not 59.96. The same HUD
    // ticking again is not held back.
    if (!sameFrame) {
        sHintRecharge -= dt;
        sRechargeFrame = gGameTime;
        sRechargeTicker = this;
    }
    if (sHintRecharge > 0.0f) {
        // Catches a HUD that still looks ready while the recharge was started through another one.
        if (mHudScene && mHintReady)
            ShowRechargingLook();
        UpdateRechargeIndicator();
    } else {
        // The last step usually overshoots below zero. UpdateHintCompass then sets mHintReady, so
        // the next step returns at the top.
        sHintRecharge = 0.0f;
        UpdateHintCompass();
    }
}

void TMenuWidget::UpdateRechargeIndicator()
{
    const ClipPtr indicator = mHudScene ? mHudScene->GetClip(kCompassIndicator) : ClipPtr();
    if (!indicator)
        return;
    const int count = indicator->GetChildCount();
    const float left = sHintRecharge / kHintRechargeTime;
    for (int i = 0; i < count; ++i) {
        const ClipPtr segment = indicator->GetChild(i);
        if (!segment)
            continue;
        // With four segments and 30 s left, left is 0.5: the segments with shares 1 and 0.75 fade
        // out, those with 0.5 and 0.25 stay. The indicator therefore empties from the first child
        // on.
        if (CompassSegmentShare(i, count) <= left) {
            segment->SetVisible(true);
            continue;
        }
        const auto fader = GetClipContentAs<TFaderInf>(segment);
        // Only a fully opaque segment starts to fade; otherwise every step would restart a fade
        // already under way.
        if (fader && fader->GetAlpha() == 1.0f) {
            fader->SetFadingIn(false);
            fader->Restart();
        }
    }
}

void TMenuWidget::ShowRechargingLook()
{
    if (!mHudScene)
        return;
    // A time of exactly zero counts as a full recharge, so the wheels do not get a speed of zero.
    // At 15 s left the factor is 0.25, which gives wheel speeds of 50 and -50.
    const float left = sHintRecharge == 0.0f ? 1.0f : sHintRecharge / kHintRechargeTime;
    SpinWheels(1, left);
    if (const auto glow = mHudScene->GetContentAs<TFaderInf>(kCompassGlow))
        glow->Finish(false);
    if (const auto captionFader = mHudScene->GetContentAs<TFaderInf>(kCompassCaptionFader)) {
        // The ready look runs this same fader the other way, so the direction has to be set before
        // each restart.
        captionFader->SetFadingIn(false);
        captionFader->Restart();
        if (const ClipPtr caption = mHudScene->GetClip(kCompassCaption))
            caption->SetFader(captionFader);
    }
    mFireParticle(kCompassRechargeParticles);
    mPauseParticleA(kCompassRechargeParticles, false);
    if (const ClipPtr indicator = mHudScene->GetClip(kCompassIndicator)) {
        const int count = indicator->GetChildCount();
        for (int i = 0; i < count; ++i) {
            // Segments already used up are left alone: a HUD that joins with 30 s left fills only
            // the last two of four.
            if (CompassSegmentShare(i, count) > left)
                continue;
            if (const auto fader = GetClipContentAs<TFaderInf>(indicator->GetChild(i))) {
                fader->SetFadingIn(true);
                fader->Restart();
            }
        }
    }
    // From here on a click is ignored, and StepHintRecharge does not start this look again.
    mHintReady = false;
}

void TMenuWidget::UpdateHintCompass()
{
    // Set before the scene is tested, so that a HUD without one also becomes ready and its steps
    // can stop.
    mHintReady = true;
    if (!mHudScene)
        return;
    mEnableImageB(kCompassCaption, GetSceneLink(), true);
    if (const auto glow = mHudScene->GetContentAs<TFaderInf>(kCompassGlow)) {
        glow->SetLooping(true);
        glow->SetFadingIn(true);
        glow->Restart();
    }
    if (const ClipPtr compass = mHudScene->GetClip("_root.Compass")) {
        compass->ApplyTransModifier();
        const auto waver = boost::make_shared<TWaver>();
        waver->fRotateScale = 20.0f;
        waver->fRotateSpeed = 0.5f;
        compass->SetTransModifier(waver);
    }
    const ClipPtr caption = mHudScene->GetClip(kCompassCaption);
    if (const auto captionFader = mHudScene->GetContentAs<TFaderInf>(kCompassCaptionFader)) {
        captionFader->SetFadingIn(true);
        captionFader->Restart();
        if (caption)
            caption->SetFader(captionFader);
    }
    if (caption && mOwner != nullptr) {
        const boost::shared_ptr<TTransform> scale = caption->GetTransformPtr();
        scale->SetScale(kCompassCaptionStartScale);
        // The callback holds the transform weakly, so a pending growth does not keep it alive
        // through the callback, and nothing happens if it is gone by then.
        const boost::weak_ptr<TTransform> grown = scale;
        mOwner->ScaleTo(scale, kCompassCaptionGrowRate, kCompassCaptionGrowRate, kCompassCaptionGrowTime, 0.0f, false)
            ->AddFinishCallback([grown] {
                // Sets the exact final size, whatever scale the timed growth ended at.
                if (const boost::shared_ptr<TTransform> transform = grown.lock())
                    transform->SetScale(1.0f);
            });
    }
    mFireParticle(kCompassReadyParticles);
    mPauseParticleA(kCompassReadyParticles, false);
    if (const ClipPtr indicator = mHudScene->GetClip(kCompassIndicator)) {
        for (int i = 0; i < indicator->GetChildCount(); ++i) {
            if (const auto fader = GetClipContentAs<TFaderInf>(indicator->GetChild(i)))
                fader->SetAlpha(0.0f);
        }
    }
}

void TMenuWidget::SpinWheels(int group, float factor)
{
    if (!mHudScene)
        return;
    for (int index = 1; index <= 2; ++index) {
        char path[32];
        // The buffer fits any 32-bit group: 11 characters of prefix, up to 11 for the number, the
        // underscore, one digit and the terminator make 25.
        std::snprintf(path, sizeof path, "_root.Wheel%d_%d", group, index);
        const ClipPtr wheel = mHudScene->GetClip(path);
        const auto rotator = wheel ? boost::dynamic_pointer_cast<TRotator>(wheel->GetTransModifier())
                                   : boost::shared_ptr<TRotator>();
        // A wheel that is absent or has no TRotator as its modifier is passed over, and the other
        // one still spins.
        if (!rotator)
            continue;
        // The two wheels of a group turn in opposite directions: a factor of 1 gives 200 and -200.
        rotator->fRotationSpeed = (index == 1 ? kCompassWheelSpeed : -kCompassWheelSpeed) * factor;
        rotator->SetRotationDampingFact(kCompassWheelDamping);
        rotator->Reset();
    }
}

} // namespace Brio
