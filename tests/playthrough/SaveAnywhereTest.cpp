// A save taken at any moment of a location comes back whole.
//
// Each location's walkthrough segment is played with an observer on the driver. At moments
// along it (a hint running, one the HUD's hint button asked for now and then, an item just used
// and its swing under way, a passage taken, a notice or a close-up showing, the location back on
// top from a minigame or a cutscene, and every few other inputs) a copy of the process (fork)
// saves the location as the game saves it, keeps the per-user folder, and plays on without
// input for a while before it dumps its state; the walkthrough itself goes on undisturbed.
// After the walkthrough, a fresh game on each kept folder enters the location with "Play", plays
// on for as long after its load, and must show the same state. A save that writes a callback
// without a registered name fails the moment.

#include "Segments.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/hud/MenuWidget.h"
#include "game/locations/a/TLocationA.h"
#include "game/locations/common/LocationFrame.h"
#include "support/TempFolder.h"
#include "support/game/LocationPlay.h"
#include "support/game/ProcessCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using BrioTest::PlayDriver;

namespace {

// Game seconds the game plays on without input between the save (or the load) and the dump:
// long enough for what a moment starts (a swing, a hint's sparkle, a walk) to end.
constexpr float kPlayOn = 6.0f;
// Moments of each kind taken in one walkthrough, at most.
constexpr int kMostOfAKind = 3;
// Of the inputs that are no other kind of moment, every n-th is one.
constexpr int kEveryOtherInput = 10;
// A pending message hide this far off (tenths of a second) is a message that waits for a click.
constexpr long kUntilClicked = 36000;
// Wall-clock seconds the copy of the process that plays a moment may take.
constexpr int kMostCopySeconds = 120;

struct Moment {
    std::string kind;
    std::string actions;
    double gameSeconds = 0.0;
    std::unique_ptr<BrioTest::TempFolder> folder;
    std::string dump;
};

bool Pending(const Brio::TakeUseGamesBase& location)
{
    return !location.IsSceneReady() || location.IsLoadPending() || location.IsSavePending();
}

// The dump with its pending commands' lines in name order, each where one of them stood. A load
// keeps the commands in their order, but the timers that schedule themselves again (the
// ambient sounds, the birds) draw their next delay from the process's random numbers, which
// no save carries: after a load they come due, and join the list again, in another order.
std::string WithCommandsSorted(const std::string& dump)
{
    std::vector<std::string> lines;
    std::vector<std::string> commands;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
        if (line.rfind("command ", 0) == 0)
            commands.push_back(line);
    }
    std::sort(commands.begin(), commands.end());
    std::string out;
    auto next = commands.begin();
    for (const std::string& line : lines)
        out += (line.rfind("command ", 0) == 0 ? *next++ : line) + "\n";
    return out;
}

// The segment's dump, its commands sorted, and the effects that stand in the current sub-scene
// (the clips without a name under its root: hint sparkles, splashes), which the dump leaves out.
std::string Dump(PlayDriver& game, const BrioTest::Segment& segment)
{
    std::string dump = WithCommandsSorted(segment.dump(game));
    const auto* location = dynamic_cast<const Brio::TakeUseGamesBase*>(game.TopScreen());
    const Brio::TakeUseGamesBase::sSubGame* subGame = location ? location->GetCurrentSubGame() : nullptr;
    const Brio::ClipPtr root = subGame && subGame->scene ? subGame->scene->GetClip("_root") : Brio::ClipPtr();
    int effects = 0;
    for (int i = 0; root && i < root->GetChildCount(); ++i)
        if (const Brio::ClipPtr child = root->GetChild(i); child && child->GetName().empty())
            ++effects;
    return dump + "effects standing " + std::to_string(effects) + "\n";
}

// The whole pixels of a place, after " @" in a dump's object line.
bool PlaceOf(const std::string& line, std::string& head, long& x, long& y)
{
    const std::size_t at = line.rfind(" @");
    if (at == std::string::npos || std::sscanf(line.c_str() + at + 2, "%ld,%ld", &x, &y) != 2)
        return false;
    head = line.substr(0, at);
    return true;
}

// A message shown until it is clicked, after a load: it is timed from when it showed, and the
// overlays that put it off (a cryptic moment, a tutorial panel) are not saved, so it shows
// earlier than in the game that played on.
bool UntilClicked(const std::string& line, std::string& head)
{
    const std::size_t in = line.rfind(" in ");
    long tenths = 0;
    if (line.rfind("command GamesBase::HideMessage in ", 0) != 0 || in == std::string::npos ||
        std::sscanf(line.c_str() + in + 4, "%ld", &tenths) != 1 || tenths < kUntilClicked)
        return false;
    head = line.substr(0, in);
    return true;
}

