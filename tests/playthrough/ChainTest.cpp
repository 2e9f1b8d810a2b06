// The whole game in one run, as a new player plays it with the mouse and the keys: the splash and
// the intro, the main menu, a new player named through the menu's name entry, "Play", then every
// location of the chain (game/LocationList.h) as its suite's segment plays it (tests/playthrough/Segments.h), each
// starting where the previous hand-over ended, on the run's own player; after L cutscene 10, the
// credits and the main menu, where the player's progress is gone and the rest kept; "Play" once
// more starts A with cutscene 1; the exit question ends the game.
//
// Checked on the way: at each hand-over the next location pushed alone, the old one removed and
// its statistics record solved, the player's current location and notebook; the frames at named
// checkpoints against the reference list beside this file; every name the run looked up and did
// not find against an allow-list. In the middle of each location the player opens the trophy room
// from the HUD, which covers the location and makes it write its save: the per-user folder is
// kept then, with the location's state, and each ContinueIn test later starts a fresh game on it
// and must find the same state behind "Play".
//
// Rewriting the reference list of frame checksums (after a change that alters what is drawn):
//   BRIO_REWRITE_CHAIN_CHECKSUMS=1 build/test/bin/test_playthrough --gtest_filter='Chain.*'
#include "Segments.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"
#include "game/core/TakeUseGamesBase.h"
#include "game/cutscenes/Cutscene.h"
#include "game/hud/MenuWidget.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/TrophyRoom.h"
#include "game/trophies/TrophyBase.h"
#include "support/StatsRecording.h"
#include "support/TempFolder.h"
#include "support/game/Gallery.h"
#include "support/game/PlayHelpers.h"
#include "support/game/LocationPlay.h"
#include "support/game/StateDump.h"
#include "support/game/TrophyWitness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "support/SourceDir.h"

namespace fs = std::filesystem;
using BrioTest::Aim;
using BrioTest::BuildFolder;
using BrioTest::PictureFileName;
using BrioTest::PlayDriver;
using BrioTest::PlayFailure;
using BrioTest::Segment;
using BrioTest::SegmentHooks;
using BrioTest::WidgetCentre;

namespace {

// The locations in the order of play.
const std::vector<std::string> kLocations = BrioTest::ChainLocations();
const char* const kPlayer = "Chain";
constexpr unsigned int kSeed = 20240601;
// Set (to anything) to rewrite the reference list instead of comparing with it.
const char* const kRewriteVariable = "BRIO_REWRITE_CHAIN_CHECKSUMS";
// The checkpoints of the ContinueIn tests start with this.
const std::string kContinuePrefix = "Continue in ";

// --- where things are kept --------------------------------------------------------------------

fs::path ChainFolder()
{
    return BuildFolder() / "chain";
}

// What the chain keeps of a location's middle: the per-user folder's home ("home"), the state
// dump ("dump.txt") and the pending commands by name ("commands.txt").
fs::path ContinueFolder(const std::string& className)
{
    return ChainFolder() / "continue" / className;
}

fs::path ReferencePath()
{
    return fs::path(BrioTest::SourceDir()) / "tests" / "playthrough" / "ChainChecksums.txt";
}

bool Rewriting()
{
    const char* value = std::getenv(kRewriteVariable);
    return value != nullptr && *value != '\0';
}

std::string ChainReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// --- the reference list of frame checksums ------------------------------------------------------

// "<16 hex digits> <checkpoint name>" a line, in the order of the run; '#' starts a comment.
class ChecksumList {
public:
    using Entry = std::pair<std::string, std::uint64_t>;

