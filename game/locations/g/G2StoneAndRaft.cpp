// Location G's cenote G2: the stone moved by the lever, the planks and the raft across the
// water.

#include "game/locations/g/TLocationG.h"
#include "game/locations/g/LocationGShared.h"

#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "framework/scene/Transform.h"
#include "game/core/MinigamePointer.h"
#include "game/items/Item.h"

#include <algorithm>
#include <cmath>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace Brio {

namespace {

// The widest turn a scene may give a move.
constexpr float kMostDegrees = 3600.0f;

// A move's time from G2's scene: its default when absent or not a number, else at least 0.01 s.
float MoveTime(const Scene& g2, const char* name, float def)
{
    // The floor matters because callers divide by the result. A scene value of 0 becomes 0.01, so
    // a shift of 10 runs at 1000 per second for 0.01 seconds instead of dividing by zero.
    constexpr float kShortest = 0.01f;
    float time = def;
    g2.QueryVarFloat(name, time, def);
    // std::max would not catch this: a comparison with NaN is false, so it would return its first
    // argument, the NaN itself.
    if (std::isnan(time))
        time = def;
    return std::max(time, kShortest);
}

} // namespace

// --- G2 -------------------------------------------------------------------------------------

void TLocationG::BuildG2()
{
    // Everything in G2 hangs directly under the root, so the path is fixed and only the name and
    // the library element vary.
    const auto make = [this](const char* name, const char* element) {
        return CreateActiveObject("_root", name, element);
    };
    if (const auto stone = make("StoneTrigg", "StoneTrigDef"))
        stone->SetUseHandler(Use(&TLocationG::mRockTest));
    mpPlanksTrigg = make("PlanksTrigg", "planks");
    if (mpPlanksTrigg)
        mpPlanksTrigg->SetUseHandler(Use(&TLocationG::mPlanksTest));
    mpLeverOk = make("LeverOk", "LeverOkDef");
    if (mpLeverOk)
        mpLeverOk->SetClickHandler(Click(&TLocationG::mMoveStone));
    mpWater = make("Water", "WaterDef");
    mpRaftBorder = make("RaftBorder", "RaftBorderDef");
    if (mpRaftBorder)
        mpRaftBorder->SetClickHandler(Click(&TLocationG::mUseRaft));
    mpRaftWaterButton = make("RaftWaterButton", "RaftWaterDef");
    if (mpRaftWaterButton)
        mpRaftWaterButton->SetClickHandler(Click(&TLocationG::mUseWaterRaft));
    // Index 6 is the last character of the name, so "Column1" takes ColumnDef1 and "Column2" takes
    // ColumnDef2.
    for (const char* column : {"Column1", "Column2"})
        if (const auto object = make(column, column[6] == '1' ? "ColumnDef1" : "ColumnDef2"))
            object->SetUseHandler(Use(&TLocationG::mColumnTest));
    mpTunnel = make("Tunnel", "TunnelDef");
    if (mpTunnel) {
        mpTunnel->SetUseHandler(Use(&TLocationG::mTunnelDef));
        // The click handler is set from the start. mTunnelClick itself refuses to leave until the
        // raft has crossed.
        mpTunnel->SetClickHandler(Click(&TLocationG::mTunnelClick));
    }
    mpStatute = make("Statute", "StatuteDef");
    if (mpStatute) {
        mpStatute->SetUseHandler(Use(&TLocationG::mStatuteTest));
        mpStatute->SetClickHandler(Click(&TLocationG::mObservation2));
    }
    const auto dungeonDoor = make("DungeonDoor", "DungeonDoorDef");
    if (dungeonDoor)
        dungeonDoor->SetClickHandler(Click(&TLocationG::mSwitchToDungeon));
    mpG2Trace = make("G2Trace", "G2TraceDef");
    if (mpG2Trace)
        mpG2Trace->SetClickHandler(Click(&TLocationG::mTraceClick));

    // The arrow back to the dungeon starts enabled. The one at the tunnel starts disabled, and
    // mUseRaft enables it.
    mpArrowG1 = AddChangeLocationPtr("ArrowG1", "Arrow", "", dungeonDoor, true);
    mpArrowH1 = AddChangeLocationPtr("ArrowH1", "ArrowL", "SND_COMMON_MACRO_PTR", mpTunnel, false);
    // These are later steps of one chain and each is switched on by the step before: LeverOk by
    // mRockTest, RaftBorder by mPlanksTest and RaftWaterButton by mUseRaft.
    for (const auto& object : {mpRaftWaterButton, mpLeverOk, mpRaftBorder})
        if (object)
            object->mSetActive(false);
}

// --- the stone and the raft -----------------------------------------------------------------

