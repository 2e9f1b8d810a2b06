#pragma once
// The software rasteriser.

#include "platform/RenderDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A rasteriser for coloured, textured triangles and one-pixel lines into 0xAARRGGBB pixels.
// It follows the rules the OpenGL renderer follows, so that both draw the same pixels: pixel
// centres at +0.5, positions snapped to 1/256 pixel, a pixel centre on a shared edge drawn by
// exactly one of the triangles (the fill rule below), texels sampled at the pixel centre
// (nearest, or bilinear with 8-bit weights), clamp or wrap per pixel, and one pair of blend
// factors for colour and alpha alike.
namespace platform {
namespace raster {

struct Surface {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    int width = 0;
    int height = 0;
    // The fill rule: a pixel centre on a left edge is inside, on a right edge outside; on a
    // horizontal edge it is inside the triangle below the edge (top-left rule, as on render
    // targets), or above it for a window, whose rows the OpenGL renderer runs bottom-up.
    bool window = false;
};

struct Texture {
    const std::uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    int width = 0;
    int height = 0;
};

// The pixels that may change: left <= x < right, top <= y < bottom.
struct Clip {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct Vertex {
    float x, y;           // surface pixels
    std::uint32_t color;  // 0xAARRGGBB
    float u, v;           // 0..1 across the texture
};

struct State {
    const Texture* texture = nullptr;  // null: the vertex colour alone
    bool linear = false;
    bool wrapU = false;
    bool wrapV = false;
    // Argument 1 is the vertex colour, argument 2 the texel.
    TextureOp colorOp = TextureOp::Modulate;
    TextureOp alphaOp = TextureOp::Modulate;
    bool blend = true;
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::InvSrcAlpha;
    std::uint32_t constant = 0;  // colour of the constant blend factors
    // Pixels outside it are left alone (null: none). Unlike the clip it leaves every drawn
    // pixel as it would be without it: a part of a frame drawn again through it matches.
    const Clip* scissor = nullptr;
    // Owners of the pixels, beside them (the surface's pitch; null: none kept). A pixel whose
    // draw hides most of what was under it (OwnerMarked) gets the owner of the texel it shows
    // from textureOwners (a render target drawn again; the texture's pitch) when that is not 0,
    // else `owner`; a draw with owner 0 and no texture owners marks nothing.
    std::uint32_t* owners = nullptr;
    std::uint32_t owner = 0;
    const std::uint32_t* textureOwners = nullptr;
};

// Whether a fragment of that colour, blended by the state over dst, hides most of dst: drawn
// without blending, or keeping less than half of what was there (a glow adding light hides
// nothing).
bool OwnerMarked(const State& state, std::uint32_t src, std::uint32_t dst);

void DrawTriangle(const Surface& surface, const Clip& clip, const State& state, const Vertex& a,
                  const Vertex& b, const Vertex& c);

struct Pixel {
    int x;
    int y;
};

// The pixels of a line from (x0, y0) to (x1, y1), pixel centres taken at whole coordinates,
// the last pixel left out (so joined lines touch each pixel once). Lines are cut to the clip
// rectangle grown by two pixels; nothing for a line of zero length.
void LinePixels(float x0, float y0, float x1, float y1, const Clip& clip, std::vector<Pixel>& out);

// Blends one colour into the given pixels (those outside the clip are left alone).
void PlotPixels(const Surface& surface, const Clip& clip, const State& state, std::uint32_t color,
                const Pixel* pixels, std::size_t count);

} // namespace raster
} // namespace platform