    static std::vector<Entry> Read()
    {
        std::vector<Entry> entries;
        std::istringstream lines(ChainReadText(ReferencePath()));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] == '#' || line.size() < 18)
                continue;
            entries.emplace_back(line.substr(17), std::stoull(line.substr(0, 16), nullptr, 16));
        }
        return entries;
    }

    // The entries of the run replace those with their names; with replaceAll, every entry of
    // the file whose name is not a Continue's goes.
    static void Merge(const std::vector<Entry>& run, bool replaceAll)
    {
        std::vector<Entry> merged;
        if (replaceAll)
            merged = run;
        for (const Entry& old : Read()) {
            const bool continued = old.first.rfind(kContinuePrefix, 0) == 0;
            if (replaceAll && !continued)
                continue;
            const auto found = std::find_if(merged.begin(), merged.end(),
                                            [&](const Entry& entry) { return entry.first == old.first; });
            if (found == merged.end())
                merged.push_back(old);
        }
        if (!replaceAll)
            for (const Entry& entry : run) {
                const auto found = std::find_if(merged.begin(), merged.end(),
                                                [&](const Entry& kept) { return kept.first == entry.first; });
                if (found != merged.end())
                    found->second = entry.second;
                else
                    merged.push_back(entry);
            }
        // The chain's checkpoints first, in their order, then the Continues by location.
        std::stable_sort(merged.begin(), merged.end(), [](const Entry& a, const Entry& b) {
            const bool ac = a.first.rfind(kContinuePrefix, 0) == 0;
            const bool bc = b.first.rfind(kContinuePrefix, 0) == 0;
            return ac != bc ? bc : (ac && a.first < b.first);
        });
        std::string text = "# The frames at the named checkpoints of the whole-game chain (ChainTest.cpp), as\n"
                           "# checksums of the software renderer's frame. Rewritten by:\n"
                           "#   " + std::string(kRewriteVariable) +
                           "=1 build/test/bin/test_playthrough --gtest_filter='Chain.*'\n";
        char digits[17];
        for (const Entry& entry : merged) {
            std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(entry.second));
            text += std::string(digits) + " " + entry.first + "\n";
        }
        WriteText(ReferencePath(), text);
    }
};

// Draws a frame at each checkpoint, keeps its checksum, writes it into the chain's gallery and
// compares it with the reference list; a frame that differs is also written into "frames". It
// also keeps the longest pass of the main loop before each checkpoint.
class Checkpoints {
public:
    explicit Checkpoints(PlayDriver& game) : mGame(game)
    {
        for (const auto& [name, checksum] : ChecksumList::Read())
            mReference[name] = checksum;
    }

    void Take(const std::string& name)
    {
        BrioTest::SettleForPicture(mGame);
        mGame.Step();
        const std::uint64_t checksum = mGame.GetFrameChecksums().back();
        if (mGame.GetLongestPassSeconds() > mLongest) {
            mLongest = mGame.GetLongestPassSeconds();
            mLongestBefore = name;
            mLongestScreens = mGame.GetLongestPassScreens();
        }
        mGame.ResetLongestPass();
        const bool repeated = std::any_of(mTaken.begin(), mTaken.end(), [&](const auto& e) { return e.first == name; });
        EXPECT_FALSE(repeated) << "the checkpoint \"" << name << "\" was taken twice";
        mTaken.emplace_back(name, checksum);
        const fs::path picture = ChainFolder() / "gallery" / (PictureFileName(name) + ".png");
        if (!BrioTest::WritePng(picture, mGame.GetLastFramePixels(), mGame.GetLastFrameWidth()))
            ADD_FAILURE() << "the frame of "" << name << "" could not be written to " << picture.string();
        if (Rewriting())
            return;
        const auto reference = mReference.find(name);
        if (reference == mReference.end()) {
            ADD_FAILURE() << "the checkpoint \"" << name << "\" is not in " << ReferencePath().string()
                          << "; rewrite the list with " << kRewriteVariable << "=1";
            WriteFrame(name);
        } else if (reference->second != checksum) {
            const fs::path png = WriteFrame(name);
            ADD_FAILURE() << "the frame at the checkpoint \"" << name << "\" differs from the reference list; it is "
                          << png.string();
        }
    }

    // The longest pass after the last checkpoint counts as before the end.
    void Finish(const std::string& end)
    {
        if (mGame.GetLongestPassSeconds() > mLongest) {
            mLongest = mGame.GetLongestPassSeconds();
            mLongestBefore = end;
            mLongestScreens = mGame.GetLongestPassScreens();
        }
    }

    const std::vector<ChecksumList::Entry>& Taken() const { return mTaken; }
    bool InReference(const std::string& name) const { return mReference.count(name) != 0; }
    std::vector<std::string> ReferenceNames() const
    {
        std::vector<std::string> names;
        for (const auto& [name, checksum] : mReference)
            names.push_back(name);
        return names;
    }
    std::string DescribeLongest() const
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f ms", mLongest * 1000.0);
        return std::string(text) + " of processor time, before the checkpoint \"" + mLongestBefore +
               "\" (screens " + mLongestScreens + ")";
    }

