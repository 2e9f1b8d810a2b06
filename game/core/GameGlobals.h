#pragma once
// The game core's global objects.

namespace Brio {

// Releases the game core's global objects; the application's shutdown calls it last.
void ReleaseGameGlobals();

} // namespace Brio
