#include "game/app/GameApp.h"

#include "framework/core/System.h"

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

void CreateGameApp(std::shared_ptr<IApplication>& app)
{
    app = std::make_shared<GameApp>();
}

} // namespace Brio
