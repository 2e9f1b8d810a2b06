// The HUD's help dialog: the question button, the pages a screen gives or loads, where the page
// is drawn while it grows and shrinks, the page button, and the dialog a new build keeps.
#include "HudTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/scene/Clip.h"
#include "game/hud/QuestionScreen.h"

#include <memory>
#include <string>
#include <vector>

using namespace BrioTest;
using Brio::TMenuWidget;

namespace {

// Writes down the matrices it is drawn with.
class MatrixProbe : public Brio::TRenderable {
public:
    // The copy starts with the matrices recorded so far and keeps its own list from then on.
    Brio::TClipContent* Clone() const override { return new MatrixProbe(*this); }
    void Draw(Brio::Graphics& /*g*/, const Brio::BrioTransform2D& matrix) override { drawn.push_back(matrix); }
    // One entry for each Draw call, in call order. Tests clear it before a draw, so a size of 1
    // means drawn exactly once and an empty list means not drawn at all.
    std::vector<Brio::BrioTransform2D> drawn;
};

// Both pages are files the fixture adds itself. They hold the same markup, so only the file name,
// or the probe put on a page, tells one from the other.
const char* const kPageOne = "properties/QuestionHints/One.xml";
const char* const kPageTwo = "properties/QuestionHints/Two.xml";

// Fixture for the help dialog: it supplies the page files, clicks by position, steps the time and
// draws the dialog alone.
class HelpTest : public HudTest {
protected:
    HelpTest()
    {
        // The page's middle, (512, 384), carries the probe; a second clip lies beside it.
        const char* const page = R"(<scene><root>
          <clip name="Middle" transx="512" transy="384"/><clip name="Corner" transx="600" transy="400"/>
        </root></scene>)";
        files.Add(kPageOne, page);
        files.Add(kPageTwo, page);
        // The outer element is page where the good files have scene. The loading test relies on
        // this file being found and still refused.
        files.Add("properties/QuestionHints/Broken.xml", "<page><root/></page>");
    }

    // The screen's help dialog, checked to be there.
    static cQuestionScreen& Dialog(HudScreen& screen)
    {
        const std::shared_ptr<cQuestionScreen>& dialog = screen.Hud().GetHelpDialog();
        EXPECT_TRUE(dialog);
        return *dialog;
    }
    // A page read from the file with a probe on its middle.
    boost::shared_ptr<Brio::Scene> Page(const char* path, boost::shared_ptr<MatrixProbe>& probe)
    {
        // The load is checked with EXPECT because a function that returns a value cannot use the
        // ASSERT macros. The load message is printed with a failure.
        const boost::shared_ptr<Brio::Scene> scene = Brio::Scene::Create();
        EXPECT_TRUE(scene->LoadFile(path)) << scene->GetLoadMessage();
        probe = boost::make_shared<MatrixProbe>();
        // The scene and the caller's pointer share one probe, so the test can read what the scene
        // drew.
        scene->SetClipContent("_root.Middle", probe);
        return scene;
    }
    // Clicks at a position and lets the manager find the widget there, unlike Click, which is
    // handed its widget. That makes it the way to check which of the overlapping close area and
    // page button answers.
    void ClickAt(int x, int y)
    {
        zoom->SetCursorWindowPos(static_cast<float>(x), static_cast<float>(y));
        manager->MouseDown(x, y, 1);
        manager->MouseUp(x, y, 1);
    }
    // Time in steps binary fractions hold exactly, so that half a second of fading ends on a
    // step.
    void Advance(HudScreen& screen, float seconds)
    {
        // With a step of 0.125 s, 0.5 s is four steps and the remainder reaches exactly zero. A
        // step such as 0.1 could leave a rounding remainder and run one step too many. Zero
        // seconds runs no step, which the first row of the growth timeline needs.
        for (float left = seconds; left > 0.0f; left -= kExactStep) {
            screen.Update();
            screen.UpdateTime(kExactStep);
        }
    }
    static constexpr float kExactStep = 0.125f;

