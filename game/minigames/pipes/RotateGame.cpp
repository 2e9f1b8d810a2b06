/*
 * Runs the pipe-turning minigame on a scene, level by level. ReadTuning checks the scene and
 * images, BuildBoard loads the level that Progress() names and hangs clips and hidden buttons on
 * the grid's cells, and HandOverHud sets up the HUD and makes the first flow check. A click turns
 * a piece and queues another check; when the oil arrives, LevelSolved raises the progress, reports
 * it and queues either the next board or the close. Delayed calls outlive a board, so mBoards
 * numbers the boards, while mPipesBlocked, mResetBlocked and mLevelSolved hold back clicks and
 * repeated endings.
 */
#include "game/minigames/pipes/RotateGame.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"

#include <algorithm>
#include <cstdio>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

namespace Brio {

const char* const TRotateGame::kClassName = "TRotateGame";
const char* const TRotateGame::kStringsFile = "properties\\localized\\Rotate.xml";
const char* const TRotateGame::kHelpFile = "properties/QuestionHints/Rotate.xml";
const char* const TRotateGame::kGroupName = "RotateGame";

namespace {

const char* const kPipes = "_root.Rotate.Pipes";
const char* const kHinges = "_root.Rotate.Hinges";
const char* const kFinalTubes = "_root.Rotate.FinalTubes";
const char* const kRequiredClips[] = {kPipes, kHinges, kFinalTubes};
const char* const kImagePipe1 = "IMAGE_ROTATE_PIPE1";
const char* const kImagePipe2 = "IMAGE_ROTATE_PIPE2";
const char* const kImageBase = "IMAGE_ROTATE_BASE";
const char* const kImageWheel = "IMAGE_ROTATE_WHEEL";
const char* const kImageHinge = "IMAGE_ROTATE_HINGE";
const char* const kRequiredImages[] = {kImagePipe1, kImagePipe2, kImageBase, kImageWheel};
const char* const kSoundReset = "SND_ROT_RESET";
const char* const kSoundTurn = "SND_ROT_TURN";
const char* const kSoundOil = "SND_ROT_OIL";
const char* const kSoundStageFinish = "SND_ROT_STAGE_FINISH";
const char* const kParticleReset = "PARTICLE_ROT_RESET";
constexpr int kHingeCount = 3;
constexpr float kWheelScale = 0.6f;
constexpr float kLastFinishSoundDelay = 0.5f;

Image* FindRotateImage(const char* id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources ? resources->GetImage(id) : nullptr;
}

// The format takes exactly one int; snprintf cuts a result longer than 95 characters instead of
// overrunning the buffer.
std::string Indexed(const char* format, int a)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string CellName(const char* prefix, int row, int column)
{
    return std::string(prefix) + "[" + std::to_string(row) + "][" + std::to_string(column) + "]";
}

// Empty for a missing clip as well as for a clip whose content is no fader, so callers need a
// single test.
boost::shared_ptr<TFaderInf> FaderOf(const ClipPtr& clip)
{
    return clip ? boost::dynamic_pointer_cast<TFaderInf>(clip->GetContent()) : boost::shared_ptr<TFaderInf>();
}

} // namespace

TRotateGame::TRotateGame(IGameApp* app, std::string sceneFile)
    : PuzzleMinigame(app,
                     [&] {
                         sPuzzleSetup setup;
                         // The base is initialised before mSceneFile, so the setup has to copy the
                         // parameter: moving it here would leave nothing for the member.
                         setup.sceneFile = sceneFile;
                         setup.stringsFile = kStringsFile;
                         setup.stringsAtConstruction = true;
                         setup.helpFile = kHelpFile;
                         setup.groupName = kGroupName;
                         // The scene file is part of the key, so two scenes played with this class
                         // keep separate progress.
                         setup.progressKey = sceneFile + kClassName;
                         // A build adds cell clips and shifts the hinges relative to where they
                         // stand, so a scene used for a second build would carry the first one's
                         // clips and offsets.
                         setup.sceneEveryBuild = true;
                         return setup;
                     }()),
      mSceneFile(std::move(sceneFile))
{
}

TRotateGame::~TRotateGame() = default;

ClipPtr TRotateGame::SceneClip(const std::string& path) const
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    return scene ? scene->GetClip(path) : ClipPtr();
}

