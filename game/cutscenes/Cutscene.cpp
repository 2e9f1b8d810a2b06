/*
 * Plays a scripted sequence of timed frames, with a scene on top that can supply a skip button.
 * Once the screen is added to its manager, a delayed Setup reads the script, starts the first
 * frame and then loads the scene. NextFrame turns each frame's images, moves, zooms, rotations,
 * texts and sounds into delayed commands and schedules the next switch, so playback is driven by
 * the command manager. A separate clock, kept in step with those commands by UpdateTime, decides
 * when a click may jump ahead. Running out of frames and pressing skip both lead to Finish, which
 * acts once per Start.
 */
#include "game/cutscenes/Cutscene.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/DataText.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/sound/MusicInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

// Setup starts this timer, UpdateTime advances it and MouseUp jumps it; the skip ranges are
// measured on it.
const char* const Cutscene::kClockTimer = "Cutscene";
const char* const Cutscene::kSkipObject = "Skip";
// Setup looks for this description first and creates the skip button only if the scene has it.
const char* const Cutscene::kSkipDescription = "SkipDef";
const char* const Cutscene::kSkipHoverImage = "_root.Skip.skipBtnPress";
const char* const Cutscene::kClickToContinue = "_root.ClickToContinue";

namespace {

// Fades given no time take this long; zooms and rotations shorter than this happen at once.
constexpr float kCutsceneShortestStep = 0.001f;

// A speed changing linearly from one value to another over the duration, moving the
// transform by speed x dt every tick.
struct CutsceneSpeedRamp {
    // Shared, so the transform lives as long as the command that holds the ramp.
    boost::shared_ptr<TTransform> transform;
    BrioVector2 from;
    BrioVector2 to;
    // Step divides by this, so it must be above 0; StartMoves makes a ramp only for such times.
    float duration = 1.0f;
    float elapsed = 0.0f;

    // The speed is the one reached at the end of the tick. Going from 0 to 100 over 2 seconds, a
    // first tick of 0.5 gives part 0.25 and speed 25, and so a shift of 12.5. The part is not
    // clamped here: the duration given to the update command has to end the ramp.
    void Step(float dt)
    {
        elapsed += dt;
        const float part = elapsed / duration;
        const BrioVector2 speed(from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part);
        transform->Translate(speed.x * dt, speed.y * dt);
    }
};

// The scene variable when it is a finite number above 0; otherwise the default.
float CutsceneSizeVar(const Scene& scene, const char* name, float def)
{
    float value = def;
    scene.QueryVarFloat(name, value, def);
    if (std::isfinite(value) && value > 0.0f)
        return value;
    std::fprintf(stderr, "Cutscene scene: %s must be a number above 0; %g is taken\n", name,
                 static_cast<double>(def));
    return def;
}

// Unlike a size, a position may be 0 or negative, so only a value that is not finite falls back to
// the default.
float CutscenePlaceVar(const Scene& scene, const char* name, float def)
{
    float value = def;
    scene.QueryVarFloat(name, value, def);
    return std::isfinite(value) ? value : def;
}

} // namespace

// Only stores the two paths; the script and the scene are read in Setup, after the screen has been
// added.
Cutscene::Cutscene(IGameApp* app, std::string scriptPath, std::string sceneFile)
    : TakeUseGamesBase(app), mSceneFile(std::move(sceneFile)), mScriptPath(std::move(scriptPath))
{
    Resize(0.0f, 0.0f, ApplicationWidth(), ApplicationHeight());
}

Cutscene::~Cutscene()
{
    // The button's handlers and the frame commands refer to this screen, so its references to them
    // are dropped first.
    mSkipButton.reset();
    mFrameCommands.clear();
    mNextFrameCommand.reset();
    // Setup made mSubGame current by its address; that pointer must not outlast the object it
    // points to.
    SetCurrentSubGame(nullptr);
}

