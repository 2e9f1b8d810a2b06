// The game executable and its display: no display to start on, a message box ended by a
// termination request, the display going away under the running game.
#include "GameProcess.h"
#include "XServer.h"

#include "framework/profiles/ProfileManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using BrioTest::ChildProcess;
using BrioTest::TempFolder;
using testing::HasSubstr;
using namespace std::chrono_literals;

using namespace GameProcess;

namespace {

// The processes whose parent is the given one and whose name begins with the given one ("" for
// any).
std::vector<pid_t> ChildrenOf(pid_t parent, const std::string& name)
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");  // gone meanwhile: nothing read
        std::string stat;
        std::getline(in, stat);
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent &&
            stat.compare(open + 1, name.size(), name) == 0)
            children.push_back(static_cast<pid_t>(std::stol(pid)));
    }
    return children;
}

// The game on SDL's X11 driver on the given display; Mesa's drivers leave allocations behind,
// so the leak check is left to the runs on the dummy drivers.
ChildProcess::Options X11GameOptions(const std::string& dataHome, const std::string& display)
{
    ChildProcess::Options options = GameOptions(dataHome, "x11");
    options.env.emplace_back("DISPLAY", display);
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0");
    options.captureStderr = true;
    return options;
}

} // namespace

// With no display to reach (DISPLAY unset, or naming a display no server holds) and no video
// driver asked for, the start says so and ends with 1 at once, taking no lock: a later start
// with a display runs.
TEST(GameExecutable, AStartThatReachesNoDisplaySaysSoAndEndsWithOne)
{
    struct Case {
        const char* display;  // null: unset
        const char* said;
    };
    // A display number no server holds.
    int free = 599;
    while (free > 0 && (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(free)) ||
                        std::filesystem::exists("/tmp/.X" + std::to_string(free) + "-lock")))
        --free;
    const std::string unheld = ":" + std::to_string(free);
    const std::string unheldSaid = "the display " + unheld + " cannot be reached";
    const Case cases[] = {
        {nullptr, "there is no display to show the game on (DISPLAY is not set)"},
        {unheld.c_str(), unheldSaid.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "DISPLAY unset");
        TempFolder data;
        ChildProcess::Options options = GameOptions(data.Path());
        options.env = {{"XDG_DATA_HOME", data.Path()},
                       {"SDL_VIDEODRIVER", std::nullopt},
                       {"SDL_AUDIODRIVER", std::string("dummy")},
                       {"WAYLAND_DISPLAY", std::nullopt},
                       {"DISPLAY", c.display ? std::optional<std::string>(c.display) : std::nullopt}};
        options.captureStderr = true;
        ChildProcess game(BRIO_GAME_EXE, options);
        EXPECT_EQ(game.WaitForExit(kLimit), 1) << "ends, not running on without a window";
        EXPECT_THAT(game.Stderr(), HasSubstr(std::string("fatal: cannot start the video system: ") + c.said));
        platform::SingleInstance probe(UserFolder(data.Path()), "Notify" + ProductName());
        EXPECT_EQ(probe.Acquire(), platform::SingleInstance::Claim::First) << "no lock is left taken";
    }
}

// A start refused with a message box (the game data is missing) on a display, then a
// termination request while the box waits for its answer: the game ends, with the message
// on standard error, and the box goes with it.
TEST(GameExecutable, ATerminationRequestEndsARefusedStartWhoseMessageBoxIsOpen)
{
    if (!XServer::Available())
        GTEST_SKIP() << "needs Xvfb";
    XServer server(kLimit);
    ASSERT_FALSE(server.Display().empty()) << "the X server did not start";

    TempFolder folder;
    const std::string exe = PlaceGame(folder);
    ASSERT_FALSE(exe.empty());
    ChildProcess game(exe, X11GameOptions(folder.Path("home"), server.Display()));
    // The box is drawn by a process of the game's own.
    pid_t pid = 0;
    std::vector<pid_t> box;
    ASSERT_TRUE(BrioTest::WaitUntil(
        [&] {
            const std::vector<pid_t> games = ChildrenOf(::getpid(), "brio_game");
            pid = games.empty() ? 0 : games.front();
            box = pid ? ChildrenOf(pid, "") : std::vector<pid_t>();
            return !box.empty() || !game.Running();
        },
        kLimit));
    ASSERT_FALSE(box.empty()) << "no message box was shown; the game said:\n" << game.Stderr();

    // The request may come at any moment of the box's life, even before it shows its window.
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(kLimit), 1) << "ends, not waiting for an answer nobody gives";
    EXPECT_THAT(game.Stderr(), HasSubstr("The game data is missing: \"Game.pak\" is not in "));
    // The game waited for its box's process: none is left, not even unreaped.
    for (const pid_t child : box)
        EXPECT_NE(::kill(child, 0), 0) << "the box's process " << child << " is gone";
}