// A clip and its image each have a visible flag and both are set, since either one could hide the
// picture. A path without a clip is passed over, which lets callers name clips a scene may not
// have.
void TRotateGame::ShowClip(const std::string& path, bool shown)
{
    if (const ClipPtr clip = SceneClip(path)) {
        clip->SetVisible(shown);
        if (const auto image = boost::dynamic_pointer_cast<TImageExRenderable>(clip->GetContent()))
            image->SetVisible(shown);
    }
}

// --- on the stack -------------------------------------------------------------------------------

void TRotateGame::OnAddedToManager(WidgetManager* manager)
{
    // Set before the base call, so that whatever starts from there already sees a first build;
    // HandOverHud clears it.
    mFirstBuild = true;
    PuzzleMinigame::OnAddedToManager(manager);
}

void TRotateGame::PlayStartSound(bool /*firstBuild*/)
{
    // Once per push, not at the builds of later levels.
    if (mFirstBuild)
        PuzzleMinigame::PlayStartSound(true);
}

// RestartLevel spawns its reset particles shortly before the queued build. Clearing is switched
// off around the base's work so that they can play on over the new board, and switched on again
// afterwards.
void TRotateGame::ClearScene()
{
    noxParticleManager* particles = GetParticleManager();
    if (particles != nullptr)
        particles->SetClearEnabled(false);
    PuzzleMinigame::ClearScene();
    if (particles != nullptr)
        particles->SetClearEnabled(true);
}

// The order is the layering: the scene, the particles over it, then the overlays. The last call
// names TakeUseGamesBase, so a Draw of PuzzleMinigame would not run.
void TRotateGame::Draw(Graphics& g)
{
    if (const boost::shared_ptr<Scene>& scene = GetMinigameScene()) {
        scene->Draw(g);
        DrawParticles(g);
        DrawOverlays(g);
    }
    TakeUseGamesBase::Draw(g);
}

// Queues a build and leaves Progress() alone: after a reset click the same level comes again,
// after LevelSolved the next one. A first start waits for the fade, later ones for
// kResetBuildDelay while a particle burst plays on each cell that has a clip.
void TRotateGame::RestartLevel(bool first)
{
    if (!mFirstBuild)
        PlaySoundNamed(kSoundReset, 0, 1.0, false, -1.0f, false);
    float delay = GetFadeTime();
    if (!first) {
        delay = kResetBuildDelay;
        for (int row = 0; row < mGrid.GetHeight(); ++row)
            for (int column = 0; column < mGrid.GetWidth(); ++column)
                if (const ClipPtr& clip = mGrid.GetCell(row, column).clip) {
                    const BrioVector2 at = clip->GetAbsolutePosition();
                    SpawnParticles(kParticleReset, at.x, at.y, true);
                }
    }
    QueueBuild(delay);
}

// --- the build ----------------------------------------------------------------------------------

bool TRotateGame::ReadTuning(const TuningVariables& /*variable*/, std::string& error)
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    // BuildBoard uses these clips and images without testing them for null, so a lack has to be
    // reported here.
    for (const char* path : kRequiredClips)
        if (!scene->GetClip(path)) {
            error = std::string("the scene lacks the clip ") + path;
            return false;
        }
    for (const char* id : kRequiredImages)
        if (FindRotateImage(id) == nullptr) {
            error = std::string("the image ") + id + " is not loaded";
            return false;
        }
    const RotateLevelReader reader(*scene, mSceneFile);
    if (mSingleLevel) {
        // BuildBoard starts a single level at progress 1, so solving it gives 2, which reaches
        // this count and makes the result FINISHED instead of STAGE.
        mLevelCount = 2;
    } else if (!reader.ReadLevelCount(mLevelCount, error)) {
        return false;
    }
    mHintDelay = reader.ReadHintDelay();
    mHintParticle = reader.ReadHintParticle();
    return true;
}

