#include "platform/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace raster {
namespace {

// Positions are snapped to 1/256 pixel; a pixel centre (i + 0.5, j + 0.5) is (256i + 128, 256j + 128).
constexpr int kSubBits = 8;
constexpr std::int64_t kSubOne = std::int64_t(1) << kSubBits;
constexpr std::int64_t kSubHalf = kSubOne / 2;
// Triangles reaching beyond this distance are cut first, so that the edge sums fit 64 bits.
constexpr float kGuard = 1 << 21;
// Texture coordinates are stepped in 32.32 fixed point while they stay within this many texels.
constexpr double kFixedLimit = 1 << 30;
constexpr int kChunk = 256;

constexpr std::uint32_t kLanes = 0x00FF00FFu;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)  // b > 0
{
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// x / 255 rounded, for 0 <= x <= 65025.
inline int Div255(int x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Div255 on the two 16-bit lanes of x.
inline std::uint32_t Div255Lanes(std::uint32_t x)
{
    x += 0x00800080u;
    return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

inline int Channel(std::uint32_t c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

inline std::uint32_t Pack(int a, int r, int g, int b)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// p towards q by w/256, on every channel.
inline std::uint32_t Lerp(std::uint32_t p, std::uint32_t q, std::uint32_t w)
{
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((p & kLanes) * iw + (q & kLanes) * w + 0x00800080u) >> 8) & kLanes;
    const std::uint32_t ag = ((((p >> 8) & kLanes) * iw + ((q >> 8) & kLanes) * w + 0x00800080u) >> 8) & kLanes;
    return rb | (ag << 8);
}

inline int Address(int i, int size, bool wrap)
{
    // Inside the texture (the most common case) nothing is to be done, and no division made.
    if (static_cast<unsigned>(i) < static_cast<unsigned>(size)) return i;
    if (wrap) {
        i %= size;
        return i < 0 ? i + size : i;
    }
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// --- blending -------------------------------------------------------------------------------

enum class BlendKind { Copy, Normal, Additive, Generic };

BlendKind KindOf(const State& s)
{
    if (!s.blend || (s.src == BlendFactor::One && s.dst == BlendFactor::Zero)) return BlendKind::Copy;
    if (s.src == BlendFactor::SrcAlpha && s.dst == BlendFactor::InvSrcAlpha) return BlendKind::Normal;
    if (s.src == BlendFactor::SrcAlpha && s.dst == BlendFactor::One) return BlendKind::Additive;
    return BlendKind::Generic;
}

inline std::uint32_t BlendNormal(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    const std::uint32_t ia = 255 - a;
    const std::uint32_t rb = Div255Lanes((s & kLanes) * a + (d & kLanes) * ia);
    const std::uint32_t ag = Div255Lanes(((s >> 8) & kLanes) * a + ((d >> 8) & kLanes) * ia);
    return rb | (ag << 8);
}

inline std::uint32_t SaturateLanes(std::uint32_t x)  // lanes of at most 510
{
    return (x | (((x >> 8) & 0x00010001u) * 0xFF)) & kLanes;
}

inline std::uint32_t BlendAdditive(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    const std::uint32_t rb = SaturateLanes(Div255Lanes((s & kLanes) * a) + (d & kLanes));
    const std::uint32_t ag = SaturateLanes(Div255Lanes(((s >> 8) & kLanes) * a) + ((d >> 8) & kLanes));
    return rb | (ag << 8);
}

int Factor(BlendFactor f, int shift, std::uint32_t s, std::uint32_t d, std::uint32_t constant)
{
    switch (f) {
    case BlendFactor::Zero: return 0;
    case BlendFactor::One: return 255;
    case BlendFactor::SrcColor: return Channel(s, shift);
    case BlendFactor::InvSrcColor: return 255 - Channel(s, shift);
    case BlendFactor::SrcAlpha: return Channel(s, 24);
    case BlendFactor::InvSrcAlpha: return 255 - Channel(s, 24);
    case BlendFactor::DstAlpha: return Channel(d, 24);
    case BlendFactor::InvDstAlpha: return 255 - Channel(d, 24);
    case BlendFactor::DstColor: return Channel(d, shift);
    case BlendFactor::InvDstColor: return 255 - Channel(d, shift);
    case BlendFactor::Constant: return Channel(constant, shift);
    case BlendFactor::InvConstant: return 255 - Channel(constant, shift);
    }
    return 255;
}

std::uint32_t BlendGeneric(std::uint32_t d, std::uint32_t s, const State& st)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int sum = Channel(s, shift) * Factor(st.src, shift, s, d, st.constant) +
                        Channel(d, shift) * Factor(st.dst, shift, s, d, st.constant);
        out |= std::uint32_t(std::min(255, (sum + 127) / 255)) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// Four pixels at a time, each channel in a 16-bit lane: the same arithmetic as the scalar
// functions above, lane by lane, so both give the same bits.
inline __m128i Div255Wide(__m128i x)  // lanes of at most 65025
{
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i AlphaWide(__m128i x)  // each pixel's alpha in its four lanes
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i BlendNormalHalf(__m128i d, __m128i s)
{
    const __m128i a = AlphaWide(s);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255Wide(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

inline __m128i Load(const std::uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(std::uint32_t* p, __m128i x)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}

// Eight 16-bit channels weighted in 1/256: (p * ip + q * iq + 128) >> 8, each lane on its own.
inline __m128i LerpLanes(__m128i p, __m128i q, __m128i ip, __m128i iq)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(p, ip), _mm_mullo_epi16(q, iq)),
                                        _mm_set1_epi16(128)),
                          8);
}

// Four filtered pixels from two rows' texel pairs (p, q the left and right texels of row a and b):
// across by (w0, w1) per pixel lane, the lower two pixels' weights in the lo pair and the upper
// two's in the hi pair, then down by (v0, v1).
inline __m128i BilinearFour(__m128i pa, __m128i qa, __m128i pb, __m128i qb, __m128i w0lo, __m128i w1lo,
                            __m128i w0hi, __m128i w1hi, __m128i v0, __m128i v1)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = LerpLanes(LerpLanes(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(qa, zero), w0lo, w1lo),
                                 LerpLanes(_mm_unpacklo_epi8(pb, zero), _mm_unpacklo_epi8(qb, zero), w0lo, w1lo), v0, v1);
    const __m128i hi = LerpLanes(LerpLanes(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(qa, zero), w0hi, w1hi),
                                 LerpLanes(_mm_unpackhi_epi8(pb, zero), _mm_unpackhi_epi8(qb, zero), w0hi, w1hi), v0, v1);
    return _mm_packus_epi16(lo, hi);
}
#endif

// The alpha of 255 gives the source and 0 the destination by the arithmetic alone.
int BlendNormalWide(std::uint32_t* dst, const std::uint32_t* src, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        // Four opaque pixels replace, four clear ones keep, what is there.
        const __m128i s = Load(src + i);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha));
        if (opaque == 0xFFFF) {
            Store(dst + i, s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), zero)) == 0xFFFF) continue;
        const __m128i d = Load(dst + i);
        const __m128i lo = BlendNormalHalf(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
        const __m128i hi = BlendNormalHalf(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
        Store(dst + i, _mm_packus_epi16(lo, hi));
    }
#else
    (void)dst;
    (void)src;
    (void)n;
#endif
    return i;
}

