/*
 * Runs a sliding-block puzzle screen that plays a set of stages in order. StartStage moves the old
 * board to temporary clips, then loads the level file with this object as the builder, so the
 * callbacks fill the model, the block clips and the arrow buttons before the load returns. A click
 * on an arrow reaches SlideBlock through its widget id; the model decides the slide, and timed
 * commands move the clip, free the model and, once the exit is reached, call StageWon. Model,
 * views and arrow ids share one block index. Commands that may fire after a stage change hold the
 * model or scene weakly.
 */
#include "game/minigames/sliders/SlidersMinigame.h"

#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/ProfileOperations.h"
#include "game/hud/MenuWidget.h"
#include "game/minigames/common/MinigameRandom.h"
#include "game/minigames/sliders/SlidersSolver.h"

#include <cmath>
#include <cstdio>

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const char* const kRoot2 = "_root.root2";
const char* const kBoard = "_root.root2.Board";
const char* const kBoardBackground = "_root.root2.BoardBackground";
const char* const kBoardTemp = "_root.root2.BoardTemp";
const char* const kBoardBackgroundTemp = "_root.root2.BoardBackgroundTemp";
// Names the one child of the board clip that carries the blocks. GameCreated creates it and
// StartStage looks it up by this name to copy the old board, so both must use the same string.
const char* const kBoardTransform = "SlidersBoardTransform";
const char* const kResetButton = "_root.root2.ResetButton";
const char* const kHintClip = "_root.root3.Hint";

const char* const kArrowImage = "IMAGE_MINIGAME_SLIDERS_ARROW";
const char* const kArrowDownImage = "IMAGE_MINIGAME_SLIDERS_ARROW2";
const char* const kKeyImage = "IMAGE_MINIGAME_SLIDERS_KEY";
const char* const kCreateBoardParticle = "PARTICLE_SLIDERS_CREATE_BOARD";
const char* const kKnockerParticle = "PARTICLE_SLIDERS_KNOCKER";
const char* const kKeyGlowParticle = "PARTICLE_SLIDERS_KEY_GLOW_1";
const char* const kKeyFlyingParticle = "PARTICLE_SLIDERS_KEY_FLYING_1";
const char* const kMovingSound = "SOUND_SLIDERS_MOVING_BLOCK";
const char* const kToCubbySound = "SOUND_SLIDERS_KEYBLOCK_TO_CUBBY";
const char* const kKeyFlyingSound = "SOUND_SLIDERS_KEY_FLYING";
const char* const kKeyOnPlaceSound = "SOUND_SLIDERS_KEY_ON_PLACE";
const char* const kResetSound = "SOUND_SLIDERS_RESET";
const char* const kHintSound = "SND_COMMON_HINT";

// Indexed by tutorial step: TutorialStep shows entry 0 in step 0, up to entry 4 in step 4.
const char* const kTutorialTexts[] = {"SLIDERS_TUT_LAUNCH", "SLIDERS_TUT_MOVE_BLOCK", "SLIDERS_TUT_CANTSTOP",
                                      "SLIDERS_TUT_CUBBY", "SLIDERS_TUT_RESET"};

// Hint clips are numbered from 1, so StopHintArrows pauses the particles of Hint1 to Hint4.
constexpr int kHintArrows = 4;
constexpr float kCreateBoardX = 512.0f;
constexpr float kCreateBoardY = 334.0f;
constexpr float kHintFailX = 508.0f;
constexpr float kHintFailY = 72.0f;
// Screen pixels a second of a hint arrow's run.
constexpr float kHintArrowSpeed = 200.0f;
constexpr float kKeyFlight = 0.75f;
// Counted from the start of the key's flight, like kKeyFlight, so this sound comes 0.8 seconds
// after the key has landed.
constexpr float kKeyOnPlaceDelay = 1.55f;
constexpr float kKeyScale = 0.8f;
constexpr float kCounterFadeIn = 1.5f;
constexpr float kCubbyTextY = 526.0f;
constexpr float kResetTextX = 512.0f;
constexpr float kResetTextY = 75.0f;

// Gives null when there is no resource manager, so callers that read the image's size must check
// first.
Image* ImageOf(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources ? resources->GetImage(id) : nullptr;
}

// A std-owned widget for a clip content that keeps boost pointers.
boost::shared_ptr<Widget> BoostWidget(const std::shared_ptr<ButtonWidget>& button)
{
    // The deleter does nothing by itself but captures the std pointer. The button therefore lives
    // at least as long as the last boost copy, and only the std count ever deletes it.
    return boost::shared_ptr<Widget>(button.get(), [keep = button](Widget*) {});
}

} // namespace

