// The HUD's widgets and what its buttons do: the build from "properties\Menu.xml", the in-game
// menu with its options and its yes/no question, the quit question, the journal button's
// animations and the trophies, hint and help buttons.
#include "game/hud/MenuWidget.h"

#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/ButtonEx.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/GamesBase.h"
#include "game/core/HintEffects.h"
#include "game/screens/NotebookScreen.h"
#include "game/screens/SettingsDialog.h"
#include "game/screens/TrophyRoom.h"

#include <cstdio>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

namespace {

// Seconds the hover tooltips of this HUD are asked to stay up. Leaving the button hides them
// earlier, through the leave handlers.
constexpr float kHudTooltipSeconds = 20.0f;
// This time and the next one, not the end of the clips themselves, decide when the book counts as
// open or closed. A clip that gets longer or shorter needs its constant changed with it.
constexpr float kHudJournalOpenTime = 1.2f;
constexpr float kHudJournalCloseTime = 0.7f;
constexpr float kHudJournalClickFreeze = 2.0f;
// Must stay above the freeze. The freeze ends at 2.0 s and the forced leave comes at 2.01 s, so
// CloseJournalAnimation finds mJournalBusy already false. With the order turned round it would
// return early and the book would stay open.
constexpr float kHudJournalLeaveAfterClick = 2.01f;

const char* const kHudHoverSound = "SND_COMMON_GUI_OVER";
const char* const kHudClickSound = "SND_COMMON_MENUCLICK";
const char* const kHudJournalSound = "SND_COMMON_NOTEBOOK_OPEN";

// The clips the in-game menu shows and hides.
const char* const kHudMenuClips[] = {
    "_root.continue",   "_root.settings",   "_root.exit",   "_root.MenuSquare",
    "_root.MenuImg",    "_root.continueIm", "_root.settingsIm", "_root.exitIm",
};

// A boost pointer sharing the ownership of a std one (the widget controller keeps a boost one).
boost::shared_ptr<Widget> ShareHudWidget(const std::shared_ptr<Widget>& widget)
{
    // The deleter holds a copy of the std pointer and deletes nothing itself. When the last boost
    // owner goes it resets that copy, so the widget is released at once even if boost weak
    // pointers still keep the control block, and the deleter in it, alive.
    return boost::shared_ptr<Widget>(widget.get(), [keep = widget](Widget*) mutable { keep.reset(); });
}

} // namespace

// --- the build ----------------------------------------------------------------------------------

void TMenuWidget::Build()
{
    if (mOwner == nullptr)
        return;
    // The scene is read once and kept for later builds. It goes into mHudScene only after a
    // successful load, so a failed build leaves the member empty and the next Build tries the file
    // again.
    if (!mHudScene) {
        const boost::shared_ptr<Scene> scene = Scene::Create();
        scene->SetOwner(mOwner);
        if (!scene->LoadFile(kSceneFile)) {
            std::fprintf(stderr, "The HUD has no scene: %s does not read (%s)\n", kSceneFile,
                         scene->GetLoadMessage().c_str());
            return;
        }
        mHudScene = scene;
    }
    SetScene(mHudScene);
    // Hover, open and animating start from false together, since the journal functions test them
    // in combination. An animating flag left over from a dropped command would block both opening
    // and closing.
    mJournalHovered = false;
    mJournalOpen = false;
    mJournalAnimating = false;
    // A click's freeze ends with its commands, which a clear of the screen drops.
    mJournalBusy = false;
    mHintReady = true;
    // The widgets are made once and set back as they were made on every later build, unless
    // one of them has left the screen's container.
    if (!AreWidgetsInPlace()) {
        DropWidgets();
        MakeWidgets();
    }
    // Runs on every build, after the widgets are known to exist, because it dereferences most of
    // them without a check.
    ResetWidgets();
    BuildHelpDialog();

    if (const ClipPtr compass = mHudScene->GetClip("_root.Compass")) {
        const auto waver = boost::make_shared<TWaver>();
        waver->fRotateScale = 20.0f;
        waver->fRotateSpeed = 0.5f;
        compass->SetTransModifier(waver);
    }
    // The pop-up's clip shares the fader stored under ControlFader. ShowTrophy looks that fader up
    // by its path and restarts it in the wanted direction, so without this link the trophy would
    // not follow it.
    if (const ClipPtr trophy = mHudScene->GetClip("_root.Trophy"))
        trophy->SetFader(mHudScene->GetContentAs<TFaderInf>("_root.ControlFader"));
}