int BlendAdditiveWide(std::uint32_t* dst, const std::uint32_t* src, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        // Four clear pixels add nothing.
        const __m128i s = Load(src + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), zero)) == 0xFFFF) continue;
        const __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        const __m128i lo = Div255Wide(_mm_mullo_epi16(sl, AlphaWide(sl)));
        const __m128i hi = Div255Wide(_mm_mullo_epi16(sh, AlphaWide(sh)));
        Store(dst + i, _mm_adds_epu8(_mm_packus_epi16(lo, hi), Load(dst + i)));
    }
#else
    (void)dst;
    (void)src;
    (void)n;
#endif
    return i;
}

// Blends src into dst; the two never overlap.
void BlendSpan(BlendKind kind, const State& st, std::uint32_t* dst, const std::uint32_t* src, int n)
{
    switch (kind) {
    case BlendKind::Copy:
        // memcpy stays fast where a sanitizer runtime replaces memmove.
        std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(*dst));
        break;
    case BlendKind::Normal:
        for (int i = BlendNormalWide(dst, src, n); i < n; ++i) dst[i] = BlendNormal(dst[i], src[i]);
        break;
    case BlendKind::Additive:
        for (int i = BlendAdditiveWide(dst, src, n); i < n; ++i) dst[i] = BlendAdditive(dst[i], src[i]);
        break;
    case BlendKind::Generic:
        for (int i = 0; i < n; ++i) dst[i] = BlendGeneric(dst[i], src[i], st);
        break;
    }
}

// --- texture stage --------------------------------------------------------------------------

inline int Op(TextureOp op, int vertex, int texel)
{
    switch (op) {
    case TextureOp::Modulate: return Div255(vertex * texel);
    case TextureOp::Add: return std::min(255, vertex + texel);
    case TextureOp::Subtract: return std::max(0, vertex - texel);
    case TextureOp::SelectVertex: return vertex;
    case TextureOp::SelectTexture: return texel;
    }
    return texel;
}

inline std::uint32_t Combine(std::uint32_t t, std::uint32_t c, TextureOp colorOp, TextureOp alphaOp)
{
    return Pack(Op(alphaOp, Channel(c, 24), Channel(t, 24)), Op(colorOp, Channel(c, 16), Channel(t, 16)),
                Op(colorOp, Channel(c, 8), Channel(t, 8)), Op(colorOp, Channel(c, 0), Channel(t, 0)));
}

