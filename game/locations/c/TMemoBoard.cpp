#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionInfoTable.h"

#include "game/locations/c/TMemoBoard.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/BouncingBody.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/scene/WidgetContent.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/minigames/common/SceneryEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TMemoBoard)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

const char* const kGroup = "MemoGame";
const char* const kCompletedGame = "MemoGame";
const char* const kHelpScene = "properties/QuestionHints/Memo.xml";
// The crystal shown in its slot once it is put there.
const char* const kSlotCrystal = "_root.HiddenCrystalSlot.crystal";
const float kForever = std::numeric_limits<float>::max();

// The profile values of the board's progress.
const char* const kSavedKey = "MEMO_SAVED";
const char* const kInMinigameKey = "MEMO_IN_MINIGAME";
const char* const kGemCountKey = "MEMO_ITEMS_COUNT";
const char* const kEndedKey = "MEMO_MINIGAME_ENDED";
const char* const kCrystalKey = "MEMO_HIDDEN_CRYSTAL_FOUND";
const char* const kVerifyTutorialKey = "MEMO_TUTORIAL_VERIF_DISP";
const char* const kPickupTutorialKey = "MEMO_TUTORIAL_PICKUP_DISP";
// The pick-up note stands below the fallen board, clear of the reset button above it.
constexpr float kPickupNoteY = 585.0f;

float LengthSquared(const BrioVector2& v)
{
    return v.x * v.x + v.y * v.y;
}

TMenuWidget* GameHud(const boost::shared_ptr<TMenuIntereface>& hud)
{
    // The question scene and the end button are the game HUD's own; a HUD of another kind has
    // none.
    return dynamic_cast<TMenuWidget*>(hud.get());
}

// The handlers the board's objects keep, which a location save writes with them.
const nsFunctionInfo::FunctionInfoTable gMemoBoardFunctions(TMemoBoard::kClassName, {
    {"OnChinkClick", &TMemoBoard::OnChinkClick},
    {"GoToNextLocation", &TMemoBoard::GoToNextLocation},
    {"UseOnCrystalSlot", &TMemoBoard::UseOnCrystalSlot},
    {"LaunchBoardGame", &TMemoBoard::LaunchBoardGame},
    {"OnAcceptClick", &TMemoBoard::OnAcceptClick},
    {"OnResetClick", &TMemoBoard::OnResetClick},
});

// A hover handler that shows or hides a picture of the board's scene.
ActiveObject::HoverHandler ShowPictureHandler(GamesBase* screen, const char* path, bool show)
{
    return boost::bind(&GamesBase::RunEnableImage, screen, std::string(path), show);
}

} // namespace

// --- construction ---------------------------------------------------------------------------

TMemoBoard::TMemoBoard(IGameApp* app) : LocationFrame(app), mGame(IsGameCompleted(kCompletedGame))
{
    mGemsTree = boost::make_shared<TTransformTree>();
    mBoardScene = Scene::Create();
    mEntry.groups = {kGroup};
    mEntry.atlases = {"properties/atlases/Location_C_atlas.xml"};
}

TMemoBoard::~TMemoBoard() = default;

// --- entry and removal ----------------------------------------------------------------------

void TMemoBoard::OnAddedToManager(WidgetManager* manager)
{
    // Not the frame's entry: the board queues its builder itself and knows no first cutscene.
    TakeUseGamesBase::OnAddedToManager(manager);
    mGroupHandle = ResourceGroupRef();
    mGroupHandle = gApp != nullptr ? gApp->GetResourceGroup(kGroup) : ResourceGroupRef();
    BringFaderToFront();
    GetCommandManager().AddCommand(boost::bind(&TMemoBoard::BuildScene, this), 0.0f, GetFadeTime());
    LoadAtlases();
    if (QueueResourceGroup(mGroupHandle))
        StartBackgroundLoading();
    mSavedGlimmer = SetGlimmeringParticle("PARTICLE_HOLE_HINT");
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("C");
    LoadProgress();
}

void TMemoBoard::OnRemovedFromManager(WidgetManager* manager)
{
    // A won board game whose end (the bodies settling) has not come reports its result now.
    if (mGame.IsDecided() && !mGame.IsMinigameEnded())
        ReportBoardResult();
    SaveProgress();
    LocationFrame::OnRemovedFromManager(manager);
    SetGlimmeringParticle(mSavedGlimmer);
}

// --- the scene ------------------------------------------------------------------------------

void TMemoBoard::BuildScene()
{
    ClearForBuild();
    GetCommandManager().AddCommand(boost::bind(&TMemoBoard::StartScreen, this), 0.0f, 0.0f);
    int count = 2;
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        count = profile->GetInt(kGemCountKey, 2);
    CreateBoard(ClampGemCount(count));

    if (IGameApp* app = GetGameApp())
        app->LoadProperties("properties\\localized\\C.xml");
    mBoardScene = Scene::Create();
    mBoardScene->SetOwner(this);
    mBoardSubGame.container = boost::make_shared<ObjectsContainer>();
    mBoardSubGame.objects.clear();
    mBoardSubGame.itemSlots.clear();
    mBoardSubGame.scene = mBoardScene;
    mBoardScene->LoadFile("properties\\SceneMemo.xml");
    SetCurrentSubGame(&mBoardSubGame);
    if (!mGame.CanLaunch())
        mBoardSubGame.mbMajorHintAutoShow = false;

    if (GetHud())
        mBoardScene->ReplaceClipContent("_root.Menu", GetHud(), "Menu", false);
    mBoardScene->ReplaceClipContent("_root.MemoBoard", mBoardNode, "MemoBoard", false);
    if (mInventory) {
        mInventory->PutItemsInPlace();
        mBoardScene->ReplaceClipContent("_root.Inventory", mInventory, "Inventory", true);
    }
    mBoardScene->ReplaceClipContent("_root.Items", mBoardSubGame.container, "Items", false);

    CreateActiveObject("_root", "Column1", "Column1");
    CreateActiveObject("_root", "Column2", "Column2");
    if (const boost::shared_ptr<ActiveObject> chink = CreateActiveObject("_root", "Chink", "Chink")) {
        if (!mGame.IsCrystalFound()) {
            chink->SetClickHandler(boost::bind(&TMemoBoard::OnChinkClick, this, _1));
            mEnableImageA("_root.Chink.hiddenCrystal", true);
        }
    }
    for (const boost::shared_ptr<ActiveObject>& object : mGateAndHoles) {
        if (object) {
            object->RemoveHitWidget();
            object->SetGlimmering(false);
        }
    }
    mGateAndHoles[0] = CreateActiveObject("_root", "Gate", "Gate");
    for (int j = 0; j < kHoleCount; ++j) {
        const boost::shared_ptr<ActiveObject> hole = CreateActiveObject("_root", "Hole" + std::to_string(j), "Hole");
        // A hole lies under the gem put on it: the gem's button takes the click, and a gem
        // dropped over a hole reaches the board.
        if (hole)
            hole->RemoveHitWidget();
        mGateAndHoles[static_cast<std::size_t>(j) + 1] = hole;
    }
    CreateAcceptButton();
    mExitObject = CreateActiveObject("_root", "Exit", "ExitDef");
    if (mExitObject) {
        mExitObject->SetClickHandler(boost::bind(&TMemoBoard::GoToNextLocation, this, _1));
        mExitObject->mSetActive(false);
    }

    CreateSpider();
    if (mGame.IsCrystalFound()) {
        mFireParticle("_root.WaterParticle");
        mEnableImageA(kSlotCrystal, true);
    }
    AddCommand(boost::bind(&TMemoBoard::FlyBat, this), 0.0f, Rand(10.0f) + 5.0f);
    AddCommand(boost::bind(&TMemoBoard::SparkleGem, this), 0.0f, Rand(3.0f) + 1.0f);
    mExitPointer = AddChangeLocationPtr("MacroD", "ArrowL", "SND_COMMON_MACRO_PTR", mExitObject, false);
    // The HUD is built as every location's (its scene and widgets), then shows the inventory's
    // panel, which hides the finish button under it.
    if (GetHud()) {
        GetHud()->Build();
        GetHud()->SetPanelMode(kInventoryPanel);
        GetHud()->SetEndButtonSkipMode(false);
    }
    OnSceneReady(false);
    if (TMenuWidget* hud = GameHud(GetHud()))
        hud->RestartHintRecharge();
    if (const boost::shared_ptr<Item> machete = CreateItemRef("Machete", "Machete", "MacheteDef"))
        machete->SetUseAnimation(boost::bind(&ItemsUseAnimations::mMacheteAnim, _1, _2));
    PlaySoundNamed("SOUND_MEMO_FIRE", 0, 1.0, true, kForever, false);
    if (!mGame.CanLaunch()) {
        if (GetHud())
            GetHud()->SetPanelMode(kMinigamePanel);
        SetInventoryActive(false);
        mEnableImageA("_root.AcceptButton.buttonImage", true);
        if (TMenuWidget* hud = GameHud(GetHud()))
            hud->LoadQuestionScene(kHelpScene, false, 0);
        PlaySoundNamed("SOUND_MEMO_WATER", 0, 0.1, true, kForever, false);
    }
    if (mGame.IsInMinigame())
        StartSkipCountdown();
}

