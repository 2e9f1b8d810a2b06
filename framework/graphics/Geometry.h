// Points, rectangles and quads.
#pragma once

#include <cmath>

#include <boost/serialization/nvp.hpp>

#include "framework/graphics/BrioMath.h"

namespace Brio {

// ---------------------------------------------------------------------------------------
// TPoint / Point

template <class T>
class TPoint {
public:
    T mX = T();
    T mY = T();

    constexpr TPoint() = default;
    constexpr TPoint(T x, T y) : mX(x), mY(y) {}

    void Clear() { mX = T(); mY = T(); }
    void Set(T x, T y) { mX = x; mY = y; }
    void Set(const TPoint& o) { *this = o; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::make_nvp("mX", mX);
        ar & boost::serialization::make_nvp("mY", mY);
    }
};

using Point = TPoint<int>;

// ---------------------------------------------------------------------------------------
// TRect / Rect / FRect: top-left corner and size

template <class T>
class TRect {
public:
    T mX = T();
    T mY = T();
    T mWidth = T();
    T mHeight = T();

    constexpr TRect() = default;
    constexpr TRect(T x, T y, T width, T height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    void Clear() { mX = mY = mWidth = mHeight = T(); }
    void Set(T x, T y, T width, T height) {
        mX = x;
        mY = y;
        mWidth = width;
        mHeight = height;
    }
    void Set(const TRect& o) { *this = o; }

    // x and width times v.x, y and height times v.y.
    void Scale(const BrioVector2& v) {
        mX *= v.x;
        mWidth *= v.x;
        mY *= v.y;
        mHeight *= v.y;
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::make_nvp("mX", mX);
        ar & boost::serialization::make_nvp("mY", mY);
        ar & boost::serialization::make_nvp("mWidth", mWidth);
        ar & boost::serialization::make_nvp("mHeight", mHeight);
    }
};

using Rect = TRect<int>;
using FRect = TRect<float>;

// ---------------------------------------------------------------------------------------
// FQuad: four corners numbered 0 to 3; set from a rectangle they run top-left, top-right,
// bottom-right, bottom-left (y down). Used for texture coordinates (0..1 across a texture)
// and for the screen corners of a transformed image.

class FQuad {
public:
    BrioVector2 mCorners[4];

    FQuad() = default;
    FQuad(float x, float y, float width, float height) { SetRect(x, y, width, height); }

    void SetRect(float x, float y, float width, float height) {
        mCorners[0] = BrioVector2(x, y);
        mCorners[1] = BrioVector2(x + width, y);
        mCorners[2] = BrioVector2(x + width, y + height);
        mCorners[3] = BrioVector2(x, y + height);
    }

    // Corner i for i = 0..3; (0, 0) for any other i.
    BrioVector2 GetCorner(int i) const {
        return (i >= 0 && i < 4) ? mCorners[i] : BrioVector2();
    }

    // One quarter turn of the corner order: new corner i = old corner i - 1 (mod 4).
    void ShiftCorners() {
        const BrioVector2 last = mCorners[3];
        mCorners[3] = mCorners[2];
        mCorners[2] = mCorners[1];
        mCorners[1] = mCorners[0];
        mCorners[0] = last;
    }

    // Rotates every corner about (0.5, 0.5) by the 3x3 rotation about z of angle radians.
    void RotateAboutCenter(float angle) {
        const cMatrix3x3 rot = MakeRotationMatrix3(angle);
        const BrioVector2 centre(0.5f, 0.5f);
        for (BrioVector2& c : mCorners) c = rot.TransformPoint(c - centre) + centre;
    }

    // Places each corner (u, v) of other, given in unit-square coordinates, into the
    // parallelogram spanned by this quad's edges 0->1 and 0->3.
    FQuad MapQuad(const FQuad& other) const {
        const BrioVector2 p0 = mCorners[0];
        const BrioVector2 e1 = mCorners[1] - p0;
        const BrioVector2 e3 = mCorners[3] - p0;
        FQuad r;
        for (int k = 0; k < 4; ++k) {
            const BrioVector2& uv = other.mCorners[k];
            r.mCorners[k] = p0 + e3 * uv.y + e1 * uv.x;
        }
        return r;
    }

    // (min x, min y, max x - min x, max y - min y) over the four corners.
    FRect GetBoundingRect() const {
        float minX = mCorners[0].x, maxX = minX;
        float minY = mCorners[0].y, maxY = minY;
        for (int i = 1; i < 4; ++i) {
            const BrioVector2& c = mCorners[i];
            if (c.x < minX) minX = c.x;
            else if (c.x > maxX) maxX = c.x;
            if (c.y < minY) minY = c.y;
            else if (c.y > maxY) maxY = c.y;
        }
        return FRect(minX, minY, maxX - minX, maxY - minY);
    }
};

// ---------------------------------------------------------------------------------------
// noxRect: the particle system's bounding rectangle, minimum corner (x1, y1) and maximum
// corner (x2, y2). clean is true while no point has been added.

class noxRect {
public:
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    bool clean = true;

    // Grows the rectangle to hold (x, y); the first point after clean is set becomes a
    // zero-size rectangle.
    void Encapsulate(float x, float y) {
        if (clean) {
            x1 = x2 = x;
            y1 = y2 = y;
            clean = false;
            return;
        }
        if (x < x1) x1 = x;
        if (x > x2) x2 = x;
        if (y < y1) y1 = y;
        if (y > y2) y2 = y;
    }

    // Left and top edges inside, right and bottom edges outside.
    bool TestPoint(float x, float y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }

    // Overlap test on the centres and sizes; rectangles that only touch do not intersect.
    bool Intersect(const noxRect& o) const {
        return std::fabs((x1 + x2) - (o.x1 + o.x2)) < (x2 - x1) + (o.x2 - o.x1) &&
               std::fabs((y1 + y2) - (o.y1 + o.y2)) < (y2 - y1) + (o.y2 - o.y1);
    }
};

}  // namespace Brio
