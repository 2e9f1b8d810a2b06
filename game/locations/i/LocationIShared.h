#pragma once

// The items, the kept objects, pointers and arrows, and the cursor and hint helpers the sources
// of location I share.

#include "game/locations/i/TLocationI.h"

#include "framework/scene/ActiveObject.h"
#include "framework/widgets/ButtonEx.h"

#include <string>

#include <boost/shared_ptr.hpp>

namespace Brio {

namespace {

const LocationFrame::sItemEntry kBoardItems[] = {{"Board", "Board", "Board1Def"}, {"Board", "Board", "Board2Def"},
                                  {"Board", "Board", "Board3Def"}};
const LocationFrame::sItemEntry kStoneItems[] = {{"Stone", "Stone", "StoneDef"}};
const LocationFrame::sItemEntry kStalsAll = {"StalsAll", "StalsAll", "StalsAllDef"};
const LocationFrame::sItemEntry kThinRoots = {"ThinRoots", "Roots", "ThinRootsDef"};
const LocationFrame::sItemEntry kLongPlank = {"LongPlank", "Plank", "LongPlankDef"};
const LocationFrame::sItemEntry kThickRoot = {"ThickRoot", "ThickRoot", "ThickRootDef"};

// The kept objects, in the order of their references.
enum KeptObject {
    kI2Door,
    kI3Door,
    kPlankTrigg,
    kBigRockTrigg,
    kBrokenStals,
    kI3Island,
    kIsland2,
    kMovedRaft,
    kStairs,
    kStatute1,
    kStatute2,
    kStatute3,
    kI3Gate,
    kRelief,
    kI1TraceObject,
    kKeptObjects
};

enum Pointer { kM1, kM2, kM3 };
enum Arrow { kArrowI2, kArrowI3, kArrowI1FromI2, kArrowI1FromI3, kArrowJ };

constexpr int kPointerCursor = 0;
constexpr int kMagnifyCursor = 13;

inline void SetOverCursor(const boost::shared_ptr<ActiveObject>& object, int cursor)
{
    if (object && object->GetButton())
        object->GetButton()->SetOverCursor(cursor);
}

inline void SetHint(const boost::shared_ptr<ActiveObject>& object, const std::string& text)
{
    if (object)
        object->SetHintText(text);
}

} // namespace

} // namespace Brio
