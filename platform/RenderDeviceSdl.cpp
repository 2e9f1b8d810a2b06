#include "platform/RenderDeviceSdl.h"

#include "platform/SdlWindowHandle.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace platform {

namespace {

class SdlTexture final : public DeviceTexture {
public:
    SDL_Texture* sdl = nullptr;
    int width = 0;
    int height = 0;
    bool target = false;
    std::vector<std::uint32_t> pixels;  // CPU copy of an ordinary texture
    // Changed part of the CPU copy not yet on the GPU (empty when dirtyW == 0).
    int dirtyX = 0, dirtyY = 0, dirtyW = 0, dirtyH = 0;
    int scaleMode = -1;  // last SDL_ScaleMode applied, -1 none yet
    SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
    std::uint32_t modulation = 0xFFFFFFFF;  // last colour/alpha modulation set on the texture

    void MarkDirty(int x, int y, int w, int h)
    {
        if (dirtyW == 0) {
            dirtyX = x; dirtyY = y; dirtyW = w; dirtyH = h;
            return;
        }
        const int x2 = std::max(dirtyX + dirtyW, x + w);
        const int y2 = std::max(dirtyY + dirtyH, y + h);
        dirtyX = std::min(dirtyX, x);
        dirtyY = std::min(dirtyY, y);
        dirtyW = x2 - dirtyX;
        dirtyH = y2 - dirtyY;
    }
};

SdlTexture* Cast(DeviceTexture* texture)
{
    return static_cast<SdlTexture*>(texture);
}

struct Matrix4 {
    float m[16];
};

Matrix4 Identity()
{
    Matrix4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[row * 4 + k] * b.m[k * 4 + col];
            r.m[row * 4 + col] = s;
        }
    return r;
}

SDL_BlendFactor ToSdlFactor(BlendFactor f)
{
    switch (f) {
    case BlendFactor::Zero: return SDL_BLENDFACTOR_ZERO;
    case BlendFactor::One: return SDL_BLENDFACTOR_ONE;
    case BlendFactor::SrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
    case BlendFactor::InvSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha: return SDL_BLENDFACTOR_DST_ALPHA;
    case BlendFactor::InvDstAlpha: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DstColor: return SDL_BLENDFACTOR_DST_COLOR;
    case BlendFactor::InvDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    case BlendFactor::Constant: return SDL_BLENDFACTOR_ONE;        // folded into the colour
    case BlendFactor::InvConstant: return SDL_BLENDFACTOR_ONE;     // folded into the colour
    }
    return SDL_BLENDFACTOR_ONE;
}

// The predefined SDL mode with the same colour result, if any.
bool PredefinedMode(BlendFactor src, BlendFactor dst, SDL_BlendMode& mode)
{
    using F = BlendFactor;
    if (src == F::SrcAlpha && dst == F::InvSrcAlpha) mode = SDL_BLENDMODE_BLEND;
    else if (src == F::SrcAlpha && dst == F::One) mode = SDL_BLENDMODE_ADD;
    else if ((src == F::DstColor && dst == F::Zero) || (src == F::Zero && dst == F::SrcColor)) mode = SDL_BLENDMODE_MOD;
    else if (src == F::DstColor && dst == F::InvSrcAlpha) mode = SDL_BLENDMODE_MUL;
    else if (src == F::One && dst == F::Zero) mode = SDL_BLENDMODE_NONE;
    else return false;
    return true;
}

std::uint8_t Channel(std::uint32_t c, int shift) { return static_cast<std::uint8_t>((c >> shift) & 0xFF); }

std::uint32_t ScaleColor(std::uint32_t c, std::uint32_t k)
{
    std::uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= ((Channel(c, shift) * Channel(k, shift) + 127) / 255) << shift;
    return r;
}

