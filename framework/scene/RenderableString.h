#pragma once

// A text drawn in a box of a given width: the localized text of a string id (or a text set
// directly), word-wrapped, justified left, centred or right, in a font, with own and
// inherited colours and an optional fader that scales its alpha.
//
// The offsets place the block relative to the clip: after a layout the block's top lies on
// the clip's origin and every line is anchored at the origin's x; after SetBoxWidth the lines
// are justified inside [0, box width].

#include "framework/graphics/Color.h"
#include "framework/scene/ClipContent.h"

#include <cstdint>
#include <string>

#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class Font;
class TFader;

class TRenderableString : public TRenderable {
public:
    // Justifications, as the drawing context takes them.
    enum { kLeft = -1, kCenter = 0, kRight = 1 };

    // An empty text without a font, laid out.
    TRenderableString();
    // A non-empty id is looked up and laid out at once.
    TRenderableString(const std::string& textId, Font* font);

    // The copy gets a copy of the fader.
    TClipContent* Clone() const override;
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    void SetParentColor(const Color& color) override;

    // The localized text of the id (the id itself when the table lacks it), laid out.
    void SetTextId(const std::string& id);
    // Clears the id.
    void SetText(const std::wstring& text);
    // Newline pairs ("\n") become newlines; the height and vertical offset follow the text,
    // then the justification is applied again.
    void Relayout();
    void SetJustification(int justification);
    // The horizontal offset of a justification; other values leave it.
    void SetAlign(int justification);
    // 0: the block centred on the origin; 1: above it; 2: below it.
    void SetVAlign(int valign);
    // Relaid out, then justified inside [0, width].
    void SetBoxWidth(float width);
    void SetOffset(float x, float y);
    void SetFont(Font* font) { mFont = font; }
    // Own colour; the effective colour is own x inherited.
    void SetColor(const Color& color);
    void SetColor(int red, int green, int blue, int alpha) { SetColor(Color(red, green, blue, alpha)); }
    // Made without an image on first use; its alpha scales the text's.
    boost::shared_ptr<TFader> GetFader();

    const std::string& GetTextId() const { return mTextId; }
    const std::wstring& GetText() const { return mText; }
    Font* GetFont() const { return mFont; }
    int GetJustification() const { return mJustification; }
    float GetOffsetX() const { return mOffsetX; }
    float GetOffsetY() const { return mOffsetY; }
    float GetBoxWidth() const { return mBoxWidth; }
    float GetTextHeight() const { return mTextHeight; }
    const Color& GetColor() const { return mColor; }
    const Color& GetEffectiveColor() const { return mEffectiveColor; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    std::string mTextId;
    std::wstring mText;
    Font* mFont = nullptr;
    Color mColor = Color::White;
    Color mParentColor = Color::White;
    Color mEffectiveColor = Color::White;
    std::int32_t mJustification = kLeft;
    bool mFromId = false;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    float mBoxWidth = 800.0f;
    float mTextHeight = 32.0f;
    float mReserved = -1.0f;
    // Below 1 the height is the wrapped text's; at 1 or more one font height.
    float mLineMode = 0.0f;
    boost::shared_ptr<TFader> mFader;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::TRenderableString, "Brio::TRenderableString")