SlidersMinigame::SlidersMinigame(IGameApp* app, const std::string& levelSet)
    : PuzzleMinigame(app,
                     [&] {
                         sPuzzleSetup setup;
                         setup.sceneFile = "properties\\SceneSlidersMinigame.xml";
                         setup.stringsFile = "properties\\localized\\Sliders.xml";
                         setup.helpFile = "properties/QuestionHints/Sliders.xml";
                         setup.groupName = "SlidersGame";
                         // The set's name is part of the key, so each level set remembers its own
                         // stage.
                         setup.progressKey = std::string(kClassName) + levelSet + "_LAST_STAGE";
                         setup.progressDefault = 1;
                         setup.fillInventory = true;
                         return setup;
                     }()),
      mLevelSet(levelSet), mTemporary(levelSet == kTemporarySet)
{
    // A stored stage outside the set starts it again.
    if (GetProgress() < 1 || GetProgress() > kStages)
        PuzzleMinigame::Progress() = 1;
}

SlidersMinigame::~SlidersMinigame()
{
    // A derived destructor's body runs before the base is destroyed, so the zoom and the tracked
    // arrow buttons are released while the base that handles them is still whole.
    DropBlockViews();
}

ClipPtr SlidersMinigame::SceneClip(const std::string& path) const
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    return scene ? scene->GetClip(path) : ClipPtr();
}

// --- the build ----------------------------------------------------------------------------------

bool SlidersMinigame::ReadTuning(const TuningVariables& variable, std::string& error)
{
    return ReadSlidersTuning(variable, mTuning, error);
}

// Opens the stored stage without a transition and lights the counters of the stages before it: at
// stage 4, counters 1 to 3. The current stage's counter is lit by StageWon.
void SlidersMinigame::BuildBoard()
{
    mSolved = false;
    mHintCommands.clear();
    mResetButton = CreateActiveObject(kRoot2, "ResetButton", "ResetDef");
    if (mResetButton) {
        mResetButton->SetClickHandler([this](ActiveObject&) { ResetStage(); });
        // Stays off until the delayed command in StartStage finds a loaded model whose key is
        // still on the board.
        mResetButton->mSetActive(false);
    }
    StartStage(0.0f);
    for (int k = 1; k < GetStage(); ++k)
        mEnableImageB(std::string(kRoot2) + ".StageCounter" + std::to_string(k) + ".im", GetMinigameScene(), true);
}

// --- stages -------------------------------------------------------------------------------------

void SlidersMinigame::DropBlockViews()
{
    // mTutorialZoom is a raw pointer to an arrow button that mViews shares in owning, so the zoom
    // must end before the views are cleared or the pointer would dangle.
    if (mTutorialZoom) {
        EndZoomOnWidget(mTutorialZoom);
        mTutorialZoom = nullptr;
    }
    for (BlockView& view : mViews) {
        DropTrackedWidget(view.backward.get());
        DropTrackedWidget(view.forward.get());
    }
    mViews.clear();
    // Gives up this object's own references; the clips in the scene are taken down by StartStage,
    // which empties the board clip.
    mBoardClip.reset();
    mKeyClip.reset();
}