// True only when each button and blocker exists and belongs to the owner's current manager. The
// options dialog may be missing, as it is made on demand, but once made it has to be in the same
// manager. One misplaced widget is enough for Build to drop and remake the whole set.
bool TMenuWidget::AreWidgetsInPlace() const
{
    WidgetManager* manager = mOwner->GetManager();
    if (manager == nullptr)
        return false;
    for (const Widget* widget : {mTrophiesButton.get(), mMenuButton.get(), mNoteButton.get(), mBlockerA.get(),
                                 mQuestionButton.get(), mExitMinigameButton.get(), mHintButton.get(),
                                 mBlockerB.get(), mBlockerC.get(), mEndButton.get(), mContinueButton.get(),
                                 mExitButton.get(), mSettingsButton.get(), mYesButton.get(), mNoButton.get()}) {
        if (widget == nullptr || widget->GetManager() != manager)
            return false;
    }
    return !mOptions || mOptions->GetManager() == manager;
}

// Creates the buttons and blockers and ties their clicks to this object. Visibility, hit flags,
// tooltips and sizes are left to ResetWidgets, so that a reused set and a fresh one end in the
// same state.
void TMenuWidget::MakeWidgets()
{
    mNoteButton = MakeButton("IMAGE_GUI_NOTE", "IMAGE_GUI_NOTE_H", "IMAGE_GUI_NOTE_H", "_root.Note",
                             [this] { OnJournalClick(); });
    mTrophiesButton = MakeButton("IMAGE_GUI_HAT", "IMAGE_GUI_HAT_H", "IMAGE_GUI_HAT_H", "_root.Reset",
                                 [this] { OnTrophiesClick(); });
    mHintButton = MakeButton("IMAGE_GUI_COMPASS", "IMAGE_GUI_COMPASS", "IMAGE_GUI_COMPASS", "_root.Hint",
                             [this] { OnHintClick(); });
    mQuestionButton = MakeButton("IMAGE_GUI_QUESTION", "IMAGE_GUI_QUESTION_H", "IMAGE_GUI_QUESTION",
                                 "_root.Question", [this] { OnQuestionClick(); });
    // The minigame's exit and finish/skip buttons wait for their minigame.
    mExitMinigameButton = MakeButton("IMAGE_GUI_MINIGAME_END_B", "IMAGE_GUI_MINIGAME_END_BO",
                                     "IMAGE_GUI_MINIGAME_END_BP", "_root.ExMin.Button",
                                     [this] { OnExitMinigameClick(); });
    mEndButton = MakeButton("IMAGE_GUI_MINIGAME_END_B", "IMAGE_GUI_MINIGAME_END_BO", "IMAGE_GUI_MINIGAME_END_BP",
                            "_root.MinigameEndButt.ButtonClip.Button",
                            [this] { OnEndButtonClick(); });
    mMenuButton = MakeButton("IMAGE_GUI_MENU_B_ON", "IMAGE_GUI_MENU_B_PRESS", "IMAGE_GUI_MENU_B", "_root.Menu",
                             [this] { OnMenuButton(); });
    // Continue closes the menu without the click sound the other items make.
    mContinueButton = MakeButton("IMAGE_GUI_IGM_CONTINUE", "IMAGE_GUI_IGM_CONTINUE_O", "IMAGE_GUI_IGM_CONTINUE_P",
                                 "_root.continue", [this] { OnContinue(); });
    mExitButton = MakeButton("IMAGE_GUI_IGM_EXIT", "IMAGE_GUI_IGM_EXIT_O", "IMAGE_GUI_IGM_EXIT_P", "_root.exit",
                             [this] { OnExit(); });
    // The yes answer is given with each question.
    mYesButton = MakeButton("IMAGE_MM_OK_SIGN", "IMAGE_MM_OK_SIGN_H", "IMAGE_MM_OK_SIGN_O",
                            "_root.YESNO.YES_CLIP.YesBtn", {});
    mNoButton = MakeButton("IMAGE_MM_FAIL_SIGN", "IMAGE_MM_FAIL_SIGN_H", "IMAGE_MM_FAIL_SIGN_O",
                           "_root.YESNO.NO_CLIP.NoBtn", [this] { OnNo(); });
    mSettingsButton = MakeButton("IMAGE_GUI_IGM_SETTINGS", "IMAGE_GUI_IGM_SETTINGS_O", "IMAGE_GUI_IGM_SETTINGS_P",
                                 "_root.settings", [this] { OnSettings(); });
    // The options dialog is made when it is first opened.
    mBlockerA = MakeBlocker();
    mBlockerB = MakeBlocker();
    // Blocker B lies over the screen during the trophy pop-up, and a click on it dismisses the
    // trophy, but only once mTrophyMinTime has run down to zero. The other two blockers get no
    // handler here.
    mBlockerB->SetOnClick([this] { OnBlockerB(); });
    mBlockerC = MakeBlocker();
}

