/*
 * Builds a test location of two sub-scenes and a hidden-object niche, and plays its chain of
 * puzzles. The constructor registers the saved fields and the entry data, BuildScene creates the
 * objects and binds the handlers to them, and from then on the handlers move the game along. They
 * share a few flags: the idol put on the pedestal sets the one that lets the tunnel play the end
 * cutscene, after which mLeave hands over to mNextClass. A handler that switches the sub-scene
 * calls mNiche.OnSubGameChanged afterwards, so that the niche is told which one is now current.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "support/game/LocationTest.h"

#include "support/game/TestMinigame.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "game/hints/HintRules.h"
#include "framework/scene/Scene.h"
#include "game/core/MinigamePointer.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"

#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(BrioTest::TLocationTest)

namespace BrioTest {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

namespace {

// Each member that this class passes to boost::bind has a row here under its bare name, so a new
// handler needs a row as well as its binding.
const Brio::nsFunctionInfo::FunctionInfoTable gLocationTestFunctions(TLocationTest::kClassName, {
    {"mChestUse", &TLocationTest::mChestUse},
    {"mCasketClick", &TLocationTest::mCasketClick},
    {"mGoToCave", &TLocationTest::mGoToCave},
    {"mGoToCamp", &TLocationTest::mGoToCamp},
    {"mNicheClick", &TLocationTest::mNicheClick},
    {"mTunnelClick", &TLocationTest::mTunnelClick},
    {"mPedestalChanged", &TLocationTest::mPedestalChanged},
    {"mHoDone", &TLocationTest::mHoDone},
    {"mPuzzleSolved", &TLocationTest::mPuzzleSolved},
    {"mPuzzleExit", &TLocationTest::mPuzzleExit},
    {"mLeave", &TLocationTest::mLeave},
});

const char* const kLabyrinthLevel = "properties\\MinigameInstances\\Labirynth\\1.bin";

} // namespace

// --- the location ---------------------------------------------------------------------------

TLocationTest::TLocationTest(Brio::IGameApp* app, std::string nextClass)
    : LocationFrame(app), mNextClass(std::move(nextClass))
{
    SetUpSubGames({&mCamp, &mCave}, {&mNiche});
    // These calls follow the order in which the class declares its saved fields, so a new one goes
    // in the same place in both. mPuzzle and mPuzzleExits are not registered, and the exit count
    // starts from 0 in a new object.
    SavedField(mbChestOpen);
    SavedField(mbIdolPlaced);
    SavedField(mbHoDone);
    SavedField(mbPuzzleSolved);
    SavedField(miCaveVisits);
    SavedField(mCasketPointer);
    SavedField(mTunnelPassage);
    SavedField(mPedestal);
    mEntry.groups = {"TestGame", "TestCutscene", "RotateGame"};
    mEntry.queueOrder = {"RotateGame", "TestCutscene", "TestGame"};
    mEntry.atlases = {"properties/atlases/Location_Test_atlas.xml", "properties/atlases/CutsceneTest_atlas.xml"};
    mEntry.firstCutsceneFlag = kCutsceneFlag;
    mEntry.firstCutsceneScript = "properties\\Cutscenes\\CutsceneTestStart.xml";
}

// The calls that make objects name no sub-scene, so SetCurrentSubGame has to come before each
// group of them. The whole build runs between BeginBuild and FinishBuild.
void TLocationTest::BuildScene()
{
    BeginBuild();
    LoadSubScene(mCamp, {"properties\\localized\\Test1.xml"}, "properties\\SceneTest1.xml");
    LoadSubScene(mCave, {"properties\\localized\\Test2.xml"}, "properties\\SceneTest2.xml");
    PlaceHud(mCamp);
    PlaceHud(mCave);

    // The camp.
    SetCurrentSubGame(&mCamp);
    // The chest has only a use handler and the casket only a click handler; the empty braces stand
    // for the one left out.
    MakeObject("Chest", {}, boost::bind(&TLocationTest::mChestUse, this, _1, _2), "_root.Tents");
    const auto casket = MakeObject("Casket", boost::bind(&TLocationTest::mCasketClick, this, _1), {}, "_root.Tents");
    const auto entrance = MakeObject("CaveEntrance", boost::bind(&TLocationTest::mGoToCave, this, _1));
    mCasketPointer = AddMinigamePointer("M1", casket, true);
    AddChangeLocationPtr("ArrowT2", "ArrowL", "", entrance, true);
    // The third name is the first with "Def" added, so "TestKey" is created from "TestKeyDef". An
    // item that could not be created is skipped, and the build goes on without it.
    const std::pair<const char*, const char*> lying[] = {{"TestKey", "Key"}, {"TestTorch", "Torch"}};
    for (const auto& [name, type] : lying) {
        const boost::shared_ptr<Brio::Item> item = CreateItemByName(name, type, std::string(name) + "Def");
        if (item)
            AddObjectAt(item, 0.0f, 0.0f, true);
    }

    // The cave.
    SetCurrentSubGame(&mCave);
    const auto exit = MakeObject("CaveExit", boost::bind(&TLocationTest::mGoToCamp, this, _1));
    MakeObject("Niche", boost::bind(&TLocationTest::mNicheClick, this, _1));
    const auto tunnel = MakeObject("Tunnel", boost::bind(&TLocationTest::mTunnelClick, this, _1));
    AddChangeLocationPtr("ArrowT1", "Arrow", "", exit, true);
    // The last argument is false here and true for the other two passages: this one waits for
    // mPedestalChanged to enable it. The pointer is kept in a saved field for that call.
    mTunnelPassage = AddChangeLocationPtr("ArrowNext", "ArrowL", "", tunnel, false);
    mPedestal = MakeSlot("_root", "Pedestal", "Idol", "TestIdol",
                         boost::bind(&TLocationTest::mPedestalChanged, this, _1, _2, _3), {});
    if (const boost::shared_ptr<Brio::Item> idol = CreateItemByName("TestIdol", "Idol", "TestIdolDef"))
        AddObjectAt(idol, 0.0f, 0.0f, true);

    // The niche's hidden objects.
    SetUpHiddenObjects(mNiche, "properties\\SceneTest_HO.xml", boost::bind(&TLocationTest::mHoDone, this));
    PlaceHud(mNiche.GetSubGame(), std::string());

    LoadCryticMoments("properties/CryticMoments/Test.xml");
    SceneReady(&mCamp);
    mNiche.OnSubGameChanged(GetCurrentSubGame());
    // The first argument is the hint's number, which other hints refer to: hint 20, using the key
    // on the chest, requires hint 10, picking the key up.
    AddPickHint(10, &mCamp, "TestKey", 1, nullptr);
    AddUseHint(20, &mCamp, "TestKey", "Chest", 1, Brio::MakeRequiredHint(10));
    AddPickHint(30, &mCave, "TestIdol", 1, nullptr);
    SwitchMusic();
    SetLevelParams(2, 1);
    FinishBuild("T1");
}

void TLocationTest::ShowFirstEntryCutscene()
{
    // The cutscene's text is in the camp's table.
    if (Brio::IGameApp* app = GetGameApp())
        app->LoadProperties("properties\\localized\\Test1.xml");
    // The base call comes last because the cutscene it shows needs the text loaded above.
    LocationFrame::ShowFirstEntryCutscene();
}

void TLocationTest::UpdateLocation(float /*dt*/)
{
    mNiche.UpdateCursor();
}

