// The take-and-use screen's parts of the ".locsave" body: its sub-view records, the inventory
// and the held item, and its own counters and flags.
#include "game/core/TakeUseGamesBase.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/scene/BaseObject.h"
#include "framework/scene/ObjectsContainer.h"
#include "framework/scene/Scene.h"
#include "game/core/HiddenObjectsList.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/items/ItemSlot.h"

#include <cmath>
#include <cstdint>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

namespace Brio {

void TakeUseGamesBase::SaveGame(boost::archive::binary_oarchive& ar)
{
    LocationSave::SaveBody(*this, *this, ar);
}

void TakeUseGamesBase::LoadGame(BoundedIArchive& ar)
{
    LocationSave::LoadBody(*this, *this, ar);
}

boost::shared_ptr<GamesBase> TakeUseGamesBase::GetSharedScreen()
{
    return GetSharedThis();
}

// Each record: the objects (count, then each polymorphically), the item slots, the scene, the
// objects container, the two texts, the highlight point and the five flags.
void TakeUseGamesBase::SaveSubViews(boost::archive::binary_oarchive& ar)
{
    for (const sSubGame* subGame : mSubGames) {
        if (subGame == nullptr)
            continue;
        const std::int32_t count = static_cast<std::int32_t>(subGame->objects.size());
        ar << count;
        for (const boost::shared_ptr<BaseObject>& object : subGame->objects)
            ar << object;
        ar << subGame->itemSlots << subGame->scene << subGame->container;
        ar << subGame->LocationStartHint << subGame->MajorHintSnd << subGame->HighlightPos;
        ar << subGame->startHintShown << subGame->MajorHintHighlight << subGame->propertiesRead
           << subGame->mbMajorHintAutoShow << subGame->mbNoWalkSnd;
    }
}

void TakeUseGamesBase::LoadSubViews(BoundedIArchive& ar)
{
    for (sSubGame* subGame : mSubGames) {
        if (subGame == nullptr)
            continue;
        // What the record held goes first, so that its objects give up their table slots.
        subGame->Reset();
        std::int32_t count = 0;
        ar >> count;
        if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining())
            ar.Refuse("a sub-view of " + std::to_string(count) + " objects");
        // Sized before it is read into: the load may record the address of any entry.
        subGame->objects.resize(static_cast<std::size_t>(count));
        for (boost::shared_ptr<BaseObject>& object : subGame->objects)
            ar >> object;
        ar >> subGame->itemSlots >> subGame->scene >> subGame->container;
        if (!subGame->scene || !subGame->container)
            ar.Refuse("a sub-view without its scene or objects container");
        ar >> subGame->LocationStartHint >> subGame->MajorHintSnd >> subGame->HighlightPos;
        ar >> subGame->startHintShown >> subGame->MajorHintHighlight >> subGame->propertiesRead
           >> subGame->mbMajorHintAutoShow >> subGame->mbNoWalkSnd;
    }
}

void TakeUseGamesBase::SaveItemsPart(boost::archive::binary_oarchive& ar)
{
    ar << mInventory << mHeldItem;
}

void TakeUseGamesBase::LoadItemsPart(BoundedIArchive& ar)
{
    boost::shared_ptr<Inventory> inventory;
    ar >> inventory;
    if (!inventory)
        ar.Refuse("the file holds no inventory");
    boost::shared_ptr<Item> held;
    ar >> held;
    mInventory = inventory;
    mHeldItem = held;
}

void TakeUseGamesBase::SaveTakeUsePart(boost::archive::binary_oarchive& ar)
{
    const std::int32_t counter = mComboCounter;
    const std::int32_t divider = mCombo.divider;
    const std::int32_t points = mCombo.points;
    const std::int32_t correctPoints = mCombo.correctPoints;
    ar << mIdleCountdown << counter << divider << points << correctPoints;
    ar << mItemUseAllowed << mGlimmeringOn << mHasHiddenObjectsList << mFirstListName;
}

void TakeUseGamesBase::LoadTakeUsePart(BoundedIArchive& ar)
{
    float idle = 0.0f;
    std::int32_t counter = 0;
    std::int32_t divider = 1;
    std::int32_t points = 0;
    std::int32_t correctPoints = 0;
    ar >> idle >> counter >> divider >> points >> correctPoints;
    if (!std::isfinite(idle))
        ar.Refuse("an idle countdown that is not a number");
    // The save writes the divider the screen uses, which is never 0.
    if (divider == 0)
        ar.Refuse("a combo divider of 0");
    ar >> mItemUseAllowed >> mGlimmeringOn >> mHasHiddenObjectsList >> mFirstListName;
    mIdleCountdown = idle;
    mComboCounter = counter;
    mCombo.divider = divider;
    mCombo.points = points;
    mCombo.correctPoints = correctPoints;
    // The lists came with the GamesBase part; the first one is held again by its name.
    mFirstHiddenObjectsList =
        mHasHiddenObjectsList ? FindHiddenObjectsList(mFirstListName) : boost::shared_ptr<HiddenObjectsList>();
}

void TakeUseGamesBase::SaveHintRules(boost::archive::binary_oarchive& ar)
{
    SaveHints(ar);
}

void TakeUseGamesBase::LoadHintRules(BoundedIArchive& ar)
{
    LoadHints(ar);
}

void TakeUseGamesBase::RestartAfterFailedLoad()
{
    ClearScene();
    for (sSubGame* subGame : mSubGames) {
        if (subGame != nullptr)
            subGame->Reset();
    }
    SetCurrentSubGameByIndex(0);
}

} // namespace Brio
