#pragma once

// The drawing contexts every draw passes through to the renderer, and the GUI layer's queue.

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Geometry.h"
#include "framework/graphics/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brio {

class Font;

// What a drawing context draws with.
class GraphicsState {
public:
    // Clip = the application's area.
    GraphicsState();

    float mTransX = 0.0f;
    float mTransY = 0.0f;
    FRect mClipRect;
    Color mColor{0, 0, 0, 255};
    Font* mFont = nullptr;
    int mSrcBlend = kBlendSrcAlpha;
    int mDestBlend = kBlendInvSrcAlpha;
    bool mTintImages = false;
    bool mLinearFilter = true;
    bool mDrawHint = false;
    bool mImageBlending = true;  // the blend flag sent with image draws that carry one
    int mAddressMode = kAddressClamp;
};

// The drawing context every draw goes through: adds its translation and colour to each
// draw and forwards it to the renderer. State changes reach the renderer at once while the
// context is active. A copy takes the state, not the saved states.
class Graphics : public GraphicsState {
public:
    // Blend modes as SetBlendMode takes them; an explicit pair is 0xFFssdd00.
    static constexpr std::uint32_t kBlendNormal = 0;
    static constexpr std::uint32_t kBlendAdditive = 1;

    Graphics() = default;
    Graphics(const Graphics& other) : GraphicsState(other) {}
    Graphics& operator=(const Graphics& other);
    virtual ~Graphics() = default;

