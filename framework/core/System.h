#pragma once

// The service registry, System, and the program's entry that runs it.

#include <functional>
#include <memory>
#include <string>

namespace Brio {

class IApplication;
class OSServices;
class InputManager;
class ICursorManager;
class IMainLoop;
class MusicInterface;
class SoundManager;
class IZoomManager;
class Renderer;
class ResourceManager;
class ResourceLookup;
class ProfileManager;

// The game's application factory: fills the registry's application field; the run ends with
// -1 when it stays empty.
using ApplicationFactory = std::function<void(std::shared_ptr<IApplication>&)>;
// The program's renderer factory: makes the renderer the registry holds (an empty factory, or
// one that makes nothing, leaves the renderer slot empty).
using RendererFactory = std::function<std::shared_ptr<Renderer>()>;

// The service registry: the one owner of every platform service, and the place where the
// program starts and ends. Every other part reaches a service through the static getters,
// which hand out shared-pointer copies (empty while the slot is).
class System {
public:
    System();
    virtual ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Creates the services, the application and the folders, runs the main loop, shuts down.
    // Returns 0; -1 when the game made no application; non-zero when a frame failed.
    virtual int Run(int argc, char** argv);
    // Run in two halves, for a caller that drives the main loop itself. Start: everything up to
    // and with the main loop's initialisation; false when the game made no application.
    // Finish: the shutdown; 1 when a frame failed, else 0.
    bool Start(int argc, char** argv);
    int Finish();
    // The game's entry hands its factory over before the run.
    void SetApplicationFactory(ApplicationFactory factory) { mApplicationFactory = std::move(factory); }
    // And its renderer factory, which CreateServices uses.
    void SetRendererFactory(RendererFactory factory) { mRendererFactory = std::move(factory); }
    virtual void CreateServices() = 0;
    // Shuts the services down and releases every slot, in a fixed order.
    virtual void Shutdown();
    // For a run the process ends with: the shutdown leaves the resource records (millions,
    // after a large manifest) to the process's end instead of freeing them one by one, once
    // everything of the player's is written.
    void LeaveResourcesToProcessEnd() { mLeaveResources = true; }

    static std::shared_ptr<IApplication> GetApplication();
    static std::shared_ptr<OSServices> GetServices();
    static std::shared_ptr<InputManager> GetInputManager();
    static std::shared_ptr<ICursorManager> GetCursorManager();
    static std::shared_ptr<IMainLoop> GetMainLoop();
    static std::shared_ptr<MusicInterface> GetMusicInterface();
    static std::shared_ptr<SoundManager> GetSoundManager();
    static std::shared_ptr<IZoomManager> GetZoomManager();
    static std::shared_ptr<Renderer> GetRenderer();
    static std::shared_ptr<ResourceManager> GetResourceManager();
    // The resource manager as the layers below it look it up.
    static std::shared_ptr<ResourceLookup> GetResourceLookup();
    static std::shared_ptr<ProfileManager> GetProfileManager();

protected:
    ApplicationFactory mApplicationFactory;
    RendererFactory mRendererFactory;
    bool mLeaveResources = false;
    std::shared_ptr<IApplication> mApplication;
    std::shared_ptr<OSServices> mServices;
    std::shared_ptr<InputManager> mInputManager;
    std::shared_ptr<ICursorManager> mCursorManager;
    std::shared_ptr<IMainLoop> mMainLoop;
    std::shared_ptr<MusicInterface> mMusic;
    std::shared_ptr<SoundManager> mSound;
    std::shared_ptr<IZoomManager> mZoomManager;
    std::shared_ptr<Renderer> mRenderer;
    std::shared_ptr<ResourceManager> mResourceManager;
    std::shared_ptr<ProfileManager> mProfileManager;
};

// The platform's registry: creates the concrete services, and the renderer through the
// program's factory.
class WinSystem : public System {
public:
    void CreateServices() override;
};

// The one registry, made before the program's entry runs.
extern std::shared_ptr<System> gSystem;

// Runs the registry held by gSystem with the game's application and renderer factories, and
// shuts it down on every way out (a normal end, no application, an exception, which goes on to
// the caller).
int RunSystem(int argc, char** argv, ApplicationFactory factory, RendererFactory renderer);

// The program's entry: installs the signal handlers, hands the command line's tail (argv[1..]
// joined with single spaces) to RunSystem as one argument and returns its exit code; a fatal
// error is printed as "fatal: ..." and ends with 1.
int RunProgram(int argc, char** argv, ApplicationFactory factory, RendererFactory renderer);

} // namespace Brio
