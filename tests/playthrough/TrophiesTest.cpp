// The trophies in the real game, on the demo data: a new player, given the trophies of the
// table as the main menu makes him, solves the sliders' sets "Zero", "First" and "Second"; the
// statistics earn the sliders trophy once, with its points and its notice, and the profile the
// menu's exit question saves holds it finished.
//
// The sliders' own screen is not part of this build yet: a stand-in of its class name reads the
// set's three stages from the demo data and reports each stage and the set's end as the game
// screens report them, its stages played by clicks its solver names.
#include "support/game/PlayDriver.h"

#include "framework/core/System.h"
#include "framework/core/UserFolder.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/scene/Scene.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonEx.h"
#include "game/app/GameApp.h"
#include "game/core/GamesBase.h"
#include "game/core/MinigameSolution.h"
#include "game/core/ProfileOperations.h"
#include "game/minigames/sliders/SlidersLevel.h"
#include "game/screens/MenuScreen.h"
#include "game/trophies/Trophies.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

using BrioTest::PlayDriver;

namespace {

constexpr int kSlidersTrophy = 4;
constexpr int kStages = 3;
constexpr int kStageButtonId = 7100;

// Reads a level and keeps nothing of it.
class NoBoard : public Brio::SlidersBoardBuilder {
public:
    void BuildBoardBackground(int, int) override {}
    void GameCreated(const std::shared_ptr<Brio::SlidersGame>&) override {}
    void BlockAdded(Brio::SlidersGame&, int) override {}
};

// The sliders minigame as the statistics see it: one set of three stages, each won by a click
// on its board; the set's end is reported and the screen leaves.
class SlidersStandIn : public Brio::GamesBase, public Brio::IMinigameSolution {
public:
    SlidersStandIn(const std::string& set, const std::string& scenePath) : GamesBase(Brio::GetGameApp()), mSet(set)
    {
        SetOverlayImage(nullptr);
        mOwnScene = Brio::Scene::Create();
        mOwnScene->LoadFile(scenePath);
        SetScene(mOwnScene);
        mBoard = boost::make_shared<Brio::ButtonEx>(kStageButtonId, this);
        mBoard->SetBounds(0, 0, 200, 200);
        AddWidget(mBoard.get());
        auto controller = boost::make_shared<Brio::TWidgetControler>(mBoard);
        controller->SetDrawWidget(false);
        mOwnScene->SetClipContent("_root.Board", controller);
    }
    const char* GetClassName() const override { return Brio::SlidersTrophy::kMinigame; }

    void OnAddedToManager(Brio::WidgetManager* manager) override
    {
        GamesBase::OnAddedToManager(manager);
        if (mStage == 0)
            StartStage();
    }
    void ButtonDepress(int id, int button) override
    {
        GamesBase::ButtonDepress(id, button);
        if (id != kStageButtonId || mStage > kStages || mBusy > 0.0f)
            return;
        Brio::ReportMinigameSolved(true);
        mBusy = 0.2f;
        if (mStage < kStages) {
            StartStage();
            return;
        }
        Brio::ReportMinigameFinished(true);
        ++mStage;
        CloseScreen();
    }
    void UpdateTime(float dt) override
    {
        GamesBase::UpdateTime(dt);
        mBusy -= dt;
    }

    std::vector<Brio::sMinigameMove> GetSolution() const override
    {
        if (mStage > kStages)
            return {};
        Brio::sMinigameMove move;
        move.at.name = "_root.Board";
        return {move};
    }
    bool IsReadyForMove() const override { return mBusy <= 0.0f; }

    // The stages of the set that the demo data holds and that read whole.
    std::vector<std::string> levelsRead;

private:
    void StartStage()
    {
        ++mStage;
        NoBoard board;
        const std::string file = Brio::SlidersLevelFileName(mSet, mStage);
        if (Brio::LoadSlidersLevel(file, board).complete)
            levelsRead.push_back(file);
        Brio::ReportMinigameLeft();
    }

