/*
 * Runs a staged puzzle of linked stones from build to hand-over, paced by delayed commands.
 * StartScreen locks the board and queues Start, which builds a solved stage and scrambles it;
 * AfterScramble then opens it to clicks. A click goes through ButtonDepress and TurnStones to
 * StepStone, which changes the positions that Update compares with the target. OnStageSolved then
 * queues the next StartScreen or the next location. BuildScene refills the stones, trees, pictures
 * and buttons together, and one index addresses the same stone in all four.
 */
#include "game/minigames/wheelsboard/WheelsBoard.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/particles/ParticleManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/minigames/common/SceneryEffects.h"

#include <algorithm>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

const char* const TWheelsBoard::kSceneFile = "properties\\SceneWheels.xml";
const char* const TWheelsBoard::kStringsFile = "properties\\localized\\D.xml";
const char* const TWheelsBoard::kGroupName = "WheelsBoard";
const char* const TWheelsBoard::kNextLocation = "TLocationE";

namespace {

const char* const kWheelsBoardMenuClip = "_root.Menu";
const char* const kWheelsClip = "_root.Wheels";
const char* const kFliesClip = "_root.FlysParticle";
const char* const kBatClip = "_root.FlyingBat";
const char* const kBatImage = "IMAGE_NETOPEREK";
const char* const kBatSound = "SND_COMMON_NETOPEREK";
const char* const kFliesEffect = "PARTICLE_FLYS";
const char* const kFinalEffect = "PARTICLE_SPARKLE_STARS";

// Where the flies start, beyond the right edge.
constexpr float kFliesX = 1084.0f;
constexpr float kFliesY = 350.0f;
// The middle symbol's place and the win effects' place from the board's origin.
constexpr float kSymbolY = -106.0f;
constexpr float kEffectX = 10.0f;
constexpr float kEffectY = -20.0f;
// The bat and the flies come back after their own time, this much and up to the random part
// more.
constexpr float kReturnDelay = 3.0f;
constexpr float kBatRandomDelay = 10.0f;
constexpr float kFliesRandomDelay = 15.0f;

// Rows with fewer than six stones leave the tail of places zeroed, so count decides which entries
// may be read.
struct sPlaces {
    int count;
    BrioVector2 places[6];
};

// The order is the stones' index order, which also sets the links: with four stones, stone 1 at
// (115, -180) is linked to stone 2 at (-165, 0), not to the stone nearest to it.
const sPlaces kStonePlaces[] = {
    {4, {{-115.0f, -180.0f}, {115.0f, -180.0f}, {-165.0f, 0.0f}, {165.0f, 0.0f}}},
    {5, {{0.0f, -205.0f}, {-160.0f, -145.0f}, {160.0f, -145.0f}, {-125.0f, 14.0f}, {125.0f, 14.0f}}},
    {6,
     {{-75.0f, -200.0f}, {75.0f, -200.0f}, {-185.0f, -115.0f}, {185.0f, -115.0f}, {-120.0f, 20.0f},
      {120.0f, 20.0f}}},
};

// Gives null when there is no resource manager or it does not have the image; the callers then
// leave that picture out.
Image* FindWheelsBoardImage(const std::string& id)
{
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    return resources && resources->HasImage(id) ? resources->GetImage(id) : nullptr;
}

// Appends each number with one underscore before it, adding none where the id already ends in one:
// "IMAGE_WHEELS_STONE_" with 4, 1, 1 gives "IMAGE_WHEELS_STONE_4_1_1". The id must not be empty,
// since its last character is read.
std::string Numbered(std::string id, std::initializer_list<int> numbers)
{
    for (const int number : numbers)
        id += (id.back() == '_' ? "" : "_") + std::to_string(number);
    return id;
}

} // namespace

BrioVector2 TWheelsBoard::StonePlace(int count, int index)
{
    for (const sPlaces& row : kStonePlaces) {
        // Checking the index against the row's own count keeps the zeroed tail from being
        // returned; an unknown count or index falls through to the default vector.
        if (row.count == count && index >= 0 && index < count)
            return row.places[index];
    }
    return BrioVector2();
}

