#pragma once

// Platform-internal: what the SDL renderer device and the software device share: the
// pipeline states, the matrices that take vertices to target pixels, and frame pacing.
#include "platform/FramePacer.h"
#include "platform/RenderDevice.h"

#include <atomic>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Pixels left <= x < right, top <= y < bottom of a target.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

// Passes into a render target that begin with a clear are kept: the next pass into that
// target is taken down first, compared with the kept one operation by operation, and drawn
// again only inside the rectangles where the two differ or where it draws beyond its first
// clear (each operation cut to them, every pixel as the whole pass would draw it). A frame
// whose pictures stand still costs the comparison alone. An operation that draws a target
// changed by one such pass since differs only where it reads what that pass drew again.
// Passes into the window are kept too (TargetSize answers for the window). Where the window's
// buffer holds nothing defined after a present, a window pass that differs at all is drawn
// whole; one that does not is not drawn, and the frame need not be presented: the window
// still shows it.
class RenderDeviceBase : public RenderDevice {
public:
    void SetRenderState(RenderState state, std::uint32_t value) override;
    void SetStageState(int stage, StageState state, int value) override;
    void SetDefaultMaterial() override {}
    void SetTransform(TransformKind kind, const float matrix[16]) override;
    void SetViewport(int x, int y, int width, int height) override;

    void Clear(std::uint32_t color) final;
    bool SetRenderTarget(DeviceTexture* target) final;
    DeviceStats GetStats() const final { return mStats; }
    void DrawTriangles(const DeviceVertex* vertices, int count) final;
    void DrawLines(const DeviceLineVertex* vertices, int count) final;

protected:
    RenderDeviceBase();

    struct Matrix4 {
        float m[16];
    };

    // What the device does at once.
    virtual void ClearNow(std::uint32_t color) = 0;
    virtual bool SetRenderTargetNow(DeviceTexture* target) = 0;
    virtual void DrawTrianglesNow(const DeviceVertex* vertices, int count) = 0;
    virtual void DrawLinesNow(const DeviceLineVertex* vertices, int count) = 0;
    // The first stage's texture, and the texture bound there again (one the device no longer
    // has binds nothing).
    virtual DeviceTexture* StageTexture() const = 0;
    virtual void BindStageTexture(DeviceTexture* texture) = 0;
    // Width and height of a render target, or of the window (null) where passes into it are
    // kept; false for anything else.
    virtual bool TargetSize(DeviceTexture* texture, int& width, int& height) const = 0;
    // Drawing and clearing leave the pixels outside the rectangle (in pixels of the current
    // target) alone, and those inside as they would be without it; null: no limit.
    virtual void SetScissor(const PixelRect* rect) = 0;

    // Draws the pass being taken down, where it differs from the target's kept pass. Called
    // before anything that reads or changes what the pass uses or makes.
    void FinishPass();
    // Kept passes are forgotten: their targets no longer hold what they drew.
    void ForgetKeptPasses();
    void ForgetKeptPass(DeviceTexture* target);
    // The texture's pixels changed outside drawing (a lock).
    void TextureChanged(DeviceTexture* texture);
    // A device that drops its draws (frames nobody looks at) keeps no passes meanwhile.
    virtual bool SkipsPixels() const { return false; }
    // Nor while it keeps the owners of pixels: every draw then marks them as it goes.
    virtual bool KeepsOwners() const { return false; }
    // Whether the window's buffer keeps what was drawn into it after a present.
    virtual bool WindowKeepsPixels() const { return true; }

    // Present's record of whether the frame it ended drew what the window already showed.
    void FrameShownAgain(bool same) { mShownAgain = same; }
    // The last frame presented drew what the window already showed, and nothing was drawn,
    // no texture changed and no kept pass was forgotten since: a frame drawn now from an
    // unchanged scene would be the same again.
    bool ShownAgain() const { return mShownAgain; }

    // True when the window shows the last frame presented and nothing was drawn into it since:
    // presenting again would show the same. Called by Present, after FinishPass.
    bool WindowUnchanged() const { return mWindowShown && !mWindowDrawn; }
    // The frame has gone to the window (shown: it holds the window's kept pass, if any).
    void WindowPresented(bool shown);
    // The window's pixels are lost (uncovered, resized): the next frame draws it whole and is
    // presented.
    void WindowLost();
    // Before the window's buffer is read: draws the kept pass into it when it does not hold it.
    void MakeWindowCurrent();

    // World, view and projection, then clip space to pixels of the viewport (its corner at 0, 0).
    void UpdateTransform();
    // A vertex in viewport pixels; w is its homogeneous weight (1 for every 2D vertex).
    void Transform(float x, float y, float z, float& px, float& py, float& w) const
    {
        const float* f = mFinal.m;
        px = x * f[0] + y * f[4] + z * f[8] + f[12];
        py = x * f[1] + y * f[5] + z * f[9] + f[13];
        w = mAffine ? 1.0f : x * f[3] + y * f[7] + z * f[11] + f[15];
    }
    // With vertical sync on, waits out what is left of the refresh interval (0 Hz: 60 Hz).
    void PaceFrame(int refreshRate);

