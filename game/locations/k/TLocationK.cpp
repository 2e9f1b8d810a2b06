#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/k/TLocationK.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/Random.h"
#include "framework/core/System.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Command.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ParticleContent.h"
#include "framework/scene/Path.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/sound/MusicInterface.h"
#include "game/core/GameServices.h"
#include "game/core/MenuInterface.h"
#include "game/core/MinigamePointer.h"
#include "game/core/NotebookInfo.h"
#include "game/core/SceneControlHelper.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemsUseAnimations.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "game/minigames/sliders/SlidersMinigame.h"
#include "game/minigames/wheels/MinigameWheels2D.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationK)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

// The 55 members saved callbacks may name, grouped by signature.
const nsFunctionInfo::FunctionInfoTable gLocationKFunctions(TLocationK::kClassName, {
    // void()
    {"mGoToK1", &TLocationK::mGoToK1},
    {"mGoToK2", &TLocationK::mGoToK2},
    {"mGoToK3", &TLocationK::mGoToK3},
    {"mK2K3CutscenFinished", &TLocationK::mK2K3CutscenFinished},
    {"mK1DisableLightning", &TLocationK::mK1DisableLightning},
    {"mK1EndLightning", &TLocationK::mK1EndLightning},
    {"mK2FinishScene", &TLocationK::mK2FinishScene},
    {"mK2ClearEssences", &TLocationK::mK2ClearEssences},
    {"mK2PauseParticles", &TLocationK::mK2PauseParticles},
    {"mK2Explosion", &TLocationK::mK2Explosion},
    {"mK2ExplosionActions1", &TLocationK::mK2ExplosionActions1},
    {"mK2ExplosionActions2", &TLocationK::mK2ExplosionActions2},
    {"mKRotateHeads", &TLocationK::mKRotateHeads},
    {"mK3LaunchWheelsgame", &TLocationK::mK3LaunchWheelsgame},
    {"mK3WheelsGameWon", &TLocationK::mK3WheelsGameWon},
    {"mKReturnFromMinigame", &TLocationK::mKReturnFromMinigame},
    // eUseResult()
    {"mK1DestroyPylons", &TLocationK::mK1DestroyPylons},
    // void(float)
    {"mShowLavaBlow", &TLocationK::mShowLavaBlow},
    {"mMoveKidnapperHand", &TLocationK::mMoveKidnapperHand},
    // void(int)
    {"mK1StartDoorMinigame", &TLocationK::mK1StartDoorMinigame},
    {"mK1DoorMinigameWin", &TLocationK::mK1DoorMinigameWin},
    {"mK2ClearEssence", &TLocationK::mK2ClearEssence},
    {"mK2LaunchParticles2", &TLocationK::mK2LaunchParticles2},
    {"mK2StopParticles2", &TLocationK::mK2StopParticles2},
    {"mK3WheelsGameExit", &TLocationK::mK3WheelsGameExit},
    // void(bool)
    {"mK2LaunchParticles", &TLocationK::mK2LaunchParticles},
    {"mShowBaloonK3", &TLocationK::mShowBaloonK3},
    // void(int, bool)
    {"mShowBaloonK2", &TLocationK::mShowBaloonK2},
    // void(ActiveObject&)
    {"mGotoK1", &TLocationK::mGotoK1},
    {"mGotoK2", &TLocationK::mGotoK2},
    {"mGotoK3", &TLocationK::mGotoK3},
    {"mK1GateClick", &TLocationK::mK1GateClick},
    {"mK1DoorClick", &TLocationK::mK1DoorClick},
    {"mK1PaintingClick", &TLocationK::mK1PaintingClick},
    {"mK1PostumentClick", &TLocationK::mK1PostumentClick},
    {"mK23HeadDecoClick", &TLocationK::mK23HeadDecoClick},
    {"mK23TargetClick", &TLocationK::mK23TargetClick},
    {"mK23GateClick", &TLocationK::mK23GateClick},
    {"mmK2AltarClick", &TLocationK::mmK2AltarClick},
    {"mK3AltarClick", &TLocationK::mK3AltarClick},
    // void(ItemSlot&, shared_ptr<Item>&, bool)
    {"mK1OnFigureOK", &TLocationK::mK1OnFigureOK},
    {"mK1OnAnyFigure", &TLocationK::mK1OnAnyFigure},
    // eUseResult(ActiveObject&, shared_ptr<Item>&)
    {"mK1GateUse", &TLocationK::mK1GateUse},
    {"mK1Pylon1Use", &TLocationK::mK1Pylon1Use},
    {"mK1Pylon2Use", &TLocationK::mK1Pylon2Use},
    {"mK1PedestalUse", &TLocationK::mK1PedestalUse},
    {"mK1DecoUse", &TLocationK::mK1DecoUse},
    {"mK1OrnamentsUse", &TLocationK::mK1OrnamentsUse},
    {"mK1PaintingsUse", &TLocationK::mK1PaintingsUse},
    {"mK23HeadDecoUse", &TLocationK::mK23HeadDecoUse},
    {"mK23BigHeadUse", &TLocationK::mK23BigHeadUse},
    {"mK23TargetUse", &TLocationK::mK23TargetUse},
    {"mK2AltarUse", &TLocationK::mK2AltarUse},
    {"mK3AltarUse", &TLocationK::mK3AltarUse},
    // eUseResult(shared_ptr<Item>&)
    {"mK2Altar", &TLocationK::mK2Altar},
});

const char* const kEssenceParticles[] = {"PARTICLE_MK_ESSENCE_FIRE", "PARTICLE_MK_ESSENCE_WATER",
                                         "PARTICLE_MK_ESSENCE_AIR", "PARTICLE_MK_ESSENCE_EARTH"};
// The correct figure of each pedestal.
const char* const kPedestalFigures[] = {"HO_Fire", "HO_Fish", "HO_Bird", "HO_Human"};
const char* const kFlareSounds[] = {"SND_MK_WATER_BLOW", "SND_MK_EARTH_BLOW", "SND_MK_AIR_BLOW"};
const char* const kFlareSystems[] = {"_root.Effect1",   "_root.Effect2",   "_root.Effect3",
                                     "_root.EffectUp1", "_root.EffectUp2", "_root.EffectUp3"};
const char* const kGateSound = "SOUND_GATE_MOVE";
const char* const kLavaSound = "SND_MK_LAVA";
const char* const kCrystalSound = "SND_MK_CRYSTALS";
constexpr float kLoopIdle = 5.0f;

