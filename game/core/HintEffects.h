#pragma once
// The effect objects a game screen owns, updates every frame and draws over its scene: the
// text hints (tooltip, message, tutorial), the pointing frames and the darkening highlight.

#include "framework/graphics/Color.h"
#include "framework/scene/ClipContent.h"
#include "framework/widgets/ButtonEx.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace Brio {

class Font;
class Graphics;
class Image;
class TTransform;

// The application's area (1024 x 768 without an application).
int GetAppWidth();
int GetAppHeight();
// The localized text of the id; the id itself, widened, when the table lacks it.
std::wstring GetLocalizedString(const std::string& id);
// The same; false when the table lacks the id.
bool LookupLocalizedString(const std::string& id, std::wstring& out);

// A text in a box that fades in, stays and fades out.
class Hint : public IHint {
public:
    // Background styles.
    static constexpr int kNoBackground = 0;
    static constexpr int kImageBackground = 1;
    static constexpr int kBoxBackground = 2;
    static constexpr int kFrameBackground = 3;

    // The text colour starts as the default colour.
    Hint();

    // Looks the text up and lays it out; nothing without a hint font.
    void SetText(const std::string& textId) override;
    // The same, with the text's first "%s" replaced by fillIn (a reason the game got from the
    // system, which no string table holds).
    void SetText(const std::string& textId, const std::wstring& fillIn);
    // The text was set with a fill-in: its id alone does not give it back.
    bool IsFilledIn() const { return mFilledIn; }
    // Visible for the duration between a fade in and a fade out.
    void Show(float seconds) override;
    // With fade: the fade out starts now, unless it has begun or the hint is gone; without: gone now.
    void Hide(bool fade) override;
    void HideNow() { mElapsed = mEndTime; }
    // Not timed, or not yet at its end.
    bool IsVisible() const { return !mTimed || mEndTime > mElapsed; }
    // Advances a visible hint; whether it was visible.
    bool Update(float dt);
    void ResetTime() { mElapsed = 0.0; }
    // Where a shown hint stands in its time (a saved one shown again).
    void SetElapsed(double elapsed) { mElapsed = elapsed; }
    // 0..255 along the fade in, the hold and the fade out.
    int GetAlpha() const;

    // Near (x, y), kept on screen; nothing while not visible.
    void DrawAt(Graphics& g, float x, float y);
    // The box's top-left corner at (x, y).
    void Draw(Graphics& g, float x, float y);

    const std::string& GetTextId() const { return mTextId; }
    const std::wstring& GetText() const { return mText; }
    void SetTimed(bool timed) { mTimed = timed; }
    bool IsTimed() const { return mTimed; }
    void SetBackgroundStyle(int style) { mBackgroundStyle = style; }
    int GetBackgroundStyle() const { return mBackgroundStyle; }
    void SetFadeTime(double seconds) { mFadeTime = seconds; }
    double GetFadeTime() const { return mFadeTime; }
    void SetWrapWidth(float width) { mWrapWidth = width; }
    float GetWrapWidth() const { return mWrapWidth; }
    void SetColor(int red, int green, int blue, int alpha) { mTextColor = Color(red, green, blue, alpha); }
    double GetElapsed() const { return mElapsed; }
    double GetEndTime() const { return mEndTime; }
    int GetLineCount() const { return mLineCount; }
    float GetTextWidth() const { return mTextWidth; }
    float GetLineHeight() const { return mLineHeight; }
    float GetBoxWidth() const { return mBoxWidth; }
    float GetBoxHeight() const { return mBoxHeight; }

    // Settings of every hint; the images and the font are not owned.
    static void SetFont(Font* font);
    static Font* GetFont();
    static void SetFrameImages(const std::string& cornerId, const std::string& borderId);
    static void SetDefaultColor(const Color& color);
    static void SetWrapJustification(int justification);
    static void SetBackgroundImage(Image* image);

private:
    void LayOut();

