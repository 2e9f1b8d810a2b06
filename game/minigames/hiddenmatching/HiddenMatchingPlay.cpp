// The play of the hidden matching symbols: the two-click choice, the reveal, compare, match and
// hide sequences, the points' flight to the stage counter, the stage end, the win, the skip,
// the board's drop in and out, the hint and the tutorial.
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/Random.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/particles/RandomFloat.h"
#include "framework/scene/BouncingBody.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"

#include <algorithm>
#include <cmath>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const char* const kHmeRevealSound = "SOUND_HIDDEN_EL_CHEST_REVEAL";
const char* const kHmeHideSound = "SOUND_HIDDEN_EL_CHEST_HIDE";
const char* const kHmeMatchSound = "SOUND_HIDDEN_EL_CHEST_MATCH";
const char* const kHmeFlySound = "SOUND_HIDDEN_EL_CHEST_MATCH_FLY";
const char* const kHmeStageFinishSound = "SOUND_HIDDEN_EL_CHEST_STAGE_FINISH";
const char* const kHmeFinishSound = "SND_COMMON_MG_FINISH";
const char* const kHmeMatchParticle = "PARTICLE_HIDDEN_EL_CHEST_MATCH";
const char* const kHmePointsParticle = "PARTICLE_HIDDEN_EL_CHEST_POINTS";
const char* const kHmeCounterParticle = "PARTICLE_HIDDEN_EL_CHEST_COUNTER";
const char* const kHmeHintParticle = "PARTICLE_9NC";
constexpr float kHmeSymbolFadeIn = 0.3f;
constexpr float kHmeHideFade = 0.4f;
constexpr float kHmeMatchedFade = 1.0f;
// The matched symbols grow by this much a second while the match is confirmed.
constexpr float kHmeMatchedGrowth = 0.6f;
constexpr float kHmeMatchedGrowthTime = 1.0f;
constexpr float kHmeFlightTime = 1.5f;
constexpr float kHmeCounterRelight = 1.0f;
constexpr float kHmeCounterRefresh = 2.0f;
// The counter image shown and hidden three times while the points fly.
constexpr float kHmeBlinks[][2] = {{0.5f, 0.8f}, {1.0f, 1.3f}, {1.5f, 1.8f}};
// An endless particle definition would hold the points back for ever: its wait is cut here.
constexpr float kHmeLongestParticleWait = 10.0f;
// Limits the random tries of ShowHintPair, which would otherwise never end on a board with no
// unmatched cell.
constexpr int kHmeHintDraws = 2001;
constexpr float kHmeGravity = 20.0f;
// Far below a 768-high screen, so pieces dropping out have room to leave it.
constexpr float kHmeFloorY = 2000.0f;
constexpr float kHmeDropOutBaseSpeed = -12.0f;
constexpr float kHmeDropOutSpeedSpread = 4.0f;

void PlayHmeSound(GamesBase& game, const char* id)
{
    game.PlaySoundNamed(id, 0, 1.0, false, 0.0f, false);
}

// How long to wait for a particle effect: nothing without a system, its total time cut to 0..10 s
// when finite, and 10 s when the time is infinite or not a number. A total of 3 s gives 3, one of
// 25 s gives 10.
float HmeParticleWait(const std::shared_ptr<noxParticleSystem>& system)
{
    const float total = system ? system->GetTotalTime() : 0.0f;
    return std::isfinite(total) ? std::clamp(total, 0.0f, kHmeLongestParticleWait) : kHmeLongestParticleWait;
}

} // namespace

// --- clicks ------------------------------------------------------------------------------------

void HiddenMatchingElements::ButtonPress(int id)
{
    // The choice is handled first, so the click that ends the tutorial's close-up also counts as a
    // move.
    OnButtonPress(id);
    if (miZoomedCell >= 0 && id == CellButtonId(miZoomedCell)) {
        const CellPtr cell = CellAt(miZoomedCell);
        // Cleared before the close-up is ended, so that a press arriving from within that call
        // cannot end it twice.
        miZoomedCell = -1;
        if (cell && cell->button)
            EndZoomOnWidget(cell->button.get());
    }
}