void TMemoBoard::CreateBoard(int count)
{
    mBoardNode = boost::make_shared<TTransformTree>();
    const auto board = boost::make_shared<TImageExRenderable>(std::string("IMAGE_BOARD_ITEM"));
    mBoardNode->SetRenderable(board);
    float width = 0.0f;
    float height = 0.0f;
    if (Image* image = board->GetImage()) {
        width = image->GetCelWidth();
        height = image->GetCelHeight();
    }
    mBoardBody = boost::make_shared<BouncingBody>(width, height, mBoardNode);
    mBoardBody->SetSideWalls(false);
    for (std::size_t i = 0; i < mGemButtons.size(); ++i) {
        // The buttons of a previous build leave with their nodes.
        if (mGemButtons[i] != nullptr && mGemButtons[i]->GetParent() != nullptr)
            mGemButtons[i]->GetParent()->RemoveWidget(mGemButtons[i]);
        mGemButtons[i] = nullptr;
        mGemNodes[i].reset();
        mGemBodies[i].reset();
    }
    mDraggedGem.reset();
    mGame.ClearGems();
    for (int i = 0; i < count; ++i)
        if (mGame.AddGem())
            MakeGem(mGame.GetGemCount() - 1);
    mGemsTree->ClearChildren();
    mGemsTree->ResetLocalMatrix();
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        mGemsTree->AddChild(mGemNodes[static_cast<std::size_t>(i)]);
}

void TMemoBoard::MakeGem(int i)
{
    const std::string id = "IMAGE_ITEM" + std::to_string(mGame.GetGemType(i));
    Image* image = nullptr;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager()) {
        try {
            image = resources->GetImageThrow(id);
        } catch (const std::exception& error) {
            // Reported by the resource manager with the id; the gem shows the placeholder.
            std::fprintf(stderr, "TMemoBoard: the gem image %s is missing (%s)\n", id.c_str(), error.what());
        }
    }
    const auto node = boost::make_shared<TTransformTree>(boost::make_shared<TImageRenderable>(image, true));
    const int width = image != nullptr ? static_cast<int>(image->GetCelWidth()) : 32;
    const int height = image != nullptr ? static_cast<int>(image->GetCelHeight()) : 32;

    const std::shared_ptr<ButtonWidget> button = CreateButton(this, std::wstring(), nullptr, kFirstGemButton + i);
    button->SetBounds(0, 0, width, height);
    button->SetVisible(false);
    button->SetHitWhenHidden(true);
    node->SetContent(boost::make_shared<TWidgetUpdatable>(
        boost::shared_ptr<Widget>(button.get(), [keep = button](Widget*) mutable { keep.reset(); })));
    mGemButtons[static_cast<std::size_t>(i)] = button.get();

    mGemNodes[static_cast<std::size_t>(i)] = node;
    mGemBodies[static_cast<std::size_t>(i)] =
        boost::make_shared<BouncingBody>(static_cast<float>(width), static_cast<float>(height), node);
    mGemBodies[static_cast<std::size_t>(i)]->Stop();
}

void TMemoBoard::CreateAcceptButton()
{
    mAcceptButton = CreateActiveObject("_root", "AcceptButton", "AcceptButtonDef");
    if (mAcceptButton) {
        mAcceptButton->SetClickHandler(boost::bind(&TMemoBoard::OnAcceptClick, this, _1));
        mAcceptButton->SetEnterHandler(ShowPictureHandler(this, "_root.AcceptButton.glow", true));
        mAcceptButton->SetLeaveHandler(ShowPictureHandler(this, "_root.AcceptButton.glow", false));
        mAcceptButton->mSetActive(false);
        // Its clip rides on the board; the button takes clicks where it is drawn.
        mAcceptButton->SetFollowClip(true);
    }
    mEnableImageA("_root.AcceptButton.buttonImage", false);
}

void TMemoBoard::OnAcceptClick(ActiveObject& /*object*/)
{
    if (mbAcceptCloseUp) {
        const bool consumed = mbCloseUpConsumesClick;
        mbAcceptCloseUp = false;
        mbCloseUpConsumesClick = false;
        EndZoomOnWidget(mAcceptButton ? mAcceptButton->GetButton().get() : nullptr);
        if (consumed)
            return;
    }
    OnButtonDepress(kAcceptButtonId);
}

void TMemoBoard::ZoomOnAccept(boost::function<void()> onEnd, bool consumesClick)
{
    if (!mAcceptButton || !mAcceptButton->GetButton())
        return;
    mbAcceptCloseUp = true;
    mbCloseUpConsumesClick = consumesClick;
    ZoomOnWidgetWithCallback(mAcceptButton.get(), std::move(onEnd), 0, 1.0f);
}

void TMemoBoard::CreateResetButton()
{
    if (mResetButton)
        mResetButton->RemoveHitWidget();
    mResetButton = CreateActiveObject("_root", "ResetButton", "ResetButtonDef");
    if (!mResetButton)
        return;
    mResetButton->RemoveHitWidget();
    mResetButton->SetImage("IMAGE_RESET_GLOW", true);
    mResetButton->SetUseHitMask(false);
    mResetButton->SetClickHandler(boost::bind(&TMemoBoard::OnResetClick, this, _1));
    mResetButton->SetEnterHandler(ShowPictureHandler(this, "_root.ResetButton.ResetButtonGlowImage", true));
    mResetButton->SetLeaveHandler(ShowPictureHandler(this, "_root.ResetButton.ResetButtonGlowImage", false));
    mResetButton->mSetActive(false);
}

void TMemoBoard::OnResetClick(ActiveObject& /*object*/)
{
    OnButtonDepress(kResetButtonId);
}

