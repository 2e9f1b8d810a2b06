// The riddle chest: the deal of the letters, tooth clicks, hints, a whole game's timeline, the
// skip, the riddles solved kept in the profile, and the tutorial.
#include "framework/scene/SceneResources.h"
#include "game/core/CoreTestSupport.h"

#include "framework/input/ZoomManager.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/HintEffects.h"
#include "game/core/ProfileOperations.h"
#include "game/minigames/riddle/RiddleGame.h"
#include "support/ScreenClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Brio::TRiddleGame;

namespace {

// The ids are used twice: the constructor registers them as resources, and Plays() turns them into
// the numbers that the app's log holds.
const char* const kSounds[] = {"SOUND_ANCIENT_CHEST_SWITCH_LETTER", "SOUND_ANCIENT_CHEST_LEVEL_FINISHED",
                               "SOUND_ANCIENT_CHEST_NEW_RIDDLE",    "SOUND_ANCIENT_CHEST_TEETH_MOVE",
                               "SND_COMMON_MG_START",               "SND_COMMON_MG_FINISH"};
// The picture's width, the spacing of the teeth in the scene and the expected shift of a short
// answer all come from this one value.
constexpr int kToothWidth = 60;

// Sets up the chest with four known answers and offers helpers that play it through its buttons:
// Turn() and TurnWrong() bring a tooth to a right or wrong letter and Spell() solves a riddle.
// Tests that are not about the tutorial call SkipTutorial() before Open().
class RiddleGameTest : public BrioTest::ScreenClock<BrioTest::CoreTest> {
protected:
    // Static, so that it can be handed to the ScreenClock base before the members of this class
    // exist.
    static constexpr float kStep = 1.0f / 16.0f;

    RiddleGameTest() : ScreenClock(kStep)
    {
        app.properties = {{"COMBO_LENGTH", 0}, {"COMBO_DIVIDER", 1}, {"COMBO_POINTS", 0}, {"CORRECT_ACTION_POINTS", 0}};
        system->mRenderer = renderer;
        system->mResourceManager = resources;
        system->mZoomManager = zoom;
        system->mSound = std::make_shared<BrioTest::LoadingSound>();
        zoom->SetGameSize(1024, 768);
        zoom->SetWindowSize(1024, 768, false);
        zoom->Init();
        // The picture, font and particle files are made known before LoadResources() below, which
        // resolves the manifest's paths.
        renderer->Know("images/tooth.png", kToothWidth, 90);
        renderer->Know("images/item.png", 40, 40);
        renderer->Know("fx/spark.png", 4, 4);
        renderer->Know("fonts/_sheet.png", 8, 5);
        files.Add("fonts/main.txt", BrioTest::kFontScript);
        Brio::TNoxParticleSystemInfo spark;
        spark.mTextureName = "spark.png";
        spark.nEmission = 10.0f;
        spark.fLifetime = 0.25f;
        files.Add("fx/spark.xml", Brio::WriteParticleSystemInfo(spark));
        std::string records = "<Image id=\"IMAGE_DUNGEON_RIDDLE_TOOTH_01\" path=\"images/tooth\"/>"
                              "<Image id=\"IMAGE_ITEM\" path=\"images/item\"/>"
                              "<Font id=\"FONT_DEFAULT\" path=\"fonts/main.txt\"/>"
                              "<Font id=\"FONT_DUNGEON_RIDDLE_ANSWER\" path=\"fonts/main.txt\"/>"
                              "<Font id=\"FONT_DUNGEON_RIDDLE_QUESTION\" path=\"fonts/main.txt\"/>";
        for (const char* sound : kSounds)
            records += "<Sound id=\"" + std::string(sound) + "\" path=\"sounds/" + sound + "\"/>";
        for (const std::string particle :
             {"PARTICLE_ANCIENT_CHEST_HINT", "PARTICLE_ANCIENT_CHEST_A", "PARTICLE_ANCIENT_CHEST_X",
              "PARTICLE_ANCIENT_CHEST_Z", "PARTICLE_ANCIENT_CHEST_SIGN1_WIN", "PARTICLE_ANCIENT_CHEST_SIGN2_WIN",
              "PARTICLE_ANCIENT_CHEST_SIGN3_WIN", "PARTICLE_ANCIENT_CHEST_SIGN4_WIN"})
            records += "<Particle id=\"" + particle + "\" path=\"fx/spark.xml\"/>";
        EXPECT_TRUE(resources->ParseResourcesData(
            "riddle.xml", "<ResourceManifest><Resources id=\"Riddle\">" + records + "</Resources></ResourceManifest>"))
            << resources->GetErrorText();
        EXPECT_TRUE(resources->LoadResources("Riddle")) << resources->GetErrorText();
        // A plain pointer is passed to a setting shared by the whole program, while the font
        // belongs to `resources`. The destructor clears it for that reason.
        Brio::Hint::SetFont(resources->GetFont("FONT_DEFAULT").get());
        // The file name matches the "Riddle_D" that Open() passes to the game.
        files.Add("properties\\SceneRiddle_D.xml", SceneText());
        // Lengths 7, 6, 6 and 5. Several tests name these words directly, so changing them here
        // means changing those tests too.
        UseAnswers({L"LANTERN", L"SHADOW", L"MIRROR", L"RIVER"});
        manager->SetMouseRects(Brio::Rect(0, 0, 1024, 768), Brio::Rect(0, 0, 1024, 768));
    }