// Call this before the screen is added, because OnAddedToManager reads both names. Null counts as
// empty. An empty group name also means the atlas set is not loaded there.
void Cutscene::SetResources(const char* group, const char* atlas)
{
    mGroupName = group ? group : "";
    mAtlasFile = atlas ? atlas : "";
}

// On failure the message goes to stderr and the result is false. Setup does not stop on that, so
// the frames already in mFrames still play.
bool Cutscene::PreLoadMap()
{
    if (ReadScriptFile(mScriptPath))
        return true;
    // The reader's message quotes what it echoes of the script already.
    std::fprintf(stderr, "Cutscene script %s: %s (frames read before it: %zu)\n", DataText(mScriptPath).c_str(),
                 GetScriptError().c_str(), mFrames.size());
    return false;
}

void Cutscene::Start()
{
    // NextFrame increments before it uses the index, so -1 makes frame 0 the first. The script
    // must have been read by now: with no frames, this call goes straight to Finish.
    mCurrentFrame = -1;
    mRunning = true;
    mEnded = false;
    NextFrame();
}

void Cutscene::Setup()
{
    // The cutscene's group has been loading since the screen was added; its images are taken
    // once it is in.
    if (mGroup)
        WaitForLoaderIdle();
    PreLoadMap();
    // The HUD is there for the quit question; its main buttons take no mouse.
    if (mHud) {
        mHud->Build();
        mHud->BringButtonsToFront();
        mHud->DisableButtons(true);
    }
    // The fade overlay (the HUD's black image) covers the screen until the frames begin.
    HideOverlay();
    Start();
    if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
        music->SelectPlayList(GetFileName(mScriptPath, true));

    // The sub-view is reset before it becomes current, and the scene pointer is taken only after
    // that, so it refers to the scene the reset leaves behind. That scene must exist, as it is
    // used at once.
    mSubGame.Reset();
    SetCurrentSubGame(&mSubGame);
    const boost::shared_ptr<Scene> scene = mSubGame.scene;
    scene->SetOwner(this);
    scene->LoadFile(mSceneFile);

    sActiveObjectDesc skipDesc;
    if (scene->ReadActiveObjectDesc(kSkipDescription, skipDesc, skipDesc)) {
        mSkipButton = CreateActiveObject("_root", kSkipObject, kSkipDescription);
        if (mSkipButton) {
            mSkipButton->SetClickHandler([this](ActiveObject&) { Skip(); });
            // The hover handlers hold the scene weakly, so a button belonging to the scene does
            // not keep that scene alive through its own handlers.
            const boost::weak_ptr<Scene> weakScene = scene;
            mSkipButton->SetEnterHandler(boost::bind(&GamesBase::RunEnableImageInScene, this,
                                                     std::string(kSkipHoverImage), weakScene, true));
            mSkipButton->SetLeaveHandler(boost::bind(&GamesBase::RunEnableImageInScene, this,
                                                     std::string(kSkipHoverImage), weakScene, false));
        }
    }

    const ZoomRect view{CutscenePlaceVar(*scene, "ZoomX", 0.0f), CutscenePlaceVar(*scene, "ZoomY", 0.0f),
                        CutsceneSizeVar(*scene, "ZoomWidth", static_cast<float>(ApplicationWidth())),
                        CutsceneSizeVar(*scene, "ZoomHeight", static_cast<float>(ApplicationHeight()))};
    // Both areas are the same rectangle, so zooming in or out leaves the view where it is.
    mZoomDefinition = ZoomAreas{view, view};
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager()) {
        zoom->SetAreas(mZoomDefinition);
        zoom->Update();
    }

    StartTimer(kClockTimer);
    // Run from a command, Setup shares its update with the clock, which would then lead the
    // first frame's commands by that update's step.
    mClockStartsNextUpdate = mInUpdate;
}

// --- frames ----------------------------------------------------------------------------------

