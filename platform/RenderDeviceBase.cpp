#include "platform/RenderDeviceBase.h"

#include "platform/Clock.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace platform {

namespace {

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Multiply(const float* a, const float* b, float* r)
{
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[row * 4 + k] * b[k * 4 + col];
            r[row * 4 + col] = s;
        }
}

} // namespace

RenderDeviceBase::RenderDeviceBase()
{
    Identity(mProjection.m);
    Identity(mView.m);
    Identity(mWorld.m);
    Identity(mFinal.m);
}

void RenderDeviceBase::SetRenderState(RenderState state, std::uint32_t value)
{
    switch (state) {
    case RenderState::BlendEnable: mBlendEnabled = value != 0; break;
    case RenderState::SrcBlend: mSrcBlend = static_cast<BlendFactor>(value); break;
    case RenderState::DstBlend: mDstBlend = static_cast<BlendFactor>(value); break;
    case RenderState::BlendConstant: mBlendConstant = value; break;
    case RenderState::FillMode: mFillMode = static_cast<FillMode>(value); break;
    case RenderState::Lighting: break;  // vertex colours are always used as they are
    }
    mBlendDirty = true;
}

void RenderDeviceBase::SetStageState(int stage, StageState state, int value)
{
    if (stage != 0) return;  // only the first stage is drawn
    switch (state) {
    case StageState::MinFilter: mMinFilter = value; break;
    case StageState::MagFilter: mMagFilter = value; break;
    case StageState::ColorOp: mColorOp = static_cast<TextureOp>(value); break;
    case StageState::AlphaOp: mAlphaOp = static_cast<TextureOp>(value); break;
    case StageState::AddressU: mWrapU = value == 0; break;
    case StageState::AddressV: mWrapV = value == 0; break;
    case StageState::TexCoordIndex: break;  // one set of coordinates only
    }
}

void RenderDeviceBase::SetTransform(TransformKind kind, const float matrix[16])
{
    Matrix4& m = kind == TransformKind::Projection ? mProjection : kind == TransformKind::View ? mView : mWorld;
    std::memcpy(m.m, matrix, sizeof m.m);
    mTransformDirty = true;
}

void RenderDeviceBase::SetViewport(int x, int y, int width, int height)
{
    mViewportX = x;
    mViewportY = y;
    mViewportWidth = width;
    mViewportHeight = height;
    mTransformDirty = true;
}

void RenderDeviceBase::UpdateTransform()
{
    if (!mTransformDirty) return;
    mTransformDirty = false;
    const float hw = static_cast<float>(mViewportWidth) * 0.5f;
    const float hh = static_cast<float>(mViewportHeight) * 0.5f;
    // Clip (x, y, z, w) -> pixels (x*hw + w*hw, -y*hh + w*hh, z, w).
    float map[16] = {};
    map[0] = hw;
    map[5] = -hh;
    map[10] = 1.0f;
    map[12] = hw;
    map[13] = hh;
    map[15] = 1.0f;
    float worldView[16], withProjection[16];
    Multiply(mWorld.m, mView.m, worldView);
    Multiply(worldView, mProjection.m, withProjection);
    Multiply(withProjection, map, mFinal.m);
    const float* f = mFinal.m;
    mAffine = f[3] == 0.0f && f[7] == 0.0f && f[11] == 0.0f && f[15] == 1.0f;
}

void RenderDeviceBase::PaceFrame(int refreshRate)
{
    if (!mVSync) {
        mPacer.Reset();
        return;
    }
    const std::int64_t interval = 1000000 / (refreshRate > 0 ? refreshRate : 60);
    const std::int64_t wait =
        mPacer.AfterPresent(static_cast<std::int64_t>(MonotonicMicroseconds()), interval);
    if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

} // namespace platform
