// The screen overlays in the real game, on the demo data: the HUD's question button opens the
// test location's help page over a test room, a click elsewhere closes it, and a major hint
// shows over the room for its display time or until a click.
#include "support/game/Gallery.h"
#include "support/game/PlayDriver.h"
#include "support/game/TestLocation.h"

#include "framework/scene/Clip.h"
#include "framework/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/hud/MenuWidget.h"
#include "game/hud/QuestionScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

using BrioTest::Aim;
using BrioTest::PlayDriver;
using BrioTest::TestLocation;

namespace {

// Counts the draws of the clip it is put on.
class DrawCounter : public Brio::TRenderable {
public:
    // A clone takes the count reached so far and then counts on its own, so the tests read the
    // counter they created themselves.
    Brio::TClipContent* Clone() const override { return new DrawCounter(*this); }
    void Draw(Brio::Graphics& /*g*/, const Brio::BrioTransform2D& /*matrix*/) override { ++draws; }
    int draws = 0;
};

// A counter on a new child of the scene's root.
boost::shared_ptr<DrawCounter> CountDraws(const Brio::Scene& scene)
{
    const auto counter = boost::make_shared<DrawCounter>();
    // EXPECT_TRUE is used because a fatal gtest assertion needs a function that returns void, and
    // this one hands back the counter.
    EXPECT_TRUE(scene.GetRoot()->CreateChild(counter, "DrawCounter"));
    return counter;
}

const char* const kHelpPage = "properties/QuestionHints/Test.xml";
const char* const kHelpTexts = "properties/localized/Test1.xml";
const char* const kMoment = "properties/CryticMoments/Test.xml";

// The location is pushed after loading has ended, and the help texts are loaded last, before a
// test opens the page that uses them.
std::shared_ptr<TestLocation> HelpEnterTestLocation(PlayDriver& game)
{
    game.Start();
    game.WaitForLoading();
    const std::shared_ptr<TestLocation> location = BrioTest::PushTestLocation(game);
    Brio::GetGameApp()->LoadProperties(kHelpTexts);
    return location;
}

TEST(HelpDialog, TheQuestionButtonOpensTheLocationsHelpPageAndAClickElsewhereClosesIt)
{
    PlayDriver game;
    const auto location = HelpEnterTestLocation(game);
    Brio::TMenuWidget& hud = location->Hud();
    ASSERT_TRUE(hud.GetHelpDialog()) << "the game's screens have an overlay manager";
    ASSERT_TRUE(hud.LoadQuestionScene(kHelpPage, false, 0)) << "the test location's help page reads";
    // The counter goes on the scene that the load above has just read, so the load must come
    // first. No draws at this point shows that loading the page does not open it.
    const auto page = CountDraws(*hud.GetQuestionScene());
    game.Run(0.2f);
    EXPECT_EQ(page->draws, 0);

    game.Click("_root.Question");
    EXPECT_TRUE(hud.IsHelpShown());
    game.Run(0.6f);
    const cQuestionScreen& dialog = *hud.GetHelpDialog();
    EXPECT_EQ(dialog.GetScale(), 1.0f) << "grown to full size";
    EXPECT_EQ(dialog.GetAlpha(), 1.0f);
    // 30 draws over the 0.6 s run come to about 50 a second, so a page drawn once or now and then
    // would fail.
    EXPECT_GE(page->draws, 30) << "the page is drawn over the room every frame";
    BrioTest::AddToGallery(game, "HelpDialog");

    game.Click(Aim::At(300.0f, 200.0f));
    game.Run(0.6f);
    EXPECT_FALSE(hud.IsHelpShown());
    // The count is taken after the closing has had 0.6 s, so draws during the closing do not
    // matter. An unchanged count over the next 0.2 s shows that the page is no longer drawn.
    const int drawn = page->draws;
    game.Run(0.2f);
    EXPECT_EQ(page->draws, drawn) << "closed";
    EXPECT_EQ(location->saveRequests, 0);
    const std::vector<BrioTest::ExpectedMiss> expected = {
        {Brio::LookupKind::SceneVariable, "MajorHint*", "the test room sets no sub-view values"},
        {Brio::LookupKind::SceneVariable, "HighlightPos", "the test room sets no sub-view values"},
        {Brio::LookupKind::SceneVariable, "LocationStartHint", "the test room sets no sub-view values"},
        {Brio::LookupKind::SceneVariable, "mb*", "the test room sets no sub-view values"},
        {Brio::LookupKind::Clip, "_root.Question", "looked for in the room's scene before the HUD's"},
    };
    const auto missed = game.GetUnexpectedLookups(expected);
    EXPECT_TRUE(missed.empty()) << "the help page's data holds what it asks for:\n"
                                << BrioTest::LookupRecorder::Describe(missed);
}

TEST(HelpDialog, AMajorHintShowsOverTheRoomUntilAClick)
{
    PlayDriver game;
    const auto location = HelpEnterTestLocation(game);
    const boost::shared_ptr<Brio::Scene> moment = Brio::Scene::Create();
    ASSERT_TRUE(moment->LoadFile(kMoment)) << moment->GetLoadMessage();
    const auto drawn = CountDraws(*moment);

    location->ShowMajorHint(moment);
    game.Run(1.0f);
    EXPECT_GE(drawn->draws, 50) << "the hint's scene is drawn over the room";
    game.Click(Aim::At(600.0f, 300.0f));
    game.Run(0.6f);
    // The counter is never reset, so this value is also the base for the second showing below.
    int count = drawn->draws;
    game.Run(0.2f);
    EXPECT_EQ(drawn->draws, count) << "gone after its fade";

    // Shown again, it leaves by itself after its display time.
    float displayTime = 0.0f;
    // The time comes from the hint's own scene, and the test stops here if the query fails rather
    // than going on with the default of 0.
    ASSERT_TRUE(moment->QueryVarFloat("DisplayTime", displayTime, 0.0f));
    location->ShowMajorHint(moment);
    // With a display time of 3 s, this run ends at 2.8 s with the hint still up. The next 0.8 s
    // reach 3.6 s, which leaves 0.6 s for the fade, as after the click above.
    game.Run(displayTime - 0.2f);
    EXPECT_GT(drawn->draws, count + 50);
    game.Run(0.8f);
    count = drawn->draws;
    game.Run(0.2f);
    EXPECT_EQ(drawn->draws, count) << "gone after its display time and fade";
}

} // namespace
