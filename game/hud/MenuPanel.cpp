// The HUD's lower panel and what a minigame puts on it: the three layouts (0 inventory, 1
// hidden-object list, 2 minigame) and their animated change, the countdown bar that fills and
// drains over 60 s of play, the sparks when it empties, the finish/skip button that slides in
// and the minigame's exit button.
//
// Clip names write the letter of mode 0 (I) as E: modes 0 and 1 share the panel "_root.E", and
// mode 0 adds the thirteen frozen rings "_root.RC_1".."_root.RC_13". A change plays the twelve
// pieces "_root.EE_n", "_root.ES_n" or "_root.SE_n" of its pair of letters.
#include "game/hud/MenuWidget.h"

#include "framework/particles/ParticleSystem.h"
#include "framework/profiles/GameStatsCollector.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/GamesBase.h"
#include "game/core/ProfileOperations.h"

#include <algorithm>
#include <string>
#include <utility>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

constexpr int kRings = 13;
constexpr int kPieces = 12;
constexpr float kCountdownSeconds = 60.0f;

// The change's steps, in seconds from its start.
constexpr float kPiecesAt = 0.4f;
// The twelfth piece starts 11 x 0.08 = 0.88 s after the first, so 1.28 s into the change. A longer
// interval must still fit before kNewPanelAt at 1.5 s, because that step hides every piece.
constexpr float kPieceInterval = 0.08f;
constexpr float kNewPanelAt = 1.5f;
// Falls just before kChangeEnd, so the rings of the change are hidden by the time the completion
// callback runs.
constexpr float kRingsHiddenAt = 1.99f;
constexpr float kChangeEnd = 2.0f;
constexpr float kPendingDropAfter = 0.05f;

// The bar image: an empty bar shows its first 190 pixels, a full one stops 110 short.
constexpr float kBarEmptyWidth = 190.0f;
constexpr float kBarUnusedWidth = 300.0f;

// The sparks over the emptied bar: placed off the bar's position, bobbing twice.
constexpr float kSparksDx = 47.0f;
constexpr float kSparksDy = -16.0f;
constexpr float kSparksBob = 60.0f;
constexpr float kSparksLeg = 0.8f;

// The finish/skip button: up 54 pixels in 0.15 s then a damped bounce; down in 0.5 s.
constexpr float kEndButtonUpSpeed = -360.0f;
constexpr float kEndButtonUpTime = 0.15f;
// Covers 108 x 0.5 = 54 pixels, the same distance as 360 x 0.15 on the way up. If only one of the
// two pairs changes, a show followed by a hide no longer ends at the rest position.
constexpr float kEndButtonDownSpeed = 108.0f;
constexpr float kEndButtonDownTime = 0.5f;

const char* const kProgressClip = "_root.Progress";
const char* const kEndButtonClip = "_root.MinigameEndButt.ButtonClip";
const char* const kExitClip = "_root.ExMin";
const char* const kTimeUpParticle = "PARTICLE_COMMON_ON_TIME_END";
const char* const kTimeUpSound = "SND_COMMON_ON_TIME_END";

// 0 -> 'I', 1 -> 'E', 2 -> 'S', anything else blank.
char PanelLetter(int mode)
{
    switch (mode) {
    case 0: return 'I';
    case 1: return 'E';
    case 2: return 'S';
    default: return ' ';
    }
}

// The letter as clip names write it.
char ClipLetter(char letter)
{
    return letter == 'I' ? 'E' : letter;
}

std::string Numbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

} // namespace

// --- pending commands -----------------------------------------------------------------------------

void TMenuWidget::AddPanelCommand(boost::function<void()> callback, float delay)
{
    // Without an owner there is nothing to run the command, so the request is dropped and the list
    // stays as it was.
    if (mOwner == nullptr)
        return;
    const boost::shared_ptr<TCommand> command = mOwner->AddCommand(std::move(callback), 0.0f, delay);
    command->SetPersistent(false);
    mPanelCommands.push_back(command);
}