void Cutscene::NextFrame()
{
    TCommandManager& commands = GetCommandManager();
    // At most one switch may be pending. It is held apart from mFrameCommands because
    // RunSkippedTime compares it to see whether a switch took place.
    if (mNextFrameCommand) {
        commands.RemoveCommand(mNextFrameCommand);
        mNextFrameCommand.reset();
    }
    ++mCurrentFrame;
    if (!mRunning)
        return;
    // The index steps back so that the last frame stays valid and is still drawn while the screen
    // fades out. With 3 frames, the fourth call reaches 3, returns to 2 and finishes.
    if (mCurrentFrame == static_cast<int>(mFrames.size())) {
        --mCurrentFrame;
        Finish();
        return;
    }
    // Whatever the old frame still had waiting or running is cancelled here, so a delay longer
    // than the frame's time never comes due.
    for (const CommandPtr& command : mFrameCommands)
        commands.RemoveCommand(command);
    mFrameCommands.clear();
    const Frame& frame = mFrames[static_cast<std::size_t>(mCurrentFrame)];
    mNextFrameCommand = AddDelayedCall([this] { NextFrame(); }, frame.mTime);
    StartFrameElements(frame);
    StartTextFades(frame);
}

bool Cutscene::HasValidFrame() const
{
    return mCurrentFrame >= 0 && mCurrentFrame < static_cast<int>(mFrames.size());
}

// Registers a command for removal at the next frame switch. Null is passed through without being
// stored, so results can be wrapped unchecked.
Cutscene::CommandPtr Cutscene::Keep(CommandPtr command)
{
    if (command)
        mFrameCommands.push_back(command);
    return command;
}

// Calls itself for clips, which hold elements of their own. Everything is scheduled in the same
// call, so delays inside a clip also count from the start of the frame, not from the clip's own
// delay.
void Cutscene::StartFrameElements(const Frame& frame)
{
    TCommandManager& commands = GetCommandManager();
    for (const boost::shared_ptr<FrameBase>& element : frame.mElements) {
        const FrameImage* image = element->GetKind() == FrameBase::Kind::Image
                                      ? static_cast<const FrameImage*>(element.get())
                                      : nullptr;
        // Images marked mFocus get no fades or animation commands, and DrawFrame leaves them out
        // too; their moves, zooms and rotations are still scheduled.
        const bool shownImage = image != nullptr && !image->mFocus && image->mImage;
        if (shownImage)
            StartImageFades(*image);
        StartMoves(*element);
        StartZooms(*element);
        StartRotations(*element);
        if (shownImage) {
            // The commands capture their own shared pointer, which keeps the renderable alive
            // until they are gone.
            const boost::shared_ptr<TImageExRenderable> renderable = image->mImage;
            // Exactly -1 means that no start or stop was asked for; 0 is a real time, at the start
            // of the frame.
            if (image->mStartAnimTime != -1.0f)
                Keep(commands.AddCommand([renderable] { renderable->Play(0); }, 0.0f, image->mStartAnimTime));
            if (image->mStopAnimTime != -1.0f)
                Keep(commands.AddCommand([renderable] { renderable->Stop(); }, 0.0f, image->mStopAnimTime));
        }
        if (element->GetKind() == FrameBase::Kind::Sound) {
            const auto& sound = static_cast<const FrameSound&>(*element);
            const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
            // Without a resource manager the id is -1, and a negative id schedules no sound.
            const int soundId = resources ? resources->GetSoundId(sound.mSoundId) : -1;
            if (soundId >= 0) {
                Keep(commands.AddCommand(boost::bind(&GamesBase::PlaySound, this, soundId, sound.mBalance,
                                                     sound.mVolume, sound.mLooping, sound.mTime, sound.mFadeOut),
                                         0.0f, sound.mDelay));
            }
        }
        if (element->GetKind() == FrameBase::Kind::Clip)
            StartFrameElements(static_cast<const ClipCutscene&>(*element));
    }
}

