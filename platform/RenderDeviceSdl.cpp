#include "platform/RenderDeviceSdl.h"

#include "platform/RenderDeviceBase.h"
#include "platform/SdlWindowHandle.h"
#include "platform/SoftwareRaster.h"
#include "platform/Video.h"
#include "platform/SoftwareRenderDevice.h"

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
    std::uint32_t version = 0;  // counts changes of the content
    // A copy one texel larger all round, its border taken from the opposite or the same edge,
    // for bilinear filtering with wrapping (the renderers only clamp).
    SDL_Texture* padded = nullptr;
    std::uint32_t paddedVersion = 0;
    bool paddedWrapU = false, paddedWrapV = false;
    int paddedScaleMode = -1;
    SDL_BlendMode paddedBlend = SDL_BLENDMODE_INVALID;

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

SdlTexture* AsSdl(DeviceTexture* texture)
{
    return static_cast<SdlTexture*>(texture);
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
    case BlendFactor::Constant: return SDL_BLENDFACTOR_ONE;     // folded into the colour
    case BlendFactor::InvConstant: return SDL_BLENDFACTOR_ONE;  // folded into the colour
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

// How one axis of a piece of a triangle reads the texture.
struct AxisCell {
    float low, high;  // the part of the axis kept (infinite: no bound)
    float shift;      // subtracted from the coordinate inside the part
    float fixed;      // < 0: the coordinate varies; else it is this value throughout
};

class SdlRenderDevice final : public RenderDeviceBase {
public:
    SdlRenderDevice(SDL_Renderer* renderer, SDL_Window* window, DeviceCaps caps)
        : mRenderer(renderer), mWindow(window), mCaps(caps)
    {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0) {
            const int side = std::min(info.max_texture_width, info.max_texture_height);
            if (side > 0) mCaps.maxTextureSize = std::min(mCaps.maxTextureSize, side);
        }
        const SDL_BlendMode custom = SDL_ComposeCustomBlendMode(
            SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
            SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        mCustomBlend = SDL_SetRenderDrawBlendMode(renderer, custom) == 0;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        SetViewport(0, 0, w, h);
    }

    ~SdlRenderDevice() override
    {
        if (mWatching) SDL_DelEventWatch(ResetEventWatch, this);
        DestroyDoomed();
        for (SdlTexture* t : mTextures) {
            DestroySdl(*t);
            delete t;
        }
        // The renderer's drawing context would be taken down over the dead connection (OpenGL
        // drivers fault on it): a lost display's renderer is left to the process's end.
        if (!IsDisplayLost()) SDL_DestroyRenderer(mRenderer);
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
        auto& device = *static_cast<SdlRenderDevice*>(self);
        if (!HandleRenderEvent(device, *event) && IsWindowLossEvent(*event, device.mWindow))
            device.mWindowLost = true;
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
        const DriverGate gate;
        if (width <= 0 || height <= 0 || IsDisplayLost()) return nullptr;
        SDL_Texture* sdl = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!sdl) return nullptr;
        auto* t = new SdlTexture;
        t->sdl = sdl;
        t->width = width;
        t->height = height;
        t->target = true;
        mTextures.insert(t);
        // A new target's content is undefined: start from transparent black.
        SDL_SetRenderTarget(mRenderer, sdl);
        SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 0);
        SDL_RenderClear(mRenderer);
        mBound = false;
        return t;
    }

    void DestroyTexture(DeviceTexture* handle) override
    {
        SdlTexture* texture = AsSdl(handle);
        if (!texture) return;
        if (SDL_ThreadID() == mMainThread) FinishPass();
        ForgetKeptPass(texture);
        if (!mTextures.erase(texture)) return;
        for (SdlTexture*& bound : mStageTexture)
            if (bound == texture) bound = nullptr;
        // SDL objects belong to the main thread: others leave them to the next frame.
        if (SDL_ThreadID() == mMainThread) {
            if (mTarget == texture) SetRenderTarget(nullptr);
            DestroySdl(*texture);
        } else {
            if (mTarget == texture) mTarget = nullptr;
            std::lock_guard<std::mutex> guard(mDoomedMutex);
            for (SDL_Texture* sdl : {texture->sdl, texture->padded})
                if (sdl) mDoomed.push_back(sdl);
        }
        delete texture;
    }

    std::uint32_t* LockTexture(DeviceTexture* handle, int& pitchPixels) override
    {
        SdlTexture* texture = AsSdl(handle);
        if (!texture || texture->target) return nullptr;
        if (SDL_ThreadID() == mMainThread) FinishPass();
        TextureChanged(texture);
        pitchPixels = texture->width;
        return texture->pixels.data();
    }

    void UnlockTexture(DeviceTexture* handle, int x, int y, int width, int height) override
    {
        SdlTexture* texture = AsSdl(handle);
        if (!texture || texture->target) return;
        TextureChanged(texture);
        const int x1 = std::max(0, x), y1 = std::max(0, y);
        const int x2 = std::min(texture->width, x + width), y2 = std::min(texture->height, y + height);
        if (x2 > x1 && y2 > y1) texture->MarkDirty(x1, y1, x2 - x1, y2 - y1);
    }

    bool ReadTexture(DeviceTexture* handle, int x, int y, int width, int height, std::uint32_t* out) override
    {
        SdlTexture* texture = AsSdl(handle);
        if (!texture || !out || x < 0 || y < 0 || width < 0 || height < 0 || x + width > texture->width ||
            y + height > texture->height)
            return false;
        FinishPass();
        if (!texture->target) {
            for (int row = 0; row < height; ++row)
                std::memcpy(out + static_cast<std::size_t>(row) * width,
                            &texture->pixels[static_cast<std::size_t>(y + row) * texture->width + x],
                            static_cast<std::size_t>(width) * 4);
            return true;
        }
        return ReadTargetPixels(texture->sdl, x, y, width, height, out);
    }

    void SetStageTexture(int stage, DeviceTexture* texture) override
    {
        if (stage >= 0 && stage < kStageCount) mStageTexture[stage] = AsSdl(texture);
    }

    void SetViewport(int x, int y, int width, int height) override
    {
        RenderDeviceBase::SetViewport(x, y, width, height);
        mBound = false;
    }

    bool BeginScene() override
    {
        DestroyDoomed();
        return true;
    }

    bool EndScene() override { return true; }

    void Present() override
    {
        const DriverGate gate;
        FinishPass();
        // A lost display takes no frame: its drawing context reads sizes the dead connection
        // cannot give and would clear buffers of any size.
        if (IsDisplayLost()) {
            DestroyDoomed();
            PaceFrame(RefreshRate());
            return;
        }
        // An uncovered or resized window shows nothing defined: the frame goes to it.
        if (mWindowLost.exchange(false)) MakeWindowCurrent();
        // The window still shows an unchanged frame: presenting again would only copy it.
        const bool same = WindowUnchanged();
        if (!same) {
            SDL_RenderPresent(mRenderer);
            ++mStats.presented;
        }
        WindowPresented(true);
        FrameShownAgain(same);
        DestroyDoomed();
        PaceFrame(RefreshRate());
    }

    bool RepeatFrame() override
    {
        if (!ShownAgain() || mLost || mWindowLost.load() || !WindowUnchanged()) return false;
        DestroyDoomed();
        PaceFrame(RefreshRate());
        return true;
    }

    DeviceTexture* GetRenderTarget() const override { return mTarget; }

    void SetVSync(bool on) override
    {
        const DriverGate gate;
        if (!IsDisplayLost()) SDL_RenderSetVSync(mRenderer, on ? 1 : 0);
        mVSync = on;
    }

    DeviceStatus GetStatus() const override { return mLost ? DeviceStatus::NeedsReset : DeviceStatus::Ok; }

    void ReportLost(bool texturesLost) override
    {
        ForgetKeptPasses();
        if (texturesLost) mTexturesLost = true;
        mLost = true;
    }

    bool Reset() override
    {
        const DriverGate gate;
        if (IsDisplayLost()) return false;
        FinishPass();
        ForgetKeptPasses();
        for (SdlTexture* t : mTextures) {
            if (t->padded) SDL_DestroyTexture(t->padded);
            t->padded = nullptr;
            if (!mTexturesLost || t->target) continue;
            if (t->sdl) SDL_DestroyTexture(t->sdl);
            t->sdl = nullptr;
            t->dirtyW = 0;
            t->MarkDirty(0, 0, t->width, t->height);
            t->scaleMode = -1;
            t->blend = SDL_BLENDMODE_INVALID;
        }
        mLost = false;
        mTexturesLost = false;
        SetRenderTarget(nullptr);
        return true;
    }

    bool ReadBackBuffer(int x, int y, int width, int height, std::uint32_t* out) override
    {
        if (!out || width <= 0 || height <= 0) return false;
        MakeWindowCurrent();
        return ReadTargetPixels(nullptr, x, y, width, height, out);
    }