    // Draws only the dialog, past the manager and the rest of the HUD, so whatever a probe records
    // comes from the dialog's page.
    static void Draw(HudScreen& screen)
    {
        Brio::Graphics g;
        Dialog(screen).Draw(g);
    }
};

TEST_F(HelpTest, TheBuildRegistersAHiddenDialogAndTheQuestionButtonAsksTheScreenUntilItHasHelp)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    cQuestionScreen& dialog = Dialog(screen);
    ASSERT_TRUE(dialog.GetManager());
    // The dialog is registered under this name, and a later build finds the name taken and keeps
    // the same dialog.
    EXPECT_EQ(dialog.GetManager()->Find("Question").get(), &dialog);
    EXPECT_EQ(dialog.GetOwnerHud(), &hud);
    EXPECT_FALSE(dialog.IsActive());
    EXPECT_EQ(dialog.GetAlpha(), 0.0f);
    const Brio::ButtonEx& close = *dialog.GetCloseArea();
    const Brio::ButtonEx& pageButton = *dialog.GetPageButton();
    EXPECT_EQ(close.GetManager(), manager.get());
    // The close area covers the whole 1024 by 768 screen, which is why a click anywhere can close
    // the dialog.
    EXPECT_EQ(close.mWidth, 1024);
    EXPECT_EQ(close.mHeight, 768);
    const Brio::Rect rect = pageButton.GetRect();
    // The rectangle spans x 448 to 588 and y 640 to 680, so the point (500, 660) clicked in these
    // tests lies inside it.
    EXPECT_EQ(rect.mX, 448);
    EXPECT_EQ(rect.mY, 640);
    EXPECT_EQ(rect.mWidth, 140);
    EXPECT_EQ(rect.mHeight, 40);
    EXPECT_TRUE(pageButton.GetGuiLayer());
    // Neither area may take the mouse while the dialog is hidden; the full-screen close area would
    // otherwise swallow every click meant for the HUD.
    EXPECT_FALSE(TakesMouse(close));
    EXPECT_FALSE(TakesMouse(pageButton));

    // Without a page the click is passed to the screen, whose counter goes up, and the dialog
    // stays hidden. The click sound plays either way.
    Click(*hud.GetQuestionButton());
    EXPECT_EQ(screen.helps, 1) << "no help scene yet";
    EXPECT_FALSE(hud.IsHelpShown());
    EXPECT_EQ(Played("SND_COMMON_MENUCLICK"), 1);

    // The arguments are the path, the force flag and the page index. No force is needed here
    // because no help is held yet.
    ASSERT_TRUE(hud.LoadQuestionScene(kPageOne, false, 0));
    ASSERT_TRUE(hud.GetQuestionScene());
    EXPECT_EQ(dialog.GetPage(0), hud.GetQuestionScene());
    Click(*hud.GetQuestionButton());
    EXPECT_EQ(screen.helps, 1);
    EXPECT_TRUE(hud.IsHelpShown());
    EXPECT_EQ(Played("SND_COMMON_MENUCLICK"), 2);
    EXPECT_TRUE(TakesMouse(close));
    EXPECT_FALSE(TakesMouse(pageButton)) << "only one page";

    // A click anywhere else, the page button's place included, closes it.
    Advance(screen, 0.5f);
    // The point is inside the page button, but with one page that button is off, so the click
    // falls through to the close area.
    ClickAt(500, 660);
    EXPECT_TRUE(hud.IsHelpShown()) << "shown until the fade ends";
    Advance(screen, 0.5f);
    EXPECT_FALSE(hud.IsHelpShown());
    EXPECT_FALSE(TakesMouse(close));
    EXPECT_EQ(dialog.GetCurrentPage(), 0);
}