    // Text with its baseline at y; justification 0 centres on x, 1 ends at x, else starts there.
    virtual void DrawString(const std::wstring& text, float x, float y, int justification,
                            const BrioTransform2D* transform);
    virtual void RenderImageTransformed(Image* image, const cMatrix3x3& matrix, const ImageDrawParams& params);
    virtual void RenderImage(Image* image, float x, float y, const ImageDrawParams& params);
    virtual void RenderFillRectTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color);
    virtual void RenderRect(float x, float y, float width, float height, std::uint32_t color);
    virtual void RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color);
    virtual void RenderImageBatchTransformed(Image* image, const SpriteItemTransformed* items, int count);
    virtual void RenderImageBatch(Image* image, const SpriteItem* items, int count);
    // Whether state changes go to the renderer at once.
    virtual bool IsActive() const { return true; }

    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() const { return mColor; }
    // Stored only; SetBlendMode sends a pair to the renderer.
    void SetBlendFactors(int source, int destination);
    void GetBlendFactors(int& source, int& destination) const;
    void SetBlendMode(std::uint32_t mode);
    std::uint32_t GetBlendMode() const;
    void SetLinearFilter(bool on);
    bool GetLinearFilter() const { return mLinearFilter; }
    void SetTextureAddressMode(int mode);
    int GetTextureAddressMode() const { return mAddressMode; }
    // Kept for renderables to decide whether to pass a colour; draws here always tint.
    void SetTintImages(bool tint) { mTintImages = tint; }
    bool GetTintImages() const { return mTintImages; }
    void SetImageBlending(bool blend) { mImageBlending = blend; }
    bool GetImageBlending() const { return mImageBlending; }
    void SetAlphaBlend(bool blend) { SetImageBlending(blend); }
    bool GetAlphaBlend() const { return GetImageBlending(); }
    void SetDrawHint(bool hint) { mDrawHint = hint; }
    bool GetDrawHint() const { return mDrawHint; }
    void SetTranslation(float x, float y) { mTransX = x; mTransY = y; }
    void Translate(float dx, float dy) { mTransX += dx; mTransY += dy; }
    float GetTranslateX() const { return mTransX; }
    float GetTranslateY() const { return mTransY; }
    void SetClipRect(float x, float y, float width, float height);
    void SetClipRect(const FRect& rect) { SetClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    // Narrows the clip to the rectangle, given relative to the translation.
    void ClipRect(float x, float y, float width, float height);
    void ClipRect(const FRect& rect) { ClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    void ResetClipRect();
    const FRect& GetClipRect() const { return mClipRect; }
    void PushState();
    // Back to the last pushed state, sent to the renderer again; nothing when none is saved.
    void PopState();
    // A plain context with this state.
    std::unique_ptr<Graphics> CreateCopy() const;

    void DrawImage(Image* image, float x, float y);
    // The part src (pixels) at its own size.
    void DrawImage(Image* image, float x, float y, const FRect& src);
    // The part src stretched over dest.
    void DrawImage(Image* image, const FRect& dest, const FRect& src);
    void DrawImagePart(Image* image, const FRect& dest, const FRect& src) { DrawImage(image, dest, src); }
    void DrawImageStretched(Image* image, float x, float y, float width, float height);
    // The image centred on the transform's origin, moved by (x, y).
    void DrawImageTransformed(Image* image, const BrioTransform2D& transform, float x, float y);
    void DrawImageTransformed(Image* image, const BrioTransform2D& transform, const FRect& src, float x, float y);
    // Nothing when the colour's alpha is 0.
    void FillRect(float x, float y, float width, float height);
    void FillRect(const FRect& rect) { FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    // A width x height rectangle centred on the transform's origin.
    void FillRectTransformed(const BrioTransform2D& transform, float width, float height);
    void DrawRect(float x, float y, float width, float height);
    void DrawRect(const FRect& rect) { DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    void DrawLine(int x1, int y1, int x2, int y2);
    // The caller's items stay as they are; the translation goes on a copy.
    void DrawImageBatch(Image* image, const SpriteItem* items, int count);
    void DrawImageBatchTransformed(Image* image, const SpriteItemTransformed* items, int count);
    // Line i of the wrapped text at (x, y + i x line spacing).
    void DrawStringWordWrapped(const std::wstring& text, float x, float y, float maxWidth, int justification,
                               const BrioTransform2D* transform);
    // Breaks the text into lines narrower than maxWidth in this context's font, at spaces where
    // it can; nothing without a font.
    void SplitIntoLines(const std::wstring& text, float maxWidth, std::vector<std::wstring>& lines) const;

private:
    std::vector<GraphicsState> mStack;
};

// Line spacing times the number of lines the text wraps into; 0 without a font.
float GetWordWrappedHeight(const Font* font, const std::wstring& text, float maxWidth);

// One queued draw of the GUI layer: the state it was made with and what it draws.
struct GuiDrawEntry {
    enum Kind : int {
        kImage = 0,
        kImageTransformed = 1,
        kFillRectTransformed = 2,
        kRect = 3,
        kLine = 4,
        kImageBatchTransformed = 5,
        kString = 6,
    };

    GuiDrawEntry(const GraphicsState& state, int kind) : mState(state), mKind(kind) {}

    GraphicsState mState;
    int mKind;
    Image* mImage = nullptr;
    ImageDrawParams mParams;
    cMatrix3x3 mMatrix;
    std::uint32_t mColor = 0;
    std::vector<SpriteItemTransformed> mSprites;
    int mCount = 0;  // sprites, or the text's justification
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    std::shared_ptr<BrioTransform2D> mTransform;
    // The entry of DrawOwners that queued it (0: none).
    std::uint32_t mOwner = 0;
    std::wstring mText;
};

// The GUI layer's context: draws are queued with their state and replayed by Flush, after
// the rest of the frame. While flushing, draws go straight to the renderer.
class GuiGraphics : public Graphics {
public:
    void DrawString(const std::wstring& text, float x, float y, int justification,
                    const BrioTransform2D* transform) override;
    void RenderImageTransformed(Image* image, const cMatrix3x3& matrix, const ImageDrawParams& params) override;
    void RenderImage(Image* image, float x, float y, const ImageDrawParams& params) override;
    void RenderFillRectTransformed(const cMatrix3x3& matrix, float width, float height, std::uint32_t color) override;
    void RenderRect(float x, float y, float width, float height, std::uint32_t color) override;
    void RenderLine(float x1, float y1, float x2, float y2, std::uint32_t color) override;
    void RenderImageBatchTransformed(Image* image, const SpriteItemTransformed* items, int count) override;
    void RenderImageBatch(Image* image, const SpriteItem* items, int count) override;
    bool IsActive() const override { return mActive; }

    void ClearQueue() { mQueue.clear(); }
    void Flush();

private:
    GuiDrawEntry& Queue(int kind);

    std::vector<GuiDrawEntry> mQueue;
    bool mActive = false;
    bool mPassThrough = false;
};

// The shared GUI-layer context, made on first use, with the state of g copied in.
GuiGraphics& GetGuiGraphics(const Graphics& g);

} // namespace Brio
