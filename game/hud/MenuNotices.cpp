// What the HUD tells the player besides its buttons: the trophy pop-up (the first one of a
// player as a tutorial pointing at the trophies button), the glow of the journal after a new
// note, the particles that fly from a found thing into the journal, the highlight of a place and
// the answer of a hint that points elsewhere.
#include "game/hud/MenuWidget.h"

#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Path.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/GamesBase.h"
#include "game/core/ProfileOperations.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const char* const kNoticeTrophyClip = "_root.Trophy";
const char* const kNoticeTrophyFrame = "_root.Trophy.Frame1";
const char* const kNoticeTrophyFader = "_root.ControlFader";
const char* const kNoticeTrophySound = "SND_COMMON_NEW_TROPHY";
// The completed-games entry of a player who has seen the trophy tutorial.
const char* const kNoticeTrophyTutorialSeen = "Trophy";
const char* const kNoticeHintSound = "SND_COMMON_HINT";
const char* const kNoticeHighlightSound = "SND_COMMON_HIGHLIGHT";
const char* const kNoticeFlightClips[2] = {"_root.ObsParticleA", "_root.ObsParticleB"};

constexpr float kNoticeTrophyMinTime = 1.0f;
// How far below its usual place the first trophy's tutorial message stands, clear of the name.
constexpr float kNoticeTrophyTutorialDrop = 110.0f;
constexpr float kNoticeHighlightSoundDelay = 0.1f;
// Where the particles fly without a journal clip, and how fast.
constexpr float kNoticeJournalX = 110.0f;
constexpr float kNoticeJournalY = 730.0f;
constexpr float kNoticeFlightSpeed = 512.0f;
constexpr float kNoticeFlightMinDistance = 0.5f;
constexpr float kNoticeFlightMaxDistance = 1200.0f;

} // namespace

// --- the trophy pop-up ------------------------------------------------------------------------

void TMenuWidget::ShowTrophyAward(const std::wstring& name)
{
    if (!mHudScene)
        return;
    if (const auto text = mHudScene->GetContentAs<TRenderableString>("_root.Trophy.TrophyName"))
        text->SetText(name);
    ShowTrophy(true);
}

void TMenuWidget::ShowTrophy(bool show)
{
    if (!mHudScene || show == mTrophyShown || !mBlockerB || mOwner == nullptr)
        return;
    if (const auto fader = mHudScene->GetContentAs<TFaderInf>(kNoticeTrophyFader)) {
        fader->SetFadingIn(show);
        fader->Restart();
    }
    if (show) {
        PushBusy();
        mTrophyMinTime = kNoticeTrophyMinTime;
        mOwner->PlaySoundNamed(kNoticeTrophySound, 0, 1.0, false, -1.0f, false);
        mEnableImageB(kNoticeTrophyFrame, GetSceneLink(), true);
        mOwner->BuildOverlays(false);
        mOwner->ReturnHeldItem();
        if (const ClipPtr trophy = mHudScene->GetClip(kNoticeTrophyClip))
            trophy->SetVisible(true);
    } else {
        PopBusy();
        mTrophyMinTime = 0.0f;
        mOwner->PopTrophyNotice();
        mOwner->SetPaused(false);
    }
    mBlockerB->SetHitWhenHidden(show);
    if (show) {
        if (WidgetContainer* container = mBlockerB->GetParent())
            container->BringToFront(mBlockerB.get());
    }
    mTrophyShown = show;
    if (mTrophyTutorialPending)
        mTrophyTutorialPending = !IsGameCompleted(kNoticeTrophyTutorialSeen);
    if (!show || !mTrophyTutorialPending || !mTrophiesButton)
        return;

    // The first trophy of the player: the tutorial points at the trophies button instead.
    mBlockerB->SetHitWhenHidden(false);
    mEnableImageB(kNoticeTrophyFrame, GetSceneLink(), false);
    mTrophiesButton->mExclusiveAllowed = true;
    mTrophyShown = false;
    // The trophy's name stays up without its frame: the message goes below it.
    float messageX = 0.0f;
    float messageY = 0.0f;
    GamesBase::GetMessagePosition(messageX, messageY);
    GamesBase::RequestMessagePosition(messageX, messageY + kNoticeTrophyTutorialDrop);
    mOwner->ShowTutorialMessage(mHudScene->GetVarString("TrophyTutorial", ""), [this] { OnTrophyTutorialClosed(); },
                                true);
    // Framed, like every tutorial's target: the arrow alone stood between the cup and its
    // neighbour.
    mOwner->ZoomOnWidget(mTrophiesButton.get(), boost::function<void()>(), 0, 1.0f);
    mTrophiesButton->SetHitWhenHidden(true);
    mTrophyMinTime = 0.0f;
    mTrophyShown = true;
}

