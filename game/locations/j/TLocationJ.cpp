/*
 * Builds the hall of statues and carries its play through to the hand-over to the next location. A
 * piece used on a statue goes through mJ1StatUse to mJ1PieceFun, which keeps the counts; with ten
 * placed, a gate click enters the hidden-object scene, whose completion callback returns to the
 * hall and opens the gate. The next gate click shows the children's trace if it is still
 * unrevealed, then leaves. The counters and flags steering these steps are registered as saved
 * fields in the constructor, so their order there matters as much as their values.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include "game/locations/j/TLocationJ.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "framework/widgets/ButtonEx.h"
#include "game/core/MinigamePointer.h"
#include "game/core/SceneControlHelper.h"
#include "game/hints/HintRules.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"

#include <cstdio>
#include <sstream>

#include <boost/bind/bind.hpp>

LOCATION_EXPORT_IMPLEMENT(Brio::TLocationJ)

namespace Brio {

using boost::placeholders::_1;
using boost::placeholders::_2;

namespace {

// Pairs each registered handler with its name under the class name. Members reached only through a
// delayed call, such as mJ1StartButtonFader, are listed beside the click and use handlers, so a
// renamed or added handler needs its row here too.
const nsFunctionInfo::FunctionInfoTable gLocationJFunctions(TLocationJ::kClassName, {
    {"mJ1Observation", &TLocationJ::mJ1Observation},
    {"mJ1StatUse", &TLocationJ::mJ1StatUse},
    {"mJ1PieceFun", &TLocationJ::mJ1PieceFun},
    {"mJ1GateClick", &TLocationJ::mJ1GateClick},
    {"mJ1TraceClick", &TLocationJ::mJ1TraceClick},
    {"mJ1ShowTrace", &TLocationJ::mJ1ShowTrace},
    {"mJ1GateUse", &TLocationJ::mJ1GateUse},
    {"mJ1OnHoCompletedDel", &TLocationJ::mJ1OnHoCompletedDel},
    {"mJ1OnHoCompleted", &TLocationJ::mJ1OnHoCompleted},
    {"mJ1NextLevelTry", &TLocationJ::mJ1NextLevelTry},
    {"mJ1NextLevel", &TLocationJ::mJ1NextLevel},
    {"mJ1ReliefClick", &TLocationJ::mJ1ReliefClick},
    {"mJ1StartButtonFader", &TLocationJ::mJ1StartButtonFader},
});

const char* const kSceneFile = "properties\\SceneJ1.xml";
const char* const kHiddenObjectsFile = "properties\\SceneJ_HO.xml";
const char* const kStrings = "properties\\localized\\J1.xml";
const char* const kCryticMomentsFile = "properties/CryticMoments/J.xml";
const char* const kPlaceId = "J";
const char* const kStatuePrefix = "J1Statute";

const char* const kPieceParticle = "PAR_MACRO_J_ELEMENT_FIT";
const char* const kPieceSound = "SND_MJ_PIECE_OK";
// Played by this name when the gate rises and stopped by the same name in mJ1NextLevel.
const char* const kGateSound = "SOUND_GATE_MOVE";
// The magnifying-glass cursor of the gate once the pieces are all in place.
constexpr int kGateCursor = 13;
// The gate's rise: pixels a second, seconds.
constexpr float kGateSpeed = -100.0f;
constexpr float kGateTime = 1.0f;
// Seconds between the trace being revealed and the fader on its image being started.
constexpr float kTraceFaderDelay = 2.0f;
// The HUD kind the hidden-object scene leaves it in.
constexpr int kHiddenObjectsPanel = 1;
// Start count of gate rule 300; mJ1OnHoCompletedDel ends the rule by setting the count to 0.
constexpr int kGateHintCount = 9999;

// The pieces each statue takes, in the order they are tried (0: none).
constexpr int kStatuePieces[TLocationJ::kStatues][2] = {{1, 10}, {3, 8}, {2, 4}, {5, 0}, {6, 0}, {7, 0},
                                                        {9, 0},  {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};

} // namespace

// --- construction ---------------------------------------------------------------------------

TLocationJ::TLocationJ(IGameApp* app) : LocationFrame(app)
{
    SetUpSubGames({&mSubGameJ1}, {&mHiddenObjects}, true);
    mSubGameJ1.scene = Scene::Create();
    SetCurrentSubGame(&mSubGameJ1);
    SetScriptSubGame(&mSubGameJ1);

    // The saved fields in their order; the hidden-object part's state follows them.
    SavedField(mpGate);
    SavedField(mpTrace);
    SavedField(mpGatePointer);
    SavedField(mpGateHint);
    // The arrays are registered one element at a time, twelve counts and then six flags, so
    // kStatues and kPairs are part of the saved sequence. mbLeaving and mfTraceMessage are left
    // out of it.
    for (int& missing : miPiecesMissing)
        SavedField(missing);
    for (bool& observed : mbPairObserved)
        SavedField(observed);
    SavedField(mbGateOpen);
    SavedField(mbTraceRevealed);
    SavedField(mbReliefsObserved);
    SavedField(miPiecesPlaced);

    mEntry.groups = {"MacroJGame", "MacroJ_HO", "Labirynth"};
    mEntry.queueOrder = {"Labirynth", "MacroJ_HO", "MacroJGame"};
    mEntry.atlases = {"properties/atlases/Location_J_atlas.xml", "properties/atlases/Location_J_HO.xml",
                      "properties/atlases/Minigame_Labirynth_atlas.xml"};
}

TLocationJ::~TLocationJ()
{
    // The held item and the inventory go first, then the hall's objects and scene.
    mHeldItem.reset();
    if (mInventory)
        mInventory->Clear();
    mSubGameJ1.Reset();
}

// Checks the length and prefix first, then builds the number digit by digit and turns it into a
// zero-based index. "J1Statute12" gives 12 and so 11; "J1Statute13" and "J1Statute0" fail the
// range test and give -1.
int TLocationJ::StatueIndex(const std::string& name)
{
    const std::string prefix = kStatuePrefix;
    // At least one and at most two characters may follow the prefix, which also keeps the number
    // below 100, so it cannot overflow.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 2 || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number >= 1 && number <= kStatues ? number - 1 : -1;
}

// --- the screen's life ----------------------------------------------------------------------

void TLocationJ::ClearScene()
{
    // The fields back to their start values (handles dropped, counters and flags cleared), the
    // base clear, the hidden-object part and the hall reset; the crytic moment stays.
    LocationFrame::ClearScene();
    // Not a saved field, so it is cleared by hand; left true, it would block every later attempt
    // to leave.
    mbLeaving = false;
    SetCurrentSubGame(&mSubGameJ1);
}

void TLocationJ::UpdateLocation(float /*dt*/)
{
    mHiddenObjects.UpdateCursor();
}