    ~RiddleGameTest() override
    {
        // The manager was given a plain pointer, so the screen leaves it before being destroyed.
        if (game && game->GetManager())
            manager->RemoveWidget(game.get());
        // Done while `results`, which the screen's callback writes to, is still alive: it is
        // declared after `game` and would otherwise be destroyed first.
        game.reset();
        // The font goes away with `resources` once this body has ended, so the shared pointer to
        // it is cleared here.
        Brio::Hint::SetFont(nullptr);
    }

    static std::string SceneText()
    {
        std::string text = "<scene>\n <root>\n  <clip name=\"Teeth\">\n";
        // Teeth are named from t1, at x = 260, to t8, at x = 680, while the code counts them from
        // 0.
        for (int n = 1; n <= TRiddleGame::kTeeth; ++n)
            text += "   <clip name=\"t" + std::to_string(n) + "\" transx=\"" + std::to_string(200 + kToothWidth * n) +
                    "\" transy=\"400\"/>\n";
        text += "  </clip>\n";
        // Each riddle has a sign, a fader that starts paused. A running fader therefore means that
        // the game has just lit it, and a full alpha without running that it was lit from the
        // profile.
        for (int n = 1; n <= TRiddleGame::kRiddles; ++n) {
            text += "  <InfFader name=\"Sign" + std::to_string(n) +
                    "\" Path=\"IMAGE_ITEM\" bFadeInFirst=\"true\" Looping=\"false\" Paused=\"true\" transx=\"" +
                    std::to_string(100 * n) + "\" transy=\"100\"/>\n";
            text += "  <clip name=\"SignParticle" + std::to_string(n) + "\" transx=\"" + std::to_string(100 * n) +
                    "\" transy=\"100\"/>\n";
        }
        text += "  <clip name=\"Answer\" transx=\"200\" transy=\"500\"/>\n"
                "  <clip name=\"AnswerShadow\" transx=\"202\" transy=\"502\"/>\n"
                "  <clip name=\"Question\" transx=\"256\" transy=\"200\"/>\n"
                "  <clip name=\"QuestionShadow\" transx=\"258\" transy=\"202\"/>\n"
                "  <clip name=\"ItemClip\" transx=\"512\" transy=\"300\">\n"
                "   <ImageEx name=\"Picture\" Path=\"IMAGE_ITEM\"/>\n"
                "  </clip>\n"
                "  <clip name=\"ParticleLetters\" transx=\"512\" transy=\"600\"/>\n"
                "  <clip name=\"Menu\"/>\n </root>\n</scene>\n";
        return text;
    }