    DeviceStats mStats;

    bool mBlendEnabled = true;
    BlendFactor mSrcBlend = BlendFactor::SrcAlpha;
    BlendFactor mDstBlend = BlendFactor::InvSrcAlpha;
    std::uint32_t mBlendConstant = 0;
    bool mBlendDirty = true;  // a blend state changed since the device last looked
    FillMode mFillMode = FillMode::Solid;
    int mMinFilter = 1;
    int mMagFilter = 1;
    bool mWrapU = false;
    bool mWrapV = false;
    TextureOp mColorOp = TextureOp::Modulate;
    TextureOp mAlphaOp = TextureOp::Modulate;
    bool mVSync = false;

    int mViewportX = 0, mViewportY = 0, mViewportWidth = 0, mViewportHeight = 0;
    Matrix4 mProjection, mView, mWorld, mFinal;
    bool mTransformDirty = true;
    bool mAffine = true;

private:
    struct Operation {
        enum class Kind : int { Clear, Triangles, Lines } kind = Kind::Clear;
        std::uint32_t clearColor = 0;
        bool blendEnabled = true;
        BlendFactor srcBlend = BlendFactor::SrcAlpha, dstBlend = BlendFactor::InvSrcAlpha;
        std::uint32_t blendConstant = 0;
        FillMode fillMode = FillMode::Solid;
        int minFilter = 1, magFilter = 1;
        bool wrapU = false, wrapV = false;
        TextureOp colorOp = TextureOp::Modulate, alphaOp = TextureOp::Modulate;
        DeviceTexture* texture = nullptr;
        std::uint64_t textureSerial = 0;
        std::uint32_t textureVersion = 0;
        int viewport[4] = {};
        Matrix4 final{};
        bool affine = true;
        std::size_t first = 0, count = 0;  // vertices of the pass's list of their kind
        PixelRect bounds;                  // the pixels it may change
    };
    struct Pass {
        std::uint64_t targetSerial = 0;
        PixelRect fresh;  // what its first operation, a clear, cleared
        // The target's pixels that changed from version changedFrom to its version after the
        // pass (changedWhole: all of them).
        std::uint32_t changedFrom = 0, changedTo = 0;
        bool changedWhole = true;
        std::vector<PixelRect> changed;
        std::vector<Operation> operations;
        std::vector<DeviceVertex> triangles;
        std::vector<DeviceLineVertex> lines;
        void Clear()
        {
            operations.clear();
            triangles.clear();
            lines.clear();
        }
    };

    // Starts taking down a pass into the current target when its first operation is a clear.
    bool StartPass(bool clearing);
    // An operation drawn at once: the current target no longer holds its kept pass.
    void DrawnDirectly();
    Operation CurrentOperation(Operation::Kind kind);
    PixelRect Bounds(const float* xy, std::size_t points) const;
    // The bounds of the vertices after the current transform.
    template <typename Vertex>
    PixelRect VertexBounds(const Vertex* vertices, int count);
    // sameTexels false: the two may differ in their texture's version alone.
    static bool SameOperation(const Pass& a, const Operation& x, const Pass& b, const Operation& y,
                              bool sameTexels = true);
    // The rectangles where two passes into one target may differ.
    void Differences(const Pass& kept, const Pass& now, std::vector<PixelRect>& out) const;
    bool Align(const Pass& kept, std::size_t k0, std::size_t k1, const Pass& now, std::size_t n0, std::size_t n1,
               std::vector<std::pair<std::size_t, std::size_t>>& pairs) const;
    // Where an operation that draws a render target may read the target's pixels that changed
    // since version `from`; false when that is not known.
    bool ReadsOfChanges(const Pass& pass, const Operation& op, std::uint32_t from, std::vector<PixelRect>& out) const;
    // Every operation, inside each rectangle (null: everywhere).
    void Replay(const Pass& pass, const std::vector<PixelRect>* rects);

    FramePacer mPacer;
    // Set by SetRenderTarget until the first operation: the target (null: the window) whose
    // pass may be kept.
    bool mPassPending = false;
    DeviceTexture* mPassTarget = nullptr;
    bool mRecording = false;
    DeviceTexture* mRecordingTarget = nullptr;
    int mPassWidth = 0, mPassHeight = 0;
    Pass mPass;
    std::unordered_map<DeviceTexture*, Pass> mKept;
    // Drawing reached the window since the last present; the window shows what it held then.
    bool mWindowDrawn = false;
    bool mWindowShown = false;
    // Cleared by textures changed on other threads too.
    std::atomic<bool> mShownAgain{false};
    std::vector<PixelRect> mDamage;
    std::vector<float> mCorners;
    // Scratch of Differences.
    mutable std::vector<PixelRect> mReads;
    mutable std::vector<std::pair<std::size_t, std::size_t>> mPairs;
    mutable std::vector<long> mReach;
    mutable std::vector<std::vector<long>> mTrace;
};

} // namespace platform
