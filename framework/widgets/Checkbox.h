#pragma once

// Checkbox, a two-state box, and the listener told when it changes.

#include "framework/widgets/Widget.h"

namespace Brio {

// Told of a box's new state, by the box's id.
class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    virtual void CheckboxChecked(int id, bool checked) { (void)id; (void)checked; }
};

// A two-state box toggled by any mouse button.
class Checkbox : public Widget {
public:
    Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener);

    using Widget::MouseDown;

    void MouseDown(int x, int y, int button, int clickCount) override;
    void Draw(Graphics& g) override;

    virtual void SetChecked(bool checked, bool tellListener);
    virtual bool IsChecked();

    CheckboxListener* mListener;
    int mId;
    bool mChecked = false;
    Image* mUncheckedImage;
    Image* mCheckedImage;
    // With a width on the unchecked rectangle both states come from the unchecked image.
    Rect mUncheckedRect;
    Rect mCheckedRect;
    Color mOutlineColor = Color::White;
    Color mBkgColor = Color(80, 80, 80);
    Color mCheckColor = Color(255, 255, 0);
};

} // namespace Brio
