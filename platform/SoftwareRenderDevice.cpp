/*
 * Draws a frame in ordinary memory and shows it by copying the changed parts to the SDL window's
 * surface, or keeps it for reading when there is no window. Vertices pass through the base class's
 * transform, are moved by the viewport and go to the raster functions, which write into the bound
 * render target or, when none is bound, the back buffer. Clears and draws on the back buffer
 * record rectangles, and the present step uses them to decide what to copy and whether the frame
 * is unchanged. Textures belong to the device, which keeps a set of them to check handles against.
 * Code that reads, locks, resizes or deletes pixels calls FinishPass first.
 */
#include "platform/SoftwareRenderDevice.h"

#include "platform/RenderDeviceBase.h"
#include "platform/RenderDeviceSdl.h"
#include "platform/SoftwareRaster.h"
#include "platform/Video.h"

#include <SDL.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <vector>

namespace platform {

namespace {

// Pixels that start zero. They come from calloc, which leaves a block fresh from the system as
// it is (zero already); a large block asked to be aligned (the back buffer and render targets,
// written whole each time they are drawn) is mapped from the system directly, aligned to the
// huge page size, so that a written part of it may be mapped in huge pages. Either way its
// pages cost nothing until they are drawn into.
class PixelBlock {
public:
    PixelBlock() = default;
    explicit PixelBlock(std::size_t count, bool aligned = false) : mCount(count)
    {
        // Only blocks of at least 2 MiB, 524288 pixels or 1024 x 512, are mapped directly. The
        // upper bound keeps count * 4 from wrapping, and when the mapping fails the block falls
        // through to calloc.
        if (aligned && count >= kHugeBytes / 4 && count <= SIZE_MAX / 4 && Map(count * 4)) return;
        // A count of zero still asks for one pixel, so a null pointer means a failed allocation
        // and nothing else, which is what operator bool reports.
        mPixels = static_cast<std::uint32_t*>(std::calloc(std::max<std::size_t>(count, 1), 4));
        if (!mPixels) mCount = 0;
    }
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;
    // The members start out empty, so after the swap the source holds an empty block and its
    // destructor frees nothing.
    PixelBlock(PixelBlock&& other) noexcept { Swap(other); }
    PixelBlock& operator=(PixelBlock&& other) noexcept
    {
        // The old block moves into a local, which frees it on return, after this object has taken
        // the new one.
        PixelBlock gone(std::move(*this));
        Swap(other);
        return *this;
    }
    ~PixelBlock() { Release(); }

    std::uint32_t* data() const { return mPixels; }
    std::size_t size() const { return mCount; }
    explicit operator bool() const { return mPixels != nullptr; }

    // Pixels [first, first + count) are about to be written: their pages are mapped in one call
    // where the system can, instead of one fault a page, and the huge pages wholly inside them
    // are asked for (the pages outside stay unmapped until written).
    void MapForWriting(std::size_t first, std::size_t count) const
    {
#if defined(MADV_POPULATE_WRITE)
        // The range is cut to the block first, so an overlong count cannot reach past its end.
        first = std::min(first, mCount);
        count = std::min(count, mCount - first);
        if (count * 4 < kMapBytes) return;
        const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(data() + first);
        const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(data() + first + count);
#if defined(MADV_HUGEPAGE)
        if (mMapped) {
            // The start is rounded up and the end down, so only huge pages wholly inside the range
            // are named: a range from 3 MiB to 9 MiB gives 4 MiB to 8 MiB. The advice has to come
            // before the populate call below, which would otherwise fill the range with small
            // pages first.
            const std::uintptr_t hugeBegin = (from + kHugeBytes - 1) & ~(kHugeBytes - 1);
            const std::uintptr_t hugeEnd = to & ~(kHugeBytes - 1);
            // Where the system gives no huge pages, the advice is refused and small pages serve.
            if (hugeEnd > hugeBegin)
                madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
        }
#endif
        static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        // A failed sysconf gives -1, which becomes all one bits and is no power of two, so it ends
        // here too. The masks below work only for powers of two.
        if (page == 0 || (page & (page - 1)) != 0) return;
        // Rounded inwards as well: the partly covered pages at both ends are mapped when they are
        // written.
        const std::uintptr_t begin = (from + page - 1) & ~(page - 1);
        const std::uintptr_t end = to & ~(page - 1);
        // Older kernels refuse the advice: the pages are then mapped as they are written.
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
        (void)first;
        (void)count;
#endif
    }

private:
    // Smaller blocks are left to fault page by page.
    static constexpr std::size_t kMapBytes = 64 * 1024;
    // The huge page size of x86-64 and most 64-bit systems; where it differs, the blocks are
    // merely aligned to it.
    static constexpr std::uintptr_t kHugeBytes = 2 * 1024 * 1024;

