#pragma once
// The render device the renderer draws through.

#include <atomic>
#include <cstdint>
#include <memory>

// The render device: what the renderer draws through. It takes already-built vertex lists
// and a handful of pipeline states, keeps a CPU copy of every ordinary texture, applies the
// world, view and projection matrices on the CPU and rasterises with SDL's OpenGL renderer or
// with the software rasteriser; both draw the same pixels.
//
// Threads: drawing, frames, render targets and texture creation belong to the main thread.
// LockTexture/UnlockTexture only touch the CPU copy and may be called from any thread as long
// as the caller serialises them with drawing (the renderer lock); the upload happens on the
// next draw that uses the texture.
namespace platform {

// Blend factors, in the renderer's index order.
enum class BlendFactor : int {
    Zero = 0,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DstAlpha,
    InvDstAlpha,
    DstColor,
    InvDstColor,
    Constant,
    InvConstant,
};

// How a stage combines the vertex colour (first argument) with the texture (second).
enum class TextureOp : int { Modulate = 0, Add, Subtract, SelectVertex, SelectTexture };

enum class FillMode : int { Point = 0, Wireframe, Solid };

enum class TransformKind : int { Projection = 0, View, World };

// Device-wide states; values are the renderer's own indices (BlendFactor, FillMode) or 0/1.
enum class RenderState : int { BlendEnable = 0, SrcBlend, DstBlend, BlendConstant, FillMode, Lighting };

// Per-stage states: filters 0/1 point, 2 linear; address 0 wrap, 1 clamp; ops TextureOp.
enum class StageState : int { MinFilter = 0, MagFilter, AddressU, AddressV, TexCoordIndex, ColorOp, AlphaOp };

constexpr int kStageCount = 8;

enum class DeviceStatus : int { Ok = 0, Lost, NeedsReset };

// A coloured textured vertex; colour 0xAARRGGBB.
struct DeviceVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

struct DeviceLineVertex {
    float x, y, z;
    std::uint32_t color;
};

struct DeviceCaps {
    int maxTextureSize = 4096;
    bool nonPow2 = true;
};

// A texture of a device; each device makes its own kind.
class DeviceTexture {
public:
    virtual ~DeviceTexture() = default;

    // Tells textures apart for the life of the process (an address may be used again).
    const std::uint64_t serial = NextSerial();
    // Counts changes of the pixels: a texture drawn with the same count shows the same pixels.
    std::uint32_t contentVersion = 0;

protected:
    DeviceTexture() = default;

private:
    static std::uint64_t NextSerial()
    {
        static std::atomic<std::uint64_t> next{0};
        return ++next;
    }
};

// What a device has done since it was made, for tests and measurements.
struct DeviceStats {
    std::uint64_t presented = 0;  // frames that went to the window (or would, without one)
    std::uint64_t drawn = 0;      // operations drawn (clears, lists of triangles or lines)
    std::uint64_t area = 0;       // pixels of kept passes drawn again, at most (the operations' bounds)
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual DeviceCaps GetCaps() const = 0;

    // --- textures --------------------------------------------------------------------------
    // An ordinary texture: zeroed CPU pixels, uploaded on first use. Null when the size is 0.
    virtual DeviceTexture* CreateTexture(int width, int height) = 0;
    // A texture the device can draw into, cleared to transparent black. Main thread.
    virtual DeviceTexture* CreateTargetTexture(int width, int height) = 0;
    virtual void DestroyTexture(DeviceTexture* texture) = 0;
    // The CPU copy of an ordinary texture (pitch in pixels); null for a render target.
    virtual std::uint32_t* LockTexture(DeviceTexture* texture, int& pitchPixels) = 0;
    // Marks a rectangle of the CPU copy as changed; it reaches the GPU on the next draw.
    virtual void UnlockTexture(DeviceTexture* texture, int x, int y, int width, int height) = 0;
    // Copies a rectangle of the texture (row by row, 0xAARRGGBB) into out.
    virtual bool ReadTexture(DeviceTexture* texture, int x, int y, int width, int height,
                             std::uint32_t* out) = 0;

