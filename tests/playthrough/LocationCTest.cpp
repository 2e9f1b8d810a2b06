// Location C, the memory board, played in the real game on its generated data: "Play" on a
// profile whose current location is the board; the crystal out of the chink onto its slot, the
// launcher, the tutorials, then each stage played back from memory (the driver notes where each
// gem lies before the board falls and drags it back there), a stay cut short by the HUD's exit
// and resumed through "Play", the end, and the exit towards location D: the board's segment of the
// whole game's run.

#include "support/StatsRecording.h"
#include "Segments.h"
#include "support/game/PlayDriver.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/BouncingBody.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/core/SceneControlHelper.h"
#include "game/hud/MenuWidget.h"
#include "game/items/Inventory.h"
#include "game/locations/c/TMemoBoard.h"
#include "game/screens/MenuScreen.h"
#include "support/game/LocationDescriptions.h"
#include "support/game/LocationPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

using BrioTest::Aim;
using BrioTest::ExpectedMiss;
using BrioTest::LookupRecorder;
using BrioTest::PlayDriver;
using Brio::TMemoBoard;

namespace {

BrioTest::PlayOptions BoardOptions(std::vector<std::string> completed = {})
{
    BrioTest::PlayOptions options;
    Brio::ProfileSeed seed;
    seed.location = TMemoBoard::kClassName;
    seed.completedGames = std::move(completed);
    options.profile = seed;
    return options;
}

TMemoBoard* Board(PlayDriver& game)
{
    return dynamic_cast<TMemoBoard*>(game.TopScreen());
}

// Until the board is built and its first start has run.
TMemoBoard& WaitForBoard(PlayDriver& game)
{
    game.FastForwardUntil(
        [&game] {
            TMemoBoard* board = Board(game);
            return board && board->IsSceneReady() && board->GetResetButton();
        },
        "the memory board built and started");
    return *Board(game);
}

// Play in the menu, with the profile's player (selected as the menu will, the first time).
TMemoBoard& EnterThroughPlayC(PlayDriver& game, bool selectPlayer)
{
    game.WaitForScreen("TMenuScreen");
    game.FastForwardUntil(
        [&game] {
            const auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
            return menu && menu->GetMenuScene();
        },
        "the menu built");
    if (selectPlayer) {
        EXPECT_TRUE(Brio::SelectPlayerProfile(L"Tester"));
    }
    game.Run(1.0f);
    game.Click("_root.Menu.button1");
    return WaitForBoard(game);
}

// The crystal from the chink onto its slot, then the launcher: the board game runs.
void Launch(PlayDriver& game, TMemoBoard& board)
{
    game.Click("Chink");
    game.WaitUntil([&] { return board.GetInventory()->GetFlights().empty(); }, "the crystal in the inventory");
    game.PickItem("HiddenCrystal");
    const std::size_t shown = game.GetMessages().size();
    game.UseHeldItemOn("HiddenCrystalSlot");
    ASSERT_TRUE(board.GetLauncher()) << "the crystal made the launcher";
    BrioTest::Settle(game, board);
    // A right use says nothing: not the board's words for a thing of no use.
    for (std::size_t i = shown; i < game.GetMessages().size(); ++i)
        EXPECT_EQ(game.GetMessages()[i].find("_CANT_USE"), std::string::npos) << game.GetMessages()[i];
    // The entry stands on the woken board, whose game it opens.
    const Brio::BrioVector2 entry = Brio::GetWorldPosition(*board.GetLauncher());
    const Brio::BrioVector2 centre = board.GetBoardCentre();
    EXPECT_LT(std::abs(entry.x - centre.x), 150.0f) << "the entry beside the board";
    EXPECT_LT(std::abs(entry.y - centre.y), 190.0f) << "the entry off the board";
    game.Click("M2");
    EXPECT_TRUE(board.IsInMinigame());
    EXPECT_TRUE(board.IsCrystalFound());
}

// The points each gem belongs on, relative to the board's centre, noted before the fall.
std::vector<Brio::BrioVector2> NoteHoles(const TMemoBoard& board)
{
    std::vector<Brio::BrioVector2> holes;
    const Brio::BrioVector2 centre = board.GetBoardCentre();
    for (int i = 0; i < board.GetGemCount(); ++i) {
        const Brio::BrioVector2 at = board.GetGemBody(i)->GetPosition();
        holes.emplace_back(at.x - centre.x, at.y - centre.y);
    }
    return holes;
}

// A drop snaps the gem to the first free hole of the table under it: the gem is let go where its
// own hole is that first one (on the hole itself when nothing else is under it).
Brio::BrioVector2 DropPoint(const TMemoBoard& board, int gem)
{
    const Brio::BouncingBody& body = *board.GetGemBody(gem);
    const Brio::Rect rect = body.GetRect();
    const Brio::BrioVector2 at = body.GetPosition();
    const Brio::BrioVector2 target = board.GetTargetPoint(gem);
    for (int radius = 0; radius <= 32; radius += 4)
        for (const int dx : {0, -radius, radius})
            for (const int dy : {0, -radius, radius}) {
                const Brio::BrioVector2 drop(target.x + static_cast<float>(dx), target.y + static_cast<float>(dy));
                Brio::Rect moved = rect;
                moved.mX += static_cast<int>(drop.x - at.x);
                moved.mY += static_cast<int>(drop.y - at.y);
                if (board.FindFreeHole(moved) == board.GetTargetHole(gem))
                    return drop;
            }
    return target;
}

bool Covers(const Brio::Rect& r, const Brio::BrioVector2& point)
{
    return point.x >= r.mX && point.x < r.mX + r.mWidth && point.y >= r.mY && point.y < r.mY + r.mHeight;
}

// No other gem lies on the gem's hole.
bool HoleUncovered(const TMemoBoard& board, int gem)
{
    for (int other = 0; other < board.GetGemCount(); ++other)
        if (other != gem && Covers(board.GetGemBody(other)->GetRect(), board.GetTargetPoint(gem)))
            return false;
    return true;
}

// A free hole that is no gem's own, to put a gem aside.
Brio::BrioVector2 AsidePoint(const TMemoBoard& board)
{
    const Brio::BrioVector2 centre = board.GetBoardCentre();
    for (int hole = 0; hole < TMemoBoard::kHoleCount; ++hole) {
        const Brio::BrioVector2 point(centre.x + static_cast<float>(TMemoBoard::kHoles[hole].mX),
                                      centre.y + static_cast<float>(TMemoBoard::kHoles[hole].mY));
        bool taken = false;
        for (int gem = 0; gem < board.GetGemCount() && !taken; ++gem) {
            const Brio::Rect r = board.GetGemBody(gem)->GetRect();
            taken = board.GetTargetHole(gem) == hole || Covers(r, point);
        }
        if (!taken)
            return point;
    }
    return centre;
}

// Accept drops the board; once it has landed each gem is clicked and its hole clicked. The
// check tutorial of a new player comes with the first drop that does not win the stage: its
// close-up ends on the accept button, and the reset tutorial is clicked away.
void PlayStageC(PlayDriver& game, TMemoBoard& board)
{
    game.WaitUntil([&] { return board.GetAcceptButton()->IsActive(); }, "the accept button");
    const int gems = board.GetGemCount();
    const std::vector<Brio::BrioVector2> holes = NoteHoles(board);
    for (int i = 0; i < gems; ++i)
        EXPECT_TRUE(board.IsGemOnTarget(i)) << "gem " << i << " lies on its hole before the fall";
    BrioTest::CloseNotice(game, board);
    game.Click("AcceptButton");
    game.FastForwardUntil([&] { return board.IsPlayActive(); }, "the board landed");
    game.WaitUntil(
        [&] {
            for (int i = 0; i < gems; ++i)
                if (!board.GetGemBody(i)->IsStopped())
                    return false;
            return true;
        },
        "the gems at rest", 10.0f);
    // Gems may lie on one another, or on another gem's hole, which refuses a drop there: the
    // driver clicks the gems that are off their holes in turn and brings back whichever gem the
    // click picked up.
    for (int moves = 0; moves < 3 * gems && board.IsPlayActive(); ++moves) {
        // A gem whose hole nothing covers first, else any gem off its hole, in turn.
        int off = -1;
        for (int n = 0; n < gems; ++n) {
            const int gem = (moves + n) % gems;
            if (board.IsGemOnTarget(gem))
                continue;
            if (off < 0)
                off = gem;
            if (HoleUncovered(board, gem)) {
                off = gem;
                break;
            }
        }
        ASSERT_GE(off, 0) << "every gem is back but the stage is not won";
        // A gem that lies wholly under another cannot be clicked: a player takes one on top.
        for (int n = 0; n < gems && !game.Sees(Aim(TMemoBoard::kFirstGemButton + off)); ++n) {
            if (!board.IsGemOnTarget(n))
                off = n;
        }
        // A trophy may come with a gem put back.
        BrioTest::CloseNotice(game, board);
        game.Click(Aim(TMemoBoard::kFirstGemButton + off));
        int picked = -1;
        for (int i = 0; i < gems; ++i)
            if (board.GetDraggedGem() == board.GetGemBody(i))
                picked = i;
        ASSERT_GE(picked, 0) << "the click picked up a gem";
        // The gem picked lay over the one clicked for and is home already: it is put aside.
        const Brio::BrioVector2 drop =
            picked != off && board.IsGemOnTarget(picked) ? AsidePoint(board) : DropPoint(board, picked);
        game.Click(Aim::At(drop.x, drop.y));
        EXPECT_FALSE(board.GetDraggedGem());
        if (board.IsAcceptCloseUp()) {
            game.Click("AcceptButton");
            EXPECT_EQ(game.GetMessages().back(), "message MEMO_TUT_RESET");
            game.Click(Aim::At(512.0f, 65.0f));
            game.WaitUntil([&] { return !board.IsMessageVisible(); }, "the reset tutorial closed", 5.0f);
            EXPECT_TRUE(Brio::IsGameCompleted("MemoGame"));
        }
    }
    EXPECT_FALSE(board.IsPlayActive()) << "the last gem on its hole won the stage";
}

// The exit, open once the board game has ended, hands over to location D, which builds under
// its loading screen. The profile records the board as ended.
void LeaveThroughExit(PlayDriver& game, TMemoBoard& board)
{
    game.FastForwardUntil([&] { return board.GetExitObject()->IsActive(); }, "the exit open");
    BrioTest::Settle(game, board);
    std::vector<std::string> events;
    const auto recorder = std::make_shared<BrioTest::StatsRecorder>(events, "");
    Brio::GetStatsCollector()->AddListener(recorder);
    game.Click("Exit");
    EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool("MEMO_MINIGAME_ENDED", false));
    BrioTest::WaitForLocationBuilt(game, "TLocationD");
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationD"}));
    // The board's record ends solved.
    const auto finished = std::find(events.begin(), events.end(), "OnGameFinished TMemoBoard");
    ASSERT_NE(finished, events.end()) << testing::PrintToString(events);
    EXPECT_FALSE(recorder->seen[static_cast<std::size_t>(finished - events.begin())].bUnsolved);
}

