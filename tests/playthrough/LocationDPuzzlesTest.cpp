// The puzzles of location D's first two halls in the real game on its generated data, their
// handlers called as the objects call them: the fires as timelines, the axes as a table, the
// wheels minigame's results, the exit, the masks' sockets and the cubbies behind the door.

#include "support/StatsRecording.h"
#include "support/game/LocationPlay.h"
#include "support/game/PlayDriver.h"

#include "framework/profiles/GameStatsCollector.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/NotebookInfo.h"
#include "game/core/MinigamePointer.h"
#include "game/core/ProfileOperations.h"
#include "game/core/SceneControlHelper.h"
#include "game/items/Inventory.h"
#include "game/items/Item.h"
#include "game/locations/d/TLocationD.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Brio::TLocationD;
using BrioTest::PlayDriver;

namespace {

// An item made from its description: the wheel's lies in D2's library, the others in D1's.
boost::shared_ptr<Brio::Item> Make(TLocationD& d, const std::string& name)
{
    Brio::TakeUseHost::sSubGame* const current = d.GetCurrentSubGame();
    d.SetCurrentSubGame(name == "Wheel" ? &d.SubGameD2() : &d.SubGameD1());
    boost::shared_ptr<Brio::Item> item = d.CreateItemByName(name, name, name + "Def");
    d.SetCurrentSubGame(current);
    return item;
}

boost::shared_ptr<Brio::ActiveObject> ObjectDPuzzles(TLocationD::sSubGame& subGame, const std::string& name)
{
    const auto object = BrioTest::FindObject(subGame, name);
    EXPECT_TRUE(object) << name;
    return object;
}

boost::shared_ptr<Brio::TImageExRenderable> ImageDPuzzles(TLocationD::sSubGame& subGame, const std::string& path)
{
    return subGame.scene->GetContentAs<Brio::TImageExRenderable>(path);
}

bool Lit(TLocationD::sSubGame& subGame, const std::string& path)
{
    const auto fader = subGame.scene->GetContentAs<Brio::TFaderInf>(path);
    return fader && fader->IsRunning();
}

void HoldStill(TLocationD::sSubGame& subGame, const std::string& path)
{
    const auto fader = subGame.scene->GetContentAs<Brio::TFaderInf>(path);
    ASSERT_TRUE(fader) << path;
    fader->SetRunning(false);
}

int CountInInventoryDPuzzles(const TLocationD& d, const std::string& name)
{
    const std::vector<std::string> names = BrioTest::InventoryNames(d);
    int count = static_cast<int>(std::count(names.begin(), names.end(), name));
    for (const auto& flight : d.GetInventory()->GetFlights())
        count += flight.item && flight.item->GetName() == name ? 1 : 0;
    return count;
}

// The messages shown since the mark.
std::vector<std::string> Since(const PlayDriver& game, std::size_t mark)
{
    const auto& all = game.GetMessages();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
}

TLocationD& Start(PlayDriver& game)
{
    TLocationD& d = BrioTest::StartIn<TLocationD>(game);
    BrioTest::Settle(game, d);
    return d;
}

} // namespace

