// Close-ups, highlights, cursor moves and reveals of the game screen.
#include "game/core/GamesBase.h"

#include "framework/core/System.h"
#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/profiles/GameStatsCollector.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/HintEffects.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"

#include <boost/bind/bind.hpp>

namespace Brio {

namespace {

// Steers the player's attention: zooms to a point or widget with a frame and pointer, lights
// spots, walks the cursor along a path and reveals finds. A close-up begun by ZoomOnWidget holds
// the mouse and the zoom lock until EndZoomOnWidget releases both and runs the stored callback. A
// reveal joins points, a sound, a timed message, a particle or highlight, and a notebook note.
// Moving a coming message out of the way goes through RequestMessagePosition, which has to be
// called before the message is shown.
constexpr float kZoomSeconds = 0.5f;
// A full day (24 * 60 * 60), so the pointer stays until something hides it instead of running out.
constexpr float kPointingSeconds = 86400.0f;
constexpr int kNoteStory = 1;
constexpr int kNoteTrace = 2;
constexpr int kNoteObservation = 4;

const std::string kTraceSound = "SND_COMMON_HMMM_01";
const std::string kObservationSound = "SND_COMMON_HMMM_02";
const std::string kObservationParticle = "PARTICLE_COMMON_OBSERVABLE";
// File-level, so all GamesBase objects share it; RevealObservable plays it together with
// kObservationSound.
std::string gHintSound;

// The frame sits 120 pixels from its target towards the screen centre.
BrioVector2 FramePointFor(const BrioVector2& target)
{
    // A target at (300, 500) gives the frame point (420, 380). A coordinate exactly on 512 or 384
    // takes the minus side.
    return BrioVector2(target.x < 512.0f ? target.x + 120.0f : target.x - 120.0f,
                       target.y < 384.0f ? target.y + 120.0f : target.y - 120.0f);
}

// The upper middle of the screen, where a message would cover the spot.
bool UnderMessage(const BrioVector2& p)
{
    // The bounds are strict: (500, 200) counts as covered, a point at y 250 does not.
    return p.y < 250.0f && p.x > 200.0f && p.x < 800.0f;
}

// Where a scene point shows on the GUI layer, on which the pointers and messages are drawn.
// The point is in game coordinates already: mapping it as a window point would move it by the
// window's scale.
BrioVector2 ThroughZoom(IZoomManager* zoom, float x, float y)
{
    return zoom != nullptr ? zoom->GameToGui(x, y) : BrioVector2(x, y);
}

void AddNotebookNote(int type, const std::string& location, const std::string& name, const std::wstring& text)
{
    // With no app or no notebook the note is dropped, and the caller is not told.
    IGameApp* app = GetGameApp();
    if (NotebookInfo* notebook = app != nullptr ? app->GetNotebookInfo() : nullptr)
        notebook->AddNote(type, location, name, text);
}

} // namespace

void SetCursorPosition(float x, float y, bool /*capture*/)
{
    // The input manager holds the pointer to the window by itself while it moves it.
    if (const std::shared_ptr<InputManager> input = System::GetInputManager())
        input->SetMousePosition(x, y);
}

void GamesBase::SetHintSoundId(const std::string& id)
{
    gHintSound = id;
}

// --- close-ups ----------------------------------------------------------------------------

void GamesBase::PointAt(PointingHint& box, float x, float y, bool showFrame)
{
    const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager();
    if (zoom) {
        // The target level and centre are set before ThroughZoom maps the point; mapped earlier,
        // the pointer would be placed by the old view.
        zoom->StartZoomAnimation(x, y, 0.0f, kZoomSeconds);
        zoom->SetZoom(0.0);
        zoom->SetCenter(x, y);
        zoom->Update();
    }
    const BrioVector2 p = ThroughZoom(zoom.get(), x, y);
    const BrioVector2 frame = FramePointFor(p);
    box.Start(frame.x, frame.y, p.x, p.y, kPointingSeconds, showFrame);
    // The lock outlives this call, so whatever ends the pointing has to release it.
    if (zoom)
        zoom->Lock();
}

void GamesBase::ZoomToPoint(float x, float y)
{
    if (!mHintBox2)
        return;
    // ZoomOnWidget writes its own mouse image into this same box, so the value of an earlier
    // close-up must not carry over.
    mHintBox2->mMouseImage = -1;
    PointAt(*mHintBox2, x, y, true);
}

// Every hold taken here (HUD buttons, exclusive mouse, zoom lock) is given back by
// EndZoomOnWidget, which needs the same widget. One callback is kept at a time: a second close-up
// replaces the first one's.
void GamesBase::ZoomOnWidget(Widget* widget, boost::function<void()> callback, int mouseImage, float zoomLevel)
{
    // A null widget returns before any hold is taken, and the callback is not stored.
    if (widget == nullptr)
        return;
    if (mHud)
        mHud->DisableButtons(true);
    widget->mExclusiveAllowed = true;
    if (WidgetManager* manager = GetManager()) {
        manager->mExclusiveMouse = true;
        mHoldsMouse = true;
    }

    const Point position = widget->GetAbsPos();
    // The halves are taken as floats, so a widget at x 400 with width 75 has its centre at 437.5,
    // not 437.
    BrioVector2 centre(static_cast<float>(position.mX) + static_cast<float>(widget->mWidth) / 2.0f,
                       static_cast<float>(position.mY) + static_cast<float>(widget->mHeight) / 2.0f);
    const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager();
    if (zoom) {
        zoom->StartZoomAnimation(centre.x, centre.y, zoomLevel, kZoomSeconds);
        zoom->SetZoom(zoomLevel);
        zoom->SetCenter(centre.x, centre.y);
        zoom->Update();
        // A widget on the GUI layer already has its place there; mapping it through the zoom would
        // shift the pointer off it.
        if (!widget->GetGuiLayer())
            centre = ThroughZoom(zoom.get(), centre.x, centre.y);
    }
    // The message is already on screen, so its place is overridden at once; a request would wait
    // for the next message. From y 50 it moves to 400.
    if (IsMessageVisible() && UnderMessage(centre)) {
        float textX = 0.0f;
        float y = 0.0f;
        GetMessagePosition(textX, y);
        OverrideMessagePosition(textX, y + 350.0f);
    }
    if (mHintBox2) {
        mHintBox2->mMouseImage = mouseImage;
        const BrioVector2 frame = FramePointFor(centre);
        mHintBox2->Start(frame.x, frame.y, centre.x, centre.y, kPointingSeconds, true);
    }
    if (zoom)
        zoom->Lock();
    mOnCloseUpEnd = std::move(callback);
}

void GamesBase::ZoomOnWidgetWithCallback(BaseObject* object, boost::function<void()> callback, int mouseImage,
                                         float zoomLevel)
{
    // The object's button may be null as well; ZoomOnWidget then returns without doing anything.
    if (object == nullptr)
        return;
    ZoomOnWidget(object->GetButton().get(), std::move(callback), mouseImage, zoomLevel);
}

void GamesBase::EndZoomOnWidget(Widget* widget)
{
    // A null widget returns here with the mouse, the lock and the callback still held.
    if (widget == nullptr)
        return;
    if (WidgetManager* manager = GetManager())
        manager->mExclusiveMouse = false;
    mHoldsMouse = false;
    widget->mExclusiveAllowed = false;
    if (mHintBox2) {
        mHintBox2->SetFadeTime(0.2);
        mHintBox2->Hide();
    }
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager())
        zoom->Unlock();
    if (!mOnCloseUpEnd.empty()) {
        // The callback is moved out and the member cleared before the call, so a callback that
        // stores a new one neither destroys itself while running nor has the new one wiped
        // afterwards.
        const boost::function<void()> onEnd = std::move(mOnCloseUpEnd);
        mOnCloseUpEnd.clear();
        onEnd();
    }
    if (mHud)
        mHud->DisableButtons(false);
}

