#include "game/app/GameApp.h"

#include "framework/core/System.h"

#include <gtest/gtest.h>

#include <memory>

TEST(GameApp, GivesTheFrameworkItsIdentity)
{
    Brio::GameApp app;
    EXPECT_EQ(app.GetCompanyName(), "Orrinvale");
    EXPECT_FALSE(app.GetProductName().empty());
    EXPECT_EQ(app.GetTitle(), app.GetProductNameW());
    EXPECT_EQ(app.GetWidth(), 1024);
    EXPECT_EQ(app.GetHeight(), 768);
    EXPECT_EQ(Brio::gApp, &app);

    std::shared_ptr<Brio::IApplication> made;
    Brio::CreateGameApp(made);
    EXPECT_NE(std::dynamic_pointer_cast<Brio::GameApp>(made), nullptr);
}

TEST(GameApp, CloseRequestEndsTheGame)
{
    Brio::GameApp app;
    app.OnCloseRequest();
    EXPECT_TRUE(app.ShouldQuit());
}
