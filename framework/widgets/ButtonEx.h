#pragma once
// Buttons with a tooltip, and the tooltip they show.

#include "framework/widgets/ButtonWidget.h"

#include <functional>
#include <memory>
#include <string>

namespace Brio {

// A game screen's tooltip, as a button shows and hides it.
class IHint {
public:
    virtual ~IHint() = default;
    // The text is a localized string id (the id itself when not found).
    virtual void SetText(const std::string& text) = 0;
    virtual void Show(float seconds) = 0;
    virtual void Hide(bool fade) = 0;
};

// The game screen a button belongs to, as far as the button needs it.
class IGameScreen {
public:
    virtual ~IGameScreen() = default;
    // Never empty while the screen lives.
    virtual std::shared_ptr<IHint> GetTooltipHint() = 0;
};

// A button with plain callbacks (click, enter, leave, left and right press), a cursor shown
// while the mouse is over it and a tooltip shown through its game screen's hint.
class ButtonEx : public ButtonWidget {
public:
    using Callback = std::function<void()>;

    ButtonEx(int id, ButtonListener* listener);
    ~ButtonEx() override;

    using ButtonWidget::MouseDown;
    using ButtonWidget::MouseUp;

    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    // The click callback runs on every left release the button receives, wherever the mouse is.
    void MouseUp(int x, int y, int button, int clickCount) override;

    void SetOnClick(Callback callback) { mOnClick = std::move(callback); }
    void SetOnMouseEnter(Callback callback) { mOnMouseEnter = std::move(callback); }
    void SetOnMouseLeave(Callback callback) { mOnMouseLeave = std::move(callback); }
    void SetOnRightMouseDown(Callback callback) { mOnRightPress = std::move(callback); }
    // A negative index: none. With custom cursors on, the hand cursor no longer shows over it.
    void SetOverCursor(int cursor);
    int GetOverCursor() const { return mOverCursor; }
    void SetGame(IGameScreen* game) { mGame = game; }
    void SetHintText(const std::string& text) { mHintText = text; }

    Callback mOnLeftPress;
    Callback mOnRightPress;
    Callback mOnClick;
    Callback mOnMouseEnter;
    Callback mOnMouseLeave;

private:
    int mOverCursor = -1;
    int mSavedCursor = -1;
    IGameScreen* mGame = nullptr;
    std::string mHintText;
    std::weak_ptr<IHint> mShownHint;  // the hint this button filled
};

} // namespace Brio
