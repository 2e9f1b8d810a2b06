#pragma once

// Clip contents that draw one image resource with the matrix their clip hands them: a still
// image, a still image with a colour, a strip of animation cells, and the general image with
// cell animation, panning, colours, blending and an optional fader.
//
// Images belong to the resource manager; contents hold plain pointers and never free them.
// Archives keep an image as a reference to its resource record.

#include "framework/graphics/Color.h"
#include "framework/graphics/Geometry.h"
#include "framework/scene/ClipContent.h"

#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class Image;
class TFader;

class TImageRenderable : public TRenderable {
public:
    TImageRenderable() = default;
    // transformed false: drawn with the translation of the matrix only.
    TImageRenderable(Image* image, bool transformed) : mImage(image), mTransformed(transformed) {}

    TClipContent* Clone() const override { return new TImageRenderable(*this); }
    // White, centred on the matrix's origin; the context's colour is left as it was.
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    virtual void SetVisible(bool visible) { mVisible = visible; }

    bool IsVisible() const { return mVisible; }
    Image* GetImage() const { return mImage; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

protected:
    Image* mImage = nullptr;
    bool mTransformed = false;
    bool mVisible = true;
};

// A still image drawn with its own colour as the tint around the draw. Only archives make it.
class TColorizedImageRenderable : public TImageRenderable {
public:
    TColorizedImageRenderable() = default;
    TColorizedImageRenderable(Image* image, bool transformed) : TImageRenderable(image, transformed) {}

    TClipContent* Clone() const override { return new TColorizedImageRenderable(*this); }
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;

    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() const { return mColor; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    Color mColor = Color::Black;
};

// A strip of equal cells played by the image resource's animation timing. Cells lie side by
// side (horizontal), stacked from the top, or stacked from the bottom.
class TImageCellRenderable : public TRenderable {
public:
    TImageCellRenderable() = default;
    TImageCellRenderable(Image* image, bool horizontal, bool bottomUp)
        : mImage(image), mHorizontal(horizontal), mBottomUp(bottomUp)
    {
    }

    TClipContent* Clone() const override { return new TImageCellRenderable(*this); }
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    void Update(float dt) override { mTimer += dt; }

    void ResetTime() { mTimer = 0.0f; }
    float GetTime() const { return mTimer; }
    Image* GetImage() const { return mImage; }
    bool IsHorizontal() const { return mHorizontal; }
    bool IsBottomUp() const { return mBottomUp; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    Image* mImage = nullptr;
    float mTimer = 0.0f;
    bool mHorizontal = true;
    bool mBottomUp = false;
};

// The general image: a grid of cells played from a start frame, forwards or backwards, a
// source rectangle within the cell, texture panning, own and inherited colours, its own blend
// pair, filtering and alpha switches, and an optional fader whose alpha fades it out.
class TImageExRenderable : public TRenderable {
public:
    TImageExRenderable() = default;
    explicit TImageExRenderable(Image* image);
    // The image of the resource id.
    explicit TImageExRenderable(const std::string& id);
    // The fader's image; the fader becomes this image's fader.
    explicit TImageExRenderable(const boost::shared_ptr<TFader>& fader);

    TClipContent* Clone() const override { return new TImageExRenderable(*this); }
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    void SetParentColor(const Color& color) override;
    void Update(float dt) override;

    // One place of DrawBatch: where, and the frame shown there as Play(frame) and Stop() would
    // show it; a negative frame is the current one.
    struct Place {
        BrioTransform2D matrix;
        int frame = -1;
    };
    // The picture at each place in turn as Draw would draw it there, in one batch of the
    // renderer (one by one while the texture pans). The animation steps once for all of them.
    void DrawBatch(Graphics& g, const std::vector<Place>& places);

    // Every field back to its default, the grid and source rectangle from the image; the
    // fader and the end callback stay.
    void SetImage(Image* image);
    void SetImage(const std::string& id);
    Image* GetImage() const { return mImage; }

    // Starts from the frame; an image of a single cell does not play.
    void Play(int startFrame);
    void Play() { Play(0); }
    // The start frame, timer 0.
    void Rewind();
    void Stop() { mPlaying = false; }
    void Pause() { mPaused = true; }
    void Resume() { mPaused = false; }
    bool IsPlaying() const { return mPlaying; }
    bool IsPaused() const { return mPaused; }
    void SetReversed(bool reversed) { mReversed = reversed; }
    bool IsReversed() const { return mReversed; }
    int GetCurrentFrame() const { return mCurrentFrame; }
    float GetTime() const { return mTimer; }

    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }
    // The callback form of SetVisible, saved with timed commands by name.
    void mSetVisible(bool visible) { mVisible = visible; }