private:
    fs::path WriteFrame(const std::string& name)
    {
        const fs::path png = ChainFolder() / "frames" / (PictureFileName(name) + ".png");
        if (!BrioTest::WritePng(png, mGame.GetLastFramePixels(), mGame.GetLastFrameWidth()))
            ADD_FAILURE() << "the frame of \"" << name << "\" could not be written to " << png.string();
        return png;
    }

    PlayDriver& mGame;
    std::map<std::string, std::uint64_t> mReference;
    std::vector<ChecksumList::Entry> mTaken;
    double mLongest = 0.0;
    std::string mLongestBefore;
    std::string mLongestScreens;
};

// --- what the run looks at ------------------------------------------------------------------

std::shared_ptr<Brio::PlayerProfile> Player()
{
    const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
    if (!player)
        throw PlayFailure("no player is current");
    return player;
}

Brio::TMenuScreen* Menu(PlayDriver& game)
{
    return dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
}

bool IsLocationClass(const std::string& name)
{
    return std::find(kLocations.begin(), kLocations.end(), name) != kLocations.end();
}

// The locations in the screen stack, bottom first.
std::vector<std::string> LocationsInStack(PlayDriver& game)
{
    std::vector<std::string> found;
    for (const std::string& name : game.ScreenNames())
        if (IsLocationClass(name))
            found.push_back(name);
    return found;
}

bool InStack(PlayDriver& game, const Brio::Widget* screen)
{
    for (const auto& kept : game.App().GetScreens())
        if (kept.get() == screen)
            return true;
    return false;
}

// The location's letter, and whether the notebook lists a place of it as discovered ("A", "G1").
char LetterOf(const std::string& className)
{
    for (const Brio::sListedLocation& location : Brio::kLocationList)
        if (className == location.className)
            return location.letter;
    return '?';
}

bool PlaceDiscovered(PlayDriver& game, const std::string& className)
{
    Brio::NotebookInfo* notebook = game.App().GetNotebookInfo();
    if (!notebook)
        return false;
    for (const std::string& place : notebook->ListDiscoveredLocations())
        if (!place.empty() && place[0] == LetterOf(className))
            return true;
    return false;
}

// How many of the location's pending commands call each registered member, one "name count"
// line each. A callback of no registered member is written into the save as absent and comes
// back empty, so those are left out, and so are the base's delayed one-shots (an image shown or
// hidden later): one kept pending runs out while the continued game settles, where the location's
// own loops must be there once each.
std::string CommandCounts(const Brio::TakeUseGamesBase& location)
{
    std::istringstream lines(BrioTest::DumpLocationState(location, std::string()));
    std::map<std::string, int> counts;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("command ", 0) != 0)
            continue;
        const std::string name = line.substr(8, line.find(' ', 8) - 8);
        if (name != "(unregistered)" && name != "(none)" && name.rfind("GamesBase::", 0) != 0)
            ++counts[name];
    }
    std::string text;
    for (const auto& [name, count] : counts)
        text += name + " " + std::to_string(count) + "\n";
    return text;
}

// The trophies as the profile holds them, by id.
struct TrophyState {
    bool finished = false;
    bool failed = false;
    int points = 0;
};

std::map<int, TrophyState> Trophies(const Brio::PlayerProfile& player)
{
    std::map<int, TrophyState> trophies;
    for (const auto& trophy : player.mTrophies)
        if (const auto* base = dynamic_cast<const Brio::TrophyBase*>(trophy.get()))
            trophies[base->iID] = TrophyState{base->bFinished, base->bFailed, base->iPoints};
    return trophies;
}

// The names the demo data may lack, each with its reason: those the locations' descriptions
// expect (with the common data that is not in the demo set yet).
std::vector<BrioTest::ExpectedMiss> AllowedMisses()
{
    std::vector<BrioTest::ExpectedMiss> allowed;
    for (const std::string& className : kLocations) {
        const std::vector<BrioTest::ExpectedMiss> location = BrioTest::LocationExpectedMisses(className);
        allowed.insert(allowed.end(), location.begin(), location.end());
    }
    // The screens every location opens.
    allowed.push_back({Brio::LookupKind::Clip, "_root.Sketch.image",
                       "the notebook fades out the sketch of its page before it has shown one"});
    allowed.push_back({Brio::LookupKind::Clip, "_root.Machete",
                       "the machete, carried on from A, looks for its clip in F's scene as F's inventory goes"});
    return allowed;
}

// One line a text: the text in quotes and the screen it was first drawn on.
std::string DescribeTexts(const std::vector<BrioTest::ShownText>& texts)
{
    std::string lines;
    for (const BrioTest::ShownText& shown : texts)
        lines += "\"" + shown.text + "\" on " + shown.screen + "\n";
    return lines;
}

