/*
 * Plays a puzzle of wheels on arms: mGame holds the rules and the logical positions, and the code
 * here shows them on the scene's clips. BuildBoard replays the saved stages, scrambles and opens
 * the input. A click changes mGame at once and then runs timed turns, sounds and glows; a solved
 * board goes through NextStage, AdvanceStage and SetWheelCount, which adds an arm, or ends in
 * Finish. mInputEnabled stays false while a click, a reset or a new stage is animated, and a
 * delayed command opens it again.
 */
#include "game/minigames/wheels/MinigameWheels2D.h"

#include "framework/core/Random.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/ProfileOperations.h"

#include <algorithm>
#include <cmath>

namespace Brio {

const char* const TMinigameWheels2D::kSceneFile = "properties\\SceneWheels2D.xml";
const char* const TMinigameWheels2D::kStringsFile = "properties\\localized\\Wheels2D.xml";
const char* const TMinigameWheels2D::kHelpFile = "properties/QuestionHints/Wheels.xml";
const char* const TMinigameWheels2D::kArrowParticle = "PARTICLE_WHEELS2D_ARROW";

namespace {

const char* const kRotateLoop = "SOUND_WHEELS_ROTATE_LOOP";
const char* const kRotateEnd = "SOUND_WHEELS_ROTATE_END";
const char* const kMoveLoop = "SOUND_WHEELS_MOVE_LOOP";
const char* const kMoveEnd = "SOUND_WHEELS_MOVE_END";
const char* const kWheelSpawn = "SOUND_WHEELS_WHEEL_SPAWN";
const char* const kWheelsResetSound = "SOUND_WHEELS_RESET";
const char* const kLevelFinished = "SOUND_WHEELS2D_LEVEL_FINISHED";
const char* const kWheelsHintSound = "SND_COMMON_HINT";

// The click objects take their positions in a command just after the build, once the replayed
// stages have set the arm angles.
constexpr float kFollowDelay = 0.002f;
constexpr float kGlowFade = 1.0f;
// Shorter than kGlowFade, so a glow that fades out is hidden at 0.95 s, just before its 1.0 s fade
// would end.
constexpr float kGlowHide = 0.95f;
constexpr float kResetSettle = 0.3f;
// Puts the clean-up of a stage change 0.01 s behind the arm turns and the wheel's spawn, which
// fall due at nextStageTime; the wheel positions read then are the settled ones.
constexpr float kStageSettle = 0.01f;
constexpr float kSpinStep = 0.1f;
constexpr float kLavaBlowDelay = 3.0f;
constexpr int kFires = 12;
constexpr int kLavaBlows = 4;
constexpr float kTutorialResetX = 512.0f;
constexpr float kTutorialResetY = 365.0f;

std::string Numbered(const char* prefix, int n, const char* suffix = "")
{
    return prefix + std::to_string(n) + suffix;
}

std::string ArmClip(int arm)
{
    return Numbered("_root.Table.Arm", arm);
}

// The sign particles of the target (t = target + 1).
void EachSign(int t, const std::function<void(const std::string&)>& run)
{
    // The scene numbers its signs from 1: target 0 is t = 1 and runs on "_root.Table.Sign1a",
    // "Sign1b" and "Sign1c".
    for (const char* letter : {"a", "b", "c"})
        run(Numbered("_root.Table.Sign", t, letter));
}

} // namespace

TMinigameWheels2D::TMinigameWheels2D(IGameApp* app, std::string locationName)
    : PuzzleMinigame(app,
                     [&] {
                         // The base is initialised before the members, so the progress key is
                         // built from the parameter before mLocationName moves its text away.
                         // GetProgress() for mGame likewise needs the finished base.
                         sPuzzleSetup setup;
                         setup.sceneFile = kSceneFile;
                         setup.stringsFile = kStringsFile;
                         setup.helpFile = kHelpFile;
                         setup.progressKey = WheelsProgressKey(locationName);
                         // The stored progress is a wheel count, not a stage number; mGame works
                         // out from it how many stages to replay.
                         setup.progressDefault = WheelsGame::kFirstWheelCount;
                         setup.fillInventory = true;
                         setup.finishText = true;
                         return setup;
                     }()),
      mLocationName(std::move(locationName)), mGame(GetProgress())
{
}

TMinigameWheels2D::~TMinigameWheels2D() = default;

// Arms count from 1 and the game's wheels from 0, so a caller holding a wheel index adds 1: wheel
// 0 is "_root.Table.Arm1.Wheel".
std::string TMinigameWheels2D::WheelClip(int arm)
{
    return ArmClip(arm) + ".Wheel";
}

// A missing scene or clip gives a null pointer, and the callers skip that wheel or arm.
boost::shared_ptr<TTransform> TMinigameWheels2D::ClipTransform(const std::string& path) const
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    const ClipPtr clip = scene ? scene->GetClip(path) : ClipPtr();
    return clip ? clip->GetTransformPtr() : boost::shared_ptr<TTransform>();
}