// The number after the name's stem (1 to 4), or 0.
int NumberAfter(const std::string& name, std::size_t stem)
{
    if (name.size() <= stem)
        return 0;
    const int n = std::atoi(name.c_str() + stem);
    return n >= 1 && n <= 4 ? n : 0;
}

} // namespace

const char* const TLocationK::ElementNames[4] = {"Fire", "Water", "Air", "Earth"};
const TLocationK::sItemEntry TLocationK::EssenceItemTable[4] = {{"FireEssence", "Essence", "FireEssenceDef"},
                                                              {"WaterEssence", "Essence", "WaterEssenceDef"},
                                                              {"AirEssence", "Essence", "AirEssenceDef"},
                                                              {"EarthEssence", "Essence", "EarthEssenceDef"}};
const TLocationK::sItemEntry TLocationK::FigureItemTable[5] = {{"HO_Human", "Figure", "HO_HumanDef"},
                                                             {"HO_Fish", "Figure", "HO_FishDef"},
                                                             {"HO_Fire", "Figure", "HO_FireDef"},
                                                             {"HO_Bird", "Figure", "HO_BirdDef"},
                                                             {nullptr, nullptr, nullptr}};

// --- construction ---------------------------------------------------------------------------

TLocationK::TLocationK(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSubGameK1, &mSubGameK2, &mSubGameK3}, {});
    for (sSubGame* subGame : {&mSubGameK1, &mSubGameK2, &mSubGameK3})
        subGame->scene = Scene::Create();
    SetCurrentSubGame(&mSubGameK1);

    // The save's order: 30 pointers, the counter, the sixteen flags.
    SavedField(mpGatePointer);
    for (auto& pointer : mpDoorPointer)
        SavedField(pointer);
    for (auto& arrow : mpDoorArrow)
        SavedField(arrow);
    SavedField(mpK1Gate);
    for (auto& door : mpSecretDoor)
        SavedField(door);
    for (auto& pylon : mpPylon)
        SavedField(pylon);
    for (auto& pedestal : mpPedestal)
        SavedField(pedestal);
    for (auto& stone : mpEssenceStone)
        SavedField(stone);
    SavedField(mpK2Target);
    SavedField(mpK3Target);
    SavedField(mpK2GotoK1);
    SavedField(mpK2BackArrow);
    SavedField(mpAltarPointer);
    for (HintPtr* hint : {&mpHint100, &mpHint110, &mpHint200, &mpHint90, &mpHint210})
        SavedField(*hint);
    SavedField(mpK2Altar);
    SavedField(mpK3Altar);
    SavedField(miFiguresPlaced);
    for (bool* flag : {&mbFiguresDone, &mbPylonsDestroyed, &mbGateOpen, &mbHeadsRotated, &mbDoorWon[0], &mbDoorWon[1],
                       &mbPaintingSeen[0], &mbPaintingSeen[1], &mbPaintingSeen[2], &mbPaintingSeen[3],
                       &mbHeadObservationSeen, &mbEssenceOut, &mbCutscene8Pending, &mbGateObserved, &mbWheelsWon,
                       &mbSecondMusic})
        SavedField(*flag);

    mEntry.groups = {"MacroK1",         "MacroK2",          "MacroK3",           "Cutscene7",
                     "Cutscene8",       "WheelsMinigame2D", "TwoMatchingMinigame", "SlidersGame"};
    mEntry.atlases = {"properties/atlases/Location_K1_atlas.xml", "properties/atlases/Location_K2_atlas.xml",
                      "properties/atlases/Location_K3_atlas.xml", "properties/atlases/Minigame_TwoMatching_atlas.xml",
                      "properties/atlases/Minigame_Sliders_atlas.xml"};
}

TLocationK::~TLocationK() = default;

void TLocationK::ResetFlags()
{
    miFiguresPlaced = 0;
    for (bool* flag : {&mbFiguresDone, &mbPylonsDestroyed, &mbGateOpen, &mbHeadsRotated, &mbHeadObservationSeen,
                       &mbEssenceOut, &mbCutscene8Pending, &mbGateObserved, &mbWheelsWon, &mbSecondMusic})
        *flag = false;
    mbDoorWon.fill(false);
    mbPaintingSeen.fill(false);
}