TEST(LocationDPuzzles, FiresTurnRubiesBlackAndGiveThemBack)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = Start(game);
    TLocationD::sSubGame& d1 = d.SubGameD1();
    for (int n = 1; n <= 3; ++n) {
        auto ruby = Make(d, "Ruby");
        EXPECT_EQ(d.mD1FireUse(*ObjectDPuzzles(d1, "Fire" + std::to_string(n)), ruby), Brio::USE_CORRECT) << n;
        EXPECT_FALSE(ruby) << "taken by the fire";
    }
    const auto fire1 = ObjectDPuzzles(d1, "Fire1");
    const auto black = ImageDPuzzles(d1, "_root.Fire1.black");
    ASSERT_TRUE(black);

    // A second ruby into a full fire is refused without a word.
    const std::size_t mark = game.GetMessages().size();
    auto another = Make(d, "Ruby");
    EXPECT_EQ(d.mD1FireUse(*fire1, another), Brio::USE_WRONG);
    EXPECT_TRUE(another) << "kept";

    // Half way through the 3 s, the machete does nothing.
    game.Run(1.5f);
    EXPECT_THAT(Since(game, mark), testing::IsEmpty());
    EXPECT_NEAR(black->GetFader()->GetAlpha(), 0.5f, 0.05f);
    auto machete = Make(d, "Machete");
    EXPECT_EQ(d.mD1FireUse(*fire1, machete), Brio::USE_WRONG);
    EXPECT_TRUE(fire1->IsActive());

    // Black: the machete empties the fire and the black ruby comes 0.8 s later; the third one
    // empties the fires' hints.
    game.Run(1.6f);
    EXPECT_GE(black->GetFader()->GetAlpha(), 0.95f);
    for (const auto& fire : d.GetFires())
        EXPECT_EQ(fire->GetHintText(), "D1_FIRE_HINT2");
    for (int n = 1; n <= 3; ++n) {
        const auto fire = ObjectDPuzzles(d1, "Fire" + std::to_string(n));
        EXPECT_EQ(d.mD1FireUse(*fire, machete), Brio::USE_CORRECT) << n;
        EXPECT_FALSE(fire->IsActive());
        game.Run(0.75f);
        EXPECT_EQ(CountInInventoryDPuzzles(d, "BlackRuby"), n - 1) << n;
        game.Run(0.1f);
        EXPECT_EQ(CountInInventoryDPuzzles(d, "BlackRuby"), n) << n;
        EXPECT_TRUE(fire->IsActive());
        EXPECT_FALSE(ImageDPuzzles(d1, "_root.Fire" + std::to_string(n) + ".black")->IsVisible());
        EXPECT_EQ(d.GetFires().front()->GetHintText(), n < 3 ? "D1_FIRE_HINT2" : "") << n;
    }
    EXPECT_EQ(d.GetRubiesFromFire(), 3);
    // An empty fire: the machete's warning.
    const std::size_t before = game.GetMessages().size();
    EXPECT_EQ(d.mD1FireUse(*fire1, machete), Brio::USE_WRONG);
    game.Run(0.3f);
    EXPECT_THAT(Since(game, before), testing::Contains("message D1_USE_MACHETE_FIRE"));
}