void Cutscene::StartImageFades(const FrameImage& image)
{
    TCommandManager& commands = GetCommandManager();
    const boost::shared_ptr<TFader> fader = image.mImage->GetFader();
    // With no times at all, the image is opaque for the whole frame and its delay is ignored.
    if (image.mFadeInTime + image.mTime + image.mFadeOutTime <= 0.0f) {
        fader->SetAlpha(1.0f);
        return;
    }
    // An image with neither fade-in nor delay shows at once. With a delay it has to start hidden,
    // so a missing fade-in becomes a 0.001 second one that begins when the delay is over.
    if (image.mFadeInTime == 0.0f && image.mDelay == 0.0f) {
        fader->SetAlpha(1.0f);
    } else {
        fader->SetAlpha(0.0f);
        const float fadeIn = image.mFadeInTime == 0.0f ? kCutsceneShortestStep : image.mFadeInTime;
        Keep(StartFadeInOut(fader, commands, true, fadeIn, image.mDelay));
    }
    const float fadeOut = image.mFadeOutTime == 0.0f ? kCutsceneShortestStep : image.mFadeOutTime;
    // The fade-out follows the delay, the fade-in and the hold. With delay 1, fade-in 0.5, time 2
    // and fade-out 0.5, it starts at 3.5 and ends at 4.
    Keep(StartFadeBy(fader, commands, -1.0f, fadeOut, image.mDelay + image.mFadeInTime + image.mTime));
}

// Each move has up to three phases laid end to end: speeding up, steady speed, slowing down. With
// delay 0.5, acceleration 1, time 2 and slowdown 1, they start at 0.5, 1.5 and 3.5. A phase with
// no time is left out without shifting the others.
void Cutscene::StartMoves(const FrameBase& element)
{
    const boost::shared_ptr<TTransform> transform = element.mTransform;
    if (!transform)
        return;
    TCommandManager& commands = GetCommandManager();
    for (const ImageMove& move : element.mMoves) {
        const BrioVector2 speed(move.mSpeedX, move.mSpeedY);
        if (move.mAccelTime > 0.0f) {
            const auto ramp = std::make_shared<CutsceneSpeedRamp>(
                CutsceneSpeedRamp{transform, BrioVector2(0.0f, 0.0f), speed, move.mAccelTime, 0.0f});
            Keep(commands.AddUpdateCommand([ramp](float dt) { ramp->Step(dt); }, move.mAccelTime, move.mDelay));
        }
        if (move.mTime > 0.0f)
            Keep(MoveTo(transform, speed.x, speed.y, move.mTime, move.mDelay + move.mAccelTime, false));
        if (move.mSlowdownTime > 0.0f) {
            const auto ramp = std::make_shared<CutsceneSpeedRamp>(
                CutsceneSpeedRamp{transform, speed, BrioVector2(0.0f, 0.0f), move.mSlowdownTime, 0.0f});
            Keep(commands.AddUpdateCommand([ramp](float dt) { ramp->Step(dt); }, move.mSlowdownTime,
                                           move.mDelay + move.mAccelTime + move.mTime));
        }
    }
}

// Steps name absolute scales, but the commands add differences. From scale 1, steps to 1.5 and
// then 1.2 become +0.5 and -0.3; over 2 seconds the first runs at 0.25 per second. Each difference
// assumes that the step listed before it has completed, so the list order must match the order in
// time.
void Cutscene::StartZooms(const FrameBase& element)
{
    const boost::shared_ptr<TTransform> transform = element.mTransform;
    if (!transform)
        return;
    TCommandManager& commands = GetCommandManager();
    BrioVector2 previous = transform->GetScale();
    for (const ZoomStep& zoom : element.mZooms) {
        const BrioVector2 change(zoom.mScaleX - previous.x, zoom.mScaleY - previous.y);
        if (zoom.mTime > kCutsceneShortestStep) {
            Keep(ScaleTo(transform, change.x / zoom.mTime, change.y / zoom.mTime, zoom.mTime, zoom.mDelay, false));
        } else {
            Keep(commands.AddCommand([transform, change] { transform->AddScale(change); }, 0.0f, zoom.mDelay));
        }
        previous = BrioVector2(zoom.mScaleX, zoom.mScaleY);
    }
}