namespace {

// Where the game is when its display goes.
enum class Moment { StartUp, Loading, Menu, Location, LeaveQuestion };

const char* Name(Moment moment)
{
    switch (moment) {
    case Moment::StartUp: return "start-up";
    case Moment::Loading: return "loading";
    case Moment::Menu: return "menu";
    case Moment::Location: return "location";
    case Moment::LeaveQuestion: return "leave question";
    }
    return "?";
}

struct LossRun {
    const char* renderer;
    Moment moment;
    std::chrono::milliseconds delay;  // from the last step towards the moment to the loss
    int serverSignal;
    bool terminate;  // a termination request follows the loss at once
};

// The player's files in the per-user folder that changed at or after the moment.
std::vector<std::string> ChangedSince(const std::string& folder, std::filesystem::file_time_type since)
{
    std::vector<std::string> changed;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".lock")
            continue;
        if (entry.last_write_time(ec) >= since)
            changed.push_back(entry.path().filename().string());
    }
    return changed;
}

// Whether the game's settings say a game runs: it reads and marks them once its window's device
// stands.
bool DeviceStands(const std::string& folder)
{
    std::ifstream in(folder + "/globalcfg.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string running = "<second>1</second>";
    const std::size_t key = text.find("<first>InProgress</first>");
    const std::size_t value = key == std::string::npos ? key : text.find("<second>", key);
    return value != std::string::npos && text.compare(value, running.size(), running) == 0;
}

// The settings were written after the loss (the file clock may lag a tick behind), at once:
// not when a driver going on over the dead connection gives the game back, or a long reading
// ends, seconds later. They keep the window's.
void ExpectSettingsWrittenAtOnce(const std::string& folder, std::filesystem::file_time_type loss,
                                 std::filesystem::file_time_type serverGone)
{
    EXPECT_THAT(ChangedSince(folder, loss - 20ms), testing::Contains("globalcfg.xml"));
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(folder + "/globalcfg.xml", ec);
    EXPECT_LT(written, serverGone + 3s) << "the settings are written soon after the connection has gone";
    Brio::ProfileManager settings(folder + "/");
    int value = 0;
    EXPECT_EQ(settings.GetInt("ScreenMode", value, 999), 1) << "full-screen: the window fills the screen";
    EXPECT_EQ(settings.GetInt("PreferredX", value, 999), -1);
    EXPECT_EQ(settings.GetInt("PreferredY", value, 999), -1);
}

// Waits until the server and the game have both ended; gives the moment the server was last
// seen running (the connection is gone once it has ended, and it may end after the game).
std::filesystem::file_time_type WaitForBothToEnd(XServer& server, ChildProcess& game)
{
    auto serverGone = std::filesystem::file_time_type::clock::now();
    BrioTest::WaitUntil(
        [&] {
            if (server.Running())
                serverGone = std::filesystem::file_time_type::clock::now();
            return !server.Running() && !game.Running();
        },
        kLimit);
    return serverGone;
}

void RunXdotool(const std::string& display, const std::vector<std::string>& args)
{
    ChildProcess::Options options;
    options.args = args;
    options.env = {{"DISPLAY", display}};
    ChildProcess tool("/usr/bin/xdotool", options);
    tool.WaitForExit(kLimit);
}

// One run: the game started on a server of its own, taken where the moment asks, then the
// server ends under it.
void PlayLossRun(const LossRun& run, std::map<std::string, int>& faults, std::mutex& lock)
{
    SCOPED_TRACE(std::string(run.renderer) + " renderer, " + Name(run.moment) + ", the server ended by " +
                 strsignal(run.serverSignal) + " " + std::to_string(run.delay.count()) + " ms after the last step" +
                 (run.terminate ? ", then a termination request" : ""));
    XServer server(kLimit);
    ASSERT_FALSE(server.Display().empty()) << "the X server did not start";
    const std::string display = server.Display();

    TempFolder data;
    const std::string folder = UserFolder(data.Path());
    const bool inLocation = run.moment == Moment::Location || run.moment == Moment::LeaveQuestion;
    if (inLocation) {
        // A player whose game goes on in a location: the menu's Play enters it.
        ChildProcess::Options seedOptions;
        seedOptions.args = {"--folder", folder, "--bool", "CutsceneA_completed=1", "TLocationA"};
        ChildProcess seed(BRIO_MAKEPROFILE_EXE, seedOptions);
        ASSERT_EQ(seed.WaitForExit(kLimit), 0);
    }
    ChildProcess::Options options = X11GameOptions(data.Path(), display);
    if (std::string(run.renderer) == "software")
        options.env.emplace_back("SDL_RENDER_DRIVER", "software");
    ChildProcess game(BRIO_GAME_EXE, options);
    ASSERT_TRUE(WaitForInstance(folder)) << "the game never listened for later starts; it "
                                         << (game.Running() ? "runs" : "ended") << " and said:\n"
                                         << game.Stderr();
    // The start-up's losses come from the lock on; the others once the window's device
    // stands, however long a loaded machine takes to make it.
    if (run.moment != Moment::StartUp) {
        ASSERT_TRUE(BrioTest::WaitUntil([&] { return DeviceStands(folder) || !game.Running(); }, kLimit));
    }
    // The menu's buttons, on the 1024 x 768 screen the game fills.
    const std::vector<std::string> play = {"mousemove", "520", "270", "click", "1"};
    switch (run.moment) {
    case Moment::StartUp:
    case Moment::Loading:
        break;
    case Moment::Menu:
        std::this_thread::sleep_for(4s);
        break;
    case Moment::Location:
    case Moment::LeaveQuestion:
        // Play once the menu shows; tries after it are clicks into the location.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(3s);
            RunXdotool(display, play);
        }
        if (run.moment == Moment::LeaveQuestion) {
            std::this_thread::sleep_for(2s);
            RunXdotool(display, {"key", "alt+F4"});
        }
        break;
    }
    std::this_thread::sleep_for(run.delay);

    const auto lossFileTime = std::filesystem::file_time_type::clock::now();
    server.Signal(run.serverSignal);
    if (run.terminate)
        game.Signal(SIGTERM);
    const auto serverGone = WaitForBothToEnd(server, game);
    const int code = game.WaitForExit(1s);
    server.WaitForEnd();
    ASSERT_NE(code, -1) << "ends, neither spinning nor hanging";
    // A fault ends the game by its signal, or with 128 + the signal through its fault handler.
    if (code >= 128) {
        const std::lock_guard<std::mutex> guard(lock);
        ++faults[run.renderer];
    }
    const std::string said = game.Stderr();
    EXPECT_LT(code, 128) << "ended by a signal; it said:\n" << said;
    const bool lost = said.find("the connection to the display " + display + " was lost") != std::string::npos;
    const bool beforeWindow = lost && said.find("was lost before the game's window was ready") != std::string::npos;
    // A termination request may end the game in order before it meets the loss.
    EXPECT_TRUE(lost || (run.terminate && code == 0)) << said;
    if (code == 1) {
        // Only a loss before the window's device stands ends with 1; nothing of the player's
        // has been written then.
        EXPECT_TRUE(beforeWindow) << said;
        EXPECT_THAT(ChangedSince(folder, lossFileTime), testing::IsEmpty());
        return;
    }
    EXPECT_EQ(code, 0) << said;
    EXPECT_FALSE(beforeWindow) << said;
    ExpectSettingsWrittenAtOnce(folder, lossFileTime, serverGone);
}

} // namespace