void TRotateGame::BuildBoard()
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    // Calls queued by clicks on the former board compare their number with this one and then do
    // nothing.
    ++mBoards;
    // Blocked while the board is made; outside the tutorial a command from HandOverHud opens it
    // again after kResetBlockedSeconds.
    mResetBlocked = true;
    ReportMinigameLeft(Progress());
    mLevelSolved = false;
    mFirstCellButton.reset();
    // Buttons outlive their board. All are switched off here and MakeCellClips switches on those
    // it needs, so a smaller board leaves no live button behind from a larger one.
    for (const std::shared_ptr<ButtonWidget>& button : mCellButtons)
        if (button) {
            button->SetDisabled(true);
            button->SetHitWhenHidden(false);
        }

    mResetObject = CreateActiveObject("_root", "ResetArea", "ResetAreaDef");
    if (mResetObject)
        mResetObject->SetClickHandler([this](ActiveObject&) {
            if (!mResetBlocked)
                RestartLevel(false);
        });

    // With hinges 1 and 3 already open and progress 1, the hinge left for this level is number 2.
    if (mSingleLevel) {
        Progress() = 1;
        SetHingeState(1, true);
        SetHingeState(3, true);
    }
    // The progress is the number of levels solved and so the zero-based index of the one to play.
    // Hinges count from 1: level index 1 starts with hinge 1 open and opens hinge 2.
    const int index = Progress();
    const RotateLevelReader reader(*scene, mSceneFile);
    reader.LoadLevel(index, mGrid, mHints);
    if (index > 0)
        SetHingeState(1, true);
    if (index > 1)
        SetHingeState(2, true);

    Image* base = FindRotateImage(kImageBase);
    // PlaceHinge and MakeCellClips measure in these cell sizes, so they must be set before either
    // runs.
    mBaseWidth = static_cast<int>(base->GetCelWidth());
    mBaseHeight = static_cast<int>(base->GetCelHeight());
    mPipesBlocked = false;
    // Each hinge's offset is read once: the outlet of the hinge this level opens takes it too.
    int hingeOffsets[kHingeCount + 1] = {};
    for (int hinge = 1; hinge <= kHingeCount; ++hinge)
        hingeOffsets[hinge] = PlaceHinge(hinge);

    // All outlet tubes are hidden and painted empty first, then only the one under this level's
    // hinge is shown.
    for (int k = 1; k <= kHingeCount; ++k) {
        ShowClip(Indexed("_root.Rotate.FinalTubes.Base%d", k), false);
        ShowClip(Indexed("_root.Rotate.FinalTubes.Tube%d", k), false);
        if (const auto tube = scene->GetContentAs<TImageExRenderable>(Indexed("_root.Rotate.FinalTubes.Tube%d", k)))
            tube->SetColor(kPipeEmptyColor);
    }
    ShowClip(Indexed("_root.Rotate.FinalTubes.Tube%d", index + 1), true);
    ShowClip(Indexed("_root.Rotate.FinalTubes.Base%d", index + 1), true);

    const int height = mGrid.GetHeight();
    const float boardPixels = static_cast<float>(mBaseHeight * height);
    // Fits the rows into kBoardHeight whatever their number: if that were 400, five rows of 100
    // pixels would give 0.8. A board without rows keeps scale 1 and avoids a division by zero.
    const float scale = boardPixels > 0.0f ? kBoardHeight / boardPixels : 1.0f;
    // Only three hinges have an entry in the array; a later level asks the reader directly.
    const int outletHinge =
        index + 1 <= kHingeCount ? hingeOffsets[index + 1] : reader.ReadHingePosition(index, index + 1);
    // The outlet does not hang under the three clips scaled below, so its shift is multiplied by
    // the scale here, while the hinges and tubes get theirs through their parents.
    if (const ClipPtr out = scene->GetClip("_root.Rotate.Out"))
        out->Translate(BrioVector2(static_cast<float>(mBaseWidth * outletHinge) * scale, 0.0f));

    mTutorial = !IsTutorialSeen();
    const ClipPtr pipes = scene->GetClip(kPipes);
    // The grid must already have its level and the cell sizes, as the callback computes positions
    // from both. It captures the local pipes by reference, which holds because Build calls it
    // before returning.
    mGrid.Build([this, &pipes](sPipeCell& cell, int row, int column) { MakeCellClips(cell, row, column, pipes); });

    if (boardPixels != kBoardHeight && boardPixels > 0.0f) {
        pipes->SetScale(scale);
        scene->GetClip(kHinges)->SetScale(scale);
        // Only the first factor follows the board, which keeps the tubes in line with the hinges;
        // the second stays 1.
        scene->GetClip(kFinalTubes)->SetScale(scale, 1.0f);
    }
}