    // Maps the block aligned to kHugeBytes: more is mapped and the ends beyond the block are
    // given back.
    bool Map(std::size_t bytes)
    {
        // A 1920 x 1080 block needs 8294400 bytes and is rounded up to 8388608, four huge pages.
        // One more huge page is mapped so that an aligned start exists somewhere in the area.
        const std::size_t length = (bytes + kHugeBytes - 1) & ~(kHugeBytes - 1);
        void* area = mmap(nullptr, length + kHugeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED) return false;
        const auto start = reinterpret_cast<std::uintptr_t>(area);
        const std::uintptr_t aligned = (start + kHugeBytes - 1) & ~(kHugeBytes - 1);
        // If the area starts 0.5 MiB past a boundary, 1.5 MiB goes back at the front and 0.5 MiB
        // at the end. If it starts on a boundary, nothing goes back at the front and a whole 2 MiB
        // at the end.
        if (aligned > start) munmap(area, aligned - start);
        const std::uintptr_t tail = start + length + kHugeBytes - (aligned + length);
        if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
        mPixels = reinterpret_cast<std::uint32_t*>(aligned);
        // The rounded length is stored, not the bytes asked for, because Release must unmap
        // exactly what is still mapped.
        mMapped = length;
        return true;
    }

    void Release()
    {
        // mMapped tells the two kinds of memory apart: a mapped block must go to munmap and a
        // calloc block to free. An empty block ends in free(nullptr), which does nothing.
        if (mMapped)
            munmap(mPixels, mMapped);
        else
            std::free(mPixels);
        mPixels = nullptr;
        mMapped = 0;
        mCount = 0;
    }

    void Swap(PixelBlock& other) noexcept
    {
        std::swap(mPixels, other.mPixels);
        std::swap(mCount, other.mCount);
        std::swap(mMapped, other.mMapped);
    }

    std::uint32_t* mPixels = nullptr;
    std::size_t mCount = 0;
    std::size_t mMapped = 0; // the mapped length; 0 for a block from calloc
};

// A texture or render target whose rows are packed without gaps, so its width serves as the pitch
// of both the pixels and the owners.
class SoftwareTexture final : public DeviceTexture {
public:
    SoftwareTexture(int w, int h, bool isTarget, PixelBlock block)
        : width(w), height(h), target(isTarget), pixels(std::move(block))
    {
    }

    raster::Surface AsSurface()
    {
        return raster::Surface{pixels.data(), width, width, height, false};
    }

    // The first write to the texture maps its pages (the rows it writes, for a target).
    void MapOnFirstWrite(int top, int bottom)
    {
        // Works once per texture, for the rows of that first write only. Rows written later are
        // mapped by the system as they are touched, so this affects speed and not content.
        if (mapped) return;
        mapped = true;
        top = std::clamp(top, 0, height);
        // The bottom is held at or below the top row, so an inverted range gives a count of zero,
        // not a negative number turned into a huge size.
        bottom = std::clamp(bottom, top, height);
        pixels.MapForWriting(static_cast<std::size_t>(top) * width, static_cast<std::size_t>(bottom - top) * width);
    }

    int width;
    int height;
    bool target;
    bool mapped = false;
    PixelBlock pixels;
    // The owner of each pixel while the device keeps them (empty: none written yet).
    std::vector<std::uint32_t> owners;
};

// The cast is unchecked: a handle must come from this kind of device. Null stays null, so callers
// test the result.
SoftwareTexture* AsSoftware(DeviceTexture* texture)
{
    return static_cast<SoftwareTexture*>(texture);
}

class SoftwareRenderDevice final : public RenderDeviceBase {
public:
    SoftwareRenderDevice(int width, int height, SDL_Window* window, DeviceCaps caps)
        : mWindow(window), mCaps(caps)
    {
        // The back buffer comes before the event watch because it may throw bad_alloc. The
        // destructor would not run then, and a watch already added would keep pointing at a dead
        // object.
        ResizeBackBuffer(width, height);
        SetViewport(0, 0, width, height);
        if (mWindow) SDL_AddEventWatch(WindowEventWatch, this);
    }