void TMenuWidget::CancelPanelCommands()
{
    while (!mPanelCommands.empty()) {
        // The local copy keeps the command alive after its entry is erased, and the front is read
        // afresh on each pass, so the loop holds no iterator while the owner cancels.
        const boost::shared_ptr<TCommand> command = mPanelCommands.front();
        mPanelCommands.erase(mPanelCommands.begin());
        if (mOwner != nullptr)
            mOwner->CancelCommand(command);
    }
}

// --- the panel's clips ------------------------------------------------------------------------------

void TMenuWidget::HidePanel()
{
    if (!mHudScene)
        return;
    // Only the picture goes: the bar's value and its filling or draining are left alone, and the
    // next SetProgress shows the clip again.
    mEnableImageA(kProgressClip, false);
    mEnableImageA("_root.E", false);
    mEnableImageA("_root.S", false);
    for (int i = 1; i <= kRings; ++i) {
        mEnableImageA(Numbered("_root.C_", i), false);
        mEnableImageA(Numbered("_root.RC_", i), false);
    }
    for (const char* pair : {"_root.EE_", "_root.ES_", "_root.SE_"})
        for (int i = 1; i <= kPieces; ++i)
            mEnableImageA(Numbered(pair, i), false);
}

void TMenuWidget::ShowRings(const char* prefix, bool play)
{
    if (!mHudScene)
        return;
    for (int i = 1; i <= kRings; ++i) {
        const std::string path = Numbered(prefix, i);
        mEnableImageA(path, true);
        // A clip without such an image is still enabled; it is merely not rewound, played or
        // paused.
        if (const auto image = mHudScene->GetContentAs<TImageExRenderable>(path)) {
            image->Rewind();
            if (play) {
                image->Resume();
                image->Play(0);
            } else {
                image->Pause();
            }
        }
    }
}

// Only shows and never hides, so callers run HidePanel first to clear the previous layout. A blank
// letter, from a mode outside 0 to 2, shows nothing.
void TMenuWidget::ShowPanelOf(char letter)
{
    if (letter == 'I')
        ShowRings("_root.RC_", false);
    if (letter == 'I' || letter == 'E')
        mEnableImageA("_root.E", true);
    else if (letter == 'S')
        mEnableImageA("_root.S", true);
}

void TMenuWidget::PlayChangePieces(char from, char to)
{
    if (!mHudScene)
        return;
    char pair[3] = {ClipLetter(from), ClipLetter(to), '\0'};
    // HidePanel knows no "SS" pieces, so that pair borrows the "ES" ones.
    if (pair[0] == 'S' && pair[1] == 'S')
        pair[0] = 'E';
    const std::string prefix = std::string("_root.") + pair + "_";
    for (int i = 1; i <= kPieces; ++i) {
        const std::string path = prefix + std::to_string(i);
        mEnableImageA(path, true);
        const boost::shared_ptr<TImageExRenderable> piece = mHudScene->GetContentAs<TImageExRenderable>(path);
        if (!piece)
            continue;
        // All twelve pieces appear at once on their first frame and wait there, covering the panel
        // until each one's turn to play.
        piece->Rewind();
        piece->Pause();
        // The waiting command must not keep the clip's image alive, so it holds a weak link and
        // does nothing if the image has gone by then.
        const boost::weak_ptr<TImageExRenderable> link = piece;
        // The delays count from this call, not from the start of the change. These commands join
        // the pending list too, so a change cut short also stops pieces that have not begun.
        AddPanelCommand(
            [link] {
                if (const auto live = link.lock()) {
                    live->Resume();
                    live->Play(0);
                }
            },
            static_cast<float>(i - 1) * kPieceInterval);
    }
}

// --- the modes ------------------------------------------------------------------------------------------

