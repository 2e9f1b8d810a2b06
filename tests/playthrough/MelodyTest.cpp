// The stalactite melody in the real game on the demo data, opened above a location as location
// H opens it, with its results heard by the test: a new player's tutorial, then the three
// melodies repeated by clicking the stalactites (read from the scene's variables), with a wrong
// note and a hint through the HUD on the way; and a second run left through the skip after one
// stage, resumed later at the stage the profile kept.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"
#include "support/game/TestLocation.h"

#include "framework/core/LookupObserver.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/minigames/melody/OrderGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Brio::TH1OrderGame;
using BrioTest::Aim;
using BrioTest::PlayDriver;
using BrioTest::TestLocation;

namespace {

class Melody : public ::testing::Test {
protected:
    ~Melody() override
    {
        if (game.IsRunning())
            Brio::SetCurrentPlayerProfile(nullptr);
    }

    // The game loaded, a new player, and the test location on top.
    void StartAtLocation()
    {
        BrioTest::StartAtTestLocation(game, location);
    }

    // What location H does: the screen made with the application, its result callback given,
    // pushed above the location; then until its set-up ran.
    void OpenMelody()
    {
        melody = std::make_shared<TH1OrderGame>(Brio::GetGameApp());
        melody->SetResultCallback([this](const Brio::sMinigameResult& result) {
            if (result.kind == Brio::sMinigameResult::STAGE)
                stages.push_back(result.value);
            else
                ends.push_back(result.kind);
        });
        game.PushScreen(melody);
        game.WaitForScreen("TH1OrderGame");
        game.WaitUntil([&] { return melody->IsSetUp(); }, "the melody's set-up", 1.0f);
    }

    // The melody of a stage as the scene's variable writes it.
    std::vector<int> SceneMelody(int stage) const
    {
        std::string text;
        melody->GetSubGame().scene->QueryVarString("Sequence" + std::to_string(stage), text, "");
        std::vector<Brio::sOrderNote> notes;
        EXPECT_TRUE(TH1OrderGame::ParseSequence(text, notes).empty()) << text;
        std::vector<int> indices;
        for (const Brio::sOrderNote& note : notes)
            indices.push_back(note.index);
        return indices;
    }

    static std::string Stalactite(int index) { return "Stal" + std::to_string(index + 1); }

    // The playback is not watched: fast-forwarded.
    void WaitForInput()
    {
        game.FastForwardUntil([&] { return !melody->IsBusy(); }, "the melody's playback", 30.0f);
    }

    void WaitForText(const std::string& text)
    {
        game.WaitUntil([&] { return !game.GetMessages().empty() && game.GetMessages().back() == text; }, text, 5.0f);
    }

    // Clicks the notes, from the first on.
    void ClickNotes(const std::vector<int>& notes, std::size_t from = 0)
    {
        for (std::size_t i = from; i < notes.size(); ++i)
            game.Click(Stalactite(notes[i]));
    }

    bool CounterShown(int stagesLeft) const
    {
        const Brio::ClipPtr clip = melody->GetSubGame().scene->GetClip(TH1OrderGame::CounterPath(stagesLeft));
        return clip && clip->IsVisible();
    }

    PlayDriver game;
    std::shared_ptr<TestLocation> location;
    std::shared_ptr<TH1OrderGame> melody;
    std::vector<int> stages;
    // The results other than the stages.
    std::vector<Brio::sMinigameResult::eKind> ends;
};

TEST_F(Melody, ANewPlayersTutorialThenThreeMelodiesWithAWrongNoteAndAHint)
{
    StartAtLocation();
    OpenMelody();
    EXPECT_EQ(game.ScreenNames(), (std::vector<std::string>{"TMenuScreen", "TestLocation", "TH1OrderGame"}));
    game.Step();
    EXPECT_EQ(game.App().GetCursor(), TH1OrderGame::kCursorSlot) << "the machete";
    const std::vector<int> first = SceneMelody(1);
    const std::vector<int> second = SceneMelody(2);
    const std::vector<int> third = SceneMelody(3);
    ASSERT_EQ(first.front(), 0) << "the tutorial points at the first stalactite";
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);

    // The tutorial: its panel, then the first stalactite starts the melody.
    WaitForText("tutorial ORDER_HINT_1");
    BrioTest::AddToGallery(game, "Melody");
    game.Click(Aim::At(512.0f, 400.0f));
    WaitForText("message ORDER_HINT_2");
    EXPECT_FALSE(melody->IsMelodyStarted());
    game.Click(Stalactite(0));
    EXPECT_TRUE(melody->IsMelodyStarted());
    EXPECT_TRUE(melody->IsBusy());
    WaitForInput();
    WaitForText("message ORDER_HINT_3");