// Used for the first stage, the next stage and a reset alike: the stage number comes from
// GetStage(), so a caller that wants another stage must change the progress first. The order
// matters: copy the old board, empty it, drop the views and model, then read the new level into
// the empty clips.
void SlidersMinigame::StartStage(float transition)
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    if (!scene)
        return;
    StopHintArrows();
    // The old board stays on the temporary clips for the transition.
    const ClipPtr board = scene->GetClip(kBoard);
    const ClipPtr background = scene->GetClip(kBoardBackground);
    if (board) {
        // The copy has to be taken before the children are removed. On the first stage there is no
        // such child yet, and nothing is copied.
        if (const ClipPtr old = board->FindChild(kBoardTransform)) {
            scene->AddClipCopy(kBoardTemp, old);
            board->RemoveAllChildren();
        }
    }
    if (background) {
        for (int i = 0; i < background->GetChildCount(); ++i)
            scene->AddClipCopy(kBoardBackgroundTemp, background->GetChild(i));
        background->RemoveAllChildren();
    }
    DropBlockViews();
    // Delayed commands from SlideBlock compare their model with mGame, so from here on a win or a
    // retry left over from the old stage does nothing.
    mGame.reset();
    // The commands below run after the transition, when the scene may be gone, so they hold it
    // weakly and look the clips up again.
    const boost::weak_ptr<Scene> link = scene;
    // Empties the temporary clips once the transition is over, which removes the old board's
    // copies.
    AddCommand(
        [link] {
            if (const boost::shared_ptr<Scene> live = link.lock()) {
                if (const ClipPtr temp = live->GetClip(kBoardTemp))
                    temp->RemoveAllChildren();
                if (const ClipPtr temp = live->GetClip(kBoardBackgroundTemp))
                    temp->RemoveAllChildren();
            }
        },
        0.0f, transition)
        ->SetPersistent(false);

    mLevelFile = SlidersLevelFileName(mLevelSet, GetStage());
    // The reader calls BuildBoardBackground, GameCreated and BlockAdded on this object during this
    // call, so mGame and mViews are already filled when it returns.
    const SlidersLevelRead read = LoadSlidersLevel(mLevelFile, *this);
    if (!read.complete) {
        // The board stays empty (no block read before the failure is shown); the HUD's exit and
        // skip still work.
        DropBlockViews();
        // A failed read may have set a model with some of its blocks. With mGame empty again,
        // slides, resets and hints all return early instead of acting on half a level.
        mGame.reset();
        if (board)
            board->RemoveAllChildren();
        return;
    }
    SpawnParticles(kCreateBoardParticle, kCreateBoardX, kCreateBoardY, true);

    // The background is sent back after the board, so it ends up beneath it; the other order would
    // cover the blocks.
    if (const ClipPtr root2 = scene->GetClip(kRoot2)) {
        if (board)
            root2->SendChildToBack(board);
        if (background)
            root2->SendChildToBack(background);
    }
    // Waits for the end of the transition to set the order of the old and new clips and to allow a
    // reset. The key is checked at that moment, because the player may have won in the meantime.
    AddCommand(
        [this, link] {
            const boost::shared_ptr<Scene> live = link.lock();
            const ClipPtr root2 = live ? live->GetClip(kRoot2) : ClipPtr();
            if (root2) {
                const ClipPtr boardNow = live->GetClip(kBoard);
                const ClipPtr temp = live->GetClip(kBoardTemp);
                if (boardNow && temp)
                    root2->MoveChildAfter(temp, boardNow);
                const ClipPtr backgroundNow = live->GetClip(kBoardBackground);
                const ClipPtr backgroundTemp = live->GetClip(kBoardBackgroundTemp);
                if (backgroundNow && backgroundTemp)
                    root2->MoveChildAfter(backgroundTemp, backgroundNow);
            }
            if (mResetButton && mGame && !mGame->IsKeyOut())
                mResetButton->mSetActive(true);
        },
        0.0f, transition)
        ->SetPersistent(false);
    // Passes the number of stages before this one: at stage 3 it reports 2.
    ReportMinigameLeft(GetStage() - 1);
}

// Called by the reader before the model exists, so it relies on its arguments and the tuning and
// must not touch mGame.
void SlidersMinigame::BuildBoardBackground(int side, int exitColumn)
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    const ClipPtr parent = scene ? scene->GetClip(kBoardBackground) : ClipPtr();
    if (!parent)
        return;
    parent->RemoveAllChildren();
    // The lock's place depends on its picture's height; a missing image counts as height 0 and the
    // layout is still made.
    Image* lock = ImageOf(SlidersLockImage(side));
    const SlidersBackground layout =
        LayOutSlidersBackground(side, exitColumn, mTuning, lock ? static_cast<float>(lock->GetHeight()) : 0.0f);
    // Tiles and lock are placed relative to this container, so the layout's origin is applied
    // once, here.
    const ClipPtr container = parent->CreateChild(boost::shared_ptr<TClipContent>(), std::string());
    if (!container)
        return;
    container->SetPosition(layout.x, layout.y);
    for (const SlidersTile& tile : layout.tiles) {
        const ClipPtr clip = container->CreateChild(boost::make_shared<TImageExRenderable>(tile.image), std::string());
        if (!clip)
            continue;
        clip->GetTransformPtr()->SetScale(layout.scale);
        clip->SetPosition(tile.x, tile.y);
    }
    if (const ClipPtr clip =
            container->CreateChild(boost::make_shared<TImageExRenderable>(layout.lockImage), std::string())) {
        clip->GetTransformPtr()->SetScale(layout.lockScale);
        clip->SetPosition(layout.lockX, layout.lockY);
    }
}

void SlidersMinigame::GameCreated(const std::shared_ptr<SlidersGame>& game)
{
    // Stored before the clip checks, so the model is kept even when the scene has no board clip;
    // BlockAdded then makes views without clips.
    mGame = game;
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    const ClipPtr board = scene ? scene->GetClip(kBoard) : ClipPtr();
    if (!board)
        return;
    const int side = game->GetSide();
    // Half a cell up and left, because rows and columns count from 1 and a block's position is a
    // cell centre. With boardSize 480 and side 6 the offset is -40; column 1 lies one cell of 80
    // further, at 40, the middle of the first cell.
    const float offset = -mTuning.boardSize / (2.0f * static_cast<float>(side));
    mBoardClip = board->CreateChild(boost::shared_ptr<TClipContent>(), kBoardTransform);
    if (!mBoardClip)
        return;
    mBoardClip->SetPosition(offset, offset);
    // The blocks under this clip are placed in unscaled boardCellSize units, and this scale fits
    // pictures and distances to the board's side together. SlideBlock can therefore move a block
    // in the same units whatever the side is.
    mBoardClip->GetTransformPtr()->SetScale(mTuning.ImageScale(side));
}

