#pragma once
// The launch of a minigame over the screen that opens it. Every location launches through it
// (LocationFrame::LaunchMinigame adds the location's own guards), and so does the tests'
// launcher.

#include "game/core/MinigameResult.h"

#include <functional>
#include <memory>

#include <boost/function.hpp>

namespace Brio {

class GamesBase;

using MinigameMaker = std::function<std::shared_ptr<GamesBase>()>;

// On the first launch (held empty) make() creates the minigame, held keeps it, and it gets the
// opener's result callback (GamesBase::SetResultCallback) and close callback
// (GamesBase::SetOnCloseCallback: run when its screen is removed); a later launch reuses that
// object with its callbacks and its state. Every launch pushes it onto the screen stack above
// the opener, not replacing it, once the opener's fade time has passed, unless it is on the
// stack already. False, nothing done, when make gives no minigame.
bool LaunchMinigame(GamesBase& opener, std::shared_ptr<GamesBase>& held, const MinigameMaker& make,
                    boost::function<void(const sMinigameResult&)> onResult, boost::function<void()> onClose);

} // namespace Brio