std::vector<ExpectedMiss> ExpectedMissesC()
{
    std::vector<ExpectedMiss> expected =
        BrioTest::ExpectedMisses(BrioTest::DescribedLocation(TMemoBoard::kClassName));
    const std::vector<ExpectedMiss> common = {
        {Brio::LookupKind::Resource, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::File, "SND_COMMON_*", "the common sounds are not in the demo data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_ITEM_PICK_UP", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_ITEM_FLOATING", "not in the common data yet"},
        {Brio::LookupKind::Resource, "PARTICLE_COMMON_GLIMMERING", "not in the common data yet"},
        {Brio::LookupKind::File, "properties\\localized\\Tutorial.xml",
         "the common tutorial texts are not in the demo data yet"},
        {Brio::LookupKind::Clip, "_root.exit", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.YESNO.YES_CLIP.YesBtn", "looked for in the location's scene before the HUD's"},
        {Brio::LookupKind::Clip, "_root.MinigameEndButt.ButtonClip.Button",
         "looked for in the location's scene before the HUD's"},
    };
    expected.insert(expected.end(), common.begin(), common.end());
    return expected;
}

} // namespace

namespace {

// The board's misses and those of location D's build.
std::vector<ExpectedMiss> ExpectedMissesOnToD()
{
    std::vector<ExpectedMiss> expected = ExpectedMissesC();
    const std::vector<ExpectedMiss> inD = BrioTest::LocationExpectedMisses("TLocationD");
    expected.insert(expected.end(), inD.begin(), inD.end());
    return expected;
}

} // namespace

namespace {

// What the board keeps for a "Continue" (in the player's profile): the stage, the way in, the
// board game's course and the tutorials shown.
std::string DumpC(const TMemoBoard& board)
{
    std::ostringstream out;
    out << "gems " << board.GetGemCount() << ", in minigame " << board.IsInMinigame() << ", ended "
        << board.IsMinigameEnded() << ", crystal found " << board.IsCrystalFound() << ", verify tutorial "
        << board.IsVerifyTutorialShown() << ", pickup tutorial " << board.IsPickupTutorialShown() << "\n";
    return out.str();
}

std::string DumpOnTopC(PlayDriver& game)
{
    const TMemoBoard* board = Board(game);
    return board ? DumpC(*board) : std::string("(the board not on top)");
}

// The memory board from its build to the hand-over to D: the crystal, the launcher, the three
// stages played back from memory, the exit; returns once D is pushed.
// Minigames: the board game itself, each stage played from the gems' holes noted before the fall
// (it has no solver); its tutorials clicked through.
void PlayC(PlayDriver& game, const BrioTest::SegmentHooks& hooks)
{
    TMemoBoard* board = &WaitForBoard(game);
    BrioTest::Settle(game, *board);
    EXPECT_EQ(board->GetGemCount(), 2);
    hooks.checkpoint("C built");
    // The board writes its progress to the profile only as it leaves the stack: the middle comes
    // before there is any, so the player's files on disk hold the board as it is.
    hooks.middle();
    board = &WaitForBoard(game);
    BrioTest::Settle(game, *board);
    Launch(game, *board);
    hooks.checkpoint("C board game");

    // Stage 1 (the launch tutorial's close-up ends on the accept button, which drops the board).
    PlayStageC(game, *board);
    game.FastForwardUntil([&] { return board->GetGemCount() == 3 && board->GetAcceptButton()->IsActive(); },
                          "stage 2");
    BrioTest::Settle(game, *board);
    hooks.checkpoint("C stage 2");
    PlayStageC(game, *board);
    game.FastForwardUntil([&] { return board->GetGemCount() == 4 && board->GetAcceptButton()->IsActive(); },
                          "stage 3");
    PlayStageC(game, *board);

    // The end: the board rises away, the exit opens and hands over to location D.
    game.FastForwardUntil([&] { return board->IsMinigameEnded(); }, "the end of the board game");
    EXPECT_FALSE(board->IsInMinigame());
    EXPECT_TRUE(board->IsLastStageWon());
    hooks.checkpoint("C board ended");
    game.FastForwardUntil([&] { return board->GetExitObject()->IsActive(); }, "the exit open");
    BrioTest::Settle(game, *board);
    // Every gem rises away with the board, those put back on the holes nearest the floor too.
    game.FastForwardUntil([&] { return board->GetBoardCentre().y < -200.0f; }, "the board out of sight");
    for (int i = 0; i < board->GetGemCount(); ++i)
        EXPECT_FALSE(game.Sees(Aim(TMemoBoard::kFirstGemButton + i))) << "gem " << i << " stays behind";
    game.Click("Exit");
    EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool("MEMO_MINIGAME_ENDED", false));
    game.FastForwardUntil(
        [&game] {
            const std::vector<std::string> names = game.ScreenNames();
            return std::find(names.begin(), names.end(), "TLocationD") != names.end();
        },
        "location D pushed");
}

const bool kRegisteredC = BrioTest::RegisterSegment({TMemoBoard::kClassName, PlayC, DumpOnTopC});

} // namespace

