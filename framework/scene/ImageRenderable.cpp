/*
 * Draws images from the resource manager into a graphics context: whole, as one animation cell
 * picked by a timer, or as a cell of a grid with panning, blending and an optional fader. For the
 * grid kind, Update only advances the timer and the pan; the draw turns the timer into a frame, so
 * the end callback also runs from inside a draw. BeginDraw sets up the context and EndDraw puts it
 * back, around a single draw or a whole batch. Each save and load pair must keep the same field
 * order, since a binary archive carries no field names.
 */
#include "framework/scene/ImageRenderable.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/ContentSupport.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ResourceRef.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

// Exporting lets Boost.Serialization save and load these types through a base pointer. The code is
// instantiated for the archive classes known at this point, so archive headers belong above these
// lines.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TImageRenderable)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TColorizedImageRenderable)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TImageCellRenderable)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TImageExRenderable)

namespace Brio {

namespace {

// The drawing context's colour, put back when the scope ends.
class ColorScope {
public:
    explicit ColorScope(Graphics& g) : mGraphics(g), mColor(g.GetColor()) {}
    ~ColorScope() { mGraphics.SetColor(mColor); }
    // A copy would put the colour back a second time, when its own scope ends.
    ColorScope(const ColorScope&) = delete;
    ColorScope& operator=(const ColorScope&) = delete;

private:
    // Only a reference: the context has to outlive the scope.
    Graphics& mGraphics;
    Color mColor;
};

// One draw of many: the transform and the part of the image (pixels).
struct Placement {
    BrioTransform2D transform;
    FRect src;
};

// Each placement drawn as g.DrawImageTransformed(image, transform, src, x, y) draws it, in
// order: the same matrices, sizes, colour and texture parts go to the renderer as one batch
// (one by one where the image blending is off, which a batch does not carry).
void DrawPlacements(Graphics& g, Image* image, const std::vector<Placement>& placements, float x, float y)
{
    if (!image || placements.empty())
        return;
    if (!g.GetImageBlending()) {
        for (const Placement& placement : placements)
            g.DrawImageTransformed(image, placement.transform, placement.src, x, y);
        return;
    }
    const float width = image->GetWidthF();
    const float height = image->GetHeightF();
    // The batch call gets finished matrices, so the context's own translation is added to the
    // offset here.
    const cMatrix3x3 moved = MakeTranslationMatrix3(g.mTransX + x, g.mTransY + y);
    const std::uint32_t color = g.GetColor().ToInt();
    std::vector<SpriteItemTransformed> items(placements.size());
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const FRect& src = placements[i].src;
        SpriteItemTransformed& item = items[i];
        item.mMatrix = placements[i].transform.ToMatrix3() * moved;
        item.mWidth = src.mWidth;
        item.mHeight = src.mHeight;
        // Pixels become fractions of the whole image: in an image of 256 x 128, the part (64, 32,
        // 64, 32) becomes (0.25, 0.25, 0.25, 0.25).
        item.mSource = FRect(src.mX / width, src.mY / height, src.mWidth / width, src.mHeight / height);
        item.mColor = color;
    }
    g.RenderImageBatchTransformed(image, items.data(), static_cast<int>(items.size()));
}

// d wrapped into one period w, keeping its sign; d itself for an empty period.
float WrapPan(float d, float w)
{
    // With a period of 64, 130 gives 130 - 2 x 64 = 2 and -70 gives -70 + 64 = -6.
    return w != 0.0f ? d - w * std::trunc(d / w) : d;
}

// Timed commands and other saved callbacks show and hide images by this name.
const nsFunctionInfo::FunctionInfoTable gImageExFunctions("TImageExRenderable", {
    {"mSetVisible", &TImageExRenderable::mSetVisible},
});

} // namespace

// --- TImageRenderable ----------------------------------------------------------------------

void TImageRenderable::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    if (!mVisible || !mImage)
        return;
    const ColorScope color(g);
    g.SetColor(Color::White);
    // Without mTransformed only the translation of the matrix is kept, so rotation and scale of
    // the clip do not reach the image.
    const BrioTransform2D m = mTransformed ? matrix : MakeTranslationTransform(matrix.m20, matrix.m21);
    g.DrawImageTransformed(mImage, m, 0.0f, 0.0f);
}

void TColorizedImageRenderable::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    const ColorScope color(g);
    const bool tint = g.GetTintImages();
    g.SetColor(mColor);
    g.SetTintImages(true);
    TImageRenderable::Draw(g, matrix);
    g.SetTintImages(tint);
}