// Builds the clip of one block with its picture, its key if it has one and its two arrows. The
// parts are laid out as for an upright block, and a horizontal one is turned as a whole at the
// end.
void SlidersMinigame::BlockAdded(SlidersGame& game, int index)
{
    BlockView view;
    const sSlider& block = game.GetBlocks()[static_cast<std::size_t>(index)];
    if (mBoardClip)
        view.clip = mBoardClip->CreateChild(boost::shared_ptr<TClipContent>(), std::string());
    const ClipPtr& clip = view.clip;
    if (clip) {
        const float cell = mTuning.boardCellSize;
        // Distance in cells from the centre of the block's first cell to the middle of the block:
        // 0.5 for length 2, 1 for length 3.
        const float half = static_cast<float>(block.length) * 0.5f - 0.5f;
        clip->SetDrawCenter(true, 0xFF000000u);
        clip->CreateChild(boost::make_shared<TImageExRenderable>(block.length == 2 ? "IMAGE_MINIGAME_SLIDERS_BLOCK_2"
                                                                                    : "IMAGE_MINIGAME_SLIDERS_BLOCK_3"),
                          "SliderImage");
        if (block.key) {
            const ClipPtr keyClip = clip->CreateChild(boost::shared_ptr<TClipContent>(), "KeyClip");
            if (keyClip) {
                if (const ClipPtr image = keyClip->CreateChild(boost::make_shared<TImageExRenderable>(kKeyImage),
                                                               "KeyImage"))
                    image->GetTransformPtr()->SetScale(kKeyScale);
                // FlyKeyTo starts the key's flight from this clip's position and then empties it.
                mKeyClip = keyClip;
            }
        }
        // The holder clip and the returned view entry share the button, so DropBlockViews can
        // reach it without searching the scene.
        const auto makeButton = [&](int id, const char* name, float y, float degrees) {
            const std::shared_ptr<ButtonWidget> button = CreateButton(nullptr, std::wstring(), ImageOf(kArrowImage), id);
            // The whole image takes clicks.
            button->SetBounds(0, 0, button->mWidth, button->mHeight);
            button->mOverImage = ImageOf(kArrowImage);
            button->mDownImage = ImageOf(kArrowDownImage);
            if (const ClipPtr holder = clip->CreateChild(boost::make_shared<TWidgetUpdatable>(BoostWidget(button)), name)) {
                holder->SetPosition(0.0f, y);
                holder->GetTransformPtr()->SetRotationDegrees(degrees);
            }
            return button;
        };
        // The id carries both direction and block index; ButtonPress takes it apart again, and
        // GetSolution builds the same ids for its clicks.
        view.forward = makeButton(kForwardId + index, "ButtonTransform",
                                  half * cell + (block.length == 3 ? -2.0f : 0.0f), 180.0f);
        view.backward = makeButton(kBackwardId + index, "Button2Transform", -half * cell, 0.0f);
        // The clip sits at the block's middle, so half is added along its long axis: a horizontal
        // block of length 3 from column 2 goes to 3 * cell, the centre of its middle cell.
        if (block.horizontal) {
            clip->SetPosition((static_cast<float>(block.column) + half) * cell, static_cast<float>(block.row) * cell);
            clip->GetTransformPtr()->SetRotationDegrees(90.0f);
        } else {
            clip->SetPosition(static_cast<float>(block.column) * cell, (static_cast<float>(block.row) + half) * cell);
        }
    }
    if (static_cast<std::size_t>(index) >= mViews.size())
        mViews.resize(static_cast<std::size_t>(index) + 1);
    // Stored even when no clip could be made, so that an accepted block's index stays valid in
    // mViews.
    mViews[static_cast<std::size_t>(index)] = std::move(view);
}

// Null for an index outside the views or a block without buttons. The pointer is borrowed from
// mViews and must not be kept past DropBlockViews.
ButtonWidget* SlidersMinigame::GetArrowButton(int block, int direction) const
{
    if (block < 0 || static_cast<std::size_t>(block) >= mViews.size())
        return nullptr;
    const BlockView& view = mViews[static_cast<std::size_t>(block)];
    return (direction > 0 ? view.forward : view.backward).get();
}

// --- playing ------------------------------------------------------------------------------------

void SlidersMinigame::ButtonPress(int id, int button, int clickCount)
{
    PuzzleMinigame::ButtonPress(id, button, clickCount);
    // Pressing the arrow the tutorial points at ends the close-up, and the click then goes on to
    // slide the block. The member is cleared first, so code reached from EndZoomOnWidget sees no
    // zoom in progress.
    if (mTutorialZoom && mTutorialZoom->mId == id) {
        ButtonWidget* zoomed = mTutorialZoom;
        mTutorialZoom = nullptr;
        EndZoomOnWidget(zoomed);
    }
    if (!mGame)
        return;
    // Integer division sorts the ids: 400 to 599 are forward arrows, 200 to 399 backward ones, and
    // the rest are left to the base class.
    if (id / 200 == 2)
        SlideBlock(id - kForwardId, 1);
    else if (id / 200 == 1)
        SlideBlock(id - kBackwardId, -1);
}