// Angles are relative, unlike the zoom scales: two steps of 90 turn the element by 180. A turn of
// 90 over 3 seconds runs at 30 degrees per second.
void Cutscene::StartRotations(const FrameBase& element)
{
    const boost::shared_ptr<TTransform> transform = element.mTransform;
    if (!transform)
        return;
    TCommandManager& commands = GetCommandManager();
    for (const RotateStep& rotation : element.mRotations) {
        const float angle = rotation.mAngle;
        if (rotation.mTime > kCutsceneShortestStep) {
            Keep(RotateTo(transform, angle / rotation.mTime, rotation.mTime, rotation.mDelay, false));
        } else {
            Keep(commands.AddCommand([transform, angle] { transform->RotateDegrees(angle); }, 0.0f, rotation.mDelay));
        }
    }
}

// One fading time serves both ends. With delay 1, fading 0.5 and time 3, the text fades in at 1,
// starts to fade out at 4.5 and is gone at 5.
void Cutscene::StartTextFades(const Frame& frame)
{
    TCommandManager& commands = GetCommandManager();
    for (const boost::shared_ptr<FrameText>& text : frame.mTexts) {
        if (!text->mText)
            continue;
        // Kept on the text because DrawFrame reads its alpha to dim the dark background along with
        // the letters.
        text->mFader = text->mText->GetFader();
        if (text->mFadingTime + text->mTime <= 0.0f) {
            text->mFader->SetAlpha(1.0f);
            continue;
        }
        const float fading = text->mFadingTime == 0.0f ? kCutsceneShortestStep : text->mFadingTime;
        Keep(StartFadeInOut(text->mFader, commands, true, fading, text->mDelay));
        Keep(StartFadeBy(text->mFader, commands, -1.0f, fading, text->mDelay + text->mFadingTime + text->mTime));
    }
}

// --- the end ---------------------------------------------------------------------------------

void Cutscene::Skip()
{
    // Turned off first, so the button takes no further clicks during the closing fade.
    if (mSkipButton)
        mSkipButton->mSetActive(false);
    Finish();
}

// Ends the playback in one of three ways: a delayed EndAfterFade, the end callback alone, or
// removal of the screen. The callback alone does not remove the screen. The mEnded guard matters
// because a skip and the last frame's switch can both arrive here.
void Cutscene::Finish()
{
    if (mEnded)
        return;
    mEnded = true;
    mRunning = false;
    if (mFadeOutOnEnd) {
        AddDelayedCall([this] { EndAfterFade(); }, GetFadeTime());
    } else if (!mOnEnd.empty()) {
        // Copied and cleared before the call, so the callback runs once even if it leads back
        // here, and it may set a new mOnEnd without destroying the function being run.
        const boost::function<void()> onEnd = mOnEnd;
        mOnEnd.clear();
        onEnd();
    } else {
        RemoveSelf();
    }
}

void Cutscene::EndAfterFade()
{
    // RemoveSelf follows the callback, so the callback must leave this screen alive.
    const boost::function<void()> onEnd = mOnEnd;
    mOnEnd.clear();
    if (!onEnd.empty())
        onEnd();
    RemoveSelf();
}

// The removal is deferred because the callers run inside this screen's own commands or its
// button's click handler.
void Cutscene::RemoveSelf()
{
    if (IGameApp* app = GetGameApp())
        app->RemoveScreenDeferred(*this);
}

void Cutscene::DoClose()
{
    // This way out bypasses Finish, so the end callback is not run.
    AddDelayedCall([this] { RemoveSelf(); }, GetFadeTime());
}

// --- the screen ------------------------------------------------------------------------------