    std::string mSet;
    boost::shared_ptr<Brio::Scene> mOwnScene;
    boost::shared_ptr<Brio::ButtonEx> mBoard;
    int mStage = 0;
    float mBusy = 0.0f;
};

Brio::TMenuScreen& Menu(PlayDriver& game)
{
    auto* menu = dynamic_cast<Brio::TMenuScreen*>(game.TopScreen());
    if (!menu)
        throw BrioTest::PlayFailure("the main menu is not on top");
    return *menu;
}

const Brio::SlidersTrophy& SlidersTrophyOf(const Brio::PlayerProfile& profile)
{
    const int index = profile.FindTrophy(kSlidersTrophy);
    if (index < 0)
        throw BrioTest::PlayFailure("the player has no sliders trophy");
    return dynamic_cast<const Brio::SlidersTrophy&>(*profile.mTrophies[static_cast<std::size_t>(index)]);
}

} // namespace

TEST(Trophies, SolvedSlidersEarnTheSlidersTrophyOnceAndTheSavedProfileHoldsIt)
{
    BrioTest::TempFolder folder;
    const std::string scenePath = folder.Write("Sliders.xml", R"(<?xml version="1.0"?>
<scene><root><clip name="Board" transx="512" transy="384"/></root></scene>
)");
    PlayDriver game;
    game.Start();
    game.FastForwardToScreen("TMenuScreen");
    // The first start asks for a name; the new player gets the trophies of the table.
    game.FastForwardUntil([&] { return Menu(game).IsCreateFrameOpen(); }, "the create-profile frame", 3.0f);
    game.TypeText("Tia");
    game.PressKey(platform::keys::Enter);
    const std::shared_ptr<Brio::PlayerProfile> player = Brio::GetCurrentPlayerProfile();
    ASSERT_TRUE(player);
    ASSERT_EQ(player->m_Name, L"Tia");
    ASSERT_EQ(player->mTrophies.size(), 19u);
    const Brio::SlidersTrophy& trophy = SlidersTrophyOf(*player);
    ASSERT_GT(trophy.iPoints, 0) << "the demo data's points table gives the trophy its points";
    const int points = player->miPoints;

    const auto solveSet = [&](const char* set) {
        SCOPED_TRACE(set);
        auto sliders = std::make_shared<SlidersStandIn>(set, scenePath);
        game.PushScreen(sliders);
        game.WaitForScreen("SlidersMinigame");
        game.SolveMinigame();
        game.WaitForScreen("TMenuScreen");
        EXPECT_EQ(sliders->levelsRead.size(), static_cast<std::size_t>(kStages)) << "the demo data holds the set";
    };
    solveSet("Zero");
    solveSet("First");
    EXPECT_FALSE(trophy.bFinished);
    EXPECT_EQ(trophy.iTotal, 2);
    EXPECT_EQ(player->miPoints, points);
    solveSet("Second");
    EXPECT_TRUE(trophy.bFinished);
    EXPECT_EQ(trophy.iTotal, 3);
    EXPECT_EQ(player->miPoints, points + trophy.iPoints);
    EXPECT_EQ(player->miLastEarnedTrophy, kSlidersTrophy);
    ASSERT_EQ(Brio::GamesBase::TrophyNotices().size(), 1u);
    EXPECT_EQ(Brio::GamesBase::TrophyNotices()[0]->name, game.App().GetString("TROPHIES_SLIDERS"));

    // A fourth set adds nothing.
    solveSet("Third");
    EXPECT_EQ(player->miPoints, points + trophy.iPoints);
    EXPECT_LE(Brio::GamesBase::TrophyNotices().size(), 1u);

    // The exit question saves the player as it opens; read back, the trophy is finished.
    game.FastForward(3.0f);
    game.Click("_root.Menu.button3");
    ASSERT_TRUE(Menu(game).IsExitQuestionShown());
    std::shared_ptr<Brio::PlayerProfile> saved;
    ASSERT_TRUE(Brio::ProfileManager(Brio::GetUserFolder()).LoadProfileByName(saved, L"Tia"));
    EXPECT_TRUE(SlidersTrophyOf(*saved).bFinished);
    EXPECT_EQ(SlidersTrophyOf(*saved).iTotal, 3);
    EXPECT_EQ(saved->miPoints, points + trophy.iPoints);
    game.Click("_root.YESNO.YES_CLIP.YesBtn");
    EXPECT_EQ(game.FastForwardToEnd(5.0f), 0);
    EXPECT_TRUE(game.GetMessages().empty()) << game.GetMessages().front();
}