// --- the build ------------------------------------------------------------------------------

void TLocationJ::BuildScene()
{
    BeginBuild();
    LoadSubScene(mSubGameJ1, {kStrings}, kSceneFile);
    PlaceHud(mSubGameJ1);
    GoToSubGame(&mSubGameJ1);

    MakeMachete();

    for (int relief = 1; relief <= 3; ++relief)
        MakeObject(Numbered("J1Relief%d", relief), Click(&TLocationJ::mJ1ReliefClick));
    mpGate = MakeObject("J1Gate", Click(&TLocationJ::mJ1GateClick), Use(&TLocationJ::mJ1GateUse));
    mpTrace = MakeObject("J1Trace", Click(&TLocationJ::mJ1TraceClick));
    for (int statue = 1; statue <= kStatues; ++statue)
        MakeObject(Numbered("J1Statute%d", statue), Click(&TLocationJ::mJ1Observation),
                   Use(&TLocationJ::mJ1StatUse));

    // The pieces are named Piece1 to Piece10, the same names mJ1PieceFun compares and the hint
    // rules use. One that cannot be created is skipped.
    for (int piece = 1; piece <= kPieces; ++piece)
        if (const boost::shared_ptr<Item> item =
                CreateItemByName(Numbered("Piece%d", piece), "Piece", Numbered("Piece%dDef", piece)))
            AddObjectAt(item, 0.0f, 0.0f, true);

    // When the search is completed this callback runs, and it alone opens the gate.
    SetUpHiddenObjects(mHiddenObjects, kHiddenObjectsFile, boost::bind(&TLocationJ::mJ1OnHoCompletedDel, this));
    PlaceHud(mHiddenObjects.GetSubGame(), std::string());

    SceneReady(&mSubGameJ1);
    mHiddenObjects.OnSubGameChanged(GetCurrentSubGame());
    AddHintRules();
    LoadCryticMoments(kCryticMomentsFile);

    // Derives each count from the table: statue index 0 has pieces 1 and 10 and gets 2, index 3
    // has piece 5 and gets 1, index 7 has none and gets 0. The counts add up to 3 * 2 + 4 * 1 =
    // 10, which must stay equal to kPieces for the gate to become usable.
    for (int statue = 0; statue < kStatues; ++statue)
        miPiecesMissing[statue] = (kStatuePieces[statue][0] != 0 ? 1 : 0) + (kStatuePieces[statue][1] != 0 ? 1 : 0);
    SwitchMusic();
    SetLevelParams(7, 1);
    FinishBuild(kPlaceId);
}

