#pragma once

// Recording stand-ins for the registry's services, and a registry that tests fill by hand.

#include "framework/core/IApplication.h"
#include "framework/app/MainLoop.h"
#include "framework/core/OSServices.h"
#include "framework/core/System.h"
#include "framework/graphics/Renderer.h"
#include "framework/input/CursorManager.h"
#include "framework/input/InputManager.h"
#include "framework/input/ZoomManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "support/NullRenderer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

// Every fake appends what happens to it here ("new OS", "OS.Init", "delete OS"...).
std::vector<std::string>& CallLog();
// Index of an entry in the log; -1 when absent.
int LogIndex(const std::string& entry);

class FakeServices : public Brio::OSServices {
public:
    FakeServices();
    ~FakeServices() override;
    void Init() override;
    void Shutdown() override;
    double GetTime() override { return time; }
    int GetScreenWidth() override { return screenWidth; }
    int GetScreenHeight() override { return screenHeight; }
    std::wstring GetClipboardText() override { return clipboard; }
    void SetClipboardText(const std::string& text) override;
    void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
    void ShowMessage(std::string text) override { messages.push_back(text); }
    void SetWindow(platform::Window* w) override { window = w; }

    platform::Window* window = nullptr;
    double time = 100.0;
    int screenWidth = 1920;
    int screenHeight = 1080;
    std::wstring clipboard;
    std::vector<int> sleeps;
    std::vector<std::string> messages;
};

class FakeInput : public Brio::InputManager {
public:
    FakeInput();
    ~FakeInput() override;
    void Poll() override { ++polls; }
    void UnlockMouse() override { CallLog().push_back("Input.UnlockMouse"); }
    void ResetInput() override { ++resets; }
    bool IsMouseInside() const override { return mouseInside; }
    void ReleaseAll() override { ++releaseAlls; }

    int polls = 0;
    int resets = 0;
    int releaseAlls = 0;
    bool mouseInside = false;
};

class FakeCursor : public Brio::ICursorManager {
public:
    FakeCursor();
    ~FakeCursor() override;
    void Init() override;
    void Shutdown() override;
    bool IsCursorVisible() override { return true; }
    void ShowCursor() override {}
    void HideCursor() override { shown.push_back(-2); }
    void SetArrowCursor() override { shown.push_back(-1); }
    void SetCursor(Brio::CursorKind kind) override { shown.push_back(static_cast<int>(kind)); }

    // -1 arrow, -2 hidden, else the kind set.
    std::vector<int> shown;
};

class FakeZoom : public Brio::IZoomManager {
public:
    FakeZoom();
    ~FakeZoom() override;
    void Init() override;
    void Shutdown() override;
};

class FakeMusic : public Brio::MusicInterface {
public:
    FakeMusic();
    ~FakeMusic() override;
    void StopAllMusic() override { CallLog().push_back("Music.StopAllMusic"); }
    void SetVolume(float v) override { volume = v; }
    void Update(float step) override { steps.push_back(step); }
    void SetMasterVolume(float v) override { master = v; }

    float volume = -1.0f;
    float master = -1.0f;
    std::vector<float> steps;
};

// Records instead of playing: no device, no mixer, no sounds.
class FakeSound : public Brio::SoundManager {
public:
    FakeSound();
    ~FakeSound() override;
    bool Init() override;
    bool IsInitialized() override { return true; }
    int FindOrLoadSound(const std::string& /*name*/) override { return -1; }
    bool LoadSound(unsigned int /*id*/, const std::string& /*name*/) override { return false; }
    void ReleaseSound(unsigned int /*id*/) override {}
    void SetVolume(float v) override { volume = v; }
    bool SetBaseVolume(unsigned int /*id*/, float /*volume*/) override { return false; }
    bool SetBasePan(unsigned int /*id*/, int /*pan*/) override { return false; }
    std::shared_ptr<Brio::SoundInstance> GetSoundInstance(unsigned int /*id*/) override
    {
        return nullptr;
    }
    float GetSoundLength(unsigned int /*id*/) override { return 0.0f; }
    void ReleaseAllSounds() override {}
    void ReleaseAllInstances() override {}
    float GetMasterVolume() override { return master; }
    void SetMasterVolume(float v) override { master = v; }
    void StopAllSounds() override {}
    int GetFreeSoundId() override { return 0; }
    int GetNumSounds() override { return 0; }
    void Update(float step) override { steps.push_back(step); }

