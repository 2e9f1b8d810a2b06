#pragma once
// The game executable run by the tests in a child process: its options, its per-user folder
// and a copy of it beside data of the test's own.

#include "game/app/GameApp.h"
#include "platform/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/PakFixtures.h"
#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace GameProcess {

using namespace std::chrono_literals;

// Long enough for a start under the sanitizers on a busy machine; a run that takes it hangs.
constexpr auto kLimit = 60s;

inline std::string ProductName()
{
    Brio::GameApp app;
    return app.GetProductName();
}

inline std::string UserFolder(const std::string& dataHome)
{
    Brio::GameApp app;
    return dataHome + "/" + app.GetCompanyName() + "/" + app.GetProductName();
}

// The game on the headless drivers, its per-user data under dataHome.
inline BrioTest::ChildProcess::Options GameOptions(const std::string& dataHome, const char* videoDriver = "dummy")
{
    BrioTest::ChildProcess::Options options;
    options.env = {{"XDG_DATA_HOME", dataHome},
                   {"SDL_VIDEODRIVER", std::string(videoDriver)},
                   {"SDL_AUDIODRIVER", std::string("dummy")}};
    return options;
}

// Waits until a game listens for later starts in this per-user folder, as a second start
// would reach it (it then raises its window).
inline bool WaitForInstance(const std::string& userFolder)
{
    platform::SingleInstance probe(userFolder, "Notify" + ProductName());
    return BrioTest::WaitUntil([&probe] { return probe.NotifyRunning(0); }, kLimit);
}

// The game executable under <folder>/bin, to start it beside data of the test's own.
inline std::string PlaceGame(const BrioTest::TempFolder& folder)
{
    namespace fs = std::filesystem;
    const fs::path target = folder.Path("bin/brio_game");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::create_hard_link(BRIO_GAME_EXE, target, ec);
    if (ec)
        fs::copy_file(BRIO_GAME_EXE, target, ec);
    return ec ? std::string() : target.string();
}

// The game under <folder>/bin on the built data, but with one atlas of the start-up so large
// (thousands of images without ids, under paths no resource list knows: each is looked up among
// all the images by its path and defined anew) that reading it takes many seconds. Returns the
// executable, or "" when it could not be placed.
inline std::string PlaceGameWithALongStartUp(const BrioTest::TempFolder& folder)
{
    constexpr int kImages = 100000;
    std::vector<Brio::PakWriterEntry> entries;
    if (!BrioTest::ReadPak((std::filesystem::path(BRIO_GAME_EXE).parent_path() / "Game.pak").string(), entries))
        return std::string();
    std::string padding = "<Atlas width=\"256\" height=\"256\">";
    for (int i = 0; i < kImages; ++i)
        padding += "<Image path=\"images/padding/" + std::to_string(i) + ".png\" X=\"0\" Y=\"0\"></Image>\n";
    padding += "</Atlas>";
    int replaced = 0;
    for (Brio::PakWriterEntry& entry : entries) {
        if (entry.name != "properties\\atlases\\TitleScreen_atlas.xml")
            continue;
        const std::size_t end = entry.data.find("</AtlasSet>");
        if (end == std::string::npos)
            return std::string();
        entry.data.insert(end, padding);
        ++replaced;
    }
    const std::string exe = PlaceGame(folder);
    if (replaced != 1 || exe.empty())
        return std::string();
    BrioTest::WritePak(folder, "bin/Game.pak", entries);
    return exe;
}

} // namespace GameProcess