const HintPtr& TLocationK::GetStoredHint(int index) const
{
    static const HintPtr kNone;
    switch (index) {
    case 90: return mpHint90;
    case 100: return mpHint100;
    case 110: return mpHint110;
    case 200: return mpHint200;
    case 210: return mpHint210;
    default: return kNone;
    }
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationK::ClearScene()
{
    // The saved fields released, the base clear, the three sub-scenes reset.
    LocationFrame::ClearScene();
    for (auto& game : mpDoorGame)
        game.reset();
    ResetFlags();
    SetCurrentSubGame(&mSubGameK1);
}

void TLocationK::LoadOwnState(BoundedIArchive& ar)
{
    LocationFrame::LoadOwnState(ar);
    RefreshMusic();
}

void TLocationK::RefreshMusic()
{
    if (const std::shared_ptr<MusicInterface> music = System::GetMusicInterface())
        music->SelectPlayList(std::string(kClassName) + (mbSecondMusic ? "_2" : ""));
}

// --- the build ------------------------------------------------------------------------------

void TLocationK::BuildScene()
{
    BeginBuild();
    RefreshMusic();
    SetLevelParams(7, 1);
    mpGatePointer.reset();
    for (auto& pointer : mpDoorPointer)
        pointer.reset();

    LoadSubScene(mSubGameK1,
                 {"properties\\localized\\K1.xml", "properties\\localized\\K2.xml", "properties\\localized\\K3.xml"},
                 "properties\\SceneK1.xml");
    LoadSubScene(mSubGameK2, {}, "properties\\SceneK2.xml");
    LoadSubScene(mSubGameK3, {}, "properties\\SceneK3.xml");
    SetCurrentSubGame(&mSubGameK1);
    for (sSubGame* subGame : {&mSubGameK1, &mSubGameK2, &mSubGameK3})
        PlaceHud(*subGame);

    ResetFlags();
    SwitchToSubScene(mSubGameK1);
    MakeMachete();

    BuildK1();
    SwitchToSubScene(mSubGameK2);
    BuildK2();
    SwitchToSubScene(mSubGameK3);
    BuildK3();

    SceneReady(nullptr);
    SwitchToSubScene(mSubGameK1);
    for (int n = 1; n <= 2; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        mbProjectileStart[i] = false;
        if (const ClipPtr clip = mSubGameK2.scene->GetClip(Numbered("_root.Projectile%d", n))) {
            mProjectileStart[i] = clip->GetPosition();
            mbProjectileStart[i] = true;
        }
    }
    PlaySoundNamed(kCrystalSound, 0, 1.0, true, 86400.0f, false);
    AddHintRules();
    LoadCryticMoments("properties/CryticMoments/K.xml");
    mbCutscene8Pending = true;
    mShowLavaBlow(5.0f);
    mMoveKidnapperHand(5.0f);
    FinishBuild("K1");
}

void TLocationK::BuildK1()
{
    for (int n = 1; n <= kFigures; ++n) {
        const boost::shared_ptr<ItemSlot> slot =
            MakeSlot("_root", Numbered("K1Postument%d", n), "Figure", kPedestalFigures[n - 1],
                     boost::bind(&TLocationK::mK1OnFigureOK, this, _1, _2, _3),
                     boost::bind(&TLocationK::mK1OnAnyFigure, this, _1, _2, _3));
        if (slot)
            slot->SetUseHandler(Use(&TLocationK::mK1PedestalUse));
        mpPedestal[static_cast<std::size_t>(n - 1)] = slot;
    }
    mpPylon[0] = MakeObject("K1Pylon1", {}, Use(&TLocationK::mK1Pylon1Use));
    mpPylon[1] = MakeObject("K1Pylon2", {}, Use(&TLocationK::mK1Pylon2Use));
    mpK1Gate = MakeObject("K1Gate", Click(&TLocationK::mK1GateClick), Use(&TLocationK::mK1GateUse));
    for (int n = 1; n <= 4; ++n)
        MakeObject(Numbered("K1Painting%d", n), Click(&TLocationK::mK1PaintingClick), Use(&TLocationK::mK1PaintingsUse));
    for (int door = 0; door < kDoors; ++door) {
        auto& object = mpSecretDoor[static_cast<std::size_t>(door)];
        object = MakeObject(Numbered("K1SecretDoor%d", door + 1), Click(&TLocationK::mK1DoorClick));
        if (object)
            object->mSetActive(false);
    }
    MakeObject("K1Ornaments", {}, Use(&TLocationK::mK1OrnamentsUse));
    mpGatePointer = AddMinigamePointer("M1", mpK1Gate, false);
    mpDoorPointer[0] = AddMinigamePointer("M2", mpSecretDoor[0], false);
    mpDoorPointer[1] = AddMinigamePointer("M3", mpSecretDoor[1], false);
    mpDoorArrow[0] = AddChangeLocationPtr("ArrowK2", "Arrow", "SND_COMMON_LOCATION_PTR", mpSecretDoor[0], false);
    mpDoorArrow[1] = AddChangeLocationPtr("ArrowK3", "Arrow", "SND_COMMON_LOCATION_PTR", mpSecretDoor[1], false);
    for (int n = 0; n <= 14; ++n)
        MakeObject(Numbered("HumanDeco%d", n), {}, Use(&TLocationK::mK1DecoUse));
    for (int n = 1; n <= 7; ++n)
        MakeObject(Numbered("Deco%d", n), {}, Use(&TLocationK::mK1DecoUse));

    for (const sItemEntry* row = FigureItemTable; row->name != nullptr; ++row) {
        const boost::shared_ptr<Item> figure = CreateItemByName(row->name, row->type, row->element);
        if (!figure)
            continue;
        figure->SetUseHitMask(false);
        AddObjectAt(figure, 0.0f, 0.0f, true);
    }
    for (int n = 1; n <= 4; ++n) {
        auto& stone = mpEssenceStone[static_cast<std::size_t>(n - 1)];
        stone = MakeObject(Numbered("K1EssenceB%d", n), Click(&TLocationK::mK1PostumentClick));
        if (stone)
            stone->mSetActive(false);
    }
}

void TLocationK::BuildK2()
{
    mpK2Altar = MakeObject("K2Altar", boost::bind(&TLocationK::mmK2AltarClick, this, _1),
                           boost::bind(&TLocationK::mK2AltarUse, this, _1, _2));
    for (const char* name : {"K2Bridge", "K2Stairs", "K2SecretDoor", "Kidnappers"})
        MakeObject(name, {});
    for (const char* name : {"K2BigHead", "K2BigHead2"})
        MakeObject(name, boost::bind(&TLocationK::mK23HeadDecoClick, this, _1),
                   boost::bind(&TLocationK::mK23BigHeadUse, this, _1, _2));
    MakeObject("K2Gate", boost::bind(&TLocationK::mK23GateClick, this, _1));
    mpK2Target = MakeObject("K2Target", boost::bind(&TLocationK::mK23TargetClick, this, _1),
                            boost::bind(&TLocationK::mK23TargetUse, this, _1, _2));
    MakeObject("K2HeadB", boost::bind(&TLocationK::mK23HeadDecoClick, this, _1));
    mpK2GotoK1 = MakeObject("K2GotoK1", boost::bind(&TLocationK::mGotoK1, this, _1));
    mpK2BackArrow = AddChangeLocationPtr("ArrowK1", "Arrow", "", mpK2GotoK1, true);
}

void TLocationK::BuildK3()
{
    mpK3Altar = MakeObject("K3Altar", boost::bind(&TLocationK::mK3AltarClick, this, _1),
                           boost::bind(&TLocationK::mK3AltarUse, this, _1, _2));
    for (const char* name : {"K3Bridge", "K3Stairs", "K3SecretDoor", "Kidnappers"})
        MakeObject(name, {});
    for (const char* name : {"K3BigHead", "K3BigHead2"})
        MakeObject(name, boost::bind(&TLocationK::mK23HeadDecoClick, this, _1),
                   boost::bind(&TLocationK::mK23BigHeadUse, this, _1, _2));
    MakeObject("K3Gate", boost::bind(&TLocationK::mK23GateClick, this, _1));
    mpK3Target = MakeObject("K3Target", boost::bind(&TLocationK::mK23TargetClick, this, _1),
                            boost::bind(&TLocationK::mK23TargetUse, this, _1, _2));
    MakeObject("K3HeadB", boost::bind(&TLocationK::mK23HeadDecoClick, this, _1));
    const boost::shared_ptr<ActiveObject> back = MakeObject("K3GotoK1", boost::bind(&TLocationK::mGotoK1, this, _1));
    AddChangeLocationPtr("ArrowK1", "Arrow", "", back, true);
    mpAltarPointer = AddMinigamePointer("M1", mpK3Altar, false);
}

void TLocationK::AddHintRules()
{
    sSubGame* const k1 = &mSubGameK1;
    sSubGame* const k2 = &mSubGameK2;
    sSubGame* const k3 = &mSubGameK3;
    const auto req = [](int index) { return MakeRequiredHint(index); };

    AddPickHint(10, k1, "HO_Fire", 1, nullptr);
    AddPickHint(20, k1, "HO_Fish", 1, nullptr);
    AddPickHint(30, k1, "HO_Bird", 1, nullptr);
    AddPickHint(40, k1, "HO_Human", 1, nullptr);
    // Each figure: its own pedestal first, then the wrong ones, then the pick that sends the
    // player to take a wrongly placed figure back.
    const struct {
        int base;
        int picked;
        const char* figure;
        int pedestals[4];
    } figures[] = {{50, 10, "HO_Fire", {1, 2, 3, 4}},
                   {60, 20, "HO_Fish", {2, 1, 3, 4}},
                   {70, 30, "HO_Bird", {3, 1, 2, 4}},
                   {80, 40, "HO_Human", {4, 1, 2, 3}}};
    for (const auto& row : figures) {
        for (int i = 0; i < 4; ++i)
            AddUseHint(row.base + i, k1, row.figure, Numbered("K1Postument%d", row.pedestals[i]), 1, req(row.picked));
        AddPickHint(row.base + 5, k1, row.figure, 999,
                    MakeAndConditions(MakeHintNeg(req(row.base)),
                                      MakeOr(MakeOr(req(row.base + 1), row.base + 2), row.base + 3)));
    }
    mpHint90 = AddClickHint(90, k1, "K1Gate", 1, MakeAnd(MakeAnd(MakeAnd(req(50), 60), 70), 80));
    mpHint100 = AddClickHint(100, k1, "K1SecretDoor1", 9999, req(90));
    mpHint110 = AddClickHint(110, k1, "K1SecretDoor2", 9999, req(90));
    mpHint200 = AddClickHint(200, k3, "K3Altar", 9999, req(110));
    AddUseHint(215, k2, "WaterEssence", "K2Altar", 9999, MakeAnd(req(100), 200));
    AddUseHint(216, k2, "EarthEssence", "K2Altar", 9999, MakeAnd(req(100), 200));
    AddUseHint(217, k2, "AirEssence", "K2Altar", 9999, MakeAnd(req(100), 200));
    mpHint210 = AddClickHint(210, k1, "K1EssenceB1", 1, req(200));
    AddUseHint(220, k2, "FireEssence", "K2Altar", 1, MakeAnd(MakeAnd(req(210), 100), 200));
    AddLocationHint(k1, "K1SecretDoor2", k3, nullptr);
    AddLocationHint(k1, "K1SecretDoor1", k2, nullptr);
    AddLocationHint(k2, "K2GotoK1", nullptr, nullptr);
    AddLocationHint(k3, "K3GotoK1", nullptr, nullptr);
}

// --- helpers --------------------------------------------------------------------------------

void TLocationK::ShowMessageLater(const std::string& textId, float delay)
{
    if (const CommandPtr command = AddCommand(
            boost::bind(&GamesBase::ShowMessageAutoTime, static_cast<GamesBase*>(this), textId, kMessageFade), 0.0f,
            delay))
        command->SetPersistent(false);
}

bool TLocationK::InLavaChamber() const
{
    const sSubGame* current = GetCurrentSubGame();
    return current == &mSubGameK2 || current == &mSubGameK3;
}

void TLocationK::StartFaderIn(const sSubGame& subGame, const std::string& path)
{
    mStartFaderB(path, subGame.scene, 0.0f, false);
}

// --- the sub-scene switch and the music -----------------------------------------------------

void TLocationK::SwitchToSubScene(sSubGame& target)
{
    if (GetCurrentSubGame() == &target)
        return;
    GoToSubGame(&target);
    const bool chamber = InLavaChamber();
    if (chamber && mbCutscene8Pending) {
        mbCutscene8Pending = false;
        StopSoundsNamed(kGateSound, false);
        ShowCutscene("properties\\Cutscenes\\Cutscene8.xml", boost::bind(&TLocationK::mK2K3CutscenFinished, this),
                     false);
    } else if (chamber) {
        PlaySoundNamed(kLavaSound, 0, 1.0, true, std::numeric_limits<float>::max(), false);
    } else {
        StopSoundsNamed(kLavaSound, true);
    }
    if (GetCurrentSubGame() == &mSubGameK3 && IsSceneReady() && !mbWheelsWon && mpAltarPointer &&
        !mpAltarPointer->IsEnabled())
        AddDelayedCall(boost::bind(&MinigamePointer::mMinigamePointerEnable, mpAltarPointer, true), 0.5f);
}

void TLocationK::mGoToK1()
{
    SwitchToSubScene(mSubGameK1);
}

void TLocationK::mGoToK2()
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("K2");
    SwitchToSubScene(mSubGameK2);
}

