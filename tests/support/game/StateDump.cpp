/*
 * Writes a screen's state out as lines of text, so that two states can be compared as strings.
 * DumpLocationState puts the caller's own fields first, then walks the sub-scenes, the inventory,
 * the held item, the hints, the action flags and the pending commands in a fixed order. The
 * helpers turn an object's place and a callback into text that does not depend on addresses. Null
 * entries among the sub-scenes, objects and slots are passed over.
 */
#include "support/game/StateDump.h"

#include "framework/functioninfo/FunctionInfo.h"
#include "framework/scene/Clip.h"
#include "framework/scene/ObjectsContainer.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"

#include <cmath>
#include <sstream>

namespace BrioTest {

namespace {

// An object that follows its clip is moved to the clip at each change of the clip's place and
// at each draw, where the clip's modifier (a pointer's bounce) is added for the draw alone: its
// own position is the last drawn frame's. Its place is where the clip stands.
Brio::BrioVector2 Place(const Brio::BaseObject& object)
{
    const auto& delegate = object.GetRenderDelegate();
    if (delegate && delegate->GetFollowClip())
        if (const boost::shared_ptr<Brio::ClipBase> clip = object.FindClip())
            return clip->GetAbsolutePosition();
    // Reached when there is no delegate, when the object does not follow its clip, or when
    // FindClip gives nothing.
    return object.GetPosition();
}

std::string Describe(const Brio::BaseObject& object)
{
    std::ostringstream out;
    const Brio::BrioVector2 at = Place(object);
    // Only the unusual states are written, so a shown, active object has just its name and place.
    // The coordinates are rounded to whole units: 99.6 and 100.2 both give 100, so tiny float
    // differences do not make two dumps differ.
    out << object.GetName() << (object.IsVisible() ? "" : " hidden") << (object.IsActive() ? "" : " inactive") << " @"
        << std::lround(at.x) << "," << std::lround(at.y);
    return out.str();
}

std::string CallbackName(const boost::function<void()>& callback)
{
    if (callback.empty())
        return "(none)";
    // The lookup goes by the bound function's key. Two different callbacks without an entry both
    // read "(unregistered)" and cannot be told apart in the dump.
    const Brio::nsFunctionInfo::cFunctionInfoBase* entry =
        Brio::FindFunctionInfoFor(Brio::GetBoundFunctionKey(callback));
    return entry ? entry->GetName() : "(unregistered)";
}

} // namespace

std::string DumpLocationState(const Brio::TakeUseGamesBase& screen, const std::string& ownFields)
{
    std::ostringstream out;
    out << ownFields;
    out << "current sub-scene " << screen.GetCurrentSubGameIndex() << "\n";
    const std::vector<Brio::TakeUseGamesBase::sSubGame*>& subGames = screen.GetSubGames();
    for (std::size_t index = 0; index < subGames.size(); ++index) {
        const Brio::TakeUseGamesBase::sSubGame* s = subGames[index];
        // The index still counts a null entry, so the number stays the position in the list: with
        // entry 1 null, the dump has sub-scenes 0 and 2.
        if (s == nullptr)
            continue;
        out << "sub-scene " << index << (s->startHintShown ? " hint shown" : "") << "\n";
        for (const auto& object : s->objects)
            if (object)
                out << "  object " << Describe(*object) << "\n";
        for (const auto& slot : s->itemSlots)
            if (slot)
                out << "  slot " << slot->GetName() << " holds "
                    << (slot->GetItem() ? slot->GetItem()->GetName() : std::string("-"))
                    << (slot->IsLocked() ? " locked" : "") << "\n";
        // Fresh for each sub-scene, and left empty when there is no container, so nothing carries
        // over from the one before.
        std::vector<boost::shared_ptr<Brio::BaseObject>> contained;
        if (s->container)
            s->container->GetObjects(contained);
        for (const auto& object : contained)
            if (object)
                out << "  contains " << Describe(*object) << "\n";
    }
    if (const boost::shared_ptr<Brio::Inventory>& bar = screen.GetInventory()) {
        out << "inventory" << (bar->IsActive() ? "" : " inactive") << (bar->IsLocked() ? " locked" : "") << ":";
        // Each item is preceded by its place, so two Keys grouped in place 0 give "[0] Key [0]
        // Key", and an empty place leaves no trace.
        for (int place = 0; place < Brio::Inventory::kPlaces; ++place)
            for (const auto& item : bar->GetGroup(place).items)
                out << " [" << place << "] " << item->GetName();
        out << "\n";
    }
    out << "held " << (screen.GetHeldItem() ? screen.GetHeldItem()->GetName() : std::string("-")) << "\n";
    for (int i = 0; i < screen.GetHintCount(); ++i) {
        const Brio::HintPtr hint = screen.GetHint(i);
        out << "hint " << hint->GetKind() << " #" << hint->GetIndex() << " count " << hint->GetCount()
            << (hint->IsDone() ? " done" : "") << "\n";
    }
    out << "action flags";
    const Brio::ActionFlags& flags = screen.GetActionFlags();
    // Writes the indexes of the flags that are not zero; their values do not appear.
    for (std::size_t index = 0; index < flags.size(); ++index)
        if (flags[index] != 0)
            out << " " << index;
    out << "\n";
    // The delay is written in tenths, rounded: 0.26 gives 3. Commands keep the order of the
    // pending list, so a changed order changes the text.
    for (const auto& command : screen.GetPendingCommands())
        out << "command " << CallbackName(command->GetAction()) << " in " << std::lround(command->GetDelay() * 10)
            << "\n";
    return out.str();
}

} // namespace BrioTest