template <class Archive>
void TImageRenderable::save(Archive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<TRenderable>(*this);
    SaveImageRef(ar, mImage);
    ar << mTransformed;
    ar << mVisible;
}

template <class Archive>
void TImageRenderable::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<TRenderable>(*this);
    LoadImageRef(ar, mImage);
    ar >> mTransformed;
    ar >> mVisible;
}

// The colour is not saved.
template <class Archive>
void TColorizedImageRenderable::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TImageRenderable>(*this);
}

// --- TImageCellRenderable ------------------------------------------------------------------

void TImageCellRenderable::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    // Only reads the timer. The cells form one strip, and mHorizontal takes precedence over
    // mBottomUp. Counted from the bottom, in an image 128 high with cells of 32, frame 0 starts at
    // 128 - 32 = 96 and frame 3 at 0.
    if (!mImage)
        return;
    const ColorScope color(g);
    g.SetColor(Color::White);
    const int frame = mImage->GetAnimCel(static_cast<float>(HundredthsOf(mTimer)));
    const float cw = mImage->GetCelWidth();
    const float ch = mImage->GetCelHeight();
    FRect source(0.0f, ch * static_cast<float>(frame), cw, ch);
    if (mHorizontal)
        source = FRect(cw * static_cast<float>(frame), 0.0f, cw, ch);
    else if (mBottomUp)
        source = FRect(0.0f, mImage->GetHeightF() - ch * static_cast<float>(frame + 1), cw, ch);
    g.DrawImageTransformed(mImage, matrix, source, 0.0f, 0.0f);
}

template <class Archive>
void TImageCellRenderable::save(Archive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<TRenderable>(*this);
    SaveImageRef(ar, mImage);
    ar << mTimer;
    ar << mHorizontal;
    ar << mBottomUp;
}

template <class Archive>
void TImageCellRenderable::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<TRenderable>(*this);
    LoadImageRef(ar, mImage);
    ar >> mTimer;
    ar >> mHorizontal;
    ar >> mBottomUp;
}

// --- TImageExRenderable --------------------------------------------------------------------

TImageExRenderable::TImageExRenderable(Image* image)
{
    SetImage(image);
}

TImageExRenderable::TImageExRenderable(const std::string& id)
{
    SetImage(id);
}

TImageExRenderable::TImageExRenderable(const boost::shared_ptr<TFader>& fader) : mFader(fader)
{
    // The fader is shared with the caller, and SetImage leaves mFader alone. Giving this object
    // another image later therefore keeps the fader, whose own image does not follow; the draw
    // here takes only the alpha from it.
    SetImage(fader ? fader->GetImage() : nullptr);
}

void TImageExRenderable::SetImage(const std::string& id)
{
    SetImage(FindResourceImage(id));
}

void TImageExRenderable::SetImage(Image* image)
{
    // Setting an image, even the same one, starts over: playback, pan, colours, blending and
    // visibility return to their defaults, while the fader and the end callback stay. Anything set
    // up earlier, the parent colour included, has to be set again afterwards.
    mImage = image;
    mCurrentFrame = 0;
    mStartFrame = 0;
    mPlaying = false;
    mPaused = false;
    mReversed = false;
    mUseOwnColor = false;
    mVisible = true;
    mPanU = mPanV = mPanSpeedU = mPanSpeedV = 0.0f;
    mColor = mParentColor = mEffectiveColor = Color::White;
    mBlendSource = kBlendSrcAlpha;
    mBlendDestination = kBlendInvSrcAlpha;
    mLinearFiltering = true;
    mUseAlpha = true;
    mTimer = 0.0f;
    // With a null image the grid stays at one cell, so the divisions by columns, rows and frame
    // count remain valid.
    mColumns = mRows = mFrameCount = 1;
    if (!image)
        return;
    const float cw = image->GetCelWidth();
    const float ch = image->GetCelHeight();
    mCellWidth = ClampToInt16(cw);
    mCellHeight = ClampToInt16(ch);
    // A cell larger than the image still makes a grid of one.
    if (cw > 0.0f)
        mColumns = std::max<std::int16_t>(1, ClampToInt16(image->GetWidthF() / cw));
    if (ch > 0.0f)
        mRows = std::max<std::int16_t>(1, ClampToInt16(image->GetHeightF() / ch));
    // An image of 256 x 128 with cells of 64 x 64 has 4 columns, 2 rows and 8 frames. The product
    // is clamped since two 16-bit factors can exceed 16 bits.
    mFrameCount = ClampToInt16(mColumns * mRows);
    // Relative to the corner of the current cell, not to the image; at first it covers exactly one
    // cell.
    mSourceRect = FRect(0.0f, 0.0f, static_cast<float>(mCellWidth), static_cast<float>(mCellHeight));
}

