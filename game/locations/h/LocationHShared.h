#pragma once

// The items, the gate's sound and the item test the sources of location H share.

#include "game/locations/h/TLocationH.h"

#include "game/items/Item.h"

#include <boost/shared_ptr.hpp>

namespace Brio {

namespace {

const LocationFrame::sItemEntry kItemsTableH1Stones[] = {{"Stone1", "Stone", "Stone1Def"},
                                                         {"Stone2", "Stone", "Stone2Def"}};
const LocationFrame::sItemEntry kItemsTableH2Stones[] = {{"Stone3", "Stone", "Stone3Def"},
                                                         {"Stone4", "Stone", "Stone4Def"}};
const LocationFrame::sItemEntry kGemItemTable[TLocationH::kGems] = {
    {"Ametyst1", "Ametyst", "Ametyst1Def"}, {"Ametyst2", "Ametyst", "Ametyst2Def"},
    {"Ametyst3", "Ametyst", "Ametyst3Def"}, {"Ametyst4", "Ametyst", "Ametyst4Def"},
    {"Emerald1", "Emerald", "Emerald1Def"}, {"Emerald2", "Emerald", "Emerald2Def"},
    {"Emerald3", "Emerald", "Emerald3Def"}, {"Emerald4", "Emerald", "Emerald4Def"},
    {"Opal1", "Opal", "Opal1Def"},          {"Opal2", "Opal", "Opal2Def"},
    {"Opal3", "Opal", "Opal3Def"},          {"Opal4", "Opal", "Opal4Def"},
    {"Rubin1", "Rubin", "Rubin1Def"},       {"Rubin2", "Rubin", "Rubin2Def"},
    {"Rubin3", "Rubin", "Rubin3Def"},       {"Rubin4", "Rubin", "Rubin4Def"},
};
// The two key rows are equal; the second one also makes the key of the H1 chest.
const LocationFrame::sItemEntry kKeyH2 = {"Key", "Key", "KeyDef"};
const LocationFrame::sItemEntry kStatute = {"Statute", "Statute", "StatuteDef"};
const LocationFrame::sItemEntry kSmallKey = {"SmallKey", "SmallKey", "SmallKeyDef"};
const LocationFrame::sItemEntry kKeyH1 = {"Key", "Key", "KeyDef"};
const LocationFrame::sItemEntry kAllGems = {"Gems", "Gems", "AllGemsDef"};

const char* const kGateSound = "SOUND_GATE_MOVE";

inline bool OfType(const boost::shared_ptr<Item>& item, const char* type)
{
    return item && item->GetType() == type;
}

} // namespace

} // namespace Brio
