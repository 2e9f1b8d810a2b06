/*
 * Shows the trap board and plays it: keys and arrow buttons become moves of the TrapBoard, whose
 * callbacks come back here as animations, sounds and timed commands. Start empties the old state
 * and queues SetUpScene, which loads the scene and the stage; a won stage leads through
 * StageFinished and NewBoard to SetUpScene again, and the last one closes the screen. The rules
 * change at once while the pictures follow, so a piece's clip is renamed to its new cell as soon
 * as it moves. The moving, shaking and set-up flags hold back input meanwhile. Flames run parallel
 * to the emitters by index, and figure moves keep the hint list in step.
 */
#include "game/minigames/trap/TrapMiniGame.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/files/PakInterface.h"
#include "framework/files/ReadStream.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/common/MinigameRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

const char* const TrapMiniGame::kSceneFile = "properties\\SceneTrap.xml";
const char* const TrapMiniGame::kStringsFile = "properties\\localized\\Trap.xml";
const char* const TrapMiniGame::kGroupName = "TrapMiniGame";
const char* const TrapMiniGame::kClassName = "TrapMiniGame";
const char* const TrapMiniGame::kHelpFile1 = "properties/QuestionHints/Trap1.xml";
const char* const TrapMiniGame::kHelpFile2 = "properties/QuestionHints/Trap2.xml";

namespace {

namespace Kind = TrapPieceKind;

const char* const kMenuClip = "_root.Menu";
const char* const kTrembleClip = "_root.tremble";
const char* const kBoardClip = "_root.tremble.BoardBlocks";
const char* const kEffectsClip = "_root.tremble.BoardEffects";
const char* const kLeverClip = "_root.tremble.Lever";
const char* const kArrowsClip = "_root.Arrows";
const char* const kBlockRed = "IMAGE_MINIGAME_TRAP_BLOCK_RED";
const char* const kBlockWhite = "IMAGE_MINIGAME_TRAP_BLOCK_WHITE";
const char* const kEndRed = "IMAGE_MINIGAME_TRAP_END_RED";
const char* const kEndWhite = "IMAGE_MINIGAME_TRAP_END_WHITE";
const char* const kStepAnim = "IMAGE_MINIGAME_TRAP_STEP_ANIM";
const char* const kPushAnim = "IMAGE_MINIGAME_TRAP_PUSH_ANIM";
const char* const kArrowGlow = "IMAGE_MINIGAME_TRAP_ARROW_GLOW";
const char* const kHandImage = "IMAGE_MINIGAME_TRAP_HAND";
const char* const kBoltImage = "IMAGE_MINIGAME_TRAP_BOLT_1";
const char* const kTutorialSeen = "TrapMiniGame";
constexpr float kMessageFade = 0.2f;
constexpr float kSkipSeconds = 6.0f;
// As long as TrapBoard::kMoveTime, so a piece arrives as the moving flag runs out.
constexpr float kPieceMoveTime = 0.5f;
// Counted from take-off. The flight itself takes at most a second, because a ball crosses the
// whole board in one.
constexpr float kFireballFollowUp = 1.0f;
// After the follow-up, the fireball's particles leave the manager; later still its clip goes.
constexpr float kFireballRelease = 0.5f;
// Also counted from take-off: the particles are released after 1.0 + 0.5 = 1.5 seconds, so the
// clip outlives them.
constexpr float kFireballClipTime = 2.0f;
// A destroyed piece stays at full alpha, then fades out.
constexpr float kDestroyedStay = 0.5f;
constexpr float kDestroyedFade = 1.0f;
// The spoiled piece's hand: alpha up to full and down to 0, a second each.
constexpr float kHandBlink = 1.0f;
constexpr int kArrowWidth = 60;
constexpr int kArrowHeight = 64;
// Each arrow's turn, arrows 1 to 4 (Up, Down, Left, Right).
constexpr float kArrowDegrees[] = {0.0f, 180.0f, 90.0f, -90.0f};
// How far the statue's mouth lies from its cell centre, in picture pixels.
constexpr float kMouthOffset = 144.0f / 2.5f;

Image* FindImage(const std::string& id)
{
    // Null when there is no resource manager or the id is unknown; callers test for it and do
    // without the picture.
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources && resources->HasImage(id) ? resources->GetImage(id) : nullptr;
}

bool DataFileExists(const std::string& path)
{
    return OpenDataStream(path) != nullptr;
}

// A std-owned widget for a clip content that keeps boost pointers.
boost::shared_ptr<Widget> TrapButtonAsWidget(const std::shared_ptr<ButtonWidget>& button)
{
    // The deleter destroys nothing. It holds a copy of the std pointer, so the button lives at
    // least as long as the clip content that shows it.
    return boost::shared_ptr<Widget>(button.get(), [keep = button](Widget*) {});
}

BrioVector2 DirectionVector(TrapDirection direction)
{
    switch (direction) {
    // y grows downwards, so Up is negative.
    case TrapDirection::Up: return BrioVector2(0.0f, -1.0f);
    case TrapDirection::Down: return BrioVector2(0.0f, 1.0f);
    case TrapDirection::Left: return BrioVector2(-1.0f, 0.0f);
    case TrapDirection::Right: return BrioVector2(1.0f, 0.0f);
    case TrapDirection::None: break;
    }
    return BrioVector2(0.0f, 0.0f);
}

// The statue's picture faces Left when unturned, so Left needs no rotation, and a statue without a
// direction is drawn the same way.
float StatueDegrees(TrapDirection direction)
{
    switch (direction) {
    case TrapDirection::Up: return 270.0f;
    case TrapDirection::Down: return 90.0f;
    case TrapDirection::Right: return 180.0f;
    case TrapDirection::Left:
    case TrapDirection::None: break;
    }
    return 0.0f;
}

// Null for an empty cell and for the character, which has its own animated picture.
const char* FigureImage(int kind)
{
    switch (kind) {
    case Kind::Crystals: return "IMAGE_MINIGAME_TRAP_STATUE_5";
    case Kind::FigureFire: return "IMAGE_MINIGAME_TRAP_STATUE_4";
    case Kind::FigureSmall: return "IMAGE_MINIGAME_TRAP_STATUE_1";
    case Kind::Obstacle: return "IMAGE_MINIGAME_TRAP_STATUE_3";
    case Kind::FigureWithRock: return "IMAGE_MINIGAME_TRAP_STATUE_2";
    default: return nullptr;
    }
}

// The hint's float coordinates are cut to whole cells, so that they can be compared with the cells
// of a move.
TrapCell CellOf(const TrapHint& hint, bool destination)
{
    return destination ? TrapCell{static_cast<int>(hint.destinationColumn), static_cast<int>(hint.destinationRow)}
                       : TrapCell{static_cast<int>(hint.sourceColumn), static_cast<int>(hint.sourceRow)};
}

// The alternatives start from the same figure, so their source has to move with the hint's;
// otherwise AdvanceHints would no longer match them.
void SetSource(TrapHint& hint, TrapCell cell)
{
    hint.sourceColumn = static_cast<float>(cell.column);
    hint.sourceRow = static_cast<float>(cell.row);
    for (TrapHint& alternative : hint.alternatives) {
        alternative.sourceColumn = hint.sourceColumn;
        alternative.sourceRow = hint.sourceRow;
    }
}

// The reverse of a move: for a figure that went from (2,5) to (3,5) the hint leads from (3,5) back
// to (2,5).
TrapHint MoveBackHint(TrapCell from, TrapCell to)
{
    TrapHint hint;
    hint.sourceColumn = static_cast<float>(to.column);
    hint.sourceRow = static_cast<float>(to.row);
    hint.destinationColumn = static_cast<float>(from.column);
    hint.destinationRow = static_cast<float>(from.row);
    return hint;
}

} // namespace

// --- geometry and turns ----------------------------------------------------------------------

TrapTurn TrapCharacterTurn(TrapDirection facing, TrapDirection move, bool positiveHalfTurn)
{
    // No turn is needed, and for None the old facing is kept, so the next real move still turns
    // from the right direction.
    if (move == TrapDirection::None || facing == move)
        return TrapTurn{0.0f, facing};
    // A half turn ends the same either way round, so the caller picks the side.
    if (move == OppositeDirection(facing))
        return TrapTurn{positiveHalfTurn ? 180.0f : -180.0f, move};
    // A quarter turn: counter-clockwise (+90) from Up to Left, Left to Down, Down to Right,
    // Right to Up.
    const bool counterClockwise = (facing == TrapDirection::Up && move == TrapDirection::Left) ||
                                  (facing == TrapDirection::Left && move == TrapDirection::Down) ||
                                  (facing == TrapDirection::Down && move == TrapDirection::Right) ||
                                  (facing == TrapDirection::Right && move == TrapDirection::Up);
    // Neither the same nor the opposite direction is left here, so what is not counter-clockwise
    // is a clockwise quarter, such as Up to Right.
    return TrapTurn{counterClockwise ? 90.0f : -90.0f, move};
}

// Measured from the middle of the board. With a side of 600 and 6 cells of 100, column 0 lies at
// 50 - 300 = -250 and column 5 at 250.
BrioVector2 TrapGeometry::CellCentre(int column, int row) const
{
    return BrioVector2(cell * static_cast<float>(column) + cell / 2.0f - boardSize / 2.0f,
                       cell * static_cast<float>(row) + cell / 2.0f - boardSize / 2.0f);
}