protected:
    DeviceTexture* StageTexture() const override { return mStageTexture[0]; }
    void BindStageTexture(DeviceTexture* texture) override
    {
        SdlTexture* t = AsSdl(texture);
        mStageTexture[0] = t && mTextures.count(t) ? t : nullptr;
    }
    bool TargetSize(DeviceTexture* texture, int& width, int& height) const override
    {
        if (!texture) return SDL_GetRendererOutputSize(mRenderer, &width, &height) == 0 && width > 0 && height > 0;
        SdlTexture* t = AsSdl(texture);
        if (!t || !t->target || !mTextures.count(t)) return false;
        width = t->width;
        height = t->height;
        return true;
    }
    // After a present the window's buffer holds nothing defined (no OpenGL here keeps it or
    // tells its age).
    bool WindowKeepsPixels() const override { return false; }
    void SetScissor(const PixelRect* rect) override
    {
        mScissorOn = rect != nullptr;
        if (rect) mScissor = *rect;
        mBound = false;
    }

    void ClearNow(std::uint32_t color) override
    {
        const DriverGate gate;
        if (IsDisplayLost()) return;
        Bind();
        SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(mRenderer, Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
        int w = 0, h = 0;
        if (mTarget) {
            w = mTarget->width;
            h = mTarget->height;
        } else {
            SDL_GetRendererOutputSize(mRenderer, &w, &h);
        }
        // A whole-target clear is the renderer's own (cheaper than drawing a rectangle).
        if (!mScissorOn && mViewportX == 0 && mViewportY == 0 && mViewportWidth == w && mViewportHeight == h)
            SDL_RenderClear(mRenderer);
        else
            SDL_RenderFillRect(mRenderer, nullptr);  // the viewport only
    }

    // The renderer takes the target with the first drawing into it: a pass that is not drawn
    // again costs the renderer nothing.
    bool SetRenderTargetNow(DeviceTexture* handle) override
    {
        SdlTexture* target = AsSdl(handle);
        if (target && (!target->target || !target->sdl)) return false;
        mTarget = target;
        if (target) ++target->version;  // about to be drawn into
        mBound = false;
        return true;
    }

    void DrawTrianglesNow(const DeviceVertex* vertices, int count) override
    {
        const DriverGate gate;
        count -= count % 3;
        if (!vertices || count <= 0 || IsDisplayLost()) return;
        Bind();
        UpdateTransform();
        SdlTexture* texture = mStageTexture[0];
        // Fold the stage operations into the vertex colour and the texture choice.
        bool useTexture = texture != nullptr && texture != mTarget;
        std::uint32_t orMask = 0;
        if (mColorOp == TextureOp::SelectVertex && mAlphaOp == TextureOp::SelectVertex) useTexture = false;
        if (useTexture && mColorOp == TextureOp::SelectTexture) orMask |= 0x00FFFFFF;
        if (useTexture && mAlphaOp == TextureOp::SelectTexture) orMask |= 0xFF000000;
        std::uint32_t constantScale = 0xFFFFFFFF;
        if (mBlendEnabled && mSrcBlend == BlendFactor::Constant) constantScale = mBlendConstant;
        else if (mBlendEnabled && mSrcBlend == BlendFactor::InvConstant) constantScale = ~mBlendConstant;

        mScratch.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const DeviceVertex& in = vertices[i];
            SDL_Vertex& out = mScratch[static_cast<std::size_t>(i)];
            float w = 1.0f;
            Transform(in.x, in.y, in.z, out.position.x, out.position.y, w);
            if (w != 1.0f && w != 0.0f) {
                out.position.x /= w;
                out.position.y /= w;
            }
            std::uint32_t c = in.color | orMask;
            if (constantScale != 0xFFFFFFFF) c = ScaleColor(c, constantScale);
            out.color = SDL_Color{Channel(c, 16), Channel(c, 8), Channel(c, 0), Channel(c, 24)};
            out.tex_coord.x = in.u;
            out.tex_coord.y = in.v;
        }

        SDL_Texture* sdlTexture = nullptr;
        if (useTexture) {
            sdlTexture = Upload(texture);
            if (!sdlTexture) return;
            // Bilinear samples that all fall on texel centres are the nearest texels, and
            // cheaper so (a frame copied one to one from a render target).
            const bool linear = (mMinFilter == 2 || mMagFilter == 2) && !SamplesOnTexelCentres(*texture);
            // The renderers only clamp: coordinates beyond the texture are cut into pieces
            // that each read one copy of it (or one edge texel, when clamping).
            if (OutsideUnitSquare()) {
                SplitAtTextureEdges();
                mScratch.swap(mPieces);
                if (mScratch.empty()) return;
            }
            SDL_Texture* padded = linear && (mWrapU || mWrapV) ? Padded(*texture, sdlTexture) : nullptr;
            if (padded) {
                const float pw = static_cast<float>(texture->width + 2), ph = static_cast<float>(texture->height + 2);
                for (SDL_Vertex& v : mScratch) {
                    v.tex_coord.x = (1.0f + v.tex_coord.x * static_cast<float>(texture->width)) / pw;
                    v.tex_coord.y = (1.0f + v.tex_coord.y * static_cast<float>(texture->height)) / ph;
                }
                sdlTexture = padded;
            }
            PrepareTexture(sdlTexture, padded ? texture->paddedScaleMode : texture->scaleMode,
                           padded ? texture->paddedBlend : texture->blend, linear);
        } else {
            SetDrawBlendMode();
        }
        const int drawCount = static_cast<int>(mScratch.size());

        if (mFillMode == FillMode::Solid) {
            SDL_RenderGeometry(mRenderer, sdlTexture, mScratch.data(), drawCount, nullptr, 0);
            return;
        }
        // Debug fill modes: the edges or the corners in the first vertex's colour.
        SetDrawBlendMode();
        const raster::Clip clip{0, 0, mViewportWidth, mViewportHeight};
        for (int i = 0; i + 2 < drawCount; i += 3) {
            const SDL_Vertex* tri = &mScratch[static_cast<std::size_t>(i)];
            mPixels.clear();
            if (mFillMode == FillMode::Wireframe) {
                for (int k = 0; k < 3; ++k)
                    raster::LinePixels(tri[k].position.x, tri[k].position.y, tri[(k + 1) % 3].position.x,
                                       tri[(k + 1) % 3].position.y, clip, mPixels);
            } else {
                for (int k = 0; k < 3; ++k)
                    mPixels.push_back({static_cast<int>(tri[k].position.x), static_cast<int>(tri[k].position.y)});
            }
            const SDL_Color& c = tri[0].color;
            SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
            DrawPixels();
        }
    }

    void DrawLinesNow(const DeviceLineVertex* vertices, int count) override
    {
        const DriverGate gate;
        count -= count % 2;
        if (!vertices || count <= 0 || IsDisplayLost()) return;
        Bind();
        UpdateTransform();
        SetDrawBlendMode();
        const raster::Clip clip{0, 0, mViewportWidth, mViewportHeight};
        mPixels.clear();
        std::uint32_t color = vertices[0].color;
        for (int i = 0; i < count; i += 2) {
            float x[2], y[2];
            bool visible = true;
            for (int k = 0; k < 2; ++k) {
                const DeviceLineVertex& v = vertices[i + k];
                float w = 1.0f;
                Transform(v.x, v.y, v.z, x[k], y[k], w);
                if (w <= 0.0f) visible = false;  // behind the eye
                else if (w != 1.0f) { x[k] /= w; y[k] /= w; }
            }
            if (!visible) continue;
            if (vertices[i].color != color) {
                FlushPoints(color);
                color = vertices[i].color;
            }
            raster::LinePixels(x[0], y[0], x[1], y[1], clip, mPixels);
        }
        FlushPoints(color);
    }

