// The players and the options in the real game, on the demo data: the main menu's chooser of
// players (choose, make, delete) and its options dialog (volumes, cursors, screen mode), played
// through the input a player has; what they change lives on in the player's file and in the
// settings.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"
#include "support/game/PlayHelpers.h"

#include "framework/core/System.h"
#include "framework/core/UserFolder.h"
#include "framework/graphics/Renderer.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/ProfileOperations.h"
#include "game/screens/ChooseProfileWidget.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/SettingsDialog.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using BrioTest::Aim;
using BrioTest::MenuOnTop;
using BrioTest::PlayDriver;
using BrioTest::WidgetCentre;
using Brio::ChooseProfileWidget;
using Brio::SettingsDialog;
namespace keys = platform::keys;

namespace {

using Names = std::vector<std::wstring>;

// The middle of a slider's thumb, where a player takes it.
Aim Thumb(const Brio::Slider& slider)
{
    const Brio::Point at = slider.GetAbsPos();
    const float x = static_cast<float>(at.mX) + slider.GetMargin() + static_cast<float>(slider.GetThumbPos()) +
                    slider.mThumbImage->GetWidthF() / 2.0f;
    const float y = static_cast<float>(at.mY) + static_cast<float>(slider.mHeight) / 2.0f;
    return slider.GetGuiLayer() ? Aim::AtGui(x, y) : Aim::At(x, y);
}

// A point on the slider's track, a share of the way along it.
Aim Along(const Brio::Slider& slider, float share)
{
    const Brio::Point at = slider.GetAbsPos();
    const float x = static_cast<float>(at.mX) + slider.GetMargin() + slider.GetTrackLength() * share;
    const float y = static_cast<float>(at.mY) + static_cast<float>(slider.mHeight) / 2.0f;
    return slider.GetGuiLayer() ? Aim::AtGui(x, y) : Aim::At(x, y);
}

Brio::ProfileManager& Profiles()
{
    const std::shared_ptr<Brio::ProfileManager> profiles = Brio::System::GetProfileManager();
    if (!profiles)
        throw BrioTest::PlayFailure("the game has no profile manager");
    return *profiles;
}

// The player's file in the run's per-user folder; empty when the player is not listed.
std::string ProfileFile(const std::wstring& name)
{
    Brio::ProfileEntry entry;
    if (!Profiles().FindProfile(name, entry))
        return std::string();
    return Brio::GetUserFolder() + Brio::ProfileManager::MakeProfileFileName(entry.index);
}

std::string OptionsReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring OptionsCurrentName()
{
    const std::shared_ptr<Brio::PlayerProfile> current = Brio::GetCurrentPlayerProfile();
    return current ? current->m_Name : L"(none)";
}

// The game at its settled main menu: the first player "Ann" typed into the create-profile frame
// the menu opens for a first start, "Bob" and "Cid" made by the profile manager in the run's
// folder beside her.
void ReachMenuWithThreePlayers(PlayDriver& game)
{
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    game.FastForwardUntil([&] { return MenuOnTop(game).IsCreateFrameOpen(); }, "the create-profile frame", 3.0f);
    game.TypeText("Ann");
    game.PressKey(keys::Enter);
    ASSERT_EQ(OptionsCurrentName(), L"Ann");
    for (const wchar_t* name : {L"Bob", L"Cid"})
        ASSERT_TRUE(Profiles().CreateProfile(name));
}

// The list of players as a player opens it: the button of the frame with the player's name,
// once the frame has come in and stopped bobbing.
ChooseProfileWidget& OpenChooser(PlayDriver& game)
{
    game.FastForwardUntil([&] { return MenuOnTop(game).IsPlayerNameFrameShown(); }, "the player's name frame", 3.0f);
    game.FastForward(3.0f);
    game.Click("_root.PlayerNameFrame.Button");
    ChooseProfileWidget* chooser = MenuOnTop(game).GetChooser();
    if (!chooser || !chooser->IsVisible())
        throw BrioTest::PlayFailure("the change-profile button did not open the list of players");
    game.Step();
    return *chooser;
}

void ClickRow(PlayDriver& game, ChooseProfileWidget& chooser, int row)
{
    game.Click(WidgetCentre(*chooser.GetRowButton(row)));
}

// A plain screen of the test holding a chooser and an options dialog, as the menus hold them:
// both hidden until the script opens them.
class PlayersAndOptionsScreen : public Brio::GamesBase {
public:
    PlayersAndOptionsScreen() : GamesBase(Brio::GetGameApp())
    {
        SetOverlayImage(nullptr);
        chooser = std::make_shared<ChooseProfileWidget>();
        chooser->SetPlayerChosenCallback([this] { ++chosen; });
        chooser->SetClosedCallback([this] { ++chooserClosed; });
        options = std::make_shared<SettingsDialog>();
        options->SetCloseCallback([this] { ++optionsClosed; });
    }
    const char* GetClassName() const override { return "PlayersAndOptionsScreen"; }