// Bad input gives a usable result instead of NaN or a division by zero: a cell of 0 and a scale of
// 1. A side of 600 with 6 cells and a block 200 wide gives a cell of 100 and a scale of 0.5.
TrapGeometry ComputeTrapGeometry(float boardSize, int size, float blockWidth)
{
    TrapGeometry geometry;
    geometry.boardSize = std::isfinite(boardSize) && boardSize > 0.0f ? boardSize : 0.0f;
    geometry.cell = size > 0 ? geometry.boardSize / static_cast<float>(size) : 0.0f;
    geometry.tileScale =
        geometry.cell > 0.0f && std::isfinite(blockWidth) && blockWidth > 0.0f ? geometry.cell / blockWidth : 1.0f;
    return geometry;
}

// The name under which a piece's clip is found on the board. The slash keeps (1,12) and (11,2)
// apart.
std::string TrapMiniGame::PieceName(TrapCell cell)
{
    return std::to_string(cell.column) + "/" + std::to_string(cell.row);
}

// --- construction ----------------------------------------------------------------------------

TrapMiniGame::TrapMiniGame(IGameApp* app, const std::string& setName)
    : GamesBase(app), mBoard(*this), mSetName(setName)
{
    if (gApp != nullptr)
        mResourceGroup = gApp->GetResourceGroup(kGroupName);
    mTrapScene = Scene::Create();
    mTrapScene->SetOwner(this);
    mArrowNode = boost::make_shared<TTransformTree>();
    if (app != nullptr)
        app->LoadProperties(kStringsFile);
    // Progress is kept per set, under the set name followed by the class name; a profile without
    // the entry starts at stage 1.
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        mStage = profile->GetInt(mSetName + kClassName, 1);
    // The profile can run ahead of or behind the location's save, and can be edited.
    if (mStage < 1 || !DataFileExists(TrapLevelPath(mSetName, mStage))) {
        // A missing stage 1 is not reported here, since there is nothing to fall back to; loading
        // it then reports the failure.
        if (mStage != 1)
            std::fprintf(stderr, "The trap board of set %s has no stage %d (%s): stage 1 is played\n",
                         mSetName.c_str(), mStage, TrapLevelPath(mSetName, mStage).c_str());
        mStage = 1;
    }
}

TrapMiniGame::~TrapMiniGame()
{
    // DropArrows still looks up the arrow clips in the scene, so it comes first. The owner is then
    // cleared so that a scene still held elsewhere keeps no pointer to this object.
    DropArrows();
    if (mTrapScene)
        mTrapScene->SetOwner(nullptr);
}

// --- the screen ------------------------------------------------------------------------------

void TrapMiniGame::OnAddedToManager(WidgetManager* manager)
{
    GamesBase::OnAddedToManager(manager);
    // The flags are set anew here rather than in the constructor, so the same object can be shown
    // again. mStage is left alone, which resumes at the stage reached.
    mFirstActivation = true;
    mCloseRequested = false;
    mSetDone = false;
    mSkipped = false;
    mClosing = false;
    Start();
    // Start has merely queued the set-up, so the pictures can load during the fade; SetUpScene
    // waits for the loader before it needs them.
    if (QueueResourceGroup(mResourceGroup))
        StartBackgroundLoading();
}

// Changes the profile in memory; RequestSave also has it written. After a finished set mStage is 1
// again, so the next visit begins anew.
void TrapMiniGame::KeepProgress() const
{
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->SetInt(mSetName + kClassName, mStage);
}

void TrapMiniGame::RequestSave()
{
    KeepProgress();
    WriteCurrentProfile();
}

void TrapMiniGame::OnRemovedFromManager(WidgetManager* manager)
{
    KeepProgress();
    // Moves are refused from here on, even if a key or click still arrives.
    mSetUp = false;
    DropArrows();
    GamesBase::OnRemovedFromManager(manager);
}

void TrapMiniGame::Update()
{
    GamesBase::Update();
    // Redraws with each update, as particles and running animations change the picture without any
    // input.
    MarkDirty();
}

void TrapMiniGame::Draw(Graphics& g)
{
    if (mTrapScene) {
        mTrapScene->Draw(g);
        // Particles and overlays lie above the board, and the base class draws last, on top of
        // them.
        DrawParticles(g);
        DrawOverlays(g);
    }
    GamesBase::Draw(g);
}

void TrapMiniGame::KeyDown(int key)
{
    // The key is dropped before the base class sees it. An empty arrow list means the board is not
    // ready yet, or the heroine is already on her way out.
    if (mBoard.IsMoving() || mShaking || mArrows.empty())
        return;
    GamesBase::KeyDown(key);
    // Tested after the base class, which may have started closing in response to the key. During
    // the tutorial the keys make no move, so its steps depend on clicks on the arrows.
    if (IsTutorialActive() || IsClosing())
        return;
    switch (key) {
    case 37: RequestMove(TrapDirection::Left); break;
    case 38: RequestMove(TrapDirection::Up); break;
    case 39: RequestMove(TrapDirection::Right); break;
    case 40: RequestMove(TrapDirection::Down); break;
    default: break;
    }
}

void TrapMiniGame::ButtonDepress(int id, int button)
{
    // The lever's id must come right after the four arrow ids: whatever is left in this range
    // indexes kArrowMoves, which has four entries.
    if (id >= kArrowButtonId && id <= kLeverButtonId) {
        if (mBoard.IsMoving() || mShaking || IsClosing())
            return;
        static const TrapDirection kArrowMoves[] = {TrapDirection::Up, TrapDirection::Down, TrapDirection::Left,
                                                    TrapDirection::Right};
        if (id == kLeverButtonId) {
            // The lever plays the same stage again from its file. Start drops the queued commands,
            // and the cleared flag makes the stage count as restarted when it is reported.
            Start();
            PlayOnce("SOUND_MINIGAME_TRAP_RESET");
            mNoRestartInStage = false;
        } else {
            const int arrow = id - kArrowButtonId;
            // The move goes first, so the arrows stand at their new place when the end of the
            // close-up opens the next tutorial step. It may also win the stage and empty mArrows,
            // hence the size test after it.
            RequestMove(kArrowMoves[arrow]);
            // A click on the arrow the tutorial zooms onto ends its close-up.
            if (IsTutorialActive() && !mOnCloseUpEnd.empty() && arrow < static_cast<int>(mArrows.size()))
                EndZoomOnWidget(mArrows[static_cast<std::size_t>(arrow)].get());
        }
        return;
    }
    GamesBase::ButtonDepress(id, button);
}

// Checks just what the board cannot know, the shake and the scene; the board itself refuses a move
// while another runs or after a win.
void TrapMiniGame::RequestMove(TrapDirection direction)
{
    if (mShaking || !mSetUp)
        return;
    mBoard.RequestMove(direction);
}

void TrapMiniGame::PlayOnce(const std::string& id)
{
    PlaySoundNamed(id, 0, 1.0, false, 0.0f, false);
}

std::string TrapMiniGame::SceneText(const std::string& variable) const
{
    return mTrapScene ? mTrapScene->GetVarString(variable, "") : std::string();
}

ClipPtr TrapMiniGame::Clip(const std::string& path) const
{
    return mTrapScene ? mTrapScene->GetClip(path) : ClipPtr();
}

ClipPtr TrapMiniGame::BoardClip() const
{
    return Clip(kBoardClip);
}

// The board clip's position is the middle of the board, the point CellCentre measures from.
// Without the clip, positions are relative to the origin.
BrioVector2 TrapMiniGame::GetCellScenePosition(TrapCell cell) const
{
    const ClipPtr board = BoardClip();
    const BrioVector2 origin = board ? board->GetAbsolutePosition() : BrioVector2(0.0f, 0.0f);
    const BrioVector2 centre = mGeometry.CellCentre(cell.column, cell.row);
    return BrioVector2(origin.x + centre.x, origin.y + centre.y);
}

// --- start, set-up and stages ----------------------------------------------------------------

void TrapMiniGame::Start()
{
    // Shared by the first showing and the lever. Hints and emitters go now, not at the load after
    // the fade, so nothing in between works with the old ones.
    mBoard.GetStage().hints.clear();
    mBoard.GetStage().emitters.clear();
    DropFlames();
    DropArrows();
    mHintTrail.clear();
    // Destructions, fireballs and animation steps queued for the old board must not run on the new
    // one. This has to stay ahead of the AddCommand below, which would be lost otherwise.
    GetCommandManager().Clear();
    mPendingCommands.clear();
    // The command that would end the shake, and the one that carries on the pulsing, went with the
    // queue, so both flags are cleared by hand.
    mShaking = false;
    mSetUp = false;
    mArrowsPulsing = false;
    if (mHud)
        mHud->Build();
    AddCommand(boost::bind(&TrapMiniGame::SetUpScene, this), 0.0f, GetFadeTime());
}

