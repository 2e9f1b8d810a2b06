// The HUD's widgets over the clips of its scene: the build, the in-game menu with its options
// and yes/no question, the quit question, the journal button's animations and the other
// buttons.
#include "HudTestSupport.h"

#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/TransModifier.h"
#include "framework/scene/WidgetContent.h"
#include "framework/scene/WidgetFader.h"
#include "game/screens/NotebookScreen.h"
#include "game/screens/SettingsDialog.h"

#include <algorithm>
#include <functional>

using namespace BrioTest;
using Brio::ButtonEx;
using Brio::TMenuWidget;

namespace {

constexpr int kEscape = 27;

// The clips that appear and disappear with the menu's own list. The yes/no question, _root.YESNO,
// is left out because it is shown while these are hidden.
const char* const kMenuClips[] = {
    "_root.continue",   "_root.settings",   "_root.exit",   "_root.MenuSquare",
    "_root.MenuImg",    "_root.continueIm", "_root.settingsIm", "_root.exitIm",
};

// The HUD's widgets that the widget manager holds: all but the screen and its fade overlay.
std::vector<const Brio::Widget*> HudWidgetsIn(const Brio::WidgetManager& manager, const HudScreen& screen)
{
    // The list is whatever else the manager holds, in child order, so widgets a test adds itself
    // are counted too.
    std::vector<const Brio::Widget*> widgets;
    for (const Brio::Widget* child : manager.GetChildren()) {
        if (child != &screen && child != screen.GetOverlay().get())
            widgets.push_back(child);
    }
    return widgets;
}

// The widget the clip of the HUD scene carries.
Brio::Widget* OnClip(const TMenuWidget& hud, const std::string& path)
{
    // Gives null when the clip is missing or carries something other than a widget controller. The
    // raw pointer serves only to compare identities.
    const Brio::ClipPtr clip = hud.GetScene()->GetClip(path);
    const auto controller = clip ? boost::dynamic_pointer_cast<Brio::TWidgetControler>(clip->GetContent()) : nullptr;
    return controller ? controller->GetWidget().get() : nullptr;
}

// Follows one HUD through repeated builds: first keeping its widgets, then after some of them left
// the container, and last through the screen's own scene clear.
TEST_F(HudTest, BuildLoadsTheSceneOnceAndEachBuildLeavesOneSetOfButtons)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    const boost::shared_ptr<Brio::Scene> scene = hud.GetScene();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(hud.GetOptionsDialog()) << "the options dialog waits for its first opening";
    const std::vector<const Brio::Widget*> made = {hud.GetExitButton().get(), hud.GetBlockerA().get(),
                                                   hud.GetBlockerC().get(), hud.GetNoButton().get()};
    for (const Brio::Widget* widget : made)
        EXPECT_EQ(widget->GetManager(), manager.get());
    // Opened once, it stays in the container while the menu is up and after it closes.
    Click(*hud.GetMenuButton());
    // Counted with the menu open but before the options dialog exists, so the later rise in the
    // count comes from the dialog.
    const std::size_t widgetCount = HudWidgetsIn(*manager, screen).size();
    Click(*hud.GetSettingsButton());
    const std::shared_ptr<Brio::SettingsDialog> dialog = hud.GetOptionsDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetManager(), manager.get());
    EXPECT_TRUE(dialog->IsVisible());
    // Closing only hides the dialog. The HUD keeps the object and its widgets stay in the manager,
    // which the next count includes.
    dialog->OnClose();
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(hud.GetOptionsDialog(), dialog);
    const std::size_t withDialog = HudWidgetsIn(*manager, screen).size();
    EXPECT_GT(withDialog, widgetCount);
    // These are copies of the shared pointers, so the first buttons outlive a later build and
    // their addresses cannot be reused by new ones. Index 0 is the journal button and index 4 the
    // menu button.
    const std::vector<std::shared_ptr<ButtonEx>> first = {hud.GetNoteButton(), hud.GetResetButton(),
                                                          hud.GetHintButton(), hud.GetQuestionButton(),
                                                          hud.GetMenuButton()};
    for (const auto& button : first)
        EXPECT_TRUE(TakesMouse(*button));

    // A later build keeps the widgets and sets them back as the first build left them, in front
    // of what the screen made since.
    hud.DisableButtons(true);
    // Together with the call above, this moves the buttons away from their first state, so that
    // the checks after the build show a real reset: the main buttons take the mouse again and the
    // minigame exit does not.
    hud.EnableMinigameExit(true);
    // A local object handed over by plain pointer, so it has to be taken out of the manager again
    // before the test ends.
    Brio::ButtonEx later(7, nullptr);
    manager->AddWidget(&later);
    hud.Build();
    EXPECT_EQ(hud.GetScene(), scene) << "the scene is read once";
    EXPECT_EQ(HudWidgetsIn(*manager, screen).size(), withDialog + 1) << "one set, and the later widget";
    EXPECT_EQ(hud.GetNoteButton(), first[0]);
    EXPECT_EQ(hud.GetMenuButton(), first[4]);
    EXPECT_EQ(hud.GetOptionsDialog(), dialog);
    EXPECT_FALSE(dialog->IsVisible());
    // Keeping the buttons is not enough: each clip must still carry the button the HUD hands out,
    // or the picture and the widget would part.
    EXPECT_EQ(OnClip(hud, "_root.Note"), hud.GetNoteButton().get());
    EXPECT_EQ(OnClip(hud, "_root.Reset"), hud.GetResetButton().get());
    EXPECT_EQ(OnClip(hud, "_root.Hint"), hud.GetHintButton().get());
    EXPECT_EQ(OnClip(hud, "_root.Question"), hud.GetQuestionButton().get());
    EXPECT_EQ(OnClip(hud, "_root.Menu"), hud.GetMenuButton().get());
    EXPECT_EQ(OnClip(hud, "_root.YESNO.YES_CLIP.YesBtn"), hud.GetYesButton().get());
    for (const auto& button : first)
        EXPECT_TRUE(TakesMouse(*button));
    // Everything belonging to the menu, the question, the blockers and the minigame exit is off
    // after a build.
    for (const auto& button : {hud.GetContinueButton(), hud.GetExitButton(), hud.GetSettingsButton(),
                               hud.GetYesButton(), hud.GetNoButton(), hud.GetBlockerA(), hud.GetBlockerC(),
                               hud.GetExitMinigameButton()})
        EXPECT_FALSE(TakesMouse(*button));
    const auto& children = manager->GetChildren();
    // Gives a widget's place among the children; a later place is further in front. A widget that
    // is not there gets the place past the end.
    const auto at = [&children](const Brio::Widget* widget) {
        return std::distance(children.begin(), std::find(children.begin(), children.end(), widget));
    };
    // The later widget was added last, yet the HUD's buttons now come after it: the build brought
    // them back to the front in their own order.
    EXPECT_LT(at(&later), at(hud.GetNoteButton().get()));
    EXPECT_LT(at(hud.GetNoteButton().get()), at(hud.GetMenuButton().get()));
    manager->RemoveWidget(&later);

    // Widgets that left the screen's container are made again, the dialog with them.
    for (const auto& button : first)
        screen.DropTrackedWidget(button.get());
    hud.Build();
    // Dropping five buttons is enough to have the set made anew. The count returns to the value
    // from before the options dialog, so nothing of the old set or the dialog is left behind.
    EXPECT_EQ(HudWidgetsIn(*manager, screen).size(), widgetCount);
    // None of the old buttons may still sit on the journal's clip. The comparison is sound because
    // the old ones are still alive here.
    for (const auto& button : first)
        EXPECT_NE(button.get(), OnClip(hud, "_root.Note"));
    EXPECT_EQ(OnClip(hud, "_root.Note"), hud.GetNoteButton().get());
    EXPECT_EQ(OnClip(hud, "_root.Menu"), hud.GetMenuButton().get());
    EXPECT_TRUE(TakesMouse(*hud.GetNoteButton()));
    // The test's own pointer keeps the old dialog alive, so it can be seen to have left the
    // manager while the HUD no longer holds one.
    EXPECT_EQ(dialog->GetManager(), nullptr) << "the old dialog left with its build";
    EXPECT_FALSE(hud.GetOptionsDialog());

    // A build of a screen's scene clear builds again the same way.
    screen.ClearScene();
    screen.ClearScene();
    // Two clears in a row still leave a single set, and the scene is the one read at the start.
    EXPECT_EQ(HudWidgetsIn(*manager, screen).size(), widgetCount);
    EXPECT_EQ(hud.GetScene(), scene);
}

