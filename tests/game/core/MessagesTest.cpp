// Messages, tutorials, the overlay buttons and the final draw layer of the game screen.
#include "CoreTestSupport.h"
#include "HintTestSupport.h"

#include "framework/app/BrioAppBase.h"
#include "framework/input/ZoomManager.h"
#include "framework/widgets/WidgetManager.h"

#include <boost/bind/bind.hpp>

using namespace BrioTest;

namespace {

// Drives the game screen's messages, tutorials, trophy notices and overlay buttons with simulated
// time and clicks, against a recording HUD and a fixed font. Showing a text returns the seconds it
// will last; UpdateTime then runs the timed hiding and the fades, so a test steps past both before
// it expects a text to be gone. Clicks go either to the screen itself or to one of its invisible
// buttons, which take hits only while they are armed. Calls to the HUD and the other screens land
// in one shared log, where their order can be checked. The message position and the trophy queue
// are static, so they must be reset between uses.
std::string RectText(const Brio::Rect& r)
{
    return std::to_string(r.mX) + "," + std::to_string(r.mY) + " " + std::to_string(r.mWidth) + "x"
           + std::to_string(r.mHeight);
}

// A screen whose overlay state the tests look at.
class OverlayScreen : public TestScreen {
public:
    using Brio::GamesBase::mHintBox1;
    using Brio::GamesBase::mHintBox2;
    using Brio::GamesBase::mMajorHintScreen;
    using Brio::GamesBase::mMessageBlockButton;
    using Brio::GamesBase::mMessageButton;
    using Brio::GamesBase::mMessageHint;
    using Brio::GamesBase::mSpotBlockButton;
    using Brio::GamesBase::mTooltipHint;
    using Brio::GamesBase::mTraceBlockButton;
    using Brio::GamesBase::mTutorialBlockButton;
    using Brio::GamesBase::mTutorialHint;
};

// Each test starts with the screen in a manager, its scene ready, its overlay buttons made and an
// empty log, so the entries a test finds are its own.
class MessagesTest : public CoreTest {
protected:
    MessagesTest() : fontScope(&font)
    {
        Brio::GamesBase::SetMessagePosition(0.0f, 50.0f, 0.0f);
        manager.AddWidget(&screen);
        // The HUD is fetched only after AddWidget, when the spawner has one to hand out.
        hud = app.spawner->last;
        screen.OnSceneReady(false);
        app.log.clear();
    }
    ~MessagesTest() override
    {
        // The screen leaves the manager while both still exist, and the static position goes back
        // to its default so that the next test doesn't inherit it.
        manager.RemoveWidget(&screen);
        Brio::GamesBase::SetMessagePosition(0.0f, 50.0f, 0.0f);
    }

    // A click on the button as the manager delivers it.
    static void Click(const std::shared_ptr<Brio::ButtonEx>& button) { button->MouseUp(1, 1, 0, 1); }

    // The order of these members matters: the font must exist before the scope that installs it
    // and outlive it, and the screen is destroyed before the manager declared above it.
    FixedFont font;
    ScopedHintFont fontScope;
    Brio::WidgetManager manager{nullptr};
    OverlayScreen screen;
    boost::shared_ptr<RecordingHud> hud;
};

} // namespace

TEST_F(MessagesTest, TheSameMessageAgainHidesItAnotherReplacesIt)
{
    int firstClosed = 0;
    EXPECT_FLOAT_EQ(screen.ShowMessageWithCallback("MSG_ONE", 5, 0.5f, [&firstClosed] { ++firstClosed; }), 5.0f);
    EXPECT_TRUE(screen.IsMessageVisible());
    EXPECT_EQ(screen.mMessageHint->GetTextId(), "MSG_ONE");

    // A duration of -1 asks for a message without a practical end: it is given 86400 seconds, one
    // whole day.
    EXPECT_FLOAT_EQ(screen.ShowMessage("MSG_TWO", -1, 0.5f), 86400.0f);
    EXPECT_EQ(firstClosed, 1) << "the replaced message's callback runs once";
    EXPECT_EQ(screen.mMessageHint->GetTextId(), "MSG_TWO");

    // The same id while it is up works as a toggle. The returned 0 says that no message was
    // started, and the text is gone once the 0.5 second fade has passed.
    EXPECT_FLOAT_EQ(screen.ShowMessage("MSG_TWO", 5, 0.5f), 0.0f);
    screen.UpdateTime(0.6f);
    EXPECT_FALSE(screen.IsMessageVisible()) << "showing it again hides it";
    EXPECT_EQ(firstClosed, 1);
    EXPECT_FLOAT_EQ(screen.ShowMessage("", 5, 0.5f), 0.0f);
}

