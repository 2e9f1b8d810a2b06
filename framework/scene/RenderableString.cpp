/*
 * Lays out and draws one block of word-wrapped text and moves it through a binary archive. Setting
 * a text, an id or a box width runs Relayout, which measures the height and from it sets both
 * offsets; Draw only reads these results. The font has to be in place before the text is set,
 * because the height is measured with it. Colours are combined in the setters, while the fader's
 * alpha is applied at each draw and never stored.
 */
#include "framework/scene/RenderableString.h"

#include "framework/core/AppHooks.h"
#include "framework/core/IApplication.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ResourceRef.h"

#include <algorithm>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>

// Instantiates the code that saves and loads this class through a base pointer, for the archive
// types whose headers are included here.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TRenderableString)

namespace Brio {

namespace {

// The localized text of a string id; the id itself when the table lacks it or there is no
// application.
std::wstring LocalizedText(const std::string& id)
{
    return gAppHooks ? gAppHooks->LocalizedString(id) : StringToWString(id);
}

float ApplicationWidth()
{
    const auto app = System::GetApplication();
    return app ? static_cast<float>(app->GetWidth()) : 800.0f;
}

} // namespace

TRenderableString::TRenderableString() : mBoxWidth(ApplicationWidth())
{
    mOffsetX = mBoxWidth * 0.5f;
    Relayout();
}

TRenderableString::TRenderableString(const std::string& textId, Font* font)
    : mFont(font), mFromId(true), mBoxWidth(ApplicationWidth())
{
    mOffsetX = mBoxWidth * 0.5f;
    // An empty id skips the layout: the height stays at its default of 32 and the vertical offset
    // at 0 until a text is set.
    if (!textId.empty())
        SetTextId(textId);
}

TClipContent* TRenderableString::Clone() const
{
    auto* copy = new TRenderableString(*this);
    // The member-wise copy shares the fader through its pointer. Without a fader of its own, a
    // fade on one text would also show on the other.
    if (mFader)
        copy->mFader.reset(static_cast<TFader*>(mFader->Clone()));
    return copy;
}

void TRenderableString::SetTextId(const std::string& id)
{
    mTextId = id;
    mText = LocalizedText(id);
    Relayout();
}

void TRenderableString::SetText(const std::wstring& text)
{
    mTextId.clear();
    mText = text;
    Relayout();
}

void TRenderableString::Relayout()
{
    // Must come before the measuring, since each newline adds to the wrapped height.
    UnescapeNewlines(mText);
    if (mLineMode >= 1.0f)
        mTextHeight = mFont ? mFont->GetHeight() : 0.0f;
    else
        mTextHeight = GetWordWrappedHeight(mFont, mText, mBoxWidth);
    // Draw shifts the block up by half its height and this offset cancels that: with a height of
    // 40, -20 + 20 puts the top at 0.
    mOffsetY = mTextHeight * 0.5f;
    // Rewrites the horizontal offset too, so values from SetOffset do not outlive a layout.
    SetJustification(mJustification);
}

void TRenderableString::SetJustification(int justification)
{
    mJustification = justification;
    SetAlign(justification);
}

// Cancels the horizontal shift in Draw. With a box 200 wide, left is -100 + 100 and right is 100 -
// 100, so both end at x 0.
void TRenderableString::SetAlign(int justification)
{
    if (justification == kLeft)
        mOffsetX = mBoxWidth / 2.0f;
    else if (justification == kCenter)
        mOffsetX = 0.0f;
    else if (justification == kRight)
        mOffsetX = -mBoxWidth / 2.0f;
}

// Added to Draw's shift of half the height. For a height of 40 the block's top lands at -20, -40
// or 0 for the values 0, 1 and 2.
void TRenderableString::SetVAlign(int valign)
{
    if (valign == 0)
        mOffsetY = 0.0f;
    else if (valign == 1)
        mOffsetY = -mTextHeight / 2.0f;
    else if (valign == 2)
        mOffsetY = mTextHeight / 2.0f;
}

void TRenderableString::SetBoxWidth(float width)
{
    mBoxWidth = width;
    Relayout();
    // Has to follow Relayout, which sets the offset by justification. For a width of 200 the
    // anchors become 0 for left, 100 for centre and 200 for right.
    mOffsetX = width / 2.0f;
}

void TRenderableString::SetOffset(float x, float y)
{
    mOffsetX = x;
    mOffsetY = y;
}

void TRenderableString::SetColor(const Color& color)
{
    mColor = color;
    mEffectiveColor = ModulateColors(mColor, mParentColor);
}

void TRenderableString::SetParentColor(const Color& color)
{
    mParentColor = color;
    mEffectiveColor = ModulateColors(mColor, mParentColor);
}

boost::shared_ptr<TFader> TRenderableString::GetFader()
{
    if (!mFader)
        mFader = boost::make_shared<TFader>();
    return mFader;
}

void TRenderableString::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    if (!mFont)
        return;
    Color color = mEffectiveColor;
    // Works on the local copy, so fading does not accumulate from frame to frame: alpha 200 at a
    // fader value of 0.5 gives 100.
    if (mFader)
        color.mAlpha = std::clamp(static_cast<int>(mFader->GetAlpha() * static_cast<float>(color.mAlpha)), 0, 255);

    // The context is shared with whatever draws next, so its colour and font are put back at the
    // end.
    const Color savedColor = g.GetColor();
    Font* const savedFont = g.GetFont();
    g.SetColor(color);
    g.SetFont(mFont);

    const float shiftX = mJustification == kLeft ? -mBoxWidth / 2.0f : mJustification == kRight ? mBoxWidth / 2.0f : 0.0f;
    const BrioTransform2D placed = MakeTranslationTransform(shiftX, -mTextHeight / 2.0f)
                                       .Multiply(MakeTranslationTransform(mOffsetX, mOffsetY).Multiply(matrix));
    g.DrawStringWordWrapped(mText, 0.0f, mFont->GetAscent() - mFont->GetAscentPadding(), mBoxWidth, mJustification,
                            &placed);

    g.SetFont(savedFont);
    g.SetColor(savedColor);
}

// The text itself is not written, only its id. The archive is binary and carries no field names,
// so load must read the same fields in the same order.
template <class Archive>
void TRenderableString::save(Archive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<TRenderable>(*this);
    ar << mTextId;
    SaveFontRef(ar, mFont);
    ar << mColor << mParentColor << mEffectiveColor;
    ar << mJustification;
    ar << mFromId;
    ar << mOffsetX << mOffsetY << mBoxWidth << mTextHeight << mReserved << mLineMode;
    ar << mFader;
}

template <class Archive>
void TRenderableString::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<TRenderable>(*this);
    ar >> mTextId;
    LoadFontRef(ar, mFont);
    ar >> mColor >> mParentColor >> mEffectiveColor;
    ar >> mJustification;
    ar >> mFromId;
    ar >> mOffsetX >> mOffsetY >> mBoxWidth >> mTextHeight >> mReserved >> mLineMode;
    ar >> mFader;
    // The text is looked up again; the layout stays as saved.
    mText = LocalizedText(mTextId);
    // Done by hand because Relayout, which normally does it, would overwrite the offsets just
    // read.
    UnescapeNewlines(mText);
}

template void TRenderableString::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void TRenderableString::load(BoundedIArchive&, const unsigned int);

} // namespace Brio