void TMemoBoard::CreateSpider()
{
    const ClipPtr holder = mBoardScene->GetClip("_root.Spider1");
    if (!holder)
        return;
    holder->RemoveChild(std::string("SpiderImage"));
    const ClipPtr spider = holder->CreateChild(boost::shared_ptr<TClipContent>(), "SpiderImage");
    if (!spider)
        return;
    mSpiders[0] = spider;
    float width = 0.0f;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        if (Image* image = resources->GetImage("IMAGE_SPIDER"))
            width = image->GetCelWidth();
    spider->SetPosition(1024.0f - width / 2.0f, 355.0f);
    AddCommand(boost::bind(&TMemoBoard::AnimateSpider, this, spider), 0.0f, Rand(10.0f) + 10.0f);
}

void TMemoBoard::AnimateSpider(boost::shared_ptr<ClipBase> clip)
{
    if (!clip)
        return;
    const auto spider = boost::make_shared<TImageExRenderable>(std::string("IMAGE_SPIDER"));
    clip->SetContent(spider);
    float time = 0.0f;
    if (Image* image = spider->GetImage())
        if (const ImageResourceRecord* record = image->GetResourceRecord())
            if (const AnimInfo* anim = record->GetAnimInfo())
                time = static_cast<float>(anim->mTotalAnimTime) * 0.01f;
    spider->Play();
    const boost::weak_ptr<ClipBase> weak = clip;
    AddCommand(
        [weak] {
            if (const ClipPtr c = weak.lock())
                c->SetContent(boost::shared_ptr<TClipContent>());
        },
        0.0f, time);
    // An image without animation would queue the spider again every frame: it then waits as
    // long as the shortest animation the spider is made for.
    const float period = time > 0.0f ? time : 1.0f;
    AddCommand(boost::bind(&TMemoBoard::AnimateSpider, this, clip), 0.0f, Rand(5.0f * period) + 8.0f * period);
}

void TMemoBoard::FlyBat()
{
    Image* image = nullptr;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        image = resources->GetImage("IMAGE_NETOPEREK");
    LaunchBatFlight(*this, "SND_COMMON_NETOPEREK", mBoardScene->GetClip("_root.FlyingBat"), nullptr, image);
    AddCommand(boost::bind(&TMemoBoard::FlyBat, this), 0.0f, Rand(10.0f) + 3.0f);
}

void TMemoBoard::SparkleGem()
{
    if (mGame.GetGemCount() > 0) {
        const int i = Rand(mGame.GetGemCount());
        const boost::shared_ptr<TTransformTree>& gem = mGemNodes[static_cast<std::size_t>(i)];
        const BrioVector2 at = gem->GetAbsolutePosition();
        if (const std::shared_ptr<noxParticleSystem> system = SpawnParticles("PARTICLE_JEWEL_SPARKLE", at.x, at.y, true)) {
            const auto holder = boost::make_shared<TTransformTree>();
            holder->SetContent(boost::make_shared<TParticleUpdatable>(system, false));
            gem->AddChild(holder);
            const boost::weak_ptr<TTransformTree> weakGem = gem;
            AddCommand(
                [weakGem, holder] {
                    if (const boost::shared_ptr<TTransformTree> g = weakGem.lock())
                        g->RemoveChild(holder);
                },
                0.0f, std::min(system->GetTotalTime(), 60.0f));
        }
    }
    AddCommand(boost::bind(&TMemoBoard::SparkleGem, this), 0.0f, Rand(3.0f) + 1.0f);
}

// --- per frame ------------------------------------------------------------------------------

void TMemoBoard::Update()
{
    LocationFrame::Update();
    if (mGame.IsPlayActive() && mDraggedGem)
        DraggingStep();
    PlaceAcceptButton();
    MarkDirty();
}

void TMemoBoard::UpdateLocation(float dt)
{
    if (mBoardBody)
        mBoardBody->Update(dt);
    PlaceAcceptButton();
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        if (const boost::shared_ptr<BouncingBody>& body = mGemBodies[static_cast<std::size_t>(i)])
            body->Update(dt);
}

void TMemoBoard::PlaceAcceptButton()
{
    if (!mBoardBody || !mBoardScene)
        return;
    const BrioVector2 board = mBoardBody->GetPosition();
    if (const ClipPtr clip = mBoardScene->GetClip("_root.AcceptButton"))
        clip->SetPosition(board.x - 3.0f, board.y - 47.0f);
}

void TMemoBoard::Draw(Graphics& g)
{
    if (GetCurrentSubGame() == nullptr || !mBoardScene)
        return;
    mBoardScene->SetClipContent("_root.DraggingItem", mDraggedGem ? boost::shared_ptr<TClipContent>(mDraggedGem->GetTransform())
                                                                  : boost::shared_ptr<TClipContent>());
    mBoardScene->SetClipContent("_root.MemoItems", mGemsTree);
    mBoardScene->SetClipContent("_root.Spider1", mSpiders[0]);
    mBoardScene->SetClipContent("_root.Spider2", mSpiders[1]);
    LocationFrame::Draw(g);
}

void TMemoBoard::MouseUp(int x, int y)
{
    if (mDraggedGem)
        DropGem();
    LocationFrame::MouseUp(x, y);
}

// --- the board's start ----------------------------------------------------------------------

void TMemoBoard::StartScreen()
{
    if (!mBoardBody)
        return;
    mBoardBody->ClearStopCallbacks();
    BouncingBody::SetFloorY(kFloorY);
    BouncingBody::SetLeftWall(kLeftWall);
    BouncingBody::SetRightWall(kRightWall);
    if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
        music->SelectPlayList(kClassName);
    if (!mGame.IsCrystalFound()) {
        mGame.StopPlay();
        SetObjectActive(mAcceptButton, false);
        mEnableImageA("_root.AcceptButton.buttonImage", false);
    } else {
        SetObjectActive(mAcceptButton, false);
        const boost::weak_ptr<ActiveObject> accept = mAcceptButton;
        AddCommand(
            [accept] {
                if (const boost::shared_ptr<ActiveObject> button = accept.lock())
                    button->mSetActive(true);
            },
            0.0f, mGame.GetAcceptDelay());
    }
    mBangClip = mBoardScene->GetClip("_root.BoardBangParticle");
    mBoardBody->ClearBounceCallbacks();
    mBoardBody->SetPosition(kBoardX, kBoardY);
    mBoardBody->Stop();
    if (mGame.StartStage()) {
        AddCommand(boost::bind(&TMemoBoard::PlayGemsAppear, this, std::string("PARTICLE_CRYSTALS_APPEAR")), 0.0f,
                   0.01f);
        HideGems();
    }
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        BouncingBody& body = *mGemBodies[static_cast<std::size_t>(i)];
        const Point& hole = mGame.GetHoleOffsets()[static_cast<std::size_t>(i)];
        body.SetPosition(kBoardX + static_cast<float>(hole.mX), kBoardY + static_cast<float>(hole.mY));
        body.ClearBounceCallbacks();
        body.Stop();
    }
    mBoardSubGame.scene = mBoardScene;
    SetCurrentSubGame(&mBoardSubGame);
    if (mGame.IsCrystalFound() && mGateAndHoles[0])
        mGateAndHoles[0]->SetHintText(std::string());
    const boost::shared_ptr<ActiveObject>& lastHole = mGateAndHoles[kHoleCount];
    Widget* lastHoleButton = lastHole && lastHole->GetButton() ? lastHole->GetButton().get() : nullptr;
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        Widget* button = mGemButtons[static_cast<std::size_t>(i)];
        if (button != nullptr && lastHoleButton != nullptr && button->GetParent() != nullptr &&
            button->GetParent() == lastHoleButton->GetParent())
            button->GetParent()->PutInFront(button, lastHoleButton);
    }
    if (!mGame.IsCrystalFound())
        CreateCrystalSlot();
    CreateResetButton();
    const std::array<bool, 3> cracks = mGame.GetCrackStages();
    ShowCrackStages(cracks[0], cracks[1], cracks[2]);
    BuildOverlays(true);
    GoToSubGame(&mBoardSubGame);
    if (!mbHintsAdded) {
        AddHintRules();
        mbHintsAdded = true;
    }
    if (mGame.IsMinigameEnded()) {
        mGame.StopPlay();
        mGame.CloseRun();
        HideGems();
        mEnableImageA("_root.ResetButton.ResetButtonGlowImage", false);
        ParkGems();
        ClearGlows();
        FinishBoard();
    }
}