void Cutscene::OnAddedToManager(WidgetManager* manager)
{
    TakeUseGamesBase::OnAddedToManager(manager);
    // With a closing fade set, Setup waits one fade time first; otherwise the delay is 0 and the
    // fader is brought to the front instead.
    float delay = 0.0f;
    if (mFadeOutOnEnd)
        delay = GetFadeTime();
    else
        BringFaderToFront();
    // Even with delay 0, Setup runs as a command and not inside this call, so the group below is
    // already queued when Setup waits for the loader.
    AddDelayedCall([this] { Setup(); }, delay);
    if (mGroupName.empty())
        return;
    if (gApp != nullptr)
        mGroup = gApp->GetResourceGroup(mGroupName);
    QueueResourceGroup(mGroup);
    if (!mAtlasFile.empty()) {
        const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
        if (resources && !resources->LoadAtlasSet(mAtlasFile))
            std::fprintf(stderr, "Cutscene: the atlas set %s does not load: %s\n", DataText(mAtlasFile).c_str(),
                         DataText(resources->GetErrorText(), 400).c_str());
    }
    StartBackgroundLoading();
}

void Cutscene::UpdateTime(float dt)
{
    // Read before the base update, so the ranges are tested against the time at which this tick
    // begins.
    const float t = GetTimer(kClockTimer);
    if (Scene* scene = GetScene()) {
        if (const ClipPtr clip = scene->GetClip(kClickToContinue)) {
            const bool inRange = std::any_of(mSkipRanges.begin(), mSkipRanges.end(), [t](const SkipRange& range) {
                // Both ends are excluded: a click sets the clock to mBegin's partner mEnd, and
                // that value must no longer count as inside the same range.
                return range.mBegin < t && t < range.mEnd;
            });
            clip->SetVisible(inRange);
        }
    }
    if (HasValidFrame()) {
        for (const boost::shared_ptr<FrameBase>& element : mFrames[static_cast<std::size_t>(mCurrentFrame)].mElements) {
            if (element->GetKind() != FrameBase::Kind::Image)
                continue;
            const auto& image = static_cast<const FrameImage&>(*element);
            if (!image.mFocus && image.mImage)
                image.mImage->Update(dt);
        }
    }
    // The clock keeps to the frames: it runs exactly when the commands run, with or without a
    // player's profile (the base advances its timers only as a player's playing time).
    const bool commandsRun = !IsPaused();
    // Tells a Setup run by a command in this update that the clock must wait for the next one.
    mInUpdate = true;
    TakeUseGamesBase::UpdateTime(dt);
    mInUpdate = false;
    // Overwrites whatever the base did to this timer, so time is not counted twice. From 3.0 with
    // a tick of 0.016 it becomes 3.016, stays at 3.0 when paused, and is 0 right after Setup.
    SetTimer(kClockTimer, mClockStartsNextUpdate ? 0.0f : commandsRun ? t + dt : t);
    mClockStartsNextUpdate = false;
}

// A click counts only inside a skip range, and the first match wins. In a range from 2 to 5 with
// the clock at 3, the clock is set to 5 and the commands are run 2 seconds forward. The clock is
// set by hand because those commands do not pass through UpdateTime.
void Cutscene::MouseUp(int /*x*/, int /*y*/)
{
    const float t = GetTimer(kClockTimer);
    for (const SkipRange& range : mSkipRanges) {
        if (range.mBegin < t && t < range.mEnd) {
            SetTimer(kClockTimer, range.mEnd);
            RunSkippedTime(range.mEnd - t);
            return;
        }
    }
}