// Runs after Start and again after NewBoard, so it has to cope with a scene that already holds an
// earlier board.
void TrapMiniGame::SetUpScene()
{
    if (!mTrapScene)
        return;
    mTrapScene->Clear();
    mTrapScene->SetOwner(this);
    if (mResourceGroup)
        WaitForLoaderIdle();
    // A scene that does not load is reported but does not stop the set-up; the code that uses its
    // clips tests for their absence.
    if (!mTrapScene->LoadFile(kSceneFile)) {
        const std::string& why = mTrapScene->GetLoadMessage();
        std::fprintf(stderr, "The trap board cannot start: %s does not load%s%s\n", kSceneFile,
                     why.empty() ? "" : ": ", why.c_str());
    }
    SetScene(mTrapScene);
    if (mHud) {
        mTrapScene->ReplaceClipContent(kMenuClip, mHud, "Menu", false);
        if (!mHud->GetScene())
            mHud->Build();
    }
    StartStage();

    // Null when the menu is of another type, so the calls special to TMenuWidget are tested
    // separately from those on mHud.
    TMenuWidget* hud = dynamic_cast<TMenuWidget*>(mHud.get());
    if (mHud) {
        // On the first board the panel changes from mode 0 to mode 2, and the skip countdown waits
        // for the end of that change. Later boards go straight to mode 2 and refresh the progress
        // shown.
        if (mFirstActivation) {
            mHud->SetPanelMode(0);
            mHud->ChangePanelMode(2, boost::bind(&TrapMiniGame::OnFirstModeSwitched, this));
            mFirstActivation = false;
        } else {
            mHud->SetPanelMode(2);
            if (hud != nullptr)
                hud->RefreshProgress();
        }
    }
    if (hud != nullptr) {
        hud->LoadQuestionScene(kHelpFile1, true, 0);
        hud->LoadQuestionScene(kHelpFile2, true, 1);
    }
    OnSceneReady(false);
    if (hud != nullptr)
        hud->EnableMinigameExit(true);
    // Input is accepted once the board and its arrows exist. The tutorial comes last because its
    // steps zoom onto those arrows.
    mSetUp = true;
    RunTutorialStep(0);
}

void TrapMiniGame::OnFirstModeSwitched()
{
    // During the tutorial the countdown is held back; ReleaseSkipCountdown starts it at the end of
    // the stage's steps.
    if (!IsTutorialActive() && mHud)
        mHud->StartCountdown(kSkipSeconds, boost::function<void()>());
}

void TrapMiniGame::StartStage()
{
    if (!mTrapScene)
        return;
    // StageFinished raises mStage without looking for a file, so a set with fewer files than its
    // stages claim ends up here.
    if (mStage != 1 && !DataFileExists(TrapLevelPath(mSetName, mStage))) {
        std::fprintf(stderr, "The trap board of set %s has no stage %d: stage 1 is played\n", mSetName.c_str(),
                     mStage);
        mStage = 1;
    }
    mBoard.LoadStage(mSetName, mStage);
    // The order matters: the rules complete the crystal pairs and find the character, the
    // lightning needs the stages left, and StartFires needs the geometry set by this class's
    // BuildBoard. After a failed load, whatever the stage holds is shown.
    mBoard.BuildBoard();
    ReportMinigameLeft(mStage);
    StartStageLightning();
    CreateLever();
    BuildBoard();
    StartFires();
    mBoard.SetMoving(false);
    mShaking = false;
    PlayOnce(mStage == 1 ? "SND_COMMON_MG_START" : "SOUND_MINIGAME_TRAP_NEW_STAGE");
}

void TrapMiniGame::CreateLever()
{
    mLever = CreateSceneButton("tremble.Lever", "LeverBtnDef");
    if (mLever) {
        mLever->mId = kLeverButtonId;
        // The lever's picture belongs to the scene; the button over it stays hidden and merely
        // takes the clicks.
        mLever->SetVisible(false);
        mLever->SetHitWhenHidden(true);
    }
}

void TrapMiniGame::BuildBoard()
{
    const ClipPtr board = BoardClip();
    const int size = mBoard.GetSize();
    const std::string boardSizeText = SceneText("BoardSize");
    // A missing variable gives an empty text, which strtof reads as 0, so the same message covers
    // both cases.
    const float boardSize = std::strtof(boardSizeText.c_str(), nullptr);
    if (!(boardSize > 0.0f))
        std::fprintf(stderr, "%s: the variable BoardSize is missing or not above 0 (\"%s\"); tiles keep scale 1\n",
                     kSceneFile, boardSizeText.c_str());
    Image* block = FindImage(kBlockRed);
    const float blockWidth = block != nullptr ? block->GetWidthF() : 0.0f;
    if (!(blockWidth > 0.0f))
        std::fprintf(stderr, "The image %s has no width; tiles keep scale 1\n", kBlockRed);
    mGeometry = ComputeTrapGeometry(boardSize, size, blockWidth);
    mFacing = TrapDirection::Up;
    // The hand is a child of the board clip and goes with the other children below, so the handle
    // to it must not stay.
    mSpoiledHand.reset();
    if (!board)
        return;
    board->RemoveAllChildren();
    if (const ClipPtr effects = Clip(kEffectsClip))
        effects->RemoveAllChildren();

    // The tiles' pictures looked up once a board: [last column][red].
    Image* const tiles[2][2] = {{FindImage(kBlockWhite), block}, {FindImage(kEndWhite), FindImage(kEndRed)}};
    // The tiles go in first so that the pieces lie over them. They get no name, so a search for a
    // piece cannot find one.
    for (int column = 0; column < size; ++column) {
        for (int row = 0; row < size; ++row) {
            // A chessboard pattern with (0,0) red; the last column, which the heroine has to
            // reach, uses the end tiles in the same two colours.
            const bool red = (column + row) % 2 == 0;
            PlaceOnBoard(*board, tiles[column == size - 1][red], TrapCell{column, row}, "", 0.0f);
        }
    }
    const TrapStage& stage = mBoard.GetStage();
    for (int column = 0; column < size; ++column) {
        for (int row = 0; row < size; ++row) {
            const TrapPiece& piece = stage.Cell(column, row);
            const TrapCell cell{column, row};
            if (piece.kind == Kind::Empty)
                continue;
            if (piece.kind == Kind::Character) {
                // The clip is made with a still picture; SetCharacterPicture then swaps its
                // content for an animated one and leaves it paused.
                if (const ClipPtr clip = PlaceOnBoard(*board, FindImage(kStepAnim), cell, PieceName(cell), 0.0f))
                    SetCharacterPicture(clip, kStepAnim, false);
                continue;
            }
            float degrees = 0.0f;
            if (piece.kind == Kind::FigureFire) {
                const TrapFireEmitter* emitter = mBoard.FindEmitter(column, row);
                degrees = StatueDegrees(emitter != nullptr ? emitter->direction : TrapDirection::None);
            }
            if (const char* image = FigureImage(piece.kind))
                PlaceOnBoard(*board, FindImage(image), cell, PieceName(cell), degrees);
            // Of a pair just one crystal has a positive distance, so each bolt is drawn once.
            if (piece.kind == Kind::Crystals && piece.distance > 0) {
                const TrapCell partner = piece.vertical ? TrapCell{column, row + piece.distance}
                                                        : TrapCell{column + piece.distance, row};
                if (const ClipPtr effects = Clip(kEffectsClip); effects && mBoard.IsOnBoard(partner)) {
                    const BrioVector2 a = mGeometry.CellCentre(column, row);
                    const BrioVector2 b = mGeometry.CellCentre(partner.column, partner.row);
                    if (const ClipPtr bolt = CreateStretchedImage(kBoltImage, a, b)) {
                        effects->AdoptChild(bolt);
                        // The pair's two cells, the positive crystal first: (1,2) and (1,5) give
                        // "12-15". OnPieceDestroyed builds the same text to take the bolt away.
                        bolt->SetName(std::to_string(column) + std::to_string(row) + "-" +
                                      std::to_string(partner.column) + std::to_string(partner.row));
                    }
                }
            }
        }
    }
    CreateArrows();
}

// Returns no clip when the picture is missing, so a lost image leaves a gap instead of stopping
// the board. The tile scale fits pieces to the cells as well.
ClipPtr TrapMiniGame::PlaceOnBoard(ClipBase& board, Image* image, TrapCell cell, const std::string& name,
                                   float degrees)
{
    if (image == nullptr)
        return ClipPtr();
    const ClipPtr clip = board.CreateChild(boost::make_shared<TImageRenderable>(image, true), name);
    if (!clip)
        return clip;
    const boost::shared_ptr<TTransform> transform = clip->GetTransformPtr();
    const BrioVector2 centre = mGeometry.CellCentre(cell.column, cell.row);
    transform->SetPosition(centre.x, centre.y);
    transform->SetScale(mGeometry.tileScale);
    if (degrees != 0.0f)
        transform->SetRotationDegrees(degrees);
    return clip;
}