// --- the run ----------------------------------------------------------------------------------

// What the player's profile holds that the end of the game keeps.
struct Kept {
    std::wstring name;
    int points = 0;
    float activeTime = 0.0f;
    float soundVolume = 0.0f;
    float musicVolume = 0.0f;
    bool customCursor = false;
    bool fullscreen = false;
    std::map<int, TrophyState> trophies;
};

Kept KeptOf(const Brio::PlayerProfile& player)
{
    return Kept{player.m_Name,          player.miPoints,         player.mfActiveTime,
                player.GetSoundVolume(), player.GetMusicVolume(), player.GetCustomCursor(),
                player.mbFullscreen,     Trophies(player)};
}

class ChainRun {
public:
    explicit ChainRun(PlayDriver& game) : mGame(game), mCheckpoints(game) {}

    Checkpoints& GetCheckpoints() { return mCheckpoints; }

    // From the start of the program to the main menu with the new player made through its name
    // entry.
    void StartAsNewPlayer()
    {
        mGame.Start();
        mGame.FastForwardToScreen("TMenuScreen", 120.0f);
        mGame.FastForwardUntil([&] { return Menu(mGame) && Menu(mGame)->IsCreateFrameOpen(); },
                               "the menu's name entry for a first player", 10.0f);
        mGame.TypeText(kPlayer);
        mGame.PressKey(platform::keys::Enter);
        ASSERT_EQ(Player()->m_Name, std::wstring(kPlayer, kPlayer + std::char_traits<char>::length(kPlayer)));
        ASSERT_FALSE(Menu(mGame)->IsCreateFrameOpen());
        EXPECT_EQ(Player()->msCurLocation, "None") << "a new player has no current location";
        // Before "Play", so that it hears every statistics event of the run.
        mWitness = BrioTest::TrophyWitness::Attach(Player());
        mGame.Run(1.0f);
        mCheckpoints.Take("main menu, new player");
    }

    // One location's segment, then its hand-over to the next location; false once the chain
    // cannot go on.
    bool PlayLocation(std::size_t index)
    {
        const std::string& className = kLocations[index];
        Segment segment;
        try {
            segment = BrioTest::FindSegment(className);
        } catch (const std::exception&) {
            ADD_FAILURE() << "no segment plays " << className << ": the chain stops before it";
            return false;
        }
        mGame.WaitUntil([&] { return !LocationsInStack(mGame).empty() && LocationsInStack(mGame).back() == className; },
                        className + " pushed", 10.0f);
        mMiddles = 0;
        mLocation = nullptr;
        try {
            segment.play(mGame, Hooks(segment));
        } catch (const std::exception& e) {
            ADD_FAILURE() << className << "'s segment failed: " << e.what();
            return false;
        }
        if (::testing::Test::HasFatalFailure())
            return false;
        EXPECT_EQ(mMiddles, 1) << className << "'s segment calls its middle once";
        if (mLocation == nullptr) {
            ADD_FAILURE() << className << "'s segment never reached its middle: its hand-over is not checked";
            return false;
        }
        if (index + 1 < kLocations.size())
            return CheckHandOver(className, kLocations[index + 1]);
        return true;
    }