private:
    // The current target, its viewport and scissor given to the renderer, unless it has them.
    void Bind()
    {
        if (mBound) return;
        SDL_SetRenderTarget(mRenderer, mTarget ? mTarget->sdl : nullptr);
        ApplyViewport();
        mBound = true;
    }

    // Reads a rectangle of a render target (null: the window) as 0xAARRGGBB pixels.
    bool ReadTargetPixels(SDL_Texture* target, int x, int y, int width, int height, std::uint32_t* out)
    {
        const DriverGate gate;
        if (IsDisplayLost()) return false;
        SDL_SetRenderTarget(mRenderer, target);
        SDL_RenderSetViewport(mRenderer, nullptr);
        const SDL_Rect rect{x, y, width, height};
        const bool ok = SDL_RenderReadPixels(mRenderer, &rect, SDL_PIXELFORMAT_ARGB8888, out, width * 4) == 0;
        mBound = false;
        return ok;
    }

    // A lost display's textures stay with its renderer: destroying one draws what the renderer
    // still holds for it, into a window whose size the dead connection cannot give.
    void DestroySdl(SdlTexture& t)
    {
        const DriverGate gate;
        if (!IsDisplayLost()) {
            if (t.sdl) SDL_DestroyTexture(t.sdl);
            if (t.padded) SDL_DestroyTexture(t.padded);
        }
        t.sdl = t.padded = nullptr;
    }

    void DestroyDoomed()
    {
        const DriverGate gate;
        std::vector<SDL_Texture*> doomed;
        {
            std::lock_guard<std::mutex> guard(mDoomedMutex);
            doomed.swap(mDoomed);
        }
        if (!IsDisplayLost())
            for (SDL_Texture* t : doomed) SDL_DestroyTexture(t);
    }

    // The viewport, and the scissor in its coordinates.
    void ApplyViewport()
    {
        const SDL_Rect rect{mViewportX, mViewportY, mViewportWidth, mViewportHeight};
        if (rect.w > 0 && rect.h > 0) SDL_RenderSetViewport(mRenderer, &rect);
        if (!mScissorOn) {
            SDL_RenderSetClipRect(mRenderer, nullptr);
            return;
        }
        const SDL_Rect clip{mScissor.left - mViewportX, mScissor.top - mViewportY,
                            std::max(0, mScissor.right - mScissor.left), std::max(0, mScissor.bottom - mScissor.top)};
        SDL_RenderSetClipRect(mRenderer, &clip);
    }

    int RefreshRate() const
    {
        SDL_DisplayMode mode{};
        if (mWindow && SDL_GetWindowDisplayMode(mWindow, &mode) == 0 && mode.refresh_rate > 0)
            return mode.refresh_rate;
        return 0;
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
        // The same factors for alpha as for colour, as the device defines it.
        if (mCustomBlend)
            return mBlendMode = SDL_ComposeCustomBlendMode(ToSdlFactor(src), ToSdlFactor(dst), SDL_BLENDOPERATION_ADD,
                                                           ToSdlFactor(src), ToSdlFactor(dst), SDL_BLENDOPERATION_ADD);
        SDL_BlendMode mode;
        return mBlendMode = PredefinedMode(src, dst, mode) ? mode : SDL_BLENDMODE_BLEND;
    }

    void SetDrawBlendMode()
    {
        const SDL_BlendMode mode = CurrentBlendMode();
        if (SDL_SetRenderDrawBlendMode(mRenderer, mode) != 0) SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
    }

    void PrepareTexture(SDL_Texture* sdl, int& scaleMode, SDL_BlendMode& blend, bool linear)
    {
        const SDL_BlendMode mode = CurrentBlendMode();
        if (blend != mode) {
            if (SDL_SetTextureBlendMode(sdl, mode) != 0) SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
            blend = mode;
        }
        const int scale = linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        if (scaleMode != scale) {
            SDL_SetTextureScaleMode(sdl, static_cast<SDL_ScaleMode>(scale));
            scaleMode = scale;
        }
    }

    // The pixels gathered in mPixels, as points in the current draw colour.
    void DrawPixels()
    {
        mPoints.resize(mPixels.size());
        for (std::size_t i = 0; i < mPixels.size(); ++i) mPoints[i] = SDL_Point{mPixels[i].x, mPixels[i].y};
        if (!mPoints.empty()) SDL_RenderDrawPoints(mRenderer, mPoints.data(), static_cast<int>(mPoints.size()));
        mPixels.clear();
    }

    void FlushPoints(std::uint32_t color)
    {
        if (mPixels.empty()) return;
        SDL_SetRenderDrawColor(mRenderer, Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
        DrawPixels();
    }

    // Every triangle of mScratch maps one pixel to one texel, unturned, pixel centres on texel
    // centres.
    bool SamplesOnTexelCentres(const SdlTexture& t) const
    {
        constexpr double kTolerance = 1e-4;
        const auto near = [](double a, double b) { return std::fabs(a - b) < kTolerance; };
        const auto whole = [](double a) { return std::fabs(a - std::round(a)) < kTolerance; };
        for (std::size_t i = 0; i + 2 < mScratch.size(); i += 3) {
            const SDL_Vertex* v = &mScratch[i];
            const double x10 = double(v[1].position.x) - v[0].position.x, y10 = double(v[1].position.y) - v[0].position.y;
            const double x20 = double(v[2].position.x) - v[0].position.x, y20 = double(v[2].position.y) - v[0].position.y;
            const double den = x10 * y20 - x20 * y10;
            if (std::fabs(den) < 1e-9) return false;
            const double u0 = double(v[0].tex_coord.x) * t.width, v0 = double(v[0].tex_coord.y) * t.height;
            const double u10 = double(v[1].tex_coord.x) * t.width - u0, u20 = double(v[2].tex_coord.x) * t.width - u0;
            const double v10 = double(v[1].tex_coord.y) * t.height - v0, v20 = double(v[2].tex_coord.y) * t.height - v0;
            const double dudx = (u10 * y20 - u20 * y10) / den, dudy = (u20 * x10 - u10 * x20) / den;
            const double dvdx = (v10 * y20 - v20 * y10) / den, dvdy = (v20 * x10 - v10 * x20) / den;
            if (!near(dudx, 1) || !near(dudy, 0) || !near(dvdx, 0) || !near(dvdy, 1) ||
                !whole(u0 - v[0].position.x) || !whole(v0 - v[0].position.y))
                return false;
        }
        return true;
    }

    bool OutsideUnitSquare() const
    {
        for (const SDL_Vertex& v : mScratch) {
            const SDL_FPoint& t = v.tex_coord;
            if (t.x < 0.0f || t.x > 1.0f || t.y < 0.0f || t.y > 1.0f) return true;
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
    void CutPolygon(bool alongU, float bound, float sign)
    {
        mCut.clear();
        const std::size_t n = mPolygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const SDL_Vertex& p = mPolygon[i];
            const SDL_Vertex& q = mPolygon[(i + 1) % n];
            const float dp = sign * ((alongU ? p.tex_coord.x : p.tex_coord.y) - bound);
            const float dq = sign * ((alongU ? q.tex_coord.x : q.tex_coord.y) - bound);
            if (dp >= 0) mCut.push_back(p);
            if ((dp >= 0) != (dq >= 0)) mCut.push_back(Lerp(p, q, dp / (dp - dq)));
        }
        mPolygon.swap(mCut);
    }

    // The parts of [low, high] on one axis: whole texture units when wrapping; when clamping,
    // the texture itself and the bands beyond its edges, which show the edge texels.
    static void Cells(bool wrap, float low, float high, std::vector<AxisCell>& out)
    {
        out.clear();
        constexpr float kOpen = 1e30f;
        if (wrap) {
            const int first = static_cast<int>(std::floor(low));
            int last = std::max(first, static_cast<int>(std::ceil(high)) - 1);
            if (last - first > 256) last = first + 256;  // a sane repeat count
            for (int k = first; k <= last; ++k)
                out.push_back({static_cast<float>(k), static_cast<float>(k + 1), static_cast<float>(k), -1.0f});
            return;
        }
        if (low < 0.0f) out.push_back({-kOpen, 0.0f, 0.0f, 0.0f});
        if (high > 0.0f && low < 1.0f) out.push_back({0.0f, 1.0f, 0.0f, -1.0f});
        if (high > 1.0f) out.push_back({1.0f, kOpen, 0.0f, 1.0f});
    }

    // Cuts every triangle of mScratch into pieces whose coordinates lie in 0..1 (into mPieces).
    void SplitAtTextureEdges()
    {
        mPieces.clear();
        const std::size_t count = mScratch.size();
        for (std::size_t i = 0; i + 2 < count; i += 3) {
            const SDL_Vertex* tri = &mScratch[i];
            float lo[2] = {tri[0].tex_coord.x, tri[0].tex_coord.y}, hi[2] = {lo[0], lo[1]};
            for (int k = 1; k < 3; ++k) {
                lo[0] = std::min(lo[0], tri[k].tex_coord.x);
                hi[0] = std::max(hi[0], tri[k].tex_coord.x);
                lo[1] = std::min(lo[1], tri[k].tex_coord.y);
                hi[1] = std::max(hi[1], tri[k].tex_coord.y);
            }
            if (lo[0] >= 0.0f && hi[0] <= 1.0f && lo[1] >= 0.0f && hi[1] <= 1.0f) {
                mPieces.insert(mPieces.end(), tri, tri + 3);
                continue;
            }
            Cells(mWrapU, lo[0], hi[0], mCellsU);
            Cells(mWrapV, lo[1], hi[1], mCellsV);
            for (const AxisCell& cu : mCellsU)
                for (const AxisCell& cv : mCellsV) {
                    mPolygon.assign(tri, tri + 3);
                    if (cu.low > -1e29f) CutPolygon(true, cu.low, 1.0f);
                    if (cu.high < 1e29f) CutPolygon(true, cu.high, -1.0f);
                    if (cv.low > -1e29f) CutPolygon(false, cv.low, 1.0f);
                    if (cv.high < 1e29f) CutPolygon(false, cv.high, -1.0f);
                    if (mPolygon.size() < 3) continue;
                    for (SDL_Vertex& v : mPolygon) {
                        v.tex_coord.x = cu.fixed >= 0.0f ? cu.fixed : std::clamp(v.tex_coord.x - cu.shift, 0.0f, 1.0f);
                        v.tex_coord.y = cv.fixed >= 0.0f ? cv.fixed : std::clamp(v.tex_coord.y - cv.shift, 0.0f, 1.0f);
                    }
                    for (std::size_t k = 1; k + 1 < mPolygon.size(); ++k)
                        mPieces.insert(mPieces.end(), {mPolygon[0], mPolygon[k], mPolygon[k + 1]});
                }
        }
    }

    // The bordered copy of a texture for bilinear filtering with wrapping; null when it cannot
    // be made (the texture is then drawn as it is).
    SDL_Texture* Padded(SdlTexture& t, SDL_Texture* source)
    {
        if (t.padded && t.paddedVersion == t.version && t.paddedWrapU == mWrapU && t.paddedWrapV == mWrapV)
            return t.padded;
        if (!t.padded) {
            t.padded = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, t.width + 2,
                                         t.height + 2);
            if (!t.padded) return nullptr;
            t.paddedScaleMode = -1;
            t.paddedBlend = SDL_BLENDMODE_INVALID;
        }
        SDL_SetRenderTarget(mRenderer, t.padded);
        SDL_RenderSetViewport(mRenderer, nullptr);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
        t.blend = SDL_BLENDMODE_NONE;
        t.scaleMode = SDL_ScaleModeNearest;
        // Three columns (border, texture, border) by three rows; a border repeats the opposite
        // edge when wrapping, its own edge when clamping.
        const int w = t.width, h = t.height;
        const int srcX[3] = {mWrapU ? w - 1 : 0, 0, mWrapU ? 0 : w - 1}, srcW[3] = {1, w, 1};
        const int srcY[3] = {mWrapV ? h - 1 : 0, 0, mWrapV ? 0 : h - 1}, srcH[3] = {1, h, 1};
        const int dstX[3] = {0, 1, w + 1}, dstY[3] = {0, 1, h + 1};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const SDL_Rect from{srcX[col], srcY[row], srcW[col], srcH[row]};
                const SDL_Rect to{dstX[col], dstY[row], srcW[col], srcH[row]};
                SDL_RenderCopy(mRenderer, source, &from, &to);
            }
        mBound = false;
        Bind();
        t.paddedVersion = t.version;
        t.paddedWrapU = mWrapU;
        t.paddedWrapV = mWrapV;
        return t.padded;
    }

    SDL_Texture* Upload(SdlTexture* t)
    {
        if (t->target) return t->sdl;
        if (!t->sdl) {
            t->sdl = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t->width, t->height);
            if (!t->sdl) return nullptr;
            t->scaleMode = -1;
            t->blend = SDL_BLENDMODE_INVALID;
            t->dirtyW = 0;
            t->MarkDirty(0, 0, t->width, t->height);
        }
        if (t->dirtyW > 0 && t->dirtyH > 0) {
            const SDL_Rect rect{t->dirtyX, t->dirtyY, t->dirtyW, t->dirtyH};
            SDL_UpdateTexture(t->sdl, &rect, &t->pixels[static_cast<std::size_t>(t->dirtyY) * t->width + t->dirtyX],
                              t->width * 4);
            t->dirtyW = t->dirtyH = 0;
            ++t->version;
        }
        return t->sdl;
    }

    SDL_Renderer* mRenderer;
    SDL_Window* mWindow;
    DeviceCaps mCaps;
    bool mCustomBlend = false;
    std::set<SdlTexture*> mTextures;
    SdlTexture* mStageTexture[kStageCount] = {};
    SdlTexture* mTarget = nullptr;
    bool mBound = false;  // the renderer has mTarget, the viewport and the scissor
    SDL_BlendMode mBlendMode = SDL_BLENDMODE_BLEND;
    bool mScissorOn = false;
    PixelRect mScissor;

    std::vector<SDL_Vertex> mScratch, mPieces, mPolygon, mCut;
    std::vector<AxisCell> mCellsU, mCellsV;
    std::vector<raster::Pixel> mPixels;
    std::vector<SDL_Point> mPoints;

    std::atomic<bool> mLost{false};
    std::atomic<bool> mTexturesLost{false};
    std::atomic<bool> mWindowLost{false};
    SDL_threadID mMainThread = SDL_ThreadID();
    bool mWatching = false;
    std::mutex mDoomedMutex;
    std::vector<SDL_Texture*> mDoomed;  // destroyed off the main thread, freed on it
};

} // namespace