TWheelsBoard::TWheelsBoard(IGameApp* app) : GamesBase(app)
{
    if (gApp != nullptr)
        mGroup = gApp->GetResourceGroup(kGroupName);
}

// The buttons were registered by raw pointer, so they are taken out of their parent and the
// tracking before the members that own them go.
TWheelsBoard::~TWheelsBoard()
{
    DropStoneButtons();
}

const std::shared_ptr<ButtonEx>& TWheelsBoard::GetStoneButton(int stone) const
{
    // The function returns a reference, so the empty result needs an object that outlives the
    // call. A reference to a real button lasts only until the next build clears the vector.
    static const std::shared_ptr<ButtonEx> none;
    return stone >= 0 && stone < static_cast<int>(mStoneButtons.size()) ? mStoneButtons[static_cast<std::size_t>(stone)]
                                                                         : none;
}

boost::shared_ptr<TTransformTree> TWheelsBoard::GetStoneTree(int stone) const
{
    return stone >= 0 && stone < static_cast<int>(mStoneTrees.size()) ? mStoneTrees[static_cast<std::size_t>(stone)]
                                                                       : boost::shared_ptr<TTransformTree>();
}

// Entries start null in BuildScene, so a picture that was not found also reads as null.
Image* TWheelsBoard::GetStonePicture(int stone, int k) const
{
    if (stone < 0 || stone >= static_cast<int>(mStonePictures.size()) || k < 0 || k >= kPictures)
        return nullptr;
    return mStonePictures[static_cast<std::size_t>(stone)][static_cast<std::size_t>(k)];
}

// --- the screen ------------------------------------------------------------------------------

void TWheelsBoard::OnAddedToManager(WidgetManager* manager)
{
    // As a plain game widget: no statistics record is opened for the board.
    TGameBaseWidget::OnAddedToManager(manager);
    if (mHud)
        mHud->Build();
    LaunchFlies();
    StartScreen();
    AddCommand(boost::bind(&TWheelsBoard::FlyBat, this), 0.0f, kReturnDelay + Rand(kBatRandomDelay));
    QueueResourceGroup(mGroup);
    StartBackgroundLoading();
}

// Calls the container's version directly, as the counterpart of the plain entry in
// OnAddedToManager.
void TWheelsBoard::OnRemovedFromManager(WidgetManager* manager)
{
    WidgetContainer::OnRemovedFromManager(manager);
}

void TWheelsBoard::Update()
{
    MarkDirty();
    // Positions change at the click, before the stones finish moving, so the stage can end while
    // the last step is still animating. OnStageSolved clears mPlaying, which keeps this from
    // firing twice.
    if (mPlaying && IsSolved())
        OnStageSolved();
}

void TWheelsBoard::Draw(Graphics& g)
{
    Widget::Draw(g);
    // There is no scene until the first Start has run, after the fade time.
    if (mBoardScene)
        mBoardScene->Draw(g);
    DrawOverlays(g);
    DrawParticles(g);
}

void TWheelsBoard::StartScreen()
{
    // Clearing this first stops Update from ending the old stage during the fade, and makes
    // ButtonDepress ignore a second restart, so only one Start is queued.
    mPlaying = false;
    DisableStoneButtons(true);
    AddCommand(boost::bind(&TWheelsBoard::Start, this), 0.0f, GetFadeTime());
}

void TWheelsBoard::DoClose()
{
    // A repeated close request would otherwise queue a second removal.
    if (mCloseRequested)
        return;
    mCloseRequested = true;
    BeforeClose();
    AddDelayedCall(boost::bind(&TWheelsBoard::RemoveScreen, this), GetFadeTime());
}

void TWheelsBoard::RemoveScreen()
{
    if (IGameApp* app = GetGameApp())
        app->RemoveScreenDeferred(*this);
}