TEST(LocationDPuzzles, AxesTakeWheelsAndReadyTheWheelsGame)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = Start(game);
    TLocationD::sSubGame& d1 = d.SubGameD1();
    // The glows held still first, so that the ones the axes start show.
    for (const char* glow : {"_root.WheelGlowIns", "_root.WheelGlow"})
        for (int axis = 1; axis <= 4; ++axis)
            HoldStill(d1, glow + std::to_string(axis));
    // (axis, item, result, message)
    const struct {
        const char* axis;
        const char* item;
        Brio::eUseResult result;
        const char* message;
    } rows[] = {
        {"Axis1", "Wheel", Brio::USE_WRONG, "D1_WHEEL_ALREADY_INSERTED"},
        {"Axis2", "Machete", Brio::USE_WRONG, "D1_USE_MACHETE_AXIS"},
        {"Axis2", "Ruby", Brio::USE_WRONG, "D1_USE_RUBY_AXIS"},
        {"Axis3", "BlackRuby", Brio::USE_WRONG, "D1_USE_RUBY_AXIS"},
        {"Axis2", "Wheel", Brio::USE_CORRECT, nullptr},
        {"Axis2", "Wheel", Brio::USE_WRONG, "D1_WHEEL_ALREADY_INSERTED"},
        {"Axis3", "Wheel", Brio::USE_CORRECT, nullptr},
    };
    for (const auto& row : rows) {
        auto item = Make(d, row.item);
        ASSERT_TRUE(item) << row.item;
        const std::size_t mark = game.GetMessages().size();
        EXPECT_EQ(d.mD1AxisUse(*ObjectDPuzzles(d1, row.axis), item), row.result) << row.axis << " " << row.item;
        EXPECT_EQ(!item, row.result == Brio::USE_CORRECT) << row.axis << " " << row.item;
        game.Run(0.3f);
        if (row.message) {
            EXPECT_THAT(Since(game, mark), testing::Contains(std::string("message ") + row.message)) << row.axis;
        }
        d.HideMessage();
        game.Run(0.5f);
    }
    EXPECT_EQ(d.GetWheelsOnAxes(), 2);
    EXPECT_FALSE(d.IsWheelsGameReady());
    // The wheels put on show on their axes; the first axis shows its own from the start.
    for (int axis : {1, 2, 3}) {
        const std::string place = "_root.WheelOnBoard" + std::to_string(axis);
        const Brio::ClipPtr clip = d1.scene->GetClip(place);
        ASSERT_TRUE(clip) << place;
        const auto fader = d1.scene->GetContentAs<Brio::TFaderInf>(place);
        EXPECT_TRUE(fader ? fader->GetAlpha() > 0.5f : clip->IsVisible()) << place << " drawn";
        const Brio::BrioVector2 on = Brio::GetWorldPosition(*ObjectDPuzzles(d1, "Axis" + std::to_string(axis)));
        EXPECT_NEAR(clip->GetAbsolutePosition().x, on.x, 1.0f) << place;
        EXPECT_NEAR(clip->GetAbsolutePosition().y, on.y, 1.0f) << place;
    }
    const auto empty = d1.scene->GetContentAs<Brio::TFaderInf>("_root.WheelOnBoard4");
    ASSERT_TRUE(empty);
    EXPECT_LE(empty->GetAlpha(), 0.01f) << "the fourth axis still looks empty";
    // Below three wheels the axes holding one blink.
    for (int axis : {1, 2, 3})
        EXPECT_TRUE(Lit(d1, "_root.WheelGlowIns" + std::to_string(axis))) << axis;
    EXPECT_FALSE(Lit(d1, "_root.WheelGlowIns4"));
    EXPECT_FALSE(d.GetWheelsPointer()->IsEnabled());
    d.mD1TableClick(*d.GetTable());
    game.Run(1.0f);
    EXPECT_EQ(game.TopScreen(), &d) << "not ready: nothing launched";

    // The third wheel readies the table, which launches the wheels game; a second launch
    // pushes the same object.
    auto wheel = Make(d, "Wheel");
    EXPECT_EQ(d.mD1AxisUse(*ObjectDPuzzles(d1, "Axis4"), wheel), Brio::USE_CORRECT);
    EXPECT_TRUE(d.IsWheelsGameReady());
    EXPECT_TRUE(d.GetWheelsPointer()->IsEnabled());
    EXPECT_EQ(d.GetTable()->GetHintText(), "");
    for (int axis = 1; axis <= 4; ++axis)
        EXPECT_TRUE(Lit(d1, "_root.WheelGlow" + std::to_string(axis))) << axis;
    BrioTest::Settle(game, d);
    Brio::AddCompletedGame("TMinigameWheels2D");
    d.mD1TableClick(*d.GetTable());
    game.FastForwardToScreen("TMinigameWheels2D");
    const Brio::Widget* first = game.TopScreen();
    EXPECT_EQ(d.GetWheelsGame().get(), first);
    dynamic_cast<Brio::GamesBase&>(*game.TopScreen()).ExitMinigame();
    game.FastForwardToScreen(TLocationD::kClassName);
    game.FastForward(1.0f);
    d.mD1CentralCircleClick(*ObjectDPuzzles(d1, "CentralCircle"));
    game.FastForwardToScreen("TMinigameWheels2D");
    EXPECT_EQ(game.TopScreen(), first) << "the same minigame again";
}

