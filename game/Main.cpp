// Program entry: the registry runs the game's application.
#include "framework/core/System.h"
#include "game/app/GameApp.h"

int main(int argc, char** argv)
{
    return Brio::RunProgram(argc, argv, Brio::CreateGameApp);
}