void TrapMiniGame::CreateArrows()
{
    DropArrows();
    const TrapCell character = mBoard.GetCharacterCell();
    const ClipPtr board = BoardClip();
    // Without a character there is nothing to steer, and the arrows stay dropped.
    if (!mBoard.IsOnBoard(character) || !board)
        return;
    const BrioVector2 at = GetCellScenePosition(character);
    const ClipPtr group = Clip(kArrowsClip);
    if (group)
        group->SetAbsolutePosition(at.x, at.y);
    // The buttons follow nodes under the arrow node, which stands on the character's cell; each
    // node stands where its arrow clip stands in the group.
    const BrioVector2 centre = mGeometry.CellCentre(character.column, character.row);
    // The arrow node takes the board's matrix as its parent, so a position in board coordinates
    // puts it on the same spot as the group, which was placed in scene coordinates above.
    mArrowNode->SetParentMatrix(board->GetWorldMatrix());
    mArrowNode->SetScale(1.0f);
    mArrowNode->SetRotation(0.0f);
    mArrowNode->SetPosition(centre.x, centre.y);
    Image* glow = FindImage(kArrowGlow);
    for (int i = 1; i <= 4; ++i) {
        const ClipPtr arrow = Clip(std::string(kArrowsClip) + "." + std::to_string(i));
        // Stops at the first gap, because a button's index in mArrows stands for its direction.
        if (!arrow)
            break;
        // Its picture shows with its button: the four arrows stand wherever the heroine is.
        arrow->SetVisible(true);
        // Ids run from kArrowButtonId in the order Up, Down, Left, Right, the order of kArrowMoves
        // and kArrowDegrees.
        std::shared_ptr<ButtonWidget> button = CreateButton(nullptr, L"", nullptr, kArrowButtonId + i - 1);
        if (!button)
            continue;
        button->SetImages(nullptr, glow, glow);
        button->SetHitRect(Rect(0, 0, kArrowWidth, kArrowHeight));
        button->Resize(0.0f, 0.0f, kArrowWidth, kArrowHeight);
        const auto node = boost::make_shared<TTransformTree>();
        node->SetPosition(arrow->GetPosition());
        node->SetRotationDegrees(kArrowDegrees[i - 1]);
        node->SetContent(boost::make_shared<TWidgetUpdatable>(TrapButtonAsWidget(button)));
        mArrowNode->AddChild(node);
        mArrows.push_back(std::move(button));
    }
    // PulseArrows queues itself again, so a second start while it runs would add a second pulse on
    // the same node. The flag keeps it to one.
    if (!mArrowsPulsing) {
        mArrowsPulsing = true;
        PulseArrows();
    }
}

void TrapMiniGame::PulseArrows()
{
    // The loop ends by itself once the arrows are gone, and clearing the flag lets CreateArrows
    // start it again.
    if (mArrows.empty()) {
        mArrowsPulsing = false;
        return;
    }
    // Half a second up and half a second down cancel out, so the node is back at its size when the
    // next round starts a second later.
    ScaleTo(mArrowNode, 0.1f, 0.5f, 0.0f, false);
    ScaleTo(mArrowNode, -0.1f, 0.5f, 0.5f, false);
    AddCommand(boost::bind(&TrapMiniGame::PulseArrows, this), 0.0f, 1.0f);
}

// May be called repeatedly: with no buttons left it just resets the node and hides the pictures.
void TrapMiniGame::DropArrows()
{
    // The node's children hold the buttons.
    if (mArrowNode)
        mArrowNode->Reset();
    // The buttons are taken out of the tracking while mArrows still owns them; clearing the list
    // first would leave no pointers to pass.
    for (const std::shared_ptr<ButtonWidget>& arrow : mArrows)
        DropTrackedWidget(arrow.get());
    mArrows.clear();
    // An arrow's picture goes with its button: none stays behind as the heroine walks out.
    for (int i = 1; i <= 4; ++i)
        if (const ClipPtr arrow = Clip(std::string(kArrowsClip) + "." + std::to_string(i)))
            arrow->SetVisible(false);
}

// --- the gates' lightning ------------------------------------------------------------------------

void TrapMiniGame::StartStageLightning()
{
    mLightningStopped = false;
    for (int gate = 0; gate < 3; ++gate) {
        // A restart may find the previous flicker still queued; without the cancel two loops would
        // redraw the same gate.
        if (mGateFlicker[gate])
            CancelCommand(mGateFlicker[gate]);
        mGateFlicker[gate].reset();
        // Gates already passed stay dark: with 3 stages left all three flicker, with 2 the second
        // and third, with 1 the third. The starts lie 0.2 seconds apart, so the gates do not flash
        // in step.
        if (gate >= 3 - GetStagesLeft())
            mGateFlicker[gate] = AddCommand(boost::bind(&TrapMiniGame::FlickerStageLightning, this, gate), 0.0f,
                                            static_cast<float>(gate) * 0.2f);
    }
}

// Draws one gate's bolts anew and queues itself again, so the gate keeps flickering until
// mLightningStopped is set. The two clips named with a and b are the ends of the bolt.
void TrapMiniGame::FlickerStageLightning(int gate)
{
    if (mLightningStopped || gate < 0 || gate >= 3)
        return;
    const std::string name = std::string(kTrembleClip) + ".stage_" + std::to_string(gate + 1);
    const ClipPtr a = Clip(name + "a");
    const ClipPtr b = Clip(name + "b");
    if (a && b) {
        const std::string boltName = "gate" + std::to_string(gate + 1);
        const char* const parents[] = {"_root.tremble.StageLightnings", "_root.tremble.LightningsOnStage"};
        const char* const bolts[] = {kBoltImage, "IMAGE_MINIGAME_TRAP_BOLT_2"};
        // The two layers show different bolt pictures, and the coin decides which layer gets
        // which, so successive flashes differ.
        const bool swap = MinigameRand() % 2 != 0;
        for (int i = 0; i < 2; ++i) {
            const ClipPtr parent = Clip(parents[i]);
            if (!parent)
                continue;
            // The previous bolt is removed by name first; otherwise a bolt would be added to the
            // layer at each flicker.
            parent->RemoveChild(boltName);
            const char* const image = bolts[(i + (swap ? 1 : 0)) % 2];
            if (const ClipPtr bolt = CreateStretchedImage(image, a->GetPosition(), b->GetPosition())) {
                parent->AdoptChild(bolt);
                bolt->SetName(boltName);
            }
        }
    }
    // Re-queued even when a clip was missing. The fixed 0.1 keeps a pause between flashes when the
    // random part is 0, and the stored handle lets StartStageLightning cancel the loop.
    mGateFlicker[gate] =
        AddCommand(boost::bind(&TrapMiniGame::FlickerStageLightning, this, gate), 0.0f, Rand(0.5f) + 0.1f);
}

void TrapMiniGame::StopStageLightning()
{
    // Flickers still queued are not cancelled; they see the flag, draw nothing and do not queue
    // themselves again.
    mLightningStopped = true;
    for (const char* parent : {"_root.tremble.StageLightnings", "_root.tremble.LightningsOnStage"}) {
        if (const ClipPtr clip = Clip(parent))
            clip->RemoveAllChildren();
    }
}

// --- fire --------------------------------------------------------------------------------------

void TrapMiniGame::StartFires()
{
    // In pixels per second: a ball crosses the board's side in one second, which agrees with
    // mSecondsPerCell of 1 / size. On 8 cells that is 0.125 seconds a cell, so 3 cells take 0.375.
    mFireballSpeed = mGeometry.boardSize;
    mSecondsPerCell = mBoard.GetSize() > 0 ? 1.0f / static_cast<float>(mBoard.GetSize()) : 0.0f;
    std::vector<TrapFireEmitter>& emitters = mBoard.GetStage().emitters;
    // Tracing shortens a reach but does not lengthen it, so each line has to start from the full
    // board.
    for (TrapFireEmitter& emitter : emitters) {
        emitter.reach = mBoard.GetSize();
        emitter.drawnLength = mBoard.GetSize();
    }
    // The flames share the emitters' indices. The list is sized before any is made, and an entry
    // stays null until its flame exists.
    mFlames.assign(emitters.size(), nullptr);
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        // Traces the lines of all emitters in this one's column or row, so a line may be traced
        // more than once. At the start that fires nothing, as no change is marked.
        UpdateFireLines(TrapCell{emitters[i].column, emitters[i].row}, true);
        const BrioVector2 mouth = StatueMouth(emitters[i]);
        mFlames[i] = SpawnParticles("PARTICLE_TRAP_FIRE_ON_FIGURE", mouth.x, mouth.y, true);
    }
}

void TrapMiniGame::DropFlames()
{
    for (const std::shared_ptr<noxParticleSystem>& flame : mFlames)
        DropParticleSystem(flame);
    mFlames.clear();
}

void TrapMiniGame::PauseFlame(std::size_t index, bool paused)
{
    // A late command may carry the index of a flame already dropped, so both the range and the
    // entry are tested.
    if (index < mFlames.size() && mFlames[index])
        mFlames[index]->SetPaused(paused);
}

BrioVector2 TrapMiniGame::StatueMouth(const TrapFireEmitter& emitter) const
{
    const BrioVector2 centre = GetCellScenePosition(TrapCell{emitter.column, emitter.row});
    const BrioVector2 way = DirectionVector(emitter.direction);
    // At tile scale 0.5 the mouth lies 57.6 x 0.5 = 28.8 pixels from the centre. A statue without
    // a direction gets the centre itself.
    const float reach = mGeometry.tileScale * kMouthOffset;
    return BrioVector2(centre.x + way.x * reach, centre.y + way.y * reach);
}

