// The main menu on the demo data, in the game's application with the real widget manager: its
// build, the location factory behind Play, the exit question, the keys and the window's close
// request, the input blocker during the fade to a location, and the player's frames: the name a
// new player types, the first start, the frame with the current player's name and the way to
// the list of players.
#include "ScreensTestSupport.h"

#include "framework/core/UserFolder.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/resources/ResourceGroup.h"
#include "framework/scene/Fader.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/TransModifier.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ButtonEx.h"
#include "game/LocationList.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/screens/ChooseProfileWidget.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/SettingsDialog.h"
#include "game/screens/TrophyRoom.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::TMenuScreen;
using testing::HasSubstr;
using testing::Not;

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
    void SetWindowed(bool windowed) { mWindowed = windowed; }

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
    // Keys and text as the widget manager hands them to the focused widget.
    void Type(const std::wstring& text)
    {
        for (const wchar_t c : text)
            manager->KeyChar(c);
    }
    void Paste(const std::wstring& text)
    {
        static_cast<FakeServices&>(*system->mServices).clipboard = text;
        manager->KeyChar(22);
    }
    void PressEnter() { manager->KeyDown(TMenuScreen::kEnterKey); }
    void Frame() { game->Update(1.0f / 60.0f); }
    std::wstring NameShown(const char* clip) const
    {
        const auto text = boost::dynamic_pointer_cast<Brio::TRenderableString>(
            menu->GetMenuScene()->GetClip(clip)->GetContent());
        return text ? text->GetText() : L"(no text)";
    }
    Brio::ClipPtr NameFrame() const { return menu->GetMenuScene()->GetClip(TMenuScreen::kNameFrameClip); }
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
    std::vector<std::string> rows;
    for (const Brio::sLocationRow& row : game->GetLocationFactory().GetRows()) {
        cases.push_back({row.className, row.className});
        rows.push_back(row.className);
    }
    std::vector<std::string> listed;
    for (const Brio::sListedLocation& location : Brio::kLocationList)
        listed.push_back(location.className);
    ASSERT_EQ(rows, listed) << "the factory's rows are the listed locations in their order";
    // No row has these: a new game.
    for (const char* other : {"TLabirynth", "", "tlocationb", "TLocationB "})
        cases.push_back({other, "TLocationA"});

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
    Player("TLocationL");
    ClickMenu("_root.Menu.button1");
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"TLocationL is not part of this build yet"});
    EXPECT_FALSE(menu->GetInputBlocker()->GetHitWhenHidden());
    Run(0.1f);
    EXPECT_EQ(game->GetScreens().size(), 1u);

    // The new game goes through the same table (location A's row emptied here, as in a build
    // without it); the menu still takes clicks.
    game->GetLocationFactory().SetMaker("TLocationA", Brio::LocationMaker());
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

TEST_F(MenuTest, ASceneWithoutTheQuestionOrTheNamesIsReportedAndTheMenuStaysUsable)
{
    game->PopScreen();
    ReplaceDataFile("properties/SceneMainMenu.xml", R"(<scene><root>
  <clip name="Menu" transx="512" transy="350"><clip name="button3"/></clip>
  <clip name="PlayerNameFrame" transx="230" transy="560" visible="false">
    <text name="name" sText=""/>
    <clip name="nameShadow"/>
  </clip>
</root></scene>)");
    Player("TLocationA");
    testing::internal::CaptureStderr();
    PushMenu();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_THAT(reported, HasSubstr("properties\\SceneMainMenu.xml"));
    EXPECT_THAT(reported, HasSubstr("\"_root.YESNO\" is missing"));
    EXPECT_THAT(reported, HasSubstr("\"_root.PlayerNameFrame.nameShadow\" is missing"));
    EXPECT_THAT(reported, Not(HasSubstr("\"_root.PlayerNameFrame.name\" is missing")));
    // Missing clips leave their buttons, texts and animations out; the rest of the menu works.
    Run(3.0f);
    EXPECT_TRUE(menu->IsPlayerNameFrameShown());
    EXPECT_TRUE(NameFrame()->IsVisible());
    EXPECT_EQ(NameShown("_root.PlayerNameFrame.name"), L"Ann");
    ClickMenu("_root.Menu.button3");
    Run(0.05f);
    EXPECT_EQ(game->log, std::vector<std::string>{"SaveAndQuit"});
    EXPECT_TRUE(game->ShouldQuit());
}

// --- the player's frames ---------------------------------------------------------------------