    // After L's final action: cutscene 10 to its end, the credits, the main menu, and what the
    // end of the game leaves of the player.
    void PlayTheEnd()
    {
        // L's segment took cutscene 10's first frame.
        const auto cutscene = [&] { return dynamic_cast<Brio::Cutscene*>(mGame.TopScreen()); };
        mGame.WaitUntil([&] { return cutscene() != nullptr; }, "cutscene 10", 10.0f);
        const Brio::Cutscene* ending = cutscene();
        // The final action (a correct use) has counted its own points by now.
        const int pointsAfterFinalAction = Player()->miPoints;
        const std::map<int, TrophyState> trophiesAfterFinalAction = Trophies(*Player());
        mGame.FastForwardUntil([&] { return cutscene() != nullptr && cutscene() != ending; }, "the credits", 300.0f);
        mCheckpoints.Take("end: credits");
        mGame.FastForwardUntil([&] { return Menu(mGame) && Menu(mGame)->GetMenuScene(); }, "the main menu after the credits",
                               600.0f);
        mGame.Run(1.0f);
        mCheckpoints.Take("end: main menu");
        EXPECT_EQ(mGame.ScreenNames(), std::vector<std::string>{"TMenuScreen"}) << "the main menu alone on top";
        if (!InStack(mGame, mLocation)) {
            const Brio::sLevelInfo* record =
                Brio::GameStatsCollectorProbe::Record(*Player()->GetStatsCollector(), mLocationGameId);
            EXPECT_TRUE(record && record->iPlays >= 1 && !record->bUnsolved) << "L reported solved";
        }

        // The progress is gone; the player's name, points, time played, settings and earned
        // trophies stay.
        const std::shared_ptr<Brio::PlayerProfile> player = Player();
        EXPECT_TRUE(player->m_Vars.empty()) << "named values left: " << player->m_Vars.size() << ", the first "
                                            << (player->m_Vars.empty() ? "" : player->m_Vars.begin()->first);
        EXPECT_EQ(player->msCurLocation, "");
        const std::string save = Brio::GamesBase::GetLocationSavePath();
        EXPECT_FALSE(save.empty() || fs::exists(save)) << "no game in progress: " << save;
        EXPECT_TRUE(mGame.App().GetNotebookInfo()->ListDiscoveredLocations().empty()) << "the notebook starts afresh";
        const Kept after = KeptOf(*player);
        EXPECT_EQ(after.name, mBeforeEnd.name);
        // Only a trophy earned since the final action adds points; none was earned again.
        int earnedPoints = 0;
        std::string earned;
        for (const auto& [id, trophy] : after.trophies)
            if (trophy.finished &&
                !(trophiesAfterFinalAction.count(id) && trophiesAfterFinalAction.at(id).finished)) {
                earnedPoints += trophy.points;
                earned += " " + std::to_string(id);
            }
        EXPECT_EQ(after.points, pointsAfterFinalAction + earnedPoints)
            << "trophies earned since the final action:" << earned;
        EXPECT_GE(after.activeTime, mBeforeEnd.activeTime);
        EXPECT_EQ(after.soundVolume, mBeforeEnd.soundVolume);
        EXPECT_EQ(after.musicVolume, mBeforeEnd.musicVolume);
        EXPECT_EQ(after.customCursor, mBeforeEnd.customCursor);
        EXPECT_EQ(after.fullscreen, mBeforeEnd.fullscreen);
        CheckTrophiesAfterTheEnd(after.trophies);
        EXPECT_EQ(mWitness->DifferencesAfterEnd(mWitnessBefore, mThresholds), "")
            << "the trophies after the end against their rules";

        // "Play" once more: a new game in A with its opening cutscene, which plays to its end.
        BrioTest::ClickPlay(mGame);
        mGame.FastForwardUntil([&] { return cutscene() != nullptr; }, "cutscene 1 of the new game", 30.0f);
        EXPECT_EQ(LocationsInStack(mGame), std::vector<std::string>{"TLocationA"}) << "A beneath cutscene 1";
        mCheckpoints.Take("new game: cutscene 1");
        BrioTest::WaitForLocationBuilt(mGame, "TLocationA");
        EXPECT_EQ(Player()->msCurLocation, "TLocationA");
        CheckTrophiesAfterTheEnd(Trophies(*Player()));

        // The HUD's menu back to the main menu, and the main menu's exit question: Yes.
        auto* again = dynamic_cast<Brio::TakeUseGamesBase*>(mGame.TopScreen());
        const auto* hud = again ? dynamic_cast<const Brio::TMenuWidget*>(again->GetHud().get()) : nullptr;
        ASSERT_TRUE(hud) << "A's HUD";
        mGame.PressKey(platform::keys::Escape);
        mGame.Click(WidgetCentre(*hud->GetExitButton()));
        mGame.Click(WidgetCentre(*hud->GetYesButton()));
        mGame.FastForwardUntil([&] { return Menu(mGame) && Menu(mGame)->GetMenuScene(); }, "the main menu");
        mGame.Run(1.0f);
        mGame.Click("_root.Menu.button3");
        ASSERT_TRUE(Menu(mGame) && Menu(mGame)->IsExitQuestionShown());
        mGame.Click("_root.YESNO.YES_CLIP.YesBtn");
        EXPECT_EQ(mGame.WaitForEnd(5.0f), 0);
        mCheckpoints.Finish("the end of the program");
    }

private:
    SegmentHooks Hooks(const Segment& segment)
    {
        SegmentHooks hooks;
        hooks.checkpoint = [this](const std::string& name) { mCheckpoints.Take(name); };
        hooks.middle = [this, &segment] { Middle(segment); };
        hooks.beforeFinalAction = [this] { BeforeFinalAction(); };
        return hooks;
    }