    void OnAddedToManager(Brio::WidgetManager* manager) override
    {
        GamesBase::OnAddedToManager(manager);
        chooser->Show(false, false);
        AddWidgetTracked(chooser.get(), manager);
        AddWidgetTracked(options.get(), manager);
        options->SetVisible(false);
    }

    std::shared_ptr<ChooseProfileWidget> chooser;
    std::shared_ptr<SettingsDialog> options;
    int chosen = 0;
    int chooserClosed = 0;
    int optionsClosed = 0;
};

} // namespace

TEST(ProfilesAndOptions, APlayerIsChosenInTheMenusChooserAndThePlayerLeftIsSaved)
{
    PlayDriver game;
    ReachMenuWithThreePlayers(game);
    ChooseProfileWidget& chooser = OpenChooser(game);
    EXPECT_EQ(chooser.GetNames(), (Names{L"Ann", L"Bob", L"Cid"}));
    const std::uint64_t before = game.GetFrameChecksums().back();
    Brio::GetCurrentPlayerProfile()->miPoints = 77;

    game.Hover(WidgetCentre(*chooser.GetRowButton(2)));
    EXPECT_EQ(chooser.GetHoveredRow(), 2);
    ClickRow(game, chooser, 1);
    EXPECT_EQ(chooser.GetSelectedRow(), 1);
    EXPECT_NE(game.GetFrameChecksums().back(), before) << "the chosen row is drawn";
    game.Click(WidgetCentre(*chooser.GetOkButton()));

    EXPECT_EQ(OptionsCurrentName(), L"Bob");
    EXPECT_FALSE(chooser.IsVisible());
    EXPECT_NE(OptionsReadText(ProfileFile(L"Ann")).find("<miPoints>77</miPoints>"), std::string::npos)
        << "the player left is saved before the next is read";
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();

    // The menu's exit question saves the player as it asks.
    Brio::GetCurrentPlayerProfile()->miPoints = 55;
    game.Click("_root.Menu.button3");
    EXPECT_TRUE(MenuOnTop(game).IsExitQuestionShown());
    EXPECT_NE(OptionsReadText(ProfileFile(L"Bob")).find("<miPoints>55</miPoints>"), std::string::npos);
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    EXPECT_EQ(game.FastForwardToEnd(5.0f), 0);
}

