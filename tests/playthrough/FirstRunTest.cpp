// A new player's first run of the real game on the demo data, in a per-user folder of its own:
// the splash, the loading screen and the intro lead to the main menu, which asks for a name; the
// new player can press Play, a second player is made through the list of players, and the game
// ends through its exit question. A second run on the same folder starts with the player the
// first one left current.
#include "support/game/PlayDriver.h"
#include "support/game/PlayHelpers.h"

#include "framework/core/System.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/EditWidget.h"
#include "game/app/GameApp.h"
#include "game/core/ProfileOperations.h"
#include "game/screens/ChooseProfileWidget.h"
#include "game/screens/MenuScreen.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using BrioTest::Aim;
using BrioTest::MenuOnTop;
using BrioTest::PlayDriver;
namespace keys = platform::keys;

namespace {

// The screens that came on top, in order, as the driver's log has them.
std::vector<std::string> FirstRunScreensOnTop(const PlayDriver& game)
{
    std::vector<std::string> screens;
    const std::string marker = " screen ";
    for (const std::string& line : game.GetActionLog()) {
        const std::size_t at = line.find(marker);
        const std::size_t end = line.rfind(" on top");
        if (at != std::string::npos && end != std::string::npos && end > at)
            screens.push_back(line.substr(at + marker.size(), end - at - marker.size()));
    }
    return screens;
}

std::wstring NameShown(PlayDriver& game)
{
    const Brio::ClipPtr clip = MenuOnTop(game).GetMenuScene()->GetClip(Brio::TMenuScreen::kNameClip);
    const auto text = clip ? boost::dynamic_pointer_cast<Brio::TRenderableString>(clip->GetContent()) : nullptr;
    return text ? text->GetText() : L"(no text)";
}

std::wstring FirstRunCurrentName()
{
    const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
    return player ? player->m_Name : L"(none)";
}

// The middle of a widget that is not in the top screen's scene (the chooser's buttons).
Aim CentreOf(const Brio::Widget& widget)
{
    const Brio::Point at = widget.GetAbsPos();
    return Aim::At(static_cast<float>(at.mX) + widget.mWidth / 2.0f, static_cast<float>(at.mY) + widget.mHeight / 2.0f);
}

} // namespace

TEST(FirstRun, ANewPlayerGoesFromTheSplashThroughANewProfileToPlayAndTheNextRunKeepsThePlayer)
{
    BrioTest::TempFolder home;
    BrioTest::PlayOptions options;
    options.dataHome = home.Path();
    {
        PlayDriver game(options);
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        EXPECT_EQ(FirstRunScreensOnTop(game), (std::vector<std::string>{"Brio::TSplashScreen", "Brio::LoadingScreen",
                                                                "Brio::WowScreen", "TMenuScreen"}));
        EXPECT_FALSE(std::filesystem::exists(game.GetUserFolder() + "/Profile_01.xml"));

        // 1.5 s after the menu is built it asks for the first player's name.
        game.Run(1.4f);
        EXPECT_FALSE(MenuOnTop(game).IsCreateFrameOpen());
        game.WaitUntil([&] { return MenuOnTop(game).IsCreateFrameOpen(); }, "the create-profile frame", 0.2f);
        EXPECT_FALSE(MenuOnTop(game).GetCreateCancelButton()->IsVisible());
        game.TypeText("Tester");
        game.PressKey(keys::Enter);
        EXPECT_FALSE(MenuOnTop(game).IsCreateFrameOpen());
        EXPECT_TRUE(MenuOnTop(game).IsPlayerNameFrameShown());
        EXPECT_EQ(NameShown(game), L"Tester");
        EXPECT_EQ(FirstRunCurrentName(), L"Tester");
        ASSERT_TRUE(std::filesystem::exists(game.GetUserFolder() + "/Profile_01.xml"));
        std::shared_ptr<Brio::PlayerProfile> saved;
        ASSERT_TRUE(Brio::System::GetProfileManager()->LoadProfileByName(saved, L"Tester"));
        EXPECT_EQ(saved->mTrophies.size(), 19u);

        // Play goes to location A through the factory (its own run is LocationA's); with its
        // row empty, as in a build without it, that is reported and the menu stays.
        game.App().GetLocationFactory().SetMaker("TLocationA", Brio::LocationMaker());
        game.Run(3.0f);
        game.Click("_root.Menu.button1");
        game.Run(0.5f);
        EXPECT_EQ(game.GetMessages(), std::vector<std::string>{"TLocationA is not part of this build yet"});
        EXPECT_EQ(game.ScreenNames(), std::vector<std::string>{"TMenuScreen"});

        // The change-profile button opens the list of players; New opens the create frame.
        game.Click("_root.PlayerNameFrame.Button");
        Brio::ChooseProfileWidget* chooser = MenuOnTop(game).GetChooser();
        ASSERT_TRUE(chooser->IsVisible());
        EXPECT_FALSE(MenuOnTop(game).IsPlayerNameFrameShown());
        EXPECT_EQ(chooser->GetNames(), std::vector<std::wstring>{L"Tester"});
        game.Step();
        game.Click(CentreOf(*chooser->GetNewButton()));
        EXPECT_FALSE(chooser->IsVisible());
        ASSERT_TRUE(MenuOnTop(game).IsCreateFrameOpen());
        EXPECT_TRUE(MenuOnTop(game).GetCreateCancelButton()->IsVisible());
        game.TypeText("Second");
        game.PressKey(keys::Enter);
        EXPECT_EQ(FirstRunCurrentName(), L"Second");
        EXPECT_TRUE(std::filesystem::exists(game.GetUserFolder() + "/Profile_02.xml"));
        EXPECT_EQ(NameShown(game), L"Second");

        // Exit and Yes end the game.
        game.Run(1.0f);
        game.Click("_root.Menu.button3");
        ASSERT_TRUE(MenuOnTop(game).IsExitQuestionShown());
        game.Click("_root.YESNO.YES_CLIP.YesBtn");
        EXPECT_EQ(game.WaitForEnd(2.0f), 0);
        EXPECT_EQ(game.GetMessages().size(), 1u);
        const auto missed = game.GetUnexpectedLookups({});
        EXPECT_TRUE(missed.empty()) << "the demo data holds every name the run asks for:\n"
                                    << BrioTest::LookupRecorder::Describe(missed);
    }

    // The next run on the same folder starts with the player the last one left current.
    PlayDriver game(options);
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    std::wstring last;
    ASSERT_TRUE(Brio::System::GetProfileManager()->GetLastProfileName(last));
    EXPECT_EQ(last, L"Second");
    game.Run(1.6f);
    EXPECT_EQ(FirstRunCurrentName(), L"Second");
    EXPECT_FALSE(MenuOnTop(game).IsCreateFrameOpen());
    EXPECT_TRUE(MenuOnTop(game).IsPlayerNameFrameShown());
    EXPECT_EQ(NameShown(game), L"Second");
    EXPECT_TRUE(MenuOnTop(game).IsPlayEnabled());
}

