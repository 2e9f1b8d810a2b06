// The stalactite melody: its melody texts, the playback's timeline, attempts, hints, stages kept
// in the profile, the skip, the strike's shake, the tutorial and the cursor.
#include "OrderTestSupport.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/ActiveObject.h"
#include "framework/scene/Clip.h"
#include "framework/scene/TransModifier.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"
#include "tools/datagen/DrawList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "support/SourceDir.h"

using Brio::sOrderNote;
using Brio::TH1OrderGame;
using BrioTest::FindInLog;
using BrioTest::OrderGameTest;

namespace {

// Drops the pauses, so that a test can compare the order of the notes alone.
std::vector<int> Indices(const std::vector<sOrderNote>& notes)
{
    std::vector<int> indices;
    for (const sOrderNote& note : notes)
        indices.push_back(note.index);
    return indices;
}

// The indices of kDefaultSequence in order. The parse test below spells out the same melody with
// its pauses, so a change to the default has to be made in both places.
const std::vector<int> kDefaultIndices = {0, 2, 1, 3, 2, 5, 7};

// --- the melody text ---------------------------------------------------------------------------

TEST(OrderSequence, ReadsNotesAndLeavesOutWhatNamesNoStalactite)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<sOrderNote> notes;
        std::vector<std::string> rejected;
    };
    // Two ways of leaving a note out are told apart here. A token without a colon, such as '4' or
    // 'x', vanishes silently, while one with a colon whose index or pause is unusable comes back
    // word for word in the rejected list. In '04:2:9' the index reads as 4 and the pause as 2, and
    // the rest is dropped.
    const std::vector<Case> cases = {
        {"the default melody",
         TH1OrderGame::kDefaultSequence,
         {{0, 1.5f}, {2, 0.5f}, {1, 1.0f}, {3, 0.8f}, {2, 0.5f}, {5, 1.5f}, {7, 1.0f}},
         {}},
        {"tokens without a colon", "4 0:1 x 7:2", {{0, 1.0f}, {7, 2.0f}}, {}},
        {"blanks and control characters between tokens", "\t\n 1:0.5\r\x01 2:0.25\x7f 3:1   ",
         {{1, 0.5f}, {2, 0.25f}, {3, 1.0f}}, {}},
        {"indices outside 0 to 7, or none", "-1:1 8:1 99:1 6:1 99999999999999999999:1 :1 x:2", {{6, 1.0f}},
         {"-1:1", "8:1", "99:1", "99999999999999999999:1", ":1", "x:2"}},
        {"what follows the number is ignored, as the C library reads it", "3x:0.5s 04:2:9", {{3, 0.5f}, {4, 2.0f}},
         {}},
        {"pauses: none is 0, a negative one 0, a long one cut, no number left out",
         "1: 2:-3 3:1e9 4:nan 5:inf", {{1, 0.0f}, {2, 0.0f}, {3, TH1OrderGame::kLongestPause}}, {"4:nan", "5:inf"}},
        {"an empty melody", "", {}, {}},
        {"nothing but blanks", " \t ", {}, {}},
    };
    for (const Case& c : cases) {
        // The vector starts with a note in it, to show that ParseSequence replaces what it is
        // given; the empty melody's case would fail if it only appended.
        std::vector<sOrderNote> notes = {{5, 5.0f}};
        const std::vector<std::string> rejected = TH1OrderGame::ParseSequence(c.text, notes);
        EXPECT_EQ(notes, c.notes) << c.name;
        EXPECT_EQ(rejected, c.rejected) << c.name;
    }
}

