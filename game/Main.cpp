// Program entry: the registry runs the game's application with the locations of this build.
#include "framework/core/System.h"
#include "game/app/GameApp.h"
#include "game/app/LocationMakers.h"

int main(int argc, char** argv)
{
    Brio::RegisterLocationMakers();
    return Brio::RunProgram(argc, argv, Brio::CreateGameApp);
}