void TMinigameWheels2D::ShowCenterWheel(int number, bool show, bool instant)
{
    // The target's wheel in the centre, in the target's colour: it fades in for its stage and
    // out when the stage is solved.
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    const boost::shared_ptr<TFaderInf> fader =
        scene ? scene->GetContentAs<TFaderInf>(Numbered("_root.Table.CenterWheel", number))
              : boost::shared_ptr<TFaderInf>();
    if (!fader)
        return;
    if (show) {
        fader->SetFadingIn(true);
        fader->SetTime(0.0f);
        return;
    }
    // On a resume the fade in was started a moment earlier by BuildBoard or the previous replayed
    // stage. Stopping the fader before clearing the alpha keeps that fade from bringing the wheel
    // back.
    if (instant) {
        fader->SetRunning(false);
        fader->SetAlpha(0.0f);
        return;
    }
    // A wheel that is practically invisible is left alone, so no fade out is started for it.
    if (fader->GetAlpha() <= 0.01f)
        return;
    fader->SetFadingIn(false);
    fader->Restart();
}

// --- the build ----------------------------------------------------------------------------------

bool TMinigameWheels2D::ReadTuning(const TuningVariables& variable, std::string& error)
{
    return ReadWheelsTuning(variable, mTuning, error);
}

void TMinigameWheels2D::BuildBoard()
{
    mInputEnabled = false;
    mTutorialZoom = false;
    mLastHint = WheelsHint{};
    // Scenery by location.
    if (mLocationName == "D") {
        // Both locations share one scene: D hides the second background and the lava, K hides the
        // first background and pauses the twelve fires. Another name leaves the scenery as the
        // scene file sets it.
        mEnableImageA("_root.background2", false);
        mEnableImageA("_root.lava.img", false);
        mPauseParticleA("_root.lava.LavaFire_1", true);
        mPauseParticleA("_root.lava.LavaFire_2", true);
    } else if (mLocationName == "K") {
        mEnableImageA("_root.background1", false);
        for (int fire = 1; fire <= kFires; ++fire)
            mPauseParticleA(Numbered("_root.Fire_", fire), true);
        // Each lava blow gets a random first delay of its own, so the four don't start together;
        // LavaBlow then queues its own repeats.
        for (int blow = 1; blow <= kLavaBlows; ++blow)
            AddCommand([this, blow] { LavaBlow(blow); }, 0.0f, Rand(kLavaBlowDelay))->SetPersistent(false);
    }

    // The wheel objects, one per arm up to the maximum; each knows its wheel by itself.
    mWheelObjects.clear();
    for (int arm = 1; arm <= mTuning.maxWheels; ++arm) {
        const boost::shared_ptr<ActiveObject> wheel = CreateActiveObject(ArmClip(arm), "Wheel", "WheelButtonDef");
        if (wheel) {
            const int index = arm - 1;
            const std::string glow = WheelClip(arm) + ".Glow";
            wheel->SetClickHandler([this, index](ActiveObject&) { OnWheelClick(index); });
            wheel->SetRightClickHandler([this, index](ActiveObject&) { OnWheelRightClick(index); });
            wheel->SetEnterHandler([this, glow]() { mEnableImageA(glow, true); });
            wheel->SetLeaveHandler([this, glow]() { mEnableImageA(glow, false); });
            wheel->mSetActive(arm <= WheelsGame::kFirstWheelCount);
        }
        // A null object is stored too. It keeps index i matched to arm i + 1, which EnableInput
        // and FollowWheels rely on.
        mWheelObjects.push_back(wheel);
    }
    mResetButton = CreateActiveObject("_root.Table", "ResetButton", "ResetButtonDef");
    if (mResetButton)
        mResetButton->SetClickHandler([this](ActiveObject&) { OnReset(); });

    // The resume: the stages the saved count says were solved, at once. A count left by a win
    // finishes the set-up here, before links, scramble and glows.
    mGame.SetTuning(mTuning.maxWheels, mTuning.complexity);
    // The stages start from the beginning and are then replayed, so that the arms, the eyes and
    // the centre wheel pass through the same steps as in play.
    mGame.ResetStages();
    // The first stage's target shows in the centre; each stage change shows the next one.
    ShowCenterWheel(mGame.GetTarget() + 1, true);
    const int replays = mGame.StagesToResume();
    // Instant stages run to their end inside the call, so the loop sees a Finish() made by the
    // last of them and stops.
    for (int stage = 0; stage < replays && !IsFinished(); ++stage)
        NextStage(true, true);
    // AdvanceStage writes this as well; the line here covers a start with no stage to replay.
    Progress() = mGame.GetSavedWheelCount();
    if (IsFinished())
        return;

    AddCommand([this] { FollowWheels(); }, 0.0f, kFollowDelay)->SetPersistent(false);
    mGame.BuildLinks();
    mGame.Scramble(mTuning.complexity);
    // The game's positions are already scrambled; the clips still show the old angles and turn to
    // the new ones over wheelsRotationTime.
    PlayRotation(mTuning.wheelsRotationTime);
    TurnWheelsToPositions(mTuning.wheelsRotationTime);
    UpdateGoodGlows(false);
    EnableInput();
    ReportMinigameLeft(mGame.GetStagesSolved());
}