    // The location on top, settled. The player opens the trophy room from the HUD: covered, the
    // location writes its save, and the per-user folder is kept with the location's state.
    void Middle(const Segment& segment)
    {
        ++mMiddles;
        auto* location = dynamic_cast<Brio::TakeUseGamesBase*>(mGame.TopScreen());
        ASSERT_TRUE(location && segment.className == location->GetClassName())
            << "the middle of " << segment.className << " with " << mGame.ScreenNames().back() << " on top";
        mLocation = location;
        mLocationGameId = location->GetGameId();
        EXPECT_EQ(Player()->msCurLocation, segment.className) << "the player's current location";
        // G files its places as the player moves between its two (G2 at its first visit, G1 at the
        // first return): its hand-over checks them.
        if (segment.className != "TLocationG") {
            EXPECT_TRUE(PlaceDiscovered(mGame, segment.className)) << segment.className << " in the notebook";
        }

        const std::string dump = segment.dump(mGame);
        const std::string commands = CommandCounts(*location);
        const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(location->GetHud().get());
        ASSERT_TRUE(hud && hud->GetResetButton()) << segment.className << " has the HUD's trophies button";
        mGame.Click(WidgetCentre(*hud->GetResetButton()));
        const auto room = [&] { return dynamic_cast<Brio::TTrophyRoom*>(mGame.TopScreen()); };
        mGame.WaitUntil([&] { return room() && room()->IsBuilt(); }, "the trophy room over " + segment.className,
                        10.0f);
        EXPECT_FALSE(location->IsSavePending());
        const fs::path kept = ContinueFolder(segment.className);
        fs::remove_all(kept);
        fs::create_directories(kept);
        fs::copy(mHome, kept / "home", fs::copy_options::recursive);
        WriteText(kept / "dump.txt", dump);
        WriteText(kept / "commands.txt", commands);

        mGame.Run(0.5f);
        mGame.Click("_root.ExitButton");
        mGame.WaitUntil([&] { return mGame.TopScreen() == location; }, segment.className + " back on top", 5.0f);
        mGame.Run(0.5f);
        EXPECT_EQ(segment.dump(mGame), dump) << "the trophy room changed " << segment.className;
    }

    void BeforeFinalAction()
    {
        mBeforeEnd = KeptOf(*Player());
        // The rules replayed over every statistics event of the run give the profile's trophies.
        mThresholds = BrioTest::TrophyThresholds::Read();
        EXPECT_EQ(mWitness->Differences(mThresholds), "") << "the trophies against their rules; the events:\n"
                                                          << mWitness->DescribeEvents();
        mWitnessBefore = mWitness->Snapshot();
        // The demo's thresholds make the run earn a trophy of each kind and fail one.
        std::set<std::string> earnedKinds;
        bool failed = false;
        for (const auto& [id, trophy] : mWitnessBefore.trophies) {
            failed = failed || trophy.failed;
            if (trophy.finished)
                earnedKinds.insert(KindOf(trophy.rule));
        }
        EXPECT_EQ(earnedKinds, (std::set<std::string>{"count", "summed time", "each under a time"}))
            << "the kinds of trophy earned";
        EXPECT_TRUE(failed) << "a trophy failed on the way";
    }

    // How a trophy counts: events, games with a summed time, or games each under a time.
    static std::string KindOf(BrioTest::TrophyRule rule)
    {
        using BrioTest::TrophyRule;
        switch (rule) {
        case TrophyRule::LocationsSum:
        case TrophyRule::MinigameSum:
            return "summed time";
        case TrophyRule::MinigameEach:
        case TrophyRule::StageEach:
        case TrophyRule::ListUnder:
        case TrophyRule::AllListsUnder:
            return "each under a time";
        default:
            return "count";
        }
    }

    // Earned trophies stay earned; the others start afresh; none is earned again.
    void CheckTrophiesAfterTheEnd(const std::map<int, TrophyState>& after)
    {
        EXPECT_EQ(after.size(), mBeforeEnd.trophies.size()) << "every trophy once";
        for (const auto& [id, before] : mBeforeEnd.trophies) {
            const auto found = after.find(id);
            if (found == after.end()) {
                ADD_FAILURE() << "trophy " << id << " is gone";
                continue;
            }
            EXPECT_EQ(found->second.finished, before.finished) << "trophy " << id << " kept, or fresh";
            EXPECT_FALSE(found->second.failed) << "trophy " << id << " starts afresh";
        }
    }