void TMenuWidget::ResetWidgets()
{
    // In front of what the screen made since, in the order they were made.
    const std::shared_ptr<Widget> order[] = {
        mNoteButton,      mTrophiesButton, mHintButton, mQuestionButton, mExitMinigameButton, mEndButton,
        mMenuButton,      mContinueButton, mExitButton, mYesButton,      mNoButton,           mSettingsButton,
        mOptions,         mBlockerA,       mBlockerB,   mBlockerC,
    };
    // Each call puts its widget in front of those before it, so the last entry of the list ends up
    // on top. Widgets that are missing or have no parent are passed over.
    for (const std::shared_ptr<Widget>& widget : order) {
        if (widget && widget->GetParent())
            widget->GetParent()->BringToFront(widget.get());
    }
    ApplyTooltip(*mNoteButton, std::string());
    // These replace the handlers ApplyTooltip has just set, so they must come after it. The
    // journal needs its own pair because hovering also opens and closes the book.
    mNoteButton->SetOnMouseEnter([this] { OnJournalEnter(); });
    mNoteButton->SetOnMouseLeave([this] { OnJournalLeave(); });
    ApplyTooltip(*mTrophiesButton, "COMMON_TROPHIES");
    ApplyTooltip(*mHintButton, std::string());
    ApplyTooltip(*mQuestionButton, "COMMON_QUESTION");
    ApplyTooltip(*mExitMinigameButton, std::string());
    // ApplyTooltip turns hits on for a hidden button, so this has to follow it. Otherwise the
    // invisible button would take the mouse before any minigame wants it.
    mExitMinigameButton->SetHitWhenHidden(false);
    ApplyTooltip(*mEndButton, std::string());
    mEndButton->SetHitWhenHidden(false);
    mEnableImageA("_root.MinigameEndButt.ButtonClip.FinishText", true);
    mEnableImageA("_root.MinigameEndButt.ButtonClip.SkipText", false);
    ApplyTooltip(*mMenuButton, "COMMON_MENU");

    for (const auto& [button, clipPath] : {std::make_pair(mContinueButton, "_root.continue"),
                                           std::make_pair(mExitButton, "_root.exit"),
                                           std::make_pair(mSettingsButton, "_root.settings")}) {
        if (const ClipPtr clip = mHudScene->GetClip(clipPath))
            clip->SetVisible(false);
        ApplyTooltip(*button, std::string());
        button->SetHitWhenHidden(false);
        // The menu's items take the mouse while it is shown, also over a close-up.
        button->mExclusiveAllowed = true;
    }
    // Drops the answer of an earlier question together with whatever its callback had captured.
    mYesButton->SetOnClick({});
    for (const ButtonPtr& answer : {mYesButton, mNoButton}) {
        answer->SetVisible(false);
        answer->SetHitWhenHidden(false);
        answer->SetHitMaskImage(nullptr);
        answer->mExclusiveAllowed = true;
    }
    if (mOptions)
        mOptions->SetVisible(false);
    for (const ButtonPtr& blocker : {mBlockerA, mBlockerB, mBlockerC}) {
        // The size is read again on each build, so reused blockers follow a change of the
        // application's size.
        blocker->SetBounds(0, 0, GetAppWidth(), GetAppHeight());
        blocker->SetVisible(false);
        blocker->SetHitWhenHidden(false);
    }
}

