#include "framework/core/System.h"

#include "framework/core/IApplication.h"
#include "framework/app/MainLoop.h"
#include "framework/core/OSServices.h"
#include "framework/core/ProcessEnd.h"
#include "framework/core/StringUtils.h"
#include "framework/core/UserFolder.h"
#include "framework/graphics/Renderer.h"
#include "framework/input/CursorManager.h"
#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/music/AudiereMusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "platform/Memory.h"
#include "platform/Signals.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

namespace Brio {

std::shared_ptr<System> gSystem = std::make_shared<WinSystem>();

namespace {

// Set while a registry that leaves the resources shuts down.
bool gLeavingResources = false;

} // namespace

System::System() = default;

System::~System()
{
    if (mMainLoop)
        Shutdown();
}

int System::Run(int argc, char** argv)
{
    if (!Start(argc, argv))
        return -1;
    if (mMainLoop)
        mMainLoop->Run(1, argv);
    return Finish();
}

bool System::Start(int argc, char** argv)
{
    CreateServices();
    mResourceManager = std::make_shared<ResourceManager>();

    if (mApplicationFactory)
        mApplicationFactory(mApplication);
    if (!mApplication)
        return false;

    ChangeDir(GetExeFolder());

    // Without a home folder the per-user files would land at the file system's root.
    const std::string dataFolder = GetAppDataFolder();
    if (dataFolder.empty())
        throw std::runtime_error("there is no folder for the player's files: HOME and XDG_DATA_HOME are not set "
                                 "and the user database gives this user no home folder");
    const std::string userFolder = dataFolder + "/" + mApplication->GetCompanyName() + "/" +
                                   mApplication->GetProductName();
    CreateFolders(userFolder);
    RestrictFolderToOwner(userFolder);
    SetUserFolder(userFolder + "/");
    // Said once here; the settings then neither read nor write it.
    const std::string problem = GetFolderProblem(userFolder);
    if (!problem.empty())
        std::fprintf(stderr, "The folder for the player's files, %s, cannot be used (%s): settings, profiles and "
                             "saved games are not kept.\n",
                     userFolder.c_str(), problem.c_str());

    mProfileManager = std::make_shared<ProfileManager>(GetUserFolder(), problem.empty());

    if (mServices)
        mServices->Init();
    if (mCursorManager)
        mCursorManager->Init();
    if (mZoomManager)
        mZoomManager->Init();

    mApplication->ParseCommandLine(argc, argv);
    if (mMainLoop)
        mMainLoop->Init();
    return true;
}

int System::Finish()
{
    const bool frameFailed = mMainLoop && mMainLoop->FrameFailed();
    const int status = frameFailed ? 1 : mApplication ? mApplication->GetExitStatus() : 0;
    Shutdown();
    return status;
}

bool LeavingResourcesToProcessEnd()
{
    return gLeavingResources;
}

void System::Shutdown()
{
    if (mLeaveResources)
        gLeavingResources = true;
    if (mApplication)
        mApplication->Shutdown();
    if (mMainLoop)
        mMainLoop->Shutdown();
    if (mZoomManager)
        mZoomManager->Shutdown();
    if (mCursorManager)
        mCursorManager->Shutdown();
    if (mServices)
        mServices->Shutdown();

    mMainLoop.reset();
    mApplication.reset();
    if (mLeaveResources && mResourceManager) {
        // Held from a static, so that a leak check at the process's end finds them reachable.
        static auto* const kept = new std::vector<std::shared_ptr<ResourceManager>>();
        kept->push_back(std::move(mResourceManager));
    }
    mResourceManager.reset();
    gLeavingResources = false;
    mServices.reset();
    mInputManager.reset();
    mCursorManager.reset();
    mProfileManager.reset();
    mMusic.reset();
    mSound.reset();
    mZoomManager.reset();
    if (mRenderer)
        mRenderer->ReleaseDevice();
    mRenderer.reset();
}

void WinSystem::CreateServices()
{
    mServices = std::make_shared<WinServices>();
    mInputManager = std::make_shared<Win32InputManager>();
    mCursorManager = std::make_shared<WinCursorManager>();
    mMainLoop = std::make_shared<WinMainLoop>();
    mMusic = std::make_shared<AudiereMusicInterface>();
    mSound = std::make_shared<DSoundManager>();
    mZoomManager = std::make_shared<WinZoomManager>();
    mRenderer = mRendererFactory ? mRendererFactory() : nullptr;
}

// Each getter copies one slot of the registry (an empty pointer while it is empty). It
// reads the registry through gSystem without taking a share of it: the registry's own
// destructor may reach the getters while gSystem lets it go.
#define BRIO_SYSTEM_GETTER(Name, Type, field)       \
    std::shared_ptr<Type> System::Name()            \
    {                                               \
        const System* const system = gSystem.get(); \
        return system ? system->field : nullptr;    \
    }

BRIO_SYSTEM_GETTER(GetApplication, IApplication, mApplication)
BRIO_SYSTEM_GETTER(GetServices, OSServices, mServices)
BRIO_SYSTEM_GETTER(GetInputManager, InputManager, mInputManager)
BRIO_SYSTEM_GETTER(GetCursorManager, ICursorManager, mCursorManager)
BRIO_SYSTEM_GETTER(GetMainLoop, IMainLoop, mMainLoop)
BRIO_SYSTEM_GETTER(GetMusicInterface, MusicInterface, mMusic)
BRIO_SYSTEM_GETTER(GetSoundManager, SoundManager, mSound)
BRIO_SYSTEM_GETTER(GetZoomManager, IZoomManager, mZoomManager)
BRIO_SYSTEM_GETTER(GetRenderer, Renderer, mRenderer)
BRIO_SYSTEM_GETTER(GetResourceManager, ResourceManager, mResourceManager)
BRIO_SYSTEM_GETTER(GetProfileManager, ProfileManager, mProfileManager)

#undef BRIO_SYSTEM_GETTER

std::shared_ptr<ResourceLookup> System::GetResourceLookup()
{
    return GetResourceManager();
}

int RunSystem(int argc, char** argv, ApplicationFactory factory, RendererFactory renderer)
{
    // Every way out shuts the registry down here, while the program's other statics still
    // exist; at process exit its destructor then finds nothing left to release.
    System& system = *gSystem;
    system.SetApplicationFactory(std::move(factory));
    system.SetRendererFactory(std::move(renderer));
    int code = 0;
    try {
        code = system.Run(argc, argv);
    } catch (...) {
        system.Shutdown();
        throw;
    }
    system.Shutdown();
    return code;
}

int RunProgram(int argc, char** argv, ApplicationFactory factory, RendererFactory renderer)
{
    // Groups are loaded and released all game long: their pictures reuse the memory of the
    // last ones.
    platform::KeepFreedMemory();
    platform::InstallTerminationHandlers();
    platform::InstallFaultHandlers();
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    char* args[] = {tail.data(), nullptr};
    gSystem->LeaveResourcesToProcessEnd();
    try {
        return RunSystem(1, args, std::move(factory), std::move(renderer));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fatal: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "fatal: an unknown error ended the program\n");
    }
    return 1;
}

} // namespace Brio