// The two dumps show the same state: line for line equal, but for places a pixel apart (a move
// may end on a half pixel, and the frames of a loaded game step it in other sums) and messages
// that wait for a click.
bool SameState(const std::string& loaded, const std::string& stayed)
{
    std::istringstream a(loaded);
    std::istringstream b(stayed);
    std::string left;
    std::string right;
    while (true) {
        const bool moreLeft = static_cast<bool>(std::getline(a, left));
        const bool moreRight = static_cast<bool>(std::getline(b, right));
        if (moreLeft != moreRight)
            return false;
        if (!moreLeft)
            return true;
        if (left == right)
            continue;
        std::string headLeft;
        std::string headRight;
        long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (PlaceOf(left, headLeft, x1, y1) && PlaceOf(right, headRight, x2, y2) && headLeft == headRight &&
            std::labs(x1 - x2) <= 1 && std::labs(y1 - y2) <= 1)
            continue;
        if (UntilClicked(left, headLeft) && UntilClicked(right, headRight) && headLeft == headRight)
            continue;
        return false;
    }
}

// A load during A's tutorial starts the tutorial over at its first panel, by design: the loaded
// game then stands elsewhere than the one that played on (A's own suite checks that restart).
bool InTutorialOfA(const Brio::LocationFrame& location)
{
    const auto* a = dynamic_cast<const Brio::TLocationA*>(&location);
    return a && a->IsTutorialStarted() && !a->IsTutorialDone();
}

// A load while A's shed moment shows (the shed open, the torch not yet taken) hands the torch
// over at once, by design: the moment is not saved (A's own suite checks that load).
bool InShedMomentOfA(const Brio::LocationFrame& location)
{
    const auto* a = dynamic_cast<const Brio::TLocationA*>(&location);
    return a && a->IsShedOpened() && !a->IsTorchTaken();
}

// The observer: decides whether the moment after a script's input is one to save at, and saves.
class MomentTaker {
public:
    MomentTaker(PlayDriver& game, const BrioTest::Segment& segment, std::string home)
        : mGame(game), mSegment(segment), mHome(std::move(home))
    {
    }

    void operator()(const std::string& what)
    {
        Brio::Widget* top = mGame.TopScreen();
        const std::string previousTop = mTop;
        mTop = top ? PlayDriver::ScreenName(*top) : std::string();
        auto* location = dynamic_cast<Brio::LocationFrame*>(top);
        if (!location || mTop != mSegment.className || Pending(*location)) {
            mHeld = false;
            return;
        }
        std::string kind = Kind(what, previousTop, *location);
        mHeld = location->GetHeldItem() != nullptr;
        mSubScene = location->GetCurrentSubGameIndex();
        // Every other plain moment asks for a hint first and saves while it shows.
        const bool askHint = kind == "input" && ++mPlainMoments % 2 == 0;
        if (askHint)
            kind = "hint asked";
        if (kind.empty() || InTutorialOfA(*location) || InShedMomentOfA(*location) ||
            ++mTaken[kind] > kMostOfAKind)
            return;
        Take(kind + " after " + what, *location, askHint);
    }