// The item is a reference to the caller's pointer, so reset() empties that too and uses the key
// up. With no item or another one, it returns before anything changes and the item stays with the
// caller.
Brio::eUseResult TLocationTest::mChestUse(Brio::ActiveObject& object, boost::shared_ptr<Brio::Item>& item)
{
    if (!item || item->GetName() != "TestKey")
        return Brio::USE_WRONG;
    item.reset();
    mbChestOpen = true;
    object.SetHintText(std::string());
    PlaySoundNamed("SND_TEST_CHEST_OPEN", 0, 1.0, false, 0.0f, false);
    return Brio::USE_CORRECT;
}

void TLocationTest::mCasketClick(Brio::ActiveObject& /*object*/)
{
    // Once the puzzle is won the casket does nothing. Until then a click launches it again, also
    // after the player left it unsolved.
    if (mbPuzzleSolved)
        return;
    LaunchMinigame(
        mPuzzle,
        [] { return std::make_shared<TestMinigame>(); }, WhenWon(boost::bind(&TLocationTest::mPuzzleSolved, this)),
        boost::bind(&TLocationTest::mPuzzleExit, this), {"SOUND_TEST_WIND"});
}

void TLocationTest::mGoToCave(Brio::ActiveObject& /*object*/)
{
    // Counts the clicks that lead into the cave; coming back from the niche through mHoDone adds
    // nothing.
    ++miCaveVisits;
    ReturnHeldItem();
    ChangeSubScene(mCave, "T2");
    mNiche.OnSubGameChanged(GetCurrentSubGame());
}