// The X server goes away under the running game (its session ended) at moments from the
// start-up through the loading, the menu and a location to its leave question, on SDL's OpenGL
// renderer and on the software device, with every core busy: the game ends by itself, with the
// loss's message and never by a signal, and the settings written after the loss keep the
// window's; a termination request meanwhile changes nothing. A fault that comes one time in ten
// on a renderer shows within its runs.
TEST(GameExecutable, EndsInOrderWhenItsDisplayHasGone)
{
    if (!XServer::Available())
        GTEST_SKIP() << "needs Xvfb";
    const bool canClick = ::access("/usr/bin/xdotool", X_OK) == 0;
    // SDL's own choice on X11 is its OpenGL renderer; asking for its software renderer gives the
    // software device. The server ends in order or is killed (the connections drop at once).
    struct Spread {
        Moment moment;
        std::chrono::milliseconds first, step;
    };
    const Spread spreads[] = {
        {Moment::StartUp, 0ms, 100ms}, {Moment::Loading, 0ms, 500ms}, {Moment::Menu, 0ms, 700ms},
        {Moment::Location, 0ms, 900ms}, {Moment::LeaveQuestion, 0ms, 400ms},
    };
    std::vector<LossRun> runs;
    int n = 0;
    for (const auto& [renderer, perMoment] : {std::pair<const char*, int>{"opengl", 5}, {"software", 3}})
        for (const Spread& s : spreads) {
            if (!canClick && (s.moment == Moment::Location || s.moment == Moment::LeaveQuestion))
                continue;
            for (int i = 0; i < perMoment; ++i, ++n)
                runs.push_back({renderer, s.moment, s.first + s.step * i, n % 2 ? SIGKILL : SIGTERM, n % 3 == 2});
        }
    if (!canClick)
        std::printf("xdotool is missing: the runs in a location are left out\n");

    const BusyCores load;
    std::map<std::string, int> faults;
    std::map<std::string, int> runsOf;
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    // Runs side by side, as many as there are cores, each on a server of its own.
    std::vector<std::thread> players;
    for (unsigned slot = 0; slot < std::max(2u, UsableCores()); ++slot)
        players.emplace_back([&] {
            for (std::size_t i = next++; i < runs.size(); i = next++)
                PlayLossRun(runs[i], faults, lock);
        });
    for (std::thread& t : players)
        t.join();
    for (const LossRun& run : runs)
        ++runsOf[run.renderer];
    for (const auto& [renderer, count] : runsOf)
        EXPECT_EQ(faults[renderer], 0) << renderer << ": " << faults[renderer] << " of " << count
                                       << " runs ended by a fault";
}