// The fallback works per melody: one whose notes are all rejected and one whose variable is absent
// both become the default, while a melody that keeps a single valid note stays as it is, however
// short.
TEST_F(OrderGameTest, AMelodyWithNothingLeftPlaysTheDefaultAndKeepsItsValidNotes)
{
    // SceneText leaves a variable with an empty value out, which makes Sequence2 the missing one.
    // In Sequence3 the byte ff is no valid UTF-8 and c2 9b encodes the control character U+009B,
    // so both have to appear escaped in the message.
    UseScene(SceneText({{"Sequence1", "9:1 12:1"}, {"Sequence2", ""}, {"Sequence3", "8:1 4:0.5 x\xff\xc2\x9b:1"}}));
    SkipTutorial();
    // The capture has to enclose Open, because the melodies are read, and their rejected notes
    // reported, while the screen is set up.
    testing::internal::CaptureStderr();
    Open();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("leaves out the note 'x\\xff\\u009b:1'"), std::string::npos) << said;
    EXPECT_EQ(said.find('\xff'), std::string::npos) << "no raw byte reaches the error stream";
    EXPECT_EQ(Indices(game->GetSequence(0)), kDefaultIndices) << "every note rejected";
    EXPECT_EQ(Indices(game->GetSequence(1)), kDefaultIndices) << "the variable missing";
    EXPECT_EQ(Indices(game->GetSequence(2)), std::vector<int>{4});
}

TEST(OrderDemoData, EachStalactiteSoundsATuneOfItsOwn)
{
    std::ifstream file(std::string(BrioTest::SourceDir()) + "/data/DrawList.txt");
    std::stringstream text;
    text << file.rdbuf();
    Brio::DataGen::DrawList list;
    std::string error;
    ASSERT_TRUE(Brio::DataGen::ParseDrawList(text.str(), list, error)) << error;
    // A set keeps equal values once, so its size reaches the number of stalactites only if no two
    // tones share a frequency.
    std::set<int> frequencies;
    for (int n = 1; n <= TH1OrderGame::kStalactites; ++n) {
        const std::string id = "SND_ORDER_SOUND" + std::to_string(n);
        const auto tone = std::find_if(list.sounds.begin(), list.sounds.end(),
                                       [&](const Brio::DataGen::SoundItem& item) { return item.label == id; });
        // The iterator is dereferenced next, so a missing sound has to end the test here instead
        // of merely being noted.
        ASSERT_NE(tone, list.sounds.end()) << id;
        frequencies.insert(tone->frequency);
    }
    EXPECT_EQ(frequencies.size(), 8u);
}

// The demo scene's value of the attribute attr on the element whose name is name.
std::string SceneAttribute(const std::string& scene, const std::string& name, const std::string& attr)
{
    // The closing quote belongs to the pattern, so that asking for 'Stal1' does not find
    // 'Stal1Bkg'. The search is plain text, not XML: the attribute has to stand after the name
    // within the same tag, and an element or attribute that is not found gives an empty string.
    const std::size_t at = scene.find("name=\"" + name + "\"");
    if (at == std::string::npos)
        return std::string();
    // The tag's end bounds the search; without it an attribute missing here would be taken from a
    // later element.
    const std::size_t end = scene.find('>', at);
    const std::size_t key = scene.find(attr + "=\"", at);
    if (key == std::string::npos || key > end)
        return std::string();
    // Skips the attribute's name, the equals sign and the opening quote, hence the 2; the value
    // runs to the next quote.
    const std::size_t from = key + attr.size() + 2;
    return scene.substr(from, scene.find('"', from) - from);
}