// The two-click choice. The first click opens a plate and remembers it; the second, on another
// plate, locks input and has the pair compared. Ids run from 100 upwards in the order of mCells,
// so id 103 is cell 3, and ids outside the board are ignored.
void HiddenMatchingElements::OnButtonPress(int id)
{
    if (id < kFirstCellButton || id >= kFirstCellButton + static_cast<int>(mCells.size()))
        return;
    if (mbInputLocked)
        return;
    const int index = id - kFirstCellButton;
    if (!mbFirstChosen) {
        miFirstCell = index;
        RevealCell(miFirstCell, true);
        mbFirstChosen = true;
        return;
    }
    // A second click on the open plate changes nothing: it stays the first choice.
    if (index == miFirstCell)
        return;
    // Held until UnlockInput runs, 1.5 s after a matching click (1.0 to the confirmation and 0.5
    // more) or 2 s after a miss. OnPairMatched reads miFirstCell and miSecondCell a second later,
    // so no new choice may overwrite them before that.
    mbInputLocked = true;
    RevealCell(index, true);
    miSecondCell = index;
    mbFirstChosen = false;
    const bool match = ComparePair();
    if (mOnPairResult) {
        // Called through a copy, because TutorialStep clears mOnPairResult while the call is still
        // running, and that would destroy the function being executed.
        const boost::function<void(bool)> onResult = mOnPairResult;
        onResult(match);
    }
}

void HiddenMatchingElements::PlayPlate(int index, bool reversed)
{
    // Opening and closing are the same animation, run forwards or reversed.
    if (const boost::shared_ptr<TImageExRenderable> plate = GetPlateImage(index)) {
        plate->SetReversed(reversed);
        plate->Play(0);
    }
}

void HiddenMatchingElements::SetSymbolFading(int index, float fadeIn, float fadeOut)
{
    const CellPtr cell = CellAt(index);
    if (!cell || !cell->symbol)
        return;
    // The fade belongs to the image and not to the clip, so a new image is put in for each fade.
    // Callers give one of the two times and pass 0 for the other.
    cell->symbol->SetContent(ShowFadingImage(SymbolImageId(cell->kind), fadeIn, fadeOut, 0.0f, 1.0f, 1.0f, nullptr));
    cell->symbol->SetVisible(true);
}

void HiddenMatchingElements::RevealCell(int index, bool withSound)
{
    PlayPlate(index, false);
    // The symbol waits half a second for the plate to open. The index travels with the command, so
    // later choices do not affect it.
    AddCommand(boost::bind(&HiddenMatchingElements::ShowSymbol, this, index), 0.0f, kRevealSymbolDelay);
    if (withSound)
        PlayHmeSound(*this, kHmeRevealSound);
}

void HiddenMatchingElements::ShowSymbol(int index)
{
    SetSymbolFading(index, kHmeSymbolFadeIn, 0.0f);
}

// Closes a plate after a miss: the plate runs backwards while its symbol fades out over 0.4 s. It
// leaves the input lock alone; ComparePair queues the unlocking separately.
void HiddenMatchingElements::HideCell(int index)
{
    PlayPlate(index, true);
    SetSymbolFading(index, 0.0f, kHmeHideFade);
    PlayHmeSound(*this, kHmeHideSound);
}