void TMinigameWheels2D::PlayStartSound(bool /*firstBuild*/)
{
    // The flag decides, not the argument: the base plays its sound on the first call, and later
    // calls return here.
    if (mStartSoundPlayed)
        return;
    mStartSoundPlayed = true;
    PuzzleMinigame::PlayStartSound(true);
}

// --- turns --------------------------------------------------------------------------------------

void TMinigameWheels2D::OnWheelClick(int wheel)
{
    ClickWheel(wheel, true);
}

void TMinigameWheels2D::OnWheelRightClick(int wheel)
{
    ClickWheel(wheel, false);
}

void TMinigameWheels2D::ClickWheel(int wheel, bool forward)
{
    if (!mInputEnabled || IsFinished() || IsCloseRequested())
        return;
    // The game has the last word: a turn it refuses leaves the input open and shows nothing.
    const WheelsTurn turn = mGame.TurnWheel(forward, wheel);
    if (!turn.turned)
        return;
    DisableInput();
    TurnWheel(turn);
    // The positions have changed already, so the glows fade in or out while the wheels are still
    // turning.
    UpdateGoodGlows(true);
    // The tutorial's close-up on the first wheel ends with its click.
    if (mTutorialZoom) {
        mTutorialZoom = false;
        // mTutorialZoom is set only when the first wheel object exists, so front() can be used
        // without another check. A click on another wheel ends the close-up too.
        EndZoomOnWidget(mWheelObjects.front()->GetButton().get());
    }
    // The solved test is made at once, but the stage change waits for the turn to end. The input
    // stays closed across that wait; SetWheelCount opens it again.
    if (mGame.IsSolved())
        AddCommand([this] { NextStage(false, true); }, 0.0f, mTuning.wheelsRotationTime)->SetPersistent(false);
    else
        AddCommand([this] { EnableInput(); }, 0.0f, mTuning.wheelsRotationTime)->SetPersistent(false);
}

void TMinigameWheels2D::TurnWheel(const WheelsTurn& turn)
{
    const float time = mTuning.wheelsRotationTime;
    // A step is a quarter turn and its sign gives the direction. With step 1 and a time of 0.5 s
    // the speed is 180 degrees per second, which makes 90 degrees. The time is a divisor and must
    // be above 0.
    const float speed = static_cast<float>(turn.step) * 90.0f / time;
    // Both indices count from 0; one that has no clip gives a null transform and is passed over.
    for (const int wheel : {turn.wheel, turn.linked})
        if (const boost::shared_ptr<TTransform> transform = ClipTransform(WheelClip(wheel + 1)))
            RotateTo(transform, speed, time, 0.0f, false);
    PlayRotation(time);
}

void TMinigameWheels2D::PlayRotation(float time)
{
    PlaySoundNamed(kRotateLoop, 0, 1.0, false, time, false);
    // The end sound is timed to the moment the loop runs out.
    PlaySoundNamedLater(time, kRotateEnd, 0, 1.0, false, -1.0f, false);
}

