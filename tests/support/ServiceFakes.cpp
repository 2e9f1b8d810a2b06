/*
 * Implements service fakes that write their creation, destruction and main lifecycle calls into
 * one shared text log, so that a test can check the order in which a program starts and stops its
 * services. FillWithFakes puts a set of them into a TestSystem, and ScopedTestSystem makes such a
 * registry the global one until it is released.
 */
#include "ServiceFakes.h"

#include "framework/core/OsWinData.h"
#include "framework/files/PakInterface.h"

#include <algorithm>

namespace BrioTest {

std::vector<std::string>& CallLog()
{
    // Built on the first call, so it is ready for whichever fake comes first. It lives as long as
    // the process, so entries pile up across tests until one clears it.
    static std::vector<std::string> log;
    return log;
}

int LogIndex(const std::string& entry)
{
    const auto& log = CallLog();
    // Finds the earliest match when an entry occurs twice. An absent entry's -1 sorts before every
    // real index, so an order check should also rule it out.
    const auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : static_cast<int>(it - log.begin());
}

// Name must be a string literal, because it is joined to "new " and "delete " at compile time:
// "Input" gives "new Input" and "delete Input".
#define BRIO_FAKE_LIFETIME(Class, Name)                             \
    Class::Class() { CallLog().push_back("new " Name); }            \
    Class::~Class() { CallLog().push_back("delete " Name); }

BRIO_FAKE_LIFETIME(FakeServices, "OS")
BRIO_FAKE_LIFETIME(FakeInput, "Input")
BRIO_FAKE_LIFETIME(FakeCursor, "Cursor")
BRIO_FAKE_LIFETIME(FakeZoom, "Zoom")
BRIO_FAKE_LIFETIME(FakeMusic, "Music")
BRIO_FAKE_LIFETIME(FakeRenderer, "Renderer")
BRIO_FAKE_LIFETIME(FakeMainLoop, "MainLoop")

#undef BRIO_FAKE_LIFETIME

void FakeServices::Init() { CallLog().push_back("OS.Init"); }
void FakeServices::Shutdown() { CallLog().push_back("OS.Shutdown"); }
void FakeServices::SetClipboardText(const std::string& text)
{
    // Each char becomes one wide character, without any decoding.
    clipboard.assign(text.begin(), text.end());
}

void FakeCursor::Init() { CallLog().push_back("Cursor.Init"); }
void FakeCursor::Shutdown() { CallLog().push_back("Cursor.Shutdown"); }

void FakeZoom::Init() { CallLog().push_back("Zoom.Init"); }
void FakeZoom::Shutdown() { CallLog().push_back("Zoom.Shutdown"); }

FakeSound::FakeSound() { CallLog().push_back("new Sound"); }
FakeSound::~FakeSound() { CallLog().push_back("delete Sound"); }

bool FakeSound::Init()
{
    CallLog().push_back("Sound.Init");
    return true;
}

bool DataSound::LoadSound(unsigned int /*id*/, const std::string& name)
{
    // The file is opened only to see whether it exists and is closed at once; the first extension
    // found ends the search.
    for (const char* extension : {".ogg", ".wav", ".au"}) {
        if (Brio::PakFile* file = Brio::PakFOpen((name + extension).c_str(), "rb")) {
            Brio::PakFClose(file);
            return true;
        }
    }
    return false;
}

void FakeRenderer::SetViewport(int x, int y, int width, int height)
{
    viewportX = x;
    viewportY = y;
    viewportWidth = width;
    viewportHeight = height;
}

void FakeRenderer::GetViewport(int& x, int& y, int& width, int& height) const
{
    x = viewportX;
    y = viewportY;
    width = viewportWidth;
    height = viewportHeight;
}

void FakeRenderer::SetDisplayMode(bool full, int, int)
{
    fullScreen = full;
}

bool FakeRenderer::Init(Brio::OsData* data, int, int)
{
    // Null data, or data of another type, makes the cast give null, and sawWindow is then false.
    const auto* win = dynamic_cast<Brio::OsWinData*>(data);
    sawWindow = win && win->window;
    CallLog().push_back("Renderer.Init");
    return true;
}

bool FakeRenderer::ReleaseDevice()
{
    CallLog().push_back("Renderer.ReleaseDevice");
    return true;
}

void FakeMainLoop::Init() { CallLog().push_back("MainLoop.Init"); }

void FakeMainLoop::Run(int argc, char** argv)
{
    CallLog().push_back("MainLoop.Run");
    // The arguments are copied, so they can be read after argv is gone. A null one becomes "",
    // since a string cannot be built from null.
    for (int i = 0; i < argc; ++i)
        runArgs.push_back(argv[i] ? argv[i] : "");
    // Stands in for the loop's work; when it is not set, Run returns at once.
    if (onRun)
        onRun();
}

void FakeMainLoop::Shutdown() { CallLog().push_back("MainLoop.Shutdown"); }

void TestSystem::CreateServices()
{
    // Gets this registry, so the function can fill its slots directly.
    if (createServices)
        createServices(*this);
}

ScopedTestSystem::ScopedTestSystem()
    : mSaved(Brio::gSystem), mSystem(std::make_shared<TestSystem>())
{
    Brio::gSystem = mSystem;
}

ScopedTestSystem::~ScopedTestSystem()
{
    Release();
}

void ScopedTestSystem::Release()
{
    // The registry's own destructor shuts down what a test left running.
    if (mSaved)
        Brio::gSystem = mSaved;
    // With mSaved cleared, a second call, such as the destructor's after an explicit Release,
    // leaves gSystem alone.
    mSaved.reset();
    mSystem.reset();
}

void FillWithFakes(TestSystem& system)
{
    // Each fake logs its "new" entry as it is made, so the order of these lines is the order in
    // the log, from "new OS" to "new Renderer".
    system.mServices = std::make_shared<FakeServices>();
    system.mInputManager = std::make_shared<FakeInput>();
    system.mCursorManager = std::make_shared<FakeCursor>();
    system.mMainLoop = std::make_shared<FakeMainLoop>();
    system.mMusic = std::make_shared<FakeMusic>();
    system.mSound = std::make_shared<FakeSound>();
    system.mZoomManager = std::make_shared<FakeZoom>();
    system.mRenderer = std::make_shared<FakeRenderer>();
}

} // namespace BrioTest
