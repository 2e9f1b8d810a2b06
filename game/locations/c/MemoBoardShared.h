#pragma once

// The names, the profile values of the board's progress and the HUD look-up the sources of the
// memory board share.

#include "game/locations/c/TMemoBoard.h"

#include "game/hud/MenuWidget.h"

#include <limits>

#include <boost/shared_ptr.hpp>

namespace Brio {

namespace {

const char* const kCompletedGame = "MemoGame";
const char* const kHelpScene = "properties/QuestionHints/Memo.xml";
// The crystal shown in its slot once it is put there.
const char* const kSlotCrystal = "_root.HiddenCrystalSlot.crystal";
const float kForever = std::numeric_limits<float>::max();

// The profile values of the board's progress.
const char* const kSavedKey = "MEMO_SAVED";
const char* const kInMinigameKey = "MEMO_IN_MINIGAME";
const char* const kGemCountKey = "MEMO_ITEMS_COUNT";
const char* const kEndedKey = "MEMO_MINIGAME_ENDED";
const char* const kCrystalKey = "MEMO_HIDDEN_CRYSTAL_FOUND";
const char* const kVerifyTutorialKey = "MEMO_TUTORIAL_VERIF_DISP";
const char* const kPickupTutorialKey = "MEMO_TUTORIAL_PICKUP_DISP";

inline TMenuWidget* GameHud(const boost::shared_ptr<TMenuIntereface>& hud)
{
    // The question scene and the end button are the game HUD's own; a HUD of another kind has
    // none.
    return dynamic_cast<TMenuWidget*>(hud.get());
}

} // namespace

} // namespace Brio