void TLocationK::mGoToK3()
{
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->SetLocationDiscovered("K3");
    SwitchToSubScene(mSubGameK3);
}

void TLocationK::mGotoK1(ActiveObject& /*object*/)
{
    mGoToK1();
}

void TLocationK::mGotoK2(ActiveObject& /*object*/)
{
    mGoToK2();
}

void TLocationK::mGotoK3(ActiveObject& /*object*/)
{
    mGoToK3();
}

void TLocationK::mK2K3CutscenFinished()
{
    mbSecondMusic = true;
    if (IGameApp* app = GetGameApp())
        if (NotebookInfo* notebook = app->GetNotebookInfo())
            notebook->AddNote(2, "K2", "K2_NOTE_TRACE", app->GetString("K2_Kidnapers"));
    PlaySoundNamed(kLavaSound, 0, 1.0, true, std::numeric_limits<float>::max(), false);
    RefreshMusic();
}

// --- the ambient loops ----------------------------------------------------------------------

void TLocationK::mShowLavaBlow(float delay)
{
    if (!InLavaChamber())
        delay = kLoopIdle;
    if (delay > 0.0f) {
        AddCommand(boost::bind(&TLocationK::mShowLavaBlow, this, 0.0f), 0.0f, delay);
        return;
    }
    const bool fired = mFireParticle(Numbered("_root.lavaBlow_%d", 1 + Rand(4)));
    mShowLavaBlow(fired ? Rand(7.0f) + 3.0f : 1.0f);
}