void TMinigameWheels2D::EnableInput()
{
    // This is often called from a delayed command, and the game may have finished or a close may
    // have been requested since it was queued. The board must then stay closed.
    if (IsFinished() || IsCloseRequested())
        return;
    // Arms the game hasn't reached yet stay inactive: with 3 wheels in play, indices 0 to 2 become
    // active and the rest are switched off.
    for (int i = 0; i < static_cast<int>(mWheelObjects.size()); ++i)
        if (mWheelObjects[static_cast<std::size_t>(i)])
            mWheelObjects[static_cast<std::size_t>(i)]->mSetActive(i < mGame.GetWheelCount());
    if (mResetButton)
        mResetButton->mSetActive(true);
    mInputEnabled = true;
}

void TMinigameWheels2D::DisableInput()
{
    for (const boost::shared_ptr<ActiveObject>& wheel : mWheelObjects)
        if (wheel)
            wheel->mSetActive(false);
    if (mResetButton)
        mResetButton->mSetActive(false);
    // The flag is kept beside the objects' own state because ClickWheel, OnReset and
    // IsReadyForMove test it directly.
    mInputEnabled = false;
}

// --- stages -------------------------------------------------------------------------------------

void TMinigameWheels2D::NextStage(bool instant, bool report)
{
    // Read before mGame.NextStage(), while the game still names the solved target; the scene's
    // numbers are one higher.
    const int t = mGame.GetTarget() + 1;
    mStartFaderA(Numbered("_root.Table.CenterGlow", t), 0.0f, false);
    ShowCenterWheel(t, false, instant);
    if (!instant) {
        EachSign(t, [this](const std::string& sign) { mFireParticle(sign); });
        PlaySoundNamed(kLevelFinished, 0, 1.0, false, -1.0f, false);
    }
    mStartFaderA(Numbered("_root.Eyes", t), 0.0f, false);
    mGame.NextStage();
    // In play the second half waits kStageDelay, leaving time for the signs, the sound and the
    // fades. A resume runs both halves in one call.
    if (instant)
        AdvanceStage(true, report);
    else
        AddCommand([this, report] { AdvanceStage(false, report); }, 0.0f, kStageDelay)->SetPersistent(false);
}

void TMinigameWheels2D::AdvanceStage(bool instant, bool report)
{
    const bool goesOn = mGame.AdvanceStage(instant);
    // Stored before the test below, so the last stage's count is kept as well.
    Progress() = mGame.GetSavedWheelCount();
    // The signs the solved stage fired.
    const int target = mGame.GetTarget();
    // The game has moved on, so the new target equals the solved one's scene number: target 2
    // fired the signs of number 3, and the target is now 3. After the last target it wraps to 0,
    // and the number is kPositions.
    EachSign(target == 0 ? WheelsGame::kPositions : target,
             [this](const std::string& sign) { mPauseParticleA(sign, true); });
    if (!goesOn) {
        Finish();
        return;
    }
    ShowCenterWheel(target + 1, true);
    SetWheelCount(instant, mGame.GetWheelCount());
    // A replayed stage leaves before the reports; BuildBoard reports the solved count once, after
    // the whole resume.
    if (instant) {
        UpdateGoodGlows(false);
        return;
    }
    FadeOutGoodGlows();
    // The glows for the new target wait until the wheels have turned to their new positions.
    AddCommand([this] { UpdateGoodGlows(true); }, 0.0f, mTuning.nextStageTime)->SetPersistent(false);
    ReportMinigameSolved(report);
    ReportMinigameLeft(mGame.GetStagesSolved());
}