void TWheelsBoard::ButtonDepress(int id, int button)
{
    const int stone = id - kStoneButtonId;
    if (stone >= 0 && stone < mStoneCount) {
        // The sign alone picks the way and the size is not used: positive steps the clicked stone
        // back and its linked stone forward.
        TurnStones(stone, button != 0 ? -360.0f : 360.0f, false);
        return;
    }
    if (id == kStartButton) {
        if (mPlaying)
            StartScreen();
        return;
    }
    GamesBase::ButtonDepress(id, button);
}

// --- the stage -------------------------------------------------------------------------------

void TWheelsBoard::Start()
{
    BuildScene();
    BringFaderToFront();
    // StartScreen disabled the buttons of the previous build; these are new ones and must be
    // locked again until the scramble is over.
    DisableStoneButtons(true);
    // BuildScene leaves every stone on the target, so a fresh stage goes through Scramble, and
    // play begins in AfterScramble.
    if (IsSolved()) {
        mPlaying = false;
        Scramble();
    } else {
        ShowStonePictures();
        DisableStoneButtons(false);
        mPlaying = true;
    }
    if (mHud)
        mHud->BringButtonsToFront();
}

void TWheelsBoard::BuildScene()
{
    if (IGameApp* app = GetGameApp())
        app->LoadProperties(kStringsFile);
    // The images are looked up by id below, so the load queued in OnAddedToManager has to finish
    // first.
    if (mGroup)
        WaitForLoaderIdle();
    // Must come before the vectors are refilled: the old buttons are still registered with their
    // parent and would stay there beside the new ones.
    DropStoneButtons();
    mBoardScene = Scene::Create();
    mBoardScene->SetOwner(this);
    if (!mBoardScene->LoadFile(kSceneFile))
        std::fprintf(stderr, "Wheels board: %s cannot be loaded: %s\n", kSceneFile,
                     mBoardScene->GetLoadMessage().c_str());
    SetScene(mBoardScene);

    mBoardTree = boost::make_shared<TTransformTree>();
    if (mHud)
        mBoardScene->ReplaceClipContent(kWheelsBoardMenuClip, mHud, "Menu", true);
    mBoardScene->ReplaceClipContent(kWheelsClip, mBoardTree, "Wheels", true);
    if (mFliesTree)
        mBoardScene->ReplaceClipContent(kFliesClip, mFliesTree, "FlysParticle", true);

    // The clamp keeps the count at 4 to 6, the rows kStonePlaces has, even after mStoneCount has
    // reached 7. The monument pictures are numbered from 1, so 4 stones use number 1 and 6 use
    // number 3.
    const int count = std::clamp(mStoneCount, kFirstStones, kEndStones - 1);
    if (Image* monument = FindWheelsBoardImage("IMAGE_WHEELS_MONUMENT_" + std::to_string(count - 3)))
        mBoardTree->SetRenderable(boost::make_shared<TImageRenderable>(monument, true));
    mBoardTree->SetPosition(kBoardX, kBoardY);

    // The symbol is drawn first: the stones start showing it, so every stage starts solved
    // and is scrambled by the game's own turns.
    mTarget = Rand(kPositions);
    mStones.assign(static_cast<std::size_t>(count), sStone());
    for (int i = 0; i < count; ++i) {
        sStone& stone = mStones[static_cast<std::size_t>(i)];
        // The last stone links back to the first. With at least four stones, a stone is never
        // linked to itself.
        stone.link = (i + 1) % count;
        stone.position = mTarget;
        stone.frame = mTarget;
    }
    const auto symbol = boost::make_shared<TTransformTree>();
    if (Image* image = FindWheelsBoardImage("IMAGE_WHEELS_MIDDLE_SYMBOL_" + std::to_string(mTarget + 1)))
        symbol->SetRenderable(boost::make_shared<TImageRenderable>(image, true));
    mBoardTree->AddChild(symbol);
    symbol->SetPosition(0.0f, kSymbolY);

    mStoneTrees.clear();
    mStonePictures.assign(static_cast<std::size_t>(count), {});
    for (int i = 0; i < count; ++i) {
        const auto tree = boost::make_shared<TTransformTree>();
        mBoardTree->AddChild(tree);
        tree->SetPosition(StonePlace(count, i));
        std::array<Image*, kPictures>& pictures = mStonePictures[static_cast<std::size_t>(i)];
        for (int k = 0; k < mPictureCount && k < kPictures; ++k)
            pictures[static_cast<std::size_t>(k)] =
                FindWheelsBoardImage(Numbered("IMAGE_WHEELS_STONE_", {count, i + 1, k + 1}));
        mStoneTrees.push_back(tree);
        const sStone& stone = mStones[static_cast<std::size_t>(i)];
        // By StepStone's bookkeeping, picture f played in row 0 and picture f + 1 played in row 1
        // end at the same position. The stone is therefore shown with the next picture, wrapping 3
        // to 0, while stone.frame itself stays at the target.
        ShowStonePicture(i, stone.frame + 1 < stone.frames ? stone.frame + 1 : 0, 1);
    }
    WidgetManager* manager = GetManager();
    for (int i = 0; i < count; ++i) {
        Image* first = mStonePictures[static_cast<std::size_t>(i)][0];
        auto button = std::make_shared<ButtonEx>(StoneButtonId(i), this);
        button->SetImages(nullptr, FindWheelsBoardImage(Numbered("IMAGE_WHEELS_STONE_BUTTON_OVER_", {count, i + 1})),
                          nullptr);
        if (first != nullptr)
            button->SetBounds(0, 0, static_cast<int>(first->GetCelWidth()), static_cast<int>(first->GetCelHeight()));
        if (manager != nullptr)
            AddWidgetTracked(button.get(), manager);
        const boost::shared_ptr<TTransformTree>& tree = mStoneTrees[static_cast<std::size_t>(i)];
        // The tree wants a boost pointer and the button is held by a std one. The deleter carries
        // a copy of the std pointer and deletes nothing itself, so the button lives until both the
        // tree's content and mStoneButtons have let go.
        tree->SetContent(boost::make_shared<TWidgetUpdatable>(
            boost::shared_ptr<Widget>(button.get(), [keep = button](Widget*) mutable { keep.reset(); })));
        // The position was set before the tree had its content, so the change is signalled once
        // more now that the button is in place.
        tree->OnTransformChanged();
        mStoneButtons.push_back(std::move(button));
    }

    const std::string hint = mBoardScene->GetVarString("LocationStartHint", std::string());
    if (!hint.empty())
        ShowMessageAutoTime(hint, 10.0f);
}

