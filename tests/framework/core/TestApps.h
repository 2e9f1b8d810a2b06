#pragma once
// Applications that log what the registry and the main loop do with them.

#include "framework/app/BrioAppBase.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// An application that logs what the registry and the main loop do with it.
class RecordingApp : public Brio::BrioAppBase {
public:
    RecordingApp();
    ~RecordingApp() override;

    void ParseCommandLine(int argc, char** argv) override;
    void PreInit() override;
    void Init() override;
    void Shutdown() override;
    void UpdateFrame() override;
    void OnClose() override { ++closes; }
    void OnTimer() override { ++timers; }

    // Frames left before the update throws (negative: never), faults with a write to an
    // address nothing holds (faultAfter), or quits (quitAfter).
    int throwAfter = -1;
    int faultAfter = -1;
    int quitAfter = -1;
    int frames = 0;
    int closes = 0;
    int timers = 0;
    std::vector<std::string> args;
};

// What MakeTestApp, the registry's application factory in these tests, makes (nothing when
// empty).
extern std::function<std::shared_ptr<Brio::IApplication>()> gMakeApp;
void MakeTestApp(std::shared_ptr<Brio::IApplication>& app);