TEST(OrderDemoData, TheCountersFallUnderTheWaterAndEveryNoteStandsAlone)
{
    std::ifstream sceneFile(std::string(BrioTest::SourceDir()) + "/data/properties/SceneH_Order.xml");
    std::stringstream sceneText;
    sceneText << sceneFile.rdbuf();
    const std::string scene = sceneText.str();
    std::ifstream listFile(std::string(BrioTest::SourceDir()) + "/data/DrawList.txt");
    std::stringstream listText;
    listText << listFile.rdbuf();
    Brio::DataGen::DrawList list;
    std::string error;
    ASSERT_TRUE(Brio::DataGen::ParseDrawList(listText.str(), list, error)) << error;
    // A lambda that returns a float cannot use ASSERT, which returns nothing. A missing picture
    // therefore records a failure and counts as height 0.
    const auto height = [&](const std::string& id) {
        for (const Brio::DataGen::ImageItem& image : list.images)
            if (image.label == id)
                return static_cast<float>(image.height);
        ADD_FAILURE() << id;
        return 0.0f;
    };

    // The shortest fall: 0.5 s at 200 pixels a second. The water is drawn over the counters,
    // so a counter that ends below its surface is seen to sink.
    const float waterTop = std::stof(SceneAttribute(scene, "Water", "transy")) - height("IMAGE_ORDER_WATER") / 2.0f;
    EXPECT_FLOAT_EQ(std::stof(SceneAttribute(scene, "WaterLevel", "value")), waterTop) << "the splash's line";
    for (int n = 1; n <= TH1OrderGame::kStages; ++n) {
        const std::string name = "Stal" + std::to_string(n) + "Bkg";
        // std::stof throws on an empty string, so a missing counter is reported by name before its
        // position is converted.
        ASSERT_FALSE(SceneAttribute(scene, name, "transy").empty()) << name;
        const float top = std::stof(SceneAttribute(scene, name, "transy")) - height("IMAGE_ORDER_COUNTER") / 2.0f;
        // Compares the counter's upper edge after the fall. Even its topmost row has to end at or
        // below the water's surface, or part of it would be left showing.
        EXPECT_GE(top + 100.0f, waterTop) << name << " would stop in sight";
        // Elements are drawn in the order of the file, so the counter has to come before the water
        // to be covered by it.
        EXPECT_LT(scene.find("name=\"" + name + "\""), scene.find("name=\"Water\"")) << name << " drawn over the water";
    }

    // A note's dip and its glow end before the next note is struck, so that without sound each
    // note is seen on its own: the glow lasts its emission and its longest particle's life.
    const float dip = std::stof(SceneAttribute(scene, "IcycleMoveTime", "value"));
    std::ifstream glowFile(std::string(BrioTest::SourceDir()) + "/data/particles/OrderNoteGlow.xml");
    std::stringstream glowText;
    glowText << glowFile.rdbuf();
    // Reads the number that follows an opening tag; the 2 stands for the angle brackets, and
    // std::stof stops at the closing tag. As with the heights, a missing tag records a failure and
    // gives 0.
    const auto field = [&](const std::string& tag) {
        const std::string text = glowText.str();
        const std::size_t at = text.find("<" + tag + ">");
        if (at == std::string::npos) {
            ADD_FAILURE() << tag;
            return 0.0f;
        }
        return std::stof(text.substr(at + tag.size() + 2));
    };
    // A particle born at the very end of the emission can still live for the longest particle
    // life, so the two times add up.
    const float glow = field("fLifetime") + field("fParticleLifeMax");
    for (const char* variable : {"Sequence1", "Sequence2", "Sequence3"}) {
        std::vector<sOrderNote> notes;
        // An empty result means that no note was rejected. The demo's melodies are thus played as
        // written, and the default never stands in for them.
        EXPECT_TRUE(TH1OrderGame::ParseSequence(SceneAttribute(scene, variable, "value"), notes).empty()) << variable;
        ASSERT_FALSE(notes.empty()) << variable;
        for (const sOrderNote& note : notes) {
            // Every note's pause is checked, the last one's too, since it separates that note from
            // the opening of the input.
            EXPECT_GT(note.seconds, dip) << variable;
            EXPECT_GE(note.seconds, glow) << variable << ": the glow runs into the next note";
        }
    }
}

// --- playback and attempts ---------------------------------------------------------------------

TEST_F(OrderGameTest, TheDefaultMelodyPlaysTwoSecondsAfterTheStartAndInputOpensAfterItsLastPause)
{
    // With the tutorial unseen the melody would wait for a first click, so the playback tests mark
    // it as seen before they open the screen.
    SkipTutorial();
    Open();
    const float start = time;
    EXPECT_TRUE(game->IsBusy());
    EXPECT_FALSE(game->IsMessageVisible());
    ASSERT_TRUE(RunUntilReady());
    const float open = time;
    // The open input is not announced: the screen shows no message of its own.
    EXPECT_FALSE(game->IsMessageVisible());
    // The next lines index the strikes up to 6, so a wrong count has to end the test here.
    ASSERT_EQ(Strikes().size(), 7u);
    std::vector<int> struck;
    for (const Strike& strike : Strikes())
        struck.push_back(strike.index);
    EXPECT_EQ(struck, kDefaultIndices);
    // The first note is measured from the end of Open, which is known only to a whole step. The
    // gaps between notes are allowed half a step: 1.5 s and 0.5 s are exactly 24 and 8 steps of a
    // sixteenth.
    EXPECT_NEAR(Strikes()[0].time - start, 2.0f, kStep);
    EXPECT_NEAR(Strikes()[1].time - Strikes()[0].time, 1.5f, kStep / 2);
    EXPECT_NEAR(Strikes()[2].time - Strikes()[1].time, 0.5f, kStep / 2);
    // A note's pause follows it, so the input opens 1.0 s after the last strike, that being the
    // pause of note 7.
    EXPECT_NEAR(open - Strikes()[6].time, 1.0f, kStep);
    EXPECT_EQ(Plays("SND_COMMON_MG_START"), 1);
}

