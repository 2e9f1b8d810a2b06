#pragma once

#include "framework/core/BrioAppBase.h"

#include <memory>

namespace Brio {

// The game's application: its identity and its forms of the application operations.
class GameApp : public BrioAppBase {
public:
    GameApp();

    // Until the screens exist, a close request ends the game.
    void OnClose() override;
    // The base's shutdown, then the game's global objects go.
    void Shutdown() override;
};

// The game's application factory, handed to the service registry by the program's entry.
void CreateGameApp(std::shared_ptr<IApplication>& app);

} // namespace Brio