void TMinigameWheels2D::SetWheelCount(bool instant, int count)
{
    // Closed here for both ways in; the instant path opens the input before it returns, the
    // animated one in its last command.
    DisableInput();
    // Never past the arms the scene has.
    const int arms = std::min(count, mTuning.maxWheels);
    if (!instant)
        for (int arm = 1; arm < arms; ++arm)
            mPauseParticleA(WheelClip(arm) + ".Dust", false);
    // The arms before the last one make room by spreading. The last is the new arm: it is put
    // straight at its angle, and its wheel fades in later through SpawnWheel.
    for (int arm = 1; arm < arms; ++arm)
        SpreadArm(arm, instant);
    if (const boost::shared_ptr<TTransform> newArm = ClipTransform(ArmClip(arms)))
        newArm->SetRotationDegrees(WheelsNewArmAngle(arms));
    const std::string wheel = WheelClip(arms);
    // No turn to the positions and no FollowWheels here: BuildBoard does both once, after the last
    // replayed stage.
    if (instant) {
        SpawnWheel(wheel, true);
        EnableInput();
        return;
    }
    const float time = mTuning.nextStageTime;
    PlaySoundNamed(kMoveLoop, 0, 1.0, false, time, false);
    PlaySoundNamedLater(time, kMoveEnd, 0, 1.0, false, -1.0f, false);
    AddCommand([this, wheel] { SpawnWheel(wheel, false); }, 0.0f, time)->SetPersistent(false);
    AddCommand(
        [this] {
            // The arms have carried their wheels to new places, so the click objects must be moved
            // before they become active, or clicks would land at the old spots.
            FollowWheels();
            EnableInput();
            for (int arm = 1; arm <= mTuning.maxWheels; ++arm)
                mPauseParticleA(WheelClip(arm) + ".Dust", true);
        },
        0.0f, time + kStageSettle)
        ->SetPersistent(false);
    TurnWheelsToPositions(time);
}

void TMinigameWheels2D::SpreadArm(int arm, bool instant)
{
    const boost::shared_ptr<TTransform> transform = ClipTransform(ArmClip(arm));
    if (!transform)
        return;
    // The turn is relative to the arm's present angle: the instant way adds it, the other spreads
    // it over nextStageTime. A turn of -30 degrees in 2 s runs at -15 degrees per second.
    const float turn = WheelsSpreadTurn(arm, mGame.GetWheelCount(), transform->GetRotationDegrees());
    if (instant)
        transform->SetRotationDegrees(transform->GetRotationDegrees() + turn);
    else
        RotateTo(transform, turn / mTuning.nextStageTime, mTuning.nextStageTime, 0.0f, false);
}

void TMinigameWheels2D::SpawnWheel(const std::string& path, bool instant)
{
    mStartFaderA(path + ".WheelFader", 0.0f, false);
    // During a resume the wheel just appears, with no effect or sound for a stage won earlier.
    if (instant)
        return;
    mFireParticle(path + ".CreateEffect");
    PlaySoundNamed(kWheelSpawn, 0, 1.0, false, -1.0f, false);
}

// The click objects don't turn with the arms, so their positions are copied from the clips: once
// after the build and once after each animated stage change.
void TMinigameWheels2D::FollowWheels()
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    if (!scene)
        return;
    for (int arm = 1; arm <= static_cast<int>(mWheelObjects.size()); ++arm) {
        const boost::shared_ptr<ActiveObject>& object = mWheelObjects[static_cast<std::size_t>(arm - 1)];
        if (const ClipPtr clip = scene->GetClip(WheelClip(arm)); object && clip)
            object->SetPosition(clip->GetAbsolutePosition());
    }
}

void TMinigameWheels2D::TurnWheelsToPositions(float time)
{
    const std::vector<int>& positions = mGame.GetPositions();
    // The smallest of the three counts keeps the index inside the positions and within the arms of
    // the tuning.
    const int count = std::min({mGame.GetWheelCount(), static_cast<int>(positions.size()), mTuning.maxWheels});
    for (int i = 0; i < count; ++i) {
        const boost::shared_ptr<TTransform> transform = ClipTransform(WheelClip(i + 1));
        if (!transform)
            continue;
        // Measured from the angle shown now, so the wheel ends at its logical position wherever it
        // stood. A delta of 180 degrees in 1.5 s gives 120 degrees per second.
        const float delta = WheelTurnToPosition(positions[static_cast<std::size_t>(i)], transform->GetRotationDegrees());
        RotateTo(transform, delta / time, time, 0.0f, false);
    }
}

void TMinigameWheels2D::SpinWheels(float time)
{
    const float half = time / 2.0f;
    const int count = std::min(mGame.GetWheelCount(), mTuning.maxWheels);
    for (int i = 0; i < count; ++i) {
        const boost::shared_ptr<TTransform> transform = ClipTransform(WheelClip(i + 1));
        if (!transform)
            continue;
        // Starts overlapping whole turns 0.1 s apart, each lasting half the time. With a time of
        // 0.9 s, five start between 0 and 0.4 s and the last ends at 0.85 s. Whole turns leave the
        // resting angle of TurnWheelsToPositions unchanged.
        for (int step = 0; static_cast<float>(step) * kSpinStep <= half; ++step)
            RotateTo(transform, 360.0f / half, half, static_cast<float>(step) * kSpinStep, false);
    }
}