void TMenuWidget::SetPanelMode(int mode)
{
    if (mode == 2 && !mSearchPanelAllowed)
        return;
    // A change cut short gives back the busy count its end would have given back.
    if (mPanelChanging)
        PopBusy();
    // With the flag down and the callback cleared, the interrupted change never reports its end;
    // whoever asked for it gets no call.
    mPanelChanging = false;
    mPanelMode = mode;
    mOnPanelChanged.clear();
    HidePanel();
    ShowPanelOf(PanelLetter(mode));
    // Pending steps would otherwise still hide this panel and show the one of the abandoned
    // change, and EndPanelChange would release a busy count already given back above.
    CancelPanelCommands();
}

void TMenuWidget::ChangePanelMode(int mode, boost::function<void()> onChanged)
{
    // mPanelMode already names the target while a change runs, so asking for that same mode again
    // runs the new callback at once and lets the animation continue.
    if (mode == mPanelMode || (mode == 2 && !mSearchPanelAllowed)) {
        if (mode != mPanelMode)
            SetPanelMode(0);
        if (onChanged)
            onChanged();
        return;
    }
    // Two animations are never overlaid. The new callback runs first, then SetPanelMode drops the
    // old change with its callback and shows the new layout directly.
    if (mPanelChanging) {
        if (onChanged)
            onChanged();
        SetPanelMode(mode);
        return;
    }
    mOnPanelChanged = std::move(onChanged);
    mPanelChanging = true;
    // Both letters are taken now because mPanelMode is overwritten at the end of this method, long
    // before the delayed steps use them.
    const char from = PanelLetter(mPanelMode);
    const char to = PanelLetter(mode);

    HidePanel();
    ShowPanelOf(from);
    // Here mPanelMode is still the old mode. Mode 0 already shows its frozen rings through
    // ShowPanelOf; the other modes have none, so the "C" rings play in first.
    if (mPanelMode != 0)
        ShowRings("_root.C_", true);

    AddPanelCommand(
        [this, from, to] {
            HidePanel();
            ShowRings("_root.RC_", false);
            PlayChangePieces(from, to);
        },
        kPiecesAt);
    AddPanelCommand(
        [this, to] {
            HidePanel();
            ShowPanelOf(to);
        },
        kNewPanelAt);
    // Mode 0 keeps its rings, which ShowPanelOf has just shown frozen. For the other modes they
    // play once more and are then hidden.
    if (mode != 0) {
        // Has the same delay as the step above and must run after it, since that step's HidePanel
        // would hide these rings again.
        AddPanelCommand([this] { ShowRings("_root.RC_", true); }, kNewPanelAt);
        AddPanelCommand(
            [this] {
                for (int i = 1; i <= kRings; ++i) {
                    mEnableImageA(Numbered("_root.RC_", i), false);
                    mEnableImageA(Numbered("_root.C_", i), false);
                }
            },
            kRingsHiddenAt);
    }
    // Matched by exactly one PopBusy: in EndPanelChange when the change completes, or in
    // SetPanelMode when it is cut short. Meanwhile the countdown does not drain.
    PushBusy();
    AddPanelCommand([this] { EndPanelChange(); }, kChangeEnd);

    // Set before the animation has played, so GetPanelMode and a save made during the change both
    // see the target mode.
    mPanelMode = mode;
    // Leaving the minigame layout stops the drain but keeps mBarValue, which a later
    // StartCountdown uses as its fill target.
    if (mode != 2)
        mCountdownRunning = false;
}

void TMenuWidget::EndPanelChange()
{
    // The state is settled before the callback runs: the flag is down, the callback is moved out
    // of its member and the busy count is released. The callback may therefore ask for another
    // change, which is animated and stores its own completion without overwriting the one being
    // called.
    mPanelChanging = false;
    const boost::function<void()> onChanged = std::move(mOnPanelChanged);
    mOnPanelChanged.clear();
    PopBusy();
    if (onChanged)
        onChanged();
    // The steps left of the change that ended are dropped a moment later, unless another change
    // started since: its steps are its own.
    if (mOwner != nullptr)
        AddHudCommand(
            [this] {
                if (!mPanelChanging)
                    CancelPanelCommands();
            },
            kPendingDropAfter);
}