    // Replaces the answers from the first riddle on and leaves the rest as they were:
    // UseAnswers({L"RIVER"}) changes riddle 1 only, and SHADOW still follows. The text "<missing>"
    // removes the string altogether, which is a different case from an empty answer.
    void UseAnswers(const std::vector<std::wstring>& answers)
    {
        for (std::size_t n = 0; n < answers.size(); ++n) {
            const std::string id = "ANSWER_D_" + std::to_string(n + 1);
            if (answers[n] == L"<missing>")
                app.strings.erase(id);
            else
                app.strings[id] = answers[n];
            app.strings["QUEST_D_" + std::to_string(n + 1)] = L"Question " + std::to_wstring(n + 1);
        }
    }

    // The mark goes into the player's profile, so it has to be set before Open() and holds for
    // each screen the test opens afterwards.
    void SkipTutorial() { Brio::AddCompletedGame(TRiddleGame::kTutorialSeen); }

    TRiddleGame& Open()
    {
        // Leaving stores the riddles solved in the profile, so a second Open() in the same test
        // goes on from there unless the test resets the value.
        if (game && game->GetManager())
            manager->RemoveWidget(game.get());
        game = std::make_unique<TRiddleGame>("D", "Riddle_D", &app, false);
        game->SetResultCallback([this](const Brio::sMinigameResult& result) { results.push_back(result.kind); });
        manager->AddWidget(game.get());
        // Stops after four steps even if the screen is not set up, and reports nothing itself; the
        // test's own checks then fail.
        for (int i = 0; i < 4 && !game->IsSetUp(); ++i)
            Step();
        return *game;
    }

    // Clicks the tooth until it shows the letter; false when none of its four is that letter.
    bool Turn(int tooth, wchar_t letter)
    {
        // Looks before each click, so a tooth that is already right is not touched. After as many
        // clicks as there are rows the tooth is back where it began, and the last comparison
        // settles the answer. A tooth that ignores clicks ends with false unless it already shows
        // the letter.
        for (int i = 0; i < TRiddleGame::kRows; ++i) {
            if (game->GetLetters()[0][tooth] == letter)
                return true;
            game->OnToothClick(game->ToothButtonId(tooth));
        }
        return game->GetLetters()[0][tooth] == letter;
    }

    // Clicks the tooth until it shows a wrong letter.
    void TurnWrong(int tooth)
    {
        // One click is enough, because the right letter stands only once among a tooth's four. A
        // tooth that is already wrong stays as it is.
        if (game->GetLetters()[0][tooth] == game->GetAnswer()[tooth])
            game->OnToothClick(game->ToothButtonId(tooth));
    }

    // Every tooth turned to its letter, the last click solving the riddle.
    void Spell()
    {
        // Starts at 1 because the first tooth holds its own letter in every row and ignores
        // clicks. A deal that is already spelled is drawn again, so at least one click is left to
        // solve the riddle. A failed ASSERT here ends this helper but not the test that called it.
        for (int i = 1; i < game->GetAnswerLength(); ++i)
            ASSERT_TRUE(Turn(i, game->GetAnswer()[i])) << "tooth " << i;
    }

    std::wstring Shown() const
    {
        std::wstring shown;
        // Row 0 is the one the player sees. Teeth beyond the answer's length are left out.
        for (int i = 0; i < game->GetAnswerLength(); ++i)
            shown += game->GetLetters()[0][i];
        return shown;
    }

    int Plays(const std::string& soundId) const
    {
        // Whole entries are compared, so a sound numbered 1 does not count one numbered 12. The
        // count runs from the start of the test.
        const std::string entry = "app.PlaySample " + std::to_string(resources->GetSoundId(soundId));
        return static_cast<int>(std::count(app.log.begin(), app.log.end(), entry));
    }

    int StatsEvents(const std::string& event) const
    {
        // The blank after the name ends it, so an event is not confused with another whose name
        // merely begins the same way.
        return static_cast<int>(BrioTest::EntriesOf(app.log, "stats." + event + " ").size());
    }

    int FixedTeeth() const
    {
        // Goes over the whole row of teeth, including those a short answer does not use, so a
        // letter fixed out of place would be counted as well.
        int fixed = 0;
        for (int i = 0; i < TRiddleGame::kTeeth; ++i)
            fixed += game->IsLetterFixed(i) ? 1 : 0;
        return fixed;
    }

