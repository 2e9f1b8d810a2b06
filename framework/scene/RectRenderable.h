#pragma once

// A filled rectangle, and a frame: the same rectangle edged by a border image and a corner
// image. Both are centred on the matrix's origin.

#include "framework/graphics/Color.h"
#include "framework/scene/ClipContent.h"

#include <string>

#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class Image;
class TFader;

class TRectRenderable : public TRenderable {
public:
    TRectRenderable() = default;
    TRectRenderable(float width, float height) : mWidth(width), mHeight(height) {}

    // Shares the fader.
    TClipContent* Clone() const override { return new TRectRenderable(*this); }
    // Own x inherited colour, its alpha scaled by the fader's; nothing while the fader is
    // nearly transparent.
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    void SetParentColor(const Color& color) override { mParentColor = color; }

    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() const { return mColor; }
    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }
    float GetWidth() const { return mWidth; }
    float GetHeight() const { return mHeight; }
    // Made without an image on first use.
    boost::shared_ptr<TFader> GetFader();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    // False when nothing is to be drawn; else the fill colour.
    bool FillColor(Color& color) const;

    Color mColor{0, 0, 0, 170};
    Color mParentColor = Color::White;
    boost::shared_ptr<TFader> mFader;
    bool mVisible = true;
    float mWidth = 1.0f;
    float mHeight = 1.0f;
};

class TFrameRenderable : public TRectRenderable {
public:
    TFrameRenderable() = default;
    // The images of the resource ids.
    TFrameRenderable(float width, float height, const std::string& borderId, const std::string& cornerId);
    TFrameRenderable(float width, float height, Image* border, Image* corner)
        : TRectRenderable(width, height), mBorder(border), mCorner(corner)
    {
    }

    // Shares the images and the fader.
    TClipContent* Clone() const override { return new TFrameRenderable(*this); }
    // The body, then the middle half of the border image stretched along each edge, then the
    // corner image turned into each corner; edges and corners take the inherited colour only.
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;

    Image* GetBorderImage() const { return mBorder; }
    Image* GetCornerImage() const { return mCorner; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    Image* mBorder = nullptr;
    Image* mCorner = nullptr;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::TRectRenderable, "Brio::TRectRenderable")
BOOST_CLASS_EXPORT_KEY2(Brio::TFrameRenderable, "Brio::TFrameRenderable")