    float volume = -1.0f;
    float master = -1.0f;
    std::vector<float> steps;
};

// Every sound loads, under the next free id; nothing plays (a test looks at the samples the
// application plays instead).
class LoadingSound : public FakeSound {
public:
    bool LoadSound(unsigned int /*id*/, const std::string& /*name*/) override { return true; }
    int GetFreeSoundId() override { return mNextId++; }

private:
    int mNextId = 0;
};

// A sound loads when its name with ".ogg", ".wav" or ".au" is a file of the mounted data, as
// the sound manager looks for it.
class DataSound : public LoadingSound {
public:
    bool LoadSound(unsigned int id, const std::string& name) override;
};

// Keeps the name of every sound loaded under its id and gives out the next id; plays nothing.
class NamedSounds : public Brio::SoundManager {
public:
    bool Init() override { return true; }
    bool IsInitialized() override { return true; }
    int FindOrLoadSound(const std::string&) override { return -1; }
    bool LoadSound(unsigned int id, const std::string& name) override
    {
        names[id] = name;
        return true;
    }
    void ReleaseSound(unsigned int id) override { names.erase(id); }
    void SetVolume(float) override {}
    bool SetBaseVolume(unsigned int, float) override { return true; }
    bool SetBasePan(unsigned int, int) override { return true; }
    std::shared_ptr<Brio::SoundInstance> GetSoundInstance(unsigned int) override { return nullptr; }
    float GetSoundLength(unsigned int) override { return 1.0f; }
    void ReleaseAllSounds() override {}
    void ReleaseAllInstances() override {}
    float GetMasterVolume() override { return 1.0f; }
    void SetMasterVolume(float) override {}
    void StopAllSounds() override {}
    int GetFreeSoundId() override { return static_cast<int>(names.size()); }
    int GetNumSounds() override { return static_cast<int>(names.size()); }
    void Update(float) override {}

    std::map<unsigned int, std::string> names;
};

class FakeRenderer : public NullRenderer {
public:
    FakeRenderer();
    ~FakeRenderer() override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int& x, int& y, int& width, int& height) const override;
    void SetDisplayMode(bool fullScreen, int width, int height) override;
    void SetVSync(bool vsync) override { this->vsync = vsync; }
    bool Init(Brio::OsData* data, int width, int height) override;
    bool ReleaseDevice() override;
    bool BeginFrame() override
    {
        ++begunFrames;
        return false;
    }
    bool RepeatFrame() override
    {
        repeatedFrames += repeatable;
        return repeatable;
    }

    int begunFrames = 0;
    int repeatedFrames = 0;
    bool repeatable = false; // what RepeatFrame answers
    bool vsync = false;
    bool sawWindow = false;
    bool fullScreen = false;
    int viewportX = 0;
    int viewportY = 0;
    int viewportWidth = 0;
    int viewportHeight = 0;
};

class FakeMainLoop : public Brio::IMainLoop {
public:
    FakeMainLoop();
    ~FakeMainLoop() override;
    void Init() override;
    void Run(int argc, char** argv) override;
    void Shutdown() override;
    bool IsFullscreen() override { return true; }
    void FailFrame() { mFrameFailed = true; }

    std::vector<std::string> runArgs;
    std::function<void()> onRun;
};

// A registry whose slots tests fill; CreateServices runs the given function.
class TestSystem : public Brio::System {
public:
    std::function<void(TestSystem&)> createServices;
    void CreateServices() override;

    using System::mApplication;
    using System::mCursorManager;
    using System::mInputManager;
    using System::mMainLoop;
    using System::mMusic;
    using System::mProfileManager;
    using System::mRenderer;
    using System::mResourceManager;
    using System::mServices;
    using System::mSound;
    using System::mZoomManager;
};

// Installs a TestSystem as the registry for the lifetime of the object.
class ScopedTestSystem {
public:
    ScopedTestSystem();
    ~ScopedTestSystem();
    TestSystem& operator*() { return *mSystem; }
    TestSystem* operator->() { return mSystem.get(); }
    std::shared_ptr<TestSystem> get() { return mSystem; }
    // Puts the previous registry back and lets this one go now.
    void Release();

private:
    std::shared_ptr<Brio::System> mSaved;
    std::shared_ptr<TestSystem> mSystem;
};

// Every service a fake, stored in the registry's slots in the creation order.
void FillWithFakes(TestSystem& system);

} // namespace BrioTest