TEST_F(OrderGameTest, ClicksDuringPlaybackAreIgnoredAndNotCounted)
{
    SkipTutorial();
    Open();
    // At 2.5 s the first note has sounded, at 2 s, and the second is not due before 3.5 s, so the
    // clicks fall between two notes.
    Run(2.5f);
    ASSERT_TRUE(game->IsBusy());
    const std::size_t struck = Strikes().size();
    for (int i = 0; i < TH1OrderGame::kStalactites; ++i)
        game->OnStalactiteClick(i);
    EXPECT_TRUE(game->GetPlayerInput().empty());
    // An ignored click is silent as well: the count of sounded notes stays what it was before the
    // eight clicks.
    EXPECT_EQ(Strikes().size(), struck);
    EXPECT_EQ(StatsEvents("OnCorrectMove") + StatsEvents("OnIncorrectMove"), 0);
}

TEST_F(OrderGameTest, AWrongNoteReplaysTheWholeMelodyWithTheInputEmptied)
{
    SkipTutorial();
    Open();
    ASSERT_TRUE(RunUntilReady());
    game->OnStalactiteClick(0);
    game->OnStalactiteClick(2);
    EXPECT_EQ(game->GetPlayerInput(), (std::vector<int>{0, 2}));
    EXPECT_EQ(StatsEvents("OnCorrectMove"), 2);

    // The melody begins 0, 2, 1, so 6 is wrong as the third note. The attempt is judged at this
    // click, not once seven notes have been entered.
    game->OnStalactiteClick(6);
    const float wrong = time;
    EXPECT_TRUE(game->GetPlayerInput().empty());
    EXPECT_TRUE(game->IsBusy());
    EXPECT_EQ(StatsEvents("OnIncorrectMove"), 1);
    EXPECT_EQ(Plays("SND_ORDER_BAD_MOVE"), 1);
    EXPECT_FALSE(game->IsMessageVisible()) << "the bad move's sound and particles tell it";
    EXPECT_EQ(game->GetStagesLeft(), 3);
    // The queue is full again at once, with the two notes already repeated included; a hint, by
    // contrast, queues only the rest.
    EXPECT_EQ(Indices(game->GetPlaybackQueue()), kDefaultIndices);

    // Counted after the wrong click, so that notes sounded by the player's own clicks are not
    // taken for the replay.
    const std::size_t before = Strikes().size();
    ASSERT_TRUE(RunUntilReady());
    ASSERT_EQ(Strikes().size(), before + 7);
    EXPECT_EQ(Strikes()[before].index, 0);
    EXPECT_NEAR(Strikes()[before].time - wrong, 2.0f, kStep);
    EXPECT_TRUE(stageCalls.empty());
}

