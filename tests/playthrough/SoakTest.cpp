// Random play, as players leave the planned paths: clicks on whatever takes a click and on random
// points, drags, keys, the HUD, the window's close button answered either way, a quit and a fresh
// start on the same per-user folder, "Play" to continue; with a lean towards what moves the game
// on (the open hint's action, a minigame's own solver, a skip) so that it gets somewhere. Random
// stretches take turns with stretches that only move on: "Play", the end of a cutscene, what
// covers the scene closed, a tutorial clicked through, the action of the hint the game would show
// (or, where it shows only a passage, a use a rule counts done tried again), a minigame's solver
// (the memory board's gems put back as a player who remembers them does), the HUD's countdown
// waited out and its skip.
//
// It fails on a program that ends with an error, a pass of the main loop (update and draw)
// taking more than BRIO_SOAK_MAX_PASS seconds of processor time (1 by default, 3 under the
// sanitizers) from the main menu on (the start-up's loading passes are only noted), a screen where
// nothing changes for 60 game seconds and 30 inputs whatever is done, a save written at a random
// moment (now and then a location is saved and read back in place) that does not read back or
// holds a callback without a registered name, and on live heap that grows from one visit of a
// screen (over the same screen beneath it) to the next beyond the allowance below; an input (its frames and
// waits) still running after BRIO_SOAK_MAX_INPUT seconds of wall-clock time (120 by default) ends
// the process with the seed and the actions before it. It runs for
// BRIO_SOAK_SECONDS of wall-clock time (60 by default) on the seed BRIO_SOAK_SEED (a new one each
// run when unset); the seed is printed, and a failure prints it with the last inputs: the same
// seed replays the same inputs, each printed as it is made with BRIO_SOAK_TRACE=1.

#include "support/HeapUse.h"
#include "support/TempFolder.h"
#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"
#include "support/game/StateDump.h"

#include "framework/scene/ActiveObject.h"
#include "framework/scene/BaseObject.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/functioninfo/FunctionByName.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/MinigameSolution.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hints/HintRules.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/c/TMemoBoard.h"
#include "game/locations/common/LocationFrame.h"
#include "game/screens/ChooseProfileWidget.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/SettingsDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using BrioTest::Aim;
using BrioTest::PlayDriver;
using BrioTest::PlayFailure;

namespace {

namespace keys = platform::keys;

constexpr double kStuckSeconds = 60.0;
constexpr int kStuckInputs = 30;
// A screen's live heap at a later visit (over the same screen) may exceed its first by this much.
constexpr std::size_t kHeapAllowance = 24u << 20;
// Random play and play that only moves on take turns, in stretches of these many inputs and up
// to twice as many.
constexpr int kRandomTurns = 25;
constexpr int kAdvanceTurns = 40;
// Game seconds a cutscene may run and a minigame's solver may take while moving on.
constexpr float kCutsceneSeconds = 180.0f;
constexpr float kSolveSeconds = 60.0f;
// Inputs in a row that wait for an overlay, a major hint or the HUD's change before one of the
// screen's buttons or Escape is tried instead.
constexpr int kMostWaits = 10;
// Game seconds of the HUD's countdown to a minigame's skip waited in one input.
constexpr float kCountdownSeconds = 10.0f;
// Times one input asks a minigame's solver for its moves: moves the board refuses (a close-up
// holds the mouse) are not played over and over.
constexpr int kSolverRounds = 3;
// Times a rule is followed with nothing changed (Progress) before the next rule is followed instead.
constexpr int kFutileFollows = 3;
// Game seconds after which such a rule is followed again (what it waits for may have come).
constexpr double kFutileSeconds = 30.0;
// The sanitizers make a pass of the main loop five to nine times slower than in the build a
// player runs (the whole game's scripted run: longest pass 41 ms in Release, 362 ms under them),
// and a loaded machine swings their processor time widely: under them the limit is three times
// the player's second.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kPassLimit = 3.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kPassLimit = 3.0;
#else
constexpr double kPassLimit = 1.0;
#endif
#else
constexpr double kPassLimit = 1.0;
#endif
// Processor seconds of a pass of the main loop that print it as it comes.
constexpr double kNotedPassSeconds = 0.5;
// Wall-clock seconds between the lines that show how far a run has come.
constexpr double kProgressLineSeconds = 300.0;

struct Settings {
    unsigned seed = 0;
    double seconds = 60.0;
    double longestPass = kPassLimit;
    // Wall-clock seconds one input may take, its frames and waits included.
    double longestInput = 120.0;
    // Every action printed as the driver logs it (BRIO_SOAK_TRACE=1), for a replay.
    bool trace = false;
    // The state of the location on top printed with each progress line (BRIO_SOAK_DUMP=1).
    bool dump = false;
};

double NumberFromEnvironment(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end && *end == '\0' && value >= 0.0 ? value : fallback;
}

Settings ReadSettings()
{
    Settings settings;
    const char* seed = std::getenv("BRIO_SOAK_SEED");
    settings.seed = seed && *seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : std::random_device()();
    settings.seconds = NumberFromEnvironment("BRIO_SOAK_SECONDS", settings.seconds);
    settings.longestPass = NumberFromEnvironment("BRIO_SOAK_MAX_PASS", settings.longestPass);
    settings.longestInput = NumberFromEnvironment("BRIO_SOAK_MAX_INPUT", settings.longestInput);
    settings.trace = NumberFromEnvironment("BRIO_SOAK_TRACE", 0.0) != 0.0;
    settings.dump = NumberFromEnvironment("BRIO_SOAK_DUMP", 0.0) != 0.0;
    return settings;
}

// Ends the process when one input runs longer than its limit: a frame that never ends or a wait
// that never does, which no check after the input would see. It prints the seed, the input and
// the actions before it first.
class Watchdog {
public:
    Watchdog(unsigned seed, double limit) : mSeed(seed), mLimit(limit), mThread([this] { Watch(); }) {}
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mStopped = true;
        }
        mWake.notify_one();
        mThread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // An input starts: what it is, and what the run did before it.
    void Begin(std::string input, std::string before)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mInput = std::move(input);
        mBefore = std::move(before);
        mSince = std::chrono::steady_clock::now();
        mBusy = true;
    }
    void End()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mBusy = false;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mStopped) {
            mWake.wait_for(lock, std::chrono::seconds(1));
            if (!mBusy || mStopped)
                continue;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - mSince).count();
            if (seconds <= mLimit)
                continue;
            std::fprintf(stderr,
                         "soak seed %u: %s has run for %.0f s of wall-clock time (limit %.0f s)\n"
                         "the actions before it:\n%s"
                         "replay: BRIO_SOAK_SEED=%u BRIO_SOAK_TRACE=1\n",
                         mSeed, mInput.c_str(), seconds, mLimit, mBefore.c_str(), mSeed);
            std::fflush(stderr);
            std::fflush(stdout);
            std::abort();
        }
    }

    const unsigned mSeed;
    const double mLimit;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStopped = false;
    bool mBusy = false;
    std::chrono::steady_clock::time_point mSince;
    std::string mInput;
    std::string mBefore;
    // Started last, once the members it reads are made.
    std::thread mThread;
};