void TLocationK::mMoveKidnapperHand(float delay)
{
    if (!InLavaChamber())
        delay = kLoopIdle;
    if (delay > 0.0f) {
        AddCommand(boost::bind(&TLocationK::mMoveKidnapperHand, this, 0.0f), 0.0f, delay);
        return;
    }
    if (const boost::shared_ptr<TTransform> hand = GetCurrentSubGame()->scene->GetTransform("_root.KidnapperHand")) {
        RotateTo(hand, 90.0f, 0.5f, 0.0f, true);
        RotateTo(hand, -90.0f, 0.5f, 0.5f, true);
    }
    mMoveKidnapperHand(Rand(4.0f) + 4.0f);
}

// --- K1 -------------------------------------------------------------------------------------

void TLocationK::mK1OnFigureOK(ItemSlot& slot, boost::shared_ptr<Item>& /*item*/, bool putIn)
{
    if (mbPylonsDestroyed)
        return;
    if (putIn)
        slot.mLockSlot(true);
    miFiguresPlaced += putIn ? 1 : -1;
    mbFiguresDone = miFiguresPlaced == kFigures;
    if (!mbFiguresDone)
        return;
    for (int n = 1; n <= 4; ++n) {
        mPauseParticleA(Numbered("_root.Essence%d", n), false);
        if (const auto& stone = mpEssenceStone[static_cast<std::size_t>(n - 1)]) {
            stone->mSetActive(true);
            stone->BringHitWidgetToFront();
        }
        if (const auto& pedestal = mpPedestal[static_cast<std::size_t>(n - 1)])
            pedestal->SetHintText(std::string());
    }
    PlayOnce("SND_MK_ESSENCE_SPAWN");
    AddCommand(boost::bind(&TLocationK::mK1EndLightning, this), 0.0f, 0.6f);
}

void TLocationK::mK1OnAnyFigure(ItemSlot& /*slot*/, boost::shared_ptr<Item>& /*item*/, bool /*putIn*/)
{
    PlayOnce("SND_MK_FIGURE_INSERT");
}

void TLocationK::mK1EndLightning()
{
    mEnableImageA("_root.Lightning", false);
    StopSoundsNamed(kCrystalSound, false);
    if (mpK1Gate)
        mpK1Gate->SetHintText(SceneText("GateHint2", &mSubGameK1));
    if (mpGatePointer)
        mpGatePointer->mMinigamePointerEnable(true);
    for (const auto& pylon : mpPylon)
        if (pylon)
            pylon->SetHintText(std::string());
    ShowMajorHint(mCryticMoments);
}

void TLocationK::mK1DisableLightning() {}

eUseResult TLocationK::mK1DestroyPylons()
{
    if (mbPylonsDestroyed || !mbFiguresDone)
        return USE_WRONG;
    mbPylonsDestroyed = true;
    mEnableImageA("_root.Pylon1", false);
    mEnableImageA("_root.Pylon2", false);
    mPauseParticleA("_root.Pylon1Expl", false);
    mPauseParticleA("_root.Pylon2Expl", false);
    PlayOnce("SND_MK_CRYSTALS_CRUSH");
    return USE_CORRECT;
}

eUseResult TLocationK::mK1Pylon1Use(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return Named(item, "Machete") ? mK1DestroyPylons() : USE_NOT_HANDLED;
}

eUseResult TLocationK::mK1Pylon2Use(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return Named(item, "Machete") ? mK1DestroyPylons() : USE_NOT_HANDLED;
}

void TLocationK::mK1GateClick(ActiveObject& object)
{
    if (!mbFiguresDone)
        return;
    if (mpGatePointer)
        mpGatePointer->mMinigamePointerEnable(false);
    mbGateOpen = true;
    // The gate itself, whichever object (the gate or its pointer) was clicked.
    ActiveObject& gate = mpK1Gate ? *mpK1Gate : object;
    gate.SetClickHandler(ActiveObject::ClickHandler());
    gate.SetEnterHandler(ActiveObject::HoverHandler());
    gate.SetLeaveHandler(ActiveObject::HoverHandler());
    RevealTrace(470.0f, 365.0f, "K1", "K1_DoorsHint", "K1_NOTE_TRACE", SceneText("GateHint3", &mSubGameK1),
                kMessageFade, false);
    if (mpHint90)
        mpHint90->SetCount(0);
    for (int door = 0; door < kDoors; ++door) {
        if (const auto& pointer = mpDoorPointer[static_cast<std::size_t>(door)])
            pointer->mMinigamePointerEnable(true);
        if (const auto& secret = mpSecretDoor[static_cast<std::size_t>(door)])
            secret->mSetActive(true);
    }
}

eUseResult TLocationK::mK1GateUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (mbFiguresDone && CheckItemWarning(item, "Machete", "MacheteGateWarning"))
        return USE_WRONG;
    return USE_NOT_HANDLED;
}

void TLocationK::mK1PaintingClick(ActiveObject& object)
{
    const int n = NumberAfter(object.GetName(), 10);
    if (n == 0)
        return;
    const std::string text = SceneText(Numbered("Observation%d", n));
    bool& seen = mbPaintingSeen[static_cast<std::size_t>(n - 1)];
    if (seen) {
        ShowMessageAutoTime(text, kMessageFade);
        return;
    }
    const BrioVector2 at = GetWorldPosition(object);
    const std::string note = Numbered("K1_NOTE_PAINTING_OBS_%d", n);
    RevealObservable(at.x, at.y, "K1", note, note, text, kMessageFade);
    seen = true;
}

void TLocationK::mK1PostumentClick(ActiveObject& object)
{
    if (mbEssenceOut) {
        ShowSceneText("EssenceDeny");
        return;
    }
    if (!mbFiguresDone)
        return;
    const int n = NumberAfter(object.GetName(), 10);
    if (n == 0)
        return;
    const sItemEntry& row = EssenceItemTable[n - 1];
    const BrioVector2 at = GetWorldPosition(object);
    if (const boost::shared_ptr<Item> essence =
            CreateItemAtRef(row.name, row.type, row.element, std::trunc(at.x), std::trunc(at.y))) {
        essence->StartParticle(kEssenceParticles[n - 1]);
        essence->SetUseHitMask(false);
    }
    mbEssenceOut = true;
    if (n >= 2 && mpHint210)
        mpHint210->SetCount(0);
}