    std::uint8_t mAlpha = 255;
    bool mTimed = false;
    int mBackgroundStyle = kBoxBackground;
    double mElapsed = 0.0;
    double mEndTime = 0.0;
    double mFadeTime = 0.8;
    std::string mTextId;
    std::wstring mText;  // lines separated by NULs without a wrap width
    bool mFilledIn = false;
    int mLineCount = 0;
    float mTextWidth = 0.0f;
    float mLineHeight = 12.0f;
    float mBoxWidth = 1.0f;
    float mBoxHeight = 1.0f;
    float mWrapWidth = 0.0f;
    Color mTextColor = Color::White;
};

// A frame at one point with an arrow that bobs towards another, living by its timer hint.
class PointingHint {
public:
    PointingHint();

    // The frame and the mouse picture stand at (fromX, fromY); the arrow points from there at
    // (toX, toY).
    void Start(float fromX, float fromY, float toX, float toY, float seconds, bool showFrame);
    // A visible timer fades out.
    void Hide();
    void SetFadeTime(double seconds) { mTimer->SetFadeTime(seconds); }
    void Update(float dt);
    void Draw(Graphics& g);
    bool IsVisible() const { return mTimer->IsVisible(); }
    float GetPhase() const { return mPhase; }
    float GetFromX() const { return mFromX; }
    float GetFromY() const { return mFromY; }
    float GetToX() const { return mToX; }
    float GetToY() const { return mToY; }
    bool GetShowFrame() const { return mShowFrame; }
    const Hint& GetTimer() const { return *mTimer; }

    // Resource ids of the images every new hint looks up.
    static void SetImageIds(const std::string& arrow, const std::string& frame, const std::string& mouse0,
                            const std::string& mouse1, const std::string& mouse2);

    int mMouseImage = 0; // 0..2, or -1 for no frame and no mouse image

private:
    std::shared_ptr<Hint> mTimer;
    float mFromX = 512.0f;
    float mFromY = 384.0f;
    float mToX = 0.0f;
    float mToY = 0.0f;
    bool mShowFrame = true;
    float mPhase = 0.0f;
    Image* mArrow = nullptr;
    Image* mFrame = nullptr;
    Image* mMouse[3] = {nullptr, nullptr, nullptr};
};

// Darkens the screen through a mask painted from spot images, holds, then fades away.
class Highlighting : public TRenderable {
public:
    TClipContent* Clone() const override { return nullptr; }
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    void Draw(Graphics& g);

    // Hold seconds, alpha 0..255, fade seconds (at least 0.01); the spots go.
    void Start(float hold, int alpha, float fade);
    // A spot of the size (32..screen width) centred at (x, y); its index, -1 without a spot
    // image.
    int AddSpot(int x, int y, int size);
    // Empty for an index out of range.
    boost::shared_ptr<TTransform> GetSpot(int index) const;
    // Counts the hold, then fades; nothing without the spot image or once finished.
    void Update(float dt) override;
    // The fade starts with the next update.
    void FadeOut();
    bool IsFinished() const { return mFinished; }
    int GetAlpha() const { return mAlpha; }
    std::size_t GetSpotCount() const { return mSpots.size(); }
    // The mask texture, made by the first spot; null before.
    Image* GetMask() const { return mMask.get(); }

    // The spot image of every highlight; not owned.
    static void SetSpotImage(Image* image);

private:
    // Paints the spots into the render target and copies its pixels into the mask, the blue
    // channel becoming the alpha.
    void RenderMask();

    std::vector<boost::shared_ptr<TTransform>> mSpots;
    float mElapsed = 0.0f;
    float mHold = 1.0f;
    float mFade = 0.01f;
    int mFadeAlpha = 192;
    int mAlpha = 0;
    bool mFinished = false;
    std::shared_ptr<Image> mMask;
    std::shared_ptr<Image> mTarget;
};

// A spot effect the screen keeps and never starts.
class HoleHint : public TUpdatable {
public:
    TClipContent* Clone() const override { return nullptr; }

private:
    // Its state as the screen keeps it; nothing reads it while the effect never starts.
    [[maybe_unused]] std::uint8_t mMaxAlpha = 192;
    [[maybe_unused]] bool mFinished = false;
    [[maybe_unused]] float mElapsed = 0.0f;
    boost::shared_ptr<TTransform> mTransform;
};

} // namespace Brio