// --- the countdown bar ----------------------------------------------------------------------------------

void TMenuWidget::StartCountdown(float /*seconds*/, boost::function<void()> onTimeUp)
{
    if (mBarFilling)
        return;
    // When the animated change completes, its callback enters this method again with mPanelMode at
    // 2, and the second pass goes on to the bar.
    if (mSearchPanelAllowed && mPanelMode != 2) {
        ChangePanelMode(2, [this, onTimeUp] { StartCountdown(kCountdownSeconds, onTimeUp); });
        return;
    }
    // An unused button is an offer still open, so it is raised again and the countdown does not
    // start. After a click the used flag is set, and the button is put away to make room for a new
    // countdown.
    if (mEndButtonShown) {
        if (!mEndButtonUsed) {
            ShowMinigameEndButton();
            return;
        }
        HideMinigameEndButton();
    }
    if (mSearchPanelAllowed)
        mEnableImageA(kProgressClip, true);
    mOnTimeUp = std::move(onTimeUp);
    // The bar is already full from an earlier start, so only the callback is replaced and the bar
    // is not filled a second time.
    if (mCountdownLength == kCountdownSeconds && mBarValue == 1.0f)
        return;
    mBarFilling = true;
    mCountdownRunning = false;
    // A bar left at 0.4 is emptied and refilled to 0.4 in 0.4 s, then drains in 0.4 x 60 = 24 s.
    // An empty bar fills to 1 and gets the full 60 s.
    mFillTarget = mBarValue > 0.0f ? mBarValue : 1.0f;
    mBarValue = 0.0f;
    mCountdownLength = kCountdownSeconds;
}

bool TMenuWidget::RefillCountdown()
{
    if (mBarFilling || mPanelMode != 2)
        return false;
    if (mEndButtonShown)
        HideMinigameEndButton();
    if (mSearchPanelAllowed)
        mEnableImageA(kProgressClip, true);
    // Unlike StartCountdown, this keeps the current value and the stored callback: a bar at 0.4
    // climbs to 1 in 0.6 s, and mOnTimeUp is called again when it empties.
    mBarFilling = true;
    mFillTarget = 1.0f;
    mCountdownRunning = false;
    return true;
}

void TMenuWidget::StepCountdown(float dt)
{
    // Filling goes on even while the HUD is busy; only the drain below waits. The elapsed time is
    // held at zero until the bar is filled.
    if (mBarFilling) {
        mBarValue += dt;
        mCountdownElapsed = 0.0f;
        if (mBarValue >= mFillTarget) {
            mBarFilling = false;
            mBarValue = mFillTarget;
            mCountdownRunning = true;
        }
        SetProgress(mBarValue);
        return;
    }
    if (!mCountdownRunning || IsBusy())
        return;
    // With a length of 60, a tick of 0.6 s takes 0.01 off the bar.
    mBarValue -= dt / mCountdownLength;
    const bool empty = mBarValue < 0.0f;
    if (empty) {
        // Clamped to exactly zero because RefreshProgress compares with 0 to decide whether the
        // button may come up. The running flag falls before OnTimeUp, so a countdown its callback
        // starts is not stopped afterwards.
        mBarValue = 0.0f;
        mCountdownRunning = false;
    }
    SetProgress(mBarValue);
    if (empty)
        OnTimeUp();
}

void TMenuWidget::SetProgress(float fraction)
{
    if (!mHudScene)
        return;
    const float value = std::clamp(fraction, 0.0f, 1.0f);
    if (const auto bar = mHudScene->GetContentAs<TImageExRenderable>(kProgressClip)) {
        // For an image 700 pixels wide, half a bar shows 190 + 400 x 0.5 = 390 pixels and a full
        // one 590.
        const float width = kBarEmptyWidth + (static_cast<float>(bar->GetWidth()) - kBarUnusedWidth) * value;
        bar->SetSourceRect(0.0f, 0.0f, width, static_cast<float>(bar->GetHeight()));
    }
    mEnableImageA(kProgressClip, true);
}

