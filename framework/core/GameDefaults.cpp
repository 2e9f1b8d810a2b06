#include "framework/core/System.h"

// Used only when no game is linked: the game's own definitions replace these.
namespace Brio {

__attribute__((weak)) void CreateGameApp(std::shared_ptr<IApplication>& app)
{
    (void)app;
}

__attribute__((weak)) void ReleaseGameGlobals() {}

} // namespace Brio