void TImageExRenderable::Play(int startFrame)
{
    mPlaying = true;
    mPaused = false;
    mStartFrame = ClampToInt16(startFrame);
    Rewind();
    // A single cell has nothing to animate. With mPlaying off the timer stands still and the end
    // callback does not run either.
    if (mColumns <= 1 && mRows <= 1)
        mPlaying = false;
}

void TImageExRenderable::Rewind()
{
    // Goes back to the frame last given to Play, not to frame 0, and leaves the playing and paused
    // flags as they are.
    mCurrentFrame = mStartFrame;
    mTimer = 0.0f;
}

void TImageExRenderable::SetColor(const Color& color)
{
    mColor = color;
    // The product is kept ready for the draw, so this setter and SetParentColor must both renew
    // it. It is used only with mUseOwnColor.
    mEffectiveColor = ModulateColors(mParentColor, mColor);
}

void TImageExRenderable::SetParentColor(const Color& color)
{
    mParentColor = color;
    mEffectiveColor = ModulateColors(mParentColor, mColor);
}

void TImageExRenderable::SetBlendMode(int mode)
{
    mBlendSource = kBlendSrcAlpha;
    // Mode 1 adds the image to what is behind it; every other value selects ordinary alpha
    // blending.
    mBlendDestination = mode == 1 ? kBlendOne : kBlendInvSrcAlpha;
}

void TImageExRenderable::GetBlendFactors(int& source, int& destination) const
{
    source = mBlendSource;
    destination = mBlendDestination;
}

void TImageExRenderable::SetSourceRect(float x, float y, float width, float height)
{
    mSourceRect = FRect(x, y, width, height);
}

void TImageExRenderable::SetPanSpeed(float u, float v)
{
    mPanSpeedU = u;
    mPanSpeedV = v;
}

int TImageExRenderable::GetWidth() const
{
    // The size of one cell, not of the whole image.
    return mImage ? static_cast<int>(mImage->GetCelWidth()) : 0;
}

int TImageExRenderable::GetHeight() const
{
    return mImage ? static_cast<int>(mImage->GetCelHeight()) : 0;
}

boost::shared_ptr<TFader> TImageExRenderable::GetFader()
{
    // Asking for the fader creates it, and from then on the draw obeys its alpha: below
    // kHiddenAlpha the image is not drawn at all.
    if (!mFader)
        mFader = boost::make_shared<TFader>(mImage);
    return mFader;
}

void TImageExRenderable::Update(float dt)
{
    // Pausing holds the animation only; the pan below moves on whether the image plays or not.
    if (mPlaying && !mPaused)
        mTimer += dt;
    if (mPanSpeedU == 0.0f && mPanSpeedV == 0.0f)
        return;
    // With a source width of 64, a pan of 60, a speed of 20 and a dt of 0.5 the sum is 70, which
    // wraps to 6. When both speeds are 0 the pan reached so far remains.
    mPanU = WrapPan(mPanU + dt * mPanSpeedU, mSourceRect.mWidth);
    mPanV = WrapPan(mPanV + dt * mPanSpeedV, mSourceRect.mHeight);
}

bool TImageExRenderable::BeginDraw(Graphics& g, SavedState& saved)
{
    // Both refusals come before the context is touched. The caller calls EndDraw after a true
    // result only, because after false nothing was stored in saved.
    if (!mVisible || !mImage)
        return false;
    if (mFader && mFader->GetAlpha() < kHiddenAlpha)
        return false;

    saved = SavedState{g.GetLinearFilter(), g.GetAlphaBlend(), g.GetBlendMode(), g.GetColor(), g.GetTintImages()};

    g.SetLinearFilter(mLinearFiltering);
    // The source factor lands in bits 16 to 23 and the destination factor in bits 8 to 15.
    g.SetBlendMode(0xFF000000u + static_cast<std::uint32_t>(mBlendSource) * 65536u +
                   static_cast<std::uint32_t>(mBlendDestination) * 256u);
    g.SetColor(mUseOwnColor ? mEffectiveColor : mParentColor);
    g.SetTintImages(true);
    g.SetAlphaBlend(mUseAlpha);
    if (mFader) {
        const float alpha = mFader->GetAlpha();
        if (alpha < kOpaqueAlpha) {
            // An alpha of 0.5 becomes 127. This colour replaces the one set above, so below
            // kOpaqueAlpha the parent colour plays no part. With an own alpha of 255 the AND
            // leaves the fader's alpha unchanged.
            Color faded(255, 255, 255, static_cast<int>(alpha * 255.0f));
            // Red, green and blue of the own colour; its alpha AND the fader's.
            if (mUseOwnColor)
                faded = Color(mColor.ToInt() & faded.ToInt());
            g.SetColor(faded);
        }
    }
    return true;
}