TEST_F(HudTest, TheButtonsTakeTheirImagesAndThePicturesMove)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    const ButtonEx& menu = *hud.GetMenuButton();
    // The image names do not follow the button states: the one ending in ON is the normal image,
    // PRESS is for hovering, and the one without an ending is for the pressed button.
    EXPECT_EQ(menu.mNormalImage, resources->GetImage("IMAGE_GUI_MENU_B_ON"));
    EXPECT_EQ(menu.mOverImage, resources->GetImage("IMAGE_GUI_MENU_B_PRESS"));
    EXPECT_EQ(menu.mDownImage, resources->GetImage("IMAGE_GUI_MENU_B"));
    EXPECT_EQ(menu.mWidth, 96) << "sized by its normal image";
    EXPECT_TRUE(menu.GetGuiLayer());
    // The button only takes the mouse. Were it visible as well, its picture would be drawn both by
    // the clip and by the button.
    EXPECT_FALSE(menu.IsVisible()) << "its clip draws it";
    EXPECT_EQ(hud.GetNoteButton()->mNormalImage, resources->GetImage("IMAGE_GUI_NOTE"));
    EXPECT_EQ(hud.GetYesButton()->mHitMaskImage, nullptr) << "the whole rectangle answers";
    EXPECT_EQ(hud.GetBlockerA()->mWidth, 1024);
    EXPECT_EQ(hud.GetBlockerA()->mHeight, 768);

    // The compass swings through a modifier on its clip. The cast gives null for any other kind of
    // modifier, which the check below catches.
    const auto waver = boost::dynamic_pointer_cast<Brio::TWaver>(
        hud.GetScene()->GetClip("_root.Compass")->GetTransModifier());
    ASSERT_TRUE(waver);
    EXPECT_FLOAT_EQ(waver->fRotateScale, 20.0f);
    EXPECT_FLOAT_EQ(waver->fRotateSpeed, 0.5f);
    const auto trophy = boost::dynamic_pointer_cast<Brio::Clip>(hud.GetScene()->GetClip("_root.Trophy"));
    ASSERT_TRUE(trophy);
    // The trophy holds its fader weakly, so it is locked to compare it with the fader clip's own
    // content: both must be the same object.
    EXPECT_EQ(trophy->GetFader().lock(), hud.GetScene()->GetContentAs<Brio::TFaderInf>("_root.ControlFader"));
}

