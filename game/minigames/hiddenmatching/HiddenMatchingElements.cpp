// The screen's life, its levels and the board; the play is in HiddenMatchingPlay.cpp.
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/ProgramState.h"
#include "framework/particles/RandomFloat.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/common/MinigameRandom.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

// Also the end of the profile key that holds the finished stages, so changing it would lose sight
// of the progress players have already stored.
const char* const HiddenMatchingElements::kClassName = "HiddenMatchingElements";
const char* const HiddenMatchingElements::kGroupName = "HiddenMatchingElements";
const char* const HiddenMatchingElements::kSceneFile = "properties\\SceneHiddenMatchingElements.xml";
const char* const HiddenMatchingElements::kStringsFile = "properties\\localized\\HiddenMatchingElements.xml";
const char* const HiddenMatchingElements::kHelpFile = "properties/QuestionHints/HiddenMatchingEl.xml";
const char* const HiddenMatchingElements::kTutorialSeen = "HiddenMatchingElements";
const char* const HiddenMatchingElements::kFaceImage = "IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_FACE";
const char* const HiddenMatchingElements::kHoleImage = "IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_BACKGROUND_HOLE";
const char* const HiddenMatchingElements::kPlateImage = "IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_GOLDEN_PLATE";
const char* const HiddenMatchingElements::kPointsProperty = "HIDDEN_MATCHING_ELEMENTS";

namespace {

const char* const kHmeStartSound = "SND_COMMON_MG_START";
const char* const kHmeNewStageSound = "SOUND_HIDDEN_EL_CHEST_NEW_STAGE";
// In degrees, applied to the centre face and the holes; the plates and symbols are placed without
// a turn.
constexpr float kHmeTurned = 45.0f;

HiddenMatchingLevelTable& HmeLevels()
{
    // Built at the first call, so it can be used even while other static objects are still being
    // set up.
    static HiddenMatchingLevelTable table;
    return table;
}

// Each program reads the levels of its own data.
const ProgramStateReset gHmeLevelsReset(&HiddenMatchingElements::ResetLevelTable);

} // namespace

// --- the levels --------------------------------------------------------------------------------

bool HiddenMatchingElements::LoadLevels()
{
    HiddenMatchingLevelTable& table = HmeLevels();
    // False here means that there was nothing to do, so a caller cannot take false alone for a
    // failed read.
    if (table.loaded)
        return false;
    const HiddenMatchingLevelResult result = ReadHiddenMatchingLevelFile(kHiddenMatchingLevelsFile, table);
    // A failed read is reported and not raised: the screen goes on with whatever the table holds.
    if (!result.loaded)
        std::fprintf(stderr, "Hidden matching levels %s: %s\n", kHiddenMatchingLevelsFile, result.error.c_str());
    return result.loaded;
}

const HiddenMatchingLevelTable& HiddenMatchingElements::GetLevelTable()
{
    return HmeLevels();
}

void HiddenMatchingElements::ResetLevelTable()
{
    // Assigns into the same object, so references handed out by GetLevelTable stay valid and show
    // the new contents.
    HmeLevels() = HiddenMatchingLevelTable();
}

// --- construction ------------------------------------------------------------------------------

HiddenMatchingElements::HiddenMatchingElements(IGameApp* app, std::shared_ptr<GamesBase> owner)
    : TakeUseGamesBase(app), mOwner(std::move(owner))
{
    if (gApp != nullptr)
        mResourceGroup = gApp->GetResourceGroup(kGroupName);
    mScene = Scene::Create();
    mSubGame.scene = mScene;
    // Without a profile the key stays empty, which KeepProgress takes as having nowhere to store
    // the count.
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile()) {
        // The location is part of the key, so the same game opened from another location counts
        // its own stages.
        msStageKey = profile->msCurLocation + kClassName;
        // A player can edit the profile: a negative count is no stage finished.
        miStage = std::max(0, profile->GetInt(msStageKey, 0));
    }
}

HiddenMatchingElements::~HiddenMatchingElements()
{
    if (mScene)
        mScene->Clear();
    mOnPairResult.clear();
    mCells.clear();
    // The current sub-game was set to a member of this object, so the pointer has to be withdrawn
    // before the member goes.
    SetCurrentSubGame(nullptr);
}

// --- the screen --------------------------------------------------------------------------------

void HiddenMatchingElements::OnAddedToManager(WidgetManager* manager)
{
    TakeUseGamesBase::OnAddedToManager(manager);
    // Lets a screen that was closed before be closed again after it is added anew.
    mbCloseRequested = false;
    StartScreen();
    if (QueueResourceGroup(mResourceGroup))
        StartBackgroundLoading();
    if (mOwner) {
        // The profile records the opening location and not this screen as the player's place.
        if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
            profile->SetCurrentLocation(mOwner->GetClassName());
    }
}