// out[i] = texels[i] modulated by one colour on every channel (out may be texels).
void ModulateSpan(const std::uint32_t* texels, std::uint32_t color, int n, std::uint32_t* out)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    for (; i + 4 <= n; i += 4) {
        const __m128i t = Load(texels + i);
        const __m128i lo = Div255Wide(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), c));
        const __m128i hi = Div255Wide(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), c));
        Store(out + i, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = Combine(texels[i], color, TextureOp::Modulate, TextureOp::Modulate);
}

// An attribute as a plane over the surface: value(x, y) = at0 + dx * (x - x0) + dy * (y - y0).
struct Plane {
    double at0 = 0, dx = 0, dy = 0;
    double At(double x, double y, double x0, double y0) const { return at0 + dx * (x - x0) + dy * (y - y0); }
};

struct Setup {
    const State* state;
    const Texture* texture;
    BlendKind blend;
    double x0, y0;  // the first vertex, where the planes are anchored
    Plane su, sv;   // texel units
    bool flatColor;
    std::uint32_t color;
    Plane channel[4];  // a, r, g, b
    bool plainModulate;  // modulate colour and alpha
};

Plane MakePlane(const Vertex* v, const double f[3], double den)
{
    const double x10 = double(v[1].x) - v[0].x, y10 = double(v[1].y) - v[0].y;
    const double x20 = double(v[2].x) - v[0].x, y20 = double(v[2].y) - v[0].y;
    Plane p;
    p.at0 = f[0];
    p.dx = ((f[1] - f[0]) * y20 - (f[2] - f[0]) * y10) / den;
    p.dy = ((f[2] - f[0]) * x10 - (f[1] - f[0]) * x20) / den;
    return p;
}

// std::llround, without the library call where the result fits: halves away from zero.
inline std::int64_t RoundToInt(double x)
{
    if (!(std::fabs(x) < 0x1p62)) return std::llround(x);
    const auto whole = static_cast<std::int64_t>(x);  // towards zero
    const double fraction = x - static_cast<double>(whole);  // exact
    return fraction >= 0.5 ? whole + 1 : fraction <= -0.5 ? whole - 1 : whole;
}

// Texels in 32.32 fixed point: times 2^32, which is exact, then rounded.
inline std::int64_t ToFixed(double texels)
{
    return RoundToInt(texels * 4294967296.0);
}

inline int FixedTexel(std::int64_t f)
{
    return static_cast<int>(f >> 32);
}

struct TexelWalk {
    std::int64_t u, v, du, dv;
};

constexpr std::int64_t kTexel = std::int64_t(1) << 32;

// Whether a walk of n steps moves one texel a step along a row as far as bits `bits` and up of
// its coordinates tell: from the first step to the last, u - step and v stay in the same unit.
inline bool AlongOneRow(const TexelWalk& w, int n, int bits)
{
    const std::int64_t lastU = w.u + w.du * (n - 1) - kTexel * (n - 1), lastV = w.v + w.dv * (n - 1);
    return (w.u >> bits) == (lastU >> bits) && (w.v >> bits) == (lastV >> bits);
}

// Nearest texels along a span, in out or, for a run of one texel row, where they are; the
// addressing is skipped when the whole span stays inside.
const std::uint32_t* NearestSpan(const Texture& t, const State& st, TexelWalk w, int n, std::uint32_t* out)
{
    const std::int64_t lastU = w.u + w.du * (n - 1), lastV = w.v + w.dv * (n - 1);
    const bool inside = std::min(FixedTexel(w.u), FixedTexel(lastU)) >= 0 &&
                        std::max(FixedTexel(w.u), FixedTexel(lastU)) < t.width &&
                        std::min(FixedTexel(w.v), FixedTexel(lastV)) >= 0 &&
                        std::max(FixedTexel(w.v), FixedTexel(lastV)) < t.height;
    if (inside && AlongOneRow(w, n, 32))  // a run of one texel row
        return t.pixels + static_cast<std::size_t>(FixedTexel(w.v)) * t.pitch + FixedTexel(w.u);
    if (inside) {
        for (int i = 0; i < n; ++i, w.u += w.du, w.v += w.dv)
            out[i] = t.pixels[static_cast<std::size_t>(FixedTexel(w.v)) * t.pitch + FixedTexel(w.u)];
        return out;
    }
    for (int i = 0; i < n; ++i, w.u += w.du, w.v += w.dv) {
        const int x = Address(FixedTexel(w.u), t.width, st.wrapU);
        const int y = Address(FixedTexel(w.v), t.height, st.wrapV);
        out[i] = t.pixels[static_cast<std::size_t>(y) * t.pitch + x];
    }
    return out;
}