// The X server goes away while the start-up reads an atlas so large that reading it takes many
// seconds, on the main thread and crossing no driver call: the reading stops for the loss, the
// settings are written at once and the game ends in order, not after the reading nor by the
// deadline that ends a game whose files cannot be written.
TEST(GameExecutable, ADisplayLostDuringALongStartUpReadingEndsTheGameInOrderAtOnce)
{
    if (!XServer::Available())
        GTEST_SKIP() << "needs Xvfb";
    XServer server(kLimit);
    ASSERT_FALSE(server.Display().empty()) << "the X server did not start";
    TempFolder data;
    const std::string exe = PlaceGameWithALongStartUp(data);
    ASSERT_FALSE(exe.empty());
    const std::string folder = UserFolder(data.Path("home"));
    ChildProcess game(exe, X11GameOptions(data.Path("home"), server.Display()));
    // Marked as it starts reading its resource lists and atlases.
    ASSERT_TRUE(BrioTest::WaitUntil([&] { return DeviceStands(folder) || !game.Running(); }, kLimit));
    ASSERT_TRUE(game.Running()) << game.Stderr();

    const auto loss = std::filesystem::file_time_type::clock::now();
    server.Signal(SIGKILL);
    const auto serverGone = WaitForBothToEnd(server, game);
    const int code = game.WaitForExit(1s);
    server.WaitForEnd();
    const std::string said = game.Stderr();
    EXPECT_EQ(code, 0) << said;
    EXPECT_THAT(said, HasSubstr("the connection to the display " + server.Display() + " was lost\n"));
    EXPECT_THAT(said, testing::Not(HasSubstr("could not be written in time")));
    ExpectSettingsWrittenAtOnce(folder, loss, serverGone);
}