TEST_F(OrderGameTest, AHintReplaysTheRestOfTheMelodyAndKeepsWhatWasEntered)
{
    SkipTutorial();
    Open();
    // A refused hint must leave the running playback alone, which the full queue on the next line
    // shows.
    EXPECT_FALSE(game->ShowHint()) << "while the melody plays";
    EXPECT_EQ(Indices(game->GetPlaybackQueue()), kDefaultIndices);
    ASSERT_TRUE(RunUntilReady());

    game->OnStalactiteClick(0);
    game->OnStalactiteClick(2);
    EXPECT_TRUE(game->ShowHint());
    EXPECT_TRUE(game->IsBusy());
    EXPECT_EQ(game->GetPlayerInput(), (std::vector<int>{0, 2}));
    // The two clicks have sounded too, so the replay is read from this count on.
    const std::size_t before = Strikes().size();
    EXPECT_FALSE(game->ShowHint()) << "while the hint plays";
    ASSERT_TRUE(RunUntilReady());
    std::vector<int> replayed;
    for (std::size_t i = before; i < Strikes().size(); ++i)
        replayed.push_back(Strikes()[i].index);
    // Two of the seven notes are entered, 0 and 2, so the hint plays the remaining five.
    EXPECT_EQ(replayed, (std::vector<int>{1, 3, 2, 5, 7}));

    // Five clicks finish the stage only because the hint kept the first two notes; the callback's
    // value is the number of stages left before this one was solved.
    for (int index : {1, 3, 2, 5, 7})
        game->OnStalactiteClick(index);
    EXPECT_EQ(stageCalls, std::vector<int>{3});
}

// --- stages --------------------------------------------------------------------------------------

class OrderStages : public OrderGameTest {
protected:
    OrderStages()
    {
        // The melodies differ in notes and length, so that the current sequence tells which stage
        // is on. Three stages left play Sequence1, two Sequence2 and one Sequence3.
        UseScene(SceneText({{"Sequence1", "0:0.5 1:0.5"}, {"Sequence2", "2:0.5 3:0.5 4:0.5"}, {"Sequence3", "7:1"}}));
        SkipTutorial();
    }
};

TEST_F(OrderStages, ACompletedMelodyDropsItsCounterCallsBackAndPlaysTheNextMelody)
{
    Open();
    const Brio::ClipPtr counter = Clip("_root.Stal3Bkg");
    ASSERT_TRUE(counter);
    // The test scene puts all counters at the same height, so this value also serves for the
    // second counter further down.
    const float top = counter->GetAbsolutePosition().y;
    RepeatMelody();
    EXPECT_EQ(stageCalls, std::vector<int>{3});
    EXPECT_EQ(game->GetStagesLeft(), 2);
    EXPECT_EQ(StatsEvents("OnStageSolved"), 1);
    EXPECT_EQ(Indices(game->GetCurrentSequence()), (std::vector<int>{2, 3, 4}));
    EXPECT_FALSE(game->IsMessageVisible());
    Run(1.5f);
    // 0.5 s at 200 to 230 pixels a second, after 0.5 s.
    const float fall = counter->GetAbsolutePosition().y - top;
    EXPECT_GE(fall, 100.0f - 1.0f);
    EXPECT_LE(fall, 115.0f + 1.0f);
    EXPECT_EQ(Clip("_root.Stal2Bkg")->GetAbsolutePosition().y, top) << "the next counter waits";
    // The splash sounds once the fall would reach the water, 500 pixels below; the counter
    // stays where its fall ends (the scene's water is drawn over it there).
    RunUntilReady();
    EXPECT_EQ(Plays("SND_ORDER_COUNTER"), 1);
    EXPECT_TRUE(counter->IsVisible());
    EXPECT_NEAR(counter->GetAbsolutePosition().y - top, fall, 0.5f) << "the fall lasts 0.5 s";
    EXPECT_TRUE(Clip("_root.Stal2Bkg")->IsVisible());
}

TEST_F(OrderStages, LeavingAfterAStageStoresTheStagesLeftAndTheNextSetUpResumes)
{
    Open();
    RepeatMelody();
    Leave();
    // The fallback of -1 is no possible count of stages, so a key that was never written cannot
    // pass for a result.
    EXPECT_EQ(player->GetInt(TH1OrderGame::kProgressKey, -1), 2);

    // Open builds a new screen, so the two stages left can only have come through the profile.
    Open();
    EXPECT_EQ(game->GetStagesLeft(), 2);
    EXPECT_FALSE(Clip("_root.Stal3Bkg")->IsVisible());
    EXPECT_TRUE(Clip("_root.Stal2Bkg")->IsVisible());
    EXPECT_EQ(Indices(game->GetCurrentSequence()), (std::vector<int>{2, 3, 4}));
}