TEST_F(HelpTest, ThePageGrowsOutOfTheQuestionButtonToTheScreensMiddleInHalfASecond)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    cQuestionScreen& dialog = Dialog(screen);
    boost::shared_ptr<MatrixProbe> probe;
    const boost::shared_ptr<Brio::Scene> page = Page(kPageOne, probe);
    hud.SetQuestionScene(0, page);
    // Giving the page to the HUD shifts its clips by (-512, -384): the middle goes to the origin
    // and the corner from (600, 400) to (88, 16). Scaling then works around the page's middle.
    EXPECT_FLOAT_EQ(page->GetClip("_root.Middle")->GetPosition().x, 0.0f) << "centred on its origin";
    EXPECT_FLOAT_EQ(page->GetClip("_root.Middle")->GetPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(page->GetClip("_root.Corner")->GetPosition().x, 88.0f);
    EXPECT_FLOAT_EQ(page->GetClip("_root.Corner")->GetPosition().y, 16.0f);

    Draw(screen);
    EXPECT_TRUE(probe->drawn.empty()) << "nothing while hidden";
    Click(*hud.GetQuestionButton());

    // The scale starts at 0.01 and grows by 2 a second, while alpha starts at 0 at the same rate.
    // At 0.25 s that gives 0.51 and 0.5; at 0.5 s the scale would be 1.01 and is cut to 1.
    const struct {
        float at;
        float scale;
        float alpha;
    } timeline[] = {
        {0.0f, 0.01f, 0.0f}, {0.25f, 0.51f, 0.5f}, {0.375f, 0.76f, 0.75f}, {0.5f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f},
    };
    float now = 0.0f;
    for (const auto& point : timeline) {
        SCOPED_TRACE(point.at);
        // Each row gives a time since the click, so only the difference from the row before is
        // run.
        Advance(screen, point.at - now);
        now = point.at;
        EXPECT_NEAR(dialog.GetScale(), point.scale, 1e-4f);
        EXPECT_NEAR(dialog.GetAlpha(), point.alpha, 1e-4f);
        probe->drawn.clear();
        Draw(screen);
        ASSERT_EQ(probe->drawn.size(), 1u);
        const Brio::BrioTransform2D& m = probe->drawn.front();
        // The middle moves on a line from (160, 730) at scale 0 to (512, 384) at scale 1. At 0.51
        // it is at about (339.5, 553.5).
        EXPECT_NEAR(m.GetTranslation().x, 160.0f + 352.0f * point.scale, 1e-3f);
        EXPECT_NEAR(m.GetTranslation().y, 730.0f - 346.0f * point.scale, 1e-3f);
        EXPECT_NEAR(m.m00, point.scale, 1e-5f);
        EXPECT_NEAR(m.m11, point.scale, 1e-5f);
        // At 0 s no step has run since the click, so the colour is checked from the second row on.
        if (point.at > 0.0f) {
            const auto colour = static_cast<std::uint32_t>(dialog.GetPageColor());
            // Alpha goes into the top byte, cut down to a whole number: 0.5 gives 127.5 and so
            // 127, 0.75 gives 191. The low three bytes stay white.
            EXPECT_EQ(colour >> 24, static_cast<std::uint32_t>(static_cast<int>(dialog.GetAlpha() * 255.0f)));
            EXPECT_EQ(colour & 0xFFFFFFu, 0xFFFFFFu);
        }
    }
    EXPECT_EQ(dialog.GetScaleSpeed(), 0.0f);
    // At full size the page's middle is the screen's.
    EXPECT_NEAR(dialog.GetPageX(), 512.0f, 1e-3f);
    EXPECT_NEAR(dialog.GetPageY(), 384.0f, 1e-3f);

    // Showing it again leaves the size; hiding shrinks it back in half a second.
    Click(*hud.GetQuestionButton());
    EXPECT_EQ(dialog.GetScale(), 1.0f);
    ClickAt(100, 100);
    // Shrinking runs at the growing speed with the sign turned, so 0.25 s takes the scale from 1
    // to 0.5.
    EXPECT_EQ(dialog.GetScaleSpeed(), -2.0f);
    Advance(screen, 0.25f);
    ClickAt(100, 100);
    EXPECT_NEAR(dialog.GetScale(), 0.5f, 1e-4f) << "a second click leaves it shrinking";
    Advance(screen, 0.25f);
    // The last 0.25 s would end at 0, but the scale stops at its floor of 0.01, where the next
    // showing starts.
    EXPECT_NEAR(dialog.GetScale(), 0.01f, 1e-4f);
    EXPECT_FALSE(dialog.IsActive());
    probe->drawn.clear();
    Draw(screen);
    EXPECT_TRUE(probe->drawn.empty());

    // Showing it again while it grows leaves the size growing on.
    Click(*hud.GetQuestionButton());
    Advance(screen, 0.25f);
    Click(*hud.GetQuestionButton());
    // 0.01 plus 0.25 s at 2 a second. Had the second click started the growth over, this would
    // read 0.01.
    EXPECT_NEAR(dialog.GetScale(), 0.51f, 1e-4f);
}