TEST_F(HudTest, TheInGameMenuPausesTheScreenBehindBlockerA)
{
    using Act = std::function<void(HudTest&, HudScreen&)>;
    // Takes a getter and returns an action that clicks the button it gives. The getter is called
    // only when the action runs, so the same action works for the new HUD of each row.
    const auto pressRef = [](const std::shared_ptr<ButtonEx>& (TMenuWidget::*get)() const) {
        return [get](HudTest&, HudScreen& s) { Click(*(s.Hud().*get)()); };
    };
    const Act menu = pressRef(&TMenuWidget::GetMenuButton);
    // Escape goes to the screen as a key, not to a widget. That is why its rows expect the id
    // 10003 and no click sound of their own.
    const Act escape = [](HudTest&, HudScreen& s) { s.KeyDown(kEscape); };
    const Act settings = pressRef(&TMenuWidget::GetSettingsButton);
    const Act exit = pressRef(&TMenuWidget::GetExitButton);
    const Act cont = pressRef(&TMenuWidget::GetContinueButton);
    const Act yes = pressRef(&TMenuWidget::GetYesButton);
    const Act no = pressRef(&TMenuWidget::GetNoButton);
    const Act closeOptions = [](HudTest&, HudScreen& s) { s.Hud().GetOptionsDialog()->OnClose(); };
    // Puts the HUD into its closing state, in which the menu may still close but no longer open.
    const Act beginClose = [](HudTest&, HudScreen& s) { s.Hud().BeginClose(1.0f); };

    // One row: the actions run in order on a new screen, and the state expected after the last of
    // them.
    struct Case {
        const char* what;
        std::vector<Act> acts;
        // How many holds the HUD has on it. The open menu takes one, however often it is asked
        // for: two clicks give two sounds but still a count of 1.
        int busy;
        bool paused;
        bool blockerA;
        bool menuClips;
        // True only while the menu's own list is up. The options and the question replace the
        // list, so at most one of these three columns is true in a row.
        bool question;
        bool options;
        // Ids reported to the screen, in order: 10003 for each Escape, even one that changes
        // nothing, and 10002 for yes.
        std::vector<int> ids;
        int clicks;  // menu click sounds
    };
    // Take "exit, then yes": the menu and exit clicks sound, yes does not, so the count is 2. The
    // pause, the blocker and the question end, but busy stays at 1, since the screen is on its way
    // out. Answering no gives the count back and leaves 0.
    const Case cases[] = {
        {"menu button", {menu}, 1, true, true, true, false, false, {}, 1},
        {"Escape", {escape}, 1, true, true, true, false, false, {10003}, 0},
        {"Escape twice", {escape, escape}, 0, false, false, false, false, false, {10003, 10003}, 0},
        {"menu shown twice", {menu, menu}, 1, true, true, true, false, false, {}, 2},
        {"continue", {menu, cont}, 0, false, false, false, false, false, {}, 1},
        {"options", {menu, settings}, 1, true, true, false, false, true, {}, 2},
        {"options, then closed", {menu, settings, closeOptions}, 0, false, false, false, false, false, {}, 2},
        {"options, then Escape", {menu, settings, escape}, 0, false, false, false, false, false, {10003}, 2},
        {"exit", {menu, exit}, 1, true, true, false, true, false, {}, 2},
        {"exit, then yes", {menu, exit, yes}, 1, false, false, false, false, false, {10002}, 2},
        {"exit, then no", {menu, exit, no}, 0, false, false, false, false, false, {}, 2},
        {"exit, then Escape", {menu, exit, escape}, 0, false, false, false, false, false, {10003}, 2},
        {"opened while closing", {beginClose, menu}, 0, false, false, false, false, false, {}, 1},
        {"Escape while closing", {beginClose, escape}, 0, false, false, false, false, false, {10003}, 0},
        {"closed while closing", {menu, beginClose, cont}, 0, false, false, false, false, false, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new screen, so no menu state or reported id carries over from the row
        // before.
        HudScreen& screen = MakeScreen();
        TMenuWidget& hud = screen.Hud();
        for (const Act& act : c.acts)
            act(*this, screen);
        EXPECT_EQ(hud.GetBusyCount(), c.busy);
        EXPECT_EQ(screen.IsPaused(), c.paused);
        EXPECT_EQ(TakesMouse(*hud.GetBlockerA()), c.blockerA);
        for (const char* clip : kMenuClips)
            EXPECT_EQ(Shown(hud, clip), c.menuClips) << clip;
        for (const auto& item : {hud.GetContinueButton(), hud.GetExitButton(), hud.GetSettingsButton()})
            EXPECT_EQ(TakesMouse(*item), c.menuClips);
        EXPECT_EQ(Shown(hud, "_root.YESNO"), c.question);
        EXPECT_EQ(TakesMouse(*hud.GetYesButton()), c.question);
        EXPECT_EQ(TakesMouse(*hud.GetNoButton()), c.question);
        // The dialog is made at its first opening, so in most rows the pointer is null, which here
        // counts as not shown.
        const std::shared_ptr<Brio::SettingsDialog>& options = hud.GetOptionsDialog();
        EXPECT_EQ(options && options->IsVisible(), c.options);
        EXPECT_EQ(options && options->IsShown(), c.options);
        EXPECT_EQ(screen.buttonIds, c.ids);
        EXPECT_EQ(Played("SND_COMMON_MENUCLICK"), c.clicks);
        // The log belongs to the application and not to the screen, so it is emptied to let the
        // next row count its click sounds from zero.
        app.log.clear();
    }
}

TEST_F(HudTest, YesToTheExitQuestionSavesAndClosesTheScreen)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    Click(*hud.GetMenuButton());
    EXPECT_EQ(screen.heldItemReturns, 1) << "the menu puts the held item back";
    Click(*hud.GetExitButton());
    Click(*hud.GetYesButton());
    // One yes asks for exactly one save and one close. The question stops taking the mouse at
    // once, so a second click cannot repeat them.
    EXPECT_EQ(screen.saveRequests, 1);
    EXPECT_EQ(screen.closes, 1);
    EXPECT_TRUE(hud.IsMenuShown()) << "the menu counts as shown while the screen goes";
    EXPECT_FALSE(TakesMouse(*hud.GetYesButton())) << "the question cannot be answered twice";
}

