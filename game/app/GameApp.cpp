#include "game/app/GameApp.h"

#include "game/core/GameGlobals.h"

namespace Brio {

namespace {

const char* const kProductTitle = "Brio Adventure";

} // namespace

GameApp::GameApp()
{
    mCompanyName = "Orrinvale";
    mProductName = kProductTitle;
    mTitle = GetProductNameW();
    mWidth = 1024;
    mHeight = 768;
    mStartLoadingAtStart = false;
}

void GameApp::OnClose()
{
    RequestQuit();
}

void GameApp::Shutdown()
{
    BrioAppBase::Shutdown();
    ReleaseGameGlobals();
}

void CreateGameApp(std::shared_ptr<IApplication>& app)
{
    app = std::make_shared<GameApp>();
}

} // namespace Brio