    ~SoftwareRenderDevice() override
    {
        // The watch goes first, so no window event can reach the device while it is being taken
        // apart. The textures still in the set are deleted with it, which ends the life of their
        // handles.
        if (mWindow) SDL_DelEventWatch(WindowEventWatch, this);
        for (SoftwareTexture* t : mTextures) delete t;
    }

    // SDL may call a watch on whichever thread adds the event, so it only sets an atomic flag,
    // which Present picks up later. SDL ignores the value a watch returns.
    static int WindowEventWatch(void* self, SDL_Event* event)
    {
        auto& device = *static_cast<SoftwareRenderDevice*>(self);
        if (IsWindowLossEvent(*event, device.mWindow)) device.mWindowLost = true;
        return 0;
    }

    DeviceCaps GetCaps() const override { return mCaps; }

    DeviceTexture* CreateTexture(int width, int height) override { return Make(width, height, false); }
    DeviceTexture* CreateTargetTexture(int width, int height) override { return Make(width, height, true); }

    void DestroyTexture(DeviceTexture* handle) override
    {
        SoftwareTexture* texture = AsSoftware(handle);
        if (!texture) return;
        FinishPass();
        ForgetKeptPass(texture);
        // Only a texture found in the set is deleted. FinishPass and ForgetKeptPass run before
        // this, while the texture still exists.
        if (!mTextures.erase(texture)) return;
        // Stage slots and the target are cleared before the delete, so no later draw follows a
        // pointer to freed memory. Losing the target this way sends drawing back to the back
        // buffer.
        for (SoftwareTexture*& bound : mStageTexture)
            if (bound == texture) bound = nullptr;
        if (mTarget == texture) mTarget = nullptr;
        delete texture;
    }

    std::uint32_t* LockTexture(DeviceTexture* handle, int& pitchPixels) override
    {
        SoftwareTexture* texture = AsSoftware(handle);
        // Render targets cannot be locked. For other textures the caller gets the device's own
        // storage, not a copy, with a pitch equal to the width.
        if (!texture || texture->target) return nullptr;
        FinishPass();
        TextureChanged(texture);
        texture->MapOnFirstWrite(0, texture->height);
        pitchPixels = texture->width;
        return texture->pixels.data();
    }

    // Drawn from the copy itself.
    void UnlockTexture(DeviceTexture* handle, int, int, int, int) override { TextureChanged(handle); }

    bool ReadTexture(DeviceTexture* handle, int x, int y, int width, int height, std::uint32_t* out) override
    {
        SoftwareTexture* texture = AsSoftware(handle);
        if (!texture) return false;
        FinishPass();
        return ReadRect(texture->AsSurface(), x, y, width, height, out);
    }

    void SetStageTexture(int stage, DeviceTexture* texture) override
    {
        // A stage out of range is ignored. Triangles are textured from slot 0 alone.
        if (stage >= 0 && stage < kStageCount) mStageTexture[stage] = AsSoftware(texture);
    }

    bool BeginScene() override
    {
        if (mWindow) {
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(mWindow, &w, &h);
            // The size is in pixels, which can differ from window units on a high-density display.
            // A size of zero keeps the old back buffer, and a real change replaces it with a black
            // one.
            if (w > 0 && h > 0 && (w != mBackWidth || h != mBackHeight)) ResizeBackBuffer(w, h);
        }
        return true;
    }

    bool EndScene() override { return true; }

    void Present() override
    {
        const DriverGate gate;
        // A skipped frame leaves the changed rectangles and the window-loss flag as they are, so
        // the next frame that is shown still acts on them.
        FinishPass();
        // A lost display's window has no surface to take the frame.
        if (mPixelsSkipped || IsDisplayLost()) {
            PaceFrame(RefreshRate());
            return;
        }
        SDL_Surface* surface = mWindow ? SDL_GetWindowSurface(mWindow) : nullptr;
        if (surface) {
            // The window's surface keeps what it was last given: only the parts of the back
            // buffer changed since go to it, unless it is another surface.
            const Shown shown{surface, surface->pixels, surface->w, surface->h, surface->pitch,
                              surface->format->format};
            if (!(shown == mShown)) mBackChangedAll = true;
            mShown = shown;
        }
        if (mBackChangedAll) {
            // One full rectangle replaces whatever the list held, since BackChanged stops adding
            // to the list once the flag is set.
            mBackChanged.assign(1, raster::Clip{0, 0, mBackWidth, mBackHeight});
            mBackChangedAll = false;
        }
        // An unchanged frame is not shown again unless the window lost its pixels.
        const bool lost = mWindowLost.exchange(false);
        // The flag was read and cleared in one step, so a loss reported from here on counts for
        // the next present. A loss without changed rectangles copies nothing: the window's surface
        // still holds the frame and only has to be shown again.
        const bool same = mBackChanged.empty() && !lost;
        if (!mBackChanged.empty() || (lost && surface)) {
            if (surface) {
                if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
                for (const raster::Clip& rect : mBackChanged) CopyToWindow(surface, rect);
                if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
                SDL_UpdateWindowSurface(mWindow);
            }
            mBackChanged.clear();
            // Without a window nothing is copied, but a changed frame still counts as presented.
            ++mStats.presented;
        }
        FrameShownAgain(same);
        PaceFrame(RefreshRate());
    }