void TRotateGame::MakeCellClips(sPipeCell& cell, int row, int column, const ClipPtr& pipes)
{
    const int width = mGrid.GetWidth();
    const int height = mGrid.GetHeight();
    // Centres the board on the origin of the pipes clip: four columns of 80 pixels give x0 = 240 /
    // -2 = -120, so the columns lie at -120, -40, 40 and 120.
    const float x0 = static_cast<float>(((width - 1) * mBaseWidth) / -2);
    const float y0 = static_cast<float>((mBaseHeight * (height - 1)) / -2);
    const float x = static_cast<float>(column * mBaseWidth) + x0;
    const float y = static_cast<float>(row * mBaseHeight) + y0;

    const ClipPtr base = pipes->CreateChild(boost::make_shared<TImageExRenderable>(FindRotateImage(kImageBase)),
                                            CellName("Base", row, column));
    base->SetPosition(x, y);

    // This clip has no content of its own and carries wheel and tube, so turning it turns both,
    // while the base, its sibling, stands still.
    const ClipPtr pipe = pipes->CreateChild(boost::shared_ptr<TClipContent>(), CellName("Pipe", row, column));
    pipe->SetPosition(x, y);
    const ClipPtr wheel = pipe->CreateChild(boost::shared_ptr<TClipContent>(), "wheel");
    const ClipPtr wheelImage =
        wheel->CreateChild(boost::make_shared<TImageExRenderable>(FindRotateImage(kImageWheel)), "wheelIm");
    wheelImage->SetScale(kWheelScale);
    // The images at angle zero have to show the ends Build gives: left and up for the corner, down
    // and up for the straight piece.
    const int kind = cell.piece == kPipeCorner ? kPipeCorner : kPipeStraight;
    pipe->CreateChild(boost::make_shared<TImageExRenderable>(FindRotateImage(kind == kPipeCorner ? kImagePipe1 : kImagePipe2)),
                      "tubeIm");
    // Build turns the cell at random right after this callback. Without the clip only the ends
    // would turn, and the picture would no longer match them.
    cell.clip = pipe;

    // A cell's button is made once per id and taken again by later boards.
    const std::size_t slot = static_cast<std::size_t>(CellButtonId(row, column) - kFirstCellId);
    if (slot >= mCellButtons.size())
        mCellButtons.resize(slot + 1);
    std::shared_ptr<ButtonWidget>& button = mCellButtons[slot];
    if (!button)
        button = CreateButton(nullptr, std::wstring(), FindRotateImage(kImagePipe1), CellButtonId(row, column));
    else if (button->GetManager() == nullptr && GetManager() != nullptr)
        GetManager()->AddWidget(button.get());
    if (button) {
        // The button is never drawn; it only gives the cell a click area the size of the base
        // image.
        button->SetDisabled(false);
        button->SetVisible(false);
        button->SetHitWhenHidden(true);
        button->SetBounds(0, 0, mBaseWidth, mBaseHeight);
        // Build goes row by row, so this keeps the button of row 0, column 0, which the tutorial
        // points at.
        if (!mFirstCellButton)
            mFirstCellButton = button;
        // The clip shares the button the screen keeps.
        const boost::shared_ptr<Widget> shared(button.get(), [keep = button](Widget*) {});
        // The deleter above frees nothing but holds a std::shared_ptr copy, so the button lives as
        // long as the clip or the screen still needs it.
        const ClipPtr holder =
            pipes->CreateChild(boost::make_shared<TWidgetUpdatable>(shared), CellName("Button", row, column));
        holder->SetPosition(x, y);
    }
}

