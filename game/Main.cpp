// Program entry: the registry runs the game's application on this build's renderer, with the
// locations of this build.
#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/core/System.h"
#include "game/app/GameApp.h"
#include "game/LocationMakers.h"

#include <memory>

int main(int argc, char** argv)
{
    Brio::RegisterLocationMakers();
    return Brio::RunProgram(argc, argv, Brio::CreateGameApp, [] { return std::make_shared<Brio::D3D9Renderer>(); });
}