TEST(LocationC, Walkthrough)
{
    PlayDriver game(BoardOptions());
    std::vector<std::string> events;
    const auto recorder = std::make_shared<BrioTest::StatsRecorder>(events, "");
    const BrioTest::Segment& segment = BrioTest::FindSegment(TMemoBoard::kClassName);
    BrioTest::StartToMenu(game);
    BrioTest::ClickPlay(game);
    std::vector<std::uint64_t> frames;
    BrioTest::SegmentHooks hooks = BrioTest::StandaloneHooks(game, segment, frames);
    // The board keeps its progress in the player's profile, written as the player leaves. The
    // profile is read again on the way back: its statistics are heard from then on.
    hooks.middle = [&recorder, middle = hooks.middle] {
        middle();
        Brio::GetStatsCollector()->AddListener(recorder);
        EXPECT_TRUE(Brio::GetCurrentPlayerProfile()->GetBool("MEMO_SAVED", false));
        EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt("MEMO_ITEMS_COUNT", 0), 2);
        EXPECT_FALSE(Brio::GetCurrentPlayerProfile()->GetBool("MEMO_HIDDEN_CRYSTAL_FOUND", true));
        EXPECT_FALSE(Brio::GetCurrentPlayerProfile()->GetBool("MEMO_IN_MINIGAME", true));
    };
    segment.play(game, hooks);

    // D builds under its loading screen; the board's record ends solved.
    BrioTest::WaitForLocationBuilt(game, "TLocationD");
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TLocationD"}));
    const auto finished = std::find(events.rbegin(), events.rend(), "OnGameFinished TMemoBoard");
    ASSERT_NE(finished, events.rend()) << testing::PrintToString(events);
    EXPECT_FALSE(recorder->seen[static_cast<std::size_t>(events.rend() - finished - 1)].bUnsolved);

    ASSERT_EQ(frames.size(), 4u);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "checkpoint " << i << " shows what changed";
    const auto missed = game.GetUnexpectedLookups(ExpectedMissesOnToD());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}

