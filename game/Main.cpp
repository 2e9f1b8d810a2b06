// Program entry: the command-line tail goes to the service registry as one argument.
#include "framework/core/System.h"
#include "game/app/GameApp.h"
#include "platform/Signals.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

// argv[1..] joined with single spaces: the tail as one text.
std::string CommandLineTail(int argc, char** argv)
{
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    return tail;
}

} // namespace

int main(int argc, char** argv)
{
    platform::InstallTerminationHandlers();
    platform::InstallFaultHandlers();
    std::string tail = CommandLineTail(argc, argv);
    char* args[] = {tail.data(), nullptr};
    try {
        return Brio::RunSystem(1, args, Brio::CreateGameApp);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fatal: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "fatal: an unknown error ended the program\n");
    }
    return 1;
}