// Keys typed as the name frame first shows reach its edit box, not the menu under it (whose E
// key ends the game): typed on the first frame the frame is drawn, and after a click on Play
// that the game took only once the frame had opened.
TEST(FirstRun, KeysTypedAsTheNameFrameFirstShowsReachItsEditBox)
{
    for (const bool clickedPlay : {false, true}) {
        SCOPED_TRACE(clickedPlay ? "Play clicked as the frame opened" : "typed at once");
        PlayDriver game;
        game.Start();
        game.FastForwardToScreen("TMenuScreen");
        if (clickedPlay) {
            const Aim play = BrioTest::WidgetCentre(*MenuOnTop(game).GetPlayButton());
            game.WaitUntil([&] { return MenuOnTop(game).IsCreateFrameOpen(); }, "the create-profile frame", 2.0f);
            game.Click(play);
        } else {
            game.WaitUntil([&] { return MenuOnTop(game).IsCreateFrameOpen(); }, "the create-profile frame", 2.0f);
        }
        game.TypeKeys("Bee");
        ASSERT_FALSE(game.HasEnded()) << "the E key reached the menu";
        EXPECT_TRUE(MenuOnTop(game).IsCreateFrameOpen());
        EXPECT_EQ(MenuOnTop(game).GetNameEdit()->GetText(), L"Bee");
    }
}

// The E key ends the game from the menu alone: on the splash, the loading screen and the
// intro, which hold the keyboard while they are on top, it does nothing.
TEST(FirstRun, TheEKeyOnTheStartScreensEndsNothing)
{
    PlayDriver game;
    game.Start();
    std::vector<std::string> pressedOn;
    while (!dynamic_cast<Brio::TMenuScreen*>(game.TopScreen())) {
        const std::string top = PlayDriver::ScreenName(*game.TopScreen());
        if (pressedOn.empty() || pressedOn.back() != top)
            pressedOn.push_back(top);
        game.PressKey(keys::Letter('E'));
        ASSERT_FALSE(game.HasEnded()) << "E on " << top;
        game.Run(0.2f);
    }
    ASSERT_FALSE(pressedOn.empty());
    EXPECT_EQ(pressedOn.front(), "Brio::TSplashScreen");
    EXPECT_EQ(pressedOn.back(), "Brio::WowScreen");
}