float TMenuWidget::GetTimeLeft() const
{
    // Reads the elapsed clock that Tick advances while nothing is busy, not the bar's value.
    // Before the first StartCountdown the length is 0, and so is the result.
    return std::max(0.0f, mCountdownLength - mCountdownElapsed);
}

void TMenuWidget::OnTimeUp()
{
    if (mOnTimeUp) {
        // Called through a copy, because the callback may start a countdown and replace mOnTimeUp
        // while it is running. The member keeps its value for a bar filled again by
        // RefillCountdown.
        const boost::function<void()> onTimeUp = mOnTimeUp;
        onTimeUp();
    }
    if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
        stats->TimeUp();
    // The skip countdown is over: the finish/skip button comes up for every screen, whether or
    // not its callback brought it.
    if (mEndOnEmptyAllowed && !mEndButtonShown)
        RefreshProgress();
    const ClipPtr bar = mHudScene ? mHudScene->GetClip(kProgressClip) : ClipPtr();
    const ClipPtr root = mHudScene ? mHudScene->GetClip("_root") : ClipPtr();
    if (!bar || !root || mOwner == nullptr)
        return;
    const BrioVector2 at = bar->GetAbsolutePosition();
    const std::shared_ptr<noxParticleSystem> sparks = CreateParticleSystem(kTimeUpParticle, 0.0f, 0.0f);
    PlayAppSound(kTimeUpSound);
    const ClipPtr clip = root->CreateChild(boost::make_shared<TParticleControler>(sparks, false), "");
    if (!clip)
        return;
    clip->mTTransformSetTranslationAbsolute(at.x + kSparksDx, at.y + kSparksDy);
    mTimeUpSparks = clip;
    const auto walker = boost::make_shared<PathWalker>(clip);
    // The four legs cancel out in pairs, so the sparks end where they began.
    for (const float dy : {kSparksBob, -kSparksBob, kSparksBob, -kSparksBob})
        walker->AddLinePath(LinePath(kSparksLeg, 0.0f, dy));
    PathWalker::Start(walker, mOwner->GetCommandManager(), 0.0f)->SetPersistent(false);
    // The delayed call holds weak links, so it neither keeps the clips alive nor touches ones
    // already gone.
    const boost::weak_ptr<ClipBase> parent = root;
    const boost::weak_ptr<ClipBase> child = clip;
    mOwner
        ->AddDelayedCall(
            [parent, child] {
                const ClipPtr p = parent.lock();
                const ClipPtr c = child.lock();
                if (p && c)
                    p->RemoveChild(c);
            },
            walker->GetTotalTime())
        ->SetPersistent(false);
}

void TMenuWidget::OnScreenRemoved()
{
    // The lock fails when no sparks were made or their clip is already destroyed, and then nothing
    // is removed.
    const ClipPtr sparks = mTimeUpSparks.lock();
    const ClipPtr root = mHudScene ? mHudScene->GetClip("_root") : ClipPtr();
    if (sparks && root)
        root->RemoveChild(sparks);
    mTimeUpSparks.reset();
}

// --- the finish/skip and exit buttons ------------------------------------------------------------------

void TMenuWidget::SetEndButtonSkipMode(bool skip)
{
    mEnableImageA("_root.MinigameEndButt.ButtonClip.FinishText", !skip);
    mEnableImageA("_root.MinigameEndButt.ButtonClip.SkipText", skip);
}

void TMenuWidget::StopEndButtonSlides()
{
    // Must run before the button is placed by hand, since a slide still alive would go on moving
    // it from the new position.
    for (const boost::shared_ptr<TCommand>& slide : mEndButtonSlides) {
        slide->SetAlive(false);
        if (mOwner != nullptr)
            mOwner->GetCommandManager().RemoveCommand(slide);
    }
    mEndButtonSlides.clear();
}