void TMemoBoard::ShowCrackStages(bool stage1, bool stage2, bool stage3)
{
    const bool shown[] = {stage1, stage2, stage3};
    for (int stage = 0; stage < 3; ++stage) {
        if (!shown[stage])
            continue;
        for (const char* half : {"a", "b"})
            mEnableImageA("_root.shake3.stage" + std::to_string(stage + 1) + half, true);
    }
}

void TMemoBoard::SetObjectActive(const boost::shared_ptr<ActiveObject>& object, bool active)
{
    if (object)
        object->mSetActive(active);
}

void TMemoBoard::SetHolesActive(bool active)
{
    for (const boost::shared_ptr<ActiveObject>& object : mGateAndHoles)
        SetObjectActive(object, active);
}

// --- the drop and the landing ---------------------------------------------------------------

void TMemoBoard::DropBoard()
{
    SetBoardInMotion(-6.0f);
    AddCommand(boost::bind(&TMemoBoard::BeginFall, this), 0.0f, 0.4f);
    SetObjectActive(mAcceptButton, false);
    if (mGame.TakePickupTutorial())
        AddCommand(MakePickupGemsMessage(*this, boost::function<void()>(), false), 0.0f, 1.4f);
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        if (const boost::shared_ptr<ActiveObject> hole = HoleOf(mGame.GetHoleOffsets()[static_cast<std::size_t>(i)]))
            hole->SetGlimmering(true);
    ClearGlows();
}

void TMemoBoard::SetBoardInMotion(float gravity)
{
    BouncingBody::SetGravity(gravity);
    if (mBoardBody)
        mBoardBody->SetVelocity(0.0f, 0.0f);
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        mGemBodies[static_cast<std::size_t>(i)]->SetVelocity(0.0f, 0.0f);
    PlaySoundNamed("SOUND_MEMO_GATE_MOVE", 0, 1.0, true, 1.1f, true);
    SetHolesActive(false);
}

void TMemoBoard::BeginFall()
{
    BouncingBody::SetGravity(8.0f);
    AddCommand(boost::bind(&TMemoBoard::FallFast, this), 0.0f, 0.75f);
}

void TMemoBoard::FallFast()
{
    BouncingBody::SetGravity(98.0f);
    if (mBoardBody) {
        mBoardBody->AddBounceCallback(
            [this](BouncingBody* body, TCollisionType kind) { OnBoardBounce(body, static_cast<int>(kind)); });
        mBoardBody->AddStopCallback([this] { OnBoardLanded(); });
    }
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        BouncingBody& gem = *mGemBodies[static_cast<std::size_t>(i)];
        gem.AddBounceCallback(
            [this](BouncingBody* body, TCollisionType kind) { OnGemBounce(body, static_cast<int>(kind)); });
        gem.AddBounceCallback([this](BouncingBody* body, TCollisionType) { ScatterGem(body); });
    }
    PlaySoundNamed("SOUND_MEMO_GATE_MOVE", 0, 1.0, true, 0.4f, true);
}

void TMemoBoard::OnBoardBounce(BouncingBody* body, int kind)
{
    if (kind != COLLISION_FLOOR || body == nullptr)
        return;
    const float volume = std::min(std::max(LengthSquared(body->GetVelocity()) / 25.0f, 0.5f), 1.0f);
    PlaySoundNamed("SOUND_BOARD_COLLISION", 0, volume, false, 0.0f, false);
    body->Stop();
    BouncingBody::SetGravity(9.8f);
    BoardBang();
}

void TMemoBoard::OnBoardLanded()
{
    mGame.Land();
    // The body runs a copy of its list: clearing it here is safe.
    if (mBoardBody)
        mBoardBody->ClearStopCallbacks();
    SetObjectActive(mAcceptButton, true);
    SetHolesActive(true);
    SetObjectActive(mResetButton, true);
}

void TMemoBoard::OnGemBounce(BouncingBody* body, int kind)
{
    if (body == nullptr)
        return;
    const BrioVector2 velocity = body->GetVelocity();
    const float speed2 = LengthSquared(velocity);
    const BrioVector2 at = body->GetPosition();
    const int pan = static_cast<int>(at.x / BouncingBody::GetRightWall() * 120.0f);
    PlaySoundNamed("SOUND_ITEM_COLLISION", pan, std::min(std::max(speed2 / 25.0f, 0.05f), 1.0f), false, 0.0f, false);
    if (velocity.x == 0.0f) {
        if (kind == COLLISION_LEFT_WALL)
            body->SetVelocity(0.1f, velocity.y);
        else if (kind == COLLISION_RIGHT_WALL)
            body->SetVelocity(-0.1f, velocity.y);
    }
    if (kind == COLLISION_FLOOR && speed2 > 2.0f)
        SpawnParticles("PARTICLE_ITEM_BANG", at.x, at.y + body->GetHalfHeight() - 10.0f, true);
}

void TMemoBoard::ScatterGem(BouncingBody* body)
{
    if (body == nullptr || !mBoardBody)
        return;
    // Both callbacks act on the first hit only (the body runs a copy of its list).
    body->ClearBounceCallbacks();
    const BrioVector2 v = body->GetVelocity();
    const float push =
        MemoBoardGame::ScatterPush(body->GetPosition().x, mBoardBody->GetPosition().x, mBoardBody->GetHalfWidth());
    body->SetVelocity(v.x + Rand(30.0f) - 15.0f + push, v.y / 1.5f);
}

// --- dragging -------------------------------------------------------------------------------

void TMemoBoard::DraggingStep()
{
    // The cursor is kept over the board's well while it drags a gem.
    const BrioVector2 p = GetCursorPosition();
    const BrioVector2 kept = MemoBoardGame::KeepInWell(p);
    if (kept.x != p.x || kept.y != p.y)
        SetCursorPosition(kept.x, kept.y, false);
    mDraggedGem->SetPositionVec(p);
    mDraggedGem->Stop();
}

void TMemoBoard::ButtonDepress(int id, int button)
{
    if (button != 0) {
        LocationFrame::ButtonDepress(id, button);
        return;
    }
    OnButtonDepress(id);
}