// Judges the pair at once but only queues what follows, so the caller knows the result before the
// player sees it. A missing cell, or the same cell twice, counts as a miss.
bool HiddenMatchingElements::ComparePair()
{
    const CellPtr first = CellAt(miFirstCell);
    const CellPtr second = CellAt(miSecondCell);
    if (first && second && miFirstCell != miSecondCell && first->kind == second->kind) {
        // By then the second symbol is fully visible: it starts at 0.5 s and fades in for 0.3 s,
        // so it is complete at 0.8 s.
        AddCommand(boost::bind(&HiddenMatchingElements::OnPairMatched, this), 0.0f, kMatchConfirmDelay);
        return true;
    }
    AddCommand(boost::bind(&HiddenMatchingElements::HideCell, this, miFirstCell), 0.0f, kMissHideDelay);
    AddCommand(boost::bind(&HiddenMatchingElements::HideCell, this, miSecondCell), 0.0f, kMissHideDelay);
    // Queued with the same delay as the two closings, so both plates stay open for the full 2 s
    // and no third one can be opened meanwhile.
    AddCommand(boost::bind(&HiddenMatchingElements::UnlockInput, this), 0.0f, kMissHideDelay);
    return false;
}

// --- a match -----------------------------------------------------------------------------------

void HiddenMatchingElements::OnPairMatched()
{
    PlayHmeSound(*this, kHmeMatchSound);
    for (const int index : {miFirstCell, miSecondCell}) {
        const CellPtr cell = CellAt(index);
        if (!cell)
            continue;
        // Takes the cell out of the hint's draw; the button is switched off below so that it
        // accepts no further clicks, even when hidden.
        cell->matched = true;
        if (cell->button) {
            cell->button->SetDisabled(true);
            cell->button->SetHitWhenHidden(false);
        }
        if (cell->symbol)
            ScaleTo(cell->symbol->GetTransformPtr(), kHmeMatchedGrowth, kHmeMatchedGrowthTime, 0.0f, false);
    }
    // Input comes back half a second before the pair starts to fade, so the player can go on while
    // the effects are still running.
    AddCommand(boost::bind(&HiddenMatchingElements::UnlockInput, this), 0.0f, kMatchUnlockDelay);
    // The indices are passed by value, because input is open again by the time the fade starts and
    // a new choice may already have changed the two members.
    AddCommand(boost::bind(&HiddenMatchingElements::FadeMatchedPair, this, miFirstCell, miSecondCell), 0.0f,
               kMatchConfirmDelay);
    --miPairsLeft;
    // The stage ends 2 s after the confirmation. The pair's fade starts at 1 s and lasts 1 s, so
    // it has just finished.
    if (miPairsLeft == 0)
        AddCommand(boost::bind(&HiddenMatchingElements::FinishStage, this), 0.0f, kStageEndDelay);
}

// Fades symbols and plates, sets off sparks on both cells and sends the points on their way when
// the longer of the two effects is over.
void HiddenMatchingElements::FadeMatchedPair(int first, int second)
{
    float wait = 0.0f;
    for (const int index : {first, second}) {
        const CellPtr cell = CellAt(index);
        if (!cell)
            continue;
        SetSymbolFading(index, 0.0f, kHmeMatchedFade);
        // The open plate fades away, and only the hole stays.
        if (cell->plate) {
            const auto open = boost::make_shared<TImageExRenderable>(
                ShowFadingImage(kPlateImage, 0.0f, kHmeMatchedFade, 0.0f, 1.0f, 1.0f, nullptr));
            // The new image would start with the plate closed, so it is put on its last frame and
            // paused there: the plate fades while open. The lower limit of 0 covers an image
            // without frames.
            open->Play(std::max(open->GetFrameCount() - 1, 0));
            open->Pause();
            cell->plate->SetContent(open);
        }
        const std::shared_ptr<noxParticleSystem> sparks = CreateParticleSystem(kHmeMatchParticle, 0.0f, 0.0f);
        if (sparks && cell->symbol)
            cell->symbol->CreateChild(boost::make_shared<TParticleControler>(sparks, false), "");
        wait = std::max(wait, HmeParticleWait(sparks));
    }
    AddCommand(boost::bind(&HiddenMatchingElements::FlyPointsToCounter, this, first, second), 0.0f, wait);
}

