// The memory board's scene: the board and its gems, the accept and reset buttons, the spider,
// the bat and the sparkle.

#include "game/locations/c/TMemoBoard.h"
#include "game/locations/c/MemoBoardShared.h"

#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/BouncingBody.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "game/core/ProfileOperations.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/minigames/common/SceneryEffects.h"

#include <algorithm>
#include <cstdio>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// A hover handler that shows or hides a picture of the board's scene.
ActiveObject::HoverHandler ShowPictureHandler(GamesBase* screen, const char* path, bool show)
{
    // The path is copied into the bound call, so the handler does not depend on the caller's text.
    // The screen is held as a plain pointer and must outlive the object that keeps the handler.
    return boost::bind(&GamesBase::RunEnableImage, screen, std::string(path), show);
}

} // namespace

// --- the scene ------------------------------------------------------------------------------

void TMemoBoard::BuildScene()
{
    // Runs as a command OnAddedToManager queues, one fade time after entry, when LoadProgress has
    // already restored mGame. That is why the branches below can ask it whether the crystal is
    // found or the game can be launched.
    ClearForBuild();
    // Queued rather than called: StartScreen gives up without mBoardBody and works on the clips,
    // holes and buttons made further down in this method.
    GetCommandManager().AddCommand(boost::bind(&TMemoBoard::StartScreen, this), 0.0f, 0.0f);
    int count = 2;
    // Reads the value SaveProgress stores under the same key; without a profile, or without a
    // stored value, the board starts with 2 gems.
    if (const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile())
        count = profile->GetInt(kGemCountKey, 2);
    CreateBoard(ClampGemCount(count));

    if (IGameApp* app = GetGameApp())
        app->LoadProperties("properties\\localized\\C.xml");
    mBoardScene = Scene::Create();
    mBoardScene->SetOwner(this);
    // mBoardSubGame outlives a build, so its container, objects and item slots start afresh and it
    // gets the new scene before it becomes the current sub-game.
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
    // The loaded scene has named clips as places, and the live nodes are put into them here.
    // CreateBoard has to run earlier, because it makes mBoardNode.
    mBoardScene->ReplaceClipContent("_root.MemoBoard", mBoardNode, "MemoBoard", false);
    if (mInventory) {
        mInventory->PutItemsInPlace();
        mBoardScene->ReplaceClipContent("_root.Inventory", mInventory, "Inventory", true);
    }
    mBoardScene->ReplaceClipContent("_root.Items", mBoardSubGame.container, "Items", false);

    CreateActiveObject("_root", "Column1", "Column1");
    CreateActiveObject("_root", "Column2", "Column2");
    if (const boost::shared_ptr<ActiveObject> chink = CreateActiveObject("_root", "Chink", "Chink")) {
        // With the crystal already found the chink gets no click handler and shows no crystal, so
        // a rebuilt scene does not hand out a second one.
        if (!mGame.IsCrystalFound()) {
            chink->SetClickHandler(boost::bind(&TMemoBoard::OnChinkClick, this, _1));
            mEnableImageA("_root.Chink.hiddenCrystal", true);
        }
    }
    // The array still holds the objects of the previous build. Their hit widgets go now, before
    // the entries are overwritten below and can no longer be reached from here.
    for (const boost::shared_ptr<ActiveObject>& object : mGateAndHoles) {
        if (object) {
            object->RemoveHitWidget();
            object->SetGlimmering(false);
        }
    }
    // Slot 0 is the gate and hole j sits in slot j + 1, so Hole0 is in slot 1 and the last hole in
    // slot kHoleCount. HoleOf and StartScreen rely on this shift.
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
        // The exit stays inactive until EndMinigame turns it on together with its pointer.
        mExitObject->mSetActive(false);
    }

    CreateSpider();
    // Brings back what OnChinkClick and UseOnCrystalSlot showed when they ran: the running water
    // and the crystal in its slot.
    if (mGame.IsCrystalFound()) {
        mFireParticle("_root.WaterParticle");
        mEnableImageA(kSlotCrystal, true);
    }
    // FlyBat and SparkleGem queue themselves again at their end, so one command for each keeps
    // them going.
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
    // GameHud gives null both for a missing HUD and for one of another kind, so a single test
    // covers the two cases.
    if (TMenuWidget* hud = GameHud(GetHud()))
        hud->RestartHintRecharge();
    if (const boost::shared_ptr<Item> machete = CreateItemRef("Machete", "Machete", "MacheteDef"))
        machete->SetUseAnimation(boost::bind(&ItemsUseAnimations::mMacheteAnim, _1, _2));
    PlaySoundNamed("SOUND_MEMO_FIRE", 0, 1.0, true, kForever, false);
    // A board that cannot be launched gets no LaunchBoardGame call to prepare it, so the minigame
    // panel, the inactive inventory, the help scene and the button's picture are set here. The
    // panel mode replaces the inventory mode chosen above.
    if (!mGame.CanLaunch()) {
        if (GetHud())
            GetHud()->SetPanelMode(kMinigamePanel);
        SetInventoryActive(false);
        mEnableImageA("_root.AcceptButton.buttonImage", true);
        if (TMenuWidget* hud = GameHud(GetHud()))
            hud->LoadQuestionScene(kHelpScene, false, 0);
        PlaySoundNamed("SOUND_MEMO_WATER", 0, 0.1, true, kForever, false);
    }
    // StartSkipCountdown makes its own checks and does nothing without a HUD or while the game is
    // not marked as completed.
    if (mGame.IsInMinigame())
        StartSkipCountdown();
}