inline std::uint32_t Bilinear(const Texture& t, const State& st, std::int64_t u, std::int64_t v)
{
    u -= std::int64_t(1) << 31;  // texel centres
    v -= std::int64_t(1) << 31;
    const int x0 = FixedTexel(u), y0 = FixedTexel(v);
    const std::uint32_t wx = static_cast<std::uint32_t>(u >> 24) & 0xFF;
    const std::uint32_t wy = static_cast<std::uint32_t>(v >> 24) & 0xFF;
    const int xa = Address(x0, t.width, st.wrapU), xb = Address(x0 + 1, t.width, st.wrapU);
    const std::uint32_t* rowA = t.pixels + static_cast<std::size_t>(Address(y0, t.height, st.wrapV)) * t.pitch;
    const std::uint32_t* rowB = t.pixels + static_cast<std::size_t>(Address(y0 + 1, t.height, st.wrapV)) * t.pitch;
    return Lerp(Lerp(rowA[xa], rowA[xb], wx), Lerp(rowB[xa], rowB[xb], wx), wy);
}

// Bilinear samples one texel apart along a texel row: the weights are the same for every
// pixel. out[i] from texels x0 + i, x0 + i + 1 of rows a and b, all inside; returns how many
// were done (the rest is left to the caller).
int BilinearRowWide(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t wx, std::uint32_t wy, int n,
                    std::uint32_t* out)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i w1 = _mm_set1_epi16(static_cast<short>(wx)), w0 = _mm_set1_epi16(static_cast<short>(256 - wx));
    const __m128i v1 = _mm_set1_epi16(static_cast<short>(wy)), v0 = _mm_set1_epi16(static_cast<short>(256 - wy));
    // A weight of nothing leaves the first of its two colours as it is: one step is left out.
    if (wy == 0) {
        for (; i + 4 <= n; i += 4) {
            const __m128i pa = Load(a + i), qa = Load(a + i + 1);
            const __m128i lo = LerpLanes(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(qa, zero), w0, w1);
            const __m128i hi = LerpLanes(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(qa, zero), w0, w1);
            Store(out + i, _mm_packus_epi16(lo, hi));
        }
        return i;
    }
    if (wx == 0) {
        for (; i + 4 <= n; i += 4) {
            const __m128i pa = Load(a + i), pb = Load(b + i);
            const __m128i lo = LerpLanes(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero), v0, v1);
            const __m128i hi = LerpLanes(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero), v0, v1);
            Store(out + i, _mm_packus_epi16(lo, hi));
        }
        return i;
    }
    for (; i + 4 <= n; i += 4) {
        const __m128i pa = Load(a + i), qa = Load(a + i + 1), pb = Load(b + i), qb = Load(b + i + 1);
        Store(out + i, BilinearFour(pa, qa, pb, qb, w0, w1, w0, w1, v0, v1));
    }
#else
    (void)a;
    (void)b;
    (void)wx;
    (void)wy;
    (void)n;
    (void)out;
#endif
    return i;
}

// Bilinear samples along a pair of texel rows a and b at any constant step: pixel i from texels
// x, x + 1 with x the whole part of u + du * i (32.32, texel corners), all inside; the vertical
// weight is the same for every pixel. Returns how many were done (the rest is left to the caller).
int BilinearRowScaled(const std::uint32_t* a, const std::uint32_t* b, std::int64_t u, std::int64_t du,
                      std::uint32_t wy, int n, std::uint32_t* out)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i full = _mm_set1_epi16(256);
    const __m128i v1 = _mm_set1_epi16(static_cast<short>(wy)), v0 = _mm_set1_epi16(static_cast<short>(256 - wy));
    for (; i + 4 <= n; i += 4) {
        int x[4];
        short wx[4];
        for (int k = 0; k < 4; ++k) {
            const std::int64_t at = u + du * (i + k);
            x[k] = FixedTexel(at);
            wx[k] = static_cast<short>((at >> 24) & 0xFF);
        }
        const auto gather = [&x](const std::uint32_t* row, int next) __attribute__((always_inline)) {
            return _mm_set_epi32(static_cast<int>(row[x[3] + next]), static_cast<int>(row[x[2] + next]),
                                 static_cast<int>(row[x[1] + next]), static_cast<int>(row[x[0] + next]));
        };
        const __m128i pa = gather(a, 0), qa = gather(a, 1), pb = gather(b, 0), qb = gather(b, 1);
        // Each pixel's weight in the four 16-bit lanes of its channels: pixels 0, 1 low, 2, 3 high.
        const __m128i w1lo = _mm_set_epi16(wx[1], wx[1], wx[1], wx[1], wx[0], wx[0], wx[0], wx[0]);
        const __m128i w1hi = _mm_set_epi16(wx[3], wx[3], wx[3], wx[3], wx[2], wx[2], wx[2], wx[2]);
        const __m128i w0lo = _mm_sub_epi16(full, w1lo), w0hi = _mm_sub_epi16(full, w1hi);
        Store(out + i, BilinearFour(pa, qa, pb, qb, w0lo, w1lo, w0hi, w1hi, v0, v1));
    }
#endif
    for (; i < n; ++i) {
        const std::int64_t at = u + du * i;
        const int x = FixedTexel(at);
        const std::uint32_t wx = static_cast<std::uint32_t>(at >> 24) & 0xFF;
        out[i] = Lerp(Lerp(a[x], a[x + 1], wx), Lerp(b[x], b[x + 1], wx), wy);
    }
    return n;
}

