#pragma once

// Platform-internal: what the SDL renderer device and the software device share: the
// pipeline states, the matrices that take vertices to target pixels, and frame pacing.
#include "platform/FramePacer.h"
#include "platform/RenderDevice.h"

namespace platform {

class RenderDeviceBase : public RenderDevice {
public:
    void SetRenderState(RenderState state, std::uint32_t value) override;
    void SetStageState(int stage, StageState state, int value) override;
    void SetDefaultMaterial() override {}
    void SetTransform(TransformKind kind, const float matrix[16]) override;
    void SetViewport(int x, int y, int width, int height) override;

protected:
    RenderDeviceBase();

    struct Matrix4 {
        float m[16];
    };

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
    FramePacer mPacer;
};

} // namespace platform