void TLocationJ::AddHintRules()
{
    const sSubGame* j1 = &mSubGameJ1;
    // (piece, statue) in the order of the rules: a pick, then its use, ten times.
    static const struct {
        int piece;
        int statue;
    } kRules[kPieces] = {{1, 1}, {2, 3}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 2}, {9, 7}, {10, 1}};
    // Each round adds a pick rule and a use rule ten higher, so the rules run 10/20, 30/40 and on
    // to 190/200. The use rules 20, 40 ... 200 are joined into one condition. The statue numbers
    // here start at 1 and must agree with kStatuePieces, whose rows start at 0.
    HintConditionPtr allUsed;
    int action = 10;
    for (const auto& rule : kRules) {
        const std::string piece = Numbered("Piece%d", rule.piece);
        AddPickHint(action, j1, piece, 1, nullptr);
        AddUseHint(action + 10, j1, piece, Numbered("J1Statute%d", rule.statue), 1, nullptr);
        allUsed = allUsed ? MakeAnd(allUsed, action + 10) : MakeRequiredHint(action + 10);
        action += 20;
    }
    // The gate is hinted only after all ten use rules. The handle is kept because the rule's count
    // is set to 0 from outside, when the search is done; rule 310 for the way out depends on this
    // one.
    mpGateHint = AddClickHint(300, j1, "J1Gate", kGateHintCount, allUsed);
    AddClickHint(310, j1, "J1Gate", 1, MakeRequiredHint(300));
}

// --- observations ---------------------------------------------------------------------------

void TLocationJ::mJ1ReliefClick(ActiveObject& object)
{
    // One flag serves all three reliefs: after the first click on any of them, the others do
    // nothing either.
    if (mbReliefsObserved)
        return;
    mbReliefsObserved = true;
    ShowMessageAutoTime(std::string(), kMessageFade);
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, kPlaceId, "J1_OBS_NOTE_RELIEFS", "J1_OBS_NOTE_RELIEFS", "J1_RELIEFS_HINT1",
                     kMessageFade);
}

void TLocationJ::mJ1Observation(ActiveObject& object)
{
    const int statue = StatueIndex(object.GetName());
    if (statue < 0)
        return;
    // Neighbouring statues share one note but keep their own text. Indexes 0 and 1 fall in pair 0
    // with J1_OBS_NOTE_1, indexes 10 and 11 in pair 5 with J1_OBS_NOTE_6.
    const int pair = statue / 2;
    const std::string text = SceneText(Numbered("Observation%d", statue + 1));
    // Once either statue of the pair has given the note, both show just their message.
    if (mbPairObserved[pair]) {
        ShowMessageAutoTime(text, kMessageFade);
        return;
    }
    const BrioVector2 at = GetWorldPosition(object);
    const std::string note = Numbered("J1_OBS_NOTE_%d", pair + 1);
    RevealObservable(at.x, at.y, kPlaceId, note, note, text, kMessageFade);
    mbPairObserved[pair] = true;
}

// --- the pieces -----------------------------------------------------------------------------

eUseResult TLocationJ::mJ1StatUse(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    if (CheckItemWarning(item, "Machete", "MacheteStatuteWarning"))
        return USE_WRONG;
    const int statue = StatueIndex(object.GetName());
    if (statue < 0)
        return USE_NOT_HANDLED;
    // Tries the statue's pieces in turn. Piece10 on J1Statute1 fails the name test for piece 1 and
    // is taken on the second try. A piece that belongs to another statue falls through to
    // USE_NOT_HANDLED and is not consumed.
    for (const int piece : kStatuePieces[statue])
        if (piece != 0 && mJ1PieceFun(item, piece, statue))
            return USE_CORRECT;
    return USE_NOT_HANDLED;
}