eUseResult TLocationG::mRockTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // The lever is compared by name. The machete and rope warnings use the default comparison,
    // while figures and crank are compared by type, and the first match ends the search.
    if (!Named(item, kLever.name)) {
        if (CheckItemWarning(item, "Machete", "MacheteRockWarning") ||
            CheckItemWarning(item, "Rope", "RopeRockWarning") ||
            CheckItemWarning(item, "Figure", "FigureRockWarning", WARN_BY_TYPE) ||
            CheckItemWarning(item, "Crank", "CrankRockWarning", WARN_BY_TYPE))
            return USE_WRONG;
        return USE_NOT_HANDLED;
    }
    // Uses up the lever through the caller's pointer. From here on the lever exists only as the
    // LeverImg picture and the LeverOk object.
    item.reset();
    object.mSetActive(false);
    if (mpLeverOk)
        mpLeverOk->mSetActive(true);
    if (mSubGameG2.scene)
        if (const auto image = mSubGameG2.scene->GetContentAs<TImageExRenderable>("_root.LeverImg.Img"))
            image->SetVisible(true);
    PlayOnce("SND_MG_LEVER_MAKING");
    ShowSceneText("RockMovedHint");
    return USE_CORRECT;
}

void TLocationG::mMoveStone(ActiveObject& /*object*/)
{
    // Switched off first, so the stone is moved only once.
    if (mpLeverOk)
        mpLeverOk->mSetActive(false);
    const boost::shared_ptr<Scene>& g2 = mSubGameG2.scene;
    // The same defaults stand here and in the queries, so the values are defined with or without a
    // scene.
    BrioVector2 stoneTrans(10.0f, -10.0f);
    float stoneRot = 0.0f, stoneTime = 0.5f, leverRot = 0.0f, leverTime = 0.5f;
    if (g2) {
        g2->QueryVarPoint("StoneTrans", stoneTrans, BrioVector2(10.0f, -10.0f));
        // Both turns are held within 3600 degrees either way, so a scene can ask for at most ten
        // full turns.
        stoneRot = g2->GetVarFloatIn("StoneRot", 0.0f, -kMostDegrees, kMostDegrees);
        stoneTime = MoveTime(*g2, "StoneTime", 0.5f);
        leverRot = g2->GetVarFloatIn("LeverRot", 0.0f, -kMostDegrees, kMostDegrees);
        leverTime = MoveTime(*g2, "LeverTime", 0.5f);
    }
    if (g2 && g2->GetClip("_root.Stone"))
        if (const boost::shared_ptr<TTransform> stone = g2->GetTransform("_root.Stone")) {
            // MoveTo and RotateTo take speeds, so the totals are divided by the time. With the
            // defaults, 10 over 0.5 seconds is a speed of 20, which over 0.5 seconds gives 10
            // again.
            MoveTo(stone, stoneTrans.x / stoneTime, stoneTrans.y / stoneTime, stoneTime, 0.0f, true);
            RotateTo(stone, stoneRot / stoneTime, stoneTime, 0.0f, true);
        }
    if (g2)
        if (const auto shadow = g2->GetContentAs<TFaderInf>("_root.StalShadow")) {
            // The shadow's fade is given the lever's time, not the stone's, so it keeps pace with
            // the lever's turn.
            shadow->SetFadeInTime(leverTime);
            shadow->SetLooping(false);
            shadow->SetCycles(0);
            shadow->Restart();
        }
    if (g2 && g2->GetClip("_root.LeverImg"))
        if (const boost::shared_ptr<TTransform> lever = g2->GetTransform("_root.LeverImg"))
            RotateTo(lever, leverRot / leverTime, leverTime, 0.0f, true);
    PlayOnce("SND_MG_LEVER_USE");
    // Set as the movement starts, not when it ends, so mPlanksTest accepts the rope at once.
    mbStoneMoved = true;
    if (mpPlanksTrigg)
        mpPlanksTrigg->SetHintText(SceneText("PlanksHint2"));
}

eUseResult TLocationG::mPlanksTest(ActiveObject& object, boost::shared_ptr<Item>& item)
{
    // The rope passes only after the stone has moved. Before that it is reported as not handled,
    // without a text, and the machete gets its warning in either state.
    if (!Named(item, kRope.name) || !mbStoneMoved) {
        if (!Named(item, "Machete"))
            return USE_NOT_HANDLED;
        ShowSceneText("MachetePlanksWarning");
        return USE_WRONG;
    }
    // The rope is used up and the planks' trigger goes off, so the raft is built once.
    item.reset();
    object.mSetActive(false);
    if (mpRaftBorder)
        mpRaftBorder->mSetActive(true);
    mEnableImageA("_root.Planks", false);
    PlayOnce("SND_MG_RAFT_BUILD");
    const boost::shared_ptr<Scene>& g2 = mSubGameG2.scene;
    if (g2)
        if (const auto raft = g2->GetContentAs<TImageExRenderable>("_root.Raft.A")) {
            raft->SetVisible(true);
            const boost::shared_ptr<TFader> fader = raft->GetFader();
            // Made visible at zero alpha first, then faded to full in 0.3 seconds. Without the
            // zero the raft would show at once and the fade would have nothing to do.
            fader->SetAlpha(0.0f);
            StartFadeTo(fader, GetCommandManager(), 1.0f, 0.3f, 0.0f);
            // Rewound before playing, so the building animation starts from its beginning.
            raft->Rewind();
            raft->Play(0);
        }
    mFireParticle("_root.Raft.dust");
    // The dust is stopped by a delayed call 1.5 seconds after it starts.
    PauseParticleLater("_root.Raft.dust", 1.5f, true);
    if (mpWater)
        mpWater->SetHintText(SceneText("WaterHint2"));
    return USE_CORRECT;
}