// Asks the model for the slide and schedules what follows from its answer. The clip's movement,
// the end of the busy state and a possible win share the model's busyTime, so they end together.
void SlidersMinigame::SlideBlock(int index, int direction)
{
    if (!mGame)
        return;
    const std::shared_ptr<SlidersGame> game = mGame;
    const SlidersSlide slide = game->Slide(index, direction, mTuning.slidingSpeed);
    // A deferred slide is not lost: it is tried again after kSlidersBusyRetry, and again after
    // that for as long as the model answers the same.
    if (slide.deferred) {
        // The retry belongs to this model: a new stage's model ignores it.
        const std::weak_ptr<SlidersGame> held = game;
        AddCommand(
            [this, held, index, direction] {
                const std::shared_ptr<SlidersGame> live = held.lock();
                if (live && live == mGame)
                    SlideBlock(index, direction);
            },
            0.0f, kSlidersBusyRetry)
            ->SetPersistent(false);
        return;
    }
    // A model that is not busy after the call started no slide, so there is nothing to show or
    // time.
    if (index < 0 || static_cast<std::size_t>(index) >= game->GetBlocks().size() || !game->IsBusy())
        return;
    const sSlider& block = game->GetBlocks()[static_cast<std::size_t>(index)];
    const float seconds = slide.busyTime;
    // The win is called only when the block has finished moving. Until then the arrows are
    // disabled and the reset button is off, so the player cannot start anything on a board that is
    // already won.
    if (slide.exitReached) {
        for (BlockView& view : mViews) {
            if (view.backward)
                view.backward->SetDisabled(true);
            if (view.forward)
                view.forward->SetDisabled(true);
        }
        const std::weak_ptr<SlidersGame> held = game;
        AddCommand(
            [this, held] {
                const std::shared_ptr<SlidersGame> live = held.lock();
                if (live && live == mGame)
                    StageWon();
            },
            0.0f, seconds)
            ->SetPersistent(false);
        if (mResetButton)
            mResetButton->mSetActive(false);
    }
    const ClipPtr& clip = mViews[static_cast<std::size_t>(index)].clip;
    if (clip && slide.cellsMoved > 0) {
        // A signed speed, not a distance; the distance comes from running it for busyTime. A
        // boardCellSize of 60 and a slidingSpeed of 5 give 300 units a second, which covers three
        // cells in 0.6 seconds.
        const float speed = static_cast<float>(direction) * mTuning.boardCellSize * mTuning.slidingSpeed;
        MoveTo(clip->GetTransformPtr(), block.horizontal ? speed : 0.0f, block.horizontal ? 0.0f : speed, seconds,
               0.0f, false)
            ->SetPersistent(false);
    }
    // Frees the model for the next slide; without it each later click would be deferred. It
    // touches the model alone, so unlike the win it needs no comparison with mGame.
    const std::weak_ptr<SlidersGame> held = game;
    AddCommand(
        [held] {
            if (const std::shared_ptr<SlidersGame> live = held.lock())
                live->SetBusy(false);
        },
        0.0f, seconds)
        ->SetPersistent(false);
    // A slide that moves no cell is silent.
    if (slide.cellsMoved >= 1)
        PlaySoundNamed(slide.exitReached ? kToCubbySound : kMovingSound, 0, 1.0, false,
                       slide.exitReached ? seconds : -1.0f, slide.exitReached);
}

// Sends the key to the stage's counter, then after the fading time opens the next stage or, on the
// last one, ends the set.
void SlidersMinigame::StageWon()
{
    const float fading = mTuning.stageCountersFadingTime;
    const int stage = GetStage();
    const std::string counter = std::string(kRoot2) + ".StageCounter" + std::to_string(stage) + ".im";
    float x = 0.0f;
    float y = 0.0f;
    if (const ClipPtr clip = SceneClip(counter)) {
        mEnableImageB(counter, GetMinigameScene(), true);
        if (const auto image = boost::dynamic_pointer_cast<TImageExRenderable>(clip->GetContent()))
            image->SetVisible(true);
        // The counter's place on screen is the target of both the glow and the key; without the
        // clip they go to 0, 0.
        const BrioVector2 at = clip->GetAbsolutePosition();
        x = at.x;
        y = at.y;
        // The fade starts one second before the stage changes, but not before now: a fading time
        // of 3 gives a delay of 2, and 0.5 gives 0.
        StartFaderInSceneLater(counter, GetMinigameScene(), std::max(0.0f, fading - 1.0f), kCounterFadeIn, false);
    }
    SpawnParticlesDelayed(kKeyGlowParticle, x, y, std::max(0.0f, fading - 1.0f), true);
    FlyKeyTo(x, y);
    if (stage >= kStages) {
        AddCommand([this] { FinishSet(true); }, 0.0f, fading)->SetPersistent(false);
    } else {
        // Moved on at once, since the StartStage scheduled below reads the stage number when it
        // runs.
        PuzzleMinigame::Progress() = stage + 1;
        AddCommand([this] { StartStage(kStageTransition); }, 0.0f, fading)->SetPersistent(false);
        PlaySoundNamedLater(fading, kResetSound, 0, 1.0, false, -1.0f, false);
        ReportMinigameSolved(true);
    }
    if (mResetButton)
        mResetButton->mSetActive(false);
}