    // --- states ------------------------------------------------------------------------------
    virtual void SetRenderState(RenderState state, std::uint32_t value) = 0;
    virtual void SetStageState(int stage, StageState state, int value) = 0;
    virtual void SetStageTexture(int stage, DeviceTexture* texture) = 0;
    virtual void SetDefaultMaterial() = 0;
    // A row-major 4x4 matrix; points are row vectors (p' = p * M).
    virtual void SetTransform(TransformKind kind, const float matrix[16]) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;

    // --- frames ------------------------------------------------------------------------------
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual void Present() = 0;
    // Ends a frame that would draw what the window already shows: the last frame presented drew
    // the same as the one before it, and nothing was drawn, no texture changed and the window
    // kept its pixels since. Paced like a present. False, doing nothing, where the frame must be
    // drawn (also while pixels are skipped).
    virtual bool RepeatFrame() { return false; }
    // Fills the viewport with the colour, without blending.
    virtual void Clear(std::uint32_t color) = 0;
    // Null: the window. Returns false when the texture is not a render target.
    virtual bool SetRenderTarget(DeviceTexture* target) = 0;
    virtual DeviceTexture* GetRenderTarget() const = 0;
    // With vertical sync on, frames are paced to the display's refresh rate: where the driver
    // does not wait for the vertical blank, Present waits out the rest of the interval.
    virtual void SetVSync(bool on) = 0;

    // --- drawing -----------------------------------------------------------------------------
    virtual void DrawTriangles(const DeviceVertex* vertices, int count) = 0;
    virtual void DrawLines(const DeviceLineVertex* vertices, int count) = 0;

    // --- loss and reset ----------------------------------------------------------------------
    virtual DeviceStatus GetStatus() const = 0;
    // Called when the system reports lost render targets (texturesLost false) or a lost
    // device (texturesLost true); GetStatus then reports NeedsReset until Reset.
    virtual void ReportLost(bool texturesLost) = 0;
    // Rebuilds what was lost: ordinary textures are uploaded again from their CPU copies.
    // Render targets are the caller's to recreate.
    virtual bool Reset() = 0;

    // Reads a rectangle of the window's back buffer (or of the off-screen surface).
    virtual bool ReadBackBuffer(int x, int y, int width, int height, std::uint32_t* out) = 0;

    // Frames nobody looks at (a scripted run hurrying on): while on, draws, clears and presents
    // are taken and dropped, so no pixel is written. A device that cannot skip them draws.
    virtual void SetPixelsSkipped(bool /*skipped*/) {}

    virtual DeviceStats GetStats() const { return DeviceStats(); }

    // --- owners of pixels (a scripted run asking what shows where) ---------------------------
    // While kept, every target holds beside its pixels the owner of each: the tag given by
    // SetDrawOwner when a draw last wrote the pixel hiding most of what was there (a clear
    // leaves 0, tag 0 marks nothing); a draw of a render target passes on the owners of the
    // texels it shows, else its own tag. Turning them off forgets them all. A device that keeps
    // none reads none.
    virtual void SetOwnersKept(bool /*kept*/) {}
    virtual void SetDrawOwner(std::uint32_t /*owner*/) {}
    // The owners of a rectangle of the window's back buffer (or of the off-screen surface).
    virtual bool ReadOwners(int /*x*/, int /*y*/, int /*width*/, int /*height*/, std::uint32_t* /*out*/)
    {
        return false;
    }
};

class Window;

// A device drawing into the window: an accelerated renderer when there is one, else the
// software rasteriser; both draw the same pixels. The window is raised to take the keyboard
// focus. Null when none can be made. The device watches for the system's render-reset events
// itself.
std::unique_ptr<RenderDevice> CreateRenderDevice(Window& window, DeviceCaps caps = DeviceCaps());

// A device drawing with the software rasteriser into its own width x height ARGB surface.
std::unique_ptr<RenderDevice> CreateOffscreenRenderDevice(int width, int height,
                                                          DeviceCaps caps = DeviceCaps());

} // namespace platform