    bool RepeatFrame() override
    {
        const DriverGate gate;
        // Repeating is allowed only if nothing has changed since the last present. The loss flag
        // is read without clearing it, so that a following Present still sees it.
        if (!ShownAgain() || mPixelsSkipped || mWindowLost.load() || mBackChangedAll || !mBackChanged.empty())
            return false;
        if (mWindow) {
            // The window's surface must still be the one shown.
            SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
            if (!surface || !(Shown{surface, surface->pixels, surface->w, surface->h, surface->pitch,
                                    surface->format->format} == mShown))
                return false;
        }
        PaceFrame(RefreshRate());
        return true;
    }

    void SetVSync(bool on) override { mVSync = on; }
    // While set, clears and draws return early and Present only keeps the pace, so the pixels stay
    // as they were before.
    void SetPixelsSkipped(bool skipped) override
    {
        FinishPass();
        ForgetKeptPasses();
        mPixelsSkipped = skipped;
    }

    void SetOwnersKept(bool kept) override
    {
        FinishPass();
        if (kept == mOwnersKept) return;
        mOwnersKept = kept;
        if (kept) return;
        // What they said holds no longer once pixels change without them. Their memory is kept for
        // the next time owners are asked for.
        mBackOwners.clear();
        for (SoftwareTexture* t : mTextures) t->owners.clear();
    }
    // Read when triangles or lines are rasterised, not stored with the vertices.
    void SetDrawOwner(std::uint32_t owner) override { mOwner = owner; }
    bool ReadOwners(int x, int y, int width, int height, std::uint32_t* out) override
    {
        FinishPass();
        if (!mOwnersKept) return false;
        // Always the back buffer's owners, whatever target is bound. They are wrapped as a surface
        // so that ReadRect can apply the same bounds check as for pixels.
        std::vector<std::uint32_t>& owners = Owners(nullptr);
        return ReadRect(raster::Surface{owners.data(), mBackWidth, mBackWidth, mBackHeight, true}, x, y, width,
                        height, out);
    }

    DeviceStatus GetStatus() const override { return mLost ? DeviceStatus::NeedsReset : DeviceStatus::Ok; }
    void ReportLost(bool) override
    {
        ForgetKeptPasses();
        mLost = true;
    }
    // Clears the lost flag and binds the back buffer again. The textures in the set and the back
    // buffer's memory are kept.
    bool Reset() override
    {
        FinishPass();
        ForgetKeptPasses();
        mLost = false;
        SetRenderTarget(nullptr);
        return true;
    }

    bool ReadBackBuffer(int x, int y, int width, int height, std::uint32_t* out) override
    {
        FinishPass();
        // Reads the back buffer itself, not Current(), so a bound render target makes no
        // difference.
        return ReadRect(raster::Surface{mBackBuffer.data(), mBackWidth, mBackWidth, mBackHeight, true}, x, y,
                        width, height, out);
    }