void HiddenMatchingElements::KeepProgress() const
{
    if (msStageKey.empty())
        return;
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        profile->SetInt(msStageKey, miStage);
}

void HiddenMatchingElements::RequestSave()
{
    // The count has to be in the profile before the profile is written.
    KeepProgress();
    WriteCurrentProfile();
}

void HiddenMatchingElements::OnRemovedFromManager(WidgetManager* manager)
{
    KeepProgress();
    TakeUseGamesBase::OnRemovedFromManager(manager);
}

void HiddenMatchingElements::Update()
{
    TakeUseGamesBase::Update();
    // Asks for a redraw at each update, so that movement in the scene keeps showing.
    MarkDirty();
}

void HiddenMatchingElements::Draw(Graphics& g)
{
    if (mScene) {
        // Drawn from back to front: scene, particles, overlays, and last what the base class
        // draws.
        mScene->Draw(g);
        DrawParticles(g);
        DrawOverlays(g);
    }
    TakeUseGamesBase::Draw(g);
}

void HiddenMatchingElements::StartScreen()
{
    // The scene is built only after the fade time has passed.
    AddDelayedCall(boost::bind(&HiddenMatchingElements::BuildScene, this), GetFadeTime());
}

void HiddenMatchingElements::DoClose()
{
    // Closing takes effect after a delay, so a second request in the meantime must not send the
    // result or queue the end again.
    if (mbCloseRequested)
        return;
    mbCloseRequested = true;
    // A won game does not report that the player left.
    if (!mbWon)
        SendResult(sMinigameResult::LEFT);
    BeforeClose();
    AddDelayedCall(boost::bind(&HiddenMatchingElements::FinishClose, this), GetFadeTime());
}

void HiddenMatchingElements::FinishClose()
{
    // A copy: the owner is let go before the push takes it.
    const std::shared_ptr<GamesBase> owner = std::move(mOwner);
    CloseScreen();
    // Only a win pushes the opening location from here.
    if (mbWon && owner) {
        if (IGameApp* app = GetGameApp())
            app->PushScreen(owner, false);
    }
}

// --- the set-up --------------------------------------------------------------------------------

void HiddenMatchingElements::BuildScene()
{
    // Everything a previous run may have left is reset before loading, so the set-up can run from
    // the start again.
    ClearScene();
    mScene->SetOwner(this);
    mScene->Clear();
    mCells.clear();
    mbSetUp = false;
    mbWon = false;
    mbSkipping = false;
    mbFirstChosen = false;
    miZoomedCell = -1;
    mOnPairResult.clear();
    // The group is loading in the background when the opening location did not load it.
    if (mResourceGroup)
        WaitForLoaderIdle();
    // A failed load is only reported; the steps below still run, and the board's clips are then
    // simply not found.
    if (!mScene->LoadFile(kSceneFile)) {
        const std::string& why = mScene->GetLoadMessage();
        std::fprintf(stderr, "The hidden matching symbols cannot start: %s does not load%s%s\n", kSceneFile,
                     why.empty() ? "" : ": ", why.c_str());
    }
    if (mHud) {
        // The loaded scene provides the menu clip, so this has to follow the load. The HUD is
        // built only when it has no scene yet.
        mScene->ReplaceClipContent("_root.Menu", mHud, "Menu", false);
        if (!mHud->GetScene())
            mHud->Build();
    }
    SetScene(mScene);
    LoadLevels();
    if (IGameApp* app = GetGameApp())
        app->LoadProperties(kStringsFile);
    mSubGame.scene = mScene;
    // Hands out a pointer to a member, which the destructor takes back.
    SetCurrentSubGame(&mSubGame);

    // The count is the profile's, while the opening location's progress lives in its save,
    // which may lag behind: a game whose two stages were finished is won at once.
    const bool finishedBefore = miStage >= HiddenMatchingLevelTable::kStages;
    if (!finishedBefore) {
        StartStage();
        // The tutorial is queued only when there is still a stage to play.
        AddCommand(boost::bind(&HiddenMatchingElements::TutorialStep, this, 1, false), 0.0f, kTutorialFirstDelay);
    }
    OnSceneReady(true);
    TMenuWidget* hud = dynamic_cast<TMenuWidget*>(mHud.get());
    if (mHud) {
        mHud->SetSearchPanelAllowed(true);
        mHud->ChangePanelMode(2, boost::bind(&HiddenMatchingElements::StartSkipCountdownIfSeen, this));
    }
    // The help scene is loaded only when the HUD has none, and set only when its file loads.
    if (hud != nullptr && !hud->GetQuestionScene()) {
        const boost::shared_ptr<Scene> help = Scene::Create();
        if (help->LoadFile(kHelpFile))
            hud->SetQuestionScene(0, help);
    }
    if (hud != nullptr)
        hud->EnableMinigameExit(true);
    RefreshStageCounter();
    mbSetUp = true;
    // Comes last, so that the HUD is ready and mbSetUp is true before the win is handled.
    if (finishedBefore)
        Win();
}