    BrioTest::MemoryFiles files;
    const std::shared_ptr<BrioTest::PictureRenderer> renderer = std::make_shared<BrioTest::PictureRenderer>();
    const std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
    const std::shared_ptr<Brio::WinZoomManager> zoom = std::make_shared<Brio::WinZoomManager>();
    const std::shared_ptr<Brio::WidgetManager> manager = std::make_shared<Brio::WidgetManager>(nullptr);
    std::unique_ptr<TRiddleGame> game;
    std::vector<Brio::sMinigameResult::eKind> results;

private:
    // The clock steps this screen, so a test has to call Open() before Step() or Run().
    Brio::WidgetContainer& Stepped() override { return *game; }
};

// --- the deal ----------------------------------------------------------------------------------

TEST_F(RiddleGameTest, EveryToothHoldsItsLetterAmongItsFourAndTheFirstOnlyItsOwn)
{
    struct Case {
        const wchar_t* answer;
        int length;
        int firstButton;
    };
    // The eight buttons are 6531 to 6538 and an answer is centred on them, shifted by half of the
    // unused teeth, rounded down: 5 letters leave 3 teeth, a shift of 1, so the first button is
    // 6532; 7 letters leave one and do not shift; 3 letters leave 5 and start at 6533. Ten letters
    // are cut to eight.
    const std::vector<Case> cases = {
        {L"LANTERNS", 8, 6531}, {L"RIVER", 5, 6532},  {L"ABCDEFG", 7, 6531},
        {L"AAB", 3, 6533},      {L"ABCDEFGHIJ", 8, 6531},
    };
    SkipTutorial();
    for (const Case& c : cases) {
        UseAnswers({c.answer});
        Open();
        const std::wstring answer = std::wstring(c.answer).substr(0, 8);
        ASSERT_EQ(game->GetAnswer(), answer) << "answer " << answer.size();
        ASSERT_EQ(game->GetAnswerLength(), c.length);
        EXPECT_EQ(game->ToothButtonId(0), c.firstButton);
        EXPECT_NE(Shown(), answer) << "a deal that spells the answer is dealt again";
        // With its letter in all four rows the first tooth is right from the start, which is why
        // the loop below begins at 1.
        for (int r = 0; r < TRiddleGame::kRows; ++r)
            EXPECT_EQ(game->GetLetters()[r][0], answer[0]);
        for (int i = 1; i < c.length; ++i) {
            std::set<wchar_t> column;
            int right = 0;
            for (int r = 0; r < TRiddleGame::kRows; ++r) {
                column.insert(game->GetLetters()[r][i]);
                right += game->GetLetters()[r][i] == answer[i] ? 1 : 0;
            }
            EXPECT_EQ(right, 1) << "tooth " << i << " of " << answer.size();
            // Four different letters on a tooth, even for AAB with only two kinds of letter, so
            // the wrong ones cannot all come from the answer.
            EXPECT_EQ(column.size(), 4u) << "tooth " << i << " of " << answer.size();
        }
    }
}

TEST_F(RiddleGameTest, AFiveLetterAnswerIsDrawnOneToothToTheRightOnTheMiddleButtons)
{
    SkipTutorial();
    UseAnswers({L"RIVER"});
    Open();
    const Brio::ClipPtr answer = game->GetScene()->GetClip("_root.Answer");
    ASSERT_TRUE(answer);
    // Five letters on eight teeth shift by one tooth: 200 + 60 = 260.
    EXPECT_FLOAT_EQ(answer->GetTransformPtr()->GetPosition().x, 200.0f + kToothWidth);
    // Another deal does not move it further.
    game->ShowAnswer();
    // A shift added to the current place instead of the original one would give 320 here.
    EXPECT_FLOAT_EQ(answer->GetTransformPtr()->GetPosition().x, 200.0f + kToothWidth);
    ASSERT_EQ(game->GetToothButtons().size(), 8u);
    // Button 1 carries the first letter of RIVER, so its left edge agrees with the shifted answer.
    // It is 4 pixels narrower than the tooth.
    EXPECT_EQ(game->GetToothButtons()[1]->GetRect().mX, 200 + kToothWidth);
    EXPECT_EQ(game->GetToothButtons()[1]->GetRect().mWidth, kToothWidth - 4);
}

TEST_F(RiddleGameTest, AnAnswerOfOneLetterKindKeepsItsDealAfterAHundredTries)
{
    SkipTutorial();
    UseAnswers({L"AAAA"});
    Open();
    // The deal is drawn again while it spells the answer, and the limit on the tries is what ends
    // that here. The answer stands complete, but the riddle stays at 0, because only a changed
    // letter leads to the solved check.
    EXPECT_TRUE(game->IsAnswerSpelled());
    EXPECT_EQ(game->GetRiddle(), 0) << "never solved without a click";
    game->OnToothClick(game->ToothButtonId(1));
    EXPECT_FALSE(game->IsAnswerSpelled());
}

TEST_F(RiddleGameTest, AnEmptyAnswerCanOnlyBeSkipped)
{
    SkipTutorial();
    UseAnswers({L""});
    Open();
    EXPECT_EQ(game->GetAnswerLength(), 0);
    // An empty answer would match an empty row of teeth, so length 0 has to count as not spelled;
    // otherwise the riddle would solve itself.
    EXPECT_FALSE(game->IsAnswerSpelled());
    for (int id = 6531; id <= 6538; ++id)
        game->OnToothClick(id);
    // The hint is accepted though there is no letter to give. The 2 s that follow go past the
    // one-second delay after which hint letters land.
    EXPECT_TRUE(game->ShowHint());
    Run(2.0f);
    EXPECT_EQ(game->GetRiddle(), 0);
    game->SkipMinigame();
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::SKIPPED});
}