// Places one piece if the item's name matches and the statue still lacks something. A false return
// leaves the item and all counts untouched, which is what lets mJ1StatUse go on to the next
// candidate.
bool TLocationJ::mJ1PieceFun(boost::shared_ptr<Item>& item, int piece, int statue)
{
    // A statue with all its pieces takes no more (only a copied piece could still be offered).
    if (!item || item->GetName() != Numbered("Piece%d", piece) || statue < 0 || statue >= kStatues ||
        miPiecesMissing[statue] <= 0)
        return false;
    // The position has to be read before the reset below drops the item.
    const BrioVector2 at = GetWorldPosition(*item);
    SpawnParticles(kPieceParticle, at.x, at.y, true);
    // The item is passed by reference, so this empties the caller's handle as well: the piece is
    // used up.
    item.reset();
    mStartFaderA(Numbered("_root.PieceEnd%d", piece), 0.0f, false);
    // The total decides about the gate and the statue's own count about its colour, so the tenth
    // piece triggers both blocks.
    if (++miPiecesPlaced == kPieces) {
        mEnableImageA("_root.Gate1", true);
        mStartFaderA("_root.Gate1", 0.0f, false);
        if (mpGate && mpGate->GetButton())
            mpGate->GetButton()->SetOverCursor(kGateCursor);
        ShowMajorHint(mCryticMoments);
    }
    // The image name takes the zero-based index, so finishing J1Statute1 starts the fader of
    // _root.Color0, whereas PieceEnd above uses the piece's number from 1.
    if (--miPiecesMissing[statue] == 0) {
        mStartFaderB(Numbered("_root.Color%d", statue), mSubGameJ1.scene, 0.0f, false);
        if (mpGate)
            mpGate->SetHintText(std::string());
    }
    PlayOnce(kPieceSound);
    return true;
}

// --- the gate -------------------------------------------------------------------------------

eUseResult TLocationJ::mJ1GateUse(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteGateWarning");
}

void TLocationJ::mJ1GateClick(ActiveObject& /*object*/)
{
    if (miPiecesPlaced != kPieces)
        return;
    if (mbGateOpen)
        mJ1NextLevelTry();
    else
        EnterHiddenObjects();
}

void TLocationJ::EnterHiddenObjects()
{
    // The call itself is empty and only supplies the fade delay; the switch of scenes happens in
    // the finish callback.
    const CommandPtr command = AddDelayedCall(boost::function<void()>(), GetFadeTime());
    command->SetPersistent(false);
    command->AddFinishCallback([this] {
        // A second click during the fade finds the hidden-object scene current already.
        if (GetCurrentSubGame() == &mHiddenObjects.GetSubGame())
            return;
        GoToSubGame(&mHiddenObjects.GetSubGame());
        mHiddenObjects.OnSubGameChanged(GetCurrentSubGame());
    });
}

// Runs when the search is completed. It makes the hall current again before touching the gate,
// then opens the gate and restores the inventory side of the HUD.
void TLocationJ::mJ1OnHoCompletedDel()
{
    GoToSubGame(&mSubGameJ1);
    mHiddenObjects.OnSubGameChanged(GetCurrentSubGame());
    mpGatePointer = AddMinigamePointer("Mini1", mpGate, true);
    mEnableImageA("_root.Gate2", false);
    if (const boost::shared_ptr<TTransform> gate = mSubGameJ1.scene ? mSubGameJ1.scene->GetTransform("_root.Gate1")
                                                                     : boost::shared_ptr<TTransform>()) {
        // At -100 pixels a second for one second the gate rises 100 pixels, and the sound is given
        // the same duration.
        MoveTo(gate, 0.0f, kGateSpeed, kGateTime, 0.0f, true);
        PlaySoundNamed(kGateSound, 0, 1.0, true, kGateTime, false);
    }
    // From here on mJ1GateClick leads to the way out instead of back into the search.
    mbGateOpen = true;
    if (mpGateHint)
        mpGateHint->SetCount(0);
    SetInventoryActive(false);
    if (GetHud())
        GetHud()->SetPanelMode(kHiddenObjectsPanel);
    SwitchHudToInventory();
}

