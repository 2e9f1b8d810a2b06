// Location G's observations, the trace of G2 and the warnings of the objects that take no item.

#include "game/locations/g/TLocationG.h"

#include "framework/scene/ActiveObject.h"
#include "game/items/Item.h"

namespace Brio {

// --- observations, the trace and the other warnings -----------------------------------------

void TLocationG::mObservation1(ActiveObject& object)
{
    // Both paintings use this handler and share one observation. The flag silences the second
    // painting, since only the clicked one loses its handler below.
    if (mbObservation1Seen)
        return;
    mbObservation1Seen = true;
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "G1", "G1_Observation1", "G1_NOTE_OBS_1", SceneText("Observation1"), kMessageFade);
}

void TLocationG::mObservation2(ActiveObject& object)
{
    // Until the raft has crossed, the click does nothing and the handler stays, so a later click
    // still works. Removing the handler afterwards makes the observation happen once, without a
    // flag.
    if (!mbRaftCrossed)
        return;
    object.SetClickHandler(ActiveObject::ClickHandler());
    const BrioVector2 at = GetWorldPosition(object);
    RevealObservable(at.x, at.y, "G2", "G2_Observation1", "G2_NOTE_OBS_1", SceneText("Observation2"), kMessageFade);
}

void TLocationG::mTraceClick(ActiveObject& /*object*/)
{
    if (!mbTraceRevealed)
        RevealG2Trace(false);
}

void TLocationG::RevealG2Trace(bool quiet)
{
    // Set here for both callers, a click on the trace and mUseRaft, so whichever comes first shuts
    // out the other.
    mbTraceRevealed = true;
    BrioVector2 at;
    // Without the trace object the default position is used, and the trace still counts as
    // revealed.
    if (mpG2Trace) {
        mpG2Trace->SetClickHandler(ActiveObject::ClickHandler());
        at = GetWorldPosition(*mpG2Trace);
    }
    RevealTrace(at.x, at.y, "G2", "G2_ChildrenTrace", "G2_CHILDREN_TRACE_NOTE1", SceneText("ChildrenTrace"),
                kMessageFade, quiet);
}

eUseResult TLocationG::mLianasTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "MacheteLianasHint");
}

eUseResult TLocationG::mColumnTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& item)
{
    return ItemWarning(item, "Machete", "ColumnHitWarning");
}

eUseResult TLocationG::mStatuteTest(ActiveObject& /*object*/, boost::shared_ptr<Item>& /*item*/)
{
    // The statue takes no item and shows no warning, so the item is left untouched.
    return USE_NOT_HANDLED;
}

eUseResult TLocationG::mTunnelDef(ActiveObject& /*object*/, boost::shared_ptr<Item>& /*item*/)
{
    return USE_NOT_HANDLED;
}

} // namespace Brio