// The offset counts in cell widths: -1 with a base of 80 pixels moves the hinge's clips and its
// tube 80 to the left. The move is relative, so it may be made only once per loaded scene.
int TRotateGame::PlaceHinge(int hinge)
{
    const RotateLevelReader reader(*GetMinigameScene(), mSceneFile);
    const int offset = reader.ReadHingePosition(Progress(), hinge);
    const BrioVector2 delta(static_cast<float>(mBaseWidth * offset), 0.0f);
    for (const char* format :
         {"_root.Rotate.Hinges.Hinge%d", "_root.Rotate.Hinges.RustHinge%d", "_root.Rotate.Hinges.GlowHinge%d",
          "_root.Rotate.FinalTubes.Base%d", "_root.Rotate.FinalTubes.Tube%d"})
        if (const ClipPtr clip = SceneClip(Indexed(format, hinge)))
            clip->Translate(delta);
    return offset;
}

// Opens a hinge, at once for those of earlier levels when a board is built, or with its rust and
// glow playing out when the level has just been solved. Then the glow of the next hinge starts as
// the new goal.
void TRotateGame::SetHingeState(int hinge, bool immediate)
{
    ShowClip(Indexed("_root.Rotate.Hinges.Hinge%d", hinge), true);
    if (const auto rust = FaderOf(SceneClip(Indexed("_root.Rotate.Hinges.RustHinge%d", hinge)))) {
        if (immediate)
            rust->SetRunning(false);
        else
            rust->Restart();
    }
    if (const ClipPtr clip = SceneClip(Indexed("_root.Rotate.Hinges.GlowHinge%d", hinge)))
        if (const auto glow = FaderOf(clip)) {
            if (immediate) {
                glow->SetRunning(false);
            } else {
                glow->SetLooping(false);
                // A glow that is fading in gets one more cycle and one that is fading out gets
                // none, so it runs out instead of breaking off.
                glow->SetCycles(glow->IsFadingIn() ? 1 : 0);
            }
        }
    // The last hinge has no follower to light up.
    if (hinge >= kHingeCount)
        return;
    if (const ClipPtr clip = SceneClip(Indexed("_root.Rotate.Hinges.GlowHinge%d", hinge + 1)))
        if (const auto next = FaderOf(clip)) {
            clip->SetVisible(true);
            next->Restart();
        }
}

void TRotateGame::HandOverHud(bool /*firstBuild*/)
{
    ResetOverlays();
    OnSceneReady(mFirstBuild);
    TMenuWidget* hud = GetMenuWidget();
    // Comes before the flow check, which may solve the level at once and then hides the HUD's end
    // button.
    if (hud != nullptr)
        hud->EnableMinigameExit(true);
    // The random start turns may already join start and end, and any run from the start has to be
    // painted before the first click.
    CheckFlow();
    const boost::shared_ptr<TMenuIntereface>& menu = GetHud();
    if (menu) {
        if (mFirstBuild)
            menu->SetPanelMode(0);
        // In the tutorial no countdown is hooked to the panel change; on a first build without it
        // the countdown starts from the panel's callback.
        if (mTutorial) {
            menu->ChangePanelMode(2, boost::function<void()>());
        } else if (mFirstBuild) {
            menu->ChangePanelMode(2, [this] { CountdownIfSeen(); });
        } else {
            menu->ChangePanelMode(2, boost::function<void()>());
            if (hud != nullptr)
                hud->RefreshProgress();
        }
    }
    if (!mTutorial)
        AddCommand([this] { mResetBlocked = false; }, 0.0f, kResetBlockedSeconds)->SetPersistent(false);
    // Cleared last, because the sound, the panel and the countdown above depend on it.
    mFirstBuild = false;
}

