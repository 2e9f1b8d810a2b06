/*
 * Implements the application that the registry tests run. Its constructor, destructor and
 * life-cycle overrides write to the shared call log, which shows when the registry or loop called
 * them. UpdateFrame logs nothing and instead ends the run in the way its countdowns ask for.
 */
#include "TestApps.h"

#include "support/ServiceFakes.h"
#include "framework/core/System.h"

#include <cstdint>

using BrioTest::CallLog;

std::function<std::shared_ptr<Brio::IApplication>()> gMakeApp;

// With no factory set, app is left as it was passed in.
void MakeTestApp(std::shared_ptr<Brio::IApplication>& app)
{
    if (gMakeApp)
        app = gMakeApp();
}

RecordingApp::RecordingApp()
{
    mCompanyName = "Maker";
    mProductName = "Product";
    mStartLoadingAtStart = false;
    mUseBackRenderTarget = false;  // the fake renderer makes no images
    CallLog().push_back("new App");
}

RecordingApp::~RecordingApp()
{
    CallLog().push_back("delete App");
}

void RecordingApp::ParseCommandLine(int argc, char** argv)
{
    CallLog().push_back("App.ParseCommandLine");
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    BrioAppBase::ParseCommandLine(argc, argv);
}

void RecordingApp::PreInit()
{
    CallLog().push_back("App.PreInit");
}

void RecordingApp::Init()
{
    CallLog().push_back("App.Init");
    BrioAppBase::Init();
}

void RecordingApp::Shutdown()
{
    CallLog().push_back("App.Shutdown");
    BrioAppBase::Shutdown();
}

// A countdown of 2 lets two updates pass and acts in the third. Throwing comes before faulting and
// quitting, and a frame that throws is not counted, whereas one that quits is.
void RecordingApp::UpdateFrame()
{
    if (throwAfter == 0)
        throw std::runtime_error("broken frame");
    if (throwAfter > 0)
        --throwAfter;
    if (faultAfter == 0) {
        volatile std::uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
    }
    if (faultAfter > 0)
        --faultAfter;
    if (quitAfter == 0)
        Quit();
    if (quitAfter > 0)
        --quitAfter;
    ++frames;
    BrioAppBase::UpdateFrame();
}