TEST_F(HudTest, TheQuitQuestionOpensTheMenuAtItsQuestion)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    int quits = 0;
    // The function given here is kept until the question is answered. It counts through a
    // reference, so the test can tell whether and how often it ran.
    ASSERT_TRUE(screen.ShowQuitQuestion([&quits] { ++quits; }));
    EXPECT_TRUE(screen.IsPaused());
    EXPECT_TRUE(hud.IsMenuShown());
    EXPECT_EQ(hud.GetBusyCount(), 1);
    EXPECT_TRUE(Shown(hud, "_root.YESNO"));
    // The menu counts as shown and paused, but its list is skipped: only the question and the
    // blocker are up.
    EXPECT_FALSE(Shown(hud, "_root.continue"));
    EXPECT_TRUE(TakesMouse(*hud.GetBlockerA()));
    // The menu was opened by a call and not by a button, so there is no click sound.
    EXPECT_EQ(Played("SND_COMMON_MENUCLICK"), 0);
    Click(*hud.GetYesButton());
    EXPECT_EQ(quits, 1);

    // No: the game goes on.
    ASSERT_TRUE(screen.ShowQuitQuestion([&quits] { ++quits; }));
    Click(*hud.GetNoButton());
    EXPECT_FALSE(screen.IsPaused());
    EXPECT_FALSE(hud.IsMenuShown());
    EXPECT_EQ(hud.GetBusyCount(), 0);
    // Still 1 from the earlier yes: no closes the menu without running the function.
    EXPECT_EQ(quits, 1);

    // A screen that closes, or whose HUD has no scene, cannot ask.
    hud.BeginClose(1.0f);
    // The refusal must come before any state changes. A screen paused here would have no question
    // on view to end the pause.
    EXPECT_FALSE(screen.ShowQuitQuestion([] {}));
    EXPECT_FALSE(screen.IsPaused());
    // Added to the manager by hand instead of through MakeScreen, so its HUD has no scene and
    // therefore no question to show.
    screens.push_back(std::make_unique<HudScreen>());
    HudScreen& unbuilt = *screens.back();
    manager->AddWidget(&unbuilt);
    EXPECT_FALSE(unbuilt.ShowQuitQuestion([] {}));
    EXPECT_FALSE(unbuilt.IsPaused());
    EXPECT_FALSE(unbuilt.Hud().IsMenuShown());
}