TEST_F(OrderStages, TheLastMelodyClosesTheScreenSolved)
{
    // With one stage left the screen opens on the last melody, and the counters of the two solved
    // stages are hidden from the start.
    player->SetInt(TH1OrderGame::kProgressKey, 1);
    Open();
    EXPECT_FALSE(Clip("_root.Stal2Bkg")->IsVisible());
    EXPECT_FALSE(Clip("_root.Stal3Bkg")->IsVisible());
    EXPECT_EQ(Indices(game->GetCurrentSequence()), std::vector<int>{7});
    RepeatMelody();
    EXPECT_EQ(stageCalls, std::vector<int>{1});
    EXPECT_TRUE(game->IsBusy());
    EXPECT_FALSE(game->IsMessageVisible());
    // The two runs enclose the delay before a solved screen closes: after 1.9 s nothing has been
    // asked for, after 2.1 s the removal is in the log.
    Run(1.9f);
    EXPECT_EQ(FindInLog(app.log, "app.RemoveScreenDeferred"), -1);
    Run(0.2f);
    EXPECT_EQ(Plays("SND_COMMON_MG_FINISH"), 1);
    EXPECT_NE(FindInLog(app.log, "app.RemoveScreenDeferred TH1OrderGame"), -1);
    EXPECT_EQ(StatsEvents("OnMinigameSolved"), 1);
    EXPECT_EQ(endCalls, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::FINISHED});
    Leave();
    EXPECT_EQ(player->GetInt(TH1OrderGame::kProgressKey, -1), 0);
}

TEST_F(OrderStages, NoStageLeftPlaysTheFirstMelodyAndClosesOnItsEnd)
{
    // Zero is what a solved game leaves behind. The first melody is then played again while only
    // the last counter stands, and the stage reports the value 0.
    player->SetInt(TH1OrderGame::kProgressKey, 0);
    Open();
    EXPECT_FALSE(Clip("_root.Stal2Bkg")->IsVisible());
    EXPECT_FALSE(Clip("_root.Stal3Bkg")->IsVisible());
    EXPECT_TRUE(Clip("_root.Stal1Bkg")->IsVisible());
    EXPECT_EQ(Indices(game->GetCurrentSequence()), (std::vector<int>{0, 1}));
    RepeatMelody();
    // The count does not go below zero: the stage reports 0 and the profile still holds 0 after
    // leaving.
    EXPECT_EQ(stageCalls, std::vector<int>{0});
    Run(2.1f);
    EXPECT_NE(FindInLog(app.log, "app.RemoveScreenDeferred TH1OrderGame"), -1);
    Leave();
    EXPECT_EQ(player->GetInt(TH1OrderGame::kProgressKey, -1), 0);
}

TEST_F(OrderStages, TheSkipCallsBackEveryStageLeftAndClosesUnsolvedKeepingTheStages)
{
    player->SetInt(TH1OrderGame::kProgressKey, 2);
    Open();
    game->SkipMinigame();
    // Each open stage is reported in turn, counting down from the number left, as if it had been
    // solved; the profile, however, keeps 2, so the next visit resumes there.
    EXPECT_EQ(stageCalls, (std::vector<int>{2, 1}));
    EXPECT_TRUE(game->IsBusy());
    game->SkipMinigame();
    EXPECT_EQ(stageCalls, (std::vector<int>{2, 1})) << "a second skip while closing";
    // One step is enough for a skipped screen to close, unlike a solved one, which waits two
    // seconds.
    Step();
    EXPECT_NE(FindInLog(app.log, "app.RemoveScreenDeferred TH1OrderGame"), -1);
    EXPECT_EQ(StatsEvents("OnMinigameFailed"), 1);
    EXPECT_EQ(StatsEvents("OnMinigameSolved"), 0);
    EXPECT_EQ(endCalls, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::SKIPPED});
    Leave();
    EXPECT_EQ(player->GetInt(TH1OrderGame::kProgressKey, -1), 2);
}