void TImageExRenderable::EndDraw(Graphics& g, const SavedState& saved)
{
    g.SetLinearFilter(saved.linear);
    g.SetAlphaBlend(saved.alphaBlend);
    g.SetBlendMode(saved.blend);
    g.SetColor(saved.color);
    g.SetTintImages(saved.tint);
}

void TImageExRenderable::StepAnimation()
{
    // Runs once per draw call, after BeginDraw has made sure that there is an image. While nothing
    // is playing, the current frame stays as it was last set.
    if (mTimer < 0.0f)
        mTimer = 0.0f;
    if (mPlaying) {
        const int t = HundredthsOf(mTimer);
        // The start frame is added to the animation's cell, so the sum may pass the last frame;
        // FrameSource wraps it back into the grid.
        mCurrentFrame = ClampToInt16(mImage->GetAnimCel(static_cast<float>(t)) + mStartFrame);
        if (mEndCallback && !mPaused) {
            // The total time is in hundredths, hence the division of the timer. Once it is reached
            // the test holds at every draw, so the callback runs again each time until playback is
            // stopped, paused or rewound or the callback is removed.
            const AnimInfo* info = mImage->GetAnimInfo();
            if (info && info->mTotalAnimTime > 0 &&
                static_cast<float>(info->mTotalAnimTime) <= mTimer / kHundredth) {
                // A copy: the callback may replace it or drop this image.
                const boost::function<void()> callback = mEndCallback;
                callback();
            }
        }
        if (mReversed)
            mCurrentFrame = static_cast<std::int16_t>(mFrameCount - mCurrentFrame % mFrameCount - 1);
    }
}

bool TImageExRenderable::FrameSource(int frame, FRect& source) const
{
    // Frames run along the rows and wrap at the end of the grid: with 4 columns and 2 rows, frame
    // 6 is column 2, row 1, and frame 9 is column 1, row 0 again.
    const int column = frame % mColumns;
    const int row = frame / mColumns % mRows;
    const float cellX = static_cast<float>(column * mCellWidth);
    const float cellY = static_cast<float>(row * mCellHeight);
    source = FRect(cellX + mSourceRect.mX, cellY + mSourceRect.mY, mSourceRect.mWidth, mSourceRect.mHeight);
    // False when the part starts left of or above the image, as a negative frame or source offset
    // can make it; the right and bottom edges are not tested.
    return source.mX >= 0.0f && source.mY >= 0.0f;
}

float TImageExRenderable::FrameOffsetX() const
{
    // A full cell gives 0; a source 96 wide over a cell of 64 gives 16.
    return (mSourceRect.mWidth - static_cast<float>(GetWidth())) * 0.5f;
}

bool TImageExRenderable::IsPanned() const
{
    // The pan is tested before the image is read: SetImage zeroes both pans, so an image set to
    // null by the end callback is not dereferenced here.
    return (mPanU != 0.0f || mPanV != 0.0f) && mImage->GetWrapAllowed();
}

void TImageExRenderable::Draw(Graphics& g, const BrioTransform2D& matrix)
{
    SavedState saved;
    if (!BeginDraw(g, saved))
        return;
    // Must come before FrameSource, which needs the new frame.
    StepAnimation();

    FRect source;
    const bool inside = FrameSource(mCurrentFrame, source);
    if (IsPanned()) {
        // SavedState does not hold the address mode, so it is kept and put back here.
        const int addressMode = g.GetTextureAddressMode();
        g.SetTextureAddressMode(kAddressWrap);
        // A positive pan moves the source back, which can make it negative. Wrapped addressing
        // covers that, so this branch ignores the result of FrameSource.
        source.mX -= mPanU;
        source.mY -= mPanV;
        g.DrawImageTransformed(mImage, matrix, source, FrameOffsetX(), 0.0f);
        g.SetTextureAddressMode(addressMode);
    } else if (inside) {
        g.DrawImageTransformed(mImage, matrix, source, FrameOffsetX(), 0.0f);
    }
    EndDraw(g, saved);
}