TEST(LocationDPuzzles, WheelsResultsLightTheEyesAndTheWinOpensTheGate)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = Start(game);
    TLocationD::sSubGame& d1 = d.SubGameD1();
    // The eyes' faders held still first, so that the ones a result starts show.
    for (int eyes = 1; eyes <= 4; ++eyes)
        HoldStill(d1, "_root.Eyes" + std::to_string(eyes));
    // Stages outside 1 to 4 do nothing; stage 2 lights the first two pairs of eyes.
    for (int stage : {0, 5, -1})
        d.mD1WheelsGameExit(stage);
    for (int eyes = 1; eyes <= 4; ++eyes)
        EXPECT_FALSE(Lit(d1, "_root.Eyes" + std::to_string(eyes))) << eyes;
    d.mD1WheelsGameExit(2);
    EXPECT_TRUE(Lit(d1, "_root.Eyes1"));
    EXPECT_TRUE(Lit(d1, "_root.Eyes2"));
    EXPECT_FALSE(Lit(d1, "_root.Eyes3"));
    EXPECT_FALSE(Lit(d1, "_root.Eyes4"));

    // The win: all four, the gate 155 px up in 3 s, the exit clickable, the shadow gone.
    const Brio::ClipPtr gate = d1.scene->GetClip("_root.Gate");
    ASSERT_TRUE(gate);
    const float shut = gate->GetPosition().y;
    ASSERT_TRUE(d.GetExit()->GetClickHandler().empty());
    d.mD1WheelsGameWon();
    for (int eyes = 1; eyes <= 4; ++eyes)
        EXPECT_TRUE(Lit(d1, "_root.Eyes" + std::to_string(eyes))) << eyes;
    EXPECT_TRUE(d.IsGateOpened());
    EXPECT_FALSE(d.GetExit()->GetClickHandler().empty());
    EXPECT_FALSE(d.GetShadowCommand());
    game.Run(1.5f);
    EXPECT_NEAR(gate->GetPosition().y, shut - 77.5f, 1.0f);
    game.Run(1.6f);
    EXPECT_NEAR(gate->GetPosition().y, shut - 155.0f, 0.5f);
    game.FastForward(30.0f);
    EXPECT_FALSE(d.GetShadowCommand()) << "for good";
}

TEST(LocationDPuzzles, TheExitLeavesOnceWithOrWithoutTheScratchSeen)
{
    for (const bool scratchSeen : {false, true}) {
        SCOPED_TRACE(scratchSeen ? "scratch seen" : "scratch unseen");
        PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
        TLocationD& d = Start(game);
        d.mD1WheelsGameWon();
        game.Run(3.5f);
        BrioTest::Settle(game, d);
        if (scratchSeen) {
            d.mD1ScratchClick(*ObjectDPuzzles(d.SubGameD1(), "Scratch"));
            BrioTest::Settle(game, d);
            d.HideMessage();
            game.Run(0.5f);
        }
        ASSERT_EQ(d.IsScratchOpened(), scratchSeen);
        const auto click = [&] { d.GetExit()->GetClickHandler()(*d.GetExit()); };
        click();
        EXPECT_TRUE(d.IsScratchOpened());
        if (scratchSeen) {
            EXPECT_EQ(d.GetDepartures(), 1) << "at once";
        } else {
            EXPECT_EQ(d.GetDepartures(), 0) << "the trace's text first";
            EXPECT_TRUE(d.IsMessageVisible());
            game.WaitUntil([&] { return d.GetDepartures() > 0; }, "the departure once the text has gone", 30.0f);
        }
        // Clicked again, and the trace's poll: still one departure.
        click();
        game.Run(1.0f);
        EXPECT_EQ(d.GetDepartures(), 1);
        game.FastForwardUntil([&] { return d.GetEndCutscene() != nullptr; }, "cutscene 3");
        EXPECT_EQ(d.GetDepartures(), 1);
        if (!scratchSeen)
            continue;
        // Cutscene 3 with its story note; at its end D reports itself solved and goes.
        std::string noteLocation;
        std::string noteName;
        int noteType = 0;
        ASSERT_TRUE(game.App().GetNotebookInfo()->GetLastNote(noteLocation, noteName, noteType));
        EXPECT_EQ(noteLocation, "D1");
        EXPECT_EQ(noteName, "CUTSCENE3_TEXT");
        std::vector<std::string> events;
        const auto recorder = std::make_shared<BrioTest::StatsRecorder>(events, "");
        Brio::GetStatsCollector()->AddListener(recorder);
        game.FastForwardUntil(
            [&] {
                const std::vector<std::string> names = game.ScreenNames();
                return std::find(names.begin(), names.end(), TLocationD::kClassName) == names.end();
            },
            "D handed over");
        const auto finished = std::find(events.begin(), events.end(), "OnGameFinished TLocationD");
        ASSERT_NE(finished, events.end()) << testing::PrintToString(events);
        EXPECT_FALSE(recorder->seen[static_cast<std::size_t>(finished - events.begin())].bUnsolved);
        EXPECT_EQ(std::count(events.begin(), events.end(), "OnGameFinished TLocationD"), 1);
    }
}