// Makes a button, puts it on the GUI layer and hands it to the clip at clipPath through a
// controller that shares its ownership. If the scene lacks that clip the button is still returned,
// only without a controller. An empty onClick leaves the button without a handler.
TMenuWidget::ButtonPtr TMenuWidget::MakeButton(const char* normal, const char* over, const char* pressed,
                                               const char* clipPath, boost::function<void()> onClick)
{
    ButtonPtr button = mOwner->CreateButtonEx(normal, over, pressed, 0);
    if (onClick)
        button->SetOnClick([onClick = std::move(onClick)] { onClick(); });
    button->SetGuiLayer(true);
    const auto controller = boost::make_shared<TWidgetControler>(ShareHudWidget(button));
    if (const ClipPtr clip = mHudScene->GetClip(clipPath))
        clip->SetContent(controller);
    return button;
}

// Does more than set a tooltip: it also hides the button, lets it take hits while hidden and
// clears its exclusive flag. Callers that want other values must set them afterwards. With an
// empty textId the hover only plays its sound and marks mTooltipShown.
void TMenuWidget::ApplyTooltip(ButtonEx& button, const std::string& textId)
{
    button.SetVisible(false);
    button.SetHitWhenHidden(true);
    button.mExclusiveAllowed = false;
    button.SetOnMouseEnter([this, textId] {
        if (!textId.empty()) {
            mTooltip->SetText(textId);
            mTooltip->Show(kHudTooltipSeconds);
        }
        PlayAppSound(kHudHoverSound);
        mTooltipShown = true;
    });
    button.SetOnMouseLeave([this] {
        mTooltip->Hide(true);
        mTooltipShown = false;
    });
}

// A button with no image names, used only to catch the mouse. It has no bounds yet; ResetWidgets
// stretches it over the application's area and turns its hits off until it is needed.
TMenuWidget::ButtonPtr TMenuWidget::MakeBlocker()
{
    ButtonPtr blocker = mOwner->CreateButtonEx(std::string(), std::string(), std::string(), 0);
    blocker->SetVisible(false);
    blocker->SetHitMaskImage(nullptr);
    blocker->mExclusiveAllowed = true;
    return blocker;
}

void TMenuWidget::DropWidgets()
{
    const std::shared_ptr<Widget> made[] = {
        mTrophiesButton, mMenuButton,   mNoteButton,   mBlockerA,       mQuestionButton,
        mExitMinigameButton, mHintButton, mBlockerB, mBlockerC,      mEndButton,
        mContinueButton, mExitButton,   mSettingsButton, mYesButton,   mNoButton,
        mOptions,
    };
    for (const std::shared_ptr<Widget>& widget : made) {
        if (!widget)
            continue;
        mOwner->DropTrackedWidget(widget.get());
        // The widget leaves the screen here but stays owned by mRetired, so it is not destroyed
        // when MakeWidgets overwrites the member that held it.
        mRetired.push_back(widget);
    }
    // MakeWidgets does not create the options dialog, so the old pointer has to go. OnSettings
    // then sees none and makes a new one for the current manager.
    mOptions.reset();
}