// A minigame's solver asked a bounded number of times; then it has no moves left.
class BoundedSolution : public Brio::IMinigameSolution {
public:
    BoundedSolution(const Brio::IMinigameSolution& solver, int rounds) : mSolver(solver), mRounds(rounds) {}
    std::vector<Brio::sMinigameMove> GetSolution() const override
    {
        if (mRounds <= 0)
            return {};
        --mRounds;
        return mSolver.GetSolution();
    }
    bool IsReadyForMove() const override { return mSolver.IsReadyForMove(); }

private:
    const Brio::IMinigameSolution& mSolver;
    mutable int mRounds;
};

// A location's visits: the live heap when it was built and the most seen while it was on top.
struct Visit {
    std::size_t built = 0;
    std::size_t peak = 0;
};

class Soak {
public:
    Soak(const Settings& settings, std::string home)
        : mSettings(settings), mPick(settings.seed), mHome(std::move(home)), mWatchdog(settings.seed, settings.longestInput)
    {
    }

    void Run()
    {
        mStart = std::chrono::steady_clock::now();
        mWatchdog.Begin("the start", "");
        StartGame();
        double nextLine = kProgressLineSeconds;
        while (Elapsed() < mSettings.seconds && !::testing::Test::HasFailure()) {
            // Act begins the watchdog's count of the input.
            Act();
            Observe();
            mWatchdog.End();
            if (Elapsed() >= nextLine) {
                nextLine += kProgressLineSeconds;
                std::printf("soak %.0f s: %d inputs, %d starts, on %s\n", Elapsed(), mInputs, mStarts,
                            mLastLook.substr(0, mLastLook.rfind(" > ")).c_str());
                const auto* location =
                    mGame->IsRunning() ? dynamic_cast<const Brio::TakeUseGamesBase*>(mGame->TopScreen()) : nullptr;
                if (mSettings.dump && location)
                    std::printf("%s", BrioTest::DumpLocationState(*location, "").c_str());
                std::fflush(stdout);
            }
        }
    }