    bool CheckHandOver(const std::string& from, const std::string& to)
    {
        const Brio::TakeUseGamesBase* old = mLocation;
        mGame.WaitUntil([&] { return !InStack(mGame, old); }, from + " removed", 30.0f);
        EXPECT_EQ(LocationsInStack(mGame), std::vector<std::string>{to}) << "the hand-over from " << from;
        EXPECT_EQ(mGame.ScreenNames().front(), "TMenuScreen");
        const Brio::sLevelInfo* record =
            Brio::GameStatsCollectorProbe::Record(*Player()->GetStatsCollector(), mLocationGameId);
        EXPECT_TRUE(record && record->iPlays >= 1 && !record->bUnsolved) << from << " reported solved";
        EXPECT_TRUE(PlaceDiscovered(mGame, from)) << from << " still in the notebook";
        EXPECT_EQ(mWitness->Differences(BrioTest::TrophyThresholds::Read()), "")
            << "the trophies against their rules at the hand-over from " << from;
        return LocationsInStack(mGame) == std::vector<std::string>{to};
    }

    PlayDriver& mGame;
    Checkpoints mCheckpoints;
    int mMiddles = 0;
    const Brio::TakeUseGamesBase* mLocation = nullptr;
    std::int32_t mLocationGameId = 0;
    Kept mBeforeEnd;
    std::shared_ptr<BrioTest::TrophyWitness> mWitness;
    BrioTest::TrophyThresholds mThresholds;
    BrioTest::TrophySnapshot mWitnessBefore;

public:
    fs::path mHome;
};

TEST(Chain, WholeGame)
{
    const auto started = std::chrono::steady_clock::now();
    BrioTest::TempFolder home;
    BrioTest::PlayOptions options;
    options.seed = kSeed;
    options.dataHome = home.Path();
    fs::remove_all(ChainFolder());
    PlayDriver game(options);
    ChainRun run(game);
    run.mHome = home.Path();

    run.StartAsNewPlayer();
    if (HasFatalFailure())
        return;
    BrioTest::ClickPlay(game);
    bool whole = true;
    for (std::size_t index = 0; index < kLocations.size() && whole; ++index)
        whole = run.PlayLocation(index);
    if (whole)
        run.PlayTheEnd();

    Checkpoints& checkpoints = run.GetCheckpoints();
    if (Rewriting() && whole && !HasFailure()) {
        ChecksumList::Merge(checkpoints.Taken(), true);
        std::printf("The reference list %s is rewritten.\n", ReferencePath().string().c_str());
    } else if (whole && !Rewriting()) {
        for (const std::string& name : checkpoints.ReferenceNames()) {
            const bool taken = std::any_of(checkpoints.Taken().begin(), checkpoints.Taken().end(),
                                           [&](const auto& entry) { return entry.first == name; });
            EXPECT_TRUE(taken || name.rfind(kContinuePrefix, 0) == 0)
                << "the reference list's checkpoint \"" << name << "\" was not reached";
        }
    }

    const auto missed = game.GetUnexpectedLookups(AllowedMisses());
    EXPECT_TRUE(missed.empty()) << "the demo data holds every name the whole game asks for:\n"
                                << BrioTest::LookupRecorder::Describe(missed);
    const auto raw = game.GetRawTextsShown();
    EXPECT_TRUE(raw.empty()) << "the game shows no id or file name as text:\n" << DescribeTexts(raw);

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("The chain: %.0f s of wall time, %.0f s of game time, %d frames drawn (%d of them read back), "
                "%zu checkpoints; the longest pass %s.\n",
                seconds, game.GetGameSeconds(), game.GetFrameCount() + game.GetUnseenFrameCount(),
                game.GetFrameCount(), checkpoints.Taken().size(), checkpoints.DescribeLongest().c_str());
}

// Run before Chain.WholeGame in this build folder: the chain is played from the start up to the
// location, which keeps its folder in its middle as the whole game does.
void PlayChainUpTo(const std::string& className)
{
    BrioTest::TempFolder home;
    BrioTest::PlayOptions options;
    options.seed = kSeed;
    options.dataHome = home.Path();
    PlayDriver game(options);
    ChainRun run(game);
    run.mHome = home.Path();
    run.StartAsNewPlayer();
    if (testing::Test::HasFatalFailure())
        return;
    BrioTest::ClickPlay(game);
    for (std::size_t index = 0; index < kLocations.size(); ++index)
        if (!run.PlayLocation(index) || kLocations[index] == className)
            return;
}