void HiddenMatchingElements::StartStage()
{
    PlaySoundNamed(miStage == 0 ? kHmeStartSound : kHmeNewStageSound, 0, 1.0, false, 0.0f, false);
    const HiddenMatchingLevelTable& table = HmeLevels();
    // A stage number outside the table gives a default level instead of an access out of range.
    const sHiddenMatchingLevel level = miStage >= 0 && miStage < HiddenMatchingLevelTable::kStages
                                           ? table.levels[static_cast<std::size_t>(miStage)]
                                           : sHiddenMatchingLevel();
    miColumns = level.columns;
    miRows = level.rows;
    // Each stage is laid out at its own scale.
    const HiddenMatchingGeometry geometry = HiddenMatchingStageGeometry(miColumns, miRows);
    mfScale = geometry.scale;
    mfOriginX = geometry.originX;
    mfOriginY = geometry.originY;

    // The order matters: the old cells must go first because AssignSymbols appends to the list,
    // and BuildBoard needs the finished list and the pending face.
    ClearBoard();
    AssignSymbols();
    BuildBoard();
    mbInputLocked = false;
    BuildOverlays(false);
    if (mHud)
        mHud->BringButtonsToFront();
    // A stage the file left empty has no pair to match: it ends at once instead of never.
    if (miPairsLeft <= 0)
        FinishStage();
}

// Puts the stage's stored scale and origin back together, so that positions asked for later agree
// with the board as it was laid out.
HiddenMatchingGeometry HiddenMatchingElements::GetGeometry() const
{
    HiddenMatchingGeometry geometry;
    geometry.scale = mfScale;
    geometry.originX = mfOriginX;
    geometry.originY = mfOriginY;
    geometry.cellSize = mfCellSize;
    return geometry;
}

BrioVector2 HiddenMatchingElements::CellPosition(int column, int row) const
{
    return GetGeometry().CellPosition(column, row);
}

std::string HiddenMatchingElements::SymbolImageId(int kind)
{
    // Kinds count from 0 and image names from 1, so kind 0 uses the image ending in SYMBOL_1. A
    // kind out of range gives an empty name.
    if (kind < 0 || kind >= kKinds)
        return std::string();
    return "IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_SYMBOL_" + std::to_string(kind + 1);
}

// Makes the cells in matching pairs, still without places. A 4 x 4 board has 25 positions: the odd
// one is kept for the centre face, leaving 24 cells in 12 pairs.
void HiddenMatchingElements::AssignSymbols()
{
    int positions = HiddenMatchingPositionCount(miColumns, miRows);
    mbFacePending = positions % 2 != 0;
    if (mbFacePending)
        --positions;
    miPairsLeft = positions / 2;
    mCells.reserve(static_cast<std::size_t>(positions));
    for (int pair = 0; pair < miPairsLeft; ++pair) {
        // A draw of exactly 12 counts as the last kind.
        const int kind = std::min(static_cast<int>(RandomFloat(0.0f, static_cast<float>(kKinds))), kKinds - 1);
        // Both cells of a pair share one draw. Separate pairs may draw the same kind, so a symbol
        // can appear on four or more cells.
        for (int twice = 0; twice < 2; ++twice) {
            const auto cell = std::make_shared<Cell>();
            cell->kind = kind;
            mCells.push_back(cell);
        }
    }
}

ClipPtr HiddenMatchingElements::BoardClip() const
{
    return mScene ? mScene->GetClip("_root.Board") : ClipPtr();
}

ClipPtr HiddenMatchingElements::AddBoardImage(const std::string& imageId, int column, int row, bool named)
{
    const ClipPtr board = BoardClip();
    if (!board)
        return ClipPtr();
    const std::string name = named ? std::to_string(column) + "-" + std::to_string(row) : std::string();
    const ClipPtr clip = board->CreateChild(boost::make_shared<TImageExRenderable>(imageId), name);
    if (!clip)
        return ClipPtr();
    const BrioVector2 at = CellPosition(column, row);
    clip->SetPosition(at.x, at.y);
    clip->SetScale(mfScale);
    return clip;
}