void TWheelsBoard::ShowStonePicture(int stone, int frame, int row)
{
    if (stone < 0 || stone >= static_cast<int>(mStoneTrees.size()) || frame < 0 || frame >= kPictures)
        return;
    // A missing picture clears the stone's renderable instead of leaving the previous one on show.
    Image* picture = mStonePictures[static_cast<std::size_t>(stone)][static_cast<std::size_t>(frame)];
    mStoneTrees[static_cast<std::size_t>(stone)]->SetRenderable(
        picture != nullptr ? boost::make_shared<TImageCellRenderable>(picture, false, row == 1)
                           : boost::shared_ptr<TImageCellRenderable>());
}

void TWheelsBoard::DropStoneButtons()
{
    for (const std::shared_ptr<ButtonEx>& button : mStoneButtons) {
        // Leaving the parent and leaving the tracking are separate steps, and both use the raw
        // pointer, so they must come before the clear that may destroy the button.
        if (WidgetContainer* parent = button->GetParent())
            parent->RemoveWidget(button.get());
        ForgetTrackedWidget(button.get());
    }
    mStoneButtons.clear();
}

void TWheelsBoard::TurnStones(int stone, float turn, bool instant)
{
    if (stone < 0 || stone >= static_cast<int>(mStones.size()))
        return;
    const int linked = mStones[static_cast<std::size_t>(stone)].link;
    // Both stones must be at rest, or a turn would change one of the pair alone and break the
    // balance between them.
    if (mStones[static_cast<std::size_t>(stone)].busy > 0 || mStones[static_cast<std::size_t>(linked)].busy > 0)
        return;
    const bool backward = turn > 0.0f;
    StepStone(stone, backward, instant);
    StepStone(linked, !backward, instant);
    if (instant)
        return;
    ChangeBusy(stone, true);
    ChangeBusy(linked, true);
    // Each animated turn raises both counts and queues one matching decrease per stone, so they
    // return to rest after kStepSeconds.
    AddCommand(boost::bind(&TWheelsBoard::ChangeBusy, this, stone, false), 0.0f, kStepSeconds);
    AddCommand(boost::bind(&TWheelsBoard::ChangeBusy, this, linked, false), 0.0f, kStepSeconds);
}

