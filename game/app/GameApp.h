#pragma once

#include "framework/core/BrioAppBase.h"

namespace Brio {

// The game's application: its identity and its forms of the application operations.
class GameApp : public BrioAppBase {
public:
    GameApp();

    // Until the screens exist, a close request ends the game.
    void OnClose() override;
};

} // namespace Brio
