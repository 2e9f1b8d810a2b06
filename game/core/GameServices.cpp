/*
 * Holds the unowned application pointer for the core and words the not-in-build notice.
 */
#include "game/core/GameServices.h"

#include "framework/app/BrioAppBase.h"

#include <cstdio>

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

void ReportNotInBuild(const std::string& className)
{
    const std::string text = className + " is not part of this build yet";
    // The framework's gApp decides here, not the pointer SetGameApp stored.
    if (gApp) {
        gApp->ShowMessage(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace Brio