class SdlRenderDevice final : public RenderDevice {
public:
    SdlRenderDevice(SDL_Renderer* renderer, SDL_Surface* ownedSurface, DeviceCaps caps)
        : mRenderer(renderer), mSurface(ownedSurface), mCaps(caps)
    {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0) {
            const int side = std::min(info.max_texture_width, info.max_texture_height);
            if (side > 0) mCaps.maxTextureSize = std::min(mCaps.maxTextureSize, side);
        }
        mProjection = mView = mWorld = Identity();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        SetViewport(0, 0, w, h);
    }

    ~SdlRenderDevice() override
    {
        if (mWatching) SDL_DelEventWatch(ResetEventWatch, this);
        DestroyDoomed();
        for (SdlTexture* t : mTextures) {
            if (t->sdl) SDL_DestroyTexture(t->sdl);
            delete t;
        }
        SDL_DestroyRenderer(mRenderer);
        if (mSurface) SDL_FreeSurface(mSurface);
    }

    SDL_Renderer* Sdl() const { return mRenderer; }

    // Lost targets or a lost device are reported by events; the watch sees them as they come.
    void WatchResetEvents()
    {
        SDL_AddEventWatch(ResetEventWatch, this);
        mWatching = true;
    }

    static int ResetEventWatch(void* self, SDL_Event* event)
    {
        HandleRenderEvent(*static_cast<SdlRenderDevice*>(self), *event);
        return 0;
    }

    DeviceCaps GetCaps() const override { return mCaps; }

    DeviceTexture* CreateTexture(int width, int height) override
    {
        if (width <= 0 || height <= 0) return nullptr;
        auto* t = new SdlTexture;
        t->width = width;
        t->height = height;
        t->pixels.assign(static_cast<std::size_t>(width) * height, 0u);
        t->MarkDirty(0, 0, width, height);
        mTextures.insert(t);
        return t;
    }

    DeviceTexture* CreateTargetTexture(int width, int height) override
    {
        if (width <= 0 || height <= 0) return nullptr;
        SDL_Texture* sdl = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, width, height);
        if (!sdl) return nullptr;
        auto* t = new SdlTexture;
        t->sdl = sdl;
        t->width = width;
        t->height = height;
        t->target = true;
        mTextures.insert(t);
        // A new target's content is undefined: start from transparent black.
        SDL_Texture* previous = SDL_GetRenderTarget(mRenderer);
        SDL_SetRenderTarget(mRenderer, sdl);
        SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 0);
        SDL_RenderClear(mRenderer);
        SDL_SetRenderTarget(mRenderer, previous);
        ApplyViewport();
        return t;
    }

    void DestroyTexture(DeviceTexture* handle) override
    {
        SdlTexture* texture = Cast(handle);
        if (!texture || !mTextures.erase(texture)) return;
        for (SdlTexture*& bound : mStageTexture)
            if (bound == texture) bound = nullptr;
        if (texture->sdl) {
            // SDL objects belong to the main thread: others leave them to the next frame.
            if (SDL_ThreadID() == mMainThread) {
                if (mTarget == texture) SetRenderTarget(nullptr);
                SDL_DestroyTexture(texture->sdl);
            } else {
                if (mTarget == texture) mTarget = nullptr;
                std::lock_guard<std::mutex> guard(mDoomedMutex);
                mDoomed.push_back(texture->sdl);
            }
        }
        delete texture;
    }

    std::uint32_t* LockTexture(DeviceTexture* handle, int& pitchPixels) override
    {
        SdlTexture* texture = Cast(handle);
        if (!texture || texture->target) return nullptr;
        pitchPixels = texture->width;
        return texture->pixels.data();
    }

    void UnlockTexture(DeviceTexture* handle, int x, int y, int width, int height) override
    {
        SdlTexture* texture = Cast(handle);
        if (!texture || texture->target) return;
        const int x1 = std::max(0, x), y1 = std::max(0, y);
        const int x2 = std::min(texture->width, x + width), y2 = std::min(texture->height, y + height);
        if (x2 > x1 && y2 > y1) texture->MarkDirty(x1, y1, x2 - x1, y2 - y1);
    }

    bool ReadTexture(DeviceTexture* handle, int x, int y, int width, int height,
                     std::uint32_t* out) override
    {
        SdlTexture* texture = Cast(handle);
        if (!texture || !out || x < 0 || y < 0 || width < 0 || height < 0 ||
            x + width > texture->width || y + height > texture->height)
            return false;
        if (!texture->target) {
            for (int row = 0; row < height; ++row)
                std::memcpy(out + static_cast<std::size_t>(row) * width,
                            &texture->pixels[static_cast<std::size_t>(y + row) * texture->width + x],
                            static_cast<std::size_t>(width) * 4);
            return true;
        }
        return ReadTargetPixels(texture->sdl, x, y, width, height, out);
    }

    void SetRenderState(RenderState state, std::uint32_t value) override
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

    void SetStageState(int stage, StageState state, int value) override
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

    void SetStageTexture(int stage, DeviceTexture* texture) override
    {
        if (stage >= 0 && stage < kStageCount) mStageTexture[stage] = Cast(texture);
    }

    void SetDefaultMaterial() override {}

    void SetTransform(TransformKind kind, const float matrix[16]) override
    {
        Matrix4& m = kind == TransformKind::Projection ? mProjection
                   : kind == TransformKind::View ? mView : mWorld;
        std::memcpy(m.m, matrix, sizeof m.m);
        mTransformDirty = true;
    }

    void SetViewport(int x, int y, int width, int height) override
    {
        mViewport = SDL_Rect{x, y, width, height};
        ApplyViewport();
        mTransformDirty = true;
    }

    bool BeginScene() override
    {
        DestroyDoomed();
        return true;
    }
    bool EndScene() override { return true; }
    void Present() override
    {
        SDL_RenderPresent(mRenderer);
        DestroyDoomed();
    }

    void Clear(std::uint32_t color) override
    {
        SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(mRenderer, Channel(color, 16), Channel(color, 8), Channel(color, 0),
                               Channel(color, 24));
        SDL_RenderFillRect(mRenderer, nullptr);  // the viewport only
    }

    bool SetRenderTarget(DeviceTexture* handle) override
    {
        SdlTexture* target = Cast(handle);
        if (target && !target->target) return false;
        if (SDL_SetRenderTarget(mRenderer, target ? target->sdl : nullptr) != 0) return false;
        mTarget = target;
        ApplyViewport();
        return true;
    }

    DeviceTexture* GetRenderTarget() const override { return mTarget; }

    void SetVSync(bool on) override { SDL_RenderSetVSync(mRenderer, on ? 1 : 0); }

    void DrawTriangles(const DeviceVertex* vertices, int count) override
    {
        count -= count % 3;
        if (!vertices || count <= 0) return;
        UpdateTransform();
        SdlTexture* texture = mStageTexture[0];
        // Fold the stage operations into the vertex colour and the texture choice.
        bool useTexture = texture != nullptr;
        std::uint32_t orMask = 0;
        if (mColorOp == TextureOp::SelectVertex && mAlphaOp == TextureOp::SelectVertex) useTexture = false;
        if (useTexture && mColorOp == TextureOp::SelectTexture) orMask |= 0x00FFFFFF;
        if (useTexture && mAlphaOp == TextureOp::SelectTexture) orMask |= 0xFF000000;
        std::uint32_t constantScale = 0xFFFFFFFF;
        if (mBlendEnabled && mSrcBlend == BlendFactor::Constant) constantScale = mBlendConstant;
        else if (mBlendEnabled && mSrcBlend == BlendFactor::InvConstant) constantScale = ~mBlendConstant;

        mScratch.resize(static_cast<std::size_t>(count));
        const bool project = !mAffine;
        const float* f = mFinal.m;
        for (int i = 0; i < count; ++i) {
            const DeviceVertex& in = vertices[i];
            SDL_Vertex& out = mScratch[static_cast<std::size_t>(i)];
            float px = in.x * f[0] + in.y * f[4] + in.z * f[8] + f[12];
            float py = in.x * f[1] + in.y * f[5] + in.z * f[9] + f[13];
            if (project) {
                const float w = in.x * f[3] + in.y * f[7] + in.z * f[11] + f[15];
                if (w != 0.0f) { px /= w; py /= w; }
            }
            out.position.x = px;
            out.position.y = py;
            std::uint32_t c = in.color | orMask;
            if (constantScale != 0xFFFFFFFF) c = ScaleColor(c, constantScale);
            out.color.r = Channel(c, 16);
            out.color.g = Channel(c, 8);
            out.color.b = Channel(c, 0);
            out.color.a = Channel(c, 24);
            out.tex_coord.x = in.u;
            out.tex_coord.y = in.v;
        }

        int drawCount = count;
        if (useTexture && OutsideUnitSquare(count)) {
            // Renderers clamp (or refuse) coordinates outside 0..1: repeat the texture by
            // cutting the triangles at whole texture units.
            SplitForWrap(count);
            mScratch.swap(mWrapped);
            drawCount = static_cast<int>(mScratch.size());
            if (drawCount == 0) return;
        }

        SDL_Texture* sdlTexture = nullptr;
        if (useTexture) {
            sdlTexture = Upload(texture);
            if (!sdlTexture) return;
        }
        const SDL_BlendMode mode = CurrentBlendMode();
        if (sdlTexture) {
            if (texture->blend != mode) {
                if (SDL_SetTextureBlendMode(sdlTexture, mode) != 0)
                    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
                texture->blend = mode;
            }
            const int scale = (mMinFilter == 2 || mMagFilter == 2) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
            if (texture->scaleMode != scale) {
                SDL_SetTextureScaleMode(sdlTexture, static_cast<SDL_ScaleMode>(scale));
                texture->scaleMode = scale;
            }
        } else if (SDL_SetRenderDrawBlendMode(mRenderer, mode) != 0) {
            SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
        }

        if (mFillMode == FillMode::Solid) {
            if (sdlTexture && drawCount % 6 == 0) DrawWithRectCopies(texture, drawCount);
            else if (sdlTexture) Geometry(texture, mScratch.data(), drawCount);
            else SDL_RenderGeometry(mRenderer, nullptr, mScratch.data(), drawCount, nullptr, 0);
            return;
        }
        // Debug fill modes: the edges or the corners in the first vertex's colour.
        for (int i = 0; i < drawCount; i += 3) {
            const SDL_Color& c = mScratch[static_cast<std::size_t>(i)].color;
            SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
            SDL_FPoint p[4];
            for (int k = 0; k < 3; ++k) p[k] = mScratch[static_cast<std::size_t>(i + k)].position;
            p[3] = p[0];
            if (mFillMode == FillMode::Wireframe) SDL_RenderDrawLinesF(mRenderer, p, 4);
            else SDL_RenderDrawPointsF(mRenderer, p, 3);
        }
    }

    void DrawLines(const DeviceLineVertex* vertices, int count) override
    {
        count -= count % 2;
        if (!vertices || count <= 0) return;
        UpdateTransform();
        const SDL_BlendMode mode = CurrentBlendMode();
        if (SDL_SetRenderDrawBlendMode(mRenderer, mode) != 0)
            SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
        for (int i = 0; i < count; i += 2) {
            float x[2], y[2];
            bool visible = true;
            for (int k = 0; k < 2; ++k) {
                const DeviceLineVertex& v = vertices[i + k];
                const float* f = mFinal.m;
                x[k] = v.x * f[0] + v.y * f[4] + v.z * f[8] + f[12];
                y[k] = v.x * f[1] + v.y * f[5] + v.z * f[9] + f[13];
                const float w = v.x * f[3] + v.y * f[7] + v.z * f[11] + f[15];
                if (w <= 0.0f) visible = false;  // behind the eye
                else if (w != 1.0f) { x[k] /= w; y[k] /= w; }
            }
            if (!visible) continue;
            const std::uint32_t c = vertices[i].color;
            SDL_SetRenderDrawColor(mRenderer, Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24));
            SDL_RenderDrawLineF(mRenderer, x[0], y[0], x[1], y[1]);
        }
    }

    DeviceStatus GetStatus() const override
    {
        return mLost ? DeviceStatus::NeedsReset : DeviceStatus::Ok;
    }

    void ReportLost(bool texturesLost) override
    {
        if (texturesLost) mTexturesLost = true;
        mLost = true;
    }

    bool Reset() override
    {
        if (mTexturesLost) {
            for (SdlTexture* t : mTextures) {
                if (t->target) continue;
                if (t->sdl) SDL_DestroyTexture(t->sdl);
                t->sdl = nullptr;
                t->dirtyW = 0;
                t->MarkDirty(0, 0, t->width, t->height);
                t->scaleMode = -1;
                t->blend = SDL_BLENDMODE_INVALID;
            }
        }
        mLost = false;
        mTexturesLost = false;
        SetRenderTarget(nullptr);
        return true;
    }

    bool ReadBackBuffer(int x, int y, int width, int height, std::uint32_t* out) override
    {
        if (!out || width <= 0 || height <= 0) return false;
        return ReadTargetPixels(nullptr, x, y, width, height, out);
    }

