#include "framework/scene/RectRenderable.h"

#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ContentSupport.h"
#include "framework/scene/Fader.h"

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

Image* ImageOf(const std::string& id)
{
    const auto resources = System::GetResourceManager();
    return resources && !id.empty() ? resources->GetImage(id) : nullptr;
}

} // namespace

// --- TRectRenderable -----------------------------------------------------------------------

boost::shared_ptr<TFader> TRectRenderable::GetFader()
{
    if (!mFader)
        mFader = boost::make_shared<TFader>();
    return mFader;
}

bool TRectRenderable::FillColor(Color& color) const
{
    if (!mVisible)
        return false;
    color = ModulateColors(mColor, mParentColor);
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

// --- TFrameRenderable ----------------------------------------------------------------------

TFrameRenderable::TFrameRenderable(float width, float height, const std::string& borderId,
                                   const std::string& cornerId)
    : TRectRenderable(width, height), mBorder(ImageOf(borderId)), mCorner(ImageOf(cornerId))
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

    g.FillRectTransformed(matrix, mWidth, mHeight);
    g.SetColor(ModulateColors(Color::White, mParentColor));

    const float w = mWidth;
    const float h = mHeight;
    if (mBorder) {
        const float bw = mBorder->GetWidthF();
        const float bh = mBorder->GetHeightF();
        const FRect source(bw / 4.0f, 0.0f, bw / 2.0f, bh);
        // Left, then turned half a turn to the right.
        BrioTransform2D e = MakeScaleTransform(h / (bw / 2.0f), 1.0f);
        e.RotateDeg(90.0f);
        e.Translate(-w / 2.0f, 0.0f);
        g.DrawImageTransformed(mBorder, e.Multiply(matrix), source, 0.0f, 0.0f);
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

} // namespace Brio