TEST_F(HelpTest, ThePageButtonFlipsBetweenTwoPagesAndAnEmptySecondPageFallsBack)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    cQuestionScreen& dialog = Dialog(screen);
    boost::shared_ptr<MatrixProbe> first;
    boost::shared_ptr<MatrixProbe> second;
    const boost::shared_ptr<Brio::Scene> one = Page(kPageOne, first);
    const boost::shared_ptr<Brio::Scene> two = Page(kPageTwo, second);
    hud.SetQuestionScene(0, one);
    EXPECT_FALSE(TakesMouse(*dialog.GetPageButton()));
    hud.SetQuestionScene(7, two);
    EXPECT_EQ(dialog.GetPage(1), two) << "the page index is clamped";
    // The question scene is the page given last, not the page on view.
    EXPECT_EQ(hud.GetQuestionScene(), two);
    Click(*hud.GetQuestionButton());
    Advance(screen, 0.5f);
    EXPECT_TRUE(TakesMouse(*dialog.GetPageButton()));

    // The clicks end on page 1 on purpose: the next part empties that page while it is showing.
    const std::vector<int> pages = {1, 0, 1};
    for (int page : pages) {
        ClickAt(500, 660);
        EXPECT_EQ(dialog.GetCurrentPage(), page);
        EXPECT_TRUE(hud.IsHelpShown()) << "the page button does not close the dialog";
        first->drawn.clear();
        second->drawn.clear();
        Advance(screen, 0.125f);
        Draw(screen);
        // The two counts together show that exactly one page is drawn, and which one.
        EXPECT_EQ(first->drawn.size(), page == 0 ? 1u : 0u);
        EXPECT_EQ(second->drawn.size(), page == 1 ? 1u : 0u);
    }

    // An empty second page: the button is off, the first page is shown again and the question
    // button asks the screen.
    hud.SetQuestionScene(1, boost::shared_ptr<Brio::Scene>());
    EXPECT_FALSE(TakesMouse(*dialog.GetPageButton()));
    EXPECT_EQ(dialog.GetCurrentPage(), 0);
    // The first page is still held and shown, yet the empty scene given last counts as having no
    // help.
    EXPECT_FALSE(hud.GetQuestionScene());
    ClickAt(100, 100);
    Advance(screen, 0.5f);
    EXPECT_FALSE(hud.IsHelpShown());
    Click(*hud.GetQuestionButton());
    EXPECT_EQ(screen.helps, 1);
    EXPECT_FALSE(hud.IsHelpShown());
}