// --- highlights ---------------------------------------------------------------------------

void GamesBase::StartHighlighting(float duration, int alpha, float fade)
{
    // The hour given here is only an upper limit; the command added below calls HideOverlays after
    // the real duration.
    mHighlighting->Start(3600.0f, alpha, fade);
    // The hide command of an earlier highlight would cut this one short. If CancelCommand returns
    // false, the command is taken out of the manager directly.
    if (mSpotCommand && !CancelCommand(mSpotCommand))
        GetCommandManager().RemoveCommand(mSpotCommand);
    mSpotCommand = AddCommand(boost::bind(&GamesBase::HideOverlays, this), 0.0f, duration);
    mOverlayShown = true;
}

int GamesBase::AddHighlightSpot(int x, int y, int size)
{
    return mHighlighting->AddSpot(x, y, size);
}

void GamesBase::HighlightPoint(float x, float y, float duration, int alpha, int size, float fade)
{
    // Tested before StartHighlighting, which sets mOverlayShown; afterwards the test would fail
    // every time and the buttons would stay enabled.
    if (!mOverlayShown && mHud)
        mHud->DisableButtons(true);
    StartHighlighting(duration, alpha, fade);
    mHighlighting->AddSpot(static_cast<int>(x), static_cast<int>(y), size);
}