void Cutscene::RunSkippedTime(float seconds)
{
    // A frame switch starts the next frame's commands, which a tick runs only from the next
    // tick on: the time is run up to each switch inside it, then on from there.
    TCommandManager& commands = GetCommandManager();
    // With 5 seconds to skip and frames switching every 2, the loop runs 2 and 2, sees that the
    // next switch is too far off, and the last second is run after the loop.
    float left = seconds;
    while (mRunning && mNextFrameCommand) {
        const CommandPtr pending = mNextFrameCommand;
        // Time until the switch: the delay still to wait plus the command's own time, never below
        // 0.
        const float due = std::max(pending->GetDelay() + pending->GetTimeLeft(), 0.0f);
        if (due > left)
            break;
        commands.Update(due);
        left -= due;
        // If the switch did not happen, the loop must stop, or a due time of 0 would repeat
        // forever.
        if (mNextFrameCommand == pending)
            break;
    }
    // Also reached when the frames ended during the loop, so the remaining time counts towards a
    // closing fade.
    if (left > 0.0f)
        commands.Update(left);
}

void Cutscene::GetZoomAreas(ZoomAreas& areas)
{
    // A height of 0 means Setup has not filled the areas yet; until then the base supplies them.
    if (mZoomDefinition.zoomedIn.height != 0.0)
        areas = mZoomDefinition;
    else
        TakeUseGamesBase::GetZoomAreas(areas);
}

// Later layers cover earlier ones: the frame, the quit question, the scene with its skip button,
// then the base.
void Cutscene::Draw(Graphics& g)
{
    if (HasValidFrame())
        DrawFrame(g, mFrames[static_cast<std::size_t>(mCurrentFrame)], BrioTransform2D());
    if (mHud)
        mHud->DrawYesNo(g);
    if (mCurrentSubGame != nullptr && mCurrentSubGame->scene)
        mCurrentSubGame->scene->Draw(g);
    TakeUseGamesBase::Draw(g);
}

// Draws elements in list order and then the texts over them, calling itself for clips with the
// clip's matrix as the parent. The local matrix comes first in each product, so an element is
// placed within its clip before the clip itself is placed.
void Cutscene::DrawFrame(Graphics& g, const Frame& frame, const BrioTransform2D& parent)
{
    const Color savedColor = g.GetColor();
    for (const boost::shared_ptr<FrameBase>& element : frame.mElements) {
        const BrioTransform2D matrix = element->mTransform ? element->mTransform->GetLocalMatrix().Multiply(parent)
                                                           : parent;
        if (element->GetKind() == FrameBase::Kind::Image) {
            const auto& image = static_cast<const FrameImage&>(*element);
            if (!image.mFocus && image.mImage)
                image.mImage->Draw(g, matrix);
        } else if (element->GetKind() == FrameBase::Kind::Clip) {
            DrawFrame(g, static_cast<const ClipCutscene&>(*element), matrix);
        }
    }
    // A text is placed by its centre.
    for (const boost::shared_ptr<FrameText>& text : frame.mTexts) {
        if (!text->mText)
            continue;
        const BrioTransform2D matrix = text->mTransform ? text->mTransform->GetLocalMatrix().Multiply(parent) : parent;
        const float width = text->mText->GetBoxWidth();
        const float height = text->mText->GetTextHeight();
        if (text->mDarkBackground) {
            // Half as opaque as the text: a fader at 1 gives 127 of 255. A text without a fader
            // gets a fixed 100.
            const int alpha = text->mFader ? static_cast<int>(text->mFader->GetAlpha() * 255.0f * 0.5f) : 100;
            g.SetColor(Color(0, 0, 0, std::clamp(alpha, 0, 255)));
            g.FillRectTransformed(matrix, width + 8.0f, height + 8.0f);
        }
        // The shift by half the size is applied before the text's own matrix, so it scales and
        // turns about its centre. A box 200 by 40 is shifted by -100 and -20.
        text->mText->Draw(g, MakeTranslationTransform(-width / 2.0f, -height / 2.0f).Multiply(matrix));
    }
    // Backgrounds change the drawing colour, so the caller's colour is put back, also after each
    // nested clip.
    g.SetColor(savedColor);
}

} // namespace Brio