void TLocationK::mK1DoorClick(ActiveObject& object)
{
    if (!mbGateOpen)
        return;
    const std::string& name = object.GetName();
    if (name == "M2" || name == "K1SecretDoor1") {
        if (!mbDoorWon[0])
            mK1StartDoorMinigame(0);
        else if (name == "K1SecretDoor1")
            mGoToK2();
    } else if (name == "M3" || name == "K1SecretDoor2") {
        if (!mbDoorWon[1])
            mK1StartDoorMinigame(1);
        else if (name == "K1SecretDoor2")
            mGoToK3();
    }
}

eUseResult TLocationK::mK1PedestalUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MachetePedestalWarning");
}

eUseResult TLocationK::mK1PaintingsUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MachetePaintingsWarning");
}

eUseResult TLocationK::mK1OrnamentsUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteDeco1Warning");
}

eUseResult TLocationK::mK1DecoUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteDeco1Warning");
}

// --- the door minigames ---------------------------------------------------------------------

void TLocationK::mK1StartDoorMinigame(int door)
{
    door = door < 0 ? 0 : door > 1 ? 1 : door;
    if (mbDoorWon[static_cast<std::size_t>(door)])
        return;
    IGameApp* const app = GetGameApp();
    const std::function<std::shared_ptr<GamesBase>()> make = [app, door]() -> std::shared_ptr<GamesBase> {
        if (door == 0)
            return std::make_shared<TwoMatchingMinigame>(app, "Fourth");
        return std::make_shared<SlidersMinigame>(app, "Fourth");
    };
    LaunchMinigame(mpDoorGame[static_cast<std::size_t>(door)], make,
                   WhenWon(boost::bind(&TLocationK::mK1DoorMinigameWin, this, door)),
                   boost::bind(&TLocationK::mKReturnFromMinigame, this), {kGateSound});
}

void TLocationK::mK1DoorMinigameWin(int door)
{
    door = door < 0 ? 0 : door > 1 ? 1 : door;
    const std::size_t d = static_cast<std::size_t>(door);
    mbDoorWon[d] = true;
    if (mpDoorPointer[d])
        mpDoorPointer[d]->mMinigamePointerEnable(false);
    if (mpDoorArrow[d])
        mpDoorArrow[d]->SetEnabled(true);
    if (const HintPtr& hint = door == 0 ? mpHint100 : mpHint110)
        hint->SetCount(0);
    if (const boost::shared_ptr<TTransform> clip = mSubGameK1.scene->GetTransform(Numbered("_root.Door%d", door + 1))) {
        MoveTo(clip, door == 0 ? -0.85f * 16.0f : 1.2f * 16.0f, 1.0f, 3.0f, 0.0f, true);
        PlaySoundNamed(kGateSound, 0, 1.0, true, 3.0f, false);
    }
}

void TLocationK::mKReturnFromMinigame()
{
    ReturnFromMinigame();
}

// --- K2 and K3 ------------------------------------------------------------------------------

eUseResult TLocationK::mK2AltarUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    if (item && item->GetType() == "Essence")
        return mK2Altar(item);
    return ItemWarning(item, kMachete.name, "MacheteAltarWarning");
}

void TLocationK::mmK2AltarClick(ActiveObject& /*object*/)
{
    mK2Altar(GetHeldItem());
}

eUseResult TLocationK::mK2Altar(boost::shared_ptr<Item>& item)
{
    if (!item)
        return USE_WRONG;
    for (int i = 0; i < 4; ++i) {
        if (item->GetName() != std::string(ElementNames[i]) + "Essence")
            continue;
        mPauseParticleA(std::string("_root.") + ElementNames[i] + "Particle", false);
        AddCommand(boost::bind(&TLocationK::mK2ClearEssence, this, i), 0.0f, 2.0f);
    }
    if (item->GetName() == "FireEssence") {
        if (mbHeadsRotated) {
            if (mpK2GotoK1)
                mpK2GotoK1->mSetActive(false);
            if (mpK2BackArrow)
                mpK2BackArrow->SetEnabled(false);
        } else {
            mShowBaloonK2(1, true);
            ShowMessageLater("K2_FIRE_ON_ALTAR", 3.0f);
        }
        mK2LaunchParticles(mbHeadsRotated);
        item.reset();
        return mbHeadsRotated ? USE_CORRECT : USE_WRONG;
    }
    const char* const flares[] = {"WaterEssence", "EarthEssence", "AirEssence"};
    for (int e = 0; e < 3; ++e)
        if (item->GetName() == flares[e])
            mK2LaunchParticles2(e);
    if (mpHint210)
        mpHint210->SetCount(1);
    item.reset();
    return USE_WRONG;
}

void TLocationK::mK2LaunchParticles2(int element)
{
    if (element < 0 || element > 2)
        return;
    for (const char* system : kFlareSystems)
        mPauseParticleB(system, mSubGameK2.scene, true);
    PlayOnce(kFlareSounds[element]);
    char path[48];
    std::snprintf(path, sizeof path, "_root.Effect%s%d", mbHeadsRotated ? "" : "Up", element + 1);
    mPauseParticleB(path, mSubGameK2.scene, false);
    AddDelayedCall(boost::bind(&TLocationK::mK2StopParticles2, this, element), 3.0f);
    mShowBaloonK2(1, true);
    ShowMessageLater(SceneText("NothingHappened", &mSubGameK2), 3.0f);
}

void TLocationK::mK2StopParticles2(int element)
{
    if (element < 0 || element > 2)
        return;
    char path[48];
    std::snprintf(path, sizeof path, "_root.Effect%s%d", mbHeadsRotated ? "" : "Up", element + 1);
    mPauseParticleB(path, mSubGameK2.scene, true);
}