TEST_F(MessagesTest, AMessageEndsWithItsTimeOrAClickInsideIt)
{
    int closed = 0;
    screen.ShowMessageWithCallback("MSG_ONE", 2, 0.5f, [&closed] { ++closed; });
    screen.UpdateTime(1.9f);
    EXPECT_TRUE(screen.IsMessageVisible());
    EXPECT_EQ(closed, 0);
    // At 2.1 seconds the 2 second message is over, and its callback runs as the hiding begins. The
    // text itself stays until the fade ends, which the next step of 0.6 seconds covers.
    screen.UpdateTime(0.2f);
    EXPECT_EQ(closed, 1) << "the hide command ran";
    screen.UpdateTime(0.6f);
    EXPECT_FALSE(screen.IsMessageVisible());
    EXPECT_TRUE(screen.GetPendingCommands().empty());

    screen.ShowMessageWithCallback("MSG_ONE", 20, 0.5f, [&closed] { ++closed; });
    const float* rect = screen.GetMessageRect();
    EXPECT_FLOAT_EQ(rect[0], 512.0f - 400.0f) << "800 of 1024 pixels wide, centred";
    EXPECT_FLOAT_EQ(rect[1], 50.0f);
    // The rectangle starts at x = (1024 - 800) / 2 = 112, so 111 misses and 112 hits: the left
    // edge belongs to the message.
    screen.MouseUp(static_cast<int>(rect[0]) - 1, 60);
    EXPECT_EQ(closed, 1) << "a click beside it does nothing";
    screen.MouseUp(static_cast<int>(rect[0]), 60);
    EXPECT_EQ(closed, 2);

    // The message button covers the rectangle and hides it too.
    screen.ShowMessageWithCallback("MSG_TWO", 20, 0.5f, [&closed] { ++closed; });
    ASSERT_TRUE(screen.mMessageButton);
    // The button is never drawn. Its hit-when-hidden flag is what lets it take clicks, and hiding
    // the message must clear it, or the button would go on swallowing clicks over that area.
    EXPECT_TRUE(screen.mMessageButton->GetHitWhenHidden());
    EXPECT_EQ(RectText(screen.mMessageButton->GetRect()), "112,50 800x24");
    Click(screen.mMessageButton);
    EXPECT_EQ(closed, 3);
    EXPECT_FALSE(screen.mMessageButton->GetHitWhenHidden());
}

TEST_F(MessagesTest, TheHudsHelpSuppressesTheMessage)
{
    hud->helpShown = true;
    // The message is dropped, not postponed, yet the call returns 1 second rather than the 10
    // asked for or the 0 of a hidden message.
    EXPECT_FLOAT_EQ(screen.ShowMessage("MSG_ONE", 10, 0.5f), 1.0f);
    EXPECT_FALSE(screen.IsMessageVisible());
}

TEST_F(MessagesTest, AutoTimedMessagesLastByTheLengthOfTheirId)
{
    struct Case {
        std::size_t length;
        float seconds;
    };
    // The time does not grow in proportion to the length: 10 characters get 3 seconds, 50 get 6,
    // and 6000 get 600.
    const Case cases[] = {{10, 3.0f}, {50, 6.0f}, {6000, 600.0f}};
    for (const Case& c : cases) {
        const std::string id(c.length, 'X');
        EXPECT_FLOAT_EQ(screen.ShowMessageAutoTime(id, 0.5f), c.seconds) << c.length;
        // Each id starts with no message up, so no case measures a replacement.
        screen.HideMessage();
    }
}