TEST_F(HudTest, TheJournalButtonOpensOnHoverAndClosesWhenLeft)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    ButtonEx& note = *hud.GetNoteButton();

    note.MouseEnter();
    EXPECT_TRUE(hud.IsJournalOpen());
    EXPECT_TRUE(hud.IsJournalAnimating());
    // The opening animation takes the place of the resting picture, so the two clips swap.
    EXPECT_TRUE(Shown(hud, "_root.NoteOpen"));
    EXPECT_FALSE(Shown(hud, "_root.Note"));
    EXPECT_EQ(Played("SND_COMMON_NOTEBOOK_OPEN"), 1);
    EXPECT_EQ(Played("SND_COMMON_GUI_OVER"), 1);
    // The two runs bracket the length: 1.1 s is still short of 1.2 s, and 1.3 s is past it.
    Run(screen, 1.1f);
    EXPECT_TRUE(hud.IsJournalAnimating()) << "the opening takes 1.2 s";
    Run(screen, 0.2f);
    EXPECT_FALSE(hud.IsJournalAnimating());
    EXPECT_TRUE(hud.IsJournalOpen());

    note.MouseLeave();
    // The journal counts as closed from the start of the closing animation, not from its end;
    // IsJournalAnimating tells the two apart.
    EXPECT_FALSE(hud.IsJournalOpen());
    EXPECT_TRUE(hud.IsJournalAnimating());
    EXPECT_TRUE(Shown(hud, "_root.NoteClosed"));
    EXPECT_FALSE(Shown(hud, "_root.NoteOpen"));
    // Bracketed the same way: 0.6 s is short of the 0.7 s the closing takes, and 0.8 s is past it.
    Run(screen, 0.6f);
    EXPECT_TRUE(hud.IsJournalAnimating()) << "the closing takes 0.7 s";
    Run(screen, 0.2f);
    EXPECT_FALSE(hud.IsJournalAnimating());
    EXPECT_TRUE(Shown(hud, "_root.Note"));
    EXPECT_TRUE(Shown(hud, "_root.NoteOpen")) << "the first picture of the opening, paused";
    EXPECT_FALSE(Shown(hud, "_root.NoteClosed"));
    EXPECT_FALSE(Shown(hud, "_root.NoteFader"));
    // The same sound marks the closing as well, hence two.
    EXPECT_EQ(Played("SND_COMMON_NOTEBOOK_OPEN"), 2);
}