void GamesBase::SetSpotBlockActive(bool active)
{
    // This is the hidden full-screen button from BuildOverlays whose click calls HideOverlays;
    // active, it lets a click anywhere it covers end the highlight.
    if (mSpotBlockButton)
        mSpotBlockButton->SetHitWhenHidden(active);
}

// --- the cursor along a path --------------------------------------------------------------

void GamesBase::MoveCursorAlongPath(const boost::shared_ptr<Path>& path, float duration)
{
    // Has to come first: it cancels a running move and zeroes the elapsed time, but it also clears
    // the path and duration set below.
    EndCursorMove();
    mCursorPath = path;
    mCursorPathDuration = duration;
    mCursorPathCommand =
        AddUpdateCommand(boost::bind(&GamesBase::StepCursorMove, this, boost::placeholders::_1), duration, 0.0f);
    mCursorPathCommand->AddFinishCallback(boost::bind(&GamesBase::EndCursorMove, this));
}

void GamesBase::StepCursorMove(float dt)
{
    // The duration is the divisor below, so zero must not get through. With 2 seconds, an elapsed
    // 0.5 asks for the point at 0.25 of the path.
    if (!mCursorPath || mCursorPathDuration == 0.0f)
        return;
    mCursorPathTime += dt;
    const BrioVector2 point = mCursorPath->GetPoint(mCursorPathTime / mCursorPathDuration);
    SetCursorPosition(point.x, point.y, true);
}

void GamesBase::EndCursorMove()
{
    // Runs at the start of a new move and as the finish callback of the old one, so it must work
    // with no path set. The command pointer is kept until the next move replaces it.
    mCursorPath.reset();
    mCursorPathTime = 0.0f;
    mCursorPathDuration = 0.0f;
    if (mCursorPathCommand) {
        // A dead command never finishes: it leaves the pending list here.
        CancelCommand(mCursorPathCommand);
        mCursorPathCommand->SetAlive(false);
    }
}

// --- reveals ------------------------------------------------------------------------------

float GamesBase::RevealObservable(float x, float y, const std::string& locationId, const std::string& objectName,
                                  const std::string& noteTextId, const std::string& messageTextId, float fade)
{
    if (mHud)
        mHud->NotifyNewNote();
    // There is no alreadyCounted switch as in RevealTrace: each call adds the points again.
    AddPoints(mObservablePoints);
    if (!messageTextId.empty()) {
        PlaySoundNamed(kObservationSound, 0, 1.0, false, 0.0f, false);
        PlaySoundNamed(gHintSound, 0, 1.0, false, 0.0f, false);
    }
    // An empty message id still closes a visible message and gives 0 seconds.
    const float seconds = ShowMessageAutoTime(messageTextId, fade);
    if (mScene != nullptr) {
        // The clip serves as an anchor at (x, y). The particle is attached by the name of the copy
        // that AddClipCopy returns, because that copy is the one in the scene.
        const boost::shared_ptr<Clip> clip = Clip::Create("__ObsParticleClip" + objectName, GetSceneLink());
        clip->Translate(BrioVector2(x, y));
        if (const ClipPtr copy = mScene->AddClipCopy("_root", clip))
            AttachParticleToObject(kObservationParticle, "_root." + copy->GetName());
    } else {
        SpawnParticles(kObservationParticle, x, y, true);
    }
    if (GetCurrentPlayerProfile()) {
        // The find is counted only while a player profile is current; the points above do not
        // depend on one.
        if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
            stats->ObservableFound();
    }
    if (mHud)
        mHud->FlyToJournal(x, y);
    AddNotebookNote(kNoteObservation, locationId, objectName, GetLocalizedString(noteTextId));
    return seconds;
}

