/*
 * Runs the labyrinth level as a minigame screen. BuildBoard creates the level and hands it
 * pictures, callbacks and the screen itself for sounds, particles and zoom; after that UpdateTime
 * feeds it the cursor and the time, and MouseUp passes clicks on. The level reports back through
 * the callbacks: a win closes the screen, too few keys brings a message, and a finished reset
 * makes the start button live again. mInputBlocked is shared by the tutorial, skipping and the
 * click handling, and while it is set the maze takes no clicks. GetSolution works out the clicks
 * that lay a route from start to goal.
 */
#include "game/minigames/labyrinth/Labirynth.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/input/ZoomManager.h"
#include "framework/resources/ResourceImage.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/labyrinth/LabPathSearch.h"

#include <cmath>
#include <cstdio>

namespace Brio {

const char* const TLabirynth::kDefaultLevel = "properties\\MinigameInstances\\Labirynth\\1.bin";
const char* const TLabirynth::kSceneFile = "properties\\SceneLabirynth.xml";

namespace {

// The level starts its loops under these same two names and StopLoops ends them by name. A name
// changed on one side only would leave a loop sounding.
const char* const kMovingSound = "SOUND_LAB_MOVING";
const char* const kResetSound = "SOUND_LAB_RESET";
const char* const kArrowEffect = "PARTICLE_LAB_ARROW";
const char* const kPointerName = "ArrowTutorialPoint";
constexpr float kFirstTutorialDelay = 0.1f;
constexpr float kMessageFade = 0.2f;
constexpr float kZoomBackSeconds = 0.5f;

sPuzzleSetup LabyrinthSetup()
{
    sPuzzleSetup setup;
    setup.sceneFile = TLabirynth::kSceneFile;
    setup.stringsFile = "properties\\localized\\Labirynth.xml";
    setup.helpFile = "properties/QuestionHints/Labirynth.xml";
    setup.groupName = "Labirynth";
    setup.exitButton = false;
    return setup;
}

} // namespace

TLabirynth::TLabirynth(IGameApp* app) : PuzzleMinigame(app, LabyrinthSetup()) {}

TLabirynth::~TLabirynth() = default;

void TLabirynth::OnAddedToManager(WidgetManager* manager)
{
    // Set before the base class takes over, so that a board built from within that call already
    // counts as the first. HandOverHud clears it.
    mFirstBuild = true;
    PuzzleMinigame::OnAddedToManager(manager);
}

void TLabirynth::OnRemovedFromManager(WidgetManager* manager)
{
    // The loops do not end by themselves, and a character may be walking when the screen goes.
    StopLoops();
    PuzzleMinigame::OnRemovedFromManager(manager);
}

void TLabirynth::StopLoops()
{
    StopSoundsNamed(kMovingSound, false);
    StopSoundsNamed(kResetSound, false);
}

// --- the build ----------------------------------------------------------------------------------

void TLabirynth::BuildBoard()
{
    // The board can be replaced in the middle of a run; the old level's loops must not sound on
    // over the new one, and its outcome and tutorial flags must not carry over.
    StopLoops();
    ReportMinigameLeft();
    mSolved = false;
    mSkipped = false;
    mInputBlocked = false;
    mTutorialStep = 0;

    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    mLevel = boost::make_shared<cLabLevel>();
    // The screen fills two roles here: the level asks one for sounds and zoom and the other for
    // particles.
    mLevel->SetOwner(this, this);
    scene->ReplaceClipContent("_root.Lab", mLevel, "Lab", true);

    mTutorialPointer = CreateActiveObject("_root", kPointerName, "ArrowTutorialPointDef");
    SetPointerActive(false);

    // A picture that is not found is simply not set; the level then draws without it.
    if (Image* tileset = FindResourceImage("IMAGE_LAB_TILESET"))
        mLevel->SetTileset(tileset);
    if (Image* character = FindResourceImage("IMAGE_LAB_CHAR"))
        mLevel->SetCharacterPicture(std::make_shared<TImageExRenderable>(character));
    // Held only: not drawn, so its sparks never glow in the screen's corner.
    mLevel->HoldEffect(SpawnParticles(kArrowEffect, 0.0f, 0.0f, false));
    // The not-enough-keys and success callbacks each serve once. OnResetDone below sets the first
    // one again for the next run.
    mLevel->SetCallbacks([this] { OnLevelEnd(false); }, [this] { OnLevelEnd(true); }, [this] { OnResetDone(); });
    mLevel->SetPictures(scene->GetClip("_root.FancyKey"), scene->GetClip("_root.FancyArrow"));
    if (const ClipPtr shift = scene->GetClip("_root.PlayerShift"))
        mLevel->SetCharacterOffset(shift->GetPosition().x, shift->GetPosition().y);
    // The result is looked at only after the start button exists, since a failed load has to
    // switch that button off.
    const bool loaded = mLevel->LoadFromFile(mLevelPath);

    mStartButton = CreateSceneButton("StartButton", "StartBtnDef");
    mStartButton->SetOnClick([this] { Start(); });
    // This setting doubles as the mark that a run may be started: Start clears it, OnResetDone
    // sets it and IsReadyForMove reads it.
    mStartButton->SetHitWhenHidden(true);

    if (!loaded) {
        // The default level cannot be solved: the player is told and may skip at once.
        const std::string text = std::string(GetClassName()) + ": the level " + mLevelPath +
                                 " does not read; the maze can only be skipped";
        if (gApp != nullptr)
            gApp->ShowMessage(text);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
        mStartButton->SetHitWhenHidden(false);
        if (TMenuWidget* hud = GetMenuWidget())
            hud->ShowMinigameEndButton();
    }
}

void TLabirynth::HandOverHud(bool /*firstBuild*/)
{
    // The member decides and not the parameter, which is ignored. It is cleared at once, so a
    // rebuilt board is not taken for the first.
    const bool firstBuild = mFirstBuild;
    mFirstBuild = false;
    if (mHud) {
        // The first build starts the panel in mode 0 and changes it to 2 below; a rebuild begins
        // in mode 2. StartCountdown is passed along only on a first build with the tutorial
        // already seen.
        mHud->SetPanelMode(firstBuild ? 0 : 2);
        if (!IsTutorialSeen())
            mHud->ChangePanelMode(2, boost::function<void()>());
        else if (firstBuild)
            mHud->ChangePanelMode(2, [this] { StartCountdown(); });
    }
    if (TMenuWidget* hud = GetMenuWidget())
        hud->EnableMinigameExit(false);
    OnSceneReady(false);
}

// --- play ---------------------------------------------------------------------------------------

void TLabirynth::UpdateTime(float dt)
{
    PuzzleMinigame::UpdateTime(dt);
    // During a pause the base class still gets its time, but the level stands still, character,
    // hint runner and reset timer included.
    if (!mLevel || IsPaused())
        return;
    const BrioVector2 cursor = GetCursorPosition();
    // Set every frame and not only when the mouse moves, because the level's origin can shift
    // under a resting cursor.
    mLevel->SetHover(cursor.x, cursor.y);
    mLevel->UpdateLevel(dt);
}

void TLabirynth::MouseUp(int x, int y)
{
    if (!mInputBlocked && mLevel) {
        // The point is the cursor's in game coordinates (the screen stands at the origin): the
        // zoom manager mapped the window's point before it reached the screen.
        mLevel->SetHover(static_cast<float>(x), static_cast<float>(y));
        // Uses the half-cell set just above, so the click lands where the button was released and
        // not where the last update saw the cursor.
        mLevel->OnClick();
    }
    PuzzleMinigame::MouseUp(x, y);
}

void TLabirynth::Start()
{
    // Refuses a second start: the level stops accepting clicks with its own Start and accepts them
    // again only after the walk back.
    if (!mLevel || mInputBlocked || !mLevel->IsAcceptingClicks())
        return;
    mLevel->Start();
    if (mStartButton)
        mStartButton->SetHitWhenHidden(false);
}

void TLabirynth::OnLevelEnd(bool enoughKeys)
{
    if (enoughKeys) {
        // Keeps the closing from being asked for twice.
        if (!mSolved) {
            mSolved = true;
            DoClose();
        }
        PlaySoundNamed(kFinishSound, 0, 1.0, false, -1.0f, false);
        return;
    }
    // Nothing is reset here; the level starts the walk back itself as soon as this callback
    // returns.
    ShowMessageAutoTime("LABIRYNTH_NOT_ENOUGH_KEYS", kMessageFade);
    mFireParticle("_root.FancyKey.Sparkle");
}

void TLabirynth::OnResetDone()
{
    // After a skip the screen is closing, so a reset that ends late must not bring the button
    // back.
    if (mStartButton && !mSkipped)
        mStartButton->SetHitWhenHidden(true);
    // The level cleared this callback when it used it. Without setting it again, a second run with
    // too few keys would end without a message.
    if (mLevel)
        mLevel->SetNotEnoughKeysCallback([this] { OnLevelEnd(false); });
}

bool TLabirynth::RequestHint()
{
    // The level draws the runner's sparks at their depth in the maze; the screen only steps them.
    if (mLevel)
        mLevel->ShowHint(SpawnParticles(kArrowEffect, 0.0f, 0.0f, false));
    return true;
}

void TLabirynth::SkipMinigame()
{
    // A character left walking could still enter the goal and report a win while the screen
    // closes.
    if (mLevel)
        mLevel->GetCharacter().Halt();
    // ReportOutcome reads these two flags, so they have to be settled before the close is
    // requested.
    mSolved = false;
    mSkipped = true;
    mInputBlocked = true;
    DoClose();
}

void TLabirynth::ReportOutcome()
{
    PuzzleMinigame::ReportOutcome();
    IGameApp* app = GetGameApp();
    // Leaving without solving or skipping pushes no further screen.
    if (mNextScreen && (mSolved || mSkipped) && app != nullptr)
        app->PushScreen(mNextScreen, false);
}

// --- what the level asks of the screen ----------------------------------------------------------

std::shared_ptr<noxParticleSystem> TLabirynth::SpawnParticlesAt(float x, float y, const std::string& name)
{
    return SpawnParticles(name, x, y, true);
}

void TLabirynth::PlayLabSound(const std::string& id)
{
    PlaySoundNamed(id, 0, 1.0, false, -1.0f, false);
}

void TLabirynth::StartLabLoop(const std::string& id)
{
    PlaySoundNamed(id, 0, 1.0, true, -1.0f, false);
}

void TLabirynth::StopLabLoop(const std::string& id)
{
    StopSoundsNamed(id, false);
}

void TLabirynth::ZoomBackOut()
{
    if (const std::shared_ptr<IZoomManager> zoom = System::GetZoomManager())
        zoom->AnimateZoomTo(0.0f, kZoomBackSeconds);
}

// --- the tutorial -------------------------------------------------------------------------------

void TLabirynth::StartTutorial()
{
    if (TMenuWidget* hud = GetMenuWidget())
        hud->SetMainButtonsEnabled(true);
    AddCommand([this] { TutorialStep(1); }, 0.0f, kFirstTutorialDelay)->SetPersistent(false);
}

bool TLabirynth::OnObjectClicked(ActiveObject* object)
{
    // Only step 3 uses the pointer as a button. The click is used up here; in other steps it goes
    // to the base class like a click on any object.
    if (mTutorialStep == 3 && object != nullptr && object == mTutorialPointer.get()) {
        EndZoomOnWidget(object->GetButton().get());
        return true;
    }
    return PuzzleMinigame::OnObjectClicked(object);
}

void TLabirynth::SetPointerActive(bool active)
{
    if (!mTutorialPointer)
        return;
    // The object and its clip are switched together, since switching the object off alone would
    // leave the glow visible.
    mTutorialPointer->mSetActive(active);
    // Its glow shows only while the tutorial points at it.
    if (const ClipPtr clip = GetMinigameScene()->GetClip(std::string("_root.") + kPointerName))
        clip->SetVisible(active);
}

bool TLabirynth::IsPointerShown() const
{
    const ClipPtr clip = GetMinigameScene()->GetClip(std::string("_root.") + kPointerName);
    return clip && clip->IsVisible();
}

// Runs one step of a chain in which each step hands the next one on as a callback: 1 panel, 2
// first key, 3 pointer, 4 arrow and start button, 5 the end. The guard below is needed because
// such a callback can arrive after closing was requested.
void TLabirynth::TutorialStep(int step)
{
    if (IsCloseRequested() || !mLevel)
        return;
    mTutorialStep = step;
    Widget* pointerButton = mTutorialPointer ? mTutorialPointer->GetButton().get() : nullptr;
    switch (step) {
    case 1:
        // Holds until the last step, apart from the one click that step 4 makes itself.
        mInputBlocked = true;
        ShowTutorialPanel("LABIRYNTH_HINT_1", [this] { TutorialStep(2); }, true, true);
        break;
    case 2: {
        float x = 0.0f;
        float y = 0.0f;
        mLevel->FirstKeyPosition(x, y);
        ZoomToPoint(x, y);
        ShowTutorialMessage("LABIRYNTH_HINT_2", [this] { TutorialStep(3); }, true);
        break;
    }
    case 3:
        SetPointerActive(true);
        ShowTutorialMessage("LABIRYNTH_HINT_3", boost::function<void()>(), false);
        // Without a pointer there is nothing to zoom on or click, so the chain goes on directly
        // and does not get stuck here.
        if (pointerButton != nullptr)
            ZoomOnWidget(pointerButton, [this] { TutorialStep(4); }, 0, 1.0f);
        else
            TutorialStep(4);
        break;
    case 4: {
        CloseMessage();
        if (pointerButton != nullptr)
            EndZoomOnWidget(pointerButton);
        if (mTutorialPointer) {
            SetPointerActive(false);
            // The arrow goes where the pointer shows, as if the player clicked there.
            mInputBlocked = false;
            const BrioVector2 point = mTutorialPointer->GetPosition();
            // Rounded to the nearest pixel, where a cast would cut off: 299.6 becomes 300 and not
            // 299.
            const int x = static_cast<int>(std::lround(point.x));
            const int y = static_cast<int>(std::lround(point.y));
            MouseDown(x, y, 0, 1);
            // Goes through the same handler as a real click, which ignores it while input is
            // blocked; hence the flag is dropped before and set again after.
            MouseUp(x, y);
        }
        mInputBlocked = true;
        if (mStartButton)
            ZoomOnWidget(mStartButton.get(), boost::function<void()>(), 0, 1.0f);
        ShowTutorialPanel("LABIRYNTH_HINT_4", [this] { TutorialStep(5); }, true, true);
        break;
    }
    default:
        if (mStartButton)
            EndZoomOnWidget(mStartButton.get());
        // Back to 0, the value IsReadyForMove takes to mean that no tutorial is running.
        mTutorialStep = 0;
        EndTutorial();
        if (TMenuWidget* hud = GetMenuWidget())
            hud->SetMainButtonsEnabled(false);
        mInputBlocked = false;
        break;
    }
}

// --- the scripted player's solution -------------------------------------------------------------

std::vector<sMinigameMove> TLabirynth::GetSolution() const
{
    // Plans without touching the board: an arrow is needed at each corner of the route, and a
    // press on the start button comes last, because clicks are refused once the character walks.
    // With no route the list stays empty.
    std::vector<sMinigameMove> moves;
    if (!mLevel || IsCloseRequested())
        return moves;
    const cLabLevel& level = *mLevel;
    const std::shared_ptr<cFinalPath> route = level.FindPathFrom(level.GetStartColumn(), level.GetStartRow(),
                                                                 level.GetGoalColumn(), level.GetGoalRow());
    if (!route || route->GetCount() < 2)
        return moves;
    const auto cellOf = [&](int k) {
        const cFinalPath::Point& p = route->GetPoint(k);
        return std::make_pair(p.x / cLabPathSearch::kUnit, p.y / cLabPathSearch::kUnit);
    };
    // The start and the goal need no arrow. A route of 5 points gives arrows at points 1, 2 and 3.
    for (int k = 1; k + 1 < route->GetCount(); ++k) {
        const std::pair<int, int> cell = cellOf(k);
        const std::pair<int, int> next = cellOf(k + 1);
        const int column = cell.first, row = cell.second;
        const int nextColumn = next.first, nextRow = next.second;
        // Two neighbouring corners lie on one row or one column, so a single comparison settles
        // the direction; 3 is what remains.
        const int wanted = nextRow < row ? 0 : nextColumn > column ? 1 : nextRow > row ? 2 : 3;
        const auto freeAhead = [&](int direction) {
            return level.IsFree(column + cLabDirection::kColumn[direction], row + cLabDirection::kRow[direction]);
        };
        // The arrow's direction after each click: laid in its first free one, then turned.
        int clicks = 0;
        // -1 stands for no arrow yet. An arrow already lying there only needs the turns that are
        // still missing.
        int direction = -1;
        if (const std::shared_ptr<cLabArrow>& arrow = level.ArrowAt(column, row))
            direction = arrow->direction;
        // Five clicks are enough: one lays the arrow and at most four turn it. With only 1 and 2
        // free and 1 wanted, the first click lays it at 2 and the second turns it past 3 and 0 to
        // 1, so two clicks are needed.
        while (direction != wanted && clicks < 5) {
            if (direction < 0) {
                direction = 2;
                // The same order as in cLabLevel::OnClick; if the two differ, the number of clicks
                // comes out wrong.
                for (const int d : {2, 3, 0, 1})
                    if (freeAhead(d)) {
                        direction = d;
                        break;
                    }
            } else {
                for (int turns = 0; turns < 4; ++turns) {
                    direction = (direction + 1) % 4;
                    if (freeAhead(direction))
                        break;
                }
            }
            ++clicks;
        }
        sMinigameMove move;
        level.HalfCellCentre(column, row, move.at.x, move.at.y);
        for (int i = 0; i < clicks; ++i)
            moves.push_back(move);
    }
    sMinigameMove start;
    start.at.name = "_root.StartButton";
    moves.push_back(start);
    return moves;
}

// All of these must hold before a scripted move is made. The start button's setting is off during
// a run and after a failed load, so no move is tried then.
bool TLabirynth::IsReadyForMove() const
{
    return mLevel && IsSceneReady() && !IsCloseRequested() && !mInputBlocked && mLevel->IsAcceptingClicks() &&
           mStartButton && mStartButton->GetHitWhenHidden() && mTutorialStep == 0;
}

} // namespace Brio