void TMinigameWheels2D::UpdateGoodGlows(bool animate)
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    if (!scene)
        return;
    const std::vector<int>& positions = mGame.GetPositions();
    const int count = std::min({mGame.GetWheelCount(), static_cast<int>(positions.size()), mTuning.maxWheels});
    const Color color(mGame.GetTargetColor());
    for (int i = 0; i < count; ++i) {
        const ClipPtr clip = scene->GetClip(WheelClip(i + 1) + ".GoodGlow");
        const auto glow = clip ? boost::dynamic_pointer_cast<TImageExRenderable>(clip->GetContent())
                               : boost::shared_ptr<TImageExRenderable>();
        if (!glow)
            continue;
        // A wheel glows when it stands at the current target's position, in that target's colour.
        const bool on = positions[static_cast<std::size_t>(i)] == mGame.GetTarget();
        glow->SetColor(color);
        if (!animate) {
            glow->SetVisible(on);
            continue;
        }
        // Shown before the fade starts, because a hidden picture would fade in unseen. One that
        // goes off stays visible until the command below hides it.
        if (on)
            glow->SetVisible(true);
        StartFadeInOut(glow->GetFader(), GetCommandManager(), on, kGlowFade, 0.0f);
        // The weak link lets the scene drop the picture while the command is waiting; the command
        // then does nothing.
        const boost::weak_ptr<TImageExRenderable> link = glow;
        AddCommand(
            [link, on] {
                if (const auto live = link.lock())
                    live->SetVisible(on);
            },
            0.0f, kGlowHide)
            ->SetPersistent(false);
    }
}

void TMinigameWheels2D::FadeOutGoodGlows()
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    if (!scene)
        return;
    const int count = std::min(mGame.GetWheelCount(), mTuning.maxWheels);
    for (int i = 0; i < count; ++i) {
        const ClipPtr clip = scene->GetClip(WheelClip(i + 1) + ".GoodGlow");
        const auto glow = clip ? boost::dynamic_pointer_cast<TImageExRenderable>(clip->GetContent())
                               : boost::shared_ptr<TImageExRenderable>();
        if (!glow || !glow->IsVisible())
            continue;
        const boost::shared_ptr<TFader> fader = glow->GetFader();
        // The fade out starts from full alpha, even when the glow's fade in was still under way.
        if (fader)
            fader->SetAlpha(1.0f);
        StartFadeInOut(fader, GetCommandManager(), false, kGlowFade, 0.0f);
        const boost::weak_ptr<TImageExRenderable> link = glow;
        AddCommand(
            [link] {
                if (const auto live = link.lock())
                    live->SetVisible(false);
            },
            0.0f, kGlowHide)
            ->SetPersistent(false);
    }
}

void TMinigameWheels2D::OnReset()
{
    if (!mInputEnabled || IsFinished() || IsCloseRequested())
        return;
    DisableInput();
    // A reset scrambles the current stage anew; the wheel count and the solved stages stay as they
    // are.
    mGame.Scramble(mTuning.complexity);
    TurnWheelsToPositions(mTuning.resetTime);
    // Plays over the same time as the turn to the positions, so the wheels seem to spin freely and
    // still stop where the game has them.
    SpinWheels(mTuning.resetTime);
    UpdateGoodGlows(true);
    // The input opens 0.3 s after the wheels come to rest.
    AddCommand([this] { EnableInput(); }, 0.0f, mTuning.resetTime + kResetSettle)->SetPersistent(false);
    PlaySoundNamed(kWheelsResetSound, 0, 1.0, false, -1.0f, false);
    // The reset counts as a play that was not solved; the number of stages solved so far follows,
    // as after a won stage.
    ReportMinigameSolved(false);
    ReportMinigameLeft(mGame.GetStagesSolved());
}

// --- the hint -----------------------------------------------------------------------------------