// Sends one particle clip from each matched cell to the counter of the current stage, blinks that
// counter meanwhile, and has the points granted on arrival.
void HiddenMatchingElements::FlyPointsToCounter(int first, int second)
{
    PlayHmeSound(*this, kHmeFlySound);
    const std::string target = miStage == 0 ? "_root.StageCounter.1" : "_root.StageCounter.2";
    const std::string image = target + ".image";
    for (const auto& blink : kHmeBlinks) {
        EnableImageLater(image, blink[0], true);
        EnableImageLater(image, blink[1], false);
    }
    // The last blink goes dark at 1.8 s. At 2 s the counters of finished stages are lit again,
    // while that of a stage still in play stays dark.
    AddCommand(boost::bind(&HiddenMatchingElements::RefreshStageCounter, this), 0.0f, kHmeCounterRefresh);

    const ClipPtr root = mScene ? mScene->GetClip("_root") : ClipPtr();
    const ClipPtr counter = mScene ? mScene->GetClip(target) : ClipPtr();
    BrioVector2 to;
    bool haveTarget = static_cast<bool>(counter);
    if (counter)
        to = counter->GetAbsolutePosition();
    float flight = 0.0f;
    bool reverse = false;
    for (const int index : {first, second}) {
        const CellPtr cell = CellAt(index);
        if (!cell || !cell->symbol || !root)
            continue;
        const BrioVector2 from = cell->symbol->GetAbsolutePosition();
        // Without a counter clip the first cell's own place becomes the target: its clip stays
        // where it is and the second one flies to it.
        if (!haveTarget) {
            to = from;
            haveTarget = true;
        }
        const std::shared_ptr<noxParticleSystem> points = CreateParticleSystem(kHmePointsParticle, 0.0f, 0.0f);
        const ClipPtr clip = root->CreateChild(boost::make_shared<TParticleControler>(points, false), "");
        if (!clip)
            continue;
        clip->SetPosition(from.x, from.y);
        const BrioVector2 way(to.x - from.x, to.y - from.y);
        // Under one pixel there is no path to follow; the clip then stays in place for the 1.5 s
        // of kHmeFlightTime and is removed.
        const float distance = std::sqrt(way.x * way.x + way.y * way.y);
        float time = kHmeFlightTime;
        // The first cell's arc turns one way, the second's the other.
        if (distance >= 1.0f) {
            const auto walker = boost::make_shared<PathWalker>(clip);
            walker->AddCirclePath(CirclePath::FromDuration(kHmeFlightTime, way.x, way.y, distance, reverse, true));
            PathWalker::Start(walker, GetCommandManager(), 0.0f)->SetPersistent(false);
            time = walker->GetTotalTime();
        }
        reverse = !reverse;
        AddCommand(boost::bind(&HiddenMatchingElements::RemoveRootChild, this, clip), 0.0f, time);
        flight = time;
    }
    // Queued whether or not a clip was made, so missing pictures do not cost the player the
    // points. With no clip, flight is still 0 and the points come without a wait.
    AddCommand(boost::bind(&HiddenMatchingElements::GrantMatchPoints, this, to.x, to.y), 0.0f, flight);
}

void HiddenMatchingElements::GrantMatchPoints(float x, float y)
{
    IGameApp* app = GetGameApp();
    // The property is worth double while miStage is 0 and triple while it is 1: a value of 50
    // gives 100 or 150. Without an application the award is 0.
    const int points = (app != nullptr ? app->GetIntProperty(kPointsProperty) : 0) * (miStage + 2);
    // Added before the scene is looked at, so the early returns below lose only the sparks.
    AddPoints(points);
    const ClipPtr root = mScene ? mScene->GetClip("_root") : ClipPtr();
    const std::shared_ptr<noxParticleSystem> sparks = CreateParticleSystem(kHmeMatchParticle, 0.0f, 0.0f);
    if (!root || !sparks)
        return;
    const ClipPtr clip = root->CreateChild(boost::make_shared<TParticleControler>(sparks, false), "");
    if (!clip)
        return;
    clip->SetPosition(x, y);
    AddCommand(boost::bind(&HiddenMatchingElements::RemoveRootChild, this, clip), 0.0f, HmeParticleWait(sparks));
}

