/*
 * Draws a push button, tests points against it and passes mouse events to its listener. The base
 * widget's over and down flags drive the look: the mouse handlers and Update move the highlight
 * alpha and mark the widget dirty, and Draw then picks images or the flat box from the flags and
 * that alpha. A point is tested first against the hit rectangle and then, when in use, against an
 * alpha mask taken from an image and stretched to its drawn size.
 */
#include "framework/widgets/ButtonWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Renderer.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Brio {

// --- hit mask -----------------------------------------------------------------------------------

void ButtonHitMask::BuildFromImage(Image* image)
{
    // Emptied first, so every early return leaves a mask that HitTest rejects.
    mMask.reset();
    mRows = 0;
    mColumns = 0;
    if (!image || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    const int columns = image->mWidth;
    const int rows = image->mHeight;
    mMask = image->GetAlphaMask();
    // HitTest indexes the bytes by row and column without checking the vector's length, so a mask
    // of another size is dropped here.
    if (!mMask || mMask->size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {
        mMask.reset();
        return;
    }
    mColumns = columns;
    mRows = rows;
    mDrawnWidth = image->GetWidthF();
    mDrawnHeight = image->GetHeightF();
}

bool ButtonHitMask::HitTest(float x, float y, std::uint8_t threshold) const
{
    // Empty, or drawn at no size: nothing to sample and nothing to divide by.
    if (IsEmpty() || !(mDrawnWidth > 0.0f) || !(mDrawnHeight > 0.0f))
        return false;
    // Scales a drawn position to a mask cell: with 64 columns drawn 32 wide, x = 10 gives 10 / 32
    // x 64 = column 20.
    const float column = x / mDrawnWidth * static_cast<float>(mColumns);
    const float row = y / mDrawnHeight * static_cast<float>(mRows);
    // Truncation toward zero keeps (-1, 0) in the first cell; anything else outside (NaN
    // included) misses before it is turned into an index.
    if (!(column > -1.0f && column < static_cast<float>(mColumns)) || !(row > -1.0f && row < static_cast<float>(mRows)))
        return false;
    const std::size_t index = static_cast<std::size_t>(static_cast<int>(row)) * static_cast<std::size_t>(mColumns) +
                              static_cast<std::size_t>(static_cast<int>(column));
    return (*mMask)[index] > threshold;
}

// --- button -------------------------------------------------------------------------------------

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mButtonListener(listener)
{
    mTranslucent = true;
    // One colour per entry of the header's enum, in its order. Both label colours start black, so
    // without an over image hovering an unpressed button does not count as a change of look.
    static const int kColors[6][3] = {
        {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
    };
    SetColors(kColors, 6);
}

ButtonWidget::~ButtonWidget()
{
    mLabel.clear();
    mHitMask.reset();
}

void ButtonWidget::SetImages(Image* normal, Image* over, Image* down)
{
    mNormalImage = normal;
    mOverImage = over;
    mDownImage = down;
}

void ButtonWidget::SetHitMaskImage(Image* image)
{
    if (!mHitMask)
        mHitMask = std::make_shared<ButtonHitMask>();
    mHitMask->BuildFromImage(image);
    mHitMask->mThreshold = ButtonHitMask::kDefaultThreshold;
    mHitMaskImage = image;
}

void ButtonWidget::SetUseHitMask(bool use)
{
    mUseHitMask = use;
    // A mask image already kept wins, and a later SetImages does not rebuild the mask.
    if (use && !mHitMaskImage)
        SetHitMaskImage(mNormalImage);
}

bool ButtonWidget::IsPointVisible(int x, int y)
{
    if (x < mHitRect.mX || x > mHitRect.mX + mHitRect.mWidth || y < mHitRect.mY || y > mHitRect.mY + mHitRect.mHeight)
        return false;
    if (mHitMaskImage && mUseHitMask)
        return mHitMask && mHitMask->HitTest(static_cast<float>(x), static_cast<float>(y), mHitMask->mThreshold);
    return true;
}

void ButtonWidget::SetFont(Font* font)
{
    if (font)
        mFont = font;
}

bool ButtonWidget::IsButtonDown()
{
    return mIsDown && mIsOver && !mDisabled;
}

void ButtonWidget::SetBounds(int x, int y, int width, int height)
{
    Resize(static_cast<float>(x), static_cast<float>(y), width, height);
    // The hit rectangle is in the widget's own coordinates, hence at 0, 0 wherever the widget is
    // placed.
    mHitRect = Rect(0, 0, width, height);
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    if (HaveDisabledImage())
        MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    if (mIsDown && mIsOver && mButtonListener)
        mButtonListener->ButtonHeld(mId);
    // Fade-out, only while the button is neither held nor hovered. A step of 0.25 takes 1.0 to 0
    // in four updates; a zero step drops it at once.
    if (!mIsDown && !mIsOver && mOverAlpha > 0.0) {
        if (mOverAlphaSpeed > 0.0)
            mOverAlpha = std::max(0.0, mOverAlpha - mOverAlphaSpeed);
        else
            mOverAlpha = 0.0;
        MarkDirty();
    }
    // Fade-in continues from whatever alpha a fade-out had left and stops at 1.0, after which it
    // asks for no more redraws.
    if (mIsOver && mOverAlphaFadeInSpeed > 0.0 && mOverAlpha < 1.0) {
        mOverAlpha = std::min(1.0, mOverAlpha + mOverAlphaFadeInSpeed);
        MarkDirty();
    }
}

bool ButtonWidget::HoverChangesLook() const
{
    return mIsDown || HaveOverImage() || GetColor(kColorLabelOver) != GetColor(kColorLabel);
}

void ButtonWidget::MouseEnter()
{
    Widget::MouseEnter();
    // Without a fade-in the alpha is cleared, and Draw shows the over image at full strength from
    // the over flag instead.
    if (mOverAlphaFadeInSpeed == 0.0 && mOverAlpha > 0.0)
        mOverAlpha = 0.0;
    if (HoverChangesLook())
        MarkDirty();
    mMouseOver = true;
    if (mButtonListener)
        mButtonListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    Widget::MouseLeave();
    if (mOverAlphaSpeed == 0.0 && mOverAlpha > 0.0)
        mOverAlpha = 0.0;
    // Leaving fades the highlight out from full.
    if (mOverAlphaSpeed > 0.0 && mOverAlpha == 0.0)
        mOverAlpha = 1.0;
    if (HoverChangesLook())
        MarkDirty();
    mMouseOver = false;
    if (mButtonListener)
        mButtonListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    if (mButtonListener)
        mButtonListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    MarkDirty();
    if (mButtonListener)
        mButtonListener->ButtonPress(mId, button, clickCount);
}

void ButtonWidget::MouseUp(int, int, int button, int)
{
    // A release outside the button, or while the widget manager lacks focus, is no click: the
    // listener hears nothing.
    if (!mIsOver || !mWidgetManager || !mWidgetManager->HasFocus())
        return;
    MarkDirty();
    if (mButtonListener)
        mButtonListener->ButtonDepress(mId, button);
}

void ButtonWidget::MouseDrag(int x, int y)
{
    if (!mIsOver || !mWidgetManager || !mWidgetManager->HasFocus())
        return;
    MarkDirty();
    if (mButtonListener)
        mButtonListener->ButtonMouseDrag(mId, x, y);
}

void ButtonWidget::DrawLabel(Graphics& g, float x, float y, int colorIndex)
{
    if (mLabel.empty())
        return;
    g.SetColor(GetColor(colorIndex));
    g.DrawString(mLabel, x, y, -1, nullptr);
}

void ButtonWidget::DrawButtonImage(Graphics& g, Image* image, const Rect& source, int x, int y)
{
    // A state also counts as present when only its source rectangle is set, so the image can be
    // null here; nothing is drawn then.
    if (!image)
        return;
    const float transX = g.GetTranslateX();
    const float transY = g.GetTranslateY();
    // The transform below already holds the widget's position, so the context's translation is
    // cleared for the draw and put back at the end.
    g.SetTranslation(0.0f, 0.0f);
    BrioTransform2D transform;
    transform.Rotate(mTransform.GetRotation());
    transform.Scale(mTransform.GetScale());
    // The translation goes to the image's centre: a widget at 100, offset 1 and a 40-wide image
    // give 100 + 1 + 20 = 121.
    transform.Translate(mX + static_cast<float>(x) + image->GetWidthF() * 0.5f,
                        mY + static_cast<float>(y) + image->GetHeightF() * 0.5f);
    Graphics& target = DrawTarget(g);
    const Color color = target.GetColor();
    // A tinted draw keeps the colour it was given (the over image's fade).
    if (!target.GetTintImages())
        target.SetColor(Color::White);
    if (source.mWidth != 0)
        target.DrawImageTransformed(image, transform,
                                    FRect(static_cast<float>(source.mX), static_cast<float>(source.mY),
                                          static_cast<float>(source.mWidth), static_cast<float>(source.mHeight)),
                                    0.0f, 0.0f);
    else
        target.DrawImageTransformed(image, transform, 0.0f, 0.0f);
    target.SetColor(color);
    g.SetTranslation(transX, transY);
}

void ButtonWidget::Draw(Graphics& g)
{
    if (mBtnNoDraw)
        return;
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    const bool pressed = IsButtonDown() != mInverted;

    float textX = 0.0f;
    float textY = 0.0f;
    if (mFont) {
        const float labelWidth = mFont->StringWidth(mLabel);
        // In a 100-wide button a 60-wide label starts at 20 when centred, 40 when right-aligned
        // and 0 otherwise.
        if (mLabelJustify == 0)
            textX = (w - labelWidth) * 0.5f;
        else if (mLabelJustify == 1)
            textX = w - labelWidth;
        const float ascent = mFont->GetAscent();
        // Vertical centring by the ascent: height 40 and ascent 18 give (40 + 18 - 3 - 1) / 2 =
        // 27.
        textY = (h + ascent - ascent / 6.0f - 1.0f) * 0.5f;
    }
    g.SetFont(mFont);
    Graphics& d = DrawTarget(g);

    const int labelColor = mIsOver ? kColorLabelOver : kColorLabel;
    if (!HaveNormalImage() && !HaveOverImage() && !HaveDownImage()) {
        if (!mFrameNoDraw) {
            d.SetColor(GetColor(kColorFace));
            d.FillRect(0, 0, w, h);
        }
        // Pressed: dark top-left, light bottom-right; raised the other way round.
        const int topLeft = pressed ? kColorDark : kColorLight;
        const int bottomRight = pressed ? kColorLight : kColorDark;
        if (!mFrameNoDraw) {
            d.SetColor(GetColor(topLeft));
            // Top and left stop one pixel short, leaving the top-right and bottom-left corners to
            // the other colour.
            d.FillRect(0, 0, w - 1, 1);
            d.FillRect(0, 0, 1, h - 1);
            d.SetColor(GetColor(bottomRight));
            d.FillRect(0, h - 1, w, 1);
            d.FillRect(w - 1, 0, 1, h);
            d.SetColor(GetColor(kColorShadow));
            if (pressed) {
                d.FillRect(1, 1, w - 3, 1);
                d.FillRect(1, 1, 1, h - 3);
            } else {
                d.FillRect(1, h - 2, w - 2, 1);
                d.FillRect(w - 2, 1, 1, h - 2);
            }
        }
        if (pressed)
            DrawLabel(d, textX + 1, textY + 1, labelColor);
        else
            DrawLabel(d, textX, textY, labelColor);
        return;
    }

    // Missing looks fall back from down to over to normal; the borrowed images shift by one pixel,
    // as the label does, to show the press.
    if (pressed) {
        if (HaveDownImage())
            DrawButtonImage(g, mDownImage, mDownRect, 0, 0);
        else if (HaveOverImage())
            DrawButtonImage(g, mOverImage, mOverRect, 1, 1);
        else
            DrawButtonImage(g, mNormalImage, mNormalRect, 1, 1);
        DrawLabel(DrawTarget(g), textX + 1, textY + 1, kColorLabelOver);
        return;
    }

    if (mDisabled && HaveDisabledImage()) {
        DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
    } else if (mOverAlpha > 0.0 && HaveOverImage()) {
        // The normal image lies underneath only during the fade; at full alpha the over image is
        // drawn alone.
        if (HaveNormalImage() && mOverAlpha < 1.0)
            DrawButtonImage(g, mNormalImage, mNormalRect, 0, 0);
        const Color color = g.GetColor();
        // Without the tint flag DrawButtonImage would replace the faded colour with white. An
        // alpha of 0.5 becomes 127 (127.5 truncated).
        g.SetTintImages(true);
        g.SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255.0)));
        DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
        g.SetTintImages(false);
        g.SetColor(color);
    } else if ((mIsOver || mIsDown) && HaveOverImage()) {
        DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
    } else if (HaveNormalImage()) {
        DrawButtonImage(g, mNormalImage, mNormalRect, 0, 0);
    }
    DrawLabel(DrawTarget(g), textX, textY, labelColor);
}

} // namespace Brio