void TMenuWidget::ShowMinigameEndButton()
{
    if (mEndButton)
        mEndButton->SetHitWhenHidden(true);
    const ClipPtr clip = mHudScene ? mHudScene->GetClip(kEndButtonClip) : ClipPtr();
    if (clip && mOwner != nullptr) {
        // A show places the button from its rest: a hide's slide or an earlier show's still
        // running would carry it on from there and leave it half behind the panel.
        StopEndButtonSlides();
        clip->SetPosition(0.0f, 0.0f);
        const boost::weak_ptr<ClipBase> link = clip;
        const boost::shared_ptr<TCommand> slide =
            mOwner->MoveTo(clip, 0.0f, kEndButtonUpSpeed, kEndButtonUpTime, 0.0f, false);
        mEndButtonSlides.push_back(slide);
        // The bounce is attached only when the slide finishes, so the two movements do not add up
        // on the way. The weak link covers a clip destroyed in the meantime.
        slide->AddFinishCallback([link] {
            const ClipPtr live = link.lock();
            if (!live)
                return;
            const auto waver = boost::make_shared<TWaver>();
            waver->fWaveScaleY = -30.0f;
            waver->fWaveSpeedY = 10.0f;
            waver->SetYDampingScaleFact(0.025f);
            live->SetTransModifier(waver);
        });
    }
    // Set even when the clip or the owner is missing, so the logic in StartCountdown and OnTimeUp
    // does not depend on the picture.
    mEndButtonShown = true;
}

void TMenuWidget::HideMinigameEndButton()
{
    if (mEndButton)
        mEndButton->SetHitWhenHidden(false);
    mEndButtonUsed = false;
    const ClipPtr clip = mHudScene ? mHudScene->GetClip(kEndButtonClip) : ClipPtr();
    if (clip && mOwner != nullptr) {
        // A show's slide still running goes on beside this one: together they end at the rest.
        const auto done = [](const boost::shared_ptr<TCommand>& slide) {
            return slide->IsFinished() || !slide->IsAlive();
        };
        // Finished slides are pruned here so that repeated hides do not make the list grow; those
        // still running stay where StopEndButtonSlides can reach them.
        mEndButtonSlides.erase(std::remove_if(mEndButtonSlides.begin(), mEndButtonSlides.end(), done),
                               mEndButtonSlides.end());
        mEndButtonSlides.push_back(
            mOwner->MoveTo(clip, 0.0f, kEndButtonDownSpeed, kEndButtonDownTime, 0.0f, false));
    }
    mEndButtonShown = false;
}

void TMenuWidget::RefreshProgress()
{
    SetProgress(mBarValue);
    if (mEndButtonShown || (mBarValue == 0.0f && mEndOnEmptyAllowed))
        ShowMinigameEndButton();
}

void TMenuWidget::EnableMinigameExit(bool show)
{
    if (!mHudScene || !mExitMinigameButton)
        return;
    mEnableImageB(kExitClip, mHudScene, show);
    mExitMinigameButton->SetHitWhenHidden(show);
}

void TMenuWidget::OnEndButtonClick()
{
    PlayClick();
    mOwner->SkipMinigame();
    if (mEndButton)
        mEndButton->SetHitWhenHidden(false);
    HideMinigameEndButton();
    // HideMinigameEndButton clears both flags, so they are raised after it. Together they mean
    // clicked and put away: StartCountdown may go on, and OnTimeUp does not bring the button up
    // again.
    mEndButtonShown = true;
    mEndButtonUsed = true;
}

void TMenuWidget::OnExitMinigameClick()
{
    // During a change the click is ignored, sound included.
    if (mPanelChanging)
        return;
    PlayClick();
    mOwner->ExitMinigame();
}

} // namespace Brio