// Replaces the key on the block with a copy under the scene's root. The copy is outside the board
// clip, so it survives the board being emptied for the next stage.
void SlidersMinigame::FlyKeyTo(float x, float y)
{
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    const ClipPtr root = scene ? scene->GetRoot() : ClipPtr();
    if (!root || !mKeyClip)
        return;
    // The clip of the last flight stays under the root with its picture hidden, so it is removed
    // before the name is used again.
    root->RemoveChild(std::string("FlyingKey"));
    const ClipPtr flying = root->CreateChild(boost::shared_ptr<TClipContent>(), "FlyingKey");
    if (!flying)
        return;
    const BrioVector2 from = mKeyClip->GetAbsolutePosition();
    flying->SetPosition(from.x, from.y);
    // The root does not apply the board clip's scale, so it is multiplied in here to keep the key
    // the size it had on the block.
    const float scale = kKeyScale * mTuning.ImageScale(mGame ? mGame->GetSide() : 1);
    const ClipPtr image = flying->CreateChild(boost::make_shared<TImageExRenderable>(kKeyImage), "KeyImage");
    if (image)
        image->GetTransformPtr()->SetScale(scale);
    // Done after the start position is read, so that the key is not seen twice.
    mKeyClip->RemoveAllChildren();
    // The trail rides on the flying clip and stops emitting as the key lands.
    if (const std::shared_ptr<noxParticleSystem> effect = SpawnParticles(kKeyFlyingParticle, from.x, from.y, false)) {
        flying->CreateChild(boost::make_shared<TParticleControler>(effect, true), "FlyingEffect");
        AddCommand([effect] { effect->StopEmitting(); }, 0.0f, kKeyFlight)->SetPersistent(false);
    }
    const float dx = x - from.x;
    const float dy = y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // With no distance to cover there is no arc to build, and the key stays where it is.
    if (length > 0.0f) {
        auto walker = boost::make_shared<PathWalker>(flying);
        // The radius is 4/7 of the distance, so 350 pixels give 200. A circle through both ends
        // needs at least half the distance, here 175, so the arc can be made for any length. A
        // random bit varies the path.
        walker->AddCirclePath(
            CirclePath::FromDuration(kKeyFlight, dx, dy, length * 200.0f / 350.0f, MinigameRand() % 2 == 1, true));
        PathWalker::Start(walker, GetCommandManager(), 0.0f)->SetPersistent(false);
    }
    if (image)
        if (const auto renderable = boost::dynamic_pointer_cast<TImageExRenderable>(image->GetContent()))
            AddCommand([renderable] { renderable->SetVisible(false); }, 0.0f, kKeyFlight + 1.0f)
                ->SetPersistent(false);
    PlaySoundNamed(kKeyFlyingSound, 0, 1.0, false, -1.0f, false);
    PlaySoundNamedLater(kKeyOnPlaceDelay, kKeyOnPlaceSound, 0, 1.0, false, -1.0f, false);
}

// Reads the same stage again from its file, as the progress is not changed. Ignored while a block
// is sliding, so a board is not replaced in the middle of a move.
void SlidersMinigame::ResetStage()
{
    if (!mGame || mGame->IsBusy() || IsFinished())
        return;
    AttachParticleToObject(kKnockerParticle, kResetButton);
    ReportMinigameSolved(false);
    PlaySoundNamed(kResetSound, 0, 1.0, false, -1.0f, false);
    StartStage(kStageTransition);
}

// --- the end ------------------------------------------------------------------------------------

void SlidersMinigame::FinishSet(bool solved)
{
    // Set before Finish(), because ReportToLocation uses it to tell a finished set from a skipped
    // one.
    mSolved = solved;
    Finish();
}

// Ends the whole set, not just the current stage, and leaves the stored stage as it is.
void SlidersMinigame::SkipMinigame()
{
    if (IsFinished() || IsCloseRequested())
        return;
    FinishSet(false);
}

void SlidersMinigame::ReportToLocation()
{
    // Leaving is tested first and wins over a finished state; if neither holds, nothing is sent.
    if (IsMinigameLeft())
        SendResult(sMinigameResult::LEFT);
    else if (IsFinished())
        SendResult(mSolved ? sMinigameResult::FINISHED : sMinigameResult::SKIPPED);
}