// Walks the fire's line from the cell next to the statue and updates its lengths; the result tells
// whether something new stands in the fire. At the start the lengths are recorded without marking
// a change.
bool TrapMiniGame::TraceFireLine(TrapFireEmitter& emitter, bool atStart)
{
    emitter.changed = false;
    const TrapCell statue{emitter.column, emitter.row};
    TrapCell cell = StepInDirection(statue, emitter.direction);
    for (int d = 1; emitter.direction != TrapDirection::None && mBoard.IsOnBoard(cell);
         ++d, cell = StepInDirection(cell, emitter.direction)) {
        const int kind = mBoard.GetKind(cell.column, cell.row);
        // A small figure does not end the walk. It counts as new when it stands nearer than the
        // reach and at a distance other than the recorded one, so that test must come before
        // drawnLength is overwritten.
        if (kind == Kind::FigureSmall) {
            if (!atStart && d < emitter.reach && d != emitter.drawnLength)
                emitter.changed = true;
            emitter.drawnLength = d;
        } else if (kind == Kind::Crystals) {
            // Crystals end the line without marking a change; ShootFireball decides whether they
            // break.
            emitter.reach = d;
            emitter.drawnLength = d;
            break;
        } else if (kind == Kind::FigureWithRock) {
            // A rock at or behind the present reach changes nothing. With a reach of 8, a rock
            // pushed to distance 3 is a hit and cuts the reach to 3; when the line is traced again
            // 3 >= 3 stops here, so the same rock does not draw fire twice.
            if (d >= emitter.reach)
                break;
            emitter.hitColumn = cell.column;
            emitter.hitRow = cell.row;
            emitter.hit = true;
            if (!atStart)
                emitter.changed = true;
            emitter.drawnLength = std::min(emitter.drawnLength, d);
            emitter.reach = d;
            PlaySoundNamedLater(1.0f, "SOUND_MINIGAME_TRAP_FIREBALL_HIT_STATUE", 0, 1.0, false, 0.0f, false);
            break;
        }
    }
    return emitter.changed;
}

void TrapMiniGame::UpdateFireLines(TrapCell cell, bool atStart)
{
    std::vector<TrapFireEmitter>& emitters = mBoard.GetStage().emitters;
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        if (emitters[i].column != cell.column && emitters[i].row != cell.row)
            continue;
        // Read before the trace, which clears the flag. A mark still set belongs to a shot waiting
        // for take-off, so no second one is started.
        const bool wasChanged = emitters[i].changed;
        if (TraceFireLine(emitters[i], atStart) && !wasChanged)
            ShootFireball(i);
    }
}

// Prepares a shot half a second ahead: it settles what the ball will break, pauses the statue's
// flame and queues the flight. Without a marked change it does nothing, so EndFireball can call it
// freely.
void TrapMiniGame::ShootFireball(std::size_t index)
{
    std::vector<TrapFireEmitter>& emitters = mBoard.GetStage().emitters;
    if (index >= emitters.size() || !emitters[index].changed)
        return;
    TrapFireEmitter& emitter = emitters[index];
    // Looks for a crystal along the fire's direction; a figure with a rock standing before it ends
    // the search and so shields it.
    const std::optional<TrapCell> crystal = mBoard.FindAlongLine(
        emitter.direction, emitter.column, emitter.row, Kind::Crystals, Kind::FigureWithRock);
    if (crystal) {
        // The line is straight, so one of the two differences is 0 and the sum is the distance in
        // cells.
        const int d = std::abs(crystal->column - emitter.column) + std::abs(crystal->row - emitter.row);
        emitter.reach = d;
        // Flight time plus the half second before take-off, so the crystal breaks as the ball
        // arrives. With 8 cells and a distance of 4 that is 0.5 + 0.5 = 1 second.
        const float when = static_cast<float>(d) * mSecondsPerCell + 0.5f;
        ScheduleDestroy(when, *crystal);
        PlaySoundNamedLater(when, "SOUND_MINIGAME_TRAP_CRYSTAL_CRUSH", 0, 1.0, false, 0.0f, false);
    }
    PauseFlame(index, true);
    PlaySoundNamedLater(0.5f, "SOUND_MINIGAME_TRAP_FIRE_BLOW", 0, 1.0, false, 0.0f, false);
    AddCommand(boost::bind(&TrapMiniGame::FlyFireball, this, index), 0.0f, 0.5f);
}

void TrapMiniGame::FlyFireball(std::size_t index)
{
    std::vector<TrapFireEmitter>& emitters = mBoard.GetStage().emitters;
    // The emitters may have been cleared since the shot was queued, as NewBoard does, so the index
    // is tested again.
    if (index >= emitters.size())
        return;
    TrapFireEmitter& emitter = emitters[index];
    // From take-off on, a new change along this line may queue another shot.
    emitter.changed = false;
    ++mFireballsFlown;
    std::shared_ptr<noxParticleSystem> system;
    if (const ClipPtr ball = AttachParticleToObject("PARTICLE_TRAP_FIRE_FIGURE", kBoardClip)) {
        if (const auto holder = boost::dynamic_pointer_cast<TParticleControler>(ball->GetContent()))
            system = holder->GetParticleSystem();
        const BrioVector2 centre = mGeometry.CellCentre(emitter.column, emitter.row);
        ball->GetTransformPtr()->SetPosition(centre.x, centre.y);
        const BrioVector2 way = DirectionVector(emitter.direction);
        // The first two numbers are a speed, not a distance. On a board 600 wide with 6 cells, a
        // reach of 3 flies 600 pixels a second for 0.5 seconds, which is 300 pixels or 3 cells.
        MoveTo(ball->GetTransformPtr(), way.x * mFireballSpeed, way.y * mFireballSpeed,
               static_cast<float>(emitter.reach) * mSecondsPerCell, 0.0f, false);
        AddCommand(boost::bind(&TrapMiniGame::RemoveBoardChild, this, ClipPtr(ball)), 0.0f, kFireballClipTime);
    }
    // Queued even when no ball could be attached, because EndFireball is what lets the paused
    // flame burn again.
    AddCommand(boost::bind(&TrapMiniGame::EndFireball, this, index, system), 0.0f, kFireballFollowUp);
}

void TrapMiniGame::EndFireball(std::size_t index, std::shared_ptr<noxParticleSystem> ball)
{
    if (ball) {
        // New particles stop now, and the system is removed half a second later, which gives those
        // already in the air time to die out.
        ball->StopEmitting();
        AddCommand(boost::bind(&TrapMiniGame::DropParticleSystem, this, ball), 0.0f, kFireballRelease);
    }
    PauseFlame(index, false);
    // Fires again when the emitter is marked as changed at this moment; otherwise the call returns
    // at once.
    ShootFireball(index);
}

void TrapMiniGame::DropParticleSystem(std::shared_ptr<noxParticleSystem> system)
{
    if (noxParticleManager* particles = GetParticleManager())
        particles->RemoveSystem(system);
}

void TrapMiniGame::RemoveBoardChild(ClipPtr clip)
{
    // The board clip is looked up when the command runs, not when it was queued, as the scene may
    // have been reloaded meanwhile.
    if (const ClipPtr board = BoardClip())
        board->RemoveChild(clip);
}

// --- the board's host --------------------------------------------------------------------------

void TrapMiniGame::OnPieceMoved(TrapCell from, TrapCell to, bool character, float delay, bool push)
{
    const ClipPtr board = BoardClip();
    const ClipPtr clip = board ? board->FindChild(PieceName(from)) : ClipPtr();
    // Renamed before the animation starts, because the rules already have the piece in its new
    // cell. A later move or destruction looks for it under that name, even while it still slides.
    if (clip)
        clip->SetName(PieceName(to));
    const float dx = static_cast<float>(to.column - from.column) * mGeometry.cell;
    const float dy = static_cast<float>(to.row - from.row) * mGeometry.cell;
    if (character) {
        PlaySoundNamedLater(delay, "SOUND_MINIGAME_TRAP_MOVING", 0, 1.0, false, 0.0f, false);
        if (const ClipPtr group = Clip(kArrowsClip))
            MoveTo(group->GetTransformPtr(), dx / kPieceMoveTime, dy / kPieceMoveTime, kPieceMoveTime, delay, false);
        // The arrow pictures and the button node slide along with the heroine at the same speed, a
        // cell in half a second.
        MoveTo(mArrowNode, dx / kPieceMoveTime, dy / kPieceMoveTime, kPieceMoveTime, delay, false);
        // The hit areas do not slide: they jump to the new place at once, and the moving flag
        // refuses clicks until the pictures have caught up.
        for (const std::shared_ptr<ButtonWidget>& arrow : mArrows)
            arrow->Resize(arrow->mX + dx, arrow->mY + dy, arrow->mWidth, arrow->mHeight);
        if (clip)
            AnimateCharacter(clip, dx, dy, kPieceMoveTime, delay, push);
        return;
    }
    if (clip)
        MoveTo(clip->GetTransformPtr(), dx / kPieceMoveTime, dy / kPieceMoveTime, kPieceMoveTime, delay, false);
    PlaySoundNamedLater(delay, "SOUND_MINIGAME_TRAP_MOVE_START", 0, 1.0, false, 0.0f, false);
    PlaySoundNamedLater(delay + 0.1f, "SOUND_MINIGAME_TRAP_MOVE_LOOP", 0, 1.0, true, 0.3f, true);
}