void HiddenMatchingElements::RemoveRootChild(const ClipPtr& clip)
{
    // The root is looked up anew, because the command runs seconds after the clip was made and the
    // scene may have no root by then.
    if (const ClipPtr root = mScene ? mScene->GetClip("_root") : ClipPtr())
        root->RemoveChild(clip);
}

void HiddenMatchingElements::RefreshStageCounter()
{
    // Finishing the last stage brings miStage to 2; the limit keeps the clip names to counters 1
    // and 2.
    const int lit = std::min(miStage, HiddenMatchingLevelTable::kStages);
    for (int k = 1; k <= lit; ++k) {
        const std::string counter = "_root.StageCounter." + std::to_string(k);
        mEnableImageA(counter + ".image", true);
        // Lights the image a second time after 1 s, which undoes a blink queued by
        // FlyPointsToCounter that went dark in between.
        EnableImageLater(counter + ".image", kHmeCounterRelight, true);
        const ClipPtr spot = mScene ? mScene->GetClip(counter + ".particle") : ClipPtr();
        if (const std::shared_ptr<noxParticleSystem> sparks = CreateParticleSystem(kHmeCounterParticle, 0.0f, 0.0f);
            spot && sparks)
            spot->SetContent(boost::make_shared<TParticleControler>(sparks, false));
    }
}

// --- stages and the win ------------------------------------------------------------------------

void HiddenMatchingElements::FinishStage()
{
    // Raised before the counters are refreshed, so that the stage just finished is lit too. From 0
    // to 1 the next board follows, from 1 to 2 the win, both once the 2.5 s drop is over.
    ++miStage;
    RefreshStageCounter();
    const float t = DropBoardOut();
    if (miStage >= HiddenMatchingLevelTable::kStages) {
        PlayHmeSound(*this, kHmeFinishSound);
        AddCommand(boost::bind(&HiddenMatchingElements::Win, this), 0.0f, t);
    } else {
        PlayHmeSound(*this, kHmeStageFinishSound);
        AddCommand(boost::bind(&HiddenMatchingElements::StartStage, this), 0.0f, t);
    }
}

void HiddenMatchingElements::Win()
{
    // A skip that ends with the last stage, or the reverse, wins once.
    if (mbWon)
        return;
    // Set before Close(), so that the closing already sees a won game, and so that a second queued
    // Win does nothing.
    mbWon = true;
    Close();
    // A skip under way decides the result, even if it was the last stage's end that led here.
    SendResult(mbSkipping ? sMinigameResult::SKIPPED : sMinigameResult::FINISHED);
}

void HiddenMatchingElements::RevealAll()
{
    if (mbSkipping || mbWon)
        return;
    mbSkipping = true;
    // Opened without sound, or the reveal sound would start once for each cell at the same moment.
    for (int i = 0; i < static_cast<int>(mCells.size()); ++i)
        RevealCell(i, false);
    // The win comes 4.5 s after the button: 2 s to look at the open board and 2.5 s for the drop.
    AddCommand(boost::bind(&HiddenMatchingElements::WinAfterDropOut, this), 0.0f, kSkipWinDelay);
}

void HiddenMatchingElements::WinAfterDropOut()
{
    const float t = DropBoardOut();
    AddCommand(boost::bind(&HiddenMatchingElements::Win, this), 0.0f, t);
}

// --- the board's drop in and out ---------------------------------------------------------------