bool TMinigameWheels2D::ShowHint()
{
    if (IsFinished() || IsCloseRequested())
        return false;
    const WheelsHint hint = mGame.SearchHint();
    if (!hint.shown)
        return false;
    mLastHint = hint;
    // Each command holds its own copy of the arrow, since the local hint is gone by the time the
    // delays run out.
    for (const WheelsHintArrow& arrow : hint.arrows)
        AddCommand([this, arrow] { ShowHintArrow(arrow.wheel, arrow.order); }, 0.0f, arrow.delay)
            ->SetPersistent(false);
    PlaySoundNamed(kWheelsHintSound, 0, 1.0, false, -1.0f, false);
    return true;
}

void TMinigameWheels2D::ShowHintArrow(int wheel, int order)
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    // The arrow's wheel is used as an arm number as it stands, unlike the hint's turns, which
    // GetSolution raises by 1.
    const ClipPtr clip = scene ? scene->GetClip(WheelClip(wheel)) : ClipPtr();
    if (!clip)
        return;
    const BrioVector2 at = clip->GetAbsolutePosition();
    // The size grows with the order, 13, 26, 39 for orders 0, 1 and 2, which sets apart several
    // arrows on one wheel.
    ShowCirclingHint(kArrowParticle, at.x, at.y, 13.0f * static_cast<float>(order) + 13.0f, kWheelsHintArrowSpeed,
                     kWheelsHintArrowTurns, true, false);
}

// --- tutorial, lava -----------------------------------------------------------------------------

void TMinigameWheels2D::TutorialStep(int step)
{
    if (IsTutorialSeen())
        return;
    // Each step passes the next one on as its callback; step 3 falls to the default and ends the
    // tutorial.
    switch (step) {
    case 0: ShowTutorialPanel("WHEELS2D_TUT_LAUNCH", [this] { TutorialStep(1); }, true, true); break;
    case 1:
        ShowTutorialMessage("WHEELS2D_TUT_MOVE_WHEEL", boost::function<void()>(), false);
        if (!mWheelObjects.empty() && mWheelObjects.front()) {
            // Tells ClickWheel that a close-up is open, so that the next accepted turn ends it.
            // Without a first wheel the tutorial goes straight on to the reset message.
            mTutorialZoom = true;
            ZoomOnWidgetWithCallback(mWheelObjects.front().get(), [this] { TutorialStep(2); }, 0, 1.0f);
        } else
            TutorialStep(2);
        break;
    case 2:
        ShowTutorialMessageAt("WHEELS2D_TUT_RESET", kTutorialResetX, kTutorialResetY, [this] { TutorialStep(3); },
                              true, true);
        break;
    default: EndTutorial(); break;
    }
}

void TMinigameWheels2D::LavaBlow(int number)
{
    mFireParticle(Numbered("_root.lava.LavaBlow_", number));
    // Each blow queues the next after a new random wait, so one start per number is enough.
    AddCommand([this, number] { LavaBlow(number); }, 0.0f, Rand(kLavaBlowDelay))->SetPersistent(false);
}

// --- the end ------------------------------------------------------------------------------------

void TMinigameWheels2D::ReportToLocation()
{
    const int stages = mGame.GetStagesSolved();
    // Without a finish the result is LEFT; the skip is looked at only once the game is finished.
    // The solved stages go along in each case.
    if (!IsFinished())
        SendResult(sMinigameResult::LEFT, stages);
    else
        SendResult(IsSkipped() ? sMinigameResult::SKIPPED : sMinigameResult::FINISHED, stages);
}

void TMinigameWheels2D::ReportOutcome()
{
    // A board closed before its end makes no outcome report.
    if (IsFinished())
        PuzzleMinigame::ReportOutcome();
}

// --- the scripted player ------------------------------------------------------------------------

std::vector<sMinigameMove> TMinigameWheels2D::GetSolution() const
{
    std::vector<sMinigameMove> moves;
    // The search runs anew on each call, so the moves fit the positions of that moment and should
    // be asked for again after a reset.
    for (const int wheel : mGame.SearchHint().turns) {
        sMinigameMove move;
        move.at.name = WheelClip(wheel + 1);
        moves.push_back(move);
    }
    return moves;
}

bool TMinigameWheels2D::IsReadyForMove() const
{
    // Stricter than ClickWheel, which doesn't look at the tutorial: the scripted player also waits
    // until its panel is gone.
    return IsSceneReady() && mInputEnabled && !IsFinished() && !IsCloseRequested() && !IsTutorialVisible();
}

} // namespace Brio
