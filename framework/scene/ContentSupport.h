#pragma once

// Small numeric helpers shared by the clip contents.

#include <climits>
#include <cstdint>

namespace Brio {

// Animation times are counted in hundredths of a second: 0.01 as a float.
constexpr float kHundredth = 0.01f;
// A fader below this alpha hides what it fades; at this alpha and above it no longer shows.
constexpr float kHiddenAlpha = 0.05f;
constexpr float kOpaqueAlpha = 0.95f;

// Whole hundredths in the seconds, truncated; saturated at the int range.
inline int HundredthsOf(float seconds)
{
    const float t = seconds / kHundredth;
    if (t >= 2147483648.0f)
        return INT_MAX;
    if (t <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(t);
}

// Truncated and saturated at the int16 range; 0 for NaN.
inline std::int16_t ClampToInt16(float value)
{
    if (value >= 32767.0f)
        return INT16_MAX;
    if (value <= -32768.0f)
        return INT16_MIN;
    return value == value ? static_cast<std::int16_t>(value) : std::int16_t{0};
}

inline std::int16_t ClampToInt16(int value)
{
    return static_cast<std::int16_t>(value > INT16_MAX ? INT16_MAX : value < INT16_MIN ? INT16_MIN : value);
}

} // namespace Brio
