/*
 * A two-state box that flips on a mouse press and reports the new state to its listener by id.
 * Both ways of changing it, a press or SetChecked, store the state before the listener is told and
 * then mark the widget dirty; Draw picks images or a plain drawn box by what is set.
 */
#include "framework/widgets/Checkbox.h"

#include "framework/graphics/Graphics.h"

namespace Brio {

Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener)
    : mListener(listener), mId(id), mUncheckedImage(uncheckedImage), mCheckedImage(checkedImage)
{
    mWantsHandCursor = true;
}

void Checkbox::SetChecked(bool checked, bool tellListener)
{
    mChecked = checked;
    if (tellListener && mListener)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirty();
}

bool Checkbox::IsChecked()
{
    return mChecked;
}

void Checkbox::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    // Every mouse button flips it, since none is tested for.
    mChecked = !mChecked;
    if (mListener)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirty();
}

void Checkbox::Draw(Graphics& g)
{
    Graphics& d = DrawTarget(g);
    Widget::Draw(d);
    if (mUncheckedImage && mCheckedImage && mUncheckedRect.mWidth == 0) {
        d.DrawImage(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
    } else if (mUncheckedImage && mUncheckedRect.mWidth != 0) {
        // One image can hold both states: each rectangle then cuts its part out of the unchecked
        // image, and the checked image is not used.
        const Rect& r = mChecked ? mCheckedRect : mUncheckedRect;
        d.DrawImage(mUncheckedImage, 0, 0,
                    FRect(static_cast<float>(r.mX), static_cast<float>(r.mY), static_cast<float>(r.mWidth),
                          static_cast<float>(r.mHeight)));
    } else if (!mUncheckedImage && !mCheckedImage) {
        const float w = static_cast<float>(mWidth);
        const float h = static_cast<float>(mHeight);
        d.SetColor(mOutlineColor);
        d.FillRect(0, 0, w, h);
        d.SetColor(mBkgColor);
        // Inset by one pixel, so that the outline colour remains as a border.
        d.FillRect(1, 1, w - 2, h - 2);
        if (mChecked) {
            d.SetColor(mCheckColor);
            d.DrawLine(1, 1, mWidth - 2, mHeight - 2);
            d.DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
}

} // namespace Brio