TEST_F(HudTest, TheJournalLeftWhileOpeningClosesOnceOpen)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    ButtonEx& note = *hud.GetNoteButton();
    note.MouseEnter();
    Run(screen, 0.5f);
    // Leaving in mid-opening is remembered, not acted on: the journal still counts as open until
    // the animation has ended.
    note.MouseLeave();
    EXPECT_TRUE(hud.IsJournalOpen()) << "the opening runs to its end";
    // 0.5 s and 0.8 s make 1.3 s, just past the opening's 1.2 s, so the remembered leave has
    // started the closing. The next 0.8 s outlast its 0.7 s.
    Run(screen, 0.8f);
    EXPECT_FALSE(hud.IsJournalOpen());
    EXPECT_TRUE(hud.IsJournalAnimating()) << "then it closes by itself";
    Run(screen, 0.8f);
    EXPECT_FALSE(hud.IsJournalAnimating());

    // Back over the button while it closes: it opens again once closed.
    note.MouseEnter();
    // Long enough to open fully, so the leave that follows starts the closing at once.
    Run(screen, 1.3f);
    note.MouseLeave();
    Run(screen, 0.3f);
    note.MouseEnter();
    // The pointer came back 0.3 s into the closing, with 0.4 s left to run. After 0.5 s the
    // closing is over and a new opening has been running for about 0.1 s.
    Run(screen, 0.5f);
    EXPECT_TRUE(hud.IsJournalOpen());
    EXPECT_TRUE(hud.IsJournalAnimating());
}

TEST_F(HudTest, AClickOnTheJournalFreezesItsAnimationForTwoSeconds)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    ButtonEx& note = *hud.GetNoteButton();
    // The hover comes first because it brings up the tooltip the click has to take away.
    note.MouseEnter();
    EXPECT_TRUE(hud.IsTooltipVisible());
    Click(note);
    EXPECT_TRUE(hud.IsJournalBusy());
    EXPECT_FALSE(hud.IsTooltipVisible()) << "the journal's tooltip leaves with the click, not after the journal";
    EXPECT_EQ(Played("SND_COMMON_MENUCLICK"), 1);
    EXPECT_EQ(hud.GetBusyCount(), 1) << "the journal counts as busy until it has gone";
    EXPECT_TRUE(EntriesOf(app.log, "app.PushScreen").empty()) << "pushed after the fade time";
    // The click only starts the journal's way in; the push itself needs an update, and exactly one
    // push may follow.
    Step(screen);
    ASSERT_EQ(EntriesOf(app.log, "app.PushScreen"), std::vector<std::string>{"app.PushScreen"});
    ASSERT_EQ(app.pushedScreens.size(), 1u);
    const auto journal = std::dynamic_pointer_cast<Brio::NotebookScreen>(app.pushedScreens.front());
    ASSERT_TRUE(journal);
    Run(screen, 1.4f);
    // The leave arrives during the freeze. It is held back, and the button acts on it when the
    // freeze ends.
    note.MouseLeave();
    EXPECT_TRUE(hud.IsJournalOpen()) << "frozen: leaving does not close it";
    // 1.4 s and 0.4 s make 1.8 s, still inside the two seconds; the next 0.2 s, with the single
    // step taken before, go past them.
    Run(screen, 0.4f);
    EXPECT_TRUE(hud.IsJournalBusy());
    Run(screen, 0.2f);
    EXPECT_FALSE(hud.IsJournalBusy());
    EXPECT_FALSE(hud.IsJournalOpen()) << "the leave comes 2.01 s after the click";
    EXPECT_TRUE(hud.IsJournalAnimating());

    // The journal's own HUD is quiet; leaving the screen gives the count back, once.
    const auto& own = static_cast<const TMenuWidget&>(*journal->GetHud());
    // Inside the journal neither the journal button's animation nor the menu may start.
    EXPECT_TRUE(own.IsJournalFrozen());
    EXPECT_FALSE(own.IsMenuAllowed());
    // Adding the journal to the manager and taking it out again stands for showing and leaving it.
    // The count held since the click is given back on leaving, not on showing.
    manager->AddWidget(journal.get());
    EXPECT_EQ(hud.GetBusyCount(), 1);
    manager->RemoveWidget(journal.get());
    EXPECT_EQ(hud.GetBusyCount(), 0);
    app.pushedScreens.clear();
}