TEST_F(RiddleGameTest, AMissingAnswerIsSpelledWithTheFirstEightLettersOfItsId)
{
    SkipTutorial();
    UseAnswers({L"<missing>"});
    Open();
    // A string that is not found reads as its own id, here ANSWER_D_1, and the cut to eight
    // letters leaves ANSWER_D.
    EXPECT_EQ(game->GetAnswer(), L"ANSWER_D");
}

// --- clicks ------------------------------------------------------------------------------------

TEST_F(RiddleGameTest, FourClicksBringAToothBackAndFiveEqualOne)
{
    SkipTutorial();
    Open();
    const int id = game->ToothButtonId(2);
    const wchar_t first = game->GetLetters()[0][2];
    // A click brings the letter of the next row into view, so the fifth click, after a full round
    // of four, has to show what row 1 held at the start.
    const wchar_t second = game->GetLetters()[1][2];
    const int before = Plays("SOUND_ANCIENT_CHEST_SWITCH_LETTER");
    for (int i = 0; i < 4; ++i)
        game->OnToothClick(id);
    EXPECT_EQ(game->GetLetters()[0][2], first);
    game->OnToothClick(id);
    EXPECT_EQ(game->GetLetters()[0][2], second);
    EXPECT_EQ(Plays("SOUND_ANCIENT_CHEST_SWITCH_LETTER"), before + 5);
}

TEST_F(RiddleGameTest, TheFirstToothAToothBeyondTheAnswerAndAFixedToothChangeNothing)
{
    SkipTutorial();
    UseAnswers({L"RIVER"});
    Open();
    // Setting a letter this way also fixes the tooth. V is the third letter of RIVER, index 2, so
    // the tooth is right and must not turn any more.
    game->SetToothLetter(L'V', 2);
    const TRiddleGame::Letters before = game->GetLetters();
    const int sounds = Plays("SOUND_ANCIENT_CHEST_SWITCH_LETTER");
    // RIVER uses 6532 to 6536. So 6532 is the first tooth, 6534 the fixed one, 6531, 6537 and 6538
    // are teeth without a letter, and 6530 and 6539 lie outside the eight buttons.
    for (const int id : {6531, 6532, 6534, 6537, 6538, 6530, 6539})
        game->OnToothClick(id);
    EXPECT_EQ(game->GetLetters(), before);
    EXPECT_EQ(Plays("SOUND_ANCIENT_CHEST_SWITCH_LETTER"), sounds);
}