// What the masks take is drawn where it is asked for: the stones in the sockets and the glows
// on the masks' eyes, above the middle of the mask (where its nose is).
TEST(LocationDPuzzles, SocketsAndGlowsSitOnTheMasksEyes)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = Start(game);
    TLocationD::sSubGame& d2 = d.SubGameD2();
    const struct {
        const char* path;
        int face;
        bool centred;  // a glow over both eyes, else one socket
    } onEyes[] = {
        {"_root.Face2.red1", 2, false},   {"_root.Face2.black1", 2, false}, {"_root.Face2.red2", 2, false},
        {"_root.Face2.black2", 2, false}, {"_root.Face4.red1", 4, false},   {"_root.Face4.black1", 4, false},
        {"_root.GlowEyes2a", 2, true},    {"_root.GlowEyes4a", 4, true},    {"_root.GlowEyes1", 1, true},
        {"_root.GlowEyes5", 5, true},     {"_root.GlowEyesBig3", 3, true},  {"_root.GlowEyesBig4", 4, true},
    };
    for (const auto& row : onEyes) {
        const auto face = ObjectDPuzzles(d2, "Face" + std::to_string(row.face));
        const auto clip = d2.scene->GetTransform(row.path);
        ASSERT_TRUE(face && clip) << row.path;
        const Brio::BrioVector2 at = clip->GetAbsolutePosition();
        const Brio::BrioVector2 middle = face->GetPosition();
        EXPECT_LT(at.y, middle.y - 1.0f) << row.path;
        EXPECT_GT(at.y, middle.y - face->GetHeight() / 2.0f) << row.path;
        if (row.centred)
            EXPECT_NEAR(at.x, middle.x, 3.0f) << row.path;
        else
            EXPECT_NEAR(std::abs(at.x - middle.x), 11.0f, 3.0f) << row.path;
    }
}