void TRotateGame::CountdownIfSeen()
{
    if (IsTutorialSeen())
        StartCountdown();
}

// --- playing ------------------------------------------------------------------------------------

void TRotateGame::ButtonPress(int id, int button, int clickCount)
{
    if (id == kCloseIdA || id == kCloseIdB) {
        DoClose();
        return;
    }
    const int cells = mGrid.GetWidth() * mGrid.GetHeight();
    // Cell ids run row by row: on a board 5 wide, kFirstCellId + 7 is row 1, column 2. An empty
    // board makes the range empty, so the division by the width is never reached.
    if (id >= kFirstCellId && id < kFirstCellId + cells) {
        OnCellClick((id - kFirstCellId) / mGrid.GetWidth(), (id - kFirstCellId) % mGrid.GetWidth());
        // The tutorial's close-up on the first cell ends with the cell's click.
        if (mTutorial && mFirstCellButton && id == mFirstCellButton->GetId() && mFirstCellButton->mExclusiveAllowed)
            EndZoomOnWidget(mFirstCellButton.get());
        return;
    }
    PuzzleMinigame::ButtonPress(id, button, clickCount);
}

void TRotateGame::OnCellClick(int row, int column)
{
    sPipeCell& cell = mGrid.GetCell(row, column);
    // Refuses a piece still in its turn, whose animation would otherwise be started twice, and the
    // whole board once the level is solved.
    if (cell.turning || mPipesBlocked)
        return;
    PlaySoundNamed(kSoundTurn, 0, 1.0, false, -1.0f, false);
    // The ends change at once but the picture needs kTurnSeconds; the turning flag keeps the oil
    // out of the piece until both agree.
    cell.Turn();
    cell.turning = true;
    if (cell.clip)
        RotateTo(cell.clip->GetTransformPtr(), kTurnDegreesPerSecond, kTurnSeconds, 0.0f, false);
    // A reset may remake the board meanwhile: the turn's end then finds another board.
    AddDelayedCall(
        [this, row, column, board = mBoards] {
            if (board == mBoards)
                mGrid.GetCell(row, column).turning = false;
        },
        kTurnSeconds)
        ->SetPersistent(false);
    // Queued after the call that clears the flag, with the same delay: if it ran first, the oil
    // would stop in front of this very piece.
    AddDelayedCall(
        [this, board = mBoards] {
            if (board == mBoards)
                CheckFlow();
        },
        kTurnSeconds)
        ->SetPersistent(false);
}

void TRotateGame::CheckFlow()
{
    if (mGrid.CheckFlow())
        LevelSolved(true);
}

void TRotateGame::LevelSolved(bool normal)
{
    // Two pieces turned shortly after each other queue two checks, and both may find the oil
    // arrived; only the first may count the level.
    if (mLevelSolved)
        return;
    ++Progress();
    mLevelSolved = true;
    // With three levels, solving the first gives 1 and a STAGE result; solving the third gives 3,
    // which ends the game.
    mAllDone = Progress() >= mLevelCount;
    if (!mAllDone)
        SendResult(sMinigameResult::STAGE, Progress());
    else
        SendResult(normal ? sMinigameResult::FINISHED : sMinigameResult::SKIPPED, Progress());
    if (mResetObject)
        mResetObject->mSetActive(false);
    float delay = 0.0f;
    if (normal) {
        ShowLevelSolved();
        delay = kSolvedSeconds;
    }
    if (TMenuWidget* hud = GetMenuWidget())
        hud->HideMinigameEndButton();
    // The choice is made now and not inside the command, because SkipMinigame clears mAllDone
    // straight after this call. A skip has delay 0, a solved level leaves kSolvedSeconds for the
    // oil to be seen.
    if (!mAllDone && !mSingleLevel) {
        AddCommand([this] { RestartLevel(false); }, 0.0f, delay)->SetPersistent(false);
    } else {
        AddCommand([this] { DoClose(); }, 0.0f, delay)->SetPersistent(false);
    }
}