TEST_F(RiddleGameTest, TheAnswerSpelledByClicksOrByAHintLetterSolvesTheRiddle)
{
    SkipTutorial();
    Open();
    Spell();
    EXPECT_EQ(game->GetRiddle(), 1);
    EXPECT_TRUE(game->IsInputLocked());

    // The input stays locked for 3 s after a solve, and the next riddle can be played once that is
    // over.
    Run(3.0f + kStep);
    ASSERT_FALSE(game->IsInputLocked());
    ASSERT_EQ(game->GetAnswer(), L"SHADOW");
    for (int i = 1; i < game->GetAnswerLength() - 1; ++i)
        ASSERT_TRUE(Turn(i, game->GetAnswer()[i]));
    TurnWrong(game->GetAnswerLength() - 1);
    // W is the last letter of SHADOW. It arrives without a click, so the solved check has to
    // follow a set letter just as it follows a turned one.
    game->SetToothLetter(L'W', game->GetAnswerLength() - 1);
    EXPECT_EQ(game->GetRiddle(), 2);
}

// --- hints -------------------------------------------------------------------------------------

TEST_F(RiddleGameTest, TwoFourAndSixWrongLettersGetOneTwoAndThreeHintLetters)
{
    SkipTutorial();
    UseAnswers({L"LANTERNS"});
    // A hint gives half of the wrong letters, rounded up, and at most three: 1 gives 1, 3 gives 2,
    // and 7 would give 4 but stops at 3.
    for (const auto& [wrong, fixed] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}, {4, 2}, {6, 3}, {7, 3}}) {
        // The old screen has to leave before the profile is reset, since leaving writes its own
        // count there. With one wrong letter the hint solves the riddle, so that screen would
        // store 1 and the next would open on SHADOW.
        if (game)
            manager->RemoveWidget(game.get());
        player->SetInt("DTRiddleGame", 0);
        Open();
        // The wrong teeth are set first, so that turning the others right cannot spell the answer
        // on the way.
        for (int i = 1; i <= wrong; ++i)
            TurnWrong(i);
        for (int i = wrong + 1; i < 8; ++i)
            ASSERT_TRUE(Turn(i, game->GetAnswer()[i]));
        ASSERT_EQ(game->GetWrongLetters().size(), static_cast<std::size_t>(wrong));
        EXPECT_TRUE(game->ShowHint());
        EXPECT_EQ(FixedTeeth(), 0) << "the letters come a second later";
        // One step past the second after which the hint's letters land.
        Run(1.0f + kStep);
        EXPECT_EQ(FixedTeeth(), fixed) << wrong << " wrong letters";
        EXPECT_EQ(game->GetWrongLetters().size(), static_cast<std::size_t>(wrong - fixed));
    }
}

TEST_F(RiddleGameTest, AHintWhileTheInputIsLockedIsRefused)
{
    SkipTutorial();
    Open();
    Spell();
    ASSERT_TRUE(game->IsInputLocked());
    EXPECT_FALSE(game->ShowHint());
    // A skip locks the hint out as well, not only the pause after a solved riddle.
    game->SkipMinigame();
    EXPECT_FALSE(game->ShowHint());
}

TEST_F(RiddleGameTest, HintLettersPendingWhenTheRiddleEndsAreDropped)
{
    SkipTutorial();
    UseAnswers({L"LANTERNS"});
    Open();
    // Two teeth are made wrong before the rest is turned right, so the riddle is still open when
    // the hint is asked for.
    for (int i = 1; i <= 2; ++i)
        TurnWrong(i);
    for (int i = 3; i < 8; ++i)
        ASSERT_TRUE(Turn(i, game->GetAnswer()[i]));
    EXPECT_TRUE(game->ShowHint());
    // The player spells the answer before the hint letter lands.
    for (int i = 1; i <= 2; ++i)
        Turn(i, game->GetAnswer()[i]);
    ASSERT_EQ(game->GetRiddle(), 1);
    // Goes past the moment the hint letter was due. If it still landed on the spelled answer, the
    // solved check could run again and the count would become 2.
    Run(1.0f + kStep);
    EXPECT_EQ(game->GetRiddle(), 1) << "the pending letter solves nothing more";
}

// --- a whole game ------------------------------------------------------------------------------