TEST_F(HelpTest, LoadingAPageWaitsForForceOnceHelpIsHeldAndAFailedLoadChangesNothing)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    cQuestionScreen& dialog = Dialog(screen);
    ASSERT_TRUE(hud.LoadQuestionScene(kPageOne, false, 0));
    const boost::shared_ptr<Brio::Scene> one = hud.GetQuestionScene();
    EXPECT_EQ(one->GetFileName(), std::string(kPageOne));
    EXPECT_FLOAT_EQ(one->GetClip("_root.Middle")->GetPosition().x, 0.0f);

    // Without force a load is refused as soon as any help is held, even for page 1, whose place is
    // still empty.
    EXPECT_FALSE(hud.LoadQuestionScene(kPageTwo, false, 1)) << "help is held";
    EXPECT_FALSE(dialog.GetPage(1));
    EXPECT_EQ(hud.GetQuestionScene(), one);

    ASSERT_TRUE(hud.LoadQuestionScene(kPageTwo, true, 1));
    const boost::shared_ptr<Brio::Scene> two = hud.GetQuestionScene();
    EXPECT_EQ(two->GetFileName(), std::string(kPageTwo));
    EXPECT_EQ(dialog.GetPage(0), one);
    EXPECT_EQ(dialog.GetPage(1), two);
    EXPECT_TRUE(dialog.GetPageButton()->GetHitWhenHidden());

    // One path was never added and the other has the wrong outer element. Even with force, neither
    // may replace the page already held.
    for (const char* path : {"properties/QuestionHints/Missing.xml", "properties/QuestionHints/Broken.xml"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(hud.LoadQuestionScene(path, true, 0));
        EXPECT_EQ(dialog.GetPage(0), one);
        EXPECT_EQ(dialog.GetPage(1), two);
        EXPECT_EQ(hud.GetQuestionScene(), two);
    }

    // A page given twice is centred once.
    hud.SetQuestionScene(0, one);
    // A second centring would move the clip on to (-512, -384).
    EXPECT_FLOAT_EQ(one->GetClip("_root.Middle")->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(one->GetClip("_root.Middle")->GetPosition().y, 0.0f);
}

TEST_F(HelpTest, ANewBuildKeepsTheDialogWithItsPages)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    const std::shared_ptr<cQuestionScreen> dialog = hud.GetHelpDialog();
    ASSERT_TRUE(hud.LoadQuestionScene(kPageOne, false, 0));
    ASSERT_TRUE(hud.LoadQuestionScene(kPageTwo, true, 1));
    Click(*hud.GetQuestionButton());
    Advance(screen, 0.5f);
    // Holding the old close area keeps it alive past the build, so its manager can be checked
    // afterwards.
    const std::shared_ptr<Brio::ButtonEx> oldClose = dialog->GetCloseArea();

    hud.Build();
    EXPECT_EQ(hud.GetHelpDialog(), dialog) << "the name is taken: the dialog is built again";
    EXPECT_EQ(dialog->GetManager()->GetScreens().size(), 1u);
    EXPECT_TRUE(dialog->GetPage(0));
    EXPECT_TRUE(dialog->GetPage(1));
    EXPECT_EQ(hud.GetQuestionScene(), dialog->GetPage(1));
    EXPECT_FALSE(hud.IsHelpShown()) << "a build hides it";
    EXPECT_EQ(oldClose->GetManager(), nullptr);
    EXPECT_FALSE(TakesMouse(*dialog->GetCloseArea()));
    EXPECT_FALSE(TakesMouse(*dialog->GetPageButton())) << "not while hidden";
    EXPECT_TRUE(dialog->GetPageButton()->GetHitWhenHidden());

    Step(screen);
    Click(*hud.GetQuestionButton());
    EXPECT_TRUE(hud.IsHelpShown());
    EXPECT_TRUE(TakesMouse(*dialog->GetPageButton()));
    EXPECT_EQ(screen.helps, 0);
}

TEST_F(HelpTest, AScreenWithoutScreensManagerHasNoDialog)
{
    // The factory must be replaced before MakeScreen, since the screen's HUD looks for its screens
    // manager when it is built.
    app.makeScreens = [](Brio::GamesBase&) { return std::shared_ptr<Brio::IScreensManager>(); };
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    EXPECT_FALSE(hud.GetHelpDialog());
    // With no dialog to hold pages, force does not help, and a page given directly is dropped
    // without an error.
    EXPECT_FALSE(hud.LoadQuestionScene(kPageOne, true, 0));
    boost::shared_ptr<MatrixProbe> probe;
    hud.SetQuestionScene(0, Page(kPageOne, probe));
    EXPECT_FALSE(hud.GetQuestionScene());
    Click(*hud.GetQuestionButton());
    EXPECT_EQ(screen.helps, 1);
    EXPECT_FALSE(hud.IsHelpShown());
}

} // namespace