// The masks' sockets in the order of their cases: two reds handed back, a red waiting and a
// black replacing it, a red refused beside a black, the door at the third black socket.
TEST(LocationDPuzzles, MasksTakeBlackRubiesAndHandRedOnesBack)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = Start(game);
    d.mGotoD2(*d.GetExit());
    BrioTest::Settle(game, d);
    TLocationD::sSubGame& d2 = d.SubGameD2();
    const auto face2 = ObjectDPuzzles(d2, "Face2");
    const auto face4 = ObjectDPuzzles(d2, "Face4");
    const auto red1 = ImageDPuzzles(d2, "_root.Face2.red1");
    const auto red2 = ImageDPuzzles(d2, "_root.Face2.red2");
    const auto black1 = ImageDPuzzles(d2, "_root.Face2.black1");
    ASSERT_TRUE(red1 && red2 && black1);

    // The first red waits in its socket without a word; the second sends both back after 3 s,
    // the way back to D1 locked meanwhile.
    std::size_t mark = game.GetMessages().size();
    auto ruby = Make(d, "Ruby");
    EXPECT_EQ(d.mD2Face2Use(*face2, ruby), Brio::USE_WRONG);
    EXPECT_FALSE(ruby);
    game.Run(0.3f);
    EXPECT_TRUE(red1->IsVisible());
    EXPECT_THAT(Since(game, mark), testing::IsEmpty());
    EXPECT_TRUE(d.GetD2GotoD1()->IsActive());
    ruby = Make(d, "Ruby");
    EXPECT_EQ(d.mD2Face2Use(*face2, ruby), Brio::USE_WRONG);
    EXPECT_TRUE(red2->IsVisible());
    EXPECT_FALSE(d.GetD2GotoD1()->IsActive());
    EXPECT_FALSE(face2->IsActive());
    game.Run(2.9f);
    EXPECT_EQ(CountInInventoryDPuzzles(d, "Ruby"), 0);
    EXPECT_FALSE(d.GetD2GotoD1()->IsActive());
    game.Run(0.2f);
    EXPECT_EQ(CountInInventoryDPuzzles(d, "Ruby"), 2);
    EXPECT_TRUE(d.GetD2GotoD1()->IsActive());
    EXPECT_TRUE(face2->IsActive());
    EXPECT_FALSE(red1->IsVisible());
    EXPECT_FALSE(red2->IsVisible());
    BrioTest::Settle(game, d);

    // A red waiting, then a black: the red comes back at once, the black counts.
    ruby = Make(d, "Ruby");
    EXPECT_EQ(d.mD2Face2Use(*face2, ruby), Brio::USE_WRONG);
    auto black = Make(d, "BlackRuby");
    EXPECT_EQ(d.mD2Face2Use(*face2, black), Brio::USE_CORRECT);
    EXPECT_EQ(CountInInventoryDPuzzles(d, "Ruby"), 3);
    EXPECT_FALSE(red1->IsVisible());
    EXPECT_TRUE(black1->IsVisible());

    // A red beside a black: refused with the mask's hint, the ruby kept.
    mark = game.GetMessages().size();
    ruby = Make(d, "Ruby");
    EXPECT_EQ(d.mD2Face2Use(*face2, ruby), Brio::USE_WRONG);
    EXPECT_TRUE(ruby);
    game.Run(0.3f);
    EXPECT_THAT(Since(game, mark), testing::Contains("message D2_FACE2_HINT2"));

    // Face4's red goes back alone at the mask; the door waits for the third black socket.
    ruby = Make(d, "Ruby");
    EXPECT_EQ(d.mD1Face2Use(*face4, ruby), Brio::USE_WRONG);
    game.Run(3.1f);
    EXPECT_EQ(CountInInventoryDPuzzles(d, "Ruby"), 4);
    black = Make(d, "BlackRuby");
    EXPECT_EQ(d.mD2Face2Use(*face2, black), Brio::USE_CORRECT);
    EXPECT_TRUE(d.GetStonyPlate(1)->IsActive()) << "two of three";
    black = Make(d, "BlackRuby");
    EXPECT_EQ(d.mD1Face2Use(*face4, black), Brio::USE_CORRECT);
    EXPECT_FALSE(d.GetStonyPlate(1)->IsActive());
    EXPECT_FALSE(d.GetStonyPlate(2)->IsActive());
    // The door in front of the cubbies sinks into the floor: shown while it waits, fading as it
    // goes down, gone when it is down.
    const auto door = d.SubGameD2().scene->GetContentAs<Brio::TImageExRenderable>("_root.Doors");
    ASSERT_TRUE(door);
    game.Run(1.4f);
    EXPECT_GT(door->GetFader()->GetAlpha(), 0.9f) << "still shut";
    game.Run(1.6f);
    EXPECT_GT(door->GetFader()->GetAlpha(), 0.2f);
    EXPECT_LT(door->GetFader()->GetAlpha(), 0.8f) << "half way down";
    game.Run(1.4f);
    EXPECT_FALSE(d.GetCuby(1)->IsActive());
    game.Run(0.2f);
    EXPECT_TRUE(d.GetCuby(1)->IsActive()) << "4.5 s after the door started";
    EXPECT_LT(door->GetFader()->GetAlpha(), 0.05f) << "sunk out of sight";
    EXPECT_TRUE(d.GetCuby(2)->IsActive());
    EXPECT_TRUE(d.GetGamePointer(1)->IsEnabled());
    EXPECT_TRUE(d.GetGamePointer(2)->IsEnabled());
}