void HiddenMatchingElements::RunBoardBody(const ClipPtr& piece, float vx, float vy, float seconds)
{
    // Half a pixel each way: the pieces fall through one another.
    const auto body = boost::make_shared<BouncingBody>(2.0f, 2.0f, piece->GetTransformPtr());
    body->SetVelocity(vx, vy);
    BouncingBody::Run(body, GetCommandManager(), seconds);
}

namespace {

// These limits are static and shared by all bouncing bodies, so both drops set them again before
// starting any body. Without an application the right wall stands at 1024.
void SetHmeBodyBounds()
{
    BouncingBody::SetGravity(kHmeGravity);
    BouncingBody::SetLeftWall(0.0f);
    BouncingBody::SetRightWall(gApp != nullptr ? static_cast<float>(gApp->GetWidth()) : 1024.0f);
    BouncingBody::SetFloorY(kHmeFloorY);
}

} // namespace

// Lifts the board's pieces above their places and lets them fall back, each with its own fall
// time. Gives the longest possible fall, for the caller to wait for before it lets play go on.
float HiddenMatchingElements::DropBoardIn()
{
    SetHmeBodyBounds();
    const float height = gApp != nullptr ? static_cast<float>(gApp->GetHeight()) : 768.0f;
    if (const ClipPtr board = BoardClip()) {
        for (int i = 0; i < board->GetChildCount(); ++i) {
            const ClipPtr piece = board->GetChild(i);
            if (!piece)
                continue;
            // Lifted by the fall of t seconds from rest, so that it lands on its place.
            const float t = kDropTime - Rand(1.0f);
            // A fall of t seconds covers 20 * t * t / 2 units, and 20 units make one screen
            // height. For t = 2 that is 40 units, so at a height of 768 the piece starts 1536
            // pixels higher. The body must run for the same t, or the piece would stop off its
            // place.
            piece->Translate(BrioVector2(0.0f, -height * (kHmeGravity * t * t / 2.0f) / 20.0f));
            RunBoardBody(piece, 0.0f, 0.0f, t);
        }
    }
    return kDropTime;
}

float HiddenMatchingElements::DropBoardOut()
{
    SetHmeBodyBounds();
    if (const ClipPtr board = BoardClip()) {
        for (int i = 0; i < board->GetChildCount(); ++i) {
            // The starting speed is negative, so pieces hop up a little before gravity takes them
            // down; the random part, up to 4 on top of -12, makes them leave unevenly.
            if (const ClipPtr piece = board->GetChild(i))
                RunBoardBody(piece, 0.0f, Rand(kHmeDropOutSpeedSpread) + kHmeDropOutBaseSpeed, kDropTime);
        }
    }
    // Given even when there is no board, so that the queued win or next stage still follows.
    return kDropTime;
}

// --- the hint ----------------------------------------------------------------------------------

bool HiddenMatchingElements::RequestHint()
{
    ShowHintPair();
    // The answer does not depend on whether a pair was found to show.
    return true;
}

// Draws cells at random until an unmatched one turns up, then looks for the other unmatched cell
// of its kind and puts sparks on both.
void HiddenMatchingElements::ShowHintPair()
{
    const int count = static_cast<int>(mCells.size());
    if (count == 0)
        return;
    int drawn = -1;
    for (int draw = 0; draw < kHmeHintDraws; ++draw) {
        // A draw equal to the count is the last cell.
        const int index = std::min(static_cast<int>(RandomFloat(0.0f, static_cast<float>(count))), count - 1);
        if (!mCells[static_cast<std::size_t>(index)]->matched) {
            drawn = index;
            break;
        }
    }
    // Between the last match of a stage and the next board no cell is left to draw, and the hint
    // shows nothing.
    if (drawn < 0)
        return;
    const Cell& chosen = *mCells[static_cast<std::size_t>(drawn)];
    int partner = -1;
    for (int i = 0; i < count && partner < 0; ++i) {
        const Cell& other = *mCells[static_cast<std::size_t>(i)];
        if (i != drawn && !other.matched && other.kind == chosen.kind)
            partner = i;
    }
    for (const int index : {drawn, partner}) {
        const CellPtr cell = CellAt(index);
        if (!cell)
            continue;
        // The place is worked out from line and column, not taken from the clip.
        const BrioVector2 at = CellPosition(cell->column, cell->row);
        SpawnParticles(kHmeHintParticle, at.x, at.y, true);
    }
}