const std::uint32_t* LinearSpan(const Texture& t, const State& st, TexelWalk w, int n, std::uint32_t* out)
{
    // A texture of one texel (a stretched colour): every sample is that texel.
    if (t.width == 1 && t.height == 1) {
        std::fill(out, out + n, t.pixels[0]);
        return out;
    }
    constexpr std::int64_t kHalf = kTexel / 2;
    // One texel per pixel along a row, as far as the 8-bit weights tell: every pixel has the
    // same weights, its texels one further along than the last pixel's.
    if (const TexelWalk corner{w.u - kHalf, w.v - kHalf, w.du, w.dv}; AlongOneRow(corner, n, 24)) {
        const std::uint32_t wx = static_cast<std::uint32_t>(corner.u >> 24) & 0xFF;
        const std::uint32_t wy = static_cast<std::uint32_t>(corner.v >> 24) & 0xFF;
        // Both weights nothing: each pixel is its first texel.
        if (wx == 0 && wy == 0) return NearestSpan(t, st, TexelWalk{corner.u, corner.v, kTexel, 0}, n, out);
        // Pixels whose two texels are both inside the row go four at a time, the others one by one.
        const int x0 = FixedTexel(corner.u), y0 = FixedTexel(corner.v);
        int begin = 0, end = 0;
        if (y0 >= 0 && y0 + 1 < t.height) {
            begin = std::clamp(-x0, 0, n);
            end = std::clamp(t.width - 1 - x0, begin, n);
        }
        // The pixels near the edges one by one, each as if one texel from the last.
        for (int i = 0; i < begin; ++i) out[i] = Bilinear(t, st, w.u + kTexel * i, w.v);
        int i = begin;
        if (begin < end) {
            const std::uint32_t* a = t.pixels + static_cast<std::size_t>(y0) * t.pitch + (x0 + begin);
            i += BilinearRowWide(a, a + t.pitch, wx, wy, end - begin, out + begin);
        }
        for (; i < n; ++i) out[i] = Bilinear(t, st, w.u + kTexel * i, w.v);
        return out;
    }
    // A run along one pair of texel rows at another scale: the pixels whose texels are all inside
    // go four at a time without addressing, those near the edges one by one.
    if (w.dv == 0 && w.du >= 0) {
        const std::int64_t u = w.u - kHalf, v = w.v - kHalf;
        const int y0 = FixedTexel(v);
        if (y0 >= 0 && y0 + 1 < t.height) {
            int begin = 0, end = n;
            while (begin < end && FixedTexel(u + w.du * begin) < 0) ++begin;
            while (end > begin && FixedTexel(u + w.du * (end - 1)) + 1 >= t.width) --end;
            for (int i = 0; i < begin; ++i) out[i] = Bilinear(t, st, w.u + w.du * i, w.v);
            const std::uint32_t* a = t.pixels + static_cast<std::size_t>(y0) * t.pitch;
            BilinearRowScaled(a, a + t.pitch, u + w.du * begin, w.du, static_cast<std::uint32_t>(v >> 24) & 0xFF,
                              end - begin, out + begin);
            for (int i = end; i < n; ++i) out[i] = Bilinear(t, st, w.u + w.du * i, w.v);
            return out;
        }
    }
    for (int i = 0; i < n; ++i, w.u += w.du, w.v += w.dv) out[i] = Bilinear(t, st, w.u, w.v);
    return out;
}

// Texture coordinates beyond the fixed-point range: each pixel on its own, in double.
void FarSpan(const Texture& t, const State& st, double u, double v, double du, double dv, int from, int to,
             std::uint32_t* out)
{
    for (int i = from; i < to; ++i, ++out) {
        const double su = std::clamp(u + du * i, -kFixedLimit, kFixedLimit);
        const double sv = std::clamp(v + dv * i, -kFixedLimit, kFixedLimit);
        if (st.linear) {
            *out = Bilinear(t, st, ToFixed(su), ToFixed(sv));
        } else {
            const int x = Address(static_cast<int>(std::floor(su)), t.width, st.wrapU);
            const int y = Address(static_cast<int>(std::floor(sv)), t.height, st.wrapV);
            *out = t.pixels[static_cast<std::size_t>(y) * t.pitch + x];
        }
    }
}

