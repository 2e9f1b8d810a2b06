// The main menu on the demo data, in the game's application with the real widget manager: its
// build, the location factory behind Play, the exit question, the keys and the window's close
// request, and the input blocker during the fade to a location.
#include "ScreensTestSupport.h"

#include "framework/core/UserFolder.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceGroup.h"
#include "framework/scene/Fader.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/screens/ChooseProfileWidget.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/SettingsDialog.h"
#include "game/screens/TrophyRoom.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::TMenuScreen;
using testing::HasSubstr;

namespace {

// The game's application without its start-up screens: the test pushes the menu.
class MenuGameApp : public Brio::GameApp {
public:
    MenuGameApp()
    {
        mUseBackRenderTarget = false;
        mCmdLineParsed = true;
    }
    void Init() override { BrioAppBase::Init(); }
    void SaveAndQuit() override
    {
        log.push_back("SaveAndQuit");
        GameApp::SaveAndQuit();
    }

    std::vector<std::string> log;
};

// A location the factory makes in a test: a screen that only has its class name.
class StubLocation : public Brio::Widget {
public:
    explicit StubLocation(std::string name) : className(std::move(name)) {}
    std::string className;
};

// The play lists chosen, in order.
class PlayListMusic : public RecordingMusic {
public:
    void SelectPlayList(const std::string& name) override { lists.push_back(name); }
    std::vector<std::string> lists;
};

class MenuTest : public ScreensTest {
protected:
    MenuTest()
    {
        system->mMusic = lists;
        app.reset();
        game = std::make_unique<MenuGameApp>();
        game->Init();
        manager = game->GetWidgetManager().get();
        PushMenu();
    }
    ~MenuTest() override
    {
        game->Shutdown();
        game.reset();
        Brio::SetCurrentPlayerProfile(nullptr);
    }

    void PushMenu()
    {
        menu = std::make_shared<TMenuScreen>(game.get());
        game->PushScreen(menu, false);
        sound->log.clear();
    }
    void Run(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            game->Update(1.0f / 60.0f);
    }
    void ClickMenu(const std::string& clip) { ClickClip(*menu->GetMenuScene(), clip); }
    std::vector<std::string>& Messages()
    {
        return static_cast<FakeServices&>(*system->mServices).messages;
    }
    // A player whose game stands in the location.
    std::shared_ptr<Brio::PlayerProfile> Player(const std::string& location)
    {
        if (!Brio::GetCurrentPlayerProfile()) {
            MakeProfiles({L"Ann"});
            EXPECT_TRUE(Brio::SelectPlayerProfile(L"Ann"));
        }
        const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
        player->msCurLocation = location;
        return player;
    }
    // Every row of the factory makes a stub of its class, and writes it down.
    void StubEveryLocation()
    {
        for (const Brio::sLocationRow& row : game->GetLocationFactory().GetRows()) {
            const std::string name = row.className;
            game->GetLocationFactory().SetMaker(name, [this, name](Brio::IGameApp* app) {
                EXPECT_EQ(app, game.get());
                made.push_back(name);
                return std::make_shared<StubLocation>(name);
            });
        }
    }
    std::string TopName() const
    {
        Brio::Widget* top = game->GetTopScreen();
        if (auto* stub = dynamic_cast<StubLocation*>(top))
            return stub->className;
        return top == menu.get() ? "menu" : "?";
    }

    std::shared_ptr<PlayListMusic> lists = std::make_shared<PlayListMusic>();
    std::unique_ptr<MenuGameApp> game;
    std::shared_ptr<TMenuScreen> menu;
    std::vector<std::string> made;
};

} // namespace

TEST_F(MenuTest, TheBuildLaysInvisibleButtonsOverTheScenesPictures)
{
    EXPECT_EQ(lists->lists, std::vector<std::string>{"TMenuScreen"});
    std::wstring text;
    EXPECT_TRUE(game->LookupString("MM_CREATE_PROFILE", text)) << "the menu's string tables are read";
    EXPECT_TRUE(game->LookupString("CRIT_EXIT_QUESTION", text));
    EXPECT_TRUE(game->LookupString("CUTSCENE_CLICK_TO_CONTINUE", text));
    EXPECT_EQ(menu->GetHud(), nullptr);

    for (Brio::ButtonEx* button : {menu->GetPlayButton(), menu->GetOptionsButton(), menu->GetExitButton(),
                                   menu->GetTrophiesButton(), menu->GetCreditsButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->IsVisible());
        EXPECT_TRUE(button->GetHitWhenHidden());
        EXPECT_EQ(button->GetManager(), manager);
    }
    for (Brio::ButtonEx* hidden : {menu->GetInputBlocker(), menu->GetExitBlocker(), menu->GetYesButton(),
                                   menu->GetNoButton()}) {
        ASSERT_NE(hidden, nullptr);
        EXPECT_FALSE(hidden->IsVisible());
        EXPECT_FALSE(hidden->GetHitWhenHidden());
    }
    EXPECT_FALSE(menu->GetChooser()->IsVisible());
    EXPECT_FALSE(menu->GetOptions()->IsShown());

    // The menu slides in from the right, wobbles, and then glows and sparks.
    const Brio::ClipPtr panel = menu->GetMenuScene()->GetClip("_root.Menu");
    EXPECT_FLOAT_EQ(panel->GetPosition().x, 512.0f + 350.0f);
    EXPECT_FALSE(menu->GetMenuScene()->GetClip("_root.Menu.menu_glow")->IsVisible() &&
                 boost::dynamic_pointer_cast<Brio::TFaderInf>(
                     menu->GetMenuScene()->GetClip("_root.Menu.menu_glow")->GetContent())
                     ->IsRunning());
    Run(0.6f);
    EXPECT_NEAR(panel->GetPosition().x, 512.0f, 0.01f);
    EXPECT_TRUE(panel->GetTransModifier()) << "the wobble";
    Run(3.0f);
    const auto glow = boost::dynamic_pointer_cast<Brio::TFaderInf>(
        menu->GetMenuScene()->GetClip("_root.Menu.menu_glow")->GetContent());
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->IsRunning());
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(boost::dynamic_pointer_cast<Brio::TFaderInf>(
                        menu->GetMenuScene()->GetClip("_root.Menu.button" + std::to_string(i) + "_glow")->GetContent())
                        ->IsRunning())
            << i;
}