// A strip shows the move between two neighbouring positions, so reversing replays the same picture
// the other way and only a repeated direction moves on to another. From position 1, picture 1,
// direction true: forward gives position 2, picture 1; forward again gives position 3, picture 0;
// then back gives position 2, still picture 0.
void TWheelsBoard::StepStone(int index, bool backward, bool instant)
{
    if (index < 0 || index >= static_cast<int>(mStones.size()))
        return;
    sStone& stone = mStones[static_cast<std::size_t>(index)];
    if (backward) {
        // Adding positions - 1 keeps the operand of % from going negative: 0 becomes 3.
        stone.position = (stone.position + stone.positions - 1) % stone.positions;
        if (stone.direction)
            stone.frame = (stone.frame + 1) % stone.frames;
        else
            stone.direction = true;
    } else {
        stone.position = (stone.position + 1) % stone.positions;
        if (!stone.direction)
            stone.frame = (stone.frame + stone.frames - 1) % stone.frames;
        else
            stone.direction = false;
    }
    if (!instant)
        ShowStonePicture(index, stone.frame, backward ? 0 : 1);
}

bool TWheelsBoard::IsSolved() const
{
    return std::all_of(mStones.begin(), mStones.end(), [this](const sStone& stone) { return stone.position == mTarget; });
}

// The turns are instant, so no stone gets busy and none is refused. Four stones get 4 x 4 x 2 = 32
// turns, six get 48.
void TWheelsBoard::Scramble()
{
    const int count = static_cast<int>(mStones.size());
    const int turns = mPictureCount * count * 2;
    int previous = -1;
    // With a single stone the redraw below could never find a different one, hence the test on
    // count.
    for (int i = 0; i < turns && count > 1; ++i) {
        int stone = Rand(count);
        while (stone == previous)
            stone = Rand(count);
        // One stone goes forward and its linked stone back, so the sum of the positions modulo 4
        // never changes. Boards whose sum differs from the solved one cannot be reached by play,
        // which is why positions are not simply drawn at random.
        TurnStones(stone, -1.0f, true);
        previous = stone;
    }
    AddCommand(boost::bind(&TWheelsBoard::AfterScramble, this), 0.0f, 0.0f);
}

void TWheelsBoard::AfterScramble()
{
    // Turns can cancel out: with four stones, turning 0, 1, 2 and 3 once each moves every stone
    // one step on and one step back.
    if (IsSolved()) {
        Scramble();
        return;
    }
    ShowStonePictures();
    DisableStoneButtons(false);
    mPlaying = true;
}

void TWheelsBoard::OnStageSolved()
{
    mPlaying = false;
    DisableStoneButtons(true);
    const float x = kBoardX + kEffectX;
    const float y = kBoardY + kEffectY;
    // Effects are placed in screen coordinates, so the board's origin is added: (522, 364). The
    // target counts from 0 and the effect names from 1.
    SpawnParticles("PARTICLE_SIGN" + std::to_string(mTarget + 1) + "_WIN", x, y, true);
    // The count is also the stage number: 4, 5 and 6 are played, and reaching 7 ends the game.
    ++mStoneCount;
    if (mStoneCount >= kEndStones) {
        SpawnParticles(kFinalEffect, x, y, true);
        AddCommand(boost::bind(&TWheelsBoard::OpenNextLocation, this), 0.0f, kNextStageDelay);
        return;
    }
    AddCommand(boost::bind(&TWheelsBoard::StartScreen, this), 0.0f, kNextStageDelay);
}