    // Own colour; the effective colour is inherited x own.
    void SetColor(const Color& color);
    const Color& GetColor() const { return mColor; }
    const Color& GetEffectiveColor() const { return mEffectiveColor; }
    // Whether the draw uses the effective colour (else the inherited colour alone).
    void SetUseOwnColor(bool use) { mUseOwnColor = use; }
    bool GetUseOwnColor() const { return mUseOwnColor; }

    // 1: additive (source alpha, one); anything else: normal (source alpha, inverse).
    void SetBlendMode(int mode);
    void GetBlendFactors(int& source, int& destination) const;
    void SetUseAlpha(bool use) { mUseAlpha = use; }
    bool GetUseAlpha() const { return mUseAlpha; }
    void SetLinearFiltering(bool on) { mLinearFiltering = on; }
    bool GetLinearFiltering() const { return mLinearFiltering; }

    // Relative to the cell's corner.
    void SetSourceRect(float x, float y, float width, float height);
    const FRect& GetSourceRect() const { return mSourceRect; }
    // Texture offsets move by these every second, within one source-rectangle size.
    void SetPanSpeed(float u, float v);
    float GetPanU() const { return mPanU; }
    float GetPanV() const { return mPanV; }

    // The image's cel size truncated; 0 without an image.
    int GetWidth() const;
    int GetHeight() const;
    int GetColumns() const { return mColumns; }
    int GetRows() const { return mRows; }
    int GetFrameCount() const { return mFrameCount; }

    // Made over the image on first use.
    boost::shared_ptr<TFader> GetFader();
    // Called at every draw while the animation stands at its end; not saved.
    void SetEndCallback(boost::function<void()> callback) { mEndCallback = std::move(callback); }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    // The context's state Draw changes, put back by RestoreState.
    struct SavedState {
        bool linear;
        bool alphaBlend;
        std::uint32_t blend;
        Color color;
        bool tint;
    };
    // False, changing nothing, when nothing is drawn; else the context set for this picture.
    bool BeginDraw(Graphics& g, SavedState& saved);
    static void EndDraw(Graphics& g, const SavedState& saved);
    // The animation's frame at this draw (the end callback called at its end).
    void StepAnimation();
    // The part of the image that frame shows; false when it lies outside the image.
    bool FrameSource(int frame, FRect& source) const;
    float FrameOffsetX() const;
    // The texture pans (and wraps) at this draw.
    bool IsPanned() const;

    std::int16_t mCurrentFrame = 0;
    bool mUseOwnColor = false;
    bool mPlaying = false;
    bool mVisible = true;
    bool mReversed = false;
    Image* mImage = nullptr;
    FRect mSourceRect{0.0f, 0.0f, 0.0f, 0.0f};
    float mTimer = 0.0f;
    std::int16_t mColumns = 1;
    std::int16_t mRows = 1;
    std::int16_t mCellWidth = 0;
    std::int16_t mCellHeight = 0;
    std::int16_t mStartFrame = 0;
    std::int16_t mFrameCount = 1;
    float mPanU = 0.0f;
    float mPanV = 0.0f;
    float mPanSpeedU = 0.0f;
    float mPanSpeedV = 0.0f;
    bool mPaused = false;
    bool mLinearFiltering = true;
    bool mUseAlpha = true;
    std::int32_t mBlendSource = 4;
    std::int32_t mBlendDestination = 5;
    Color mColor = Color::White;
    Color mParentColor = Color::White;
    Color mEffectiveColor = Color::White;
    boost::shared_ptr<TFader> mFader;
    boost::function<void()> mEndCallback;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::TImageRenderable, "Brio::TImageRenderable")
BOOST_CLASS_EXPORT_KEY2(Brio::TColorizedImageRenderable, "Brio::TColorizedImageRenderable")
BOOST_CLASS_EXPORT_KEY2(Brio::TImageCellRenderable, "Brio::TImageCellRenderable")
BOOST_CLASS_EXPORT_KEY2(Brio::TImageExRenderable, "Brio::TImageExRenderable")