TEST_F(OrderStages, TheStagesLeftAreReadFromTheProfileClamped)
{
    // The constructor reads the count, so an unnamed screen that never joins the manager is
    // enough. A stored -1 is raised to 0 and a 7 lowered to the 3 stages there are.
    for (const auto& [stored, read] : std::vector<std::pair<int, int>>{{-1, 0}, {7, 3}, {2, 2}}) {
        player->SetInt(TH1OrderGame::kProgressKey, stored);
        EXPECT_EQ(TH1OrderGame(&app).GetStagesLeft(), read) << stored;
    }
    Brio::SetCurrentPlayerProfile(nullptr);
    EXPECT_EQ(TH1OrderGame(&app).GetStagesLeft(), 3) << "without a profile";
}

// --- the strike ----------------------------------------------------------------------------------

TEST_F(OrderGameTest, AStrikeShakesItsStalactiteWithADecayingWaveAndANewStrikeRestartsIt)
{
    SkipTutorial();
    Open();
    const Brio::ClipPtr picture = Clip(TH1OrderGame::PicturePath(4));
    ASSERT_TRUE(picture);
    game->ShakeStalactite(4, false);
    // The cast gives null if the picture carries no modifier or one of another type, so the
    // assertion after it also checks the type.
    const auto waver = boost::dynamic_pointer_cast<Brio::TWaver>(picture->GetTransModifier());
    ASSERT_TRUE(waver);
    EXPECT_FLOAT_EQ(waver->fWaveScaleX, 5.0f);
    EXPECT_FLOAT_EQ(waver->fWaveSpeedX, 100.0f);
    EXPECT_FLOAT_EQ(waver->fXDampingScaleFact, 0.05f);
    waver->Update(0.01f);
    // The damping counts per hundredth of a second: 0.01 s takes 5 percent off, 5.0 to 4.75, and
    // the 0.02 s below takes twice that, a factor of 0.9, which leaves 4.275.
    EXPECT_FLOAT_EQ(waver->fWaveScaleX, 4.75f);
    waver->Update(0.02f);
    EXPECT_FLOAT_EQ(waver->fWaveScaleX, 4.75f * 0.9f);
    // The wave must end by dropping to exactly 0, with no value between 0 and 0.5 on the way. At 5
    // percent a turn 4.275 falls below 0.5 after 42 turns; the limit of 100 ends the loop if the
    // wave never dies out.
    for (int i = 0; i < 100 && waver->fWaveScaleX != 0.0f; ++i) {
        EXPECT_GE(waver->fWaveScaleX, 0.5f);
        waver->Update(0.01f);
    }
    EXPECT_EQ(waver->fWaveScaleX, 0.0f);

    game->ShakeStalactite(4, true);
    const auto again = boost::dynamic_pointer_cast<Brio::TWaver>(picture->GetTransModifier());
    ASSERT_TRUE(again);
    // A new strike puts a fresh modifier in place of the spent one, so the wave starts again at
    // its full 5.0.
    EXPECT_NE(again, waver);
    EXPECT_FLOAT_EQ(again->fWaveScaleX, 5.0f);
    // Index 4 is the fifth stalactite, whose sound is numbered from 1. Both calls together sounded
    // it once, so the one given false shook the picture silently.
    EXPECT_EQ(Plays("SND_ORDER_SOUND5"), 1);
}

TEST_F(OrderGameTest, AStalactiteWithoutItsPictureStillSounds)
{
    std::string text = SceneText({{"Sequence1", "2:1"}});
    // This has to match the text SceneText writes, character for character. If it is not found,
    // the replace throws std::out_of_range and the test fails instead of passing with the picture
    // still there.
    const std::string picture = "<ImageEx name=\"Stal3Img\" Path=\"IMAGE_STALACTITE\" transx=\"300\" transy=\"300\"/>";
    text.replace(text.find(picture), picture.size(), "");
    UseScene(text);
    SkipTutorial();
    Open();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(Plays("SND_ORDER_SOUND3"), 1);
    // The playback sounded the note once and this click sounds it again. The melody has one note,
    // so the click also solves the stage.
    game->OnStalactiteClick(2);
    EXPECT_EQ(Plays("SND_ORDER_SOUND3"), 2);
    EXPECT_EQ(stageCalls, std::vector<int>{3});
}

// --- tutorial and cursor -------------------------------------------------------------------------