void TMemoBoard::OnButtonDepress(int id)
{
    PickGem(id);
    if (id == kStartButton) {
        if (mGame.IsPlayActive())
            StartScreen();
        return;
    }
    if (id == kAcceptButtonId) {
        if (mGame.IsPlayActive())
            Verify();
        else
            DropBoard();
    } else if (id == kResetButtonId) {
        SetObjectActive(mResetButton, false);
        SetObjectActive(mAcceptButton, false);
        mGame.Reset();
        CheckAllGems(true);
        mPendingRestart = AddCommand(boost::bind(&TMemoBoard::StartScreen, this), 0.0f, 1.0f);
        ReportMinigameSolved(false);
        ReportMinigameLeft();
    }
    LocationFrame::ButtonDepress(id, 0);
}

void TMemoBoard::PickGem(int id)
{
    if (!mGame.IsPlayActive())
        return;
    if (mDraggedGem) {
        DropGem();
        return;
    }
    if (id < kFirstGemButton || id >= kFirstGemButton + mGame.GetGemCount())
        return;
    const std::size_t gem = static_cast<std::size_t>(id - kFirstGemButton);
    mDraggedGem = mGemBodies[gem];
    // The gem taken is drawn on top as its button lies on top: where gems overlap, a click takes
    // the one a player sees.
    if (Widget* button = mGemButtons[gem])
        if (button->GetParent() != nullptr)
            button->GetParent()->BringToFront(button);
    if (const boost::shared_ptr<TTransformTree>& node = mGemNodes[gem]) {
        mGemsTree->RemoveChild(node);
        mGemsTree->AddChild(node);
    }
    mDraggedGem->SetVelocity(0.0f, 0.0f);
    mDraggedGem->Stop();
    PlaySoundNamed("SOUND_JEWEL_PICK_UP", 0, 1.0, false, 0.0f, false);
    if (gApp != nullptr)
        gApp->SetSystemCursorEnabled(false);
}

void TMemoBoard::DropGem()
{
    if (gApp != nullptr)
        gApp->SetSystemCursorEnabled(true);
    if (!mDraggedGem)
        return;
    const boost::shared_ptr<BouncingBody> dragged = mDraggedGem;
    dragged->SetPositionVec(GetCursorPosition());
    const int hole = FindFreeHole(dragged->GetRect());
    if (hole < 0) {
        dragged->Wake();
        const boost::shared_ptr<TTransformTree> node =
            boost::dynamic_pointer_cast<TTransformTree>(dragged->GetTransform());
        if (node) {
            mGemsTree->RemoveChild(node);
            mGemsTree->AddChild(node);
        }
        mDraggedGem.reset();
        return;
    }
    const BrioVector2 centre = GetBoardCentre();
    dragged->SetPosition(centre.x + static_cast<float>(kHoles[static_cast<std::size_t>(hole)].mX),
                         centre.y + static_cast<float>(kHoles[static_cast<std::size_t>(hole)].mY));
    dragged->Stop();
    const int t = GemIndexOf(dragged.get());
    const bool onTarget = t >= 0 && IsGemOnTarget(t);
    const bool winsStage = onTarget && CheckAllGems(false);
    // The check tutorial ends on the accept button: not on a drop that wins the stage, which
    // switches that button off; a later drop shows it.
    if (!winsStage && mGame.TakeVerifyTutorial()) {
        mbTutorialShowing = true;
        ShowTutorialMessage("MEMO_TUT_VERIFY", boost::function<void()>(), false);
        ZoomOnAccept(boost::bind(&TMemoBoard::OnVerifyTutorialDone, this), true);
    }
    if (onTarget) {
        const BrioVector2 at = GemCentre(t);
        SpawnParticles("PARTICLE_JEWEL_GOOD", at.x, at.y, true);
        if (const boost::shared_ptr<ActiveObject> target = HoleOf(mGame.GetHoleOffsets()[static_cast<std::size_t>(t)]))
            target->SetGlimmering(false);
        if (winsStage) {
            CheckAllGems(true);
            AdvanceStage();
        }
    }
    mDraggedGem.reset();
    PlaySoundNamed("SOUND_JEWEL_INSERT", 0, 1.0, false, 0.0f, false);
}

int TMemoBoard::FindFreeHole(const Rect& area) const
{
    return mGame.FindFreeHole(area, GetBoardCentre(), GemRects(), mDraggedGem ? GemIndexOf(mDraggedGem.get()) : -1);
}

bool TMemoBoard::IsHoleFree(const BrioVector2& point) const
{
    return mGame.IsHoleFree(point, GemRects(), mDraggedGem ? GemIndexOf(mDraggedGem.get()) : -1);
}

// --- checks and stages ----------------------------------------------------------------------

bool TMemoBoard::IsGemOnTarget(int gem) const
{
    if (gem < 0 || gem >= mGame.GetGemCount())
        return false;
    return mGame.IsGemOnTarget(gem, GetBoardCentre(), GemRect(gem));
}

bool TMemoBoard::CheckAllGems(bool withParticles)
{
    bool all = true;
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        const bool on = IsGemOnTarget(i);
        all = all && on;
        if (withParticles) {
            const BrioVector2 at = GemCentre(i);
            SpawnParticles(on ? "PARTICLE_JEWEL_GOOD" : "PARTICLE_JEWEL_BAD", at.x, at.y, true);
        }
    }
    return all;
}

void TMemoBoard::Verify()
{
    PlaySoundNamed("SOUND_MEMO_VERIFY", 0, 1.0, false, 0.0f, false);
    if (CheckAllGems(true)) {
        AdvanceStage();
        mStartFaderA("_root.AcceptButton.good", 0.0f, false);
        return;
    }
    if (mGame.ChargeWrongCheck())
        ReportMove(false);
    mStartFaderA("_root.AcceptButton.bad", 0.0f, false);
}

void TMemoBoard::AdvanceStage()
{
    const int stage = mGame.GetGemCount() - 1;
    const MemoStageEnd end = mGame.WinStage();
    if (end == MemoStageEnd::NotPlaying)
        return;
    for (const char* half : {"a", "b"}) {
        const std::string path = "_root.shake3.stage" + std::to_string(stage) + half;
        mEnableImageA(path, true);
        if (const boost::shared_ptr<TImageExRenderable> image = mBoardScene->GetContentAs<TImageExRenderable>(path))
            StartFadeInOut(image->GetFader(), GetCommandManager(), true, 1.0f, 0.0f);
    }
    SetObjectActive(mAcceptButton, false);
    if (end == MemoStageEnd::NextStage) {
        MakeGem(mGame.GetGemCount() - 1);
        VanishAndRestart();
    } else {
        FinishBoard();
    }
    // Each gem node once: the tree keeps what it holds and gains the new gem.
    mGemsTree->ResetLocalMatrix();
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        const boost::shared_ptr<TTransformTree>& node = mGemNodes[static_cast<std::size_t>(i)];
        bool held = false;
        for (int c = 0; c < mGemsTree->GetChildCount(); ++c)
            held = held || mGemsTree->GetChild(c) == node;
        if (!held)
            mGemsTree->AddChild(node);
    }
    SetObjectActive(mResetButton, false);
}

void TMemoBoard::VanishAndRestart()
{
    AddCommand([this] { SpawnOnGems("PARTICLE_CRYSTALS_DISAPPEAR", mGame.GetGemCount() - 1); }, 0.0f, 2.0f);
    PlaySoundNamedLater(2.0f, "SOUND_MEMO_JEWEL_DISAPPEAR", 0, 1.0, false, 0.0f, false);
    AddCommand(boost::bind(&TMemoBoard::ParkGems, this), 0.0f, 2.5f);
    mPendingRestart = AddCommand(boost::bind(&TMemoBoard::StartScreen, this), 0.0f, 5.0f);
    ReportMove(true);
    ReportMinigameSolved(true);
    ReportMinigameLeft();
}