void TMenuWidget::OnTrophyTutorialClosed()
{
    // Closing the tutorial's message calls back here.
    if (!mTrophyTutorialPending)
        return;
    mTrophyTutorialPending = false;
    if (mTrophiesButton)
        mTrophiesButton->mExclusiveAllowed = false;
    if (mOwner != nullptr) {
        mOwner->EndZoomOnWidget(mTrophiesButton.get());
        mOwner->CloseMessage();
    }
    AddCompletedGame(kNoticeTrophyTutorialSeen);
    // The tutorial stood for the pop-up: it ends with it, the game no longer busy.
    ShowTrophy(false);
}

void TMenuWidget::OnBlockerB()
{
    if (mTrophyMinTime <= 0.0f)
        ShowTrophy(false);
}

// --- the journal's notices ----------------------------------------------------------------------

void TMenuWidget::NotifyNewNote()
{
    if (!mHudScene)
        return;
    mNewNoteShown = true;
    mEnableImageA("_root.NoteFader", true);
    mEnableImageA("_root.NoteOpen", false);
}

void TMenuWidget::FlyToJournal(float x, float y)
{
    if (!mHudScene || mOwner == nullptr)
        return;
    for (const char* path : kNoticeFlightClips)
        mPauseParticleB(path, GetSceneLink(), false);
    const ClipPtr clips[2] = {mHudScene->GetClip(kNoticeFlightClips[0]), mHudScene->GetClip(kNoticeFlightClips[1])};
    if (!clips[0] || !clips[1])
        return;
    for (const ClipPtr& clip : clips)
        clip->SetPosition(x, y);
    BrioVector2 target(kNoticeJournalX, kNoticeJournalY);
    if (const ClipPtr journal = mHudScene->GetClip("_root.Note"))
        target = journal->GetAbsolutePosition();
    const float bow = std::min((target.x - x) / 2.0f, (y - target.y) / 2.0f);
    const BrioVector2 points[2][4] = {
        {{x, y}, {x, y - bow}, {target.x - bow, target.y}, target},
        {{x, y}, {x + bow, y}, {target.x, target.y + bow}, target},
    };
    const float distance =
        std::clamp(std::hypot(target.x - x, target.y - y), kNoticeFlightMinDistance, kNoticeFlightMaxDistance);
    const float seconds = distance / kNoticeFlightSpeed;
    for (int i = 0; i < 2; ++i) {
        const auto curve = boost::make_shared<cBezierPath>();
        for (const BrioVector2& point : points[i])
            curve->AddPoint(point);
        curve->mTime = seconds;
        const BrioVector2 start = clips[i]->GetAbsolutePosition();
        curve->mOffset = BrioVector2(-start.x, -start.y);
        mFlights[i] = boost::make_shared<PathWalker>(clips[i]);
        mFlights[i]->AddPath(curve);
        PathWalker::Start(mFlights[i], mOwner->GetCommandManager(), 0.0f)->SetPersistent(false);
    }
    // The particles stop as they arrive, and the book opens.
    AddHudCommand(
        [this] {
            for (const char* path : kNoticeFlightClips)
                mPauseParticleA(path, true);
            OpenJournalAnimation();
        },
        seconds);
}

// --- highlights and hints -------------------------------------------------------------------

void TMenuWidget::ShowHoleHighlight(float x, float y, bool on)
{
    if (!mHudScene || mOwner == nullptr)
        return;
    if (!on) {
        mPauseParticleA("_root.HoleParticles.1", true);
        mPauseParticleA("_root.HoleParticles.2", true);
        return;
    }
    GamesBase* const screen = mOwner;
    mOwner
        ->AddDelayedCall([screen] { screen->PlaySoundNamed(kNoticeHighlightSound, 0, 1.0, false, -1.0f, false); },
                         kNoticeHighlightSoundDelay)
        ->SetPersistent(false);
    if (const ClipPtr particles = mHudScene->GetClip("_root.HoleParticles"))
        particles->SetPosition(x, y);
    mFireParticle("_root.HoleParticles.1");
    mFireParticle("_root.HoleParticles.2");
}

void TMenuWidget::ShowLocationHint()
{
    if (!mHudScene || mOwner == nullptr)
        return;
    mOwner->PlaySoundNamed(kNoticeHintSound, 0, 1.0, false, -1.0f, false);
    SpinWheels(1, 1.0f);
}

} // namespace Brio