// --- order and switches ---------------------------------------------------------------------

void TMenuWidget::BringButtonsToFront()
{
    const std::shared_ptr<Widget> order[] = {
        mNoteButton, mMenuButton,     mHintButton,  mQuestionButton, mExitMinigameButton, mTrophiesButton,
        mEndButton,  mBlockerA,       mBlockerB,    mContinueButton, mExitButton,         mSettingsButton,
        mYesButton,  mNoButton,       mOptions,     mBlockerC,
    };
    for (const std::shared_ptr<Widget>& widget : order) {
        if (widget && widget->GetParent())
            widget->GetParent()->BringToFront(widget.get());
    }
}

void TMenuWidget::DisableButtons(bool disable)
{
    if (!mNoteButton)
        return;
    // The flag passes through unchanged: for the callee too, true means switched off.
    SetMainButtonsEnabled(disable);
    if (mMenuButton)
        mMenuButton->SetHitWhenHidden(!disable);
}

// Takes true to switch the buttons off, in spite of its name. It changes only whether the hidden
// buttons take hits, and leaves the menu button alone, which DisableButtons handles itself.
void TMenuWidget::SetMainButtonsEnabled(bool disable)
{
    for (const ButtonPtr& button : {mNoteButton, mHintButton, mTrophiesButton, mQuestionButton}) {
        if (button)
            button->SetHitWhenHidden(!disable);
    }
}

// The trophies button stands for the whole group, since SetMainButtonsEnabled switches the four
// together. Before the widgets are made the answer is true.
bool TMenuWidget::AreButtonsDisabled() const
{
    return !mTrophiesButton || !mTrophiesButton->GetHitWhenHidden();
}

// --- keys and the quit question -----------------------------------------------------------------

void TMenuWidget::KeyDown(int key)
{
    if (mClosing || key != kEscapeKey)
        return;
    HideOptions();
    ShowYesNo(false, {});
    ShowMenu(!mMenuShown);
}

bool TMenuWidget::ShowQuitQuestion(boost::function<void()> onYes)
{
    if (!mHudScene || !mHudScene->GetClip("_root.YESNO"))
        return false;
    HideOptions();
    // The question borrows the menu's pause and busy count, so the menu is opened first and its
    // items are hidden right after. ShowMenu may refuse, when the menu is not allowed or the HUD
    // is closing; mMenuShown then stays false and the caller learns that nothing was asked.
    ShowMenu(true);
    if (!mMenuShown)
        return false;
    HideMenuItems();
    // A yes that does not end the game (its save failed, and the screen says why) closes the
    // question and the menu, as no does.
    ShowYesNo(true, [this, onYes = std::move(onYes)] {
        if (onYes)
            onYes();
        if (!mOwner->IsQuitting())
            OnNo();
    });
    return true;
}

// --- the in-game menu ---------------------------------------------------------------------------

void TMenuWidget::PlayClick()
{
    mOwner->PlaySoundNamed(kHudClickSound, 0, 1.0, false, -1.0f, false);
}

void TMenuWidget::PlayAppSound(const std::string& id)
{
    IGameApp* app = GetGameApp();
    const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
    // Without a resource manager the id becomes -1, and a negative id plays nothing.
    const int sound = resources ? resources->GetSoundId(id) : -1;
    if (app != nullptr && sound >= 0)
        app->PlaySample(sound, 0, 1.0f, false);
}

void TMenuWidget::OnMenuButton()
{
    PlayClick();
    ShowMenu(true);
}

