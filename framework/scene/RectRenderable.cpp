/*
 * Draws a filled rectangle, plain or edged with border and corner images, and saves and loads both
 * kinds. Each Draw first asks FillColor for the colour and returns before touching the graphics
 * state if there is nothing to draw. Otherwise it remembers the states it changes, draws and puts
 * them back, so another state change needs its own restore at the end.
 */
#include "framework/scene/RectRenderable.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceImage.h"
#include "framework/scene/ContentSupport.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ResourceRef.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TRectRenderable)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TFrameRenderable)

namespace Brio {

// --- TRectRenderable -----------------------------------------------------------------------

boost::shared_ptr<TFader> TRectRenderable::GetFader()
{
    // Clones copy this pointer: one made before the first call gets its own fader, one made later
    // shares this one.
    if (!mFader)
        mFader = boost::make_shared<TFader>();
    return mFader;
}

bool TRectRenderable::FillColor(Color& color) const
{
    if (!mVisible)
        return false;
    color = ModulateColors(mColor, mParentColor);
    // Having no fader leaves the alpha as it is. color is already written when the hidden case
    // returns false, so callers must ignore it then. The scaled alpha is cut to a whole number:
    // 170 at 0.25 is 42.5 and becomes 42.
    if (mFader) {
        const float alpha = mFader->GetAlpha();
        if (alpha < kHiddenAlpha)
            return false;
        color.mAlpha = static_cast<int>(static_cast<float>(color.mAlpha) * alpha);
    }
    return true;
}

void TRectRenderable::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    Color fill;
    if (!FillColor(fill))
        return;
    const std::uint32_t blend = g.GetBlendMode();
    const Color color = g.GetColor();
    g.SetBlendMode(Graphics::kBlendNormal);
    g.SetColor(fill);
    g.FillRectTransformed(matrix, mWidth, mHeight);
    g.SetBlendMode(blend);
    g.SetColor(color);
}

template <class Archive>
void TRectRenderable::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TRenderable>(*this);
    ar & mColor;
    ar & mParentColor;
    // Boost tracks shared objects, so renderables sharing a fader within one archive share it
    // again after loading.
    ar & mFader;
    ar & mVisible;
    ar & mWidth;
    ar & mHeight;
}

// --- TFrameRenderable ----------------------------------------------------------------------

TFrameRenderable::TFrameRenderable(float width, float height, const std::string& borderId,
                                   const std::string& cornerId)
    : TRectRenderable(width, height), mBorder(FindResourceImage(borderId)), mCorner(FindResourceImage(cornerId))
{
}

void TFrameRenderable::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    Color fill;
    if (!FillColor(fill))
        return;
    const std::uint32_t blend = g.GetBlendMode();
    const Color color = g.GetColor();
    const bool tint = g.GetTintImages();
    const bool linear = g.GetLinearFilter();
    g.SetBlendMode(Graphics::kBlendNormal);
    g.SetColor(fill);
    g.SetTintImages(false);
    g.SetLinearFilter(true);

    // The body goes first so that the edges and corners lie over it.
    g.FillRectTransformed(matrix, mWidth, mHeight);
    g.SetColor(ModulateColors(Color::White, mParentColor));

    const float w = mWidth;
    const float h = mHeight;
    if (mBorder) {
        const float bw = mBorder->GetWidthF();
        const float bh = mBorder->GetHeightF();
        // A border image 64 wide gives a strip 32 wide from x = 16, so an edge of 160 needs a
        // scale of 5 along it; the thickness keeps scale 1.
        const FRect source(bw / 4.0f, 0.0f, bw / 2.0f, bh);
        // Left, then turned half a turn to the right.
        BrioTransform2D e = MakeScaleTransform(h / (bw / 2.0f), 1.0f);
        e.RotateDeg(90.0f);
        e.Translate(-w / 2.0f, 0.0f);
        g.DrawImageTransformed(mBorder, e.Multiply(matrix), source, 0.0f, 0.0f);
        // This turn comes after the move and goes about the frame's centre, so it carries the
        // strip from -w / 2 to w / 2.
        e.RotateDeg(180.0f);
        g.DrawImageTransformed(mBorder, e.Multiply(matrix), source, 0.0f, 0.0f);
        // Top, then bottom.
        e = MakeScaleTransform(w / (bw / 2.0f), 1.0f);
        e.Translate(0.0f, -h / 2.0f);
        g.DrawImageTransformed(mBorder, e.Multiply(matrix), source, 0.0f, 0.0f);
        e.RotateDeg(180.0f);
        g.DrawImageTransformed(mBorder, e.Multiply(matrix), source, 0.0f, 0.0f);
    }
    if (mCorner) {
        // Top right, bottom right, bottom left, top left, each turned a quarter further.
        BrioTransform2D e = MakeTranslationTransform(w / 2.0f, -h / 2.0f);
        // The image is drawn unturned here, so it has to suit the top right corner. Translations
        // add up, while SetRotationDegrees sets the whole angle: a 100 by 60 frame has its corners
        // at (50, -30), (50, 30), (-50, 30) and (-50, -30).
        g.DrawImageTransformed(mCorner, e.Multiply(matrix), 0.0f, 0.0f);
        e.Translate(0.0f, h);
        e.SetRotationDegrees(-90.0f);
        g.DrawImageTransformed(mCorner, e.Multiply(matrix), 0.0f, 0.0f);
        e.Translate(-w, 0.0f);
        e.SetRotationDegrees(-180.0f);
        g.DrawImageTransformed(mCorner, e.Multiply(matrix), 0.0f, 0.0f);
        e.Translate(0.0f, -h);
        e.SetRotationDegrees(-270.0f);
        g.DrawImageTransformed(mCorner, e.Multiply(matrix), 0.0f, 0.0f);
    }

    g.SetBlendMode(blend);
    g.SetColor(color);
    g.SetTintImages(tint);
    g.SetLinearFilter(linear);
}

template <class Archive>
void TFrameRenderable::save(Archive& ar, const unsigned int /*version*/) const
{
    // The frame does not own its images, so they go through SaveImageRef instead of Boost's
    // pointer support. load has to read in this same order.
    ar << boost::serialization::base_object<TRectRenderable>(*this);
    SaveImageRef(ar, mBorder);
    SaveImageRef(ar, mCorner);
}

template <class Archive>
void TFrameRenderable::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<TRectRenderable>(*this);
    LoadImageRef(ar, mBorder);
    LoadImageRef(ar, mCorner);
}

// The frame needs only save for output and load for input; the split macro in the header supplies
// the serialize that calls them.
template void TRectRenderable::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TRectRenderable::serialize(BoundedIArchive&, const unsigned int);
template void TFrameRenderable::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void TFrameRenderable::load(BoundedIArchive&, const unsigned int);

} // namespace Brio
