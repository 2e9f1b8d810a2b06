/*
 * Adds plain callbacks, a hover cursor and a tooltip on top of the base button. Each mouse handler
 * runs its callback first and then the base handler, so a callback fires before the button's
 * listener hears of the same event. Entering saves what leaving needs: the cursor to put back and
 * a weak reference to the hint that was filled.
 */
#include "framework/widgets/ButtonEx.h"

#include "framework/core/AppHooks.h"

namespace Brio {

namespace {

constexpr float kHintSeconds = 5.0f;

} // namespace

ButtonEx::ButtonEx(int id, ButtonListener* listener) : ButtonWidget(id, listener) {}

ButtonEx::~ButtonEx()
{
    mOnLeftPress = nullptr;
    mOnRightPress = nullptr;
    mOnClick = nullptr;
    mOnMouseEnter = nullptr;
    mOnMouseLeave = nullptr;
    mHintText.clear();
}

void ButtonEx::SetOverCursor(int cursor)
{
    if (cursor < 0) {
        mOverCursor = -1;
        return;
    }
    mOverCursor = cursor;
    if (gAppHooks && gAppHooks->CustomCursorsShown())
        mWantsHandCursor = false;
}

void ButtonEx::MouseEnter()
{
    if (mOnMouseEnter)
        mOnMouseEnter();
    ButtonWidget::MouseEnter();
    AppHooks* app = GetAppHooks();
    if (mOverCursor >= 0 && app) {
        // Read before the change, so that MouseLeave can put it back; -1 there means nothing was
        // saved.
        mSavedCursor = app->CurrentCursor();
        app->ChangeCursor(mOverCursor);
    }
    if (mGame && !mHintText.empty()) {
        if (const std::shared_ptr<IHint> hint = mGame->GetTooltipHint()) {
            hint->SetText(mHintText);
            hint->Show(kHintSeconds);
            mShownHint = hint;
        }
    }
}

void ButtonEx::MouseLeave()
{
    if (mOnMouseLeave)
        mOnMouseLeave();
    ButtonWidget::MouseLeave();
    if (mSavedCursor >= 0) {
        if (AppHooks* app = GetAppHooks())
            app->ChangeCursor(mSavedCursor);
        mSavedCursor = -1;
    }
    if (mGame) {
        const std::shared_ptr<IHint> shown = mShownHint.lock();
        // Hides the hint only while it is still alive and still the one the screen hands out; a
        // hint the screen has replaced is left alone.
        if (shown && mGame->GetTooltipHint() == shown) {
            shown->Hide(false);
            mShownHint.reset();
        }
    }
}

void ButtonEx::MouseDown(int x, int y, int button, int clickCount)
{
    if (button == 0 && mOnLeftPress)
        mOnLeftPress();
    if (button == 1 && mOnRightPress)
        mOnRightPress();
    ButtonWidget::MouseDown(x, y, button, clickCount);
}

void ButtonEx::MouseUp(int x, int y, int button, int clickCount)
{
    if (button == 0 && mOnClick)
        mOnClick();
    ButtonWidget::MouseUp(x, y, button, clickCount);
}

} // namespace Brio