TEST_F(OrderGameTest, TheTutorialRunsOncePerProfileAndItsFirstClickStartsTheMelody)
{
    UseScene(SceneText({{"Sequence1", "0:0.5 1:0.5"}}));
    Open();
    EXPECT_FALSE(game->IsMelodyStarted());
    // While the tutorial waits for the first click the screen counts as ready, so not being busy
    // does not mean that a melody has been played.
    EXPECT_FALSE(game->IsBusy());
    Run(0.2f);
    EXPECT_TRUE(game->IsTutorialVisible());
    EXPECT_EQ(game->GetTutorialHint().GetTextId(), "TUT_1");
    game->CloseOverlays();
    // The next hint appears in the frame after the overlay is closed, not within the call.
    Step();
    EXPECT_EQ(game->GetMessageHint().GetTextId(), "TUT_2");

    // This click only starts the melody. Index 0 is also the melody's first note, so the empty
    // input below proves that it was not counted.
    game->OnStalactiteClick(0);
    EXPECT_TRUE(game->IsMelodyStarted());
    EXPECT_TRUE(game->GetPlayerInput().empty()) << "the first click is no note";
    EXPECT_EQ(Plays("SND_ORDER_PLAY_MELODY"), 1);
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(game->GetMessageHint().GetTextId(), "TUT_3");

    game->OnStalactiteClick(0);
    EXPECT_EQ(game->GetPlayerInput(), std::vector<int>{0});
    EXPECT_EQ(game->GetMessageHint().GetTextId(), "ORDER_HINT_4");
    // Entering a note is not enough to mark the tutorial as seen; that happens in the frame after
    // its last message is closed.
    EXPECT_FALSE(Brio::IsGameCompleted(TH1OrderGame::kTutorialSeen));
    game->CloseMessage();
    Step();
    EXPECT_TRUE(Brio::IsGameCompleted(TH1OrderGame::kTutorialSeen));
    EXPECT_FALSE(game->IsTutorialPending());
    game->OnStalactiteClick(1);
    EXPECT_EQ(stageCalls, std::vector<int>{3});

    Leave();
    Open();
    EXPECT_TRUE(game->IsMelodyStarted()) << "seen: the melody starts at once";
    EXPECT_TRUE(game->IsBusy());
}

TEST_F(OrderGameTest, TheMacheteCursorShowsWhileNothingOfTheHudIsInFront)
{
    SkipTutorial();
    Open();
    Brio::Image* machete = resources->GetImage(TH1OrderGame::kCursorImage);
    ASSERT_NE(machete, nullptr);
    EXPECT_EQ(app.cursorImages[TH1OrderGame::kCursorSlot], machete);
    // The HUD double made when the screen opened; its flags stand for the menu and the help being
    // in front.
    auto& hud = *app.spawner->last;
    struct Case {
        const char* name;
        bool menu;
        bool help;
        bool notice;
        bool custom;
        int cursor;
    };
    // Each row after the first changes one condition, so that each is shown to be enough by itself
    // to bring back cursor 0. The 15 is the cursor number expected while the machete shows.
    const Case cases[] = {
        {"nothing in front", false, false, false, true, 15},
        {"the in-game menu", true, false, false, true, 0},
        {"the help", false, true, false, true, 0},
        {"a notice", false, false, true, true, 0},
        {"custom cursors off", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        hud.menuShown = c.menu;
        hud.helpShown = c.help;
        game->SetNoticeShown(c.notice);
        app.customCursors = c.custom;
        // The slot is emptied before each update, to show that the picture is put back even in the
        // rows where another cursor is in use.
        app.cursorImages[TH1OrderGame::kCursorSlot] = nullptr;
        game->Update();
        EXPECT_EQ(app.cursor, c.cursor) << c.name;
        EXPECT_EQ(app.cursorImages[TH1OrderGame::kCursorSlot], machete) << c.name << ": registered again";
    }
    Leave();
    // The slot is checked after the screen has both left the manager and been destroyed; no
    // pointer to its picture may stay behind in the application.
    game.reset();
    EXPECT_EQ(app.cursorImages[TH1OrderGame::kCursorSlot], nullptr);
}

} // namespace