void TrapMiniGame::AnimateCharacter(ClipPtr clip, float dx, float dy, float time, float delay, bool push)
{
    if (!clip)
        return;
    // A delayed step posts itself again with delay 0, so the turn is worked out from the facing
    // when the step begins. OnStageWon relies on this: it queues three legs, and each turns from
    // where the one before it left her.
    if (delay > 0.0f) {
        AddCommand(boost::bind(&TrapMiniGame::AnimateCharacter, this, clip, dx, dy, time, 0.0f, push), 0.0f, delay);
        return;
    }
    // An empty id keeps the present picture and just plays it again.
    SetCharacterPicture(clip, push ? kPushAnim : "", true);
    // The step picture returns 0.01 seconds before the move ends, at 0.49 of 0.5, so that it is in
    // place when the next move can begin.
    if (push)
        AddCommand(boost::bind(&TrapMiniGame::SetCharacterPicture, this, clip, std::string(kStepAnim), false), 0.0f,
                   std::max(0.0f, time - 0.01f));
    const TrapDirection move = dx < 0.0f   ? TrapDirection::Left
                               : dx > 0.0f ? TrapDirection::Right
                               : dy < 0.0f ? TrapDirection::Up
                               : dy > 0.0f ? TrapDirection::Down
                                           : TrapDirection::None;
    const TrapTurn turn = TrapCharacterTurn(mFacing, move, (MinigameRand() & 1) != 0);
    // RotateTo takes a speed as well: 90 degrees over 0.1 seconds is 900 degrees a second.
    if (turn.degrees != 0.0f)
        RotateTo(clip->GetTransformPtr(), turn.degrees / 0.1f, 0.1f, 0.0f, false);
    mFacing = turn.facing;
    // The time is a divisor, so a step without duration turns her but does not move her.
    if (time > 0.0f)
        MoveTo(clip->GetTransformPtr(), dx / time, dy / time, time, 0.0f, false);
}

void TrapMiniGame::SetCharacterPicture(ClipPtr clip, const std::string& imageId, bool play)
{
    if (!clip)
        return;
    // The animated content is reused when the clip already has one; a still picture, as
    // PlaceOnBoard creates it, is replaced on the first call.
    boost::shared_ptr<TImageExRenderable> picture = boost::dynamic_pointer_cast<TImageExRenderable>(clip->GetContent());
    if (!picture) {
        picture = boost::make_shared<TImageExRenderable>();
        clip->SetContent(picture);
    }
    if (!imageId.empty()) {
        if (Image* image = FindImage(imageId))
            picture->SetImage(image);
    }
    // Played first and then paused when it should not run, so in both cases the animation starts
    // afresh.
    picture->Play(0);
    if (!play)
        picture->Pause();
    // The renderable owns the callback: a plain pointer keeps no cycle.
    TImageExRenderable* const self = picture.get();
    // At the end the animation goes back to its beginning and stops there, so a step plays once
    // instead of looping.
    picture->SetEndCallback([self] {
        self->Rewind();
        self->Pause();
    });
}

void TrapMiniGame::OnFigureMoved(TrapCell from, TrapCell to)
{
    UpdateFireLines(to, false);
    AdvanceHints(from, to);
}

void TrapMiniGame::ScheduleMovingFlag(float delay, bool moving)
{
    // The command holds a plain pointer to the board inside this object, so it must not outlive
    // the screen.
    AddCommand(boost::bind(&TrapBoard::SetMoving, &mBoard, moving), 0.0f, delay);
}

void TrapMiniGame::ScheduleDestroy(float delay, TrapCell cell)
{
    // The cell is fixed now but read when the command runs: whatever stands in it at that time is
    // destroyed.
    AddCommand(boost::bind(&TrapBoard::DestroyPiece, &mBoard, cell.column, cell.row), 0.0f, delay);
}

void TrapMiniGame::OnPieceDestroyed(const TrapDestroyedPiece& piece)
{
    FadeOutPiece(piece.cell, piece.kind);
    const BrioVector2 at = GetCellScenePosition(piece.cell);
    // Crystals and the two pushable figures shake the board as they break; other kinds end with
    // just the sound at the bottom.
    if (piece.kind == Kind::Crystals || piece.kind == Kind::FigureSmall || piece.kind == Kind::FigureWithRock) {
        if (piece.kind == Kind::Crystals && piece.hasPartner) {
            FadeOutPiece(piece.partner, Kind::Crystals);
            if (const ClipPtr effects = Clip(kEffectsClip)) {
                // Either crystal of the pair may be the one reported, while the bolt's name starts
                // with the one of positive distance. Both orders are tried, and the one that does
                // not match finds nothing.
                effects->RemoveChild(std::to_string(piece.cell.column) + std::to_string(piece.cell.row) + "-" +
                                     std::to_string(piece.partner.column) + std::to_string(piece.partner.row));
                effects->RemoveChild(std::to_string(piece.partner.column) + std::to_string(piece.partner.row) + "-" +
                                     std::to_string(piece.cell.column) + std::to_string(piece.cell.row));
            }
        }
        ShakeShort(Clip(kTrembleClip), 0.0f);
        // The arrows stand outside the trembling clip, so they are shaken separately to stay in
        // step with the board.
        ShakeShort(Clip(kArrowsClip), 0.0f);
        PlayOnce("SOUND_MINIGAME_TRAP_BRIDGE_CRUSH");
        // The second stage's tutorial waits for a crystal pair to break before it goes on with
        // step 3.
        if (piece.kind == Kind::Crystals && IsTutorialActive() && mStage == 2)
            RunTutorialStep(3);
        SpawnParticles("PARTICLE_TRAP_STATUE_DESTROY", at.x, at.y, true);
        return;
    }
    PlayOnce("SOUND_MINIGAME_TRAP_STATUE_CRUSH");
}

// The kind is passed in because the board has already emptied the cell when this runs.
void TrapMiniGame::FadeOutPiece(TrapCell cell, int kind)
{
    const ClipPtr board = BoardClip();
    const ClipPtr clip = board ? board->FindChild(PieceName(cell)) : ClipPtr();
    if (!clip)
        return;
    const char* const image = FigureImage(kind);
    const boost::shared_ptr<TClipContent> content = clip->GetContent();
    const bool picture = boost::dynamic_pointer_cast<TImageRenderable>(content) ||
                         boost::dynamic_pointer_cast<TImageExRenderable>(content);
    if (picture && image != nullptr)
        clip->SetContent(ShowFadingImage(image, 0.0f, kDestroyedFade, kDestroyedStay, 1.0f, 1.0f, nullptr));
    // Without its name the fading clip can no longer be taken for a piece that moves into the
    // cell. It is removed after 0.5 + 1.0 = 1.5 seconds.
    clip->SetName("");
    AddCommand(boost::bind(&TrapMiniGame::RemoveBoardChild, this, clip), 0.0f, kDestroyedStay + kDestroyedFade);
}

void TrapMiniGame::ShowBadMove()
{
    ShowMessageAutoTime(SceneText("BadMove"), kMessageFade);
    PlayOnce("SOUND_MINIGAME_TRAP_FIRE_LINE");
}

void TrapMiniGame::FlareStatue(TrapCell statue)
{
    const TrapFireEmitter* emitter = mBoard.FindEmitter(statue.column, statue.row);
    // Falls back to the middle of the cell when no emitter belongs to the statue.
    const BrioVector2 at = emitter != nullptr ? StatueMouth(*emitter) : GetCellScenePosition(statue);
    SpawnParticles("PARTICLE_TRAP_MIRA_ON_LINE", at.x, at.y, true);
}

// --- shakes ------------------------------------------------------------------------------------

void TrapMiniGame::ShakeShort(const ClipPtr& clip, float delay)
{
    // The delay goes straight to ShakeNow, so input is blocked from this call on and not just from
    // the start of the shaking.
    ShakeNow(clip, 10, 30.0f, delay);
}

void TrapMiniGame::Shake(const ClipPtr& clip, int passes, float amplitude, float delay)
{
    // Unlike ShakeShort, the wait is spent in the queue, and mShaking is set when the shaking
    // really begins.
    if (delay > 0.0f) {
        AddCommand(boost::bind(&TrapMiniGame::Shake, this, clip, passes, amplitude, 0.0f), 0.0f, delay);
        return;
    }
    ShakeNow(clip, passes, amplitude, 0.0f);
}

void TrapMiniGame::ShakeNow(const ClipPtr& clip, int passes, float amplitude, float delay)
{
    mShaking = true;
    float at = delay;
    float sign = 1.0f;
    for (int pass = 1; pass <= passes; ++pass) {
        // The first half of the passes is fast and short, the second half slower and twice as
        // long: 10 passes take 5 x 0.1 + 5 x 0.2 = 1.5 seconds, 20 take 3.
        const bool strong = pass <= passes / 2;
        // With an amplitude of 30 a strong step covers 30 x 0.05 = 1.5 pixels and a weak one 15 x
        // 0.1 = 1.5. The sign flips with each pass, so an even number of passes brings the clip
        // back to where it was; an odd one would leave it shifted.
        const float speed = (strong ? amplitude : amplitude / 2.0f) * sign;
        const float step = strong ? 0.05f : 0.1f;
        if (clip) {
            at += step;
            MoveTo(clip->GetTransformPtr(), 0.0f, speed, step, at, false);
            at += step;
            MoveTo(clip->GetTransformPtr(), speed, 0.0f, step, at, false);
        } else {
            // Without a clip the same time still passes, so input is blocked just as long.
            at += 2.0f * step;
        }
        sign = -sign;
    }
    AddCommand(boost::bind(&TrapMiniGame::SetShaking, this, false), 0.0f, at + 0.01f);
}