void TLocationJ::mJ1OnHoCompleted() {}

// --- the children's trace -------------------------------------------------------------------

void TLocationJ::mJ1TraceClick(ActiveObject& object)
{
    mJ1ShowTrace(object, false);
}

void TLocationJ::mJ1ShowTrace(ActiveObject& object, bool quiet)
{
    // The trace can be taken once: its handlers are removed and it is made inactive, whether the
    // player clicked it or mJ1NextLevelTry revealed it.
    object.SetClickHandler(ActiveObject::ClickHandler());
    object.mSetActive(false);
    object.SetEnterHandler(ActiveObject::HoverHandler());
    object.SetLeaveHandler(ActiveObject::HoverHandler());
    mbTraceRevealed = true;
    const BrioVector2 at = GetWorldPosition(object);
    mfTraceMessage =
        RevealTrace(at.x, at.y, kPlaceId, "J_SignHint0", "J_NOTE_TRACE_1", SceneText("Trace1Hint"), kMessageFade, quiet);
    AddDelayedCall(boost::bind(&TLocationJ::mJ1StartButtonFader, this), kTraceFaderDelay);
}

void TLocationJ::mJ1StartButtonFader()
{
    mStartFaderA("_root.ChildrenTraceImg", 0.0f, false);
}

// --- the way out ----------------------------------------------------------------------------

void TLocationJ::mJ1NextLevelTry()
{
    // A departure already under way, the location's own or the base's, ignores further gate
    // clicks.
    if (mbLeaving || IsDeparting())
        return;
    // A missing trace object counts as revealed, since mJ1ShowTrace needs an object to work on.
    if (mbTraceRevealed || !mpTrace) {
        mJ1NextLevel();
        return;
    }
    mJ1ShowTrace(*mpTrace, true);
    // The player reads the trace's message before leaving; without a message J leaves at once.
    if (mfTraceMessage > 0.0f)
        mOnMessageClosed = boost::bind(&TLocationJ::mJ1NextLevel, this);
    else
        mJ1NextLevel();
}

void TLocationJ::mJ1NextLevel()
{
    if (mbLeaving || IsDeparting())
        return;
    // Set before HandOver so that a repeated call during it returns at the guard above.
    mbLeaving = true;
    StopSoundsNamed(kGateSound, false);
    sHandOver handOver;
    handOver.nextClass = kNextClass;
    handOver.saveFirst = true;
    handOver.throughLabyrinth = true;
    handOver.labyrinthLevel = kLabyrinthLevel;
    // Its save failed: the gate takes the player again.
    if (!HandOver(handOver))
        mbLeaving = false;
}

// --- the save tests' view -------------------------------------------------------------------

std::string TLocationJ::DescribeOwnFields() const
{
    // Null handles are written as "-", so a dump can be made before the scene is built or the gate
    // pointer exists.
    std::ostringstream out;
    out << "gate " << (mpGate ? mpGate->GetName() : std::string("-")) << ", trace "
        << (mpTrace ? mpTrace->GetName() : std::string("-")) << ", gate pointer "
        << (mpGatePointer ? (mpGatePointer->IsEnabled() ? "on" : "off") : "-") << ", gate hint "
        << (mpGateHint ? std::to_string(mpGateHint->GetIndex()) + "/" + std::to_string(mpGateHint->GetCount())
                       : std::string("-"))
        << "\n";
    out << "pieces missing";
    for (const int missing : miPiecesMissing)
        out << " " << missing;
    out << "\npairs observed";
    for (const bool observed : mbPairObserved)
        out << " " << observed;
    out << "\ngate open " << mbGateOpen << ", trace " << mbTraceRevealed << ", reliefs " << mbReliefsObserved
        << ", pieces placed " << miPiecesPlaced << "\n";
    out << "hidden objects " << (mHiddenObjects.IsRunning() ? "running" : "-")
        << (mHiddenObjects.IsFinished() ? " finished" : "") << "\n";
    return out.str();
}

// The maker of the application's location factory (declared by game/LocationMakers.cpp).
std::shared_ptr<Widget> MakeLocationJ(IGameApp* app)
{
    return std::make_shared<TLocationJ>(app);
}

} // namespace Brio
