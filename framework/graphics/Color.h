// Colour value: four signed ints red, green, blue, alpha, each meant to hold 0..255.
// Nothing clamps or masks a channel when it is set.
//
// External forms: the packed 32-bit value 0xAARRGGBB (the renderer's form and the form of
// colour constants), and the byte array blue, green, red, alpha (a packed value stored
// little-endian).
#pragma once

#include <cstdint>

#include <boost/serialization/nvp.hpp>

namespace Brio {

class Color {
public:
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    // Opaque black.
    constexpr Color() = default;
    constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue) {}
    constexpr Color(int red, int green, int blue, int alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
    // From 0xAARRGGBB.
    constexpr Color(uint32_t packed)
        : mRed(static_cast<int>((packed >> 16) & 0xFF)),
          mGreen(static_cast<int>((packed >> 8) & 0xFF)),
          mBlue(static_cast<int>(packed & 0xFF)),
          mAlpha(static_cast<int>(packed >> 24)) {}
    // Red, green and blue from 0x..RRGGBB; alpha given.
    constexpr Color(uint32_t packed, int alpha)
        : mRed(static_cast<int>((packed >> 16) & 0xFF)),
          mGreen(static_cast<int>((packed >> 8) & 0xFF)),
          mBlue(static_cast<int>(packed & 0xFF)),
          mAlpha(alpha) {}

    // From four bytes blue, green, red, alpha.
    static Color FromBGRA(const uint8_t* bytes) { return Color(bytes[2], bytes[1], bytes[0], bytes[3]); }
    // From three bytes red, green, blue; alpha 255.
    static Color FromRGB(const uint8_t* bytes) { return Color(bytes[0], bytes[1], bytes[2]); }
    // Red, green and blue of c; alpha 255.
    static constexpr Color FromRGB(const Color& c) { return Color(c.mRed, c.mGreen, c.mBlue); }

    int GetRed() const { return mRed; }
    int GetGreen() const { return mGreen; }
    int GetBlue() const { return mBlue; }
    int GetAlpha() const { return mAlpha; }

    // Channel 0 red, 1 green, 2 blue, 3 alpha; any other index reads 0.
    int operator[](int i) const {
        switch (i) {
            case 0: return mRed;
            case 1: return mGreen;
            case 2: return mBlue;
            case 3: return mAlpha;
            default: return 0;
        }
    }
    // As above; any other index gives a dummy that reads 0, so a write through it changes no
    // colour (and no later read).
    int& operator[](int i) {
        switch (i) {
            case 0: return mRed;
            case 1: return mGreen;
            case 2: return mBlue;
            case 3: return mAlpha;
            default: return sDummyChannel = 0;
        }
    }

    // (alpha << 24) | (red << 16) | (green << 8) | blue, channels not masked.
    uint32_t ToInt() const {
        return (static_cast<uint32_t>(mAlpha) << 24) | (static_cast<uint32_t>(mRed) << 16) |
               (static_cast<uint32_t>(mGreen) << 8) | static_cast<uint32_t>(mBlue);
    }
    // Writes blue, green, red, alpha (each the channel's low byte) into out; returns out.
    uint8_t* ToBGRA(uint8_t* out) const {
        out[0] = static_cast<uint8_t>(mBlue);
        out[1] = static_cast<uint8_t>(mGreen);
        out[2] = static_cast<uint8_t>(mRed);
        out[3] = static_cast<uint8_t>(mAlpha);
        return out;
    }

    bool operator==(const Color& o) const {
        return mRed == o.mRed && mGreen == o.mGreen && mBlue == o.mBlue && mAlpha == o.mAlpha;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::make_nvp("mRed", mRed);
        ar & boost::serialization::make_nvp("mGreen", mGreen);
        ar & boost::serialization::make_nvp("mBlue", mBlue);
        ar & boost::serialization::make_nvp("mAlpha", mAlpha);
    }

    static const Color Black;   // 0, 0, 0, 255
    static const Color White;   // 255, 255, 255, 255
    static const Color Yellow;  // 255, 255, 0, 255
    static const Color Rose;    // 255, 0, 127, 255
    static const Color Green;   // 0, 255, 0, 255

private:
    static thread_local int sDummyChannel;
};

// Channel-wise product of two colours, alpha included: (a * k) * (b * k) * 255 in double
// precision, truncated toward zero, with k the float nearest 1/255 (a shade above it), so
// that 255 is neutral.
inline Color ModulateColors(const Color& a, const Color& b) {
    constexpr double k = 0.003921568859368563;
    auto mul = [](int x, int y) { return static_cast<int>(x * k * (y * k) * 255.0); };
    return Color(mul(a.mRed, b.mRed), mul(a.mGreen, b.mGreen), mul(a.mBlue, b.mBlue),
                 mul(a.mAlpha, b.mAlpha));
}

}  // namespace Brio