void TRotateGame::ShowLevelSolved()
{
    // LevelSolved has already raised the progress, so this is the one-based number of the hinge
    // and tube just reached: 1 after level index 0.
    const int solved = Progress();
    if (mAllDone)
        PlaySoundNamedLater(kLastFinishSoundDelay, kFinishSound, 0, 1.0, false, -1.0f, false);
    else
        PlaySoundNamed(kSoundStageFinish, 0, 1.0, false, -1.0f, false);
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    if (const auto tube = scene->GetContentAs<TImageExRenderable>(Indexed("_root.Rotate.FinalTubes.Tube%d", solved)))
        tube->SetColor(kPipeOilColor);
    AddCommand([this, solved] { SetHingeState(solved, false); }, 0.0f, kHingeOpensAfter)->SetPersistent(false);

    // Captures only this and takes the path as an argument, so the command below can keep a copy
    // after this method has returned.
    const auto restart = [this](const char* path) {
        ShowClip(path, true);
        if (const auto anim = GetMinigameScene()->GetContentAs<TImageExRenderable>(path))
            anim->Play();
    };
    AddCommand([restart] { restart("_root.Rotate.Out.OilAnim"); }, 0.0f, kOutletAfter)->SetPersistent(false);
    // When the outlet's animation has run for kOilAnimSeconds, the still oil image takes its
    // place; the spout below changes over in the same way without the kOutletAfter wait.
    AddCommand(
        [this] {
            ShowClip("_root.Rotate.Out.OilAnim", false);
            ShowClip("_root.Rotate.Out.Oil", true);
        },
        0.0f, kOutletAfter + kOilAnimSeconds)
        ->SetPersistent(false);
    // The pieces stay blocked until the next BuildBoard, so the solved run cannot be broken while
    // the oil plays.
    mPipesBlocked = true;
    mResetBlocked = true;

    PlaySoundNamed(kSoundOil, 0, 1.0, false, kSolvedSeconds, false);
    ShowClip("_root.Rotate.Spout", false);
    restart("_root.Rotate.OilAnim");
    AddCommand(
        [this] {
            ShowClip("_root.Rotate.Spout", true);
            ShowClip("_root.Rotate.OilAnim", false);
            ShowClip("_root.Rotate.Oil", true);
        },
        0.0f, kOilAnimSeconds)
        ->SetPersistent(false);
}

bool TRotateGame::RequestHint()
{
    ShowHint();
    int k = 1;
    // Hint k appears after k times mHintDelay: with 0.5 the first three come at 0.5, 1.0 and 1.5
    // seconds. The first gap in the numbers or place off the board ends the row.
    for (const auto& [number, place] : mHints) {
        // The reader accepts only numbers 1 .. N without a gap.
        if (number != k || !mGrid.IsInside(place.row, place.column))
            break;
        if (const ClipPtr& clip = mGrid.GetCell(place.row, place.column).clip) {
            const BrioVector2 at = clip->GetAbsolutePosition();
            SpawnParticlesDelayed(mHintParticle, at.x, at.y, static_cast<float>(k) * mHintDelay, true);
        }
        // Counted for a cell without a clip too, so the later hints keep their numbers and times.
        ++k;
    }
    return true;
}

void TRotateGame::SkipMinigame()
{
    // A solved level has its result sent and its follow-up queued already.
    if (mLevelSolved)
        return;
    // The skip ends the game as its last level does: the location hears the level count and
    // the profile keeps it. One more would count a level the game does
    // not have, and that figure would stay in the profile and in the saves of the locations
    // that keep it.
    Progress() = mLevelCount - 1;
    LevelSolved(false);
    // LevelSolved has by now used the flag to send SKIPPED and to queue the close.
    mAllDone = false;
}

void TRotateGame::ReportOutcome()
{
    if (!IsMinigameLeft())
        PuzzleMinigame::ReportOutcome();
}

// --- the tutorial -------------------------------------------------------------------------------

void TRotateGame::StartTutorial()
{
    AddCommand([this] { TutorialStep(1); }, 0.0f, kTutorialDelay)->SetPersistent(false);
}