    // The first note ends the close-up; the last text is clicked away and the melody goes on.
    game.Click(Stalactite(first[0]));
    WaitForText("message ORDER_HINT_4");
    game.Click(Aim::At(512.0f, 400.0f));
    game.Run(0.5f);
    EXPECT_TRUE(Brio::IsGameCompleted(TH1OrderGame::kTutorialSeen));
    EXPECT_EQ(melody->GetPlayerInput(), std::vector<int>{first[0]});
    const std::uint64_t beforeFirst = game.GetFrameChecksums().back();
    ClickNotes(first, 1);
    EXPECT_EQ(stages, std::vector<int>{3});
    game.Run(1.5f);
    const std::uint64_t afterFirst = game.GetFrameChecksums().back();
    EXPECT_NE(afterFirst, beforeFirst) << "the counter stalactite fell";

    // The second melody: a wrong note replays it; a hint after two notes replays the rest.
    WaitForInput();
    EXPECT_EQ(melody->GetCurrentSequence().size(), second.size());
    game.Click(Stalactite((second[0] + 1) % TH1OrderGame::kStalactites));
    EXPECT_TRUE(melody->IsBusy());
    EXPECT_TRUE(melody->GetPlayerInput().empty());
    WaitForInput();
    ClickNotes({second[0], second[1]});
    game.Click("_root.Hint");
    EXPECT_TRUE(melody->IsBusy()) << "the HUD's hint button replays the rest";
    EXPECT_EQ(melody->GetPlaybackQueue().size(), second.size() - 2);
    WaitForInput();
    EXPECT_EQ(melody->GetPlayerInput(), (std::vector<int>{second[0], second[1]}));
    ClickNotes(second, 2);
    EXPECT_EQ(stages, (std::vector<int>{3, 2}));
    game.Run(1.5f);
    const std::uint64_t afterSecond = game.GetFrameChecksums().back();
    EXPECT_NE(afterSecond, afterFirst);

    // The third melody ends the minigame: back at the location.
    WaitForInput();
    ClickNotes(third);
    EXPECT_EQ(stages, (std::vector<int>{3, 2, 1}));
    game.WaitForScreen("TestLocation", 4.0f);
    EXPECT_EQ(ends, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::FINISHED});
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(TH1OrderGame::kProgressKey, -1), 0);
    EXPECT_NE(game.App().GetCursor(), TH1OrderGame::kCursorSlot);

    const std::vector<BrioTest::ExpectedMiss> expected = {
        {Brio::LookupKind::SceneVariable, "MajorHint*", "the scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the scenes set no sub-view values"},
        {Brio::LookupKind::SceneVariable, "mb*", "the scenes set no sub-view values"},
        {Brio::LookupKind::Clip, "_root.Hint", "looked for in the melody's scene before the HUD's"},
    };
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << "the melody's data holds what it asks for:\n"
                                << BrioTest::LookupRecorder::Describe(missed);
}

TEST_F(Melody, SkippedAfterOneStageAndResumedAtTheStageKept)
{
    StartAtLocation();
    Brio::AddCompletedGame(TH1OrderGame::kTutorialSeen);
    OpenMelody();
    EXPECT_TRUE(melody->IsMelodyStarted()) << "no tutorial the second time";
    WaitForInput();
    ClickNotes(SceneMelody(1));
    EXPECT_EQ(stages, std::vector<int>{3});
    WaitForInput();

    // What the HUD's finish button runs.
    melody->SkipMinigame();
    EXPECT_EQ(stages, (std::vector<int>{3, 2, 1}));
    game.WaitForScreen("TestLocation", 2.0f);
    EXPECT_EQ(ends, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::SKIPPED});
    EXPECT_EQ(Brio::GetCurrentPlayerProfile()->GetInt(TH1OrderGame::kProgressKey, -1), 2);

    // Location H opens it again: the second melody, its counter already in the water.
    stages.clear();
    OpenMelody();
    EXPECT_EQ(melody->GetStagesLeft(), 2);
    EXPECT_FALSE(CounterShown(3));
    EXPECT_TRUE(CounterShown(2));
    EXPECT_EQ(melody->GetCurrentSequence().size(), SceneMelody(2).size());
    WaitForInput();
    ClickNotes(SceneMelody(2));
    EXPECT_EQ(stages, std::vector<int>{2});
}

} // namespace
