#include "TestApps.h"

#include "support/ServiceFakes.h"
#include "framework/core/System.h"

using BrioTest::CallLog;

std::function<std::shared_ptr<Brio::IApplication>()> gMakeApp;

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

void RecordingApp::UpdateFrame()
{
    if (throwAfter == 0)
        throw std::runtime_error("broken frame");
    if (throwAfter > 0)
        --throwAfter;
    if (quitAfter == 0)
        Quit();
    if (quitAfter > 0)
        --quitAfter;
    ++frames;
    BrioAppBase::UpdateFrame();
}