    std::vector<Moment>& Moments() { return mMoments; }
    // The copies that found nothing to compare (a hand-over came meanwhile, no hint showed).
    int NothingToCompare() const { return mNothingToCompare; }

private:
    std::string Kind(const std::string& what, const std::string& previousTop, const Brio::LocationFrame& location)
    {
        if (what == "screen") {
            // The way in (the menu, the loading screen) is no moment of the location.
            if (previousTop.empty() || previousTop.find("Menu") != std::string::npos ||
                previousTop.find("Loading") != std::string::npos)
                return std::string();
            return "back from " + previousTop;
        }
        const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location.GetHud().get());
        if (location.IsMajorHintActive())
            return "hint";
        if (mHeld && what == "click")
            return "item use";
        if (location.GetCurrentSubGameIndex() != mSubScene)
            return "passage";
        if (location.IsMessageVisible() || location.IsTutorialVisible() || (hud && hud->IsTrophyShown()))
            return "notice";
        if (mGame.App().GetWidgetManager()->mExclusiveMouse)
            return "close-up";
        return ++mOtherInputs % kEveryOtherInput == 0 ? "input" : std::string();
    }

    // The HUD's hint button clicked, as a player asks for a hint; whether the hint shows (its
    // pointer on the way or a passage shown) half a second later.
    bool AskForHint(Brio::LocationFrame& location)
    {
        if (location.GetHeldItem() || location.IsMessageVisible() || location.IsTutorialVisible())
            return false;
        try {
            mGame.Click("_root.Hint");
        } catch (const BrioTest::PlayFailure&) {
            return false;
        }
        mGame.Run(0.5f);
        return mGame.TopScreen() == &location && !Pending(location);
    }

    // The moment is played in a copy of this process, so that the walkthrough goes on as if
    // nothing happened: the copy saves (after asking for a hint), keeps the per-user folder,
    // plays on without input and writes its dump; the per-user folder is put back as it was
    // before the copy wrote into it. The copy is made with no other thread running (their locks
    // would stay held in it); a copy that hangs, crashes or gives no answer fails the moment.
    void Take(const std::string& kind, Brio::LocationFrame& location, bool askHint)
    {
        Moment moment;
        moment.kind = kind;
        moment.actions = mGame.LastActions(6);
        moment.gameSeconds = mGame.GetGameSeconds();
        moment.folder = std::make_unique<BrioTest::TempFolder>();
        const BrioTest::TempFolder before;
        fs::copy(mHome, before.Path(), fs::copy_options::recursive);
        mGame.SuspendThreads();
        const BrioTest::CopyOutcome outcome = BrioTest::RunInCopy(
            [&] {
                mGame.ResumeThreads();
                return PlayMoment(location, askHint, moment.folder->Path());
            },
            std::chrono::seconds(kMostCopySeconds));
        mGame.ResumeThreads();
        fs::remove_all(mHome);
        fs::copy(before.Path(), mHome, fs::copy_options::recursive);
        if (!outcome.answered) {
            ADD_FAILURE() << mSegment.className << " at " << kind << ": the copy that plays the moment "
                          << outcome.Describe() << "\nthe actions before the moment:\n" << moment.actions;
            return;
        }
        const std::string& text = outcome.answer;
        if (text.rfind("skip", 0) == 0) {
            ++mNothingToCompare;
            return;
        }
        if (text.rfind("ok\n", 0) != 0) {
            ADD_FAILURE() << mSegment.className << " at " << kind << ": " << text.substr(text.find('\n') + 1)
                          << "\n" << moment.actions;
            return;
        }
        moment.dump = text.substr(3);
        mMoments.push_back(std::move(moment));
    }

    // In the copy: "ok" and the dump, "skip" when the moment has nothing to compare, "error" and
    // what went wrong.
    std::string PlayMoment(Brio::LocationFrame& location, bool askHint, const std::string& folder)
    {
        if (askHint && !AskForHint(location))
            return "skip";
        const std::size_t unnamed = Brio::GetUnmatchedCallbackCount();
        if (!location.SaveLocationState())
            return "error\nthe save was not written";
        if (Brio::GetUnmatchedCallbackCount() != unnamed)
            return "error\nthe save wrote " + std::to_string(Brio::GetUnmatchedCallbackCount() - unnamed) +
                   " callback(s) without a registered name (no function info)";
        fs::copy(mHome, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        mGame.FastForward(kPlayOn - 0.5f);
        // A hand-over that came meanwhile leaves nothing to compare.
        auto* still = dynamic_cast<Brio::TakeUseGamesBase*>(mGame.TopScreen());
        if (still != &location || Pending(location))
            return "skip";
        // The segment's dump lets half a second more pass, as the build's wait does after a load.
        return "ok\n" + Dump(mGame, mSegment);
    }

    PlayDriver& mGame;
    const BrioTest::Segment& mSegment;
    std::string mHome;
    std::string mTop;
    bool mHeld = false;
    int mSubScene = -1;
    int mOtherInputs = 0;
    int mPlainMoments = 0;
    std::map<std::string, int> mTaken;
    std::vector<Moment> mMoments;
    int mNothingToCompare = 0;
};

// The walkthrough with the observer; the moments it saved at, and how many copies found nothing
// to compare.
std::vector<Moment> PlayAndSave(const std::string& className, const BrioTest::TempFolder& home, int& nothingToCompare)
{
    const BrioTest::Segment& segment = BrioTest::FindSegment(className);
    BrioTest::PlayOptions options = BrioTest::AtLocation(className);
    options.dataHome = home.Path();
    PlayDriver game(options);
    BrioTest::StartToMenu(game);
    BrioTest::ClickPlay(game);
    MomentTaker taker(game, segment, home.Path());
    game.SetInputObserver([&taker](const std::string& what) { taker(what); });
    BrioTest::SegmentHooks hooks;
    hooks.checkpoint = [&game](const std::string&) { BrioTest::SettleForPicture(game); };
    hooks.middle = [] {};
    hooks.beforeFinalAction = [] {};
    try {
        segment.play(game, hooks);
    } catch (const BrioTest::PlayFailure& failure) {
        ADD_FAILURE() << failure.what();
    }
    game.SetInputObserver(nullptr);
    nothingToCompare = taker.NothingToCompare();
    return std::move(taker.Moments());
}