// --- won, finished, transition, skip, close ------------------------------------------------------

void TrapMiniGame::OnStageWon()
{
    // Nothing here clears the flag again; the next stage's set-up does, so no move gets through
    // during the walk out.
    mBoard.SetMoving(true);
    if (TMenuWidget* hud = dynamic_cast<TMenuWidget*>(mHud.get()))
        hud->HideMinigameEndButton();
    DropArrows();
    const int left = GetStagesLeft();
    // The gate follows from the stages left, this one included: 3 left is the first gate, 2 the
    // second, 1 the third.
    const int gate = left == 3 ? 1 : left == 2 ? 2 : 3;
    const std::string gateName = std::string(kTrembleClip) + ".stage_" + std::to_string(gate);
    const ClipPtr gateA = Clip(gateName + "a");
    const ClipPtr gateB = Clip(gateName + "b");
    const ClipPtr board = BoardClip();
    const ClipPtr character = board ? board->FindChild(PieceName(mBoard.GetCharacterCell())) : ClipPtr();
    if (character && gateA && gateB) {
        const float cell = mGeometry.cell;
        // Three legs of half a second follow the winning step: right to the edge of the board, up
        // or down to the gate's middle, then right through the gate.
        AnimateCharacter(character, cell - 15.0f, 0.0f, 0.5f, 0.5f, false);
        const float gateY = (gateA->GetAbsolutePosition().y + gateB->GetAbsolutePosition().y) / 2.0f;
        // The vertical way is measured now, before any leg has run; that works because the first
        // leg is purely horizontal.
        AnimateCharacter(character, 0.0f, gateY - character->GetAbsolutePosition().y, 0.5f, 1.0f, false);
        // The later the gate, the further she has to walk through it.
        AnimateCharacter(character, left >= 3 ? 20.0f : left == 2 ? 60.0f : 120.0f, 0.0f, 0.5f, 1.5f, false);
        PlaySoundNamedLater(0.5f, "SOUND_MINIGAME_TRAP_MOVING", 0, 1.0, true, 1.5f, false);
        for (const ClipPtr& end : {gateA, gateB}) {
            const BrioVector2 at = end->GetAbsolutePosition();
            SpawnParticlesDelayed("PARTICLE_TRAP_CRYSTAL_FLARE", at.x, at.y, 2.5f, true);
        }
        PlaySoundNamedLater(2.5f, "SOUND_MINIGAME_TRAP_CRYSTAL_CRUSH", 0, 1.0, false, 0.0f, false);
        PlaySoundNamedLater(2.5f, "SOUND_MINIGAME_TRAP_BRIDGE_CRUSH", 0, 1.0, false, 0.0f, false);
        // Queued as a command instead of passing 2.5 as the delay, so that mShaking is not set
        // until the gate bursts.
        AddCommand(boost::bind(&TrapMiniGame::ShakeShort, this, Clip(kTrembleClip), 0.0f), 0.0f, 2.5f);
    }
    // The lightning goes out during the third leg, which runs from 1.5 to 2.0 seconds, as she
    // passes the gate.
    AddCommand(boost::bind(&TrapMiniGame::StopStageLightning, this), 0.0f, 1.8f);
    AddCommand(boost::bind(&TrapMiniGame::StageFinished, this, true), 0.0f, kStageWonTime);
}

void TrapMiniGame::StageFinished(bool solved)
{
    // Both flags can just fall here: one skipped stage spoils the record of the whole set.
    mNoRestartInStage = mNoRestartInStage && solved;
    mAllStagesSolved = mAllStagesSolved && solved;
    if (GetStagesLeft() > 1) {
        ReportMinigameSolved(mNoRestartInStage);
        ++mStage;
        // Set around this one call so that ClearScene builds a new board; called from elsewhere it
        // does what the base class does.
        mTransition = true;
        ClearScene();
        mTransition = false;
        // Restarts count per stage, so the flag is raised again, while mAllStagesSolved carries
        // over to the end of the set.
        mNoRestartInStage = true;
        return;
    }
    // The progress saved on closing is then stage 1. mSetDone must be set before Close, since
    // DoClose picks the result by it.
    mStage = 1;
    mSetDone = true;
    PlayOnce("SND_COMMON_MG_FINISH");
    Close();
}

void TrapMiniGame::ClearScene()
{
    if (!mTransition || IsClosing()) {
        GamesBase::ClearScene();
        return;
    }
    NewBoard();
}

void TrapMiniGame::NewBoard()
{
    mBoard.GetStage().hints.clear();
    DropArrows();
    mSetUp = false;
    // Only the hints are gone so far; the old cells stay until the next stage is read, which lets
    // a burst appear on each remaining figure.
    const TrapStage& stage = mBoard.GetStage();
    for (int column = 0; column < stage.size; ++column) {
        for (int row = 0; row < stage.size; ++row) {
            const int kind = stage.Cell(column, row).kind;
            if (kind == Kind::Empty || kind == Kind::Character)
                continue;
            const BrioVector2 at = GetCellScenePosition(TrapCell{column, row});
            SpawnParticles("PARTICLE_TRAP_NEW_LEVEL", at.x, at.y, true);
        }
    }
    // 20 passes shake for 3 seconds, and moves are refused meanwhile.
    Shake(Clip(kTrembleClip), 20, 160.0f, 0.0f);
    PlayOnce("SOUND_MINIGAME_TRAP_BRIDGE_CRUSH");
    const float width = gApp != nullptr ? static_cast<float>(gApp->GetWidth()) : 1024.0f;
    const float height = gApp != nullptr ? static_cast<float>(gApp->GetHeight()) : 768.0f;
    SpawnParticlesDelayed("PARTICLE_TRAP_NEW_BOARD", width / 2.0f, height / 2.0f, 1.0f, true);
    // With the list empty, fireballs still queued find no emitter and end without effect.
    mBoard.GetStage().emitters.clear();
    DropFlames();
    AddCommand(boost::bind(&TrapMiniGame::SetUpScene, this), 0.0f, kNewBoardTime);
    mFacing = TrapDirection::Up;
}

void TrapMiniGame::SkipMinigame()
{
    // A second skip would finish the set twice.
    if (IsClosing() || mCloseRequested)
        return;
    CloseMessage();
    EndZoomOnWidget(nullptr);
    if (mHud)
        mHud->PushBusy();
    if (TMenuWidget* hud = dynamic_cast<TMenuWidget*>(mHud.get()))
        hud->HideMinigameEndButton();
    // With no stages left StageFinished goes to its closing branch whatever stage was being
    // played, and FinishClose reports the set as finished. mSkipped also has to be set before that
    // call, because closing reads it.
    mBoard.GetStage().stagesLeft = 0;
    mSkipped = true;
    StageFinished(false);
}

void TrapMiniGame::DoClose()
{
    if (mCloseRequested)
        return;
    mCloseRequested = true;
    BeforeClose();
    // The three values are taken now and handed to FinishClose, so what happens during the fade
    // does not change the report. The result itself is sent without waiting.
    AddDelayedCall(boost::bind(&TrapMiniGame::FinishClose, this, GetStagesLeft() > 1, mNoRestartInStage,
                               mAllStagesSolved),
                   GetFadeTime());
    // Closing before the last stage is done counts as leaving, whatever was solved until then.
    if (!mSetDone)
        SendResult(sMinigameResult::LEFT);
    else
        SendResult(mSkipped ? sMinigameResult::SKIPPED : sMinigameResult::FINISHED);
}

void TrapMiniGame::FinishClose(bool manyLeft, bool noRestart, bool allSolved)
{
    CloseScreen();
    // Left with further stages to go: the stage is reported without the no-restart mark, and the
    // set is not reported as finished.
    if (manyLeft) {
        ReportMinigameSolved(false);
        return;
    }
    ReportMinigameSolved(noRestart);
    ReportMinigameFinished(allSolved);
}

// --- tutorial ------------------------------------------------------------------------------------

bool TrapMiniGame::IsTutorialActive() const
{
    // Shown in set "H" alone, until step 4 of its second stage records it as seen.
    return mSetName == "H" && !IsGameCompleted(kTutorialSeen);
}

void TrapMiniGame::ReleaseSkipCountdown()
{
    if (!mHud)
        return;
    // After a skip-blocking push the menu is released again; otherwise the countdown held back by
    // OnFirstModeSwitched starts here.
    if (mHud->IsBusy())
        mHud->PopBusy();
    else
        mHud->StartCountdown(kSkipSeconds, boost::function<void()>());
}