void TMemoBoard::ParkGems()
{
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        mGemBodies[static_cast<std::size_t>(i)]->SetPosition(-100000.0f, -100000.0f);
}

void TMemoBoard::StopBodies()
{
    if (mBoardBody)
        mBoardBody->SetVelocity(0.0f, 0.0f);
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        mGemBodies[static_cast<std::size_t>(i)]->SetVelocity(0.0f, 0.0f);
}

void TMemoBoard::FinishBoard()
{
    mGame.Decide();
    SetObjectActive(mResetButton, false);
    mEnableImageA("_root.ResetButton.ResetButtonGlowImage", false);
    SetObjectActive(mAcceptButton, false);
    if (TMenuWidget* hud = GameHud(GetHud()))
        hud->HideMinigameEndButton();
    AddCommand(boost::bind(&TMemoBoard::SetBoardInMotion, this, -6.0f), 0.0f, 1.0f);
    AddCommand(boost::bind(&TMemoBoard::StopBodies, this), 0.0f, 3.0f);
    AddCommand(boost::bind(&TMemoBoard::EndMinigame, this), 0.0f, 3.0f);
    PlaySoundNamedLater(2.0f, "SND_COMMON_MG_FINISH", 0, 1.0, false, 0.0f, false);
}

// The result of a board game still running, once.
void TMemoBoard::ReportBoardResult()
{
    if (!mGame.IsInMinigame())
        return;
    const bool won = mGame.IsLastStageWon();
    ReportMove(won);
    ReportMinigameSolved(won);
    ReportMinigameFinished(won);
    mGame.CloseRun();
}

void TMemoBoard::EndMinigame()
{
    mGame.End();
    if (mExitPointer)
        mExitPointer->SetEnabled(true);
    SetObjectActive(mExitObject, true);
    ReportBoardResult();
    // The HUD slides from the board game's panel to the inventory, which the board game left
    // inactive.
    if (GetHud())
        GetHud()->SetPanelMode(kMinigamePanel);
    SwitchHudToInventory();
}

void TMemoBoard::SkipMinigame()
{
    if (!mGame.IsInMinigame())
        return;
    if (mPendingRestart) {
        mPendingRestart->FinishNow();
        mPendingRestart.reset();
    }
    float delay = 0.0f;
    if (mGame.IsPlayActive()) {
        delay = ReturnGemsToTargets();
    } else {
        ClearGlows();
        ParkGems();
    }
    mGame.Skip();
    ReportMinigameSolved(false);
    ReportMinigameFinished(false);
    AddCommand(boost::bind(&TMemoBoard::FinishBoard, this), 0.0f, delay);
}

float TMemoBoard::ReturnGemsToTargets()
{
    const float duration = 0.5f;
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        if (IsGemOnTarget(i))
            continue;
        const boost::shared_ptr<BouncingBody> body = mGemBodies[static_cast<std::size_t>(i)];
        body->Stop();
        if (body == mDraggedGem) {
            mDraggedGem.reset();
            if (gApp != nullptr)
                gApp->SetSystemCursorEnabled(true);
        }
        const BrioVector2 target = GetTargetPoint(i);
        const BrioVector2 from = mGemNodes[static_cast<std::size_t>(i)]->GetAbsolutePosition();
        const float dx = target.x - from.x;
        const float dy = target.y - from.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance > 0.001f) {
            const auto walker = boost::make_shared<PathWalker>(boost::weak_ptr<TTransform>(body->GetTransform()));
            walker->AddCirclePath(CirclePath::FromDuration(duration, dx, dy, 0.66f * distance, Rand(2.0f) > 1.0f, true));
            const boost::shared_ptr<TCommand> walk = PathWalker::Start(walker, GetCommandManager(), 0.0f);
            const boost::weak_ptr<BouncingBody> weak = body;
            walk->AddFinishCallback([weak, target] {
                if (const boost::shared_ptr<BouncingBody> b = weak.lock()) {
                    b->SetPositionVec(target);
                    b->Stop();
                }
            });
        } else {
            body->SetPositionVec(target);
            body->Stop();
        }
    }
    return duration;
}

// --- hints ----------------------------------------------------------------------------------

bool TMemoBoard::ShowHint()
{
    if (!mGame.IsPlayActive() || mbTutorialShowing) {
        if (!mGame.IsInMinigame())
            return LocationFrame::ShowHint();
        ShowMinigameHint(506.0f, 238.0f);
        return true;
    }
    const int gem = mGame.FindGemToHint(GemCentres(), GetBoardCentre());
    if (gem < 0)
        return false;
    ShowHintOnMinigame(GemCentre(gem), GetTargetPoint(gem));
    return true;
}

void TMemoBoard::AddHintRules()
{
    if (mGame.CanLaunch()) {
        AddClickHint(10, &mBoardSubGame, "Chink", 1, HintConditionPtr());
        AddUseHint(20, &mBoardSubGame, "HiddenCrystal", "HiddenCrystalSlot", 1, MakeRequiredHint(10));
        AddClickHint(30, &mBoardSubGame, "M2", 1, MakeRequiredHint(20));
    }
    AddClickHint(40, &mBoardSubGame, "Exit", 99, HintConditionPtr());
}

// --- progress in the profile ----------------------------------------------------------------

void TMemoBoard::LoadProgress()
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    if (!profile || !profile->GetBool(kSavedKey, false))
        return;
    MemoBoardProgress progress = mGame.GetProgress();
    progress.inMinigame = profile->GetBool(kInMinigameKey, progress.inMinigame);
    progress.gemCount = profile->GetInt(kGemCountKey, progress.gemCount);
    progress.ended = profile->GetBool(kEndedKey, progress.ended);
    progress.crystalFound = profile->GetBool(kCrystalKey, progress.crystalFound);
    progress.verifyTutorialShown = profile->GetBool(kVerifyTutorialKey, progress.verifyTutorialShown);
    progress.pickupTutorialShown = profile->GetBool(kPickupTutorialKey, progress.pickupTutorialShown);
    mGame.Restore(progress);
}

void TMemoBoard::SaveGame(boost::archive::binary_oarchive& ar)
{
    for (const CommandPtr& command : GetCommandManager().GetCommands())
        command->SetPersistent(false);
    LocationFrame::SaveGame(ar);
}

// The board keeps its progress in the player's profile, not in a location save.
void TMemoBoard::RequestSave()
{
    SaveProgress();
    SaveCurrentProfile();
}

void TMemoBoard::SaveProgress() const
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    if (!profile)
        return;
    // A board game won or skipped is over though its end may still be running: a player who
    // leaves at once comes back to the ended board.
    const MemoBoardProgress progress = mGame.GetProgress();
    profile->SetBool(kSavedKey, true);
    profile->SetBool(kInMinigameKey, progress.inMinigame);
    profile->SetInt(kGemCountKey, progress.gemCount);
    profile->SetBool(kEndedKey, progress.ended);
    profile->SetBool(kCrystalKey, progress.crystalFound);
    profile->SetBool(kVerifyTutorialKey, progress.verifyTutorialShown);
    profile->SetBool(kPickupTutorialKey, progress.pickupTutorialShown);
}

// --- the way in -----------------------------------------------------------------------------