TEST_F(MenuTest, TheCreateFramesOkShowsOnlyForANameNoPlayerHas)
{
    MakeProfiles({L"Ann"});
    ASSERT_TRUE(Brio::SelectPlayerProfile(L"Ann"));
    menu->ShowCreateProfileFrame(true);
    Brio::EditWidget* edit = menu->GetNameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(manager->GetFocusWidget(), edit);
    EXPECT_TRUE(menu->GetCreateCancelButton()->IsVisible()) << "a player exists: the frame can be cancelled";

    struct Case {
        const char* what;
        std::wstring typed;
        std::wstring pasted;
        std::wstring text;
        bool ok;
    };
    const Case cases[] = {
        {"spaces only", L"   ", L"", L"   ", false},
        {"an existing player's exact name", L"Ann", L"", L"Ann", false},
        {"the same name in other letter case", L"ann", L"", L"ann", true},
        {"the name with a space after it", L"Ann ", L"", L"Ann ", true},
        {"11 characters typed", L"Abcdefghijk", L"", L"Abcdefghij", true},
        {"a paste with a line break", L"", L"Zed\nNext line", L"Zed", true},
        {"a paste past 10 characters", L"Ab", L"cdefghijklmn", L"Abcdefghij", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetText(L"", true);
        Type(c.typed);
        if (!c.pasted.empty())
            Paste(c.pasted);
        Frame();
        EXPECT_EQ(edit->GetText(), c.text);
        EXPECT_EQ(menu->GetCreateOkButton()->IsVisible(), c.ok);
    }
    // Tabs and line feeds count as blanks too; a name erased back to blanks hides OK again.
    edit->SetText(L" \t\n ", true);
    Frame();
    EXPECT_FALSE(menu->GetCreateOkButton()->IsVisible());

    // Enter with OK hidden does nothing; the name a player has is refused even in the frame of
    // its typing, before the check of the next frame.
    edit->SetText(L"", true);
    Type(L"Bea");
    Frame();
    edit->SetText(L"", true);
    Type(L"Ann");
    PressEnter();
    EXPECT_EQ(profiles->GetProfileCount(), 1);
    EXPECT_TRUE(menu->IsCreateFrameOpen());
    EXPECT_EQ(edit->GetText(), L"Ann") << "Enter types nothing";

    // Enter with a valid name is OK.
    Type(L"a");
    PressEnter();
    EXPECT_EQ(profiles->GetProfileCount(), 2);
    EXPECT_EQ(CurrentName(), L"Anna");
    EXPECT_FALSE(menu->IsCreateFrameOpen());
    EXPECT_FALSE(edit->IsVisible());
    EXPECT_TRUE(menu->IsPlayerNameFrameShown());
    EXPECT_EQ(NameShown(TMenuScreen::kNameClip), L"Anna");
    EXPECT_EQ(NameShown(TMenuScreen::kNameShadowClip), L"Anna");
}

TEST_F(MenuTest, TheFirstStartAsksForTheFirstPlayersName)
{
    StubEveryLocation();
    game->SetMusicVolume(0.25f);
    game->SetSfxVolume(0.5f);
    game->SetWindowed(true);
    Run(1.4f);
    EXPECT_FALSE(menu->IsCreateFrameOpen());
    EXPECT_TRUE(menu->IsPlayEnabled());
    Run(0.2f);
    ASSERT_TRUE(menu->IsCreateFrameOpen());
    EXPECT_TRUE(menu->GetMenuScene()->GetClip(TMenuScreen::kCreateFrameClip)->IsVisible());
    EXPECT_TRUE(menu->GetNameEdit()->IsVisible());
    EXPECT_EQ(manager->GetFocusWidget(), menu->GetNameEdit());
    EXPECT_FALSE(menu->GetCreateOkButton()->IsVisible());
    EXPECT_FALSE(menu->GetCreateCancelButton()->IsVisible()) << "the first player cannot cancel";
    EXPECT_TRUE(menu->GetCreateCancelButton()->IsDisabled());
    EXPECT_FALSE(menu->IsPlayEnabled());
    EXPECT_FALSE(menu->IsPlayerNameFrameShown());

    // Play does nothing; the click leaves the keyboard in the name box (what is typed is the
    // name, never the menu's E), where Escape asks nothing.
    ClickMenu("_root.Menu.button1");
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(Plays("SND_COMMON_MENUCLICK"), 0);
    EXPECT_EQ(manager->GetFocusWidget(), menu->GetNameEdit());
    manager->KeyDown(27);
    EXPECT_FALSE(menu->GetOptions()->IsShown());
    EXPECT_FALSE(menu->IsExitQuestionShown());

    // A click in the box gives it the keyboard back; OK makes the player.
    const Brio::Point box = menu->GetNameEdit()->GetAbsPos();
    Click(box.mX + 20, box.mY + 20);
    Type(L"Tester");
    Frame();
    ASSERT_TRUE(menu->GetCreateOkButton()->IsVisible());
    ClickMenu("_root.CreateProfileFrame.OKButtH");
    EXPECT_FALSE(menu->IsCreateFrameOpen());
    EXPECT_EQ(CurrentName(), L"Tester");
    EXPECT_TRUE(std::filesystem::exists(Brio::GetUserFolder() + "Profile_01.xml"));
    std::shared_ptr<Brio::PlayerProfile> saved;
    Brio::ProfileManager reader(Brio::GetUserFolder());
    ASSERT_TRUE(reader.LoadProfileByName(saved, L"Tester"));
    EXPECT_EQ(saved->mTrophies.size(), 19u);
    EXPECT_FLOAT_EQ(saved->GetMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(saved->GetSoundVolume(), 0.5f);
    EXPECT_FALSE(saved->mbFullscreen);
    EXPECT_FLOAT_EQ(game->GetMusicVolume(), 0.25f) << "the settings in effect stay";

    // Play is on, and the name frame comes down from above its place and bobs as it lands.
    EXPECT_TRUE(menu->IsPlayEnabled());
    EXPECT_TRUE(menu->GetMenuScene()->GetClip("_root.Menu.NewGameImg")->IsVisible());
    EXPECT_TRUE(menu->IsPlayerNameFrameShown());
    const Brio::ClipPtr frame = NameFrame();
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_FLOAT_EQ(frame->GetPosition().y, -200.0f);
    Run(0.5f);
    EXPECT_NEAR(frame->GetPosition().y, 560.0f, 0.01f);
    EXPECT_TRUE(boost::dynamic_pointer_cast<Brio::TWaver>(frame->GetTransModifier()));
    EXPECT_EQ(NameShown(TMenuScreen::kNameClip), L"Tester");
    ClickMenu("_root.Menu.button1");
    EXPECT_EQ(made, std::vector<std::string>{"TLocationA"});
}

TEST_F(MenuTest, CancelWithPlayersListedSelectsTheFirst)
{
    MakeProfiles({L"Ann", L"Bea"});
    Run(1.6f);
    ASSERT_TRUE(menu->IsCreateFrameOpen()) << "no player was recorded as current";
    EXPECT_TRUE(menu->GetCreateCancelButton()->IsVisible());
    EXPECT_FALSE(menu->IsPlayEnabled());
    ClickMenu("_root.CreateProfileFrame.FailButtH");
    EXPECT_EQ(CurrentName(), L"Ann");
    EXPECT_FALSE(menu->IsCreateFrameOpen());
    EXPECT_TRUE(menu->IsPlayerNameFrameShown());
    EXPECT_TRUE(menu->IsPlayEnabled()) << "the chosen player can play";
    EXPECT_EQ(profiles->GetProfileCount(), 2);
}

TEST_F(MenuTest, TheRecordedPlayerIsSelectedAndComesBackAfterEveryBuild)
{
    MakeProfiles({L"Ann", L"Bea"});
    ASSERT_TRUE(Brio::SelectPlayerProfile(L"Bea"));
    profiles->RememberCurrentProfile();
    Brio::SetCurrentPlayerProfile(nullptr);
    Run(1.6f);
    EXPECT_EQ(CurrentName(), L"Bea");
    EXPECT_FALSE(menu->IsCreateFrameOpen());
    EXPECT_TRUE(menu->IsPlayerNameFrameShown());
    EXPECT_TRUE(menu->GetMenuScene()->GetClip("_root.Menu.NewGameImg")->IsVisible());

    // Back from a screen that replaced it, the menu is rebuilt; the frame comes in 1.5 s later,
    // Play's mark with it.
    Brio::ButtonEx* oldPlay = menu->GetPlayButton();
    game->PushScreen(std::make_shared<StubLocation>("Pushed"), true);
    Run(0.05f);
    game->PopScreen();
    Run(0.05f);
    ASSERT_EQ(game->GetTopScreen(), menu.get());
    EXPECT_NE(menu->GetPlayButton(), oldPlay);
    EXPECT_FALSE(menu->IsPlayerNameFrameShown());
    EXPECT_FALSE(NameFrame()->IsVisible());
    Run(1.4f);
    EXPECT_FALSE(menu->IsPlayerNameFrameShown());
    Run(0.1f);
    EXPECT_TRUE(menu->IsPlayerNameFrameShown());
    EXPECT_TRUE(NameFrame()->IsVisible());
    EXPECT_EQ(NameShown(TMenuScreen::kNameClip), L"Bea");
    EXPECT_TRUE(menu->IsPlayEnabled());
    EXPECT_TRUE(menu->GetMenuScene()->GetClip("_root.Menu.NewGameImg")->IsVisible());
}

TEST_F(MenuTest, TheChangeProfileButtonOpensTheChooserAndItsChoiceSlidesBackIn)
{
    MakeProfiles({L"Ann", L"Bea"});
    ASSERT_TRUE(Brio::SelectPlayerProfile(L"Ann"));
    Run(2.2f);
    ASSERT_TRUE(menu->IsPlayerNameFrameShown());
    ClickMenu("_root.PlayerNameFrame.Button");
    EXPECT_FALSE(menu->IsPlayerNameFrameShown());
    EXPECT_TRUE(menu->GetChooser()->IsVisible());
    Run(0.2f);
    EXPECT_TRUE(NameFrame()->IsVisible()) << "still sliding out";
    EXPECT_LT(NameFrame()->GetPosition().y, 560.0f);

    // The choice is made while the frame is still on its way out: it comes back from above.
    menu->GetChooser()->SelectRow(1);
    menu->GetChooser()->OnOk();
    EXPECT_EQ(CurrentName(), L"Bea");
    EXPECT_FALSE(menu->GetChooser()->IsVisible());
    EXPECT_TRUE(menu->IsPlayerNameFrameShown());
    Run(0.6f);
    EXPECT_TRUE(NameFrame()->IsVisible());
    EXPECT_NEAR(NameFrame()->GetPosition().y, 560.0f, 0.01f);
    EXPECT_EQ(NameShown(TMenuScreen::kNameClip), L"Bea");

    // Hidden in full: the frame goes up out of sight, then back to its place, invisible.
    ClickMenu("_root.PlayerNameFrame.Button");
    Run(0.6f);
    EXPECT_FALSE(NameFrame()->IsVisible());
    EXPECT_NEAR(NameFrame()->GetPosition().y, 560.0f, 0.01f);

    // New opens the create frame, with its cancel.
    menu->GetChooser()->OnNew();
    EXPECT_TRUE(menu->IsCreateFrameOpen());
    EXPECT_TRUE(menu->GetCreateCancelButton()->IsVisible());
    ClickMenu("_root.CreateProfileFrame.FailButtH");
    EXPECT_FALSE(menu->IsCreateFrameOpen());
    EXPECT_EQ(CurrentName(), L"Bea");
    EXPECT_TRUE(menu->IsPlayerNameFrameShown());
}

TEST_F(MenuTest, TheExitQuestionBeforeAnyPlayerExists)
{
    // No within the first 1.5 s: there is no name to show yet.
    ClickMenu("_root.Menu.button3");
    ASSERT_TRUE(menu->IsExitQuestionShown());
    ClickMenu("_root.YESNO.NO_CLIP.NoBtn");
    EXPECT_FALSE(menu->IsExitQuestionShown());
    EXPECT_FALSE(menu->IsPlayerNameFrameShown());
    EXPECT_FALSE(NameFrame()->IsVisible());
    Run(1.6f);
    EXPECT_TRUE(menu->IsCreateFrameOpen());

    // The window's close button over the open frame: the frame makes way for the question,
    // and No opens it again.
    game->OnCloseRequest();
    EXPECT_TRUE(menu->IsExitQuestionShown());
    EXPECT_FALSE(menu->IsCreateFrameOpen());
    EXPECT_FALSE(menu->GetNameEdit()->IsVisible());
    ClickMenu("_root.YESNO.NO_CLIP.NoBtn");
    EXPECT_FALSE(menu->IsExitQuestionShown());
    EXPECT_TRUE(menu->IsCreateFrameOpen());
    EXPECT_EQ(manager->GetFocusWidget(), menu->GetNameEdit());
    game->OnCloseRequest();
    ClickMenu("_root.YESNO.YES_CLIP.YesBtn");
    Run(0.05f);
    EXPECT_EQ(game->log, std::vector<std::string>{"SaveAndQuit"});
}

TEST_F(MenuTest, AQuestionOpenWhenThePlayerIsSettledKeepsTheCreateFrameForItsNo)
{
    ClickMenu("_root.Menu.button3");
    Run(1.6f);
    EXPECT_TRUE(menu->IsExitQuestionShown());
    EXPECT_FALSE(menu->IsCreateFrameOpen());
    EXPECT_FALSE(menu->IsPlayEnabled());
    ClickMenu("_root.YESNO.NO_CLIP.NoBtn");
    EXPECT_FALSE(menu->IsExitQuestionShown());
    EXPECT_TRUE(menu->IsCreateFrameOpen());
}