// Each step passes the next one as the callback of its text or close-up, so the player's clicks
// drive the sequence. Step 3 of stage 2 is the exception: it waits for a crystal to break or for
// the message about a spoiled script to close.
void TrapMiniGame::RunTutorialStep(int step)
{
    if (!IsTutorialActive() || !mTrapScene)
        return;
    const auto next = [this](int k) {
        return boost::function<void()>(boost::bind(&TrapMiniGame::RunTutorialStep, this, k));
    };
    if (mStage == 1) {
        switch (step) {
        case 0: ShowTutorialPanel(SceneText("TUTORIAL_1"), next(1), true, true); break;
        case 1:
            ShowTutorialMessage(SceneText("TUTORIAL_2"), boost::function<void()>(), false);
            // Arrow 0 is Up. The click that makes the move also ends the close-up, through
            // ButtonDepress, and so leads to step 2.
            if (!mArrows.empty())
                ZoomOnWidget(mArrows[0].get(), next(2), 0, 1.0f);
            break;
        case 2:
            // Arrow 3 is Right, so all four must exist.
            if (mArrows.size() > 3) {
                CloseMessage();
                ShowTutorialMessage(SceneText("TUTORIAL_3"), boost::function<void()>(), false);
                // The arrows took the step up with the click that ended the first close-up, so
                // the right arrow already stands beside the cell the heroine walks to.
                ZoomOnWidget(mArrows[3].get(), next(3), 0, 1.0f);
            }
            break;
        case 3:
            CloseMessage();
            ShowTutorialMessage(SceneText("TUTORIAL_4"), boost::function<void()>(), true);
            ReleaseSkipCountdown();
            break;
        default: break;
        }
        return;
    }
    if (mStage != 2)
        return;
    switch (step) {
    case 0: ShowTutorialPanel(SceneText("TUTORIAL_5"), next(1), true, true); break;
    case 1: {
        const ClipPtr board = BoardClip();
        // The text points at the piece in cell (1,1), or at the cell itself when no piece stands
        // there.
        const ClipPtr target = board ? board->FindChild(PieceName(TrapCell{1, 1})) : ClipPtr();
        const BrioVector2 at = target ? target->GetAbsolutePosition() : GetCellScenePosition(TrapCell{1, 1});
        ShowTutorialMessageAt(SceneText("TUTORIAL_6"), at.x, at.y, next(2), false, true);
        break;
    }
    case 2: ReleaseSkipCountdown(); break;
    case 3:
        // The texts that only go on when closed take the player's click anywhere.
        if (const ClipPtr lever = Clip(kLeverClip)) {
            const BrioVector2 at = lever->GetAbsolutePosition();
            ShowTutorialMessageAt(SceneText("TUTORIAL_8"), at.x, at.y, next(4), true, true);
        }
        break;
    case 4: {
        CloseMessage();
        const TMenuWidget* hud = dynamic_cast<const TMenuWidget*>(mHud.get());
        if (hud != nullptr && hud->GetQuestionButton()) {
            const ButtonEx& button = *hud->GetQuestionButton();
            ShowTutorialMessageAt(SceneText("TUTORIAL_9"), button.mX + 30.0f, button.mY + 40.0f,
                                  boost::bind(&GamesBase::CloseMessage, this), true, true);
        }
        // Recorded at the very last step, so leaving earlier shows the tutorial again next time.
        AddCompletedGame(kTutorialSeen);
        break;
    }
    default: break;
    }
}

// --- the hint script -------------------------------------------------------------------------------

bool TrapMiniGame::IsMoveAcceptable(TrapCell from, TrapCell to)
{
    return mBoard.KeepsConstraints(from, to);
}

void TrapMiniGame::PointAtSpoiledPiece(TrapCell to)
{
    // Stays empty outside the tutorial. Within it, closing the message leads to step 3, which on
    // stage 2 points at the lever that restarts the board.
    boost::function<void()> onClose;
    if (IsTutorialActive())
        onClose = boost::bind(&TrapMiniGame::RunTutorialStep, this, 3);
    ShowMessageAutoTimeWithCallback(SceneText("Restart"), kMessageFade, onClose);
    const ClipPtr board = BoardClip();
    if (!board || FindImage(kHandImage) == nullptr)
        return;
    // Transparent first, then up to full and down to nothing, over and over.
    const boost::shared_ptr<TFaderInf> blinking =
        ShowPulsingImage(kHandImage, kHandBlink, kHandBlink, 1.0f, 1.0f, 0.0f, true, nullptr);
    // The clip has no name, so it cannot be mistaken for a piece. It blinks on the figure's new
    // cell until the board is built again.
    const ClipPtr clip = board->CreateChild(blinking, "");
    if (!clip)
        return;
    const BrioVector2 centre = mGeometry.CellCentre(to.column, to.row);
    clip->GetTransformPtr()->SetPosition(centre.x, centre.y);
    clip->GetTransformPtr()->SetScale(mGeometry.tileScale);
    mSpoiledHand = clip;
}

// Ticks off the scripted move that a figure's move fulfils, either exactly or through one of its
// alternatives. A move that fits neither is handed to RepairHints, so that the script still starts
// from where the figures stand.
void TrapMiniGame::AdvanceHints(TrapCell from, TrapCell to)
{
    std::vector<TrapHint>& hints = mBoard.GetStage().hints;
    bool matched = false;
    for (std::size_t i = 0; i < hints.size(); ++i) {
        TrapHint& hint = hints[i];
        if (hint.done || CellOf(hint, false) != from)
            continue;
        // The scripted move itself was made; nothing else needs to change.
        if (CellOf(hint, true) == to) {
            hint.done = true;
            return;
        }
        for (TrapHint& alternative : hint.alternatives) {
            if (CellOf(alternative, false) != from || CellOf(alternative, true) != to)
                continue;
            // An alternative marked over also reaches into the following hint: without
            // alternatives that one is done as well, otherwise its first alternative takes its
            // place.
            if (alternative.over && i + 1 < hints.size()) {
                TrapHint& next = hints[i + 1];
                if (next.alternatives.empty()) {
                    next.done = true;
                } else {
                    const TrapHint first = next.alternatives.front();
                    next.sourceColumn = first.sourceColumn;
                    next.sourceRow = first.sourceRow;
                    next.destinationColumn = first.destinationColumn;
                    next.destinationRow = first.destinationRow;
                }
            }
            alternative.done = true;
            hint.done = true;
            matched = true;
        }
    }
    if (!matched)
        RepairHints(from, to);
}

void TrapMiniGame::RepairHints(TrapCell from, TrapCell to)
{
    std::vector<TrapHint>& hints = mBoard.GetStage().hints;
    // The first open move of this figure is the one to mend. When there is none, the script does
    // not need the figure and stays as it is.
    const auto found = std::find_if(hints.begin(), hints.end(),
                                    [&](const TrapHint& hint) { return !hint.done && CellOf(hint, false) == from; });
    if (found == hints.end() || CellOf(*found, true) == to)
        return;
    const TrapCell destination = CellOf(*found, true);
    // A vertical move, say (2,5) to (2,2). Had the figure gone to (2,4), the hint would now start
    // there; had it gone sideways to (3,5), a move back from (3,5) to (2,5) is put before it. The
    // return matters, as insert makes found invalid.
    if (destination.column == from.column) {
        if (to.column == from.column)
            SetSource(*found, to);
        else
            hints.insert(found, MoveBackHint(from, to));
        return;
    }
    // The same for a horizontal move: leaving the row calls for a move back first, while staying
    // in it just shifts the start.
    if (from.row == destination.row && to.row != destination.row)
        hints.insert(found, MoveBackHint(from, to));
    else
        SetSource(*found, to);
}

bool TrapMiniGame::RequestHint()
{
    // False means the request was refused and nothing was shown. True covers the cases where
    // ShowHint has just a message to give.
    if (mBoard.IsMoving() || mShaking || !mSetUp)
        return false;
    ShowHint();
    return true;
}

void TrapMiniGame::ShowHint()
{
    mHintTrail.clear();
    // Once a move has broken the script its remaining steps lead nowhere, so the player is told to
    // restart.
    if (!mBoard.IsHintScriptValid()) {
        ShowMessageAutoTime(SceneText("Restart"), kMessageFade);
        return;
    }
    const std::vector<TrapHint>& hints = mBoard.GetStage().hints;
    const auto open = std::find_if(hints.begin(), hints.end(), [](const TrapHint& hint) { return !hint.done; });
    if (open == hints.end()) {
        ShowMessageAutoTime("TRAP_LAST_MOVE_HINT", kMessageFade);
        return;
    }
    const TrapCell source = CellOf(*open, false);
    const TrapCell destination = CellOf(*open, true);
    const int dx = destination.column - source.column;
    const int dy = destination.row - source.row;
    // Scripted moves are straight, so one of dx and dy is 0 and the sum's size is the number of
    // steps.
    const int k = std::abs(dx + dy);
    const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    const int sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    // Both ends are included: from (2,5) to (2,2) k is 3, and four sparks follow each other at 0,
    // 1, 2 and 3 times kHintStep.
    for (int s = 0; s <= k; ++s) {
        const TrapCell cell{source.column + sx * s, source.row + sy * s};
        const float t = kHintStep * static_cast<float>(s);
        mHintTrail.emplace_back(cell, t);
        const BrioVector2 at = GetCellScenePosition(cell);
        SpawnParticlesDelayed("PARTICLE_TRAP_HINT", at.x, at.y, t, true);
        PlaySoundNamedLater(t, "SOUND_MINIGAME_TRAP_HINT", 0, 1.0, false, 0.0f, false);
    }
}

} // namespace Brio