    std::string Report() const
    {
        std::ostringstream out;
        out << "soak seed " << mSettings.seed << ": " << mInputs << " inputs (" << mMisses << " not offered), "
            << mStarts << " starts, " << mSaves << " saves read back, "
            << mGameSeconds + (mGame ? mGame->GetGameSeconds() : 0.0) << " game seconds; screens reached:";
        for (const auto& [name, count] : mScreensSeen)
            out << " " << name << " (" << count << ")";
        out << "\nlongest pass " << mLongestPass * 1e3 << " ms on " << mLongestPassScreens << "; of the start-ups "
            << mLongestStartPass * 1e3 << " ms on " << mLongestStartPassScreens;
        out << "\nlive heap per screen over the screen beneath (first visit built/peak; tenth or last):";
        for (const auto& [name, visits] : mVisits) {
            const Visit& first = visits.front();
            const Visit& later = visits[std::min<std::size_t>(visits.size() - 1, 9)];
            out << "\n  " << name << ": " << visits.size() << " visits, " << first.built / 1024 << "/"
                << first.peak / 1024 << " KiB; visit " << std::min<std::size_t>(visits.size(), 10) << " "
                << later.built / 1024 << "/" << later.peak / 1024 << " KiB";
        }
        return out.str();
    }

private:
    // Wall-clock seconds since the start of the run.
    double Elapsed() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
    }

    void StartGame()
    {
        if (mGame)
            mGameSeconds += mGame->GetGameSeconds();
        mGame.reset();
        mLocation = nullptr;
        BrioTest::PlayOptions options;
        options.seed = mPick();
        options.dataHome = mHome;
        mGame = std::make_unique<PlayDriver>(options);
        mGame->Start();
        mGame->FastForwardToScreen("TMenuScreen");
        // The start-up (splash, loading screen, intro) loads the game's resources behind its
        // loading screen: its passes are noted, and held to the limit from the main menu on.
        if (mGame->GetLongestPassSeconds() > mLongestStartPass) {
            mLongestStartPass = mGame->GetLongestPassSeconds();
            mLongestStartPassScreens = mGame->GetLongestPassScreens();
        }
        mGame->ResetLongestPass();
        ++mStarts;
        mLongestPassHere = 0.0;
        mLastChange = mGame->GetGameSeconds();
        mInputsSinceChange = 0;
        mLastLook.clear();
        mTraced = 0;
    }

    int Roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(mPick); }
    float Between(float low, float high) { return std::uniform_real_distribution<float>(low, high)(mPick); }
    Aim RandomPoint() { return Aim::At(Between(0.0f, 1024.0f), Between(0.0f, 768.0f)); }

    Aim RandomButtonOrPoint()
    {
        const std::vector<Aim> buttons = mGame->ClickableButtons();
        if (buttons.empty() || Roll(4) == 0)
            return RandomPoint();
        return buttons[static_cast<std::size_t>(Roll(static_cast<int>(buttons.size())))];
    }

    // One input; a name or place the game does not offer right now is a miss, not a fault.
    void Act()
    {
        ++mInputs;
        if (--mTurnsLeft <= 0) {
            mAdvancing = !mAdvancing;
            mTurnsLeft = mAdvancing ? kAdvanceTurns + Roll(kAdvanceTurns) : kRandomTurns + Roll(kRandomTurns);
        }
        std::string screens;
        for (const std::string& name : mGame->ScreenNames())
            screens += (screens.empty() ? "" : " > ") + name;
        mWatchdog.Begin("input " + std::to_string(mInputs) + (mAdvancing ? " (moving on)" : " (random)") + " on " +
                            screens,
                        mGame->LastActions(30));
        try {
            if (mAdvancing)
                Advance();
            else
                RandomInput();
        } catch (const PlayFailure&) {
            // Not offered now (or the program ended on the way, checked below).
            ++mMisses;
        }
        if (mGame->HasEnded()) {
            // A quit the player asked for ends with status 0; anything else is a fault.
            ASSERT_EQ(mGame->GetExitStatus(), 0) << "the game ended with an error\n" << mGame->LastActions(30);
            StartGame();
        }
    }

    void RandomInput()
    {
        PlayDriver& game = *mGame;
        const int roll = Roll(100);
        if (roll < 30)
            game.Click(RandomButtonOrPoint());
        else if (roll < 55)
            MoveOn();
        else if (roll < 62)
            game.Drag(RandomButtonOrPoint(), RandomButtonOrPoint());
        else if (roll < 66)
            game.RightClick(RandomPoint());
        else if (roll < 72)
            PressRandomKey();
        else if (roll < 74)
            game.Wheel(RandomPoint(), Roll(7) - 3);
        else if (roll < 76)
            game.Hover(RandomButtonOrPoint());
        else if (roll < 77 && Roll(2) == 0)
            CloseTheWindow();
        else if (roll < 77)
            StartGame();
        else if (roll < 80)
            SaveAndReload();
        else
            game.FastForward(Between(0.1f, 3.0f));
    }

    // The location on top saved as the game saves it, at whatever moment this is, and read back
    // in place, as a player who leaves and comes back would find it. The memory board keeps its
    // progress in the profile and writes no location save.
    void SaveAndReload()
    {
        auto* location = dynamic_cast<Brio::LocationFrame*>(mGame->TopScreen());
        if (!location || dynamic_cast<Brio::TMemoBoard*>(location) || !location->IsSceneReady() ||
            location->IsLoadPending() || location->IsSavePending())
            return;
        const std::size_t unnamed = Brio::GetUnmatchedCallbackCount();
        ASSERT_TRUE(location->SaveLocationState())
            << location->GetClassName() << " saved at a random moment\n" << mGame->LastActions(30);
        ASSERT_EQ(Brio::GetUnmatchedCallbackCount(), unnamed)
            << "a save of " << location->GetClassName() << " wrote a callback without a registered name (\""
            << "no function info\")\n" << mGame->LastActions(30);
        ASSERT_TRUE(location->LoadLocationState())
            << location->GetClassName() << " read back its save\n" << mGame->LastActions(30);
        ++mSaves;
        mGame->Step();
    }

    void PressRandomKey()
    {
        static const int kKeys[] = {keys::Escape, keys::Enter, keys::Space, keys::Backspace, keys::Tab,
                                    keys::Left,   keys::Right, keys::Up,    keys::Down,      keys::F1,
                                    keys::A,      keys::A + 4, keys::Digit0 + 1, keys::Delete};
        const int key = kKeys[Roll(static_cast<int>(std::size(kKeys)))];
        if (Roll(5) == 0)
            mGame->TypeText(std::string(1, static_cast<char>('a' + Roll(26))));
        else
            mGame->PressKey(key, Roll(10) == 0, Roll(20) == 0);
    }

    // The close button; the question it may bring is answered by the next inputs, or now.
    void CloseTheWindow()
    {
        mGame->CloseWindow();
        mGame->Run(0.5f);
        if (!mGame->HasEnded() && Roll(2) == 0)
            mGame->Click(Roll(2) == 0 ? "_root.YESNO.YES_CLIP.YesBtn" : "_root.YESNO.NO_CLIP.NoBtn");
    }

    // What moves the game on from the screen on top, now and then.
    void MoveOn()
    {
        PlayDriver& game = *mGame;
        Brio::Widget* top = game.TopScreen();
        if (auto* menu = dynamic_cast<Brio::TMenuScreen*>(top)) {
            if (menu->IsCreateFrameOpen()) {
                game.TypeText("Soak");
                game.PressKey(keys::Enter);
            } else {
                game.Click("_root.Menu.button1");
                game.FastForward(2.0f);
            }
            return;
        }
        if (dynamic_cast<Brio::Cutscene*>(top)) {
            game.FastForward(Between(1.0f, 20.0f));
            if (Roll(3) == 0)
                game.PressKey(keys::Escape);
            return;
        }
        if (auto* solver = dynamic_cast<Brio::IMinigameSolution*>(top); solver && Roll(3) != 0) {
            game.SolveMinigame(BoundedSolution(*solver, kSolverRounds), 20.0f);
            return;
        }
        if (auto* location = dynamic_cast<Brio::TakeUseGamesBase*>(top); location && location->IsSceneReady()) {
            if (Roll(3) != 0 && FollowOpenHint(*location))
                return;
            if (Roll(2) == 0)
                game.Click("_root.Hint");
            else
                ClickAnyButton();
            return;
        }
        // Another screen: its skip when the HUD offers one, else one of its buttons.
        if (dynamic_cast<Brio::GamesBase*>(top) && Roll(2) == 0) {
            game.SkipMinigame(0.5f);
            return;
        }
        ClickAnyButton();
    }

    // One input of a stretch that only moves the game on: "Play", a cutscene to its end, what
    // covers the screen closed, the action of the hint the game would show, a minigame's solver,
    // else its skip once the HUD offers it.
    void Advance()
    {
        PlayDriver& game = *mGame;
        Brio::Widget* top = game.TopScreen();
        if (auto* menu = dynamic_cast<Brio::TMenuScreen*>(top)) {
            AdvanceInMenu(*menu);
            return;
        }
        if (dynamic_cast<Brio::Cutscene*>(top)) {
            game.FastForwardUntil([&game, top] { return game.TopScreen() != top; }, "the cutscene's end",
                                  kCutsceneSeconds);
            return;
        }
        auto* screen = dynamic_cast<Brio::GamesBase*>(top);
        if (!screen) {
            // A screen of its own (the trophy room, the credits): Escape, else one of its buttons.
            if (Roll(2) == 0)
                game.PressKey(keys::Escape);
            else
                ClickAnyButton();
            return;
        }
        if (!screen->IsSceneReady()) {
            // A screen that never calls its scene ready (the trophy room) is not waited for ever.
            if (++mWaits <= kMostWaits) {
                game.FastForward(1.0f);
                return;
            }
            mWaits = 0;
            if (Roll(2) == 0)
                game.PressKey(keys::Escape);
            else
                ClickAnyButton();
            return;
        }
        if (Uncover(*screen))
            return;
        auto* solver = dynamic_cast<Brio::IMinigameSolution*>(top);
        auto* board = dynamic_cast<Brio::TMemoBoard*>(top);
        if (board && !board->IsInMinigame())
            board = nullptr;
        if (TutorialStep(*screen, solver != nullptr || board != nullptr))
            return;
        // The memory board has no solver: its accept button drops the board, then the gems are
        // put back as a player who remembers them does.
        if (board && board->IsPlayActive()) {
            PutGemBack(*board);
            return;
        }
        const Brio::ActiveObject* accept = board ? board->GetAcceptButton().get() : nullptr;
        if (accept && accept->IsActive() && accept->IsVisible()) {
            game.Click("AcceptButton");
            game.FastForward(2.0f);
            return;
        }
        if (solver) {
            game.SolveMinigame(BoundedSolution(*solver, kSolverRounds), kSolveSeconds);
            return;
        }
        auto* location = dynamic_cast<Brio::TakeUseGamesBase*>(top);
        // A tutorial's text may wait for a click on what it names (often the HUD's) rather
        // than on what the hint points at.
        if (location && location->IsTutorialVisible() && Roll(3) == 0) {
            ClickAnyButton();
            return;
        }
        if (location && FollowOpenHint(*location))
            return;
        const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(screen->GetHud().get());
        if (hud && hud->IsEndButtonShown()) {
            game.SkipMinigame(1.0f);
            return;
        }
        // The HUD counts down to its skip (a minigame without a solver): waited out.
        if (hud && hud->IsCountdownRunning()) {
            game.FastForward(kCountdownSeconds);
            return;
        }
        // No hint points anywhere: a tutorial that waits for a click on what it shows, a
        // departure, an animation, a minigame's skip still to come. One of the scene's buttons
        // (not the HUD's, which lead away) now and then, else time.
        if (Roll(2) == 0)
            ClickAnyButton(true);
        else
            game.FastForward(2.0f);
    }

    void AdvanceInMenu(Brio::TMenuScreen& menu)
    {
        PlayDriver& game = *mGame;
        if (!menu.IsBuilt() || !menu.GetMenuScene()) {
            game.FastForward(1.0f);
            return;
        }
        if (menu.IsExitQuestionShown()) {
            game.Click("_root.YESNO.NO_CLIP.NoBtn");
            return;
        }
        if (menu.IsCreateFrameOpen()) {
            game.TypeText("Soak");
            game.PressKey(keys::Enter);
            return;
        }
        if (menu.GetOptions() && menu.GetOptions()->IsShown()) {
            game.Click(Brio::SettingsDialog::kCloseId);
            return;
        }
        // The list of players open: No to a delete question, else OK for the one chosen (by
        // place: the list's buttons share one id).
        if (const Brio::ChooseProfileWidget* chooser = menu.GetChooser()) {
            const Brio::ButtonEx* button = chooser->IsDeleteQuestionOpen() ? chooser->GetExitButton()
                                                                            : chooser->GetOkButton();
            if (button && button->IsVisible() && TryClick(Middle(*button)))
                return;
        }
        game.Click("_root.Menu.button1");
        game.FastForward(2.0f);
    }

    // A click on what the game offers now; false when it does not.
    bool TryClick(const Aim& aim)
    {
        try {
            mGame->Click(aim);
            return true;
        } catch (const PlayFailure&) {
            if (!mGame->IsRunning())
                throw;
            return false;
        }
    }

    // Closes what covers the scene (the HUD's menu, a trophy's notice) or waits out a major hint,
    // an overlay or the HUD's change; true when there was one.
    bool Uncover(Brio::GamesBase& screen)
    {
        PlayDriver& game = *mGame;
        const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(screen.GetHud().get());
        if (hud && hud->GetOptionsDialog() && hud->GetOptionsDialog()->IsShown() &&
            TryClick(Brio::SettingsDialog::kCloseId))
            return true;
        if (hud && (hud->IsMenuShown() || hud->IsHelpShown())) {
            // No to a question (which Escape leaves open), else Escape.
            if (!TryClick("_root.YESNO.NO_CLIP.NoBtn"))
                game.PressKey(keys::Escape);
            return true;
        }
        if (hud && hud->IsTrophyShown()) {
            game.Click(Aim::At(512.0f, 450.0f));
            game.FastForward(1.0f);
            return true;
        }
        if (screen.IsMajorHintActive() || screen.IsOverlayShown() || (hud && (hud->IsClosing() || hud->IsPanelChanging()))) {
            // An overlay that stays (one a click or Escape closes) is not waited for ever.
            if (++mWaits <= kMostWaits) {
                game.FastForward(1.0f);
                return true;
            }
            mWaits = 0;
            if (Roll(2) == 0)
                game.PressKey(keys::Escape);
            else
                ClickAnyButton();
            return true;
        }
        mWaits = 0;
        return false;
    }

    // A gem of the fallen memory board clicked up (the click takes whichever gem lies on top
    // there) and dropped on its own hole.
    void PutGemBack(const Brio::TMemoBoard& board)
    {
        PlayDriver& game = *mGame;
        const auto held = [&board] {
            for (int i = 0; i < board.GetGemCount(); ++i)
                if (board.GetDraggedGem() && board.GetDraggedGem() == board.GetGemBody(i))
                    return i;
            return -1;
        };
        if (held() < 0) {
            std::vector<int> off;
            for (int i = 0; i < board.GetGemCount(); ++i)
                if (!board.IsGemOnTarget(i))
                    off.push_back(i);
            if (off.empty()) {
                game.FastForward(1.0f);
                return;
            }
            game.Click(Aim(Brio::TMemoBoard::kFirstGemButton + off[static_cast<std::size_t>(Roll(static_cast<int>(off.size())))]));
            if (game.TopScreen() != &board)
                return;
        }
        if (const int gem = held(); gem >= 0) {
            const Brio::BrioVector2 target = board.GetTargetPoint(gem);
            game.Click(Aim::At(target.x + Between(-4.0f, 4.0f), target.y + Between(-4.0f, 4.0f)));
        }
    }

    // The middle of a widget, on its layer.
    static Aim Middle(const Brio::Widget& widget)
    {
        const Brio::Point at = widget.GetAbsPos();
        const float x = static_cast<float>(at.mX) + static_cast<float>(widget.mWidth) / 2.0f;
        const float y = static_cast<float>(at.mY) + static_cast<float>(widget.mHeight) / 2.0f;
        return BrioTest::OnGuiLayer(widget) ? Aim::AtGui(x, y) : Aim::At(x, y);
    }

    // The button a close-up is on (while it runs only the buttons allowed take the mouse): the
    // latest of the screen's own, else the latest with an id; null when no close-up runs.
    static const Brio::ButtonWidget* CloseUpButton(const Brio::WidgetManager& manager, const Brio::Widget& screen)
    {
        if (!manager.mExclusiveMouse)
            return nullptr;
        const Brio::ButtonWidget* own = nullptr;
        const Brio::ButtonWidget* other = nullptr;
        const std::function<void(const Brio::WidgetContainer&, bool)> collect = [&](const Brio::WidgetContainer& container,
                                                                                    bool within) {
            for (const Brio::Widget* child : container.GetChildren()) {
                const bool inside = within || child == &screen;
                const auto* button = dynamic_cast<const Brio::ButtonWidget*>(child);
                // Hidden ones too: the HUD's buttons are drawn by their clips, and a close-up on
                // one takes its click where it is drawn.
                if (button && button->mExclusiveAllowed && !button->IsDisabled()) {
                    if (inside)
                        own = button;
                    else if (button->GetId() != 0)
                        other = button;
                }
                collect(*child, inside);
            }
        };
        collect(manager, false);
        return own ? own : other;
    }

    // One click of a tutorial: on the button of a close-up (which holds back every other click),
    // or now and then in a minigame, anywhere for a text that waits for a click (a text that
    // does not leaves the solver's moves the other times); true when there was one.
    bool TutorialStep(const Brio::GamesBase& screen, bool texts)
    {
        PlayDriver& game = *mGame;
        const Brio::WidgetManager* manager = game.App().GetWidgetManager().get();
        if (const Brio::ButtonWidget* button = manager ? CloseUpButton(*manager, screen) : nullptr) {
            game.Click(Middle(*button));
            return true;
        }
        if (texts && (screen.IsTutorialVisible() || screen.IsMessageVisible()) && Roll(2) == 0) {
            game.Click(Aim::At(Between(100.0f, 924.0f), Between(100.0f, 600.0f)));
            game.FastForward(0.5f);
            return true;
        }
        return false;
    }

    // One of the buttons a click reaches now; of the scene's only (not on the GUI layer, as the
    // HUD's are) when told.
    void ClickAnyButton(bool sceneOnly = false)
    {
        std::vector<Aim> buttons = mGame->ClickableButtons();
        if (sceneOnly)
            buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                         [](const Aim& aim) { return aim.GetKind() == Aim::Kind::GuiPoint; }),
                          buttons.end());
        if (!buttons.empty())
            mGame->Click(buttons[static_cast<std::size_t>(Roll(static_cast<int>(buttons.size())))]);
        else
            mGame->FastForward(1.0f);
    }

    // The first active, visible object of that name the test accepts, as the hints find them.
    template <class Test>
    static Brio::BaseObject* FindShown(const std::string& name, const Test& accept)
    {
        for (Brio::BaseObjectHandle handle = Brio::BaseObject::FindByName(name); handle.IsValid();
             handle = Brio::BaseObject::FindNextByName(handle.GetId(), name)) {
            Brio::BaseObject* object = handle.Get();
            if (object->IsActive() && object->IsVisible() && accept(*object))
                return object;
        }
        return nullptr;
    }

    static bool InInventory(Brio::TakeUseGamesBase& location, const std::string& item)
    {
        const Brio::ItemContainer* inventory = location.GetInventoryContainer();
        return FindShown(item, [inventory](const Brio::BaseObject& object) {
                   const auto* found = dynamic_cast<const Brio::Item*>(&object);
                   return found && found->GetContainer().get() == inventory;
               }) != nullptr ||
               (location.GetHeldItem() && location.GetHeldItem()->GetName() == item);
    }

    // Whether the rule points somewhere now, as the hint button asks the rules in their order
    // (without showing anything).
    bool Offered(Brio::TakeUseGamesBase& location, const Brio::cHintBase& hint) const
    {
        if (hint.IsDone() || !hint.IsConditionMet())
            return false;
        if (const auto* passage = dynamic_cast<const Brio::cLocationHint*>(&hint)) {
            if (hint.GetSubGameScene() && !hint.IsInCurrentSubGame())
                return false;
            // Another open rule waits where the passage leads.
            for (int i = 0; i < location.GetHintCount(); ++i) {
                const Brio::HintPtr other = location.GetHint(i);
                if (other && other->GetKind() != Brio::cHintBase::kLocation && other->IsConditionMet() &&
                    !other->IsDone() && (!passage->GetTargetScene() || other->GetSubGameScene() == passage->GetTargetScene()))
                    return FindShown(passage->GetPassageName(), [](const Brio::BaseObject&) { return true; }) != nullptr;
            }
            return false;
        }
        if (!hint.IsInCurrentSubGame())
            return false;
        const Brio::ItemContainer* inventory = location.GetInventoryContainer();
        if (const auto* pick = dynamic_cast<const Brio::cPickHint*>(&hint))
            return FindShown(pick->GetItemName(), [inventory](const Brio::BaseObject& object) {
                       const auto* item = dynamic_cast<const Brio::Item*>(&object);
                       return item && item->GetContainer().get() != inventory && item->IsPickable();
                   }) != nullptr;
        if (const auto* click = dynamic_cast<const Brio::cClickHint*>(&hint))
            return FindShown(click->GetObjectName(), [](const Brio::BaseObject&) { return true; }) != nullptr;
        if (const auto* use = dynamic_cast<const Brio::cUseHint*>(&hint))
            // An item the inventory does not show as such is asked of the driver, once.
            return (InInventory(location, use->GetItemName()) || mUnpicked.count(use->GetItemName()) == 0) &&
                   FindShown(use->GetTargetName(), [](const Brio::BaseObject&) { return true; }) != nullptr;
        return false;
    }

    // The action of the hint the game would show now, done as a player does it; false when no
    // rule points anywhere the soak can act on. Where the hint only points at a passage (or
    // nowhere), now and then a use a rule counts done is tried again instead.
    bool FollowOpenHint(Brio::TakeUseGamesBase& location)
    {
        PlayDriver& game = *mGame;
        if (const std::string now = Progress(location);
            now != mProgress || game.GetGameSeconds() - mFollowedSince > kFutileSeconds) {
            mProgress = now;
            mFollowed.clear();
            mFollowedSince = game.GetGameSeconds();
        }
        for (int i = 0; i < location.GetHintCount(); ++i) {
            const Brio::HintPtr hint = location.GetHint(i);
            if (!hint || !Offered(location, *hint))
                continue;
            // A rule followed this often with nothing come of it (a passage that does not open
            // yet, an object that no longer does anything) is left for the next.
            if (mFollowed[hint.get()] >= kFutileFollows)
                continue;
            ++mFollowed[hint.get()];
            const auto* use = dynamic_cast<const Brio::cUseHint*>(hint.get());
            const auto* passage = dynamic_cast<const Brio::cLocationHint*>(hint.get());
            if (passage && Roll(2) == 0 && RetryHintedUse(location))
                return true;
            const boost::shared_ptr<Brio::Item>& held = location.GetHeldItem();
            if (held && (!use || held->GetName() != use->GetItemName())) {
                // The hand freed first.
                game.RightClick(Aim::At(512.0f, 40.0f));
                return true;
            }
            if (const auto* pick = dynamic_cast<const Brio::cPickHint*>(hint.get())) {
                game.Click(pick->GetItemName());
                mUnpicked.clear();
            } else if (const auto* click = dynamic_cast<const Brio::cClickHint*>(hint.get())) {
                game.Click(click->GetObjectName());
                mUnpicked.clear();
            } else if (use) {
                UseItemOn(location, use->GetItemName(), use->GetTargetName());
            } else if (passage) {
                game.Click(passage->GetPassageName());
            } else {
                continue;
            }
            return true;
        }
        return Roll(2) == 0 && RetryHintedUse(location);
    }

    // The item taken from the inventory (the hand freed of another first) and used on the
    // target; an item the driver finds nowhere is noted, and asked again after the next change.
    void UseItemOn(Brio::TakeUseGamesBase& location, const std::string& item, const std::string& target)
    {
        PlayDriver& game = *mGame;
        const boost::shared_ptr<Brio::Item>& held = location.GetHeldItem();
        if (held && held->GetName() != item) {
            game.RightClick(Aim::At(512.0f, 40.0f));
            return;
        }
        if (!held) {
            try {
                game.PickItem(item);
            } catch (const PlayFailure&) {
                if (!game.IsRunning())
                    throw;
                mUnpicked.insert(item);
                return;
            }
        }
        game.UseHeldItemOn(target);
    }

    // What following a hint may change: the screens, the sub-scene, what the hand holds, the
    // inventory and the rules done.
    std::string Progress(const Brio::TakeUseGamesBase& location) const
    {
        std::string progress;
        for (const std::string& name : mGame->ScreenNames())
            progress += name + ">";
        progress += std::to_string(location.GetCurrentSubGameIndex()) + ":";
        if (const boost::shared_ptr<Brio::Item>& held = location.GetHeldItem())
            progress += held->GetName();
        progress += ":";
        for (const std::string& item : BrioTest::InventoryNames(location))
            progress += item + ",";
        for (int i = 0; i < location.GetHintCount(); ++i)
            progress += location.GetHint(i) && location.GetHint(i)->IsDone() ? '1' : '0';
        return progress;
    }

    // A use a rule of this location asked for and counts done, tried again where its item is at
    // hand and its target shown in this sub-scene: the game counts a rule done on any answer, so
    // a use answered before its time (a ruby not yet burnt black) leaves the hint pointing
    // elsewhere, and a player who remembers it tries again. False when no such use is possible.
    bool RetryHintedUse(Brio::TakeUseGamesBase& location)
    {
        const Brio::TakeUseHost::sSubGame* here = location.GetCurrentSubGame();
        if (!here)
            return false;
        const auto shownHere = [here](const std::string& name) {
            for (const auto& object : here->objects)
                if (object && object->GetName() == name && object->IsActive() && object->IsVisible())
                    return true;
            return false;
        };
        std::vector<const Brio::cUseHint*> possible;
        for (int i = 0; i < location.GetHintCount(); ++i) {
            const auto* use = dynamic_cast<const Brio::cUseHint*>(location.GetHint(i).get());
            if (use && use->IsDone() && use->IsConditionMet() && use->IsInCurrentSubGame() &&
                InInventory(location, use->GetItemName()) && shownHere(use->GetTargetName()))
                possible.push_back(use);
        }
        if (possible.empty())
            return false;
        const Brio::cUseHint& use = *possible[static_cast<std::size_t>(Roll(static_cast<int>(possible.size())))];
        UseItemOn(location, use.GetItemName(), use.GetTargetName());
        return true;
    }

    // Each button of the screen clicked in turn, then Escape, until the screens or the frame
    // change; true when one did (the run goes on from there).
    bool TryEveryButton(const std::string& look)
    {
        PlayDriver& game = *mGame;
        const auto changed = [&] {
            if (!game.IsRunning())
                return true;
            game.Step();
            std::string now;
            for (const std::string& name : game.ScreenNames())
                now += name + " > ";
            return now + std::to_string(game.GetFrameChecksums().back()) != look;
        };
        try {
            for (const Aim& aim : game.ClickableButtons()) {
                game.Click(aim);
                if (changed())
                    break;
            }
            if (game.IsRunning() && !changed())
                game.PressKey(keys::Escape);
        } catch (const PlayFailure&) {
            ++mMisses;
        }
        if (!changed())
            return false;
        mLastLook.clear();
        mLastChange = game.IsRunning() ? game.GetGameSeconds() : 0.0;
        mInputsSinceChange = 0;
        return true;
    }

    // After each input: the screens reached, the longest pass, a screen that stays the same,
    // the live heap of the location on top.
    void Observe()
    {
        PlayDriver& game = *mGame;
        if (mSettings.trace) {
            const std::vector<std::string>& log = game.GetActionLog();
            for (; mTraced < log.size(); ++mTraced)
                std::printf("%s%s\n", mAdvancing ? "> " : "  ", log[mTraced].c_str());
            std::fflush(stdout);
        }
        if (!game.IsRunning())
            return;
        game.Step();
        if (!game.IsRunning() || game.GetFrameChecksums().empty())
            return;
        std::string screens;
        for (const std::string& name : game.ScreenNames())
            screens += name + " > ";
        Brio::Widget* top = game.TopScreen();
        if (top && ++mScreensSeen[PlayDriver::ScreenName(*top)] == 1) {
            std::printf("soak %.0f s: %s first on top\n", Elapsed(), PlayDriver::ScreenName(*top).c_str());
            std::fflush(stdout);
        }

        if (game.GetLongestPassSeconds() > mLongestPassHere) {
            mLongestPassHere = game.GetLongestPassSeconds();
            // A long pass, printed as it comes with the actions before it: the end of the run
            // says only where the longest was.
            if (mLongestPassHere >= kNotedPassSeconds) {
                std::printf("soak %.0f s: a pass of %.0f ms on %s, after:\n%s", Elapsed(), mLongestPassHere * 1e3,
                            game.GetLongestPassScreens().c_str(), game.LastActions(8).c_str());
                std::fflush(stdout);
            }
        }
        if (game.GetLongestPassSeconds() > mLongestPass) {
            mLongestPass = game.GetLongestPassSeconds();
            mLongestPassScreens = game.GetLongestPassScreens();
        }
        ASSERT_LE(game.GetLongestPassSeconds(), mSettings.longestPass)
            << "a pass of the main loop took " << game.GetLongestPassSeconds() << " s on "
            << game.GetLongestPassScreens() << "\n" << game.LastActions(30);

        const std::string look = screens + std::to_string(game.GetFrameChecksums().back());
        if (look != mLastLook) {
            mLastLook = look;
            mLastChange = game.GetGameSeconds();
            mInputsSinceChange = 0;
        }
        // Stuck: a minute of game time and a good number of inputs without a change, and then
        // none of the screen's buttons nor Escape changes anything either.
        ++mInputsSinceChange;
        if (game.GetGameSeconds() - mLastChange >= kStuckSeconds && mInputsSinceChange >= kStuckInputs &&
            TryEveryButton(look))
            return;
        ASSERT_TRUE(game.GetGameSeconds() - mLastChange < kStuckSeconds || mInputsSinceChange < kStuckInputs)
            << "nothing changed for " << kStuckSeconds << " game seconds and " << kStuckInputs << " inputs on "
            << screens << "\n" << game.LastActions(30);

        auto* location = dynamic_cast<Brio::TakeUseGamesBase*>(top);
        if (location && !location->IsSceneReady())
            location = nullptr;
        const std::size_t heap = BrioTest::LiveHeapBytes();
        if (location != mLocation) {
            mUnpicked.clear();
            mFollowed.clear();
        }
        // A screen's visits are compared with those over the same screen beneath it: a minigame
        // over one location holds that location's scenes too.
        const std::string visited = location ? VisitKey(game) : std::string();
        if (location && location != mLocation) {
            std::vector<Visit>& visits = mVisits[visited];
            visits.push_back(Visit{heap, heap});
            ASSERT_LE(heap, visits.front().built + kHeapAllowance)
                << visited << " holds " << (heap - visits.front().built) / 1024 << " KiB more at visit "
                << visits.size() << " than at its first\n" << game.LastActions(30);
        }
        mLocation = location;
        if (location) {
            Visit& visit = mVisits[visited].back();
            visit.peak = std::max(visit.peak, heap);
        }
    }

    // The screen on top and the one beneath it ("TRotateGame over TLocationH").
    static std::string VisitKey(const PlayDriver& game)
    {
        const std::vector<std::string> names = game.ScreenNames();
        if (names.empty())
            return std::string();
        return names.size() < 2 ? names.back() : names.back() + " over " + names[names.size() - 2];
    }

    Settings mSettings;
    std::mt19937 mPick;
    std::string mHome;
    std::unique_ptr<PlayDriver> mGame;
    // The location on top at the last look, once built (compared, never dereferenced).
    const Brio::TakeUseGamesBase* mLocation = nullptr;
    std::map<std::string, std::vector<Visit>> mVisits;
    std::map<std::string, int> mScreensSeen;
    // How often each rule was followed since the last change of Progress (compared, never
    // dereferenced).
    std::map<const Brio::cHintBase*, int> mFollowed;
    std::string mProgress;
    double mFollowedSince = 0.0;
    // Items of use rules that the driver found in no inventory since the last change of
    // location or the last pick or click a rule asked for.
    std::set<std::string> mUnpicked;
    std::string mLastLook;
    double mLastChange = 0.0;
    int mInputsSinceChange = 0;
    double mLongestPass = 0.0;
    double mLongestStartPass = 0.0;
    std::string mLongestStartPassScreens;
    // The longest pass of the game started last.
    double mLongestPassHere = 0.0;
    std::string mLongestPassScreens;
    double mGameSeconds = 0.0;
    int mInputs = 0;
    int mMisses = 0;
    int mStarts = 0;
    int mSaves = 0;
    std::chrono::steady_clock::time_point mStart;
    std::size_t mTraced = 0;
    bool mAdvancing = false;
    int mTurnsLeft = 0;
    // Inputs in a row that waited for what covers the scene.
    int mWaits = 0;
    Watchdog mWatchdog;
};

} // namespace

TEST(Soak, RandomPlayForTheGivenTime)
{
    const Settings settings = ReadSettings();
    std::printf("soak seed %u for %.0f s (replay: BRIO_SOAK_SEED=%u)\n", settings.seed, settings.seconds, settings.seed);
    std::fflush(stdout);
    BrioTest::TempFolder home;
    Soak soak(settings, home.Path());
    try {
        soak.Run();
    } catch (const PlayFailure& failure) {
        ADD_FAILURE() << failure.what();
    }
    std::printf("%s\n", soak.Report().c_str());
    if (::testing::Test::HasFailure())
        std::printf("replay: BRIO_SOAK_SEED=%u\n", settings.seed);
}