TEST_F(MenuTest, PlayContinuesInTheProfilesLocationThroughTheFactory)
{
    StubEveryLocation();
    std::vector<std::pair<std::string, std::string>> cases;
    for (const Brio::sLocationRow& row : game->GetLocationFactory().GetRows())
        cases.push_back({row.className, row.className});
    // No row has these: a new game.
    for (const char* other : {"TLabirynth", "", "tlocationb", "TLocationB "})
        cases.push_back({other, "TLocationA"});
    ASSERT_EQ(cases.size(), 16u);

    for (const auto& [location, expected] : cases) {
        SCOPED_TRACE("\"" + location + "\"");
        Player(location);
        made.clear();
        ClickMenu("_root.Menu.button1");
        EXPECT_EQ(made, std::vector<std::string>{expected});
        EXPECT_TRUE(menu->GetInputBlocker()->GetHitWhenHidden());
        Run(0.05f);
        EXPECT_EQ(TopName(), expected);
        ASSERT_EQ(game->GetScreens().size(), 2u) << "the menu stays below";
        EXPECT_EQ(menu->GetManager(), nullptr);
        EXPECT_EQ(Brio::GetCurrentPlayerProfile()->msCurLocation, location) << "Play writes nothing";

        // Back to the menu, rebuilt.
        game->PopScreen();
        Run(0.05f);
        ASSERT_EQ(game->GetTopScreen(), menu.get());
        EXPECT_FALSE(menu->GetInputBlocker()->GetHitWhenHidden());
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MenuTest, ALocationNotInTheBuildIsReportedAndTheMenuStaysUsable)
{
    // Play without a player does nothing, not even its click.
    ClickMenu("_root.Menu.button1");
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 0);
    EXPECT_TRUE(Messages().empty());

    // The factory's rows have no makers in this build.
    Player("TLocationD");
    ClickMenu("_root.Menu.button1");
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"TLocationD is not part of this build yet"});
    EXPECT_FALSE(menu->GetInputBlocker()->GetHitWhenHidden());
    Run(0.1f);
    EXPECT_EQ(game->GetScreens().size(), 1u);

    // The new game goes through the same table; the menu still takes clicks.
    Player("TLabirynth");
    ClickMenu("_root.Menu.button1");
    EXPECT_EQ(Messages().back(), "TLocationA is not part of this build yet");
    ClickMenu("_root.Menu.button2");
    EXPECT_TRUE(menu->GetOptions()->IsShown());
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(MenuTest, TrophiesOpensTheTrophyRoomInPlaceOfTheMenuAndItsCloseBringsTheMenuBackRebuilt)
{
    Brio::ButtonEx* oldPlay = menu->GetPlayButton();
    ClickMenu("_root.Bar.button4");
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 1);
    EXPECT_TRUE(menu->GetInputBlocker()->GetHitWhenHidden()) << "clicks during the fade are swallowed";
    // The room's group loads behind the loading screen.
    Run(0.05f);
    Brio::WaitForLoaderIdle();
    Run(0.05f);
    auto* room = dynamic_cast<Brio::TTrophyRoom*>(game->GetTopScreen());
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(game->GetScreens().size(), 2u) << "the menu stays below";
    EXPECT_EQ(menu->GetManager(), nullptr);

    room->Close();
    Run(0.05f);
    ASSERT_EQ(game->GetTopScreen(), menu.get());
    EXPECT_EQ(game->GetScreens().size(), 1u);
    EXPECT_NE(menu->GetPlayButton(), oldPlay) << "rebuilt";
    EXPECT_FALSE(menu->GetInputBlocker()->GetHitWhenHidden());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MenuTest, ClicksDuringTheFadeToALocationAreSwallowed)
{
    StubEveryLocation();
    Player("TMemoBoard");
    ClickMenu("_root.Menu.button1");
    ASSERT_EQ(made, std::vector<std::string>{"TMemoBoard"});
    // Before the push, the other buttons take no click.
    ClickMenu("_root.Menu.button2");
    ClickMenu("_root.Menu.button3");
    EXPECT_FALSE(menu->GetOptions()->IsShown());
    EXPECT_FALSE(menu->IsExitQuestionShown());
    EXPECT_EQ(made.size(), 1u);
    Run(0.05f);
    EXPECT_EQ(TopName(), "TMemoBoard");
}