// Colours of the pixels from..to-1 of the n-pixel span from (x, y) on: texel and vertex colour
// through the stage operations, in out[0..to-from) or, for texels that need no change, where
// they are in the texture. Each pixel's colour depends on the span and its place in it, not on
// the part shaded.
const std::uint32_t* ShadeSpan(const Setup& s, double x, double y, int n, int from, int to, std::uint32_t* out)
{
    const State& st = *s.state;
    const int count = to - from;
    const std::uint32_t* colors = out;
    if (s.texture) {
        const double u = s.su.At(x, y, s.x0, s.y0), v = s.sv.At(x, y, s.x0, s.y0);
        const double uEnd = u + s.su.dx * (n - 1), vEnd = v + s.sv.dx * (n - 1);
        if (std::max({std::fabs(u), std::fabs(v), std::fabs(uEnd), std::fabs(vEnd)}) < kFixedLimit) {
            // A step is taken only in a span of more than one pixel.
            TexelWalk walk{ToFixed(u), ToFixed(v), n > 1 ? ToFixed(s.su.dx) : 0, n > 1 ? ToFixed(s.sv.dx) : 0};
            walk.u += walk.du * from;
            walk.v += walk.dv * from;
            colors = st.linear ? LinearSpan(*s.texture, st, walk, count, out)
                               : NearestSpan(*s.texture, st, walk, count, out);
        } else {
            FarSpan(*s.texture, st, u, v, s.su.dx, s.sv.dx, from, to, out);
        }
    }
    if (s.flatColor) {
        if (!s.texture) {
            std::fill(out, out + count, s.color);
        } else if (s.plainModulate) {
            if (s.color == 0xFFFFFFFFu) return colors;
            ModulateSpan(colors, s.color, count, out);
        } else {
            for (int i = 0; i < count; ++i) out[i] = Combine(colors[i], s.color, st.colorOp, st.alphaOp);
        }
        return out;
    }
    // Gouraud colours, stepped in 16.16 fixed point.
    std::int64_t c[4], dc[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = std::llround(std::clamp(s.channel[k].At(x, y, s.x0, s.y0), -1024.0, 1024.0) * 65536.0) + 0x8000;
        dc[k] = std::llround(std::clamp(s.channel[k].dx, -1e6, 1e6) * 65536.0);
    }
    for (int i = from; i < to; ++i) {
        int ch[4];
        for (int k = 0; k < 4; ++k)
            ch[k] = static_cast<int>(std::clamp<std::int64_t>((c[k] + dc[k] * i) >> 16, 0, 255));
        const std::uint32_t color = Pack(ch[0], ch[1], ch[2], ch[3]);
        out[i - from] = s.texture ? Combine(colors[i - from], color, st.colorOp, st.alphaOp) : color;
    }
    return out;
}

// Owners of the pixels from..to-1 of the span from (x, y) (pixel centres), whose colours are
// src, over the row dst and its owners.
void MarkOwners(const Setup& s, double x, double y, int from, int to, const std::uint32_t* src,
                const std::uint32_t* dst, std::uint32_t* owners)
{
    const State& st = *s.state;
    for (int i = from; i < to; ++i) {
        if (!OwnerMarked(st, src[i - from], dst[i - from])) continue;
        std::uint32_t owner = st.owner;
        if (st.textureOwners && s.texture) {
            const double u = s.su.At(x + i, y, s.x0, s.y0), v = s.sv.At(x + i, y, s.x0, s.y0);
            const int tx = Address(static_cast<int>(std::floor(std::clamp(u, -kFixedLimit, kFixedLimit))),
                                   s.texture->width, st.wrapU);
            const int ty = Address(static_cast<int>(std::floor(std::clamp(v, -kFixedLimit, kFixedLimit))),
                                   s.texture->height, st.wrapV);
            if (const std::uint32_t shown = st.textureOwners[static_cast<std::size_t>(ty) * s.texture->pitch + tx])
                owner = shown;
        }
        if (owner) owners[i - from] = owner;
    }
}