private:
    // Reads a rectangle of a render target (null: the window) as 0xAARRGGBB pixels.
    bool ReadTargetPixels(SDL_Texture* target, int x, int y, int width, int height,
                          std::uint32_t* out)
    {
        SDL_Texture* previous = SDL_GetRenderTarget(mRenderer);
        SDL_SetRenderTarget(mRenderer, target);
        SDL_RenderSetViewport(mRenderer, nullptr);
        const SDL_Rect rect{x, y, width, height};
        const bool ok =
            SDL_RenderReadPixels(mRenderer, &rect, SDL_PIXELFORMAT_ARGB8888, out, width * 4) == 0;
        SDL_SetRenderTarget(mRenderer, previous);
        ApplyViewport();
        return ok;
    }

    void DestroyDoomed()
    {
        std::vector<SDL_Texture*> doomed;
        {
            std::lock_guard<std::mutex> guard(mDoomedMutex);
            doomed.swap(mDoomed);
        }
        for (SDL_Texture* t : doomed) SDL_DestroyTexture(t);
    }

    void ApplyViewport()
    {
        if (mViewport.w > 0 && mViewport.h > 0) SDL_RenderSetViewport(mRenderer, &mViewport);
    }

    // World * view * projection * (clip space -> viewport pixels), for row vectors.
    void UpdateTransform()
    {
        if (!mTransformDirty) return;
        mTransformDirty = false;
        const float hw = static_cast<float>(mViewport.w) * 0.5f;
        const float hh = static_cast<float>(mViewport.h) * 0.5f;
        // Clip (x, y, z, w) -> pixels (x*hw + w*hw, -y*hh + w*hh, z, w).
        Matrix4 map{};
        map.m[0] = hw;
        map.m[5] = -hh;
        map.m[10] = 1.0f;
        map.m[12] = hw;  // w row
        map.m[13] = hh;
        map.m[15] = 1.0f;
        mFinal = Multiply(Multiply(Multiply(mWorld, mView), mProjection), map);
        mAffine = mFinal.m[3] == 0.0f && mFinal.m[7] == 0.0f && mFinal.m[11] == 0.0f && mFinal.m[15] == 1.0f;
    }

    SDL_BlendMode CurrentBlendMode()
    {
        if (!mBlendDirty) return mBlendMode;
        mBlendDirty = false;
        if (!mBlendEnabled) return mBlendMode = SDL_BLENDMODE_NONE;
        BlendFactor src = mSrcBlend, dst = mDstBlend;
        // A constant source factor is folded into the vertex colours.
        if (src == BlendFactor::Constant || src == BlendFactor::InvConstant) src = BlendFactor::One;
        // A constant destination factor: its closest fixed stand-in.
        if (dst == BlendFactor::Constant) dst = (mBlendConstant & 0x00FFFFFF) ? BlendFactor::One : BlendFactor::Zero;
        else if (dst == BlendFactor::InvConstant)
            dst = (mBlendConstant & 0x00FFFFFF) == 0x00FFFFFF ? BlendFactor::Zero : BlendFactor::One;
        SDL_BlendMode mode;
        if (PredefinedMode(src, dst, mode)) return mBlendMode = mode;
        mode = SDL_ComposeCustomBlendMode(ToSdlFactor(src), ToSdlFactor(dst), SDL_BLENDOPERATION_ADD,
                                          ToSdlFactor(src), ToSdlFactor(dst), SDL_BLENDOPERATION_ADD);
        // Renderers without custom modes (the software one) refuse it: fall back to blending.
        if (SDL_SetRenderDrawBlendMode(mRenderer, mode) != 0) mode = SDL_BLENDMODE_BLEND;
        return mBlendMode = mode;
    }

    bool OutsideUnitSquare(int count) const
    {
        constexpr float e = 1e-4f;
        for (int i = 0; i < count; ++i) {
            const SDL_FPoint& t = mScratch[static_cast<std::size_t>(i)].tex_coord;
            if (t.x < -e || t.x > 1 + e || t.y < -e || t.y > 1 + e) return true;
        }
        return false;
    }

    static SDL_Vertex Lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t)
    {
        SDL_Vertex v;
        v.position.x = a.position.x + (b.position.x - a.position.x) * t;
        v.position.y = a.position.y + (b.position.y - a.position.y) * t;
        v.tex_coord.x = a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t;
        v.tex_coord.y = a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t;
        auto mix = [t](Uint8 p, Uint8 q) { return static_cast<Uint8>(std::lround(p + (q - p) * t)); };
        v.color = SDL_Color{mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                            mix(a.color.a, b.color.a)};
        return v;
    }

    // Keeps the part of mPolygon where sign * (coordinate - bound) >= 0.
    void ClipPolygon(bool alongU, float bound, float sign)
    {
        mClipped.clear();
        const std::size_t n = mPolygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const SDL_Vertex& p = mPolygon[i];
            const SDL_Vertex& q = mPolygon[(i + 1) % n];
            const float dp = sign * ((alongU ? p.tex_coord.x : p.tex_coord.y) - bound);
            const float dq = sign * ((alongU ? q.tex_coord.x : q.tex_coord.y) - bound);
            if (dp >= 0) mClipped.push_back(p);
            if ((dp >= 0) != (dq >= 0)) mClipped.push_back(Lerp(p, q, dp / (dp - dq)));
        }
        mPolygon.swap(mClipped);
    }

    // Cuts every triangle of mScratch into pieces that each lie in one whole texture unit on
    // the wrapping axes, with coordinates brought back into 0..1 (clamped on the others).
    void SplitForWrap(int count)
    {
        mWrapped.clear();
        for (int i = 0; i + 2 < count; i += 3) {
            const SDL_Vertex* tri = &mScratch[static_cast<std::size_t>(i)];
            float lo[2] = {tri[0].tex_coord.x, tri[0].tex_coord.y}, hi[2] = {lo[0], lo[1]};
            for (int k = 1; k < 3; ++k) {
                lo[0] = std::min(lo[0], tri[k].tex_coord.x);
                hi[0] = std::max(hi[0], tri[k].tex_coord.x);
                lo[1] = std::min(lo[1], tri[k].tex_coord.y);
                hi[1] = std::max(hi[1], tri[k].tex_coord.y);
            }
            const bool wrap[2] = {mWrapU, mWrapV};
            int first[2], last[2];
            for (int axis = 0; axis < 2; ++axis) {
                first[axis] = wrap[axis] ? static_cast<int>(std::floor(lo[axis])) : 0;
                last[axis] = wrap[axis] ? std::max(first[axis], static_cast<int>(std::ceil(hi[axis])) - 1) : 0;
                if (last[axis] - first[axis] > 256) last[axis] = first[axis] + 256;  // a sane repeat count
            }
            for (int cu = first[0]; cu <= last[0]; ++cu)
                for (int cv = first[1]; cv <= last[1]; ++cv) {
                    mPolygon.assign(tri, tri + 3);
                    if (wrap[0]) {
                        ClipPolygon(true, static_cast<float>(cu), 1.0f);
                        ClipPolygon(true, static_cast<float>(cu + 1), -1.0f);
                    }
                    if (wrap[1]) {
                        ClipPolygon(false, static_cast<float>(cv), 1.0f);
                        ClipPolygon(false, static_cast<float>(cv + 1), -1.0f);
                    }
                    if (mPolygon.size() < 3) continue;
                    for (SDL_Vertex& v : mPolygon) {
                        v.tex_coord.x = std::clamp(v.tex_coord.x - static_cast<float>(cu), 0.0f, 1.0f);
                        v.tex_coord.y = std::clamp(v.tex_coord.y - static_cast<float>(cv), 0.0f, 1.0f);
                    }
                    for (std::size_t k = 1; k + 1 < mPolygon.size(); ++k)
                        mWrapped.insert(mWrapped.end(), {mPolygon[0], mPolygon[k], mPolygon[k + 1]});
                }
        }
    }

    // Axis-aligned quads whose texture rectangle falls on whole texels are copied as
    // rectangles: exact on every renderer (the software rasteriser's textured triangles can
    // be a texel off) and cheaper. Everything else goes through the geometry path, in order.
    void DrawWithRectCopies(SdlTexture* texture, int count)
    {
        const SDL_Vertex* v = mScratch.data();
        int pending = 0;  // start of the vertices not drawn yet
        for (int i = 0; i < count; i += 6) {
            SDL_Rect src;
            SDL_FRect dst;
            if (!AsRectCopy(v + i, texture, src, dst)) continue;
            if (i > pending) Geometry(texture, v + pending, i - pending);
            pending = i + 6;
            const SDL_Color& c = v[i].color;
            const std::uint32_t mod = (std::uint32_t(c.a) << 24) | (std::uint32_t(c.r) << 16) |
                                      (std::uint32_t(c.g) << 8) | c.b;
            if (texture->modulation != mod) {
                SDL_SetTextureColorMod(texture->sdl, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(texture->sdl, c.a);
                texture->modulation = mod;
            }
            SDL_RenderCopyF(mRenderer, texture->sdl, &src, &dst);
        }
        if (count > pending) Geometry(texture, v + pending, count - pending);
    }

    // Textured triangles take their colour from the vertices only.
    void Geometry(SdlTexture* texture, const SDL_Vertex* v, int count)
    {
        if (texture->modulation != 0xFFFFFFFF) {
            SDL_SetTextureColorMod(texture->sdl, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture->sdl, 255);
            texture->modulation = 0xFFFFFFFF;
        }
        SDL_RenderGeometry(mRenderer, texture->sdl, v, count, nullptr, 0);
    }

    // Vertices in the order top-left, top-right, bottom-left, top-right, bottom-right,
    // bottom-left, one colour, texture rectangle upright and on whole texels.
    static bool AsRectCopy(const SDL_Vertex* v, const SdlTexture* t, SDL_Rect& src, SDL_FRect& dst)
    {
        auto same = [](const SDL_Vertex& a, const SDL_Vertex& b) {
            return a.position.x == b.position.x && a.position.y == b.position.y &&
                   a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
        };
        if (!same(v[1], v[3]) || !same(v[2], v[5])) return false;
        for (int k = 1; k < 6; ++k)
            if (std::memcmp(&v[k].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
        const float x0 = v[0].position.x, y0 = v[0].position.y;
        const float x1 = v[4].position.x, y1 = v[4].position.y;
        const float u0 = v[0].tex_coord.x, t0 = v[0].tex_coord.y;
        const float u1 = v[4].tex_coord.x, t1 = v[4].tex_coord.y;
        if (v[1].position.y != y0 || v[2].position.x != x0 || v[1].position.x != x1 || v[2].position.y != y1 ||
            v[1].tex_coord.y != t0 || v[2].tex_coord.x != u0 || v[1].tex_coord.x != u1 || v[2].tex_coord.y != t1)
            return false;
        if (!(x1 > x0 && y1 > y0 && u1 > u0 && t1 > t0 && u0 >= 0 && t0 >= 0 && u1 <= 1 && t1 <= 1))
            return false;
        const float texels[4] = {u0 * t->width, t0 * t->height, u1 * t->width, t1 * t->height};
        int whole[4];
        for (int k = 0; k < 4; ++k) {
            whole[k] = static_cast<int>(texels[k] + 0.5f);
            if (std::fabs(texels[k] - static_cast<float>(whole[k])) > 1e-3f) return false;
        }
        src = SDL_Rect{whole[0], whole[1], whole[2] - whole[0], whole[3] - whole[1]};
        dst = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
        return true;
    }

    SDL_Texture* Upload(SdlTexture* t)
    {
        if (t->target) return t->sdl;
        if (!t->sdl) {
            t->sdl = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       t->width, t->height);
            if (!t->sdl) return nullptr;
            t->scaleMode = -1;
            t->blend = SDL_BLENDMODE_INVALID;
            t->modulation = 0xFFFFFFFF;
            t->dirtyW = 0;
            t->MarkDirty(0, 0, t->width, t->height);
        }
        if (t->dirtyW > 0 && t->dirtyH > 0) {
            const SDL_Rect rect{t->dirtyX, t->dirtyY, t->dirtyW, t->dirtyH};
            SDL_UpdateTexture(t->sdl, &rect,
                              &t->pixels[static_cast<std::size_t>(t->dirtyY) * t->width + t->dirtyX],
                              t->width * 4);
            t->dirtyW = t->dirtyH = 0;
        }
        return t->sdl;
    }

    SDL_Renderer* mRenderer;
    SDL_Surface* mSurface;
    DeviceCaps mCaps;
    std::set<SdlTexture*> mTextures;
    SdlTexture* mStageTexture[kStageCount] = {};
    SdlTexture* mTarget = nullptr;

    bool mBlendEnabled = true;
    BlendFactor mSrcBlend = BlendFactor::SrcAlpha;
    BlendFactor mDstBlend = BlendFactor::InvSrcAlpha;
    std::uint32_t mBlendConstant = 0;
    bool mBlendDirty = true;
    SDL_BlendMode mBlendMode = SDL_BLENDMODE_BLEND;
    FillMode mFillMode = FillMode::Solid;
    int mMinFilter = 1, mMagFilter = 1;
    bool mWrapU = false, mWrapV = false;
    std::vector<SDL_Vertex> mWrapped;
    std::vector<SDL_Vertex> mPolygon, mClipped;
    TextureOp mColorOp = TextureOp::Modulate, mAlphaOp = TextureOp::Modulate;

    Matrix4 mProjection, mView, mWorld, mFinal;
    bool mTransformDirty = true;
    bool mAffine = true;
    SDL_Rect mViewport{0, 0, 0, 0};

    std::atomic<bool> mLost{false};
    std::atomic<bool> mTexturesLost{false};
    std::vector<SDL_Vertex> mScratch;
    SDL_threadID mMainThread = SDL_ThreadID();
    bool mWatching = false;
    std::mutex mDoomedMutex;
    std::vector<SDL_Texture*> mDoomed;  // destroyed off the main thread, freed on it
};

} // namespace

std::unique_ptr<RenderDevice> CreateOffscreenRenderDevice(int width, int height, DeviceCaps caps)
{
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SdlRenderDevice>(renderer, surface, caps);
}

std::unique_ptr<RenderDevice> CreateWindowRenderDevice(SDL_Window* window, DeviceCaps caps)
{
    if (!window) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return nullptr;
    auto device = std::make_unique<SdlRenderDevice>(renderer, nullptr, caps);
    device->WatchResetEvents();
    return device;
}

std::unique_ptr<RenderDevice> CreateRenderDevice(Window& window, DeviceCaps caps)
{
    window.Raise();
    return CreateWindowRenderDevice(GetSdlWindow(window), caps);
}

SDL_Renderer* GetSdlRenderer(RenderDevice& device)
{
    auto* sdl = dynamic_cast<SdlRenderDevice*>(&device);
    return sdl ? sdl->Sdl() : nullptr;
}

bool HandleRenderEvent(RenderDevice& device, const SDL_Event& event)
{
    if (event.type == SDL_RENDER_TARGETS_RESET) device.ReportLost(false);
    else if (event.type == SDL_RENDER_DEVICE_RESET) device.ReportLost(true);
    else return false;
    return true;
}

} // namespace platform