void TImageExRenderable::DrawBatch(Graphics& g, const std::vector<Place>& places)
{
    if (places.empty())
        return;
    SavedState saved;
    if (!BeginDraw(g, saved))
        return;
    // One step serves the whole batch: all places share the timer, and the end callback runs at
    // most once per call, however many places there are.
    StepAnimation();
    // The image may have gone with the end callback.
    if (mImage) {
        const bool panned = IsPanned();
        const int addressMode = g.GetTextureAddressMode();
        if (panned)
            g.SetTextureAddressMode(kAddressWrap);
        std::vector<Placement> placements;
        placements.reserve(places.size());
        for (const Place& place : places) {
            FRect source;
            // A negative frame in a place stands for the current frame of the animation; other
            // values pick a fixed cell.
            const bool inside = FrameSource(place.frame < 0 ? mCurrentFrame : ClampToInt16(place.frame), source);
            if (panned) {
                source.mX -= mPanU;
                source.mY -= mPanV;
                // Panned places are drawn at once, one by one, while the wrap mode is on; the
                // others are collected and go out together below, in the order given.
                g.DrawImageTransformed(mImage, place.matrix, source, FrameOffsetX(), 0.0f);
            } else if (inside) {
                placements.push_back({place.matrix, source});
            }
        }
        if (panned)
            g.SetTextureAddressMode(addressMode);
        DrawPlacements(g, mImage, placements, FrameOffsetX(), 0.0f);
    }
    // Also needed when the callback removed the image, since BeginDraw has already changed the
    // context.
    EndDraw(g, saved);
}

template <class Archive>
void TImageExRenderable::save(Archive& ar, const unsigned int /*version*/) const
{
    ar << boost::serialization::base_object<TRenderable>(*this);
    ar << mCurrentFrame;
    ar << mUseOwnColor << mPlaying << mVisible << mReversed;
    SaveImageRef(ar, mImage);
    ar << mSourceRect;
    ar << mTimer;
    ar << mColumns << mRows << mCellWidth << mCellHeight << mStartFrame << mFrameCount;
    ar << mPanU << mPanV << mPanSpeedU << mPanSpeedV;
    ar << mPaused << mLinearFiltering << mUseAlpha;
    ar << mColor << mParentColor << mEffectiveColor;
    // Saved as a shared pointer: a fader that other objects in the same archive also hold comes
    // back as one object. The end callback is not written, so its owner has to set it again after
    // loading.
    ar << mFader;
    ar << mBlendSource << mBlendDestination;
}

template <class Archive>
void TImageExRenderable::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<TRenderable>(*this);
    ar >> mCurrentFrame;
    ar >> mUseOwnColor >> mPlaying >> mVisible >> mReversed;
    // Restores the pointer without going through SetImage, which would reset the fields read
    // before it. The grid therefore comes from the archive and is not measured from the image
    // again.
    LoadImageRef(ar, mImage);
    ar >> mSourceRect;
    ar >> mTimer;
    ar >> mColumns >> mRows >> mCellWidth >> mCellHeight >> mStartFrame >> mFrameCount;
    ar >> mPanU >> mPanV >> mPanSpeedU >> mPanSpeedV;
    ar >> mPaused >> mLinearFiltering >> mUseAlpha;
    ar >> mColor >> mParentColor >> mEffectiveColor;
    ar >> mFader;
    ar >> mBlendSource >> mBlendDestination;
    // The draw divides by these.
    mColumns = std::max<std::int16_t>(mColumns, 1);
    mRows = std::max<std::int16_t>(mRows, 1);
    mFrameCount = std::max<std::int16_t>(mFrameCount, 1);
}

// The template bodies live in this source file, so each archive type in use needs its
// instantiation here; another archive class needs its own lines.
template void TImageRenderable::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void TImageRenderable::load(BoundedIArchive&, const unsigned int);
template void TColorizedImageRenderable::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TColorizedImageRenderable::serialize(BoundedIArchive&, const unsigned int);
template void TImageCellRenderable::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void TImageCellRenderable::load(BoundedIArchive&, const unsigned int);
template void TImageExRenderable::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void TImageExRenderable::load(BoundedIArchive&, const unsigned int);

} // namespace Brio