void TLocationK::mK2LaunchParticles(bool headsTurned)
{
    mPauseParticleA("_root.Projectile1", false);
    mPauseParticleA("_root.Projectile2", false);
    for (const char* system : kFlareSystems)
        mPauseParticleB(system, mSubGameK2.scene, true);
    if (headsTurned) {
        if (mpK2Target)
            mpK2Target->mSetActive(false);
        if (mpK3Target)
            mpK3Target->mSetActive(false);
    }
    const ClipPtr first = mSubGameK2.scene->GetClip("_root.Projectile1");
    const ClipPtr second = mSubGameK2.scene->GetClip("_root.Projectile2");
    if (!first || !second) {
        // The essence is used up and the way back closed: without its projectiles the fire
        // still hits the target.
        if (headsTurned) {
            std::fprintf(stderr, "%s: the projectile clips of K2 are missing; the fire hits the target at once\n",
                         kClassName);
            mK2Explosion();
        }
        return;
    }
    first->SetPosition(mProjectileStart[0].x, mProjectileStart[0].y);
    second->SetPosition(mProjectileStart[1].x, mProjectileStart[1].y);
    PlayOnce("SND_MK_FIRE_BLOW");
    const auto walker1 = boost::make_shared<PathWalker>(first);
    const auto walker2 = boost::make_shared<PathWalker>(second);
    if (headsTurned) {
        walker1->AddCirclePath(CirclePath(450.0f, -45.0f, 60.0f, -500.0f));
        walker2->AddCirclePath(CirclePath(350.0f, -135.0f, 44.0f, 300.0f));
    } else {
        if (const auto bezier = mSubGameK2.scene->GetContentAs<cBezierPath>("_root.Bezier1")) {
            const auto copy = boost::make_shared<cBezierPath>(*bezier);
            const BrioVector2 at = first->GetPosition();
            copy->mOffset = BrioVector2(-at.x, -at.y);
            copy->mTime = 1.0f;
            walker1->AddPath(copy);
        } else {
            walker1->AddCirclePath(CirclePath(450.0f, -110.0f, 50.0f, -500.0f));
        }
        walker2->AddCirclePath(CirclePath(550.0f, -40.0f, 26.0f, 300.0f));
    }
    PathWalker::Start(walker1, GetCommandManager(), 0.0f);
    const boost::shared_ptr<TCommand> last = PathWalker::Start(walker2, GetCommandManager(), 0.0f);
    if (last)
        last->AddFinishCallback(headsTurned ? boost::bind(&TLocationK::mK2Explosion, this)
                                            : boost::bind(&TLocationK::mK2PauseParticles, this));
    if (!headsTurned)
        PlaySoundNamedLater(1.0f, "SND_MK_FIRE_TO_LAVA", 0, 1.0, false, 0.0f, false);
}

void TLocationK::mK2PauseParticles()
{
    mPauseParticleB("_root.Projectile1", mSubGameK2.scene, true);
    mPauseParticleB("_root.Projectile2", mSubGameK2.scene, true);
}

void TLocationK::mK2ClearEssence(int element)
{
    if (element >= 0 && element < 4)
        mPauseParticleB(std::string("_root.") + ElementNames[element] + "Particle", mSubGameK2.scene, true);
    mbEssenceOut = false;
}

void TLocationK::mK2ClearEssences()
{
    for (int i = 0; i < 4; ++i)
        mK2ClearEssence(i);
    mbEssenceOut = false;
}

void TLocationK::mK2Explosion()
{
    mK2PauseParticles();
    mPauseParticleB("_root.Explosion", mSubGameK2.scene, false);
    for (const sSubGame* chamber : {&mSubGameK2, &mSubGameK3}) {
        mEnableImageB("_root.Target", chamber->scene, false);
        mEnableImageB("_root.TargetAnim", chamber->scene, true);
        if (const auto anim = chamber->scene->GetContentAs<TImageExRenderable>("_root.TargetAnim"))
            anim->Rewind();
    }
    mPauseParticleB("_root.SnakeFire", mSubGameK2.scene, false);
    if (const boost::shared_ptr<TTransform> snake = mSubGameK2.scene->GetTransform("_root.SnakeFire"))
        MoveTo(snake, -40.0f, 400.0f, 0.8f, 0.0f, true);
    AddCommand(boost::bind(&TLocationK::mK2ExplosionActions1, this), 0.0f, 0.8f);
    AddCommand(boost::bind(&TLocationK::mK2ExplosionActions2, this), 0.0f, 1.0f);
    PlaySoundNamedLater(0.1f, "SND_MK_BRIDGE_CRUSH", 0, 1.0, false, 0.0f, false);
    AddCommand(boost::bind(&TLocationK::mShowBaloonK2, this, 2, true), 0.0f, 1.5f);
    PlaySoundNamedLater(2.0f, "SND_MK_CAPTURED", 0, 1.0, false, 0.0f, false);
    AddCommand(boost::bind(&TLocationK::mK2FinishScene, this), 0.0f, 6.0f);
}

void TLocationK::mK2ExplosionActions1()
{
    mPauseParticleB("_root.SnakeFire", mSubGameK2.scene, true);
    StartFaderIn(mSubGameK2, "_root.Bridge");
    StartFaderIn(mSubGameK3, "_root.Bridge");
}

void TLocationK::mK2ExplosionActions2()
{
    for (const sSubGame* chamber : {&mSubGameK2, &mSubGameK3}) {
        mEnableImageB("_root.TargetAnim", chamber->scene, false);
        mEnableImageB("_root.TargetDown", chamber->scene, true);
        StartFaderIn(*chamber, "_root.TargetDown");
        mPauseParticleB("_root.Splash", chamber->scene, false);
    }
}

void TLocationK::mKRotateHeads()
{
    float rate = 30.0f;
    if (mSubGameK2.scene && mSubGameK2.scene->FindVar("Rotation") != nullptr)
        rate = mSubGameK2.scene->GetVarFloatIn("Rotation", 30.0f, -3600.0f, 3600.0f);
    StartFaderIn(mSubGameK2, "_root.HeadR1");
    StartFaderIn(mSubGameK2, "_root.HeadR2");
    if (const boost::shared_ptr<TTransform> head = mSubGameK2.scene->GetTransform("_root.HeadL1"))
        RotateTo(head, rate, 2.0f, 0.0f, true);
    StartFaderIn(mSubGameK3, "_root.HeadL1");
    StartFaderIn(mSubGameK3, "_root.HeadL2");
    if (const boost::shared_ptr<TTransform> head = mSubGameK3.scene->GetTransform("_root.HeadR1"))
        RotateTo(head, -rate, 2.0f, 0.0f, true);
    PlayOnce("SND_MK_STATUTE_MOVE");
    mbHeadsRotated = true;
    mShowBaloonK3(true);
}

void TLocationK::mShowBaloonK2(int n, bool show)
{
    mEnableImageB(Numbered("_root.Baloon%d", n), mSubGameK2.scene, show);
    if (show)
        AddCommand(boost::bind(&TLocationK::mShowBaloonK2, this, n, false), 0.0f, 4.0f);
}