TEST(LocationC, SkipThroughTheHudAfterTheCountdown)
{
    PlayDriver game(BoardOptions({"MemoGame"}));
    game.Start();
    TMemoBoard& board = EnterThroughPlayC(game, true);
    BrioTest::Settle(game, board);
    Launch(game, board);
    EXPECT_FALSE(board.IsAcceptCloseUp()) << "no launch tutorial for a player who has seen it";
    const auto* hud = dynamic_cast<const Brio::TMenuWidget*>(board.GetHud().get());
    ASSERT_TRUE(hud);
    game.FastForwardUntil([&] { return hud->IsEndButtonShown(); }, "the countdown run out", 90.0f);
    game.SkipMinigame();
    EXPECT_FALSE(board.IsInMinigame());
    game.FastForwardUntil([&] { return board.IsMinigameEnded(); }, "the end of the board game");
    EXPECT_FALSE(board.IsLastStageWon());
    // The stages won show as gems on the sockets of a captioned row, one socket a stage.
    const auto scene = board.GetBoardScene();
    ASSERT_TRUE(scene);
    EXPECT_TRUE(scene->GetClip("_root.StagesWon")) << "the row's caption";
    float left = -1.0f;
    for (int n = 1; n <= 3; ++n) {
        const Brio::ClipPtr socket = scene->GetClip("_root.StageSocket" + std::to_string(n));
        ASSERT_TRUE(socket) << n;
        const Brio::BrioVector2 at = socket->GetAbsolutePosition();
        EXPECT_GT(at.x, left) << "socket " << n << " right of the one before";
        left = at.x;
        for (const char* part : {"a", "b"}) {
            const Brio::ClipPtr gem = scene->GetClip("_root.shake3.stage" + std::to_string(n) + part);
            ASSERT_TRUE(gem) << n << part;
            EXPECT_NEAR(gem->GetAbsolutePosition().x, at.x, 1.0f) << n << part;
            EXPECT_NEAR(gem->GetAbsolutePosition().y, at.y, 1.0f) << n << part;
        }
    }
    LeaveThroughExit(game, board);
    const auto missed = game.GetUnexpectedLookups(ExpectedMissesOnToD());
    EXPECT_TRUE(missed.empty()) << LookupRecorder::Describe(missed);
}
