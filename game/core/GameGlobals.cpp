#include "game/core/GameGlobals.h"

namespace Brio {

void ReleaseGameGlobals() {}

} // namespace Brio