void TLocationK::mShowBaloonK3(bool show)
{
    mEnableImageB("_root.Baloon", mSubGameK3.scene, show);
    if (show) {
        mPauseParticleB("_root.HeadParticle", mSubGameK3.scene, false);
        AddCommand(boost::bind(&TLocationK::mShowBaloonK3, this, false), 0.0f, 4.0f);
        return;
    }
    if (const auto particles = mSubGameK3.scene->GetContentAs<TParticleControler>("_root.HeadParticle"))
        if (particles->GetParticleSystem())
            particles->GetParticleSystem()->Stop(false);
}

void TLocationK::mK3AltarClick(ActiveObject& /*object*/)
{
    if (!mbHeadsRotated)
        mK3LaunchWheelsgame();
}

void TLocationK::ObserveHeads(ActiveObject& object, const char* variable)
{
    const std::string text = SceneText(variable, &mSubGameK2);
    if (mbHeadObservationSeen) {
        ShowMessageAutoTime(text, kMessageFade);
        return;
    }
    mbHeadObservationSeen = true;
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "K2", "K2_NOTE_OBS_1", "K2_NOTE_OBS_1", text, kMessageFade);
}

void TLocationK::mK23TargetClick(ActiveObject& object)
{
    ObserveHeads(object, "Observation2");
}

void TLocationK::mK23HeadDecoClick(ActiveObject& object)
{
    ObserveHeads(object, "Observation1");
}

void TLocationK::mK23GateClick(ActiveObject& object)
{
    if (mbGateObserved)
        return;
    mbGateObserved = true;
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "K2", "K2_TzalmocGates", "K2_NOTE_OBS_GATE", "K2_GATE_HINT1", kMessageFade);
}

eUseResult TLocationK::mK3AltarUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteAltarWarning");
}

eUseResult TLocationK::mK23TargetUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteTargetWarning");
}

eUseResult TLocationK::mK23BigHeadUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteBigheadWarning");
}

eUseResult TLocationK::mK23HeadDecoUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, kMachete.name, "MacheteHeadsWarning");
}

// --- the wheels minigame --------------------------------------------------------------------

void TLocationK::mK3LaunchWheelsgame()
{
    IGameApp* const app = GetGameApp();
    LaunchMinigame(
        mpWheelsGame, [app] { return std::make_shared<TMinigameWheels2D>(app, "K"); },
        [this](const sMinigameResult& result) {
            if (result.Won())
                mK3WheelsGameWon();
            else if (result.kind == sMinigameResult::LEFT)
                mK3WheelsGameExit(result.value);
        },
        boost::bind(&TLocationK::mKReturnFromMinigame, this));
}

void TLocationK::mK3WheelsGameWon()
{
    for (const char* eyes : {"_root.CatEyes2", "_root.CatEyes3", "_root.CatEyes4"})
        mStartFaderA(eyes, 0.0f, false);
    mKRotateHeads();
    if (mpHint200)
        mpHint200->SetCount(0);
    if (mpAltarPointer)
        mpAltarPointer->mMinigamePointerEnable(false);
    mbWheelsWon = true;
    if (mbEssenceOut && mpHint210)
        mpHint210->SetCount(0);
}

void TLocationK::mK3WheelsGameExit(int progress)
{
    if (progress < 1 || progress > 3)
        return;
    for (int n = 4; n >= 2; --n)
        if (n <= progress + 1)
            mStartFaderA(Numbered("_root.CatEyes%d", n), 0.0f, false);
}

// --- the hand-over --------------------------------------------------------------------------

void TLocationK::mK2FinishScene()
{
    if (miHandOvers > 0 || IsDeparting())
        return;
    ++miHandOvers;
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    HandOver(handOver);
}

// --- what tests look at ---------------------------------------------------------------------

std::string TLocationK::DescribeOwnFields() const
{
    std::ostringstream out;
    out << "figures " << miFiguresPlaced << ", done " << mbFiguresDone << ", pylons " << mbPylonsDestroyed
        << ", gate " << mbGateOpen << ", heads " << mbHeadsRotated << ", doors " << mbDoorWon[0] << mbDoorWon[1]
        << ", paintings " << mbPaintingSeen[0] << mbPaintingSeen[1] << mbPaintingSeen[2] << mbPaintingSeen[3]
        << ", head note " << mbHeadObservationSeen << ", essence out " << mbEssenceOut << ", cutscene 8 "
        << mbCutscene8Pending << ", gate note " << mbGateObserved << ", wheels " << mbWheelsWon << ", music 2 "
        << mbSecondMusic << "\n";
    const auto pointer = [](const boost::shared_ptr<MinigamePointer>& p) {
        return p ? (p->IsEnabled() ? "on" : "off") : "-";
    };
    const auto active = [](const auto& object) { return object ? (object->IsActive() ? "on" : "off") : "-"; };
    out << "pointers " << pointer(mpGatePointer) << " " << pointer(mpDoorPointer[0]) << " "
        << pointer(mpDoorPointer[1]) << " altar " << pointer(mpAltarPointer) << ", arrows "
        << (mpDoorArrow[0] ? "kept" : "-") << " " << (mpDoorArrow[1] ? "kept" : "-") << " "
        << (mpK2BackArrow ? "kept" : "-") << "\n";
    out << "gate " << active(mpK1Gate) << ", doors " << active(mpSecretDoor[0]) << " " << active(mpSecretDoor[1])
        << ", pylons " << active(mpPylon[0]) << " " << active(mpPylon[1]) << ", stones";
    for (const auto& stone : mpEssenceStone)
        out << " " << active(stone);
    out << ", targets " << active(mpK2Target) << " " << active(mpK3Target) << ", K2 to K1 " << active(mpK2GotoK1)
        << ", altars " << active(mpK2Altar) << " " << active(mpK3Altar) << "\n";
    out << "pedestals";
    for (const auto& pedestal : mpPedestal)
        out << " " << (pedestal && pedestal->GetItem() ? pedestal->GetItem()->GetName() : "-")
            << (pedestal && pedestal->IsLocked() ? "(locked)" : "");
    out << "\n";
    const auto hint = [](const HintPtr& h) { return h ? std::to_string(h->GetCount()) : std::string("-"); };
    out << "hints " << hint(mpHint100) << " " << hint(mpHint110) << " " << hint(mpHint200) << " " << hint(mpHint90)
        << " " << hint(mpHint210) << "\n";
    return out.str();
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationK(IGameApp* app)
{
    return std::make_shared<TLocationK>(app);
}

} // namespace Brio