TEST_F(HudTest, EveryButtonSoundsOnHoverAndTheMainOnesSwitchTogether)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    // The journal button is not in this list; its hover sound is checked with its opening. Leaving
    // a button adds no sound, so five hovers give exactly five.
    for (const auto& button : {hud.GetResetButton(), hud.GetHintButton(), hud.GetQuestionButton(),
                               hud.GetMenuButton(), hud.GetContinueButton()}) {
        button->MouseEnter();
        button->MouseLeave();
    }
    EXPECT_EQ(Played("SND_COMMON_GUI_OVER"), 5);

    Click(*hud.GetHintButton());
    EXPECT_EQ(screen.hints, 1);
    Click(*hud.GetQuestionButton());
    EXPECT_EQ(screen.helps, 1);
    Click(*hud.GetResetButton());
    // Three clicks but only two click sounds, so not every main button plays one.
    EXPECT_EQ(Played("SND_COMMON_MENUCLICK"), 2);
    EXPECT_EQ(hud.GetBusyCount(), 1) << "the trophy room is on its way";

    EXPECT_FALSE(hud.AreButtonsDisabled());
    hud.DisableButtons(true);
    EXPECT_TRUE(hud.AreButtonsDisabled());
    for (const auto& button : {hud.GetNoteButton(), hud.GetResetButton(), hud.GetHintButton(),
                               hud.GetQuestionButton(), hud.GetMenuButton()})
        EXPECT_FALSE(TakesMouse(*button));
    hud.DisableButtons(false);
    // True has the sense of DisableButtons(true) here: it switches the journal button off and has
    // the buttons reported as disabled. The difference is the menu button, which it leaves alone.
    hud.SetMainButtonsEnabled(true);
    EXPECT_TRUE(hud.AreButtonsDisabled());
    EXPECT_TRUE(TakesMouse(*hud.GetMenuButton())) << "the menu button keeps its state";
    EXPECT_FALSE(TakesMouse(*hud.GetNoteButton()));

    // A HUD that was never built has no buttons to ask. It reports them as disabled, and switching
    // them must cope with there being none.
    TMenuWidget bare(&screen);
    EXPECT_TRUE(bare.AreButtonsDisabled()) << "no buttons before the build";
    bare.DisableButtons(false);
}

TEST_F(HudTest, BlockerCEndsInFrontOfEveryWidget)
{
    HudScreen& screen = MakeScreen();
    TMenuWidget& hud = screen.Hud();
    // The options dialog made by its first opening, then closed with the menu.
    Click(*hud.GetMenuButton());
    Click(*hud.GetSettingsButton());
    screen.KeyDown(kEscape);
    // Escape closed the dialog but left it among the manager's children, so it takes part in the
    // order checked below.
    ASSERT_TRUE(hud.GetOptionsDialog());
    screen.BuildOverlays(true);
    const auto& children = manager->GetChildren();
    // The last child is the one in front, so blocker C covers all the others, the options dialog
    // included.
    EXPECT_EQ(children.back(), hud.GetBlockerC().get());
    const auto at = [&children](const Brio::Widget* widget) {
        return std::distance(children.begin(), std::find(children.begin(), children.end(), widget));
    };
    // From back to front the order is main buttons, blocker A, question, options dialog. Blocker A
    // can so keep clicks from the main buttons while the question and the options in front of it
    // still answer.
    EXPECT_LT(at(hud.GetNoteButton().get()), at(hud.GetBlockerA().get()));
    EXPECT_LT(at(hud.GetBlockerA().get()), at(hud.GetYesButton().get()));
    EXPECT_LT(at(hud.GetYesButton().get()), at(hud.GetOptionsDialog().get()));
}

} // namespace