TEST_F(RiddleGameTest, FourRiddlesLightTheSignsThenTheChestOpensAndTheScreenCloses)
{
    SkipTutorial();
    Open();
    const std::vector<std::wstring> answers = {L"LANTERN", L"SHADOW", L"MIRROR", L"RIVER"};
    for (int riddle = 0; riddle < 4; ++riddle) {
        ASSERT_EQ(game->GetAnswer(), answers[riddle]);
        ASSERT_EQ(game->GetQuestionTexts().size(), 8u);
        Spell();
        ASSERT_EQ(game->GetRiddle(), riddle + 1);
        const auto sign = game->GetScene()->GetContentAs<Brio::TFaderInf>("_root.Sign" + std::to_string(riddle + 1));
        ASSERT_TRUE(sign);
        EXPECT_TRUE(sign->IsRunning()) << "sign " << riddle + 1;
        // The first three riddles are each followed by a pause of 3 s, checked one step before its
        // end and one step after. After the fourth there is no next riddle, and the chest begins
        // to open instead.
        if (riddle < 3) {
            EXPECT_EQ(StatsEvents("OnStageSolved"), riddle + 1);
            Run(3.0f - kStep);
            EXPECT_TRUE(game->IsInputLocked());
            Run(2 * kStep);
            EXPECT_FALSE(game->IsInputLocked());
        }
    }
    // The result is reported with the last click, long before the chest has finished opening.
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::FINISHED});
    EXPECT_TRUE(game->IsWon());
    EXPECT_FALSE(game->GetScene()->GetClip("_root.Question"));
    EXPECT_TRUE(game->GetScene()->GetClip("_root.ItemClipCopy"));
    EXPECT_EQ(Plays("SOUND_ANCIENT_CHEST_TEETH_MOVE"), 1);
    const Brio::ClipPtr tooth4 = game->GetScene()->GetClip("_root.Teeth.t4");
    // Taken before time moves on, as the fall is measured from here.
    const float y = tooth4->GetTransformPtr()->GetPosition().y;
    // The letters of RIVER stand on teeth 2 to 6 and go down with them, shadows too.
    std::vector<Brio::ClipPtr> teeth;
    std::vector<boost::shared_ptr<Brio::TTransformTree>> letters;
    std::vector<float> start;
    for (const char* path : {"_root.Answer", "_root.AnswerShadow"}) {
        const auto tree = game->GetScene()->GetContentAs<Brio::TTransformTree>(path);
        ASSERT_TRUE(tree) << path;
        ASSERT_EQ(tree->GetChildCount(), 5) << path;
        for (int i = 0; i < 5; ++i) {
            teeth.push_back(game->GetScene()->GetClip("_root.Teeth.t" + std::to_string(i + 2)));
            letters.push_back(tree->GetChild(i));
            // Keeps the distance from each letter to its tooth rather than its place. If that
            // stays the same, letter and tooth moved together, whatever way that tooth went.
            start.push_back(tree->GetChild(i)->GetPosition().y - teeth.back()->GetTransformPtr()->GetPosition().y);
        }
    }
    Run(6.0f - kStep);
    // Tooth 4 goes down by 4 x 47 = 188 pixels, and one step before the end it has to be within a
    // pixel of that.
    EXPECT_NEAR(tooth4->GetTransformPtr()->GetPosition().y - y, 4 * 47.0f, 1.0f);
    // Entries 0 to 4 are the letters and 5 to 9 their shadows, in the order of the two paths
    // above.
    for (std::size_t k = 0; k < letters.size(); ++k)
        EXPECT_NEAR(letters[k]->GetPosition().y - teeth[k]->GetTransformPtr()->GetPosition().y, start[k], 1.0f)
            << "letter " << k % 5 << (k < 5 ? "" : " (shadow)");
    // The solved event waits for the end of the 6 s, unlike the FINISHED result, which has already
    // been given. The next run crosses that end.
    EXPECT_EQ(StatsEvents("OnMinigameSolved"), 0);
    Run(2 * kStep + 0.5f);
    EXPECT_EQ(StatsEvents("OnMinigameSolved"), 1);
    EXPECT_EQ(StatsEvents("OnStageSolved"), 4);
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::FINISHED});
    EXPECT_EQ(Plays("SND_COMMON_MG_FINISH"), 1);
}

