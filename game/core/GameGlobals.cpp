/*
 * Passes the shutdown call on to GamesBase, which releases its statics.
 */
#include "game/core/GameGlobals.h"

#include "game/core/GamesBase.h"

namespace Brio {

void ReleaseGameGlobals()
{
    GamesBase::ReleaseStatics();
}

} // namespace Brio