float GamesBase::RevealTrace(float x, float y, const std::string& locationId, const std::string& objectName,
                             const std::string& noteTextId, const std::string& messageTextId, float fade,
                             bool alreadyCounted)
{
    // The spoken comment goes lower when it would cover the trace near the top.
    const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager();
    if (UnderMessage(ThroughZoom(zoom.get(), x, y))) {
        float textX = 0.0f;
        float messageY = 0.0f;
        GetMessagePosition(textX, messageY);
        // Has to precede ShowMessageAutoTime, which uses up the request. From the default y of 50
        // the comment goes to 350.
        RequestMessagePosition(textX, messageY + 300.0f);
    }
    if (mHud)
        mHud->NotifyNewNote();
    // A trace counted before gives no points and no statistic, but the sound, message, highlight
    // and note still follow.
    if (!alreadyCounted)
        AddPoints(mTracePoints);
    if (!messageTextId.empty())
        PlaySoundNamed(kTraceSound, 0, 0.8, false, 0.0f, false);
    const float seconds = ShowMessageAutoTime(messageTextId, fade);
    // Zero seconds means no message came up, so the full-screen button is not set to catch clicks.
    if (seconds != 0.0f && mTraceBlockButton)
        mTraceBlockButton->SetHitWhenHidden(true);
    // The highlight gets the message's own time, so the spot and the comment run for the same
    // length.
    StartHighlighting(seconds, 192, fade);
    AddHighlightSpot(static_cast<int>(x), static_cast<int>(y), 256);
    if (!alreadyCounted && GetCurrentPlayerProfile()) {
        if (const std::shared_ptr<GameStatsCollector> stats = GetStatsCollector())
            stats->TraceFound();
    }
    if (mHud)
        mHud->FlyToJournal(x, y);
    AddNotebookNote(kNoteTrace, locationId, objectName, GetLocalizedString(noteTextId));
    return seconds;
}

void GamesBase::AddStoryNote(const std::string& prefix, const std::string& locationId)
{
    std::wstring text;
    // Lines are numbered from 1 and end at the first missing number: with 1, 2 and 4 present, only
    // 1 and 2 are joined. If 1 is missing, no note is added.
    for (int n = 1;; ++n) {
        std::wstring line;
        if (!LookupLocalizedString(prefix + std::to_string(n), line))
            break;
        text += line;
        text += L'\n';
    }
    if (!text.empty())
        AddNotebookNote(kNoteStory, locationId, prefix, text);
}

void GamesBase::ShowMajorHint(const boost::shared_ptr<Scene>& scene)
{
    if (!scene)
        return;
    const float displayTime = scene->GetVarFloatIn("DisplayTime", 300.0f, 0.0f, 3600.0f);
    if (mMajorHintScreen) {
        mMajorHintScreen->SetScene(scene);
        mMajorHintScreen->SetDisplayTime(displayTime);
        // The screen is shown by a command rather than inside this call, so StartMajorHintScreen
        // tests the pointer again when it runs.
        GetCommandManager().AddCommand(boost::bind(&GamesBase::StartMajorHintScreen, this), 0.0f, 0.0f);
    }
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager())
        zoom->AnimateZoomTo(0.0f, kZoomSeconds);
}

void GamesBase::StartMajorHintScreen()
{
    if (mMajorHintScreen)
        mMajorHintScreen->Show();
}

} // namespace Brio