// Rebuilds the board and its gems from nothing. The gem list in mGame and the arrays of buttons,
// nodes and bodies share one index, so they are emptied together and then refilled together
// through MakeGem. The nodes are hung under mGemsTree last.
void TMemoBoard::CreateBoard(int count)
{
    mBoardNode = boost::make_shared<TTransformTree>();
    const auto board = boost::make_shared<TImageExRenderable>(std::string("IMAGE_BOARD_ITEM"));
    mBoardNode->SetRenderable(board);
    // If the image is missing the body is made 0 by 0 and the build goes on.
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
        // The array holds plain pointers while the node's content owns the button, so the pointer
        // is cleared before the node that may free it is released.
        mGemButtons[i] = nullptr;
        mGemNodes[i].reset();
        mGemBodies[i].reset();
    }
    // A gem held from the previous build would otherwise stay alive here and be drawn as the
    // dragged item.
    mDraggedGem.reset();
    mGame.ClearGems();
    // AddGem may refuse a gem, so the picture and body are made just for accepted ones. The new
    // gem is the last: the third accepted gem has index 2.
    for (int i = 0; i < count; ++i)
        if (mGame.AddGem())
            MakeGem(mGame.GetGemCount() - 1);
    // The tree itself is kept from build to build, so the old nodes must be taken out before the
    // new ones are added.
    mGemsTree->ClearChildren();
    mGemsTree->ResetLocalMatrix();
    for (int i = 0; i < mGame.GetGemCount(); ++i)
        mGemsTree->AddChild(mGemNodes[static_cast<std::size_t>(i)]);
}

// Makes the picture, the button and the body of gem i and stores them in slot i of the three
// arrays. mGame must already hold the gem, as its type picks the image: type 4 gives IMAGE_ITEM4.
// Hanging the node in mGemsTree is left to the caller.
void TMemoBoard::MakeGem(int i)
{
    const std::string id = "IMAGE_ITEM" + std::to_string(mGame.GetGemType(i));
    Image* image = nullptr;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager()) {
        try {
            // A missing image must not stop the build, so the exception ends here and image stays
            // null.
            image = resources->GetImageThrow(id);
        } catch (const std::exception& error) {
            // Reported by the resource manager with the id; the gem shows the placeholder.
            std::fprintf(stderr, "TMemoBoard: the gem image %s is missing (%s)\n", id.c_str(), error.what());
        }
    }
    const auto node = boost::make_shared<TTransformTree>(boost::make_shared<TImageRenderable>(image, true));
    // Without an image the gem counts as 32 by 32, which still leaves a button to hit and a body
    // with a size.
    const int width = image != nullptr ? static_cast<int>(image->GetCelWidth()) : 32;
    const int height = image != nullptr ? static_cast<int>(image->GetCelHeight()) : 32;

    // The button's id is kFirstGemButton plus the gem's index, so a press can be traced back to
    // its gem.
    const std::shared_ptr<ButtonWidget> button = CreateButton(this, std::wstring(), nullptr, kFirstGemButton + i);
    button->SetBounds(0, 0, width, height);
    // The node's image is what the player sees; the button itself is hidden but has to keep taking
    // clicks.
    button->SetVisible(false);
    button->SetHitWhenHidden(true);
    // CreateButton gives a std::shared_ptr and the content wants a boost one. The deleter holds
    // the std pointer, so the button lives until the last boost owner lets go and keep is reset.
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
    // Starts inactive and without its picture. StartScreen turns the button on after a delay once
    // the crystal is found; the picture is turned on later, by BuildScene or UseOnCrystalSlot.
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
    // During a close-up the click first ends the zoom. Whether it also counts as a press was
    // chosen in ZoomOnAccept: with false, as ZoomOnAcceptButton passes, it goes on to
    // OnButtonDepress; with true it stops here. The flag is copied before both are cleared.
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
    // Without a button there is no zoom and onEnd is not called, so a caller cannot count on it.
    if (!mAcceptButton || !mAcceptButton->GetButton())
        return;
    mbAcceptCloseUp = true;
    mbCloseUpConsumesClick = consumesClick;
    ZoomOnWidgetWithCallback(mAcceptButton.get(), std::move(onEnd), 0, 1.0f);
}