// A trophy notice waits for the message on screen; the pop-up then shows nothing again when it
// closes: a message it followed or covered is over, one still up goes on with its own time.
TEST_F(MessagesTest, ATrophyPopUpWaitsForTheMessageAndShowsNoMessageAgain)
{
    struct Case {
        const char* what;
        const char* before;  // shown before the notice comes due, or nullptr
        const char* under;   // shown while the pop-up is up, or nullptr
        int underSeconds;
        bool upAfter;  // the message under the pop-up is still up once it closes
    };
    const Case cases[] = {
        {"waited for", "FOUND", nullptr, 0, false},
        {"run out under the pop-up", nullptr, "FOUND", 3, false},
        {"another message after it, under the pop-up", "FOUND", "LATER", 3, false},
        {"still up under the pop-up", nullptr, "FOUND", 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The queue is static and the recording HUD keeps what it was shown, so both are emptied
        // before each case.
        Brio::GamesBase::TrophyNotices().clear();
        hud->notices.clear();
        screen.CloseMessage();
        // One second is longer than the 0.2 second fades used here, so a message left by the case
        // before is gone.
        screen.UpdateTime(1.0f);
        if (c.before != nullptr)
            screen.ShowMessage(c.before, 3, 0.2f);
        Brio::PushTrophyNotice(L"Owl", 1);
        // Up to 20 half-second steps give the notice 10 seconds to appear. The first four reach
        // 2.0 seconds, still within the 3 second message, so no notice may come during them.
        for (int i = 0; i < 20 && hud->notices.empty(); ++i) {
            screen.UpdateTime(0.5f);
            if (c.before != nullptr && i < 4) {
                EXPECT_TRUE(hud->notices.empty()) << "not while the message shows, step " << i;
            }
        }
        ASSERT_EQ(hud->notices.size(), 1u);
        EXPECT_FALSE(screen.IsMessageVisible()) << "the pop-up came once the message was gone";
        // The recording HUD doesn't raise this flag by itself; the test plays the part of the
        // pop-up opening here and closing below.
        hud->trophyShown = true;
        if (c.under != nullptr)
            screen.ShowMessage(c.under, c.underSeconds, 0.2f);
        // 50 seconds outlast the 3 second messages but not the 60 second one, which is what
        // separates the cases.
        screen.UpdateTime(50.0f);
        hud->trophyShown = false;
        screen.PopTrophyNotice();
        screen.UpdateTime(0.5f);
        EXPECT_EQ(screen.IsMessageVisible(), c.upAfter);
        if (c.upAfter) {
            // 50 seconds under the pop-up and 0.5 after it: the message's clock neither stops nor
            // restarts.
            EXPECT_DOUBLE_EQ(screen.mMessageHint->GetElapsed(), 50.5) << "its time goes on";
        }
    }
}

TEST_F(MessagesTest, ARequestedPositionHoldsForTheNextMessageOnly)
{
    // The request is used up by the first message, so the second one falls back to the 50 set by
    // the fixture.
    Brio::GamesBase::RequestMessagePosition(0.0f, 350.0f);
    screen.ShowMessage("MSG_ONE", 5, 0.5f);
    EXPECT_FLOAT_EQ(screen.GetMessageRect()[1], 350.0f);
    screen.ShowMessage("MSG_TWO", 5, 0.5f);
    EXPECT_FLOAT_EQ(screen.GetMessageRect()[1], 50.0f) << "the saved position is back";

    Brio::GamesBase::OverrideMessagePosition(0.0f, 400.0f);
    // The second override must not save 400 as the position to return to. The 50 saved by the
    // first has to survive, or the next message would appear at 400.
    Brio::GamesBase::OverrideMessagePosition(0.0f, 450.0f);
    screen.ShowMessage("MSG_ONE", 5, 0.5f);
    EXPECT_FLOAT_EQ(screen.GetMessageRect()[1], 50.0f) << "an override is saved once and undone by the next message";
}

TEST_F(MessagesTest, ATutorialMessageClosesOnlyByItsCloseAction)
{
    int closed = 0;
    screen.ShowTutorialMessage("TUT_ONE", [&closed] { ++closed; }, true);
    EXPECT_EQ(EntriesOf(app.log, "hud.DisableButtons"), GameLog{"hud.DisableButtons true"});
    // The point lies inside the text, where a click would close an ordinary message.
    screen.MouseUp(512, 60);
    EXPECT_EQ(closed, 0) << "a click in the text does not close it";
    ASSERT_TRUE(screen.mMessageBlockButton);
    EXPECT_TRUE(screen.mMessageBlockButton->GetHitWhenHidden());
    // The blocking button is the close action: its click runs the callback, disarms the button and
    // gives the HUD its buttons back.
    Click(screen.mMessageBlockButton);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(screen.mMessageBlockButton->GetHitWhenHidden());
    EXPECT_EQ(EntriesOf(app.log, "hud.DisableButtons").back(), "hud.DisableButtons false");
}

TEST_F(MessagesTest, ATutorialWaitsForATrophyNoticeAndEndsWithItsTime)
{
    int closed = 0;
    // While a notice is up the call still returns the full 4 seconds, but the text is left to a
    // later tick. A tick of zero length is enough to bring it up.
    screen.SetNoticeShown(true);
    EXPECT_FLOAT_EQ(screen.ShowTutorialText("TUT_ONE", 4, 0.5f, [&closed] { ++closed; }), 4.0f);
    EXPECT_FALSE(screen.IsTutorialVisible()) << "not at once";
    screen.UpdateTime(0.0f);
    EXPECT_TRUE(screen.IsTutorialVisible()) << "on the next tick";
    screen.UpdateTime(3.9f);
    EXPECT_EQ(closed, 0);
    // 3.9 + 0.2 = 4.1 seconds since the text appeared, just past its 4.
    screen.UpdateTime(0.2f);
    EXPECT_EQ(closed, 1);

    screen.SetNoticeShown(false);
    screen.ShowTutorialText("", 4, 0.5f, [&closed] { ++closed; });
    screen.UpdateTime(0.0f);
    EXPECT_FALSE(screen.IsTutorialVisible()) << "an empty id hides the tutorial";

    const std::string text(100, 'x');
    // Unlike ShowMessageAutoTime, which goes by the id, this counts the characters of the text:
    // 100 give 12 seconds and a single one gives 1, below the 3 seconds that a short message id
    // gets.
    EXPECT_FLOAT_EQ(screen.ShowTutorialAutoTime(text, 0.5f), 12.0f) << "the localized text's length";
    EXPECT_FLOAT_EQ(screen.ShowTutorialAutoTime("T", 0.5f), 1.0f);
}

TEST_F(MessagesTest, ABlockingPanelWithoutSkippingKeepsItsText)
{
    int closed = 0;
    // The two flags are skipping, then blocking. Here the panel blocks but cannot be skipped.
    screen.ShowTutorialPanel("TUT_PANEL", [&closed] { ++closed; }, false, true);
    ASSERT_TRUE(screen.mTutorialBlockButton);
    EXPECT_TRUE(screen.mTutorialBlockButton->GetHitWhenHidden());
    app.log.clear();
    // The click ends the blocking without ending the text: the callback runs and the HUD's buttons
    // return. The callback is spent by this, so closing the overlays later must not run it again.
    Click(screen.mTutorialBlockButton);
    EXPECT_TRUE(screen.IsTutorialVisible()) << "the text stays";
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(EntriesOf(app.log, "hud.DisableButtons"), GameLog{"hud.DisableButtons false"});
    screen.CloseOverlays();
    screen.UpdateTime(0.3f);
    EXPECT_FALSE(screen.IsTutorialVisible()) << "only closing the overlays hides it";
    EXPECT_EQ(closed, 1);

    // With skipping a click hides it.
    screen.ShowTutorialPanel("TUT_PANEL", [&closed] { ++closed; }, true, true);
    Click(screen.mTutorialBlockButton);
    screen.UpdateTime(0.3f);
    EXPECT_FALSE(screen.IsTutorialVisible());
    EXPECT_EQ(closed, 2);
}

// A note that any click closes shows the words of its text table, nothing added under them.
TEST_F(MessagesTest, ATutorialNoteShowsItsTextAsTheTableHasIt)
{
    // The string tables of an application, as the game's texts are read.
    Brio::BrioAppBase tables;
    // The prompt has a real entry in the table, so if it were added under a note, the text and
    // line count below would show it.
    tables.SetString("COMMON_CLICK_TO_CONTINUE", L"Click to continue");
    tables.SetString("TUT_NOTE", L"Read me.");
    struct Case {
        const char* what;
        std::function<void()> show;
        bool panel;
    };
    const Case cases[] = {
        {"blocking message", [this] { screen.ShowTutorialMessage("TUT_NOTE", {}, true); }, false},
        {"blocking message at a point", [this] { screen.ShowTutorialMessageAt("TUT_NOTE", 300, 400, {}, true, true); },
         false},
        {"skippable blocking panel", [this] { screen.ShowTutorialPanel("TUT_NOTE", {}, true, true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        // Panels write to the tutorial hint, the other two kinds to the message hint.
        const Brio::Hint& hint = c.panel ? *screen.mTutorialHint : *screen.mMessageHint;
        EXPECT_EQ(hint.GetText(), L"Read me.");
        EXPECT_EQ(hint.GetLineCount(), 1);
        // Both closings run after each case because the cases use different hints, and a note left
        // up would meet the same id again.
        screen.CloseMessage();
        screen.CloseOverlays();
    }
}

TEST_F(MessagesTest, ASpotAfterATutorialIsHighlightedWhenItCloses)
{
    SizedImage spot(64, 64);
    ScopedSpotImage spotScope(&spot);
    screen.ShowTutorialAutoTimeAt(300.0f, 200.0f, "TUT_SPOT", 0.5f);
    // Hiding the tutorial starts the highlight at the point the tutorial was shown for, and arms
    // the button that ends it.
    screen.HideTutorial();
    EXPECT_TRUE(screen.IsOverlayShown());
    ASSERT_TRUE(screen.mSpotBlockButton);
    EXPECT_TRUE(screen.mSpotBlockButton->GetHitWhenHidden());
    EXPECT_EQ(EntriesOf(app.log, "hud.ShowHoleHighlight").back(), "hud.ShowHoleHighlight 300 200 true");
    Click(screen.mSpotBlockButton);
    EXPECT_FALSE(screen.IsOverlayShown()) << "a click ends the highlight";
    EXPECT_FALSE(screen.mSpotBlockButton->GetHitWhenHidden());
}

TEST_F(MessagesTest, TheOverlayButtonsLieInFrontHiddenAndExclusive)
{
    const std::shared_ptr<Brio::ButtonEx> buttons[] = {screen.mTraceBlockButton, screen.mMessageButton,
                                                       screen.mMessageBlockButton, screen.mSpotBlockButton,
                                                       screen.mTutorialBlockButton};
    // At rest the buttons are hidden and disarmed, so clicks reach the screen behind them.
    for (const auto& button : buttons) {
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetParent(), &manager);
        EXPECT_FALSE(button->IsVisible());
        EXPECT_TRUE(button->mExclusiveAllowed);
        EXPECT_FALSE(button->GetHitWhenHidden());
    }
    EXPECT_EQ(RectText(screen.mTraceBlockButton->GetRect()), "0,0 1024x768");
    // A blocker is hit all over the game area, not only at its corner.
    for (const auto& point : {std::make_pair(0, 0), std::make_pair(512, 384), std::make_pair(1023, 767)})
        EXPECT_TRUE(screen.mSpotBlockButton->IsPointVisible(point.first, point.second));
    EXPECT_TRUE(screen.mMessageButton->GetGuiLayer());
    // In front of the screen, in their order.
    const auto& children = manager.GetChildren();
    // The screen and its five overlay buttons. The screen comes first, and the tutorial's blocker
    // lies in front of the rest.
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(children.front(), &screen);
    EXPECT_EQ(children.back(), screen.mTutorialBlockButton.get());
    ASSERT_TRUE(app.majorHint);
    EXPECT_EQ(screen.mMajorHintScreen, app.majorHint);
    EXPECT_EQ(app.screens->screens.count("MajorHint"), 1u);

    // A new scene makes new buttons; the old ones leave the manager.
    const std::shared_ptr<Brio::ButtonEx> old = screen.mSpotBlockButton;
    // The buttons are rebuilt with each scene, but the major-hint screen is kept, so a second
    // scene must find the same object.
    const auto majorHint = app.majorHint;
    screen.OnSceneReady(false);
    EXPECT_NE(screen.mSpotBlockButton, old);
    EXPECT_EQ(old->GetParent(), nullptr);
    EXPECT_EQ(manager.GetChildren().size(), 6u);
    EXPECT_EQ(app.majorHint, majorHint) << "one major-hint screen";
    // The log was cleared after the fixture's own OnSceneReady, so these entries come from the
    // second one. The HUD's buttons are brought forward last and so end up in front.
    const int major = FindInLog(app.log, "majorHint.BringWidgetsToFront");
    const int screens = FindInLog(app.log, "screens.BringAllToFront");
    const int hudFront = FindInLog(app.log, "hud.BringButtonsToFront");
    EXPECT_TRUE(major >= 0 && major < screens && screens < hudFront);

    // A text shown while the scene is set up keeps the click that closes it on the new buttons.
    int closed = 0;
    screen.ShowTutorialMessage("TUT_BLOCKING", [&closed] { ++closed; }, true);
    // The blocking message is still up when its button is replaced. The new button must take over
    // both the armed state and the click, or nothing could close the text.
    screen.OnSceneReady(false);
    ASSERT_TRUE(screen.mMessageBlockButton->GetHitWhenHidden());
    Click(screen.mMessageBlockButton);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(screen.mMessageBlockButton->GetHitWhenHidden());
}

TEST_F(MessagesTest, TheFinalLayerDrawsInItsOrder)
{
    // The local pointer keeps the renderer and its recorded draws alive after the system lets go
    // of it below.
    const auto renderer = std::make_shared<RecordingRenderer>();
    system->mRenderer = renderer;
    const auto zoom = std::make_shared<Brio::IZoomManager>();
    zoom->SetCursorGamePos(200.0f, 300.0f);
    system->mZoomManager = zoom;
    screen.mTooltipHint->SetText("TIP");
    // Without a fade the tooltip is at full strength at once, so no time has to pass before the
    // drawing; the message and the tutorial get a zero fade for the same reason.
    screen.mTooltipHint->SetFadeTime(0.0);
    screen.mTooltipHint->Show(10.0f);
    screen.ShowMessage("MSG", 10, 0.0f);
    screen.ShowTutorialText("TUTORIAL", 10, 0.0f, boost::function<void()>());
    app.log.clear();

    Brio::Graphics g;
    // This call draws the other screens and the HUD's overlay, but only queues the texts.
    screen.DrawOverlays(g);
    EXPECT_TRUE(font.drawn.empty()) << "the texts go through the GUI layer";
    EXPECT_EQ(app.log, (GameLog{"screens.Draw", "hud.DrawOverlay"}));
    Brio::GuiGraphics& gui = Brio::GetGuiGraphics(g);
    // Flushing draws the queued texts, which puts them over everything drawn directly.
    gui.Flush();
    gui.ClearQueue();
    system->mRenderer.reset();

    ASSERT_EQ(font.drawn.size(), 3u);
    EXPECT_EQ(font.drawn[0].text, L"TIP");
    EXPECT_EQ(font.drawn[1].text, L"MSG");
    EXPECT_EQ(font.drawn[2].text, L"TUTORIAL");
    // The message's frame, then the tutorial's darkening of the whole screen.
    std::vector<std::string> fills;
    // Only draws of this one kind are compared; other recorded kinds are skipped.
    for (const auto& draw : renderer->draws) {
        if (draw.kind == "fillT")
            fills.push_back(RecordingRenderer::Num(draw.width) + "x" + RecordingRenderer::Num(draw.height) + " "
                            + RecordingRenderer::Hex(draw.color));
    }
    // The order is part of the check: the full-screen darkening comes after the message's frame
    // and before the tutorial's own, so it dims the message but not the tutorial.
    EXPECT_EQ(fills, (std::vector<std::string>{"31x18 60000000", "610x24 b4000000", "1024x768 a5000000",
                                                "410x24 b4000000"}))
        << "the tooltip's translucent box, the message's frame, the tutorial's darkening and frame";
}