void TMemoBoard::OnChinkClick(ActiveObject& object)
{
    object.mSetActive(false);
    object.SetInputLocked(true);
    object.SetClickHandler(ActiveObject::ClickHandler());
    mEnableImageA("_root.Chink.hiddenCrystal", false);
    CreateItemAtRef("HiddenCrystal", "HiddenCrystal", "HiddenCrystalDef", 0.0f, 0.0f);
    mFireParticle("_root.WaterParticle");
    PlaySoundNamed("SOUND_MEMO_WATER", 0, 0.1, true, kForever, false);
}

void TMemoBoard::CreateCrystalSlot()
{
    mCrystalSlot = CreateActiveObject("_root", "HiddenCrystalSlot", "HiddenCrystalSlot");
    if (mCrystalSlot)
        mCrystalSlot->SetUseHandler(boost::bind(&TMemoBoard::UseOnCrystalSlot, this, _1, _2));
}

eUseResult TMemoBoard::UseOnCrystalSlot(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (!item || item->GetName() != "HiddenCrystal")
        return USE_NOT_HANDLED;
    // The crystal stays in the slot.
    item.reset();
    object.mSetActive(false);
    object.SetInputLocked(true);
    mEnableImageA(kSlotCrystal, true);
    mEnableImageA("_root.AcceptButton.buttonImage", true);
    if (mGateAndHoles[0])
        mGateAndHoles[0]->SetHintText(std::string());
    CreateLauncher();
    PlaySoundNamed("SOUND_MEMO_BIG_JEWEL_INSERT", 0, 1.0, false, 0.0f, false);
    return USE_CORRECT;
}

void TMemoBoard::CreateLauncher()
{
    mLauncher = CreateActiveObject("_root", "M2", "M2Def");
    if (!mLauncher)
        return;
    mLauncher->SetClickHandler(boost::bind(&TMemoBoard::LaunchBoardGame, this, _1));
    mLauncherPointer = AddMinigamePointer("M1", mLauncher, true);
}

void TMemoBoard::LaunchBoardGame(ActiveObject& /*object*/)
{
    if (!mGame.CanLaunch())
        return;
    if (TMenuWidget* hud = GameHud(GetHud())) {
        if (!hud->GetQuestionScene()) {
            const boost::shared_ptr<Scene> help = Scene::Create();
            if (help->LoadFile(kHelpScene))
                hud->SetQuestionScene(0, help);
        }
    }
    SetObjectActive(mLauncher, false);
    if (mLauncherPointer)
        mLauncherPointer->mMinigamePointerEnable(false);
    SetObjectActive(mAcceptButton, true);
    SetInventoryActive(false);
    boost::function<void()> onSwitched;
    if (IsGameCompleted(kCompletedGame)) {
        onSwitched = boost::bind(&TMemoBoard::StartSkipCountdown, this);
    } else {
        ShowTutorialMessage("MEMO_TUT_LAUNCH", boost::function<void()>(), false);
        ZoomOnAcceptButton();
    }
    if (GetHud())
        GetHud()->ChangePanelMode(kMinigamePanel, onSwitched);
    else if (onSwitched)
        onSwitched();
    ShowGlows();
    ReportMinigameLeft();
    mGame.Launch();
    PlaySoundNamed("SND_COMMON_MG_START", 0, 1.0, false, 0.0f, false);
}

// --- tutorials ------------------------------------------------------------------------------

boost::function<void()> TMemoBoard::MakePickupGemsMessage(TMemoBoard& board, boost::function<void()> onClose,
                                                          bool blocking)
{
    TMemoBoard* self = &board;
    return [self, onClose, blocking] {
        self->ShowTutorialMessage("MEMO_TUT_PICKUP_GEMS", onClose, blocking);
        // Moved once it is up: the next message goes back where messages stand.
        float x = 0.0f;
        float y = 0.0f;
        GetMessagePosition(x, y);
        OverrideMessagePosition(x, kPickupNoteY);
        self->UpdateMessageRect();
    };
}

void TMemoBoard::ZoomOnAcceptButton()
{
    ZoomOnAccept([this] { CloseMessage(); }, false);
}

void TMemoBoard::OnVerifyTutorialDone()
{
    mbTutorialShowing = false;
    CloseMessage();
    ShowTutorialMessageAt("MEMO_TUT_RESET", 506.0f, 65.0f, boost::bind(&TMemoBoard::OnResetTutorialDone, this), true,
                          true);
    SetObjectActive(mAcceptButton, false);
}

void TMemoBoard::OnResetTutorialDone()
{
    AddCompletedGame(kCompletedGame);
    StartSkipCountdown();
    SetObjectActive(mAcceptButton, true);
}

void TMemoBoard::StartSkipCountdown()
{
    if (!IsGameCompleted(kCompletedGame) || !GetHud())
        return;
    // Once the countdown runs out the HUD's end button offers the skip.
    GetHud()->StartCountdown(60.0f, [this] {
        if (TMenuWidget* hud = GameHud(GetHud()))
            hud->RefreshProgress();
    });
}

// --- leaving --------------------------------------------------------------------------------

void TMemoBoard::StopBoardSounds()
{
    StopSoundsNamed("SOUND_MEMO_WATER", true);
    StopSoundsNamed("SOUND_MEMO_FIRE", true);
    StopSoundsNamed("SOUND_MEMO_GATE_MOVE", true);
}

void TMemoBoard::DoClose()
{
    BeforeClose();
    StopBoardSounds();
    const CommandPtr command = AddDelayedCall(boost::function<void()>(), GetFadeTime());
    IGameApp* app = GetGameApp();
    command->AddFinishCallback([app] {
        if (app != nullptr)
            app->PopScreenDeferred();
    });
    command->AddFinishCallback(boost::bind(&GamesBase::ReportFinished, this, false));
    if (mGame.IsInMinigame()) {
        ReportMinigameSolved(false);
        ReportMinigameFinished(false);
    }
}

void TMemoBoard::OnQuitAsked()
{
    if (mDraggedGem) {
        mDraggedGem->Wake();
        mDraggedGem.reset();
    }
    if (gApp != nullptr)
        gApp->SetSystemCursorEnabled(true);
}

void TMemoBoard::GoToNextLocation(ActiveObject& /*object*/)
{
    if (IsDeparting())
        return;
    StopBoardSounds();
    sHandOver next;
    next.nextClass = "TLocationD";
    HandOver(next);
}

// --- effects --------------------------------------------------------------------------------