// --- tutorial -----------------------------------------------------------------------------------

void SlidersMinigame::StartTutorial()
{
    if (!mTemporary)
        TutorialStep(0);
}

// Shows one step and hands over a callback that opens the next, so the steps chain themselves; a
// number past the last step ends the tutorial. Once the tutorial counts as seen, a late callback
// does nothing.
void SlidersMinigame::TutorialStep(int step)
{
    if (IsTutorialSeen())
        return;
    const auto next = [this, step] { TutorialStep(step + 1); };
    switch (step) {
    case 0: ShowTutorialPanel(kTutorialTexts[0], next, true, true); break;
    case 1: {
        BuildOverlays(false);
        // The pointed arrow's click goes on.
        ShowTutorialMessage(kTutorialTexts[1], boost::function<void()>(), false);
        // Points at the first arrow that moves a block.
        if (!mGame)
            break;
        const std::vector<sSlider>& blocks = mGame->GetBlocks();
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const sSlider& block = blocks[i];
            // Backward is tried before forward for each block, and the search stops at the first
            // direction with a free cell, so the player is not pointed at an arrow that cannot
            // move anything.
            for (const int direction : {-1, 1}) {
                if (CountSlidersFreeCells(mGame->GetBoard().data(), block.row, block.column, block.horizontal,
                                          block.length, direction) == 0)
                    continue;
                if (ButtonWidget* button = GetArrowButton(static_cast<int>(i), direction)) {
                    mTutorialZoom = button;
                    ZoomOnWidget(button, next, 0, 1.0f);
                }
                return;
            }
        }
        break;
    }
    case 2: ShowTutorialMessage(kTutorialTexts[2], next, true); break;
    case 3: {
        float boardX = 0.0f;
        if (const ClipPtr board = SceneClip(kBoard))
            boardX = board->GetPosition().x;
        const int side = mGame ? mGame->GetSide() : 1;
        const int exitColumn = mGame ? mGame->GetExitColumn() : 1;
        // The right edge of the exit column less half a cell. With boardSize 480, side 6,
        // boardCellSize 80 and exit column 4 this is 320 - 40 = 280 from the board's x, the middle
        // of that column.
        const float x = static_cast<float>(exitColumn) * mTuning.boardSize / static_cast<float>(side) + boardX -
                        mTuning.boardCellSize * 0.5f;
        ShowTutorialMessageAt(kTutorialTexts[3], x, kCubbyTextY, next, true, false);
        break;
    }
    case 4: ShowTutorialMessageAt(kTutorialTexts[4], kResetTextX, kResetTextY, next, true, false); break;
    default: EndTutorial(); break;
    }
}

// --- the hint -----------------------------------------------------------------------------------

std::vector<SlidersMove> SlidersMinigame::GetHintMoves() const
{
    return mGame ? mGame->GetHintMoves() : std::vector<SlidersMove>();
}

void SlidersMinigame::StopHintArrows()
{
    if (mHintCommands.empty())
        return;
    // Finishing the held commands ends the arrows' runs before a new hint or a new stage uses the
    // same clips.
    for (const boost::shared_ptr<TCommand>& command : mHintCommands)
        if (command)
            command->FinishNow();
    mHintCommands.clear();
    // Their switches will not run: the arrows' particles stop here.
    for (int n = 1; n <= kHintArrows; ++n) {
        const std::string particle = kHintClip + std::to_string(n) + ".par";
        mPauseParticleB(particle, GetMinigameScene(), true);
        mPauseParticleB(particle + "Tail", GetMinigameScene(), true);
    }
}