void TWheelsBoard::OpenNextLocation()
{
    IGameApp* app = GetGameApp();
    if (app == nullptr)
        return;
    const sLocationMade made = app->MakeLocation(kNextLocation);
    // The new screen is checked before the board is removed, so a failed creation does not leave
    // the player without one.
    if (!made.screen) {
        // The board stays, its last stage solved.
        ReportNotInBuild(kNextLocation);
        return;
    }
    app->PushScreen(made.screen, false);
    app->RemoveScreenDeferred(*this);
}

void TWheelsBoard::DisableStoneButtons(bool disabled)
{
    for (int i = static_cast<int>(mStoneButtons.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(mStoneTrees.size()) || !mStoneTrees[static_cast<std::size_t>(i)])
            break;
        mStoneButtons[static_cast<std::size_t>(i)]->SetDisabled(disabled);
    }
}

void TWheelsBoard::ShowStonePictures()
{
    for (int i = 0; i < static_cast<int>(mStones.size()); ++i) {
        const sStone& stone = mStones[static_cast<std::size_t>(i)];
        // Uses the same rows as StepStone, backward in row 0 and forward in row 1, so the pictures
        // match the state the instant turns left behind.
        ShowStonePicture(i, stone.frame, stone.direction ? 0 : 1);
    }
}

void TWheelsBoard::ChangeBusy(int stone, bool up)
{
    if (stone < 0 || stone >= static_cast<int>(mStones.size()))
        return;
    mStones[static_cast<std::size_t>(stone)].busy += up ? 1 : -1;
}

// --- scenery ---------------------------------------------------------------------------------

void TWheelsBoard::LaunchFlies()
{
    // On the first launch there is no scene yet, so BuildScene puts this tree in; later launches
    // replace the clip's content here.
    mFliesTree = boost::make_shared<TTransformTree>();
    if (mBoardScene)
        mBoardScene->ReplaceClipContent(kFliesClip, mFliesTree, "FlysParticle", true);
    // The flies before are no longer drawn: an endless effect would otherwise run on unseen.
    if (mFlies && GetParticleManager() != nullptr)
        GetParticleManager()->RemoveSystem(mFlies);
    mFlies = SpawnParticles(kFliesEffect, kFliesX, kFliesY, false);
    float lasts = 0.0f;
    if (mFlies) {
        mFliesTree->SetRenderable(boost::make_shared<TParticleRenderable>(mFlies));
        const TNoxParticleSystemInfo& info = mFlies->GetInfo();
        // Negative times count as 0, so the wait never drops below kReturnDelay: a lifetime of -1
        // with particles living 5 seconds gives 5 + 3 plus up to 15. If the effect could not be
        // made, the launch is still tried again.
        lasts = std::max(0.0f, info.fLifetime) + std::max(0.0f, info.fParticleLifeMax);
    }
    AddCommand(boost::bind(&TWheelsBoard::LaunchFlies, this), 0.0f, lasts + kReturnDelay + Rand(kFliesRandomDelay));
}

void TWheelsBoard::FlyBat()
{
    float duration = 0.0f;
    if (mBoardScene)
        LaunchBatFlight(*this, kBatSound, mBoardScene->GetClip(kBatClip), &duration, FindWheelsBoardImage(kBatImage));
    // Queued even when there is no scene or no flight, with a duration of 0, so the chain of
    // flights does not stop.
    AddCommand(boost::bind(&TWheelsBoard::FlyBat, this), 0.0f, duration + kReturnDelay + Rand(kBatRandomDelay));
}

} // namespace Brio
