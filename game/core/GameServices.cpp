#include "game/core/GameServices.h"

namespace Brio {

namespace {
IGameApp* gGameApp = nullptr;
}

void SetGameApp(IGameApp* app)
{
    gGameApp = app;
}

IGameApp* GetGameApp()
{
    return gGameApp;
}

} // namespace Brio