// Opens or closes the menu. Only opening can be refused, so a menu already up can still be closed
// while mClosing is set. Opening also returns the held item and hides the trophy clip, which
// closing brings back if its pop-up is still running.
void TMenuWidget::ShowMenu(bool show)
{
    if (!mHudScene || !mContinueButton || (show && mClosing))
        return;
    const ClipPtr trophy = mHudScene->GetClip("_root.Trophy");
    if (show) {
        if (!mMenuAllowed)
            return;
        mOwner->ReturnHeldItem();
        mOwner->BuildOverlays(false);
        if (trophy)
            trophy->SetVisible(false);
    } else if (trophy) {
        trophy->SetVisible(mTrophyShown);
    }
    for (const ButtonPtr& item : {mContinueButton, mExitButton, mSettingsButton, mBlockerA})
        item->SetHitWhenHidden(show);
    for (const char* clip : kHudMenuClips)
        mEnableImageA(clip, show);
    // Everything above runs even when the state does not change, which restores the items after
    // HideMenuItems or turns off the blocker it left on. The pause and the busy count below change
    // only on a real switch: two calls with true push once, and one call with false pops that
    // once.
    if (mMenuShown == show)
        return;
    mMenuShown = show;
    if (show) {
        PushBusy();
        mOwner->SetPaused(true);
        SpinWheels(3, 1.0f);
    } else {
        mOwner->SetPaused(false);
        PopBusy();
    }
}

void TMenuWidget::HideMenuItems()
{
    for (const ButtonPtr& item : {mContinueButton, mExitButton, mSettingsButton})
        item->SetHitWhenHidden(false);
    // The blocker keeps taking hits while the items are gone, so the HUD below cannot be clicked
    // behind the options or a question. mMenuShown is not touched, so pause and busy count stay
    // until ShowMenu(false).
    mBlockerA->SetHitWhenHidden(true);
    for (const char* clip : kHudMenuClips)
        mEnableImageA(clip, false);
}

void TMenuWidget::OnContinue()
{
    ShowMenu(false);
}

void TMenuWidget::MakeOptions()
{
    mOptions = std::make_shared<SettingsDialog>();
    mOptions->SetCloseCallback([this] { OnOptionsClosed(); });
    // The manager gets a bare pointer and mOptions remains the owner. DropWidgets therefore
    // untracks the dialog before letting go of it.
    if (WidgetManager* manager = mOwner->GetManager())
        mOwner->AddWidgetTracked(mOptions.get(), manager);
    mOptions->SetVisible(false);
}

void TMenuWidget::OnSettings()
{
    PlayClick();
    if (!mMenuShown)
        return;
    if (!mOptions)
        MakeOptions();
    HideMenuItems();
    if (WidgetContainer* container = mOptions->GetParent())
        container->BringToFront(mOptions.get());
    mOptions->SetVisible(true);
}

// Closing the options ends the whole menu and resumes the game; the item list is not shown again.
void TMenuWidget::OnOptionsClosed()
{
    ShowMenu(false);
}

void TMenuWidget::HideOptions()
{
    if (mOptions)
        mOptions->SetVisible(false);
}

void TMenuWidget::OnExit()
{
    PlayClick();
    if (!mMenuShown)
        return;
    HideMenuItems();
    ShowYesNo(true, [this] { Leave(); });
}

// Shows or hides the question with both of its answers. In a scene without the YESNO clip it does
// nothing, so onYes is then never called.
void TMenuWidget::ShowYesNo(bool show, boost::function<void()> onYes)
{
    const ClipPtr question = mHudScene ? mHudScene->GetClip("_root.YESNO") : ClipPtr();
    if (!question)
        return;
    question->SetVisible(show);
    // The answer is set only with a question: hiding may run inside the yes button's click.
    if (show)
        mYesButton->SetOnClick([onYes = std::move(onYes)] {
            if (onYes)
                onYes();
        });
    for (const ButtonPtr& button : {mYesButton, mNoButton}) {
        button->SetVisible(show);
        button->SetHitWhenHidden(show);
    }
    if (!show)
        return;
    // The answers go in front because blocker A still takes hits at this point and would otherwise
    // catch the clicks meant for them.
    for (const ButtonPtr& button : {mYesButton, mNoButton}) {
        if (WidgetContainer* container = button->GetParent())
            container->BringToFront(button.get());
    }
}