std::unique_ptr<RenderDevice> CreateWindowRenderDevice(SDL_Window* window, DeviceCaps caps)
{
    if (!window) return nullptr;
    // A window's surface (the software device's frames) goes to the window system's own
    // framebuffer: SDL would otherwise show it through a renderer of its own, one more pass
    // (or software OpenGL) per frame. Set before any renderer is tried: a software one makes
    // the surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An accelerated renderer when there is one; SDL's own software renderer is never used
    // (its textured triangles are not exact): the software device stands in for it.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    SDL_RendererInfo info;
    if (renderer && (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE))) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (!renderer) return CreateSoftwareRenderDevice(window, caps);
    auto device = std::make_unique<SdlRenderDevice>(renderer, window, caps);
    device->WatchResetEvents();
    return device;
}

std::unique_ptr<RenderDevice> CreateRenderDevice(Window& window, DeviceCaps caps)
{
    std::unique_ptr<RenderDevice> device;
    {
        const DriverGate gate;
        window.Raise();
        device = CreateWindowRenderDevice(GetSdlWindow(window), caps);
    }
    // Until the device stands nothing of the player's has changed, and a loss ends the process
    // with status 1 (the window's set-up cannot go on); from then on a loss has the player's
    // files written before the process ends.
    if (device) ArmDisplayLoss();
    return device;
}

SDL_Renderer* GetSdlRenderer(RenderDevice& device)
{
    auto* sdl = dynamic_cast<SdlRenderDevice*>(&device);
    return sdl ? sdl->Sdl() : nullptr;
}

bool IsWindowLossEvent(const SDL_Event& event, SDL_Window* window)
{
    if (event.type != SDL_WINDOWEVENT || !window || event.window.windowID != SDL_GetWindowID(window)) return false;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return true;
    default:
        return false;
    }
}

bool HandleRenderEvent(RenderDevice& device, const SDL_Event& event)
{
    if (event.type == SDL_RENDER_TARGETS_RESET) device.ReportLost(false);
    else if (event.type == SDL_RENDER_DEVICE_RESET) device.ReportLost(true);
    else return false;
    return true;
}

} // namespace platform