// --- the tutorial ------------------------------------------------------------------------------

void HiddenMatchingElements::TutorialStep(int step, bool result)
{
    // Asked at every step, so that a step still queued does nothing once the tutorial is recorded
    // as seen.
    if (IsGameCompleted(kTutorialSeen))
        return;
    // Each step hands on to the next through a callback: 0 and 1 wait for the board, 2 waits for a
    // compared pair, 3 comments on its result, 4 explains the counter and 5 records the end.
    switch (step) {
    case 0:
    case 1: {
        if (mCells.empty()) {
            // The board may not be built yet, so the step asks again every 0.1 s.
            AddCommand(boost::bind(&HiddenMatchingElements::TutorialStep, this, 1, false), 0.0f, kTutorialWaitStep);
            break;
        }
        ShowTutorialMessage("HIDDEN_MATCH_EL_TUTORIAL_2", boost::function<void()>(), false);
        Widget* first = mCells.front()->button.get();
        if (first != nullptr) {
            // The close-up ends with the click on the first plate.
            miZoomedCell = 0;
            ZoomOnWidget(first, boost::bind(&HiddenMatchingElements::TutorialStep, this, 2, false), 0, 1.0f);
        } else {
            TutorialStep(2, false);
        }
        break;
    }
    case 2:
        // The placeholder passes ComparePair's result on as the step's second argument, which
        // chooses the message in step 3.
        mOnPairResult = boost::bind(&HiddenMatchingElements::TutorialStep, this, 3, boost::placeholders::_1);
        ShowTutorialMessage("HIDDEN_MATCH_EL_TUTORIAL_3", boost::function<void()>(), false);
        break;
    case 3:
        // Only the first pair is commented on; later ones must not start step 3 again.
        mOnPairResult.clear();
        CloseMessage();
        ShowTutorialMessage(result ? "HIDDEN_MATCH_EL_TUTORIAL_4" : "HIDDEN_MATCH_EL_TUTORIAL_5",
                            boost::bind(&HiddenMatchingElements::TutorialStep, this, 4, false), true);
        break;
    case 4: {
        const ClipPtr counter = mScene ? mScene->GetClip("_root.StageCounter.1") : ClipPtr();
        if (counter) {
            const BrioVector2 at = counter->GetAbsolutePosition();
            ShowTutorialMessageAt("", at.x, at.y, boost::function<void()>(), false, true);
        }
        ShowTutorialMessage("HIDDEN_MATCH_EL_TUTORIAL_6",
                            boost::bind(&HiddenMatchingElements::TutorialStep, this, 5, false), true);
        break;
    }
    case 5:
        // Recorded at the last step and before the countdown is started, because
        // StartSkipCountdownIfSeen checks for this very entry.
        AddCompletedGame(kTutorialSeen);
        StartSkipCountdownIfSeen();
        break;
    default:
        break;
    }
}

void HiddenMatchingElements::StartSkipCountdownIfSeen()
{
    // The 60 s begin only once the tutorial is recorded as seen, so they do not run while it is
    // being shown.
    if (IsGameCompleted(kTutorialSeen) && mHud)
        mHud->StartCountdown(kSkipCountdown, boost::bind(&HiddenMatchingElements::OnSkipCountdownEnd, this));
}

void HiddenMatchingElements::OnSkipCountdownEnd()
{
    // A HUD of another type gives null here, and the end of the countdown then changes nothing.
    if (TMenuWidget* hud = dynamic_cast<TMenuWidget*>(mHud.get()))
        hud->RefreshProgress();
}

} // namespace Brio
