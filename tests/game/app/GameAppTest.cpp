/*
 * Constructs the game's application object directly and checks what its constructor alone leaves
 * behind: the identity and window size it reports, the global pointers to it, the class-wide
 * settings and the table from locations to chapters. No main loop is run.
 */
#include "game/app/GameApp.h"

#include "framework/core/System.h"
#include "framework/scene/ActiveObject.h"
#include "game/core/NotebookInfo.h"
#include "game/items/Item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

TEST(GameApp, GivesTheFrameworkItsIdentity)
{
    Brio::GameApp app;
    EXPECT_EQ(app.GetCompanyName(), "Orrinvale");
    EXPECT_FALSE(app.GetProductName().empty());
    EXPECT_EQ(app.GetTitle(), app.GetProductNameW());
    EXPECT_EQ(app.GetWidth(), 1024);
    EXPECT_EQ(app.GetHeight(), 768);
    EXPECT_EQ(Brio::gApp, &app);

    // Made while the first application still exists, so the check of gApp stands before it.
    std::shared_ptr<Brio::IApplication> made;
    Brio::CreateGameApp(made);
    EXPECT_NE(std::dynamic_pointer_cast<Brio::GameApp>(made), nullptr);
}

TEST(GameApp, SetsTheClassWideSettingsBuildsTheChapterTableAndRegistersItself)
{
    // These settings outlive any one application, so they first get other values; the checks below
    // then pass only if the constructor sets them.
    Brio::SetActiveObjectFlag(false);
    Brio::Item::SetFloatingParticleId("");
    Brio::GameApp app;
    EXPECT_TRUE(Brio::GetActiveObjectFlag());
    EXPECT_EQ(Brio::Item::GetFloatingParticleId(), "PARTICLE_ITEM_FLOATING");
    EXPECT_EQ(Brio::GetGameApp(), &app);

    Brio::NotebookInfo* chapters = app.GetNotebookInfo();
    ASSERT_NE(chapters, nullptr);
    EXPECT_EQ(chapters->GetRegions(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    const std::pair<const char*, const char*> locations[] = {
        {"A", "1"},  {"B", "1"},  {"C", "2"},  {"D3", "2"}, {"E1", "3"}, {"E5", "3"}, {"F", "4"},
        {"G2", "4"}, {"H1", "5"}, {"I3", "6"}, {"J", "7"},  {"K3", "7"}, {"L", "8"},
    };
    for (const auto& [location, chapter] : locations)
        EXPECT_EQ(chapters->GetRegionOfLocation(location), chapter) << location;
    // The 13 samples above touch all eight chapters; the count also catches a location added or
    // dropped among the rest.
    EXPECT_EQ(chapters->GetLocations().size(), 25u);
    EXPECT_EQ(chapters->GetRegionOfLocation("M"), "");
}