void TMemoBoard::CreateResetButton()
{
    // StartScreen makes this button anew for each stage, so the hit widget of the previous one is
    // taken away before the pointer is replaced.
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
    // A scene without the holder clip has no spider and queues no animation for it.
    const ClipPtr holder = mBoardScene->GetClip("_root.Spider1");
    if (!holder)
        return;
    // Removing the old child first keeps a single spider image under the holder.
    holder->RemoveChild(std::string("SpiderImage"));
    const ClipPtr spider = holder->CreateChild(boost::shared_ptr<TClipContent>(), "SpiderImage");
    if (!spider)
        return;
    mSpiders[0] = spider;
    float width = 0.0f;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        if (Image* image = resources->GetImage("IMAGE_SPIDER"))
            width = image->GetCelWidth();
    // Half the image's width is taken off 1024: a spider 100 wide stands at x 974, and with no
    // image it stands at 1024.
    spider->SetPosition(1024.0f - width / 2.0f, 355.0f);
    AddCommand(boost::bind(&TMemoBoard::AnimateSpider, this, spider), 0.0f, Rand(10.0f) + 10.0f);
}

void TMemoBoard::AnimateSpider(boost::shared_ptr<ClipBase> clip)
{
    if (!clip)
        return;
    // Puts a new animated image into the clip, plays it, empties the clip when the animation is
    // over and queues the next appearance.
    const auto spider = boost::make_shared<TImageExRenderable>(std::string("IMAGE_SPIDER"));
    clip->SetContent(spider);
    float time = 0.0f;
    // The animation's total time is scaled by 0.01, so 250 becomes 2.5. Any missing link in this
    // chain leaves 0.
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
    // The wait is at least 8 periods, so the clip has been emptied long before the next run. With
    // a time of 2.5 it is 20 plus a random part of up to 12.5.
    AddCommand(boost::bind(&TMemoBoard::AnimateSpider, this, clip), 0.0f, Rand(5.0f * period) + 8.0f * period);
}

void TMemoBoard::FlyBat()
{
    Image* image = nullptr;
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        image = resources->GetImage("IMAGE_NETOPEREK");
    LaunchBatFlight(*this, "SND_COMMON_NETOPEREK", mBoardScene->GetClip("_root.FlyingBat"), nullptr, image);
    // The base wait is 3 here, shorter than the 5 before the first flight.
    AddCommand(boost::bind(&TMemoBoard::FlyBat, this), 0.0f, Rand(10.0f) + 3.0f);
}

void TMemoBoard::SparkleGem()
{
    // Without gems there is nothing to pick from, but the method still queues itself and goes on
    // once gems exist.
    if (mGame.GetGemCount() > 0) {
        const int i = Rand(mGame.GetGemCount());
        const boost::shared_ptr<TTransformTree>& gem = mGemNodes[static_cast<std::size_t>(i)];
        const BrioVector2 at = gem->GetAbsolutePosition();
        if (const std::shared_ptr<noxParticleSystem> system = SpawnParticles("PARTICLE_JEWEL_SPARKLE", at.x, at.y, true)) {
            // The sparkle hangs under the gem's own node, so it follows the gem while that moves.
            const auto holder = boost::make_shared<TTransformTree>();
            holder->SetContent(boost::make_shared<TParticleUpdatable>(system, false));
            gem->AddChild(holder);
            // CreateBoard can replace the gem nodes before the sparkle ends. The weak pointer lets
            // the old node go, and the removal then does nothing.
            const boost::weak_ptr<TTransformTree> weakGem = gem;
            // The holder goes when the particles have run, after 60 at the latest: a time of 2
            // gives 2, a time of 500 gives 60.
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

} // namespace Brio