    DeviceTexture* GetRenderTarget() const override { return mTarget; }

protected:
    void ClearNow(std::uint32_t color) override
    {
        if (mPixelsSkipped) return;
        const raster::Surface surface = Current();
        raster::Clip clip = ViewportClip(surface);
        if (mScissorOn) {
            clip.left = std::max(clip.left, mScissor.left);
            clip.top = std::max(clip.top, mScissor.top);
            clip.right = std::min(clip.right, mScissor.right);
            clip.bottom = std::min(clip.bottom, mScissor.bottom);
        }
        if (mOwnersKept) {
            // Cleared pixels belong to nobody, so their owners return to 0 over the same
            // rectangle.
            std::uint32_t* owners = Owners(mTarget).data();
            for (int y = clip.top; y < clip.bottom; ++y) {
                std::uint32_t* row = owners + static_cast<std::size_t>(y) * surface.pitch;
                // Viewport and scissor may not overlap. With left at 50 and right at 20 the fill
                // runs from 50 to 50 and writes nothing, where the plain bounds would run
                // backwards.
                std::fill(row + clip.left, row + std::max(clip.left, clip.right), 0u);
            }
        }
        if (!mTarget) {
            // A back buffer that holds this colour alone already (an idle frame's clear)
            // stays as it is.
            const bool whole = clip.left == 0 && clip.top == 0 && clip.right == surface.width &&
                               clip.bottom == surface.height;
            // Returning before BackChanged matters: a frame that only repeats this clear records
            // no rectangle, and Present can treat it as unchanged.
            if (whole && mBackUniform && mBackColor == color) return;
            // A partial clear gives up the one-colour mark even if its colour is the same, and
            // mBackColor means nothing while the mark is off.
            mBackUniform = whole;
            mBackColor = color;
            BackChanged(clip);
        } else {
            mTarget->MapOnFirstWrite(clip.top, clip.bottom);
        }
        for (int y = clip.top; y < clip.bottom; ++y) {
            std::uint32_t* row = surface.pixels + static_cast<std::size_t>(y) * surface.pitch;
            std::fill(row + clip.left, row + std::max(clip.left, clip.right), color);
        }
    }

    bool SetRenderTargetNow(DeviceTexture* handle) override
    {
        SoftwareTexture* target = AsSoftware(handle);
        // An ordinary texture is refused and the current target stays bound. Null selects the back
        // buffer.
        if (target && !target->target) return false;
        mTarget = target;
        return true;
    }

    DeviceTexture* StageTexture() const override { return mStageTexture[0]; }
    void BindStageTexture(DeviceTexture* texture) override
    {
        SoftwareTexture* t = AsSoftware(texture);
        // The pointer is looked up in the set without being followed, so a texture destroyed since
        // the handle was stored ends up as no texture.
        mStageTexture[0] = t && mTextures.count(t) ? t : nullptr;
    }
    bool TargetSize(DeviceTexture* texture, int& width, int& height) const override
    {
        if (!texture) {  // the back buffer keeps its pixels from frame to frame
            width = mBackWidth;
            height = mBackHeight;
            return true;
        }
        SoftwareTexture* t = AsSoftware(texture);
        if (!t || !t->target || !mTextures.count(t)) return false;
        width = t->width;
        height = t->height;
        return true;
    }
    void SetScissor(const PixelRect* rect) override
    {
        // Turning the scissor off leaves the old rectangle in place, so mScissorOn has to be
        // tested before mScissor is used.
        mScissorOn = rect != nullptr;
        if (rect) mScissor = raster::Clip{rect->left, rect->top, rect->right, rect->bottom};
    }
    bool SkipsPixels() const override { return mPixelsSkipped; }
    bool KeepsOwners() const override { return mOwnersKept; }

    void DrawTrianglesNow(const DeviceVertex* vertices, int count) override
    {
        // A trailing incomplete triangle is dropped: 7 vertices draw as 6.
        count -= count % 3;
        if (!vertices || count <= 0 || mPixelsSkipped) return;
        UpdateTransform();
        const raster::Surface surface = DrawingSurface();
        // The viewport goes to the rasteriser as the clip and the scissor separately through the
        // state. Merging them could change the pixels near the cut, while the scissor only masks
        // them.
        const raster::Clip clip = ViewportClip(surface);
        // The whole scissored viewport is recorded, not the bounds of the triangles: more than
        // needed at times, but never less than what is drawn.
        if (!mTarget) BackChanged(ScissoredClip(clip));
        raster::State state = BlendState();
        // Declared outside the loop because the state keeps a pointer to it for as long as
        // triangles are drawn.
        raster::Texture texture;
        // A texture that is also the target is not sampled, as its pixels change during the draw.
        // The triangles then show their vertex colour alone.
        if (SoftwareTexture* t = mStageTexture[0]; t && t != mTarget) {
            texture = raster::Texture{t->pixels.data(), t->width, t->width, t->height};
            state.texture = &texture;
        }
        // The rasteriser has a single filter switch, so either filter set to 2 makes both
        // directions linear.
        state.linear = mMinFilter == 2 || mMagFilter == 2;
        state.wrapU = mWrapU;
        state.wrapV = mWrapV;
        state.colorOp = mColorOp;
        state.alphaOp = mAlphaOp;
        if (mOwnersKept) {
            state.owners = Owners(mTarget).data();
            state.owner = mOwner;
            // state.texture is tested first: it is null with no texture bound or when the texture
            // is the target. Empty owners mean none were ever written for that texture, and the
            // draw's own owner applies.
            if (state.texture && !mStageTexture[0]->owners.empty()) state.textureOwners = mStageTexture[0]->owners.data();
        }
        for (int i = 0; i < count; i += 3) {
            raster::Vertex v[3];
            bool visible = true;
            // ToRaster stands before the && so that it runs for all three corners. One corner that
            // cannot be placed drops the whole triangle.
            for (int k = 0; k < 3; ++k) visible = ToRaster(vertices[i + k], v[k]) && visible;
            if (!visible) continue;
            if (mFillMode == FillMode::Solid) {
                raster::DrawTriangle(surface, clip, state, v[0], v[1], v[2]);
                continue;
            }
            // Debug fill modes: the edges or the corners in the first vertex's colour.
            mPixels.clear();
            if (mFillMode == FillMode::Wireframe) {
                // The remainder closes the outline: edges 0-1, 1-2 and 2-0. Each line leaves out
                // its last pixel, which the next one starts with.
                for (int k = 0; k < 3; ++k)
                    raster::LinePixels(v[k].x, v[k].y, v[(k + 1) % 3].x, v[(k + 1) % 3].y, clip, mPixels);
            } else {
                for (const raster::Vertex& p : v)
                    mPixels.push_back({static_cast<int>(p.x), static_cast<int>(p.y)});
            }
            // A fresh state without texture or owners, so the debug modes mark no pixel as owned.
            raster::State plain = BlendState();
            raster::PlotPixels(surface, clip, plain, v[0].color, mPixels.data(), mPixels.size());
        }
    }