void TLocationTest::mGoToCamp(Brio::ActiveObject& /*object*/)
{
    ReturnHeldItem();
    ChangeSubScene(mCamp, "T1");
    mNiche.OnSubGameChanged(GetCurrentSubGame());
}

void TLocationTest::mNicheClick(Brio::ActiveObject& object)
{
    if (mbHoDone)
        return;
    ReturnHeldItem();
    // The niche is switched off before its scene opens, and mHoDone does not switch it on again.
    object.mSetActive(false);
    GoToSubGame(&mNiche.GetSubGame());
    mNiche.OnSubGameChanged(GetCurrentSubGame());
}

void TLocationTest::mHoDone()
{
    mbHoDone = true;
    GoToSubGame(&mCave);
    mNiche.OnSubGameChanged(GetCurrentSubGame());
    SwitchHudToInventory();
}

// The flag follows the slot both ways, but the rest runs only when the idol goes in. The slot is
// then locked, so that the idol stays where the opened tunnel needs it.
void TLocationTest::mPedestalChanged(Brio::ItemSlot& slot, boost::shared_ptr<Brio::Item>& /*item*/, bool putIn)
{
    mbIdolPlaced = putIn;
    if (!putIn)
        return;
    slot.mLockSlot(true);
    ShowMajorHint(mCryticMoments);
    if (mTunnelPassage)
        mTunnelPassage->SetEnabled(true);
}

void TLocationTest::mPuzzleSolved()
{
    mbPuzzleSolved = true;
    if (mCasketPointer)
        mCasketPointer->mMinigamePointerEnable(false);
}

void TLocationTest::mPuzzleExit()
{
    ++mPuzzleExits;
    ReturnFromMinigame();
}

void TLocationTest::mTunnelClick(Brio::ActiveObject& /*object*/)
{
    // IsDeparting() stops a further click from adding the note and starting the cutscene a second
    // time while the location is being left.
    if (!mbIdolPlaced || IsDeparting())
        return;
    AddStoryNote("TEST_END_NOTE", "T2");
    ShowCutscene("properties\\Cutscenes\\CutsceneTestEnd.xml", boost::bind(&TLocationTest::mLeave, this));
}

// Runs as the callback of the end cutscene, which is why afterCutscene is set.
void TLocationTest::mLeave()
{
    sHandOver handOver;
    handOver.nextClass = mNextClass;
    handOver.afterCutscene = true;
    handOver.throughLabyrinth = true;
    handOver.labyrinthLevel = kLabyrinthLevel;
    HandOver(handOver);
}

// The flags print as 0 or 1, and "-" stands for a null pointer. Before the build, the second line
// reads "casket pointer -, tunnel passage -, pedestal -"; a pedestal without its idol reads
// "empty".
std::string TLocationTest::DescribeOwnFields() const
{
    std::ostringstream out;
    out << "chest " << mbChestOpen << ", idol " << mbIdolPlaced << ", hidden objects " << mbHoDone << ", puzzle "
        << mbPuzzleSolved << ", cave visits " << miCaveVisits << "\n";
    out << "casket pointer " << (mCasketPointer ? (mCasketPointer->IsEnabled() ? "on" : "off") : "-")
        << ", tunnel passage " << (mTunnelPassage ? "kept" : "-") << ", pedestal "
        << (mPedestal ? (mPedestal->GetItem() ? mPedestal->GetItem()->GetName() : std::string("empty")) : "-")
        << "\n";
    return out.str();
}

} // namespace BrioTest