TEST(ProfilesAndOptions, APlayerIsDeletedAfterTheQuestionAndNewOpensTheNameFrame)
{
    PlayDriver game;
    ReachMenuWithThreePlayers(game);
    ChooseProfileWidget& chooser = OpenChooser(game);
    const std::string cidFile = ProfileFile(L"Cid");
    ASSERT_FALSE(OptionsReadText(cidFile).empty());

    // The current player is deleted: the question, then its clicks elsewhere are swallowed.
    ClickRow(game, chooser, 0);
    game.Click(WidgetCentre(*chooser.GetDeleteButton()));
    ASSERT_TRUE(chooser.IsDeleteQuestionOpen());
    EXPECT_TRUE(chooser.GetScene()->GetClip("_root.YESNO")->IsVisible());
    EXPECT_FALSE(chooser.GetScene()->GetClip("_root.BUTTONS")->IsVisible());
    ClickRow(game, chooser, 2);
    EXPECT_EQ(chooser.GetSelectedRow(), 0) << "the rows wait for the answer";
    game.Click(WidgetCentre(*chooser.GetExitButton()));
    EXPECT_FALSE(chooser.IsDeleteQuestionOpen()) << "Exit answers no";
    EXPECT_EQ(chooser.GetNames().size(), 3u);

    game.Click(WidgetCentre(*chooser.GetDeleteButton()));
    game.Click(WidgetCentre(*chooser.GetOkButton()));
    EXPECT_EQ(chooser.GetNames(), (Names{L"Bob", L"Cid"}));
    EXPECT_EQ(ProfileFile(L"Ann"), "");
    EXPECT_EQ(OptionsCurrentName(), L"(none)");
    EXPECT_TRUE(chooser.IsVisible());

    // Exit with no player takes the first name left.
    game.Click(WidgetCentre(*chooser.GetExitButton()));
    EXPECT_EQ(OptionsCurrentName(), L"Bob");
    EXPECT_FALSE(chooser.IsVisible());

    // Another player goes with its file; the current one stays.
    OpenChooser(game);
    ClickRow(game, chooser, 1);
    game.Click(WidgetCentre(*chooser.GetDeleteButton()));
    game.Click(WidgetCentre(*chooser.GetOkButton()));
    EXPECT_EQ(chooser.GetNames(), Names{L"Bob"});
    std::ifstream gone(cidFile);
    EXPECT_FALSE(gone.good()) << cidFile;
    EXPECT_EQ(OptionsCurrentName(), L"Bob");

    // The last player is never deleted.
    ClickRow(game, chooser, 0);
    game.Click(WidgetCentre(*chooser.GetDeleteButton()));
    EXPECT_FALSE(chooser.IsDeleteQuestionOpen());

    // New closes the list and opens the menu's frame where a new player types a name; the
    // player made there is current and in the list when it opens again.
    game.Click(WidgetCentre(*chooser.GetNewButton()));
    EXPECT_FALSE(chooser.IsVisible());
    ASSERT_TRUE(MenuOnTop(game).IsCreateFrameOpen());
    game.TypeText("Dan");
    game.PressKey(keys::Enter);
    EXPECT_FALSE(MenuOnTop(game).IsCreateFrameOpen());
    OpenChooser(game);
    EXPECT_EQ(chooser.GetNames(), (Names{L"Dan", L"Bob"})) << "Dan takes the first free file";
    EXPECT_EQ(OptionsCurrentName(), L"Dan");
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

// A plain screen of the test holding both widgets, two players made in the run's
// folder; the second is chosen, the music slider dragged and the options closed.
TEST(ProfilesAndOptions, OnATestScreenTheSecondPlayerIsChosenAndTheMusicVolumeDragged)
{
    PlayDriver game;
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    ASSERT_TRUE(Profiles().CreateProfile(L"Eve"));
    ASSERT_TRUE(Profiles().CreateProfile(L"Fay"));
    ASSERT_EQ(Brio::GetCurrentPlayerProfile(), nullptr);
    auto screen = std::make_shared<PlayersAndOptionsScreen>();
    game.PushScreen(screen);
    game.WaitForScreen("PlayersAndOptionsScreen");
    const std::string fayFile = ProfileFile(L"Fay");
    const std::string written = OptionsReadText(fayFile);

    screen->chooser->Show(true, false);
    game.Step();
    EXPECT_EQ(screen->chooser->GetNames(), (Names{L"Eve", L"Fay"}));
    ClickRow(game, *screen->chooser, 1);
    game.Click(WidgetCentre(*screen->chooser->GetOkButton()));
    EXPECT_EQ(OptionsCurrentName(), L"Fay");
    EXPECT_EQ(screen->chosen, 1);
    EXPECT_EQ(screen->chooserClosed, 1);
    ASSERT_TRUE(Brio::SaveCurrentProfile());
    EXPECT_NE(OptionsReadText(fayFile), written) << "the chosen player's file is written with the settings";

    screen->options->SetVisible(true);
    game.Step();
    Brio::Slider& music = *screen->options->GetMusicSlider();
    EXPECT_FLOAT_EQ(game.App().GetMusicVolume(), static_cast<float>(music.GetValue()));
    game.Drag(Thumb(music), Along(music, 0.3f));
    const float dragged = static_cast<float>(music.GetValue());
    EXPECT_NEAR(dragged, 0.3f, 0.1f);
    EXPECT_FLOAT_EQ(game.App().GetMusicVolume(), dragged);
    game.Click(SettingsDialog::kCloseId);
    EXPECT_FALSE(screen->options->IsShown());
    EXPECT_EQ(screen->optionsClosed, 1);
    EXPECT_FLOAT_EQ(game.App().GetMusicVolume(), dragged);
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}

TEST(ProfilesAndOptions, TheMenusOptionsChangeVolumesAndCursorsThatLiveOnWithEachPlayer)
{
    BrioTest::TempFolder home;
    BrioTest::PlayOptions runs;
    runs.dataHome = home.Path();
    float musicVolume = 0.0f;
    float soundVolume = 0.0f;
    {
        PlayDriver game(runs);
        ReachMenuWithThreePlayers(game);
        Brio::GameApp& app = game.App();
        ASSERT_FLOAT_EQ(app.GetMusicVolume(), 1.0f);

        game.Click("_root.Menu.button2");
        SettingsDialog& options = *MenuOnTop(game).GetOptions();
        ASSERT_TRUE(options.IsShown());
        BrioTest::AddToGallery(game, "Options");
        Brio::Slider& music = *options.GetMusicSlider();
        Brio::Slider& sound = *options.GetSfxSlider();
        game.Drag(Thumb(music), Along(music, 0.25f));
        game.Drag(Thumb(sound), Along(sound, 0.5f));
        musicVolume = app.GetMusicVolume();
        soundVolume = app.GetSfxVolume();
        EXPECT_NEAR(musicVolume, 0.25f, 0.1f);
        EXPECT_NEAR(soundVolume, 0.5f, 0.1f);
        EXPECT_DOUBLE_EQ(music.GetScaledValue(), 100.0 * music.GetValue()) << "the label counts to 100";

        ASSERT_TRUE(app.GetCustomCursorsEnabled());
        game.Click(WidgetCentre(*options.GetCustomCursorBox()));
        EXPECT_FALSE(options.GetCustomCursorBox()->IsChecked());
        EXPECT_FALSE(app.GetCustomCursorsEnabled());

        // The headless display is the game's own size, 1024 x 768: the game runs full screen and
        // unticking the box only shows the warning.
        Brio::Checkbox& fullscreen = *options.GetFullscreenBox();
        ASSERT_FALSE(app.IsWindowedAllowed());
        EXPECT_TRUE(fullscreen.IsChecked());
        game.Click(WidgetCentre(fullscreen));
        EXPECT_FALSE(app.IsWindowed());
        EXPECT_TRUE(fullscreen.IsChecked());
        EXPECT_TRUE(options.GetScene()->GetClip("_root.FullscreenWarning")->IsVisible());

        // A click beside the controls changes nothing; the close button closes.
        game.Click(Aim::AtGui(20.0f, 20.0f));
        EXPECT_TRUE(options.IsShown());
        game.Click(SettingsDialog::kCloseId);
        EXPECT_FALSE(options.IsShown());

        // Each player keeps the settings of his own: Bob starts with the full volumes, and Ann's
        // come back with her.
        ChooseProfileWidget& chooser = OpenChooser(game);
        ClickRow(game, chooser, 1);
        game.Click(WidgetCentre(*chooser.GetOkButton()));
        ASSERT_EQ(OptionsCurrentName(), L"Bob");
        EXPECT_FLOAT_EQ(app.GetMusicVolume(), 1.0f);
        EXPECT_TRUE(app.GetCustomCursorsEnabled());
        OpenChooser(game);
        ClickRow(game, chooser, 0);
        game.Click(WidgetCentre(*chooser.GetOkButton()));
        ASSERT_EQ(OptionsCurrentName(), L"Ann");
        EXPECT_FLOAT_EQ(app.GetMusicVolume(), musicVolume);
        EXPECT_FLOAT_EQ(app.GetSfxVolume(), soundVolume);
        EXPECT_FALSE(app.GetCustomCursorsEnabled());

        // The options opened again show them, and the exit question writes them to her file.
        game.Click("_root.Menu.button2");
        EXPECT_DOUBLE_EQ(options.GetMusicSlider()->GetValue(), static_cast<double>(musicVolume));
        EXPECT_DOUBLE_EQ(options.GetSfxSlider()->GetValue(), static_cast<double>(soundVolume));
        EXPECT_FALSE(options.GetCustomCursorBox()->IsChecked());
        game.Click(SettingsDialog::kCloseId);
        game.PressKey(keys::Escape);
        ASSERT_TRUE(MenuOnTop(game).IsExitQuestionShown());
        std::shared_ptr<Brio::PlayerProfile> saved;
        ASSERT_TRUE(Profiles().LoadProfileByName(saved, L"Ann"));
        EXPECT_FLOAT_EQ(saved->GetMusicVolume(), musicVolume);
        EXPECT_FLOAT_EQ(saved->GetSoundVolume(), soundVolume);
        EXPECT_FALSE(saved->GetCustomCursor());
        game.Click("_root.YESNO.YES_CLIP.YesBtn");
        EXPECT_EQ(game.FastForwardToEnd(5.0f), 0);
        EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
    }

    // The next run on the same folder starts with Ann and her settings, which the options show.
    PlayDriver game(runs);
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    game.FastForwardUntil([&] { return MenuOnTop(game).IsPlayerNameFrameShown(); }, "the player's name frame", 3.0f);
    ASSERT_EQ(OptionsCurrentName(), L"Ann");
    Brio::GameApp& app = game.App();
    EXPECT_FLOAT_EQ(app.GetMusicVolume(), musicVolume);
    EXPECT_FLOAT_EQ(app.GetSfxVolume(), soundVolume);
    EXPECT_FALSE(app.GetCustomCursorsEnabled());
    game.FastForward(3.0f);
    game.Click("_root.Menu.button2");
    SettingsDialog& options = *MenuOnTop(game).GetOptions();
    EXPECT_DOUBLE_EQ(options.GetMusicSlider()->GetValue(), static_cast<double>(musicVolume));
    EXPECT_DOUBLE_EQ(options.GetSfxSlider()->GetValue(), static_cast<double>(soundVolume));
    EXPECT_FALSE(options.GetCustomCursorBox()->IsChecked());
    int value = -1;
    EXPECT_EQ(Profiles().GetInt("MusicVolume", value, -1), static_cast<int>(static_cast<double>(musicVolume) * 100.0))
        << "the settings keep the last volumes as well";
}