TEST_F(MenuTest, TheExitQuestionsNoKeepsTheMenuAndYesEndsTheGame)
{
    ClickMenu("_root.Menu.button3");
    ASSERT_TRUE(menu->IsExitQuestionShown());
    EXPECT_TRUE(menu->GetMenuScene()->GetClip("_root.YESNO")->IsVisible());
    EXPECT_TRUE(menu->GetYesButton()->IsVisible());
    EXPECT_TRUE(menu->GetNoButton()->IsVisible());
    // Behind the question, the menu takes no click.
    ClickMenu("_root.Menu.button2");
    EXPECT_FALSE(menu->GetOptions()->IsShown());

    ClickMenu("_root.YESNO.NO_CLIP.NoBtn");
    EXPECT_FALSE(menu->IsExitQuestionShown());
    EXPECT_FALSE(menu->GetMenuScene()->GetClip("_root.YESNO")->IsVisible());
    EXPECT_FALSE(menu->GetYesButton()->IsVisible());
    Run(0.1f);
    EXPECT_TRUE(game->log.empty());
    EXPECT_FALSE(game->ShouldQuit());

    ClickMenu("_root.Menu.button3");
    ClickMenu("_root.YESNO.YES_CLIP.YesBtn");
    Run(0.05f);
    EXPECT_EQ(game->log, std::vector<std::string>{"SaveAndQuit"});
    EXPECT_TRUE(game->ShouldQuit());
    EXPECT_TRUE(game->GetScreens().empty()) << "the menu leaves the stack";
}

TEST_F(MenuTest, TheWindowsCloseRequestAsksTheQuestionAndSavesTheProfile)
{
    const std::shared_ptr<Brio::PlayerProfile> player = Player("TLocationE");
    player->miPoints = 77;
    game->OnCloseRequest();
    EXPECT_TRUE(menu->IsExitQuestionShown());
    EXPECT_FALSE(game->ShouldQuit());

    std::shared_ptr<Brio::PlayerProfile> saved;
    Brio::ProfileManager reader(Brio::GetUserFolder());
    ASSERT_TRUE(reader.LoadProfileByName(saved, L"Ann"));
    EXPECT_EQ(saved->miPoints, 77);
    EXPECT_EQ(saved->msCurLocation, "TLocationE");
}

TEST_F(MenuTest, EQuitsAtOnceAndEscapeAsksUnlessTheNameIsBeingTyped)
{
    // Escape asks the question.
    menu->KeyDown(27);
    EXPECT_TRUE(menu->IsExitQuestionShown());
    ClickMenu("_root.YESNO.NO_CLIP.NoBtn");

    // While the create-profile frame is open, Escape opens the options instead, and the
    // question is refused.
    menu->ShowCreateProfileFrame(true);
    menu->KeyDown(27);
    EXPECT_FALSE(menu->IsExitQuestionShown());
    EXPECT_TRUE(menu->GetOptions()->IsShown());
    menu->AskQuit();
    EXPECT_FALSE(menu->IsExitQuestionShown());
    menu->ShowCreateProfileFrame(false);

    // E: the profile saved, the game ends without the question.
    const std::shared_ptr<Brio::PlayerProfile> player = Player("TLocationH");
    player->miPoints = 12;
    menu->KeyDown(69);
    EXPECT_FALSE(menu->IsExitQuestionShown());
    Run(0.05f);
    EXPECT_EQ(game->log, std::vector<std::string>{"SaveAndQuit"});
    std::shared_ptr<Brio::PlayerProfile> saved;
    Brio::ProfileManager reader(Brio::GetUserFolder());
    ASSERT_TRUE(reader.LoadProfileByName(saved, L"Ann"));
    EXPECT_EQ(saved->miPoints, 12);
}

TEST_F(MenuTest, ASceneWithoutTheQuestionIsReportedAndExitEndsTheGameAtOnce)
{
    game->PopScreen();
    ReplaceDataFile("properties/SceneMainMenu.xml", R"(<scene><root>
  <clip name="Menu" transx="512" transy="350"><clip name="button3"/></clip>
</root></scene>)");
    testing::internal::CaptureStderr();
    PushMenu();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_THAT(reported, HasSubstr("properties\\SceneMainMenu.xml"));
    EXPECT_THAT(reported, HasSubstr("\"_root.YESNO\" is missing"));
    // Missing clips leave their buttons and animations out; the rest of the menu works.
    Run(3.0f);
    ClickMenu("_root.Menu.button3");
    Run(0.05f);
    EXPECT_EQ(game->log, std::vector<std::string>{"SaveAndQuit"});
    EXPECT_TRUE(game->ShouldQuit());
}