void TLocationG::StartRaftWaver(boost::shared_ptr<TWaver> waver)
{
    // The clip is looked up when the delayed call runs, not when it is queued, so a scene or clip
    // that is gone by then simply ends the call.
    const ClipPtr clip = mSubGameG2.scene ? mSubGameG2.scene->GetClip("_root.Raft.B") : ClipPtr();
    if (!clip || !waver)
        return;
    // Reset right before it is attached, so the swaying begins from its starting state and not
    // from the time it was made.
    waver->Reset();
    clip->SetTransModifier(waver);
}

void TLocationG::mUseRaft(ActiveObject& /*object*/)
{
    const boost::shared_ptr<Scene>& g2 = mSubGameG2.scene;
    BrioVector2 water(512.0f, 200.0f);
    BrioVector2 border(512.0f, 300.0f);  // read, not used: the raft leaves from where it lies
    float time = 2.0f;
    if (g2) {
        g2->QueryVarPoint("RaftWater", water, BrioVector2(512.0f, 200.0f));
        // MoveTime keeps this at 0.01 or more, which the divisions below rely on.
        time = MoveTime(*g2, "RaftMoveTime", 2.0f);
        g2->QueryVarPoint("RaftBorder", border, BrioVector2(512.0f, 300.0f));
    }
    // Crossing settles the trace if the player has not clicked it yet, here in the quiet form. The
    // flag keeps a trace already revealed from being revealed again.
    if (!mbTraceRevealed)
        RevealG2Trace(true);
    if (const ClipPtr raft = g2 ? g2->GetClip("_root.Raft") : ClipPtr()) {
        // The speed is worked out from where the raft lies now. From (512, 300) to the default
        // goal (512, 200) in 2 seconds it is (0, -50) per second.
        const BrioVector2 at = raft->GetPosition();
        if (const boost::shared_ptr<TTransform> transform = g2->GetTransform("_root.Raft"))
            MoveTo(transform, (water.x - at.x) / time, (water.y - at.y) / time, time, 0.0f, true);
        // Raft.A fades out while Raft.B fades in over the same time, so one picture turns into the
        // other during the crossing.
        if (const auto a = g2->GetContentAs<TImageExRenderable>("_root.Raft.A"))
            StartFadeTo(a->GetFader(), GetCommandManager(), 0.0f, time, 0.0f);
        if (const auto b = g2->GetContentAs<TFaderInf>("_root.Raft.B")) {
            b->SetFadeInTime(time);
            b->Restart();
        }
        if (const auto onWater = g2->GetContentAs<TFaderInf>("_root.Raft.RaftWater")) {
            onWater->SetFadeInTime(0.5f);
            // With the default of 2 seconds this starts at 1.5, and its fade of 0.5 seconds ends
            // just as the raft arrives.
            StartFaderLater("_root.Raft.RaftWater", 0.75f * time, 0.0f, false);
        }
        if (g2->GetClip("_root.Raft.B")) {
            const auto waver = boost::make_shared<TWaver>();
            waver->fWaveScaleY = 1.0f;
            waver->fWaveSpeedY = 0.5f;
            waver->fRotateScale = 2.0f;
            waver->fRotateSpeed = 0.5f;
            // The raft sways once it has crossed; a save meanwhile keeps it still.
            AddCommand(boost::bind(&TLocationG::StartRaftWaver, this, waver), 0.0f, time)->SetPersistent(false);
        }
    }
    PlayOnce("SND_MG_RAFT_ON_WATER");
    // The tunnel can now be used, so its hint text is emptied and its arrow enabled.
    if (mpTunnel)
        mpTunnel->SetHintText(std::string());
    if (mpArrowH1)
        mpArrowH1->SetEnabled(true);
    if (mpRaftBorder)
        mpRaftBorder->mSetActive(false);
    if (mpRaftWaterButton)
        mpRaftWaterButton->mSetActive(true);
    // Set when the crossing starts, not when it ends. mTunnelClick and mObservation2 test this
    // flag, so both answer while the raft is still moving.
    mbRaftCrossed = true;
    if (mpStatute) {
        // The lambda holds its own pointer, so the statue stays alive until the call runs. The
        // call is not persistent and so stays out of saves, since a lambda has no registered name.
        const boost::shared_ptr<ActiveObject> statue = mpStatute;
        AddCommand([statue] { statue->SetHintText(std::string()); }, 0.0f, time)->SetPersistent(false);
    }
}

void TLocationG::mUseWaterRaft(ActiveObject& /*object*/)
{
    ShowSceneText("RaftOnWaterUseHint");
}

} // namespace Brio