// A refused red ruby makes its mask's eyes flare; the flare dies down by the time the rubies
// are back, and flares again at the next refusal.
TEST(LocationDPuzzles, ARefusedRubyFlaresTheMasksEyesAndTheyGoDark)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = Start(game);
    d.mGotoD2(*d.GetExit());
    BrioTest::Settle(game, d);
    TLocationD::sSubGame& d2 = d.SubGameD2();
    const struct {
        const char* mask;
        const char* glow;
        int rubies;  // the reds that fill its sockets
    } masks[] = {{"Face2", "_root.GlowEyes2a", 2}, {"Face4", "_root.GlowEyes4a", 1}};
    for (const auto& row : masks) {
        const auto mask = ObjectDPuzzles(d2, row.mask);
        const auto glow = d2.scene->GetContentAs<Brio::TFaderInf>(row.glow);
        ASSERT_TRUE(mask && glow) << row.glow;
        EXPECT_FALSE(Lit(d2, row.glow)) << row.glow << " dark before any ruby";
        for (int refusal = 1; refusal <= 2; ++refusal) {
            for (int n = 0; n < row.rubies; ++n) {
                auto ruby = Make(d, "Ruby");
                EXPECT_EQ(row.mask == std::string("Face4") ? d.mD1Face2Use(*mask, ruby) : d.mD2Face2Use(*mask, ruby),
                          Brio::USE_WRONG);
            }
            game.Run(0.1f);
            EXPECT_TRUE(Lit(d2, row.glow)) << row.glow << ", refusal " << refusal;
            EXPECT_GT(glow->GetAlpha(), 0.5f) << row.glow << ", refusal " << refusal;
            game.Run(3.2f);
            ASSERT_TRUE(mask->IsActive()) << row.mask << " takes rubies again";
            EXPECT_FALSE(Lit(d2, row.glow)) << row.glow << ", refusal " << refusal;
            EXPECT_LT(glow->GetAlpha(), 0.05f) << row.glow << ", refusal " << refusal;
        }
    }
}

// A cubby's minigame left unsolved opens nothing and comes back as the same object; won or
// skipped (its result won), the lid opens and the wheel is given.
TEST(LocationDPuzzles, CubbiesOpenOnAWonOrSkippedMinigame)
{
    PlayDriver game(BrioTest::AtLocation(TLocationD::kClassName));
    TLocationD& d = Start(game);
    d.mGotoD2(*d.GetExit());
    d.mD2EnableCubbys();
    BrioTest::Settle(game, d);

    d.mD2Game1Win(false);
    game.Run(0.5f);
    EXPECT_EQ(CountInInventoryDPuzzles(d, "Wheel"), 0);
    EXPECT_TRUE(d.GetCuby(1)->IsActive());
    d.mD2Game1Win(true);
    EXPECT_FALSE(d.GetCuby(1)->IsActive());
    EXPECT_FALSE(d.GetGamePointer(1)->IsEnabled());
    game.Run(0.1f);
    EXPECT_EQ(CountInInventoryDPuzzles(d, "Wheel"), 1);

    Brio::AddCompletedGame(Brio::TwoMatchingMinigame::kClassName);
    d.mD2Cubby2Click(*d.GetCuby(2));
    game.FastForwardToScreen(Brio::TwoMatchingMinigame::kClassName);
    const Brio::Widget* pairs = game.TopScreen();
    game.FastForward(1.0f);
    dynamic_cast<Brio::GamesBase&>(*game.TopScreen()).ExitMinigame();
    game.FastForwardToScreen(TLocationD::kClassName);
    EXPECT_EQ(CountInInventoryDPuzzles(d, "Wheel"), 1);
    EXPECT_TRUE(d.GetCuby(2)->IsActive());
    game.FastForward(1.0f);
    d.mD2Cubby2Click(*d.GetCuby(2));
    game.FastForwardToScreen(Brio::TwoMatchingMinigame::kClassName);
    EXPECT_EQ(game.TopScreen(), pairs) << "the same minigame again";
    game.SolveMinigame();
    game.FastForwardToScreen(TLocationD::kClassName);
    game.FastForward(1.0f);
    EXPECT_EQ(CountInInventoryDPuzzles(d, "Wheel"), 2);
    EXPECT_FALSE(d.GetCuby(2)->IsActive());
}