// Null when there is no HUD or it is no TMenuWidget; TutorialStep then goes on without the
// close-up.
Widget* TRotateGame::HudHintButton() const
{
    const TMenuWidget* hud = dynamic_cast<const TMenuWidget*>(GetHud().get());
    return hud != nullptr ? hud->GetHintButton().get() : nullptr;
}

// Each step hands the next one on as a callback or a delayed command, so the chain moves by the
// player's clicks and short waits. A number without a case of its own, as 9 is, ends the tutorial.
void TRotateGame::TutorialStep(int step)
{
    switch (step) {
    case 1:
        ShowTutorialPanel("ROTATE_HINT_1", [this] { TutorialStep(2); }, true, true);
        break;
    case 2:
        // This text has an empty callback: the way on is the close-up below, which ButtonPress
        // ends at the click on the cell.
        ShowTutorialMessage("ROTATE_HINT_2", boost::function<void()>(), false);
        ZoomOnWidget(mFirstCellButton.get(), [this] { TutorialStep(3); }, 0, 1.0f);
        break;
    case 3:
        CloseMessage();
        ResetOverlays();
        AddCommand([this] { TutorialStep(4); }, 0.0f, 0.5f)->SetPersistent(false);
        break;
    case 4: {
        float x = 0.0f;
        float y = 0.0f;
        // Without a reset button the corner stays (0, 0) and the text appears at (100, 30).
        if (mResetObject && mResetObject->GetButton()) {
            const Point at = mResetObject->GetButton()->GetAbsPos();
            x = static_cast<float>(at.mX);
            y = static_cast<float>(at.mY);
        }
        ShowTutorialMessageAt("ROTATE_HINT_3", x + 100.0f, y + 30.0f, [this] { TutorialStep(5); }, true, true);
        // A reset click during this text would rebuild the board in the middle of the tutorial.
        mResetBlocked = true;
        break;
    }
    case 5:
        // ButtonPress tests this flag, so later clicks on the first cell no longer end a close-up.
        if (mFirstCellButton)
            mFirstCellButton->mExclusiveAllowed = false;
        CloseMessage();
        AddCommand([this] { TutorialStep(6); }, 0.0f, 0.1f)->SetPersistent(false);
        break;
    case 6: {
        BrioVector2 at(400.0f, 400.0f);
        if (const ClipPtr glow = SceneClip("_root.Rotate.Hinges.GlowHinge2"))
            at = glow->GetAbsolutePosition();
        ShowTutorialMessageAt("ROTATE_HINT_4", at.x, at.y, [this] { TutorialStep(7); }, true, true);
        break;
    }
    case 7: {
        // The HUD is no widget of its own: the close-up goes to its hint button, which the text
        // speaks of; only the text's close goes on.
        if (Widget* hint = HudHintButton()) {
            ZoomOnWidget(hint, boost::function<void()>(), 0, 1.0f);
            hint->mExclusiveAllowed = false;
        }
        ShowTutorialMessage("ROTATE_HINT_6", [this] { TutorialStep(8); }, true);
        break;
    }
    case 8: {
        // Must name the widget that step 7 zoomed on, hence the same test for the hint button.
        EndZoomOnWidget(HudHintButton() != nullptr ? HudHintButton() : mFirstCellButton.get());
        // The middle of the screen, 60 pixels above its lower edge; the fallbacks are those values
        // for 1024 x 768.
        const float width = gApp != nullptr ? static_cast<float>(gApp->GetWidth() / 2) : 512.0f;
        const float height = gApp != nullptr ? static_cast<float>(gApp->GetHeight() - 60) : 708.0f;
        ZoomToPoint(width, height);
        ShowTutorialMessage("ROTATE_HINT_7", [this] { TutorialStep(9); }, true);
        break;
    }
    default:
        EndZoomOnWidget(mFirstCellButton.get());
        // From here on ButtonPress treats the first cell like any other.
        mTutorial = false;
        EndTutorial();
        break;
    }
}

} // namespace Brio