TEST_F(RiddleGameTest, ASkipDuringTheSecondRiddleOpensTheChestUnsolved)
{
    SkipTutorial();
    Open();
    Spell();
    Run(3.0f + kStep);
    game->SkipMinigame();
    // The second skip has to change nothing: one result and one failed event are expected below,
    // not two.
    game->SkipMinigame();
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::SKIPPED});
    EXPECT_TRUE(game->IsInputLocked());
    // Longer than the 6 s the chest takes to open, so the closing is included.
    Run(7.0f);
    EXPECT_EQ(StatsEvents("OnMinigameFailed"), 1);
    EXPECT_EQ(StatsEvents("OnMinigameSolved"), 0);
    EXPECT_EQ(StatsEvents("OnStageFailed"), 1);
    EXPECT_EQ(results.size(), 1u) << "the close after the chest opened reports nothing more";
}

TEST_F(RiddleGameTest, LeavingBeforeTheChestOpensIsHeardAsLeft)
{
    SkipTutorial();
    Open();
    Spell();
    // Leaves during the pause after the first riddle. One solved riddle does not make the game
    // finished, so LEFT is the only result.
    game->ExitMinigame();
    Run(1.0f);
    EXPECT_EQ(results, std::vector<Brio::sMinigameResult::eKind>{Brio::sMinigameResult::LEFT});
}

// --- the profile -------------------------------------------------------------------------------

TEST_F(RiddleGameTest, TheRiddlesSolvedAreReadClampedAndStoredAtMostThree)
{
    SkipTutorial();
    // The stored number is brought into the range 0 to 3: -1 becomes 0 and 9 becomes 3.
    for (const auto& [stored, read] : std::vector<std::pair<int, int>>{{-1, 0}, {2, 2}, {3, 3}, {9, 3}}) {
        player->SetInt("DTRiddleGame", stored);
        Open();
        EXPECT_EQ(game->GetRiddle(), read) << stored;
        // The signs of riddles solved earlier are fully lit as soon as the screen opens, with no
        // fade to wait for.
        for (int i = 0; i < read; ++i) {
            const auto sign = game->GetScene()->GetContentAs<Brio::TFaderInf>("_root.Sign" + std::to_string(i + 1));
            ASSERT_TRUE(sign);
            EXPECT_FLOAT_EQ(sign->GetAlpha(), 1.0f);
        }
        // Leaving writes the clamped number over the stored one, and the fallback of -5 would show
        // that nothing was written. Since the screen is already out of the manager, the next
        // Open() does not write again over the value set at the top of the loop.
        manager->RemoveWidget(game.get());
        EXPECT_EQ(player->GetInt("DTRiddleGame", -5), read);
    }
    player->SetInt("DTRiddleGame", 3);
    Open();
    Spell();
    // All four are solved, but 3 is stored, so a set opened again starts at its last riddle
    // instead of one that does not exist.
    ASSERT_EQ(game->GetRiddle(), 4);
    manager->RemoveWidget(game.get());
    EXPECT_EQ(player->GetInt("DTRiddleGame", -5), 3);
}

// --- the tutorial ------------------------------------------------------------------------------

TEST_F(RiddleGameTest, TheTutorialRunsOncePerProfile)
{
    // The only test that opens the screen without SkipTutorial(), so the tutorial's panel comes
    // up.
    Open();
    EXPECT_TRUE(game->IsTutorialVisible()) << "its panel";
    // Showing the panel is not enough: the mark is set by step 2, so a player who leaves earlier
    // sees the tutorial again.
    EXPECT_FALSE(Brio::IsGameCompleted(TRiddleGame::kTutorialSeen));
    game->TutorialStep(1);
    EXPECT_TRUE(game->IsMessageVisible());
    game->TutorialStep(2);
    EXPECT_TRUE(Brio::IsGameCompleted(TRiddleGame::kTutorialSeen));

    // A new screen with the same profile, which now holds the mark.
    Open();
    EXPECT_FALSE(game->IsTutorialVisible());
    game->TutorialStep(1);
    EXPECT_FALSE(game->IsMessageVisible()) << "every step ends at once once seen";
}

} // namespace