    void DrawLinesNow(const DeviceLineVertex* vertices, int count) override
    {
        count -= count % 2;
        if (!vertices || count <= 0 || mPixelsSkipped) return;
        UpdateTransform();
        const raster::Surface surface = DrawingSurface();
        const raster::Clip clip = ViewportClip(surface);
        if (!mTarget) BackChanged(ScissoredClip(clip));
        raster::State state = BlendState();
        if (mOwnersKept) {
            state.owners = Owners(mTarget).data();
            state.owner = mOwner;
        }
        for (int i = 0; i < count; i += 2) {
            float x[2], y[2];
            bool visible = true;
            for (int k = 0; k < 2; ++k) {
                const DeviceLineVertex& v = vertices[i + k];
                float w = 1.0f;
                Transform(v.x, v.y, v.z, x[k], y[k], w);
                // A line with either end at w of zero or less is dropped whole, not cut at the
                // eye.
                if (w <= 0.0f) visible = false;  // behind the eye
                else if (w != 1.0f) { x[k] /= w; y[k] /= w; }
                x[k] += static_cast<float>(mViewportX);
                y[k] += static_cast<float>(mViewportY);
            }
            if (!visible) continue;
            mPixels.clear();
            raster::LinePixels(x[0], y[0], x[1], y[1], clip, mPixels);
            // The first vertex colours the whole line; the second one's colour is not used.
            raster::PlotPixels(surface, clip, state, vertices[i].color, mPixels.data(), mPixels.size());
        }
    }

private:
    DeviceTexture* Make(int width, int height, bool target)
    {
        if (width <= 0 || height <= 0) return nullptr;
        // Both sides are widened before multiplying: 50000 x 50000 is 2500000000, too large for an
        // int. Only targets ask for an aligned block.
        PixelBlock pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), target);
        if (!pixels) return nullptr;
        auto* t = new SoftwareTexture(width, height, target, std::move(pixels));
        mTextures.insert(t);
        return t;
    }

    void ResizeBackBuffer(int width, int height)
    {
        FinishPass();
        ForgetKeptPass(nullptr);
        mBackChangedAll = true;
        // At least one pixel each way, so the buffer is never empty.
        mBackWidth = std::max(width, 1);
        mBackHeight = std::max(height, 1);
        const std::size_t count = static_cast<std::size_t>(mBackWidth) * static_cast<std::size_t>(mBackHeight);
        // The new block is allocated before the old one is freed, so both exist for a moment
        // during a resize.
        mBackBuffer = PixelBlock(count, true);
        if (!mBackBuffer) throw std::bad_alloc();
        mBackBuffer.MapForWriting(0, count);
        // Opaque black has to be written, since fresh memory is zero, which includes the alpha.
        std::fill(mBackBuffer.data(), mBackBuffer.data() + count, 0xFF000000u);
        mBackOwners = std::vector<std::uint32_t>();
        // True after the fill above, so a first full clear to opaque black writes nothing. The
        // window still gets the frame because mBackChangedAll is set.
        mBackUniform = true;
        mBackColor = 0xFF000000u;
    }