void TMemoBoard::PlayGemsAppear(const std::string& particleId)
{
    float last = 0.0f;
    const ClipPtr root = mBoardScene ? mBoardScene->GetRoot() : ClipPtr();
    for (int i = 0; i < mGame.GetGemCount() && root; ++i) {
        const BrioVector2 at = GemCentre(i);
        const std::shared_ptr<noxParticleSystem> system = SpawnParticles(particleId, at.x - 40.0f, at.y, false);
        const ClipPtr star = system ? root->CreateChild(boost::shared_ptr<TClipContent>(), std::string()) : ClipPtr();
        if (!star) {
            // Without the star the gems still appear, at once.
            AddCommand([this] { SpawnOnGems("PARTICLE_SIGN_SPARKLE2", mGame.GetGemCount()); }, 0.0f, 0.0f);
            AddCommand(boost::bind(&TMemoBoard::RevealGems, this), 0.0f, 0.0f);
            continue;
        }
        const auto drawn = boost::make_shared<TTransformTree>(boost::make_shared<TParticleRenderable>(system));
        drawn->SetContent(boost::make_shared<TParticleUpdatable>(system, false));
        star->SetContent(drawn);
        star->SetPosition(at.x - 40.0f, at.y);
        const float total = std::min(system->GetTotalTime(), 60.0f);
        const boost::weak_ptr<ClipBase> weakRoot = root;
        const boost::weak_ptr<ClipBase> weakStar = star;
        AddCommand(
            [weakRoot, weakStar] {
                const ClipPtr r = weakRoot.lock();
                const ClipPtr s = weakStar.lock();
                if (r && s)
                    r->RemoveChild(s);
            },
            0.0f, total);
        const auto walker = boost::make_shared<PathWalker>(star);
        const float arcs[][2] = {{50.0f, 0.0f}, {50.0f, 180.0f}, {40.0f, 0.0f}, {30.0f, 180.0f}, {20.0f, 0.0f}, {10.0f, 180.0f}};
        for (const auto& arc : arcs)
            walker->AddCirclePath(CirclePath(arc[0], arc[1], 180.0f, 300.0f));
        PathWalker::Start(walker, GetCommandManager(), 0.0f);
        AddCommand([this] { SpawnOnGems("PARTICLE_SIGN_SPARKLE2", mGame.GetGemCount()); }, 0.0f, total);
        AddCommand(boost::bind(&TMemoBoard::RevealGems, this), 0.0f, total);
        last = total;
    }
    AddCommand(boost::bind(&TMemoBoard::ShowGlows, this), 0.0f, last);
    PlaySoundNamed("SOUND_MEMO_STARS_FLYING", 0, 1.0, false, 0.0f, false);
    AddCommand([this] { PlaySoundNamed("SOUND_MEMO_JEWEL_SHOW", 0, 1.0, false, 0.0f, false); }, 0.0f, last);
}

void TMemoBoard::RevealGems()
{
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        if (const auto image = boost::dynamic_pointer_cast<TImageRenderable>(mGemNodes[static_cast<std::size_t>(i)]->GetRenderable()))
            image->SetVisible(true);
}

void TMemoBoard::HideGems()
{
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        if (const auto image = boost::dynamic_pointer_cast<TImageRenderable>(mGemNodes[static_cast<std::size_t>(i)]->GetRenderable()))
            image->SetVisible(false);
    ClearGlows();
}

void TMemoBoard::ShowGlows()
{
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        const std::string glow = "_root.Glow" + std::to_string(mGame.GetGemType(i)) + ".glow";
        mEnableImageA(glow, true);
        mStartFaderA(glow, 0.0f, false);
        PlaceGlow(i);
    }
}

void TMemoBoard::PlaceGlow(int gem)
{
    if (gem < 0 || gem >= mGame.GetGemCount() || !mBoardScene)
        return;
    const std::string path = "_root.Glow" + std::to_string(mGame.GetGemType(gem));
    if (const ClipPtr clip = mBoardScene->GetClip(path)) {
        const BrioVector2 at = mGemNodes[static_cast<std::size_t>(gem)]->GetAbsolutePosition();
        clip->mTTransformSetTranslationAbsolute(at.x, at.y);
    }
}

void TMemoBoard::ClearGlows()
{
    for (int i = 0; i < mGame.GetGemCount(); ++i) {
        const std::string glow = "_root.Glow" + std::to_string(mGame.GetGemType(i)) + ".glow";
        mFinishFader(glow, false, true);
        mEnableImageA(glow, false);
    }
}

void TMemoBoard::SpawnOnGems(const std::string& particleId, int count)
{
    for (int i = 0; i < std::min(count, mGame.GetGemCount()); ++i) {
        const BrioVector2 at = GemCentre(i);
        SpawnParticles(particleId, at.x, at.y, true);
    }
}

void TMemoBoard::BoardBang()
{
    mBangNode = boost::make_shared<TTransformTree>();
    if (mBoardBody) {
        const BrioVector2 board = mBoardBody->GetPosition();
        // Stepped by the particle manager, drawn by the landing clip.
        if (const std::shared_ptr<noxParticleSystem> system =
                SpawnParticles("PARTICLE_BOARD_BANG", board.x, board.y + mBoardBody->GetHalfHeight(), false))
            mBangNode->SetRenderable(boost::make_shared<TParticleRenderable>(system));
    }
    if (mBangClip)
        mBangClip->SetContent(mBangNode);
    float total = 0.0f;
    for (const char* shake : {"_root.shake1", "_root.shake2", "_root.shake3"}) {
        const ClipPtr clip = mBoardScene ? mBoardScene->GetClip(shake) : ClipPtr();
        if (!clip)
            continue;
        const auto walker = boost::make_shared<PathWalker>(clip);
        AddShakePaths(*walker);
        PathWalker::Start(walker, GetCommandManager(), 0.0f);
        total = walker->GetTotalTime();
    }
    AddDelayedCall(boost::bind(&TMemoBoard::ResetShake, this), total + 0.01f);
}

void TMemoBoard::AddShakePaths(PathWalker& walker)
{
    for (const float dy : {10.0f, -18.0f, 16.0f, -12.0f, 10.0f, -8.0f, 2.0f})
        walker.AddLinePath(LinePath(0.05f, 0.0f, dy));
}

void TMemoBoard::ResetShake()
{
    for (const char* shake : {"_root.shake1", "_root.shake2", "_root.shake3"})
        if (const ClipPtr clip = mBoardScene ? mBoardScene->GetClip(shake) : ClipPtr())
            clip->SetPosition(0.0f, 0.0f);
}

// --- geometry -------------------------------------------------------------------------------

BrioVector2 TMemoBoard::GetBoardCentre() const
{
    return mBoardBody ? mBoardBody->GetPosition() : BrioVector2(kBoardX, kBoardY);
}

BrioVector2 TMemoBoard::GetTargetPoint(int gem) const
{
    return mGame.GetTargetPoint(gem, GetBoardCentre());
}

int TMemoBoard::GetTargetHole(int gem) const
{
    return mGame.GetTargetHole(gem);
}

boost::shared_ptr<ActiveObject> TMemoBoard::HoleOf(const Point& offset) const
{
    const int j = MemoBoardGame::FindHole(offset);
    return j >= 0 ? mGateAndHoles[static_cast<std::size_t>(j) + 1] : boost::shared_ptr<ActiveObject>();
}

int TMemoBoard::GemIndexOf(const BouncingBody* body) const
{
    for (int i = mGame.GetGemCount() - 1; i >= 0; --i)
        if (mGemBodies[static_cast<std::size_t>(i)].get() == body)
            return i;
    return -1;
}

BrioVector2 TMemoBoard::GemCentre(int gem) const
{
    return mGemBodies[static_cast<std::size_t>(gem)]->GetPosition();
}

Rect TMemoBoard::GemRect(int gem) const
{
    return mGemBodies[static_cast<std::size_t>(gem)]->GetRect();
}

std::vector<Rect> TMemoBoard::GemRects() const
{
    std::vector<Rect> rects;
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        rects.push_back(GemRect(i));
    return rects;
}

std::vector<BrioVector2> TMemoBoard::GemCentres() const
{
    std::vector<BrioVector2> centres;
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        centres.push_back(GemCentre(i));
    return centres;
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationC(IGameApp* app)
{
    return std::make_shared<TMemoBoard>(app);
}

} // namespace Brio