void FillTriangle(const Surface& surface, const Clip& clip, const State& state, const Vertex* in)
{
    // Snapped positions, counter-clockwise on screen (positive area with y down).
    Vertex v[3] = {in[0], in[1], in[2]};
    std::int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = std::llround(double(v[i].x) * kSubOne);
        Y[i] = std::llround(double(v[i].y) * kSubOne);
    }
    std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }

    // Pixel rectangle: centres inside the bounding box and the clip.
    const std::int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    const std::int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int left = std::max<std::int64_t>({FloorDiv(minX - kSubHalf + kSubOne - 1, kSubOne), clip.left, 0});
    const int right = std::min<std::int64_t>({FloorDiv(maxX - kSubHalf, kSubOne), clip.right - 1, surface.width - 1});
    const int top = std::max<std::int64_t>({FloorDiv(minY - kSubHalf + kSubOne - 1, kSubOne), clip.top, 0});
    const int bottom = std::min<std::int64_t>({FloorDiv(maxY - kSubHalf, kSubOne), clip.bottom - 1, surface.height - 1});
    if (left > right || top > bottom) return;

    // Edge e runs from vertex e to e + 1; a pixel is inside when a*px + b*py + c >= 0 for all
    // three. Centres on a left edge are inside, and on a top edge (inside below: dx > 0), or on
    // a window a bottom edge (dx < 0); on the others outside.
    std::int64_t ea[3], eb[3], ec[3];
    for (int e = 0; e < 3; ++e) {
        const int n = (e + 1) % 3;
        const std::int64_t dx = X[n] - X[e], dy = Y[n] - Y[e];
        const bool inclusive = dy < 0 || (dy == 0 && (surface.window ? dx < 0 : dx > 0));
        ea[e] = -dy;
        eb[e] = dx;
        ec[e] = dy * X[e] - dx * Y[e] - (inclusive ? 0 : 1);
    }

    // Attributes interpolate over the unsnapped positions.
    Setup s;
    s.state = &state;
    s.texture = state.texture && state.texture->pixels && state.texture->width > 0 && state.texture->height > 0
                    ? state.texture
                    : nullptr;
    s.blend = KindOf(state);
    s.x0 = v[0].x;
    s.y0 = v[0].y;
    double den = (double(v[1].x) - v[0].x) * (double(v[2].y) - v[0].y) -
                 (double(v[2].x) - v[0].x) * (double(v[1].y) - v[0].y);
    Vertex snapped[3];
    const Vertex* planeVertices = v;
    if (den == 0.0) {  // collinear before snapping: use the snapped corners
        for (int i = 0; i < 3; ++i) {
            snapped[i] = v[i];
            snapped[i].x = static_cast<float>(double(X[i]) / kSubOne);
            snapped[i].y = static_cast<float>(double(Y[i]) / kSubOne);
        }
        planeVertices = snapped;
        s.x0 = snapped[0].x;
        s.y0 = snapped[0].y;
        den = double(area < 0 ? -area : area) / (kSubOne * kSubOne);
    }
    if (s.texture) {
        double u[3], w[3];
        // Wrapping repeats every whole unit: start near 0 to keep the numbers small.
        const double shiftU = state.wrapU ? std::floor(std::min({v[0].u, v[1].u, v[2].u})) : 0.0;
        const double shiftV = state.wrapV ? std::floor(std::min({v[0].v, v[1].v, v[2].v})) : 0.0;
        for (int i = 0; i < 3; ++i) {
            u[i] = (v[i].u - shiftU) * s.texture->width;
            w[i] = (v[i].v - shiftV) * s.texture->height;
        }
        s.su = MakePlane(planeVertices, u, den);
        s.sv = MakePlane(planeVertices, w, den);
    }
    s.flatColor = v[0].color == v[1].color && v[0].color == v[2].color;
    s.color = v[0].color;
    s.plainModulate = state.colorOp == TextureOp::Modulate && state.alphaOp == TextureOp::Modulate;
    if (!s.flatColor) {
        for (int k = 0; k < 4; ++k) {
            const int shift = 24 - 8 * k;
            const double f[3] = {double(Channel(v[0].color, shift)), double(Channel(v[1].color, shift)),
                                 double(Channel(v[2].color, shift))};
            s.channel[k] = MakePlane(planeVertices, f, den);
        }
    }

    std::uint32_t shaded[kChunk];
    const std::int64_t firstX = left * kSubOne + kSubHalf;
    const Clip* scissor = state.scissor;
    const int firstRow = scissor ? std::max(top, scissor->top) : top;
    const int lastRow = scissor ? std::min(bottom, scissor->bottom - 1) : bottom;
    for (int j = firstRow; j <= lastRow; ++j) {
        const std::int64_t py = j * kSubOne + kSubHalf;
        int lo = left, hi = right;
        for (int e = 0; e < 3 && lo <= hi; ++e) {
            const std::int64_t start = ea[e] * firstX + eb[e] * py + ec[e];
            const std::int64_t step = ea[e] * kSubOne;
            if (step > 0) {
                if (start < 0) lo = std::max<std::int64_t>(lo, left + (-start + step - 1) / step);
            } else if (step < 0) {
                if (start < 0) hi = lo - 1;
                else hi = std::min<std::int64_t>(hi, left + start / -step);
            } else if (start < 0) {
                hi = lo - 1;
            }
        }
        std::uint32_t* row = surface.pixels + static_cast<std::size_t>(j) * surface.pitch;
        for (int x = lo; x <= hi; x += kChunk) {
            const int n = std::min(kChunk, hi - x + 1);
            const int from = scissor ? std::clamp(scissor->left - x, 0, n) : 0;
            const int to = scissor ? std::clamp(scissor->right - x, 0, n) : n;
            if (from >= to) continue;
            const std::uint32_t* colors = ShadeSpan(s, x + 0.5, j + 0.5, n, from, to, shaded);
            if (state.owners && (state.owner || state.textureOwners))
                MarkOwners(s, x + 0.5, j + 0.5, from, to, colors, row + x + from,
                           state.owners + static_cast<std::size_t>(j) * surface.pitch + x + from);
            BlendSpan(s.blend, state, row + x + from, colors, to - from);
        }
    }
}

