#pragma once

#include "framework/core/BrioAppBase.h"
#include "framework/scene/Command.h"

#include <array>
#include <memory>
#include <string>

namespace Brio {

// The game's application: its identity, the start-up that mounts the game data and loads the
// resource lists, atlases, string tables and resource groups, and its forms of the
// application operations.
class GameApp : public BrioAppBase {
public:
    GameApp();

    // MountData, before the window exists.
    void PreInit() override;
    // LoadResources, once the window and the renderer exist.
    void Init() override;
    // The base's update, then the application's own timed commands.
    void Update(float step) override;
    // Until the screens exist, a close request ends the game.
    void OnClose() override;
    // The loading thread stops, the common groups go, the base's shutdown runs, then the
    // game's global objects go.
    void Shutdown() override;

    // "Game.pak" beside the executable (else in "../Resources/" or "../../../" from it), else
    // the data folders; then the start-up string tables and the localized window title (the
    // product title stays when the text is missing). Missing or damaged game data ends the
    // start-up with a message.
    void MountData();
    // The base initialisation, the resource lists, atlases, optional trophy texts and the
    // points table; then the splash list's time runs before OnSplashesDone.
    void LoadResources();
    // The title group at once, then the loading thread for the rest.
    void OnSplashesDone();
    // Groups "WowScreen", "CommonGame1" and "CommonGame2", the second resource list, and the
    // fonts and images the game's classes take; a failure is kept for the completion.
    void LoadingThreadProc() override;
    // On the main thread: a loading failure ends the game with its message; otherwise the
    // cursors are installed and the title group is released.
    void LoadingThreadCompleted() override;

    // The text of a loading-thread failure; empty when none.
    const std::string& GetLoadingError() const { return mLoadingError; }
    bool AreSplashesDone() const { return mSplashesDone; }

private:
    // Shows the message and throws it: a fatal error, which ends the game with exit code 1.
    [[noreturn]] void FailStartup(const std::string& text);

    TCommandManager mCommands;
    bool mSplashesDone = false;
    // Written by the loading thread, read on the main thread once the thread has ended.
    std::string mLoadingError;
    std::array<Image*, 16> mLoadedCursors = {};
};

// The game's application factory, handed to the service registry by the program's entry.
void CreateGameApp(std::shared_ptr<IApplication>& app);

} // namespace Brio