void TMenuWidget::Leave()
{
    // The question goes too, so that a second click cannot answer it again.
    ShowYesNo(false, {});
    ShowMenu(false);
    // ShowMenu(false) has just given back the menu's busy count, and this takes one again for the
    // time of leaving. With nothing else busy the count goes 1, 0, 1, and returns to 0 only if the
    // save failed. As mMenuShown is true, a ShowMenu(true) in between does not push a second one.
    mMenuShown = true;
    PushBusy();
    mOwner->ButtonDepress(kLeaveButtonId, 0);
    // The save failed and the screen says why: the player stays, with the menu closed.
    if (!mOwner->GetSaveFailure().empty()) {
        mMenuShown = false;
        PopBusy();
    }
}

void TMenuWidget::OnNo()
{
    ShowYesNo(false, {});
    ShowMenu(false);
    // ShowMenu(false) returns before its own unpause if the menu was not marked as shown, so the
    // pause is lifted here in either case.
    mOwner->SetPaused(false);
}

// --- the journal button -------------------------------------------------------------------------

void TMenuWidget::AddHudCommand(boost::function<void()> callback, float delay)
{
    mOwner->AddCommand(std::move(callback), 0.0f, delay)->SetPersistent(false);
}

bool TMenuWidget::IsTooltipVisible() const
{
    return mTooltip && mTooltip->IsVisible();
}

void TMenuWidget::OnJournalEnter()
{
    if (mJournalFrozen)
        return;
    mTooltip->SetText("COMMON_NOTE");
    mTooltip->Show(kHudTooltipSeconds);
    PlayAppSound(kHudHoverSound);
    mTooltipShown = true;
    // Set before the animation is asked for, because OpenJournalAnimation may refuse while another
    // one runs. OnJournalClosed reads this flag later and opens the book then.
    mJournalHovered = true;
    OpenJournalAnimation();
}

void TMenuWidget::OnJournalLeave()
{
    if (mJournalFrozen)
        return;
    mTooltip->Hide(true);
    mJournalHovered = false;
    mTooltipShown = false;
    CloseJournalAnimation();
}

void TMenuWidget::OpenJournalAnimation()
{
    // The hover can change at any moment, but an animation is never cut short. If the mouse enters
    // at 0 s and leaves at 0.5 s, the close is refused; at 1.2 s OnJournalOpened sees no hover and
    // starts it, and the book is closed at 1.9 s.
    if (mJournalFrozen || mJournalAnimating || mJournalOpen || mJournalBusy || !mHudScene)
        return;
    mJournalOpen = true;
    mJournalAnimating = true;
    mNoteButton->SetVisible(false);
    mOwner->PlaySoundNamed(kHudJournalSound, 0, 1.0, false, -1.0f, false);
    mEnableImageA("_root.Note", false);
    mEnableImageA("_root.NoteFader", false);
    mEnableImageA("_root.NoteClosed", false);
    mEnableImageA("_root.NoteOpen", true);
    if (const auto opening = mHudScene->GetContentAs<TImageExRenderable>("_root.NoteOpen")) {
        opening->Rewind();
        opening->Play();
    }
    AddHudCommand([this] { OnJournalOpened(); }, kHudJournalOpenTime);
}

void TMenuWidget::OnJournalOpened()
{
    // Cleared before the close is tried, since CloseJournalAnimation returns at once while it is
    // set.
    mJournalAnimating = false;
    if (!mJournalHovered)
        CloseJournalAnimation();
}

void TMenuWidget::CloseJournalAnimation()
{
    if (mJournalFrozen || mJournalAnimating || !mJournalOpen || mJournalBusy || !mHudScene)
        return;
    mJournalOpen = false;
    mJournalAnimating = true;
    mOwner->PlaySoundNamed(kHudJournalSound, 0, 1.0, false, -1.0f, false);
    mEnableImageA("_root.NoteOpen", false);
    mEnableImageA("_root.NoteClosed", true);
    if (const auto closing = mHudScene->GetContentAs<TImageExRenderable>("_root.NoteClosed")) {
        closing->Rewind();
        closing->Play();
    }
    AddHudCommand([this] { OnJournalClosed(); }, kHudJournalCloseTime);
}