    // The owners of a target's pixels (null: the back buffer's), made on first use.
    std::vector<std::uint32_t>& Owners(SoftwareTexture* target)
    {
        std::vector<std::uint32_t>& owners = target ? target->owners : mBackOwners;
        const std::size_t size = target ? target->pixels.size() : mBackBuffer.size();
        // The size check covers both the first use and the return after SetOwnersKept emptied the
        // vector. In either case all owners start at 0.
        if (owners.size() != size) owners.assign(size, 0u);
        return owners;
    }

    // The surface drawing goes to; the back buffer is no longer of one colour after it.
    raster::Surface DrawingSurface()
    {
        if (!mTarget) mBackUniform = false;
        return Current();
    }

    raster::Surface Current()
    {
        if (mTarget) return mTarget->AsSurface();
        return raster::Surface{mBackBuffer.data(), mBackWidth, mBackWidth, mBackHeight, true};
    }

    raster::Clip ScissoredClip(raster::Clip clip) const
    {
        if (mScissorOn) {
            clip.left = std::max(clip.left, mScissor.left);
            clip.top = std::max(clip.top, mScissor.top);
            clip.right = std::min(clip.right, mScissor.right);
            clip.bottom = std::min(clip.bottom, mScissor.bottom);
        }
        return clip;
    }

    // Pixels of the back buffer that may have changed since the last present.
    void BackChanged(const raster::Clip& r)
    {
        // Clips may arrive empty or inverted when viewport and scissor do not overlap; they hold
        // no pixels and are not recorded.
        if (mBackChangedAll || r.left >= r.right || r.top >= r.bottom) return;
        // A rectangle inside a recorded one adds nothing. Partly overlapping ones are both kept
        // and their common pixels are copied twice, which does no harm.
        for (const raster::Clip& c : mBackChanged)
            if (c.left <= r.left && c.top <= r.top && r.right <= c.right && r.bottom <= c.bottom) return;
        mBackChanged.push_back(r);
        // The 17th rectangle switches to a full copy, which also bounds the search above.
        if (mBackChanged.size() > kMostChangedRects) mBackChangedAll = true;
    }