// Returns whether a solution was found, not whether arrows were drawn: a found hint without arrows
// still gives true. On failure a common pointer is shown, and arrows already running are left
// alone.
bool SlidersMinigame::ShowHint()
{
    if (!mGame)
        return false;
    const SlidersHint hint = mGame->SearchHint();
    if (!hint.found) {
        ShowCommonHintPointer(kHintFailX, kHintFailY);
        PlaySoundNamed(kHintSound, 0, 1.0, false, -1.0f, false);
        return false;
    }
    StopHintArrows();
    const boost::shared_ptr<Scene>& scene = GetMinigameScene();
    if (!scene || hint.arrows.empty())
        return true;
    const int side = mGame->GetSide();
    const float cell = mTuning.CellPixels(side);
    // The board's cell (1, 1) centre on screen, from the board clip's world position.
    BrioVector2 origin(0.0f, 0.0f);
    if (mBoardClip)
        origin = mBoardClip->GetAbsolutePosition();
    // The arrows run one after another, and start adds up the earlier runs. With cells of 60
    // pixels a move of two cells takes 120 / 200 = 0.6 seconds, so the next arrow starts at 0.6.
    float start = 0.0f;
    int n = 0;
    for (const SlidersHintArrow& arrow : hint.arrows) {
        ++n;
        const std::string path = kHintClip + std::to_string(n);
        const ClipPtr clip = scene->GetClip(path);
        const sSlider& block = mGame->GetBlocks()[static_cast<std::size_t>(arrow.move.block)];
        const float t = static_cast<float>(arrow.move.cells) * cell;
        const float duration = t / kHintArrowSpeed;
        const int direction = arrow.move.direction == 1 ? 1 : -1;
        if (clip) {
            clip->SetPosition(0.0f, 0.0f);
            clip->GetTransformPtr()->SetRotationDegrees(0.0f);
            // The centre of the block's leading cell, where the earlier shown moves leave it.
            const float lead = (static_cast<float>(block.length) * 0.5f - 0.5f) * cell * static_cast<float>(direction);
            // Adding half and lead gives the leading cell. For length 3 and a cell of 60, half is
            // 60; forward, lead is 60 and the arrow starts 120 past the first cell, on the last
            // one; backward, lead is -60 and it starts on the first.
            const float half = (static_cast<float>(block.length) * 0.5f - 0.5f) * cell;
            float baseX = origin.x + static_cast<float>(arrow.column) * cell;
            float baseY = origin.y + static_cast<float>(arrow.row) * cell;
            (block.horizontal ? baseX : baseY) += half + lead;
            // The axis across the move keeps an end of 1 pixel, so the path has some length even
            // if the move has none.
            float endX = 1.0f;
            float endY = 1.0f;
            float degrees = 0.0f;
            if (block.horizontal) {
                endX = direction * t;
                degrees = direction > 0 ? 180.0f : 0.0f;
            } else {
                endY = direction * t;
                degrees = direction > 0 ? -90.0f : 90.0f;
            }
            clip->GetTransformPtr()->SetRotationDegrees(degrees);
            clip->SetPosition(baseX, baseY);
            // A radius of three times the run makes a shallow arc: a run of 120 pixels bows out by
            // about 5.
            const float radius = 3.0f * std::sqrt(endX * endX + endY * endY);
            auto walker = boost::make_shared<PathWalker>(clip);
            walker->AddCirclePath(CirclePath::FromDuration(duration, endX, endY, radius, true, true));
            mHintCommands.push_back(PathWalker::Start(walker, GetCommandManager(), start));
        }
        const boost::weak_ptr<Scene> link = scene;
        const std::string particle = path + ".par";
        // The particle and its tail are switched on as the arrow sets off and paused as it
        // arrives. These commands go into mHintCommands too, so StopHintArrows can end them early.
        for (const std::string& name : {particle, particle + "Tail"}) {
            mHintCommands.push_back(AddCommand([this, name, link] { mPauseParticleB(name, link, false); }, 0.0f, start));
            mHintCommands.push_back(
                AddCommand([this, name, link] { mPauseParticleB(name, link, true); }, 0.0f, start + duration));
        }
        start += duration;
    }
    for (const boost::shared_ptr<TCommand>& command : mHintCommands)
        if (command)
            command->SetPersistent(false);
    return true;
}

// --- the scripted player ------------------------------------------------------------------------

std::vector<sMinigameMove> SlidersMinigame::GetSolution() const
{
    std::vector<sMinigameMove> moves;
    if (!mGame || mGame->IsKeyOut())
        return moves;
    // The search runs on a copy, so asking for the solution does not disturb the model in play.
    SlidersGame copy = *mGame;
    const SlidersHint hint = copy.SearchHint();
    if (!hint.found)
        return moves;
    const auto click = [&moves](int id) {
        sMinigameMove move;
        move.at.widgetId = id;
        moves.push_back(move);
    };
    for (const SlidersMove& move : hint.moves)
        click((move.direction == 1 ? kForwardId : kBackwardId) + move.block);
    // The hint's moves clear the way; a last forward click on the key block then sends it to the
    // exit.
    const int key = copy.GetKeyIndex();
    if (key >= 0)
        click(kForwardId + key);
    return moves;
}

// Besides the tutorial and the end of the game, this waits for the current slide: a click made
// while the model is busy could be deferred and land after later ones.
bool SlidersMinigame::IsReadyForMove() const
{
    return IsSceneReady() && mGame && !mGame->IsBusy() && !mGame->IsKeyOut() && !IsFinished() &&
           !IsCloseRequested() && !IsTutorialWaiting();
}

bool SlidersMinigame::IsTutorialWaiting() const
{
    const WidgetManager* manager = GetManager();
    // A close-up blocks the board only while the widget manager holds the mouse for it; the
    // pointer alone is not enough.
    const bool closeUp = mTutorialZoom && manager && manager->mExclusiveMouse;
    // Only the tutorial's own texts: a later one (a trophy's) is not the board's business.
    const bool blockingText = !IsTutorialSeen() && IsMessageVisible() && mMessageBlockButton &&
                              mMessageBlockButton->GetHitWhenHidden();
    return IsTutorialVisible() || closeUp || blockingText;
}

} // namespace Brio