// Finds the plate by the name AddBoardImage gave it, so both must build the column and row in the
// same way. Empty for an index without a cell or when there is no scene.
boost::shared_ptr<TImageExRenderable> HiddenMatchingElements::GetPlateImage(int index) const
{
    const CellPtr cell = CellAt(index);
    if (!cell || !mScene)
        return {};
    return mScene->GetContentAs<TImageExRenderable>("_root.Board." + std::to_string(cell->column) + "-" +
                                                    std::to_string(cell->row));
}

HiddenMatchingElements::CellPtr HiddenMatchingElements::CellAt(int index) const
{
    // Gives an empty pointer for -1, the value that stands for no cell, as well as for indexes
    // past the end.
    if (index < 0 || index >= static_cast<int>(mCells.size()))
        return CellPtr();
    return mCells[static_cast<std::size_t>(index)];
}

// Shuffles the cells, then deals them out line by line. Each cell is swapped with one at or before
// it: for i = 4 a draw of 17 picks 17 % 5 = 2. The shuffle must come first, because a cell's index
// also becomes its button's id.
void HiddenMatchingElements::BuildBoard()
{
    // The C library's shuffle, on the minigames' generator: a board has far fewer cells than
    // one draw's range.
    for (std::size_t i = 1; i < mCells.size(); ++i)
        std::swap(mCells[i], mCells[static_cast<std::size_t>(MinigameRand()) % (i + 1)]);

    // Stays at -1 when the board has an even number of positions and so no face.
    miFaceColumn = -1;
    miFaceRow = -1;
    const int count = static_cast<int>(mCells.size());
    const int side = static_cast<int>(mfScale * mfCellSize);
    int i = 0;
    for (int line = 0; line < 2 * miRows - 1; ++line) {
        const int length = HiddenMatchingLineLength(miColumns, miRows, line);
        for (int column = 0; column < length; ++column) {
            if (i == count / 2 && mbFacePending) {
                // The centre face takes a position but no cell.
                mbFacePending = false;
                miFaceColumn = column;
                miFaceRow = line;
                if (const ClipPtr face = AddBoardImage(kFaceImage, column, line, false))
                    face->RotateDegrees(kHmeTurned);
                continue;
            }
            if (i >= count)
                continue;
            Cell& cell = *mCells[static_cast<std::size_t>(i)];
            cell.row = line;
            cell.column = column;
            cell.matched = false;
            const BrioVector2 at = CellPosition(column, line);
            cell.button = CreateButton(nullptr, L"", nullptr, CellButtonId(i));
            if (cell.button) {
                // Bounds start at the top left corner: a centre of (250, 95) with a side of 120
                // gives (190, 35).
                cell.button->SetBounds(static_cast<int>(at.x - static_cast<float>(static_cast<int>(side * 0.5f))),
                                       static_cast<int>(at.y - static_cast<float>(static_cast<int>(side * 0.5f))),
                                       side, side);
                cell.button->SetUseHitMask(true);
                // The plate's image is what the player sees; the button stays hidden and only
                // takes the clicks.
                cell.button->SetVisible(false);
                cell.button->SetHitWhenHidden(true);
            }
            cell.hole = AddBoardImage(kHoleImage, column, line, false);
            if (cell.hole)
                cell.hole->RotateDegrees(kHmeTurned);
            // Added after the hole so that it covers it, and named so that GetPlateImage can find
            // it.
            cell.plate = AddBoardImage(kPlateImage, column, line, true);
            ++i;
        }
    }
    // Above every hole and plate.
    const ClipPtr board = BoardClip();
    // A separate pass, because symbols added in the loop above would end up below the plates of
    // later positions.
    for (const CellPtr& cell : mCells) {
        if (!board)
            break;
        const auto symbol = boost::make_shared<TImageExRenderable>(SymbolImageId(cell->kind));
        cell->symbol = board->CreateChild(symbol, "");
        if (!cell->symbol)
            continue;
        const BrioVector2 at = CellPosition(cell->column, cell->row);
        cell->symbol->SetPosition(at.x, at.y);
        cell->symbol->SetScale(mfScale);
        // Symbols start out hidden; the board first shows its plates.
        cell->symbol->SetVisible(false);
    }
    mbFirstChosen = false;
    DropBoardIn();
}

void HiddenMatchingElements::ClearBoard()
{
    for (const CellPtr& cell : mCells) {
        // Only buttons that still have a parent are dropped. This has to happen before the cells
        // are cleared, since the buttons are reached through them.
        if (cell->button && cell->button->GetParent() != nullptr)
            DropTrackedWidget(cell->button.get());
    }
    mCells.clear();
    // Holes, plates, symbols and the face are all children of the board clip, so this takes them
    // away together.
    if (const ClipPtr board = BoardClip())
        board->RemoveAllChildren();
}

} // namespace Brio