Vertex LerpVertex(const Vertex& p, const Vertex& q, double t)
{
    Vertex r;
    r.x = static_cast<float>(p.x + (double(q.x) - p.x) * t);
    r.y = static_cast<float>(p.y + (double(q.y) - p.y) * t);
    r.u = static_cast<float>(p.u + (double(q.u) - p.u) * t);
    r.v = static_cast<float>(p.v + (double(q.v) - p.v) * t);
    r.color = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double c = Channel(p.color, shift) + (Channel(q.color, shift) - Channel(p.color, shift)) * t;
        r.color |= std::uint32_t(std::lround(c)) << shift;
    }
    return r;
}

// Keeps the part of the polygon where sign * (coordinate - bound) >= 0.
void CutPolygon(std::vector<Vertex>& poly, bool alongX, float bound, float sign)
{
    std::vector<Vertex> out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& p = poly[i];
        const Vertex& q = poly[(i + 1) % n];
        const double dp = sign * ((alongX ? p.x : p.y) - bound);
        const double dq = sign * ((alongX ? q.x : q.y) - bound);
        if (dp >= 0) out.push_back(p);
        if ((dp >= 0) != (dq >= 0)) out.push_back(LerpVertex(p, q, dp / (dp - dq)));
    }
    poly.swap(out);
}

} // namespace

bool OwnerMarked(const State& state, std::uint32_t src, std::uint32_t dst)
{
    switch (KindOf(state)) {
    case BlendKind::Copy: return true;
    case BlendKind::Normal: return (src >> 24) >= 128;
    case BlendKind::Additive: return false;
    case BlendKind::Generic: break;
    }
    // What is left of dst, and how much of src comes, each as its alpha channel's factor.
    return Factor(state.dst, 24, src, dst, state.constant) < 128 && Factor(state.src, 24, src, dst, state.constant) > 0;
}

void DrawTriangle(const Surface& surface, const Clip& clip, const State& state, const Vertex& a,
                  const Vertex& b, const Vertex& c)
{
    if (!surface.pixels) return;
    const Vertex v[3] = {a, b, c};
    bool far = false;
    for (const Vertex& p : v) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.u) || !std::isfinite(p.v)) return;
        far = far || std::fabs(p.x) > kGuard || std::fabs(p.y) > kGuard;
    }
    if (!far) {
        FillTriangle(surface, clip, state, v);
        return;
    }
    std::vector<Vertex> poly(v, v + 3);
    CutPolygon(poly, true, -kGuard, 1.0f);
    CutPolygon(poly, true, kGuard, -1.0f);
    CutPolygon(poly, false, -kGuard, 1.0f);
    CutPolygon(poly, false, kGuard, -1.0f);
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
        const Vertex fan[3] = {poly[0], poly[k], poly[k + 1]};
        FillTriangle(surface, clip, state, fan);
    }
}

void LinePixels(float x0, float y0, float x1, float y1, const Clip& clip, std::vector<Pixel>& out)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    // Cut to the clip rectangle grown by two pixels (Liang-Barsky).
    const double minX = clip.left - 2.0, maxX = clip.right + 2.0;
    const double minY = clip.top - 2.0, maxY = clip.bottom + 2.0;
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
    int x = static_cast<int>(std::floor(x0 + dx * t0 + 0.5));
    int y = static_cast<int>(std::floor(y0 + dy * t0 + 0.5));
    const int xe = static_cast<int>(std::floor(x0 + dx * t1 + 0.5));
    const int ye = static_cast<int>(std::floor(y0 + dy * t1 + 0.5));
    // Bresenham, stopping before the last pixel.
    const int ax = std::abs(xe - x), ay = -std::abs(ye - y);
    const int sx = x < xe ? 1 : -1, sy = y < ye ? 1 : -1;
    int err = ax + ay;
    while (x != xe || y != ye) {
        out.push_back(Pixel{x, y});
        const int e2 = 2 * err;
        if (e2 >= ay) {
            err += ay;
            x += sx;
        }
        if (e2 <= ax) {
            err += ax;
            y += sy;
        }
    }
}

void PlotPixels(const Surface& surface, const Clip& clip, const State& state, std::uint32_t color,
                const Pixel* pixels, std::size_t count)
{
    if (!surface.pixels) return;
    const BlendKind kind = KindOf(state);
    int left = std::max(clip.left, 0), top = std::max(clip.top, 0);
    int right = std::min(clip.right, surface.width), bottom = std::min(clip.bottom, surface.height);
    if (const Clip* scissor = state.scissor) {
        left = std::max(left, scissor->left);
        top = std::max(top, scissor->top);
        right = std::min(right, scissor->right);
        bottom = std::min(bottom, scissor->bottom);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Pixel& p = pixels[i];
        if (p.x < left || p.x >= right || p.y < top || p.y >= bottom) continue;
        const std::size_t at = static_cast<std::size_t>(p.y) * surface.pitch + p.x;
        std::uint32_t* d = surface.pixels + at;
        if (state.owners && state.owner && OwnerMarked(state, color, *d)) state.owners[at] = state.owner;
        BlendSpan(kind, state, d, &color, 1);
    }
}

} // namespace raster
} // namespace platform