    void CopyToWindow(SDL_Surface* surface, raster::Clip r) const
    {
        // The window's surface and the back buffer can differ in size, so the copy is cut to the
        // smaller one in each direction.
        r.right = std::min({r.right, surface->w, mBackWidth});
        r.bottom = std::min({r.bottom, surface->h, mBackHeight});
        if (r.left >= r.right || r.top >= r.bottom) return;
        const Uint32 format = surface->format->format;
        const std::uint32_t* from = mBackBuffer.data() + static_cast<std::size_t>(r.top) * mBackWidth + r.left;
        // The surface's pitch counts bytes and the back buffer's counts pixels, hence the char
        // pointer here and the plain pixel offset above.
        char* to = static_cast<char*>(surface->pixels) + static_cast<std::size_t>(r.top) * surface->pitch;
        if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
            // The back buffer's own layout (the fourth byte unused in the second): rows copied
            // as they are, where a conversion would go pixel by pixel.
            to += static_cast<std::size_t>(r.left) * 4;
            for (int y = r.top; y < r.bottom; ++y, from += mBackWidth, to += surface->pitch)
                std::memcpy(to, from, static_cast<std::size_t>(r.right - r.left) * 4);
        } else {
            SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, SDL_PIXELFORMAT_ARGB8888, from, mBackWidth * 4,
                              format, to + static_cast<std::size_t>(r.left) * surface->format->BytesPerPixel,
                              surface->pitch);
        }
    }

    raster::Clip ViewportClip(const raster::Surface& s) const
    {
        // The right and bottom edges come from the viewport's own origin, not the clamped one: x
        // of -10 with a width of 100 gives 0 to 90. The result may be empty if the viewport lies
        // outside the surface.
        return raster::Clip{std::max(mViewportX, 0), std::max(mViewportY, 0),
                            std::min(mViewportX + mViewportWidth, s.width),
                            std::min(mViewportY + mViewportHeight, s.height)};
    }

    raster::State BlendState() const
    {
        raster::State state;
        state.blend = mBlendEnabled;
        state.src = mSrcBlend;
        state.dst = mDstBlend;
        state.constant = mBlendConstant;
        // Points at the member, so the state is meant for use within the current draw and follows
        // later changes of mScissor.
        state.scissor = mScissorOn ? &mScissor : nullptr;
        return state;
    }

    // Target pixels of a vertex; false when it cannot be placed (behind the eye).
    bool ToRaster(const DeviceVertex& in, raster::Vertex& out) const
    {
        float w = 1.0f;
        Transform(in.x, in.y, in.z, out.x, out.y, w);
        // The division comes before the viewport offset: x of 300 with w of 2 and a viewport at 10
        // lands at 160. A w of 1 needs no division.
        if (w != 1.0f) {
            if (w == 0.0f) return false;
            out.x /= w;
            out.y /= w;
        }
        out.x += static_cast<float>(mViewportX);
        out.y += static_cast<float>(mViewportY);
        out.color = in.color;
        out.u = in.u;
        out.v = in.v;
        return true;
    }

    static bool ReadRect(const raster::Surface& s, int x, int y, int width, int height, std::uint32_t* out)
    {
        // A rectangle reaching outside the surface fails as a whole and writes nothing, while one
        // of zero size succeeds. The output rows are packed, so out needs room for width * height
        // pixels.
        if (!out || x < 0 || y < 0 || width < 0 || height < 0 || x + width > s.width || y + height > s.height)
            return false;
        for (int row = 0; row < height; ++row)
            std::memcpy(out + static_cast<std::size_t>(row) * width,
                        s.pixels + static_cast<std::size_t>(y + row) * s.pitch + x,
                        static_cast<std::size_t>(width) * 4);
        return true;
    }

    // Gives 0 when there is no window or SDL does not know the rate.
    int RefreshRate() const
    {
        SDL_DisplayMode mode{};
        if (mWindow && SDL_GetWindowDisplayMode(mWindow, &mode) == 0 && mode.refresh_rate > 0)
            return mode.refresh_rate;
        return 0;
    }

    // More rectangles than this: the whole back buffer goes to the window.
    static constexpr std::size_t kMostChangedRects = 16;

    // Identifies the surface that holds the last frame. The pixel address and layout are compared
    // too, since SDL may rebuild a surface; the stored pointers are compared and never followed.
    struct Shown {
        SDL_Surface* surface = nullptr;
        void* pixels = nullptr;
        int w = 0, h = 0, pitch = 0;
        Uint32 format = 0;
        bool operator==(const Shown& o) const
        {
            return surface == o.surface && pixels == o.pixels && w == o.w && h == o.h && pitch == o.pitch &&
                   format == o.format;
        }
    };

    SDL_Window* mWindow;
    DeviceCaps mCaps;
    PixelBlock mBackBuffer;
    // Not to be relied on while mBackChangedAll is set: Present then replaces it with one full
    // rectangle.
    std::vector<raster::Clip> mBackChanged;
    bool mBackChangedAll = true;
    Shown mShown;  // the window surface the last present wrote to
    bool mBackUniform = false;  // every pixel of the back buffer is mBackColor
    std::uint32_t mBackColor = 0;
    int mBackWidth = 0;
    int mBackHeight = 0;
    // Owns the textures and serves as the list of live handles.
    std::set<SoftwareTexture*> mTextures;
    SoftwareTexture* mStageTexture[kStageCount] = {};
    SoftwareTexture* mTarget = nullptr;
    // Scratch list for lines and the debug fill modes, kept as a member so its memory is reused
    // between draws.
    std::vector<raster::Pixel> mPixels;
    std::atomic<bool> mLost{false};
    std::atomic<bool> mWindowLost{false};
    bool mPixelsSkipped = false;
    bool mOwnersKept = false;
    std::uint32_t mOwner = 0;
    std::vector<std::uint32_t> mBackOwners;
    bool mScissorOn = false;
    raster::Clip mScissor;
};

} // namespace

// Gives null without a window or while the window has no size. The device never destroys the
// window, which has to outlive it because the destructor still uses it.
std::unique_ptr<RenderDevice> CreateSoftwareRenderDevice(SDL_Window* window, DeviceCaps caps)
{
    if (!window) return nullptr;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    return std::make_unique<SoftwareRenderDevice>(w, h, window, caps);
}

// With no window there is no event watch and no copying on present; the frame is fetched through
// ReadBackBuffer.
std::unique_ptr<RenderDevice> CreateOffscreenRenderDevice(int width, int height, DeviceCaps caps)
{
    if (width <= 0 || height <= 0) return nullptr;
    return std::make_unique<SoftwareRenderDevice>(width, height, nullptr, caps);
}

} // namespace platform
