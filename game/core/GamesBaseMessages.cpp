// Messages, tutorials and the overlay layer of the game screen.
#include "game/core/GamesBase.h"

#include "framework/app/BrioAppBase.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/input/ZoomManager.h"
#include "framework/scene/BaseObject.h"
#include "framework/widgets/WidgetManager.h"
#include "game/core/HintEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <boost/bind/bind.hpp>

namespace Brio {

namespace {

// Shows messages and tutorials, places them, and builds and draws the layer of hidden buttons
// above the scene. The ShowMessage forms end in ShowMessageText, which settles the place, sets the
// text, schedules the hiding and refreshes the buttons. Tutorials come in two kinds:
// ShowTutorialNote and its callers use the message hint, while ShowTutorialText and its callers
// use a hint of their own. Placement, wrap width and portrait are file-level and so shared by all
// GamesBase objects. Showing a text resets flags and callbacks, so wrappers set theirs after the
// inner call.
constexpr float kMessageSecondsDay = 86400.0f;

// The place in force is textX and y. The request pair waits for the next message, and the saved
// pair means something only while overridden is true.
struct MessagePlacement {
    float textX = 0.0f;
    float y = 50.0f;
    float panelX = 0.0f;
    float requestX = 0.0f;
    float requestY = 0.0f;
    bool requested = false;
    float savedX = 0.0f;
    float savedY = 0.0f;
    bool overridden = false;
};

MessagePlacement gMessagePlace;
float gMessageWrapWidth = 600.0f;
// Held as a plain pointer and not deleted here: the image must outlive its use in DrawOverlays, or
// be replaced through SetTutorialPortrait first.
Image* gTutorialPortrait = nullptr;

int TruncToInt(float value)
{
    // Drops the fraction towards zero: 10.9 gives 10 and -3.7 gives -3.
    return static_cast<int>(value);
}

std::shared_ptr<IZoomManager> MessageZoom()
{
    return System::GetZoomManager();
}

} // namespace

// --- messages -----------------------------------------------------------------------------

float GamesBase::ShowMessage(const std::string& textId, int seconds, float fade)
{
    // Asking again for the text on screen closes it and returns 0, so the call works as a toggle.
    // The test for an empty id keeps the inner call from coming back here endlessly.
    if (IsMessageVisible() && !textId.empty() && textId == mMessageHint->GetTextId())
        return ShowMessage(std::string(), seconds, fade);
    return ShowMessageText(textId, nullptr, seconds, fade);
}

float GamesBase::ShowMessageFilledIn(const std::string& textId, const std::wstring& fillIn, int seconds, float fade)
{
    // Goes past the toggle of ShowMessage, so the same id with another fill-in replaces the text
    // instead of closing it.
    return ShowMessageText(textId, &fillIn, seconds, fade);
}

float GamesBase::ShowMessageText(const std::string& textId, const std::wstring* fillIn, int seconds, float fade)
{
    MessagePlacement& place = gMessagePlace;
    // A requested place lasts for one message. With y 50 and a request for 350, 50 is saved and
    // 350 used; the next call without a request brings 50 back. If an override is in force and a
    // request is waiting, the place stays as it is and the request is dropped, so offsets do not
    // add up.
    if (place.overridden && !place.requested) {
        place.textX = place.savedX;
        place.y = place.savedY;
        place.overridden = false;
    } else if (!place.overridden && place.requested) {
        place.savedX = place.textX;
        place.savedY = place.y;
        place.textX = place.requestX;
        place.y = place.requestY;
        place.overridden = true;
    }
    // Cleared even when the id is empty, so a call that merely hides also uses up the request.
    place.requested = false;

    // A time of -1 stands for a day, in effect until the message is closed by other means.
    float shown = seconds == -1 ? kMessageSecondsDay : static_cast<float>(seconds);
    HideMessage();
    if (textId.empty())
        return 0.0f;
    // The HUD's help dialog up: nothing is shown, the message counts as shown for a second.
    const bool displayed = !(mHud && mHud->IsHelpShown());
    if (displayed) {
        mMessageClickClose = true;
        mMessageHint->SetWrapWidth(gMessageWrapWidth);
        if (fillIn != nullptr)
            mMessageHint->SetText(textId, *fillIn);
        else
            mMessageHint->SetText(textId);
        mMessageHint->Show(shown);
        mMessageHint->SetFadeTime(fade);
    } else {
        shown = 1.0f;
    }
    // Scheduled even when the help dialog kept the text from showing, so HideMessage still comes
    // after that one second.
    mMessageHideCommand = AddCommand(boost::bind(&GamesBase::HideMessage, this), 0.0f, shown);
    // The rectangle is measured from the text just set, and both ArmMessageButton and
    // BuildOverlays copy it, so it has to be computed between them.
    UpdateMessageRect();
    if (displayed)
        ArmMessageButton();
    BuildOverlays(false);
    return shown;
}

void GamesBase::ArmMessageButton()
{
    if (!mMessageButton)
        return;
    mMessageButton->SetBounds(TruncToInt(mMessageRect[0]), TruncToInt(mMessageRect[1]),
                              TruncToInt(mMessageRect[2]), TruncToInt(mMessageRect[3]));
    // The button is not drawn but takes clicks over the message's rectangle.
    mMessageButton->SetHitWhenHidden(true);
    mMessageButton->SetOnClick([this] { HideMessage(); });
}

void GamesBase::ReshowSavedMessage()
{
    // The saved state is moved out and the member reset, so a second call finds nothing to show.
    sSavedMessage saved = std::move(mSavedMessage);
    mSavedMessage = sSavedMessage();
    // Both the text and its loaded hide command are needed; without the command nothing here would
    // end the message.
    if (saved.textId.empty() || !saved.hideCommand)
        return;
    mMessageClickClose = true;
    mMessageHint->SetWrapWidth(gMessageWrapWidth);
    mMessageHint->SetText(saved.textId);
    mMessageHint->SetFadeTime(saved.fadeTime);
    // The saved end time includes a fade at either end, which is taken off again: an end of 5.4
    // with a fade of 0.2 gives Show 5 seconds. The fade time is therefore set before Show.
    mMessageHint->Show(static_cast<float>(saved.endTime - 2.0 * saved.fadeTime));
    // The time left as saved, whatever the float of the shown seconds rounded off.
    mMessageHint->SetElapsed(saved.elapsed + (mMessageHint->GetEndTime() - saved.endTime));
    // The loaded hide command is the one that ends it, as in the game that saved.
    mMessageHideCommand = std::move(saved.hideCommand);
    UpdateMessageRect();
    ArmMessageButton();
    BuildOverlays(false);
}

// An id of 40 characters gives 4.8, cut to 4 seconds; one of 10 gives 1.2 and is raised to 3.
float GamesBase::ShowMessageAutoTime(const std::string& textId, float fade)
{
    // Timed by the length of the id, not of its text (the tutorial form times by the text).
    const int seconds = std::clamp(static_cast<int>(static_cast<float>(textId.size()) * 0.12f), 3, 600);
    return ShowMessage(textId, seconds, fade);
}

float GamesBase::ShowMessageWithCallback(const std::string& textId, int seconds, float fade,
                                         boost::function<void()> callback)
{
    const float shown = ShowMessage(textId, seconds, fade);
    // Stored after the call, because ShowMessage begins by hiding the earlier message while that
    // message's callback is still in the member. Stored before, the new callback would be there
    // when the old message closes.
    mOnMessageClosed = std::move(callback);
    return shown;
}

float GamesBase::ShowMessageAutoTimeWithCallback(const std::string& textId, float fade,
                                                 boost::function<void()> callback)
{
    const float shown = ShowMessageAutoTime(textId, fade);
    mOnMessageClosed = std::move(callback);
    return shown;
}

bool GamesBase::IsMessageVisible() const
{
    return mMessageHint && mMessageHint->IsVisible();
}

bool GamesBase::IsTutorialVisible() const
{
    return mTutorialHint && mTutorialHint->IsVisible();
}

void GamesBase::SetMessagePosition(float textX, float y, float panelX)
{
    // Changes the place in force but not the saved pair, so during an override the next message
    // without a request goes back to the saved place.
    gMessagePlace.textX = textX;
    gMessagePlace.y = y;
    gMessagePlace.panelX = panelX;
}

void GamesBase::GetMessagePosition(float& textX, float& y)
{
    textX = gMessagePlace.textX;
    y = gMessagePlace.y;
}

void GamesBase::RequestMessagePosition(float x, float y)
{
    // Nothing moves yet: the next ShowMessageText reads the request, and a later request before it
    // replaces this one.
    gMessagePlace.requestX = x;
    gMessagePlace.requestY = y;
    gMessagePlace.requested = true;
}

void GamesBase::OverrideMessagePosition(float x, float y)
{
    MessagePlacement& place = gMessagePlace;
    // The original place is saved by the first override alone. Moved from y 50 to 400 and then to
    // 750, the message still returns to 50 afterwards.
    if (!place.overridden) {
        place.savedX = place.textX;
        place.savedY = place.y;
    }
    place.overridden = true;
    place.requested = false;
    place.textX = x;
    place.y = y;
}

void GamesBase::SetMessageWrapWidth(float width)
{
    // Applied when the next message sets its text; a message on screen keeps its wrapping.
    gMessageWrapWidth = width;
}

void GamesBase::SetTutorialPortrait(Image* image)
{
    gTutorialPortrait = image;
}

// --- tutorials ----------------------------------------------------------------------------

float GamesBase::ShowTutorialMessage(const std::string& textId, boost::function<void()> callback, bool blocking)
{
    if (const std::shared_ptr<IZoomManager> zoom = MessageZoom())
        zoom->AnimateZoomTo(0.0f, 0.5f);
    return ShowTutorialNote(textId, std::move(callback), blocking);
}

float GamesBase::ShowTutorialNote(const std::string& textId, boost::function<void()> callback, bool blocking)
{
    // The note lasts a day, so in practice a click or another call ends it, not the clock.
    const float shown = ShowMessageWithCallback(textId, static_cast<int>(kMessageSecondsDay), 0.2f, std::move(callback));
    // Has to follow the call above, since ShowMessageText sets this flag to true.
    mMessageClickClose = false;
    if (mHud)
        mHud->DisableButtons(true);
    // A blocking note is closed by a click on the full-screen button. Otherwise the message's own
    // button is switched off, so clicks on the text do not close it.
    if (blocking && mMessageBlockButton) {
        BlockUntilMessageClick();
    } else if (mMessageButton) {
        mMessageButton->SetHitWhenHidden(false);
    }
    return shown;
}

void GamesBase::BlockUntilMessageClick()
{
    // The caller has checked that the button exists.
    mMessageBlockButton->SetHitWhenHidden(true);
    mMessageBlockButton->SetOnClick([this] { CloseMessage(); });
    // Rebuilds the stacking, which puts this button above the message's own button.
    BuildOverlays(false);
}

float GamesBase::ShowTutorialMessageAt(const std::string& textId, float x, float y,
                                       boost::function<void()> callback, bool blocking, bool showFrame)
{
    const std::shared_ptr<IZoomManager> zoom = MessageZoom();
    // Mapped with the view as it is now; PointAt changes the zoom only after the message has been
    // placed and shown.
    const BrioVector2 p = zoom ? zoom->GameToGui(x, y) : BrioVector2(x, y);
    if (p.y < 250.0f && p.x > 200.0f && p.x < 800.0f)
        RequestMessagePosition(gMessagePlace.textX, gMessagePlace.y + 300.0f);
    const float shown = ShowTutorialNote(textId, std::move(callback), blocking);
    // PointAt brings its own zoom animation, so zooming out is left to the case without a hint
    // box.
    if (mHintBox1)
        PointAt(*mHintBox1, x, y, showFrame);
    else if (zoom)
        zoom->AnimateZoomTo(0.0f, 0.5f);
    return shown;
}

float GamesBase::ShowTutorialText(const std::string& textId, int seconds, float fade,
                                  boost::function<void()> callback, bool /*unused*/)
{
    // These defaults undo what ShowTutorialPanel left from an earlier tutorial; that method sets
    // its own values after calling this one.
    mTutorialShowPortrait = true;
    mTutorialDarken = true;
    mTutorialPosX = mTutorialDefaultPosX;
    mTutorialPosY = mTutorialDefaultPosY;
    // An empty id hides the tutorial through a queued command and returns 0; the callback is not
    // kept.
    if (textId.empty()) {
        GetCommandManager().AddCommand(boost::bind(&GamesBase::ShowTutorialNow, this, false, 0), 0.0f, 0.0f);
        return 0.0f;
    }
    if (mTutorialBlockButton) {
        mTutorialBlockButton->SetHitWhenHidden(true);
        mTutorialBlockButton->SetOnClick([this] { HideTutorial(); });
    }
    if (gApp && gApp->GetWidgetManager())
        gApp->GetWidgetManager()->StopWatchingPress(this);
    mTutorialHint->SetWrapWidth(400.0f);
    mTutorialHint->SetText(textId);
    // While a notice is up, showing is left to a command, though the text, fade and callback are
    // set in this call either way.
    if (IsNoticeShown())
        GetCommandManager().AddCommand(boost::bind(&GamesBase::ShowTutorialNow, this, true, seconds), 0.0f, 0.0f);
    else
        ShowTutorialNow(true, seconds);
    mTutorialHint->SetFadeTime(fade);
    mOnTutorialClosed = std::move(callback);
    // ShowTutorialAutoTimeAt turns this on again after the call, so a spot from an earlier
    // tutorial does not carry over.
    mSpotAfterTutorial = false;
    BuildOverlays(false);
    if (mHud)
        mHud->DisableButtons(true);
    return static_cast<float>(seconds);
}

void GamesBase::ShowTutorialNow(bool show, int seconds)
{
    if (!show) {
        mTutorialHint->HideNow();
        return;
    }
    // The hint gets 15 seconds more than the hide command, so HideTutorial ends it rather than the
    // hint's own clock: for 10 seconds the hint gets 25 and the command 10.
    mTutorialHint->Show(static_cast<float>(seconds) + 15.0f);
    // The hide command of an earlier tutorial would end this one early.
    if (mTutorialHideCommand)
        CancelCommand(mTutorialHideCommand);
    mTutorialHideCommand =
        AddCommand(boost::bind(&GamesBase::HideTutorial, this), 0.0f, static_cast<float>(seconds));
    // No save keeps the tutorial's text: a hide command restored from one would end whichever
    // tutorial showed when it came due, and nothing would ever cancel it.
    mTutorialHideCommand->SetPersistent(false);
}

void GamesBase::ShowTutorialPanel(const std::string& textId, boost::function<void()> callback, bool allowSkipping,
                                  bool blocking)
{
    if (const std::shared_ptr<IZoomManager> zoom = MessageZoom())
        zoom->AnimateZoomTo(0.0f, 0.5f);
    // Ends a tutorial still showing before ShowTutorialText puts a new text and callback in the
    // same members.
    HideTutorial();
    ShowTutorialText(textId, 3600, 0.2f, std::move(callback));
    if (mHud)
        mHud->DisableButtons(true);
    // Set after ShowTutorialText, which turns the first two on: a panel has neither portrait nor
    // darkened background.
    mTutorialShowPortrait = false;
    mTutorialDarken = false;
    mTutorialKeep = false;
    // allowSkipping counts only for a blocking panel. A panel that does not block switches off the
    // full-screen button that ShowTutorialText has just switched on.
    if (blocking)
        mTutorialKeep = !allowSkipping;
    else if (mTutorialBlockButton)
        mTutorialBlockButton->SetHitWhenHidden(false);
}

float GamesBase::ShowTutorialAutoTime(const std::string& textId, float fade)
{
    const std::wstring text = GetLocalizedString(textId);
    // Timed by the translated text, so languages can differ: 100 characters give 12 seconds, and a
    // very short text at least 1.
    const int seconds = std::clamp(static_cast<int>(static_cast<float>(text.size()) * 0.12f), 1, 86400);
    return ShowTutorialText(textId, seconds, fade, boost::function<void()>());
}

float GamesBase::ShowTutorialAutoTimeAt(float x, float y, const std::string& textId, float fade)
{
    const float shown = ShowTutorialAutoTime(textId, fade);
    // Set after the call, because ShowTutorialText clears the flag. The point is only stored here.
    mSpotAfterTutorial = true;
    mSpotAfterTutorialX = x;
    mSpotAfterTutorialY = y;
    return shown;
}

float GamesBase::ShowTutorialAutoTimeWithCallback(const std::string& textId, float fade,
                                                  boost::function<void()> callback)
{
    const float shown = ShowTutorialAutoTime(textId, fade);
    // ShowTutorialAutoTime passes an empty callback, which would replace this one if it were
    // stored earlier.
    mOnTutorialClosed = std::move(callback);
    return shown;
}

// --- the overlay layer --------------------------------------------------------------------

void GamesBase::UpdateMessageRect()
{
    const int width = GetAppWidth();
    const int lineBox = TruncToInt(mMessageHint->GetBoxHeight() + mMessageHint->GetLineHeight());
    // The product comes before the division because these are integers: 1280 * 800 / 1024 is 1000,
    // while 800 / 1024 alone would be 0. A longer text widens the box to its width plus 20.
    const int c = std::max(width * 800 / 1024, TruncToInt(mMessageHint->GetTextWidth()) + 20);
    const MessagePlacement& place = gMessagePlace;
    // With a panel image the rectangle takes the image's size, centred across and measured up from
    // the bottom edge, then shifted by panelX and y.
    if (Image* panel = GamesBase::GetMessagePanelImage()) {
        mMessageRect[0] = static_cast<float>(width / 2 - panel->GetWidth() / 2) + place.panelX;
        mMessageRect[1] = static_cast<float>(GetAppHeight() - lineBox - panel->GetHeight() / 2) + place.y;
        mMessageRect[2] = panel->GetWidthF();
        mMessageRect[3] = panel->GetHeightF();
        return;
    }
    mMessageRect[0] = static_cast<float>(width / 2 - c / 2);
    // The sign of y is ignored, as in DrawOverlays, so -50 and 50 give the same height.
    mMessageRect[1] = std::fabs(place.y);
    mMessageRect[2] = static_cast<float>(c);
    mMessageRect[3] = mMessageHint->GetBoxHeight() + mMessageHint->GetLineHeight();
}

void GamesBase::BuildOverlayButton(std::shared_ptr<ButtonEx>& button, bool recreate, bool messageButton)
{
    if (!button || recreate) {
        // This second reference keeps the old button alive while it is dropped, so its click and
        // hit state can still be read below.
        const std::shared_ptr<ButtonEx> old = button;
        DropTrackedButton(button);
        button = CreateButtonEx(std::string(), std::string(), std::string(), 0);
        // The new button goes on with what the old one did: a text shown while the screen was
        // setting up its scene keeps the click that closes it.
        if (old) {
            button->SetHitWhenHidden(old->GetHitWhenHidden());
            button->mOnClick = old->mOnClick;
        }
    }
    // Only the message button sits on the GUI layer and covers just the message; the others cover
    // the whole screen.
    if (messageButton) {
        button->SetGuiLayer(true);
        button->SetBounds(TruncToInt(mMessageRect[0]), TruncToInt(mMessageRect[1]), TruncToInt(mMessageRect[2]),
                          TruncToInt(mMessageRect[3]));
    } else {
        button->SetBounds(0, 0, GetAppWidth(), GetAppHeight());
    }
    button->SetVisible(false);
    button->mExclusiveAllowed = true;
    // Each button goes in front of its siblings, so the order of calls in BuildOverlays decides
    // which one gets a click first.
    if (WidgetContainer* parent = button->GetParent())
        parent->BringToFront(button.get());
}

void GamesBase::BuildOverlays(bool recreate)
{
    // Later means further in front: the tutorial's button lies above the other four, and the
    // screens and HUD buttons raised below come after it.
    BuildOverlayButton(mTraceBlockButton, recreate, false);
    BuildOverlayButton(mMessageButton, recreate, true);
    BuildOverlayButton(mMessageBlockButton, recreate, false);
    BuildOverlayButton(mSpotBlockButton, recreate, false);
    BuildOverlayButton(mTutorialBlockButton, recreate, false);
    mSpotBlockButton->SetOnClick([this] { HideOverlays(); });
    // Made once and then kept. If there is no app, or it returns no screen, the next call tries
    // again.
    if (!mMajorHintScreen) {
        if (IGameApp* app = GetGameApp()) {
            if (std::shared_ptr<IOverlayScreen> screen = app->CreateFadingSceneScreen(*this))
                mMajorHintScreen = AddScreen("MajorHint", std::move(screen));
        }
    }
    if (mMajorHintScreen)
        mMajorHintScreen->BringWidgetsToFront();
    if (mScreens)
        mScreens->BringAllToFront();
    if (mHud)
        mHud->BringButtonsToFront();
}

void GamesBase::DrawOverlays(Graphics& g)
{
    SetHoveredObject(nullptr);
    const int width = GetAppWidth();
    const int height = GetAppHeight();
    // Hints and panels are drawn through this one, while the screens and the HUD at the end get g
    // itself.
    Graphics& gui = GetGuiGraphics(g);
    if (mTooltipHint && Hint::GetFont() != nullptr) {
        const std::shared_ptr<IZoomManager> zoom = MessageZoom();
        const BrioVector2 p = zoom ? zoom->GetCursorGamePos() : BrioVector2(0.0f, 0.0f);
        // The tooltip is lifted above the cursor by half its box plus the font's ascent.
        const int half = TruncToInt(mTooltipHint->GetBoxHeight() + mTooltipHint->GetLineHeight()) / 2;
        mTooltipHint->DrawAt(gui, p.x, p.y - static_cast<float>(half) - Hint::GetFont()->GetAscent());
    }
    mHighlighting->Draw(gui);

    // Tint and colour are changed several times below and put back before the screens and the HUD
    // draw.
    const bool tint = gui.GetTintImages();
    const Color color = gui.GetColor();
    if (mMessageHint->IsVisible()) {
        // Measured again on each draw, because OverrideMessagePosition can move a message while it
        // is visible.
        UpdateMessageRect();
        const int alpha = mMessageHint->GetAlpha();
        if (Image* panel = GamesBase::GetMessagePanelImage()) {
            gui.SetColor(Color(255, 255, 255, alpha));
            // The panel is tinted only while it is partly transparent; at alpha 255 it is drawn as
            // it is.
            gui.SetTintImages(alpha < 255);
            gui.DrawImage(panel, mMessageRect[0], mMessageRect[1]);
        }
        // Centres the text and then shifts it by textX: on a width of 1024, a text 300 wide with
        // textX 0 starts at 362. Cutting to a whole pixel keeps the start off fractions.
        const float x = static_cast<float>(TruncToInt(std::floor(static_cast<float>(width) / 2.0f)
                                                    - mMessageHint->GetTextWidth() / 2.0f
                                                    + gMessagePlace.textX));
        const int half = TruncToInt(mMessageHint->GetBoxHeight() + mMessageHint->GetLineHeight()) / 2;
        mMessageHint->DrawAt(gui, x, std::fabs(gMessagePlace.y) + static_cast<float>(half));
    }
    if (mHintBox1)
        mHintBox1->Draw(gui);
    if (mHintBox2)
        mHintBox2->Draw(gui);
    if (mTutorialHint->IsVisible()) {
        const int alpha = std::clamp(mTutorialHint->GetAlpha(), 0, 255);
        gui.SetTintImages(true);
        if (mTutorialDarken) {
            // The darkening follows the hint's fade at 65 percent of its alpha: 255 gives 165.
            gui.SetColor(Color(0, 0, 0, TruncToInt(static_cast<float>(alpha) * 0.65f)));
            gui.FillRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
        }
        gui.SetColor(Color(255, 255, 255, alpha));
        if (mTutorialShowPortrait && gTutorialPortrait != nullptr)
            gui.DrawImage(gTutorialPortrait, 100.0f,
                          static_cast<float>(height - gTutorialPortrait->GetHeight() - 55));
        // mTutorialPosX is the middle of the text, not its left edge.
        mTutorialHint->DrawAt(gui, static_cast<float>(mTutorialPosX) - mTutorialHint->GetTextWidth() / 2.0f,
                              static_cast<float>(mTutorialPosY));
    }
    gui.SetTintImages(tint);
    gui.SetColor(color);

    if (mScreens)
        mScreens->Draw(g);
    if (mHud)
        mHud->DrawOverlay(g);
}

} // namespace Brio