// A fresh game on the folder kept at the moment: "Play", the load, as long played on. False when
// "Play" enters another location: nothing is compared then.
bool Continue(const std::string& className, const Moment& moment)
{
    const BrioTest::Segment& segment = BrioTest::FindSegment(className);
    BrioTest::PlayOptions options;
    options.dataHome = moment.folder->Path();
    PlayDriver game(options);
    BrioTest::StartToMenu(game);
    BrioTest::ClickPlay(game);
    // A save taken while the location hands over may find the player already in the next one.
    game.FastForwardUntil(
        [&] {
            const auto* location = dynamic_cast<const Brio::TakeUseGamesBase*>(game.TopScreen());
            return location && !Pending(*location);
        },
        "a location built after \"Play\"");
    if (game.ScreenNames().back() != className) {
        std::printf("%s saved at %s: \"Play\" enters %s\n", className.c_str(), moment.kind.c_str(),
                    game.ScreenNames().back().c_str());
        return false;
    }
    BrioTest::WaitForLocationBuilt(game, className);
    game.FastForward(kPlayOn - 1.0f);
    const std::string loaded = Dump(game, segment);
    if (!SameState(loaded, moment.dump)) {
        EXPECT_EQ(loaded, moment.dump)
            << className << " saved at " << moment.kind << " (game second " << moment.gameSeconds
            << ") and loaded into a fresh game; the actions before the save:\n"
            << moment.actions;
    }
    return true;
}

void SaveAnywhereIn(const std::string& className)
{
    BrioTest::TempFolder home;
    std::vector<Moment> moments;
    int nothingToCompare = 0;
    try {
        moments = PlayAndSave(className, home, nothingToCompare);
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    EXPECT_GE(moments.size(), 4u) << "moments saved at along the walkthrough of " << className;
    std::map<std::string, int> kinds;
    int compared = 0;
    int elsewhere = 0;
    for (const Moment& moment : moments) {
        ++kinds[moment.kind.substr(0, moment.kind.find(" after "))];
        try {
            ++(Continue(className, moment) ? compared : elsewhere);
        } catch (const std::exception& error) {
            ADD_FAILURE() << className << " saved at " << moment.kind << ": " << error.what();
        }
    }
    std::string seen;
    for (const auto& [kind, count] : kinds)
        seen += " " + kind + " x" + std::to_string(count);
    std::printf("%s: %zu moments saved at:%s; %d compared, %d loaded into another location, %d copies with "
                "nothing to compare\n",
                className.c_str(), moments.size(), seen.c_str(), compared, elsewhere, nothingToCompare);
}

// SaveAnywhere.LocationA, ...: one for each location that keeps its state in a location save.
[[maybe_unused]] const bool gSaveAnywhereRegistered = [] {
    BrioTest::RegisterPerLocation(
        "SaveAnywhere", "Location", [](const Brio::sListedLocation& location) { return location.savesState; },
        SaveAnywhereIn, __FILE__, __LINE__);
    return true;
}();

} // namespace

// A location built afresh after a save it could not read (and could not put back) saves again,
// and that save reads back: no pending command of the fresh build is bound to an object the
// build dropped (the passages' arrows of the old scene, an arrow the build does not keep).
TEST(SaveAnywhere, ALocationRestartedAfterADamagedSaveSavesAndReadsBack)
{
    for (const char* className : {"TLocationB", "TLocationH", "TLocationI", "TLocationK"}) {
        SCOPED_TRACE(className);
        PlayDriver game(BrioTest::AtLocation(className));
        BrioTest::StartToMenu(game);
        BrioTest::ClickPlay(game);
        game.FastForwardUntil(
            [&] {
                auto* location = dynamic_cast<Brio::LocationFrame*>(game.TopScreen());
                return location && location->GetClassName() == std::string(className) && !Pending(*location);
            },
            std::string(className) + " built");
        auto& location = dynamic_cast<Brio::LocationFrame&>(*game.TopScreen());
        const std::size_t unnamed = Brio::GetUnmatchedCallbackCount();
        location.RestartAfterFailedLoad();
        EXPECT_TRUE(location.SaveLocationState());
        EXPECT_EQ(Brio::GetUnmatchedCallbackCount(), unnamed);
        EXPECT_TRUE(location.LoadLocationState()) << "the save after the fresh build reads back";
        game.Step(2);
    }
}