// A fresh game on the per-user folder the chain kept in the location's middle: "Play" enters the
// location as it was, with each pending command (an ambient loop) once.
void ContinueIn(const std::string& className)
{
    const fs::path kept = ContinueFolder(className);
    if (!fs::exists(kept / "dump.txt"))
        PlayChainUpTo(className);
    ASSERT_TRUE(fs::exists(kept / "dump.txt")) << "no per-user folder was kept for " << className;
    const Segment& segment = BrioTest::FindSegment(className);
    BrioTest::TempFolder home;
    fs::copy(kept / "home", home.Path(), fs::copy_options::recursive);
    BrioTest::PlayOptions options;
    options.seed = kSeed;
    options.dataHome = home.Path();
    PlayDriver game(options);
    Checkpoints checkpoints(game);
    game.Start();
    game.FastForwardToScreen("TMenuScreen", 120.0f);
    // The menu records its current player only when it goes, so the game left in a location asks
    // for a new name; cancelling it takes the first player, the chain's only one.
    game.FastForwardUntil([&] { return Brio::GetCurrentPlayerProfile() || Menu(game)->IsCreateFrameOpen(); },
                          "the menu's player settled", 10.0f);
    if (!Brio::GetCurrentPlayerProfile())
        game.Click(WidgetCentre(*Menu(game)->GetCreateCancelButton()));
    const std::wstring player(kPlayer, kPlayer + std::char_traits<char>::length(kPlayer));
    ASSERT_TRUE(Brio::GetCurrentPlayerProfile() && Player()->m_Name == player) << "the chain's player current";
    BrioTest::ClickPlay(game);
    Brio::TakeUseGamesBase& location = BrioTest::WaitForLocationBuilt(game, className);
    // Settled, as the chain kept it.
    BrioTest::Settle(game, location);
    EXPECT_EQ(segment.dump(game), ChainReadText(kept / "dump.txt")) << className << " continued from its save";
    EXPECT_EQ(CommandCounts(location), ChainReadText(kept / "commands.txt"))
        << "the pending commands of " << className << " (each ambient loop once)";
    checkpoints.Take(kContinuePrefix + className);
    if (Rewriting() && !::testing::Test::HasFailure())
        ChecksumList::Merge(checkpoints.Taken(), false);
    const auto missed = game.GetUnexpectedLookups(AllowedMisses());
    EXPECT_TRUE(missed.empty()) << BrioTest::LookupRecorder::Describe(missed);
    const auto raw = game.GetRawTextsShown();
    EXPECT_TRUE(raw.empty()) << "the game shows no id or file name as text:\n" << DescribeTexts(raw);
}

// Chain.ContinueInA, ...: one for each location of the chain.
[[maybe_unused]] const bool gContinueInRegistered = [] {
    BrioTest::RegisterPerLocation(
        "Chain", "ContinueIn", [](const Brio::sListedLocation& location) { return location.inChain; }, ContinueIn,
        __FILE__, __LINE__);
    return true;
}();

// The same seed and the same input give the same frames: G's segment, with its minigame and its
// cutscene, played twice from the start of the program.
TEST(Chain, SegmentGPlaysTheSameFramesTwice)
{
    std::vector<std::uint64_t> checkpoints[2];
    std::vector<std::uint64_t> frames[2];
    for (int run = 0; run < 2; ++run) {
        BrioTest::PlayOptions options = BrioTest::AtLocation("TLocationG");
        options.seed = kSeed;
        options.watchRuns = true;
        PlayDriver game(options);
        checkpoints[run] = BrioTest::PlaySegmentAlone(game, "TLocationG");
        frames[run] = game.GetFrameChecksums();
        if (HasFailure())
            return;
    }
    EXPECT_FALSE(checkpoints[0].empty());
    EXPECT_EQ(checkpoints[0], checkpoints[1]) << "the checkpoints' frames";
    ASSERT_EQ(frames[0].size(), frames[1].size()) << "the frames read back";
    const auto differ = std::mismatch(frames[0].begin(), frames[0].end(), frames[1].begin());
    EXPECT_TRUE(differ.first == frames[0].end())
        << "the runs part at frame " << (differ.first - frames[0].begin()) << " of " << frames[0].size();
}

} // namespace