void TMenuWidget::OnJournalClosed()
{
    mJournalOpen = false;
    mJournalAnimating = false;
    mEnableImageA("_root.Note", true);
    // At rest exactly one of two pictures stands here: the glow of NoteFader if a new note waits,
    // otherwise the opening clip. That clip is rewound and paused below, so it rests on its start
    // until the next hover plays it.
    mEnableImageA("_root.NoteOpen", !mNewNoteShown);
    mEnableImageA("_root.NoteFader", mNewNoteShown);
    mEnableImageA("_root.NoteClosed", false);
    if (mHudScene) {
        if (const auto opening = mHudScene->GetContentAs<TImageExRenderable>("_root.NoteOpen")) {
            opening->Rewind();
            opening->Pause();
        }
    }
    // The mouse may have come back during the closing, when the request to open was refused, so it
    // is made good here.
    if (mJournalHovered)
        OpenJournalAnimation();
}

void TMenuWidget::OnJournalClick()
{
    // The journal covers the button at once: its tooltip goes with it, not 2 s after the return.
    mTooltip->HideNow();
    mTooltipShown = false;
    // While this is set neither animation can start. An opening already under way still finishes,
    // but its wish to close is refused, and the leave queued below closes the book after the
    // freeze.
    mJournalBusy = true;
    AddHudCommand([this] { mJournalBusy = false; }, kHudJournalClickFreeze);
    AddHudCommand([this] { OnJournalLeave(); }, kHudJournalLeaveAfterClick);
    PushBusy();
    PlayClick();
    mOwner->ReturnHeldItem();
    mNewNoteShown = false;
    // The journal gives the busy count back when it leaves, unless this HUD went first.
    const boost::weak_ptr<TMenuIntereface> hud = mOwner->GetHud();
    auto journal = std::make_shared<NotebookScreen>();
    journal->SetOnCloseCallback([hud] {
        if (const boost::shared_ptr<TMenuIntereface> alive = hud.lock())
            alive->PopBusy();
    });
    PushAfterFade(std::move(journal));
    mOwner->StopAllSounds(true);
}

// Hands the screen to the application after the owner's fade time. The command's callback owns the
// screen until then, and the application is looked up only when it runs; without one the screen is
// not pushed.
void TMenuWidget::PushAfterFade(std::shared_ptr<Widget> screen)
{
    const boost::shared_ptr<TCommand> push = mOwner->AddDelayedCall(
        [screen = std::move(screen)] {
            if (IGameApp* app = GetGameApp())
                app->PushScreen(screen, false);
        },
        mOwner->GetFadeTime());
    push->SetPersistent(false);
}

// --- the other buttons ----------------------------------------------------------------------

void TMenuWidget::OnTrophiesClick()
{
    // The trophy tutorial points at this button: the click ends it, or its hold on the mouse and
    // its message would stay under the room and take the room's clicks and then the next one.
    if (mTrophyTutorialPending && mTrophyShown)
        OnTrophyTutorialClosed();
    mTrophyMinTime = 0.0f;
    // Gives back the pop-up's busy count before the room takes its own. If the tutorial has just
    // been ended above, mTrophyShown is already false and this returns without popping a second
    // time.
    ShowTrophy(false);
    PushBusy();
    PlayClick();
    mOwner->ReturnHeldItem();
    // The room gives the busy count back when it leaves, unless this HUD went first.
    const boost::weak_ptr<TMenuIntereface> hud = mOwner->GetHud();
    auto room = std::make_shared<TTrophyRoom>(GetGameApp());
    room->SetOnCloseCallback([hud] {
        if (const boost::shared_ptr<TMenuIntereface> alive = hud.lock())
            alive->PopBusy();
    });
    PushAfterFade(std::move(room));
    mOwner->StopAllSounds(true);
}

} // namespace Brio
