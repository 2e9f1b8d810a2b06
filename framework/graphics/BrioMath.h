// Vectors, matrices and 2D transforms.
//
// Conventions shared by every matrix here:
// - storage is row-major: element (row r, column c) is element r * N + c, named m<r><c>;
// - a point is a row vector multiplied on the left: p' = p * M, so for a 2D point and a
//   3x3 matrix x' = x*m00 + y*m10 + m20, y' = x*m01 + y*m11 + m21, and the translation
//   lives in the last row;
// - p * (A * B) applies A first and B second: every "this = this * X" operation appends X
//   after what the matrix already does.
//
// All types are plain values: no virtual functions, no allocations.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <boost/serialization/nvp.hpp>

namespace Brio {

namespace math_detail {
// Sine and cosine computed in double precision and rounded to float.
inline float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
inline float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
// 2*pi as the float the rotation wrap uses.
constexpr float kTwoPi = 6.2831855f;

// The cofactors of a 3x3 matrix with elements m00..m22 (c[3 * r + k] for element r, k) and
// its determinant: the inverse is the transposed cofactors divided by it.
template <class M>
float Cofactors3(const M& a, float c[9]) {
    c[0] = a.m11 * a.m22 - a.m12 * a.m21;
    c[1] = a.m12 * a.m20 - a.m10 * a.m22;
    c[2] = a.m10 * a.m21 - a.m11 * a.m20;
    c[3] = a.m02 * a.m21 - a.m01 * a.m22;
    c[4] = a.m00 * a.m22 - a.m02 * a.m20;
    c[5] = a.m01 * a.m20 - a.m00 * a.m21;
    c[6] = a.m01 * a.m12 - a.m02 * a.m11;
    c[7] = a.m02 * a.m10 - a.m00 * a.m12;
    c[8] = a.m00 * a.m11 - a.m01 * a.m10;
    return a.m00 * c[0] + a.m01 * c[1] + a.m02 * c[2];
}
}  // namespace math_detail


// ---------------------------------------------------------------------------------------
// BrioVector2

class BrioVector2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr BrioVector2() = default;
    constexpr BrioVector2(float x_, float y_) : x(x_), y(y_) {}

    BrioVector2 operator+(const BrioVector2& o) const { return BrioVector2(x + o.x, y + o.y); }
    BrioVector2 operator-(const BrioVector2& o) const { return BrioVector2(x - o.x, y - o.y); }
    BrioVector2 operator-() const { return BrioVector2(-x, -y); }
    BrioVector2 operator*(float k) const { return BrioVector2(x * k, y * k); }
    BrioVector2& operator+=(const BrioVector2& o) { x += o.x; y += o.y; return *this; }
    // Component-wise product.
    BrioVector2& operator*=(const BrioVector2& o) { x *= o.x; y *= o.y; return *this; }
    bool operator==(const BrioVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const BrioVector2& o) const { return !(*this == o); }

    // Component 0 (x) or 1 (y); the index is not checked.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    float Dot(const BrioVector2& o) const { return x * o.x + y * o.y; }
    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float SqrtDot(const BrioVector2& o) const { return std::sqrt(Dot(o)); }
    bool IsNearlyEqual(const BrioVector2& o, float tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance;
    }
    // A copy divided by the length; a zero-length vector comes back unchanged.
    BrioVector2 Normalize() const {
        const float len = Length();
        return len == 0.0f ? *this : BrioVector2(x / len, y / len);
    }
    // Divides by the length in place; the vector must not be zero.
    void NormalizeSelf() {
        const float len = Length();
        x /= len;
        y /= len;
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::make_nvp("x", x);
        ar & boost::serialization::make_nvp("y", y);
    }
};

// ---------------------------------------------------------------------------------------
// BrioVector3

class BrioVector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr BrioVector3() = default;
    constexpr BrioVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit BrioVector3(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    BrioVector3 operator+(const BrioVector3& o) const { return BrioVector3(x + o.x, y + o.y, z + o.z); }
    BrioVector3 operator-(const BrioVector3& o) const { return BrioVector3(x - o.x, y - o.y, z - o.z); }
    BrioVector3 operator-() const { return BrioVector3(-x, -y, -z); }
    BrioVector3 operator*(float k) const { return BrioVector3(x * k, y * k, z * k); }
    BrioVector3& operator+=(const BrioVector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    bool operator==(const BrioVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const BrioVector3& o) const { return !(*this == o); }

    // Component 0 (x), 1 (y) or 2 (z); the index is not checked.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float Dot(const BrioVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float SqrtDot(const BrioVector3& o) const { return std::sqrt(Dot(o)); }
    bool IsNearlyEqual(const BrioVector3& o, float tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
               std::fabs(z - o.z) < tolerance;
    }
    // Divides by the length in place; the vector must not be zero.
    void NormalizeSelf() {
        const float len = Length();
        x /= len;
        y /= len;
        z /= len;
    }
    BrioVector3 Cross(const BrioVector3& o) const {
        return BrioVector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    // Index of the component with the largest magnitude; ties go to the lower index.
    int DominantAxis() const {
        int axis = 0;
        float best = std::fabs(x);
        if (std::fabs(y) > best) { axis = 1; best = std::fabs(y); }
        if (std::fabs(z) > best) axis = 2;
        return axis;
    }
    // The two axes other than the dominant one: (2, 1) for x, (0, 2) for y, (0, 1) for z.
    // Returns the second.
    int DominantAxisOthers(int& first, int& second) const {
        switch (DominantAxis()) {
            case 0: first = 2; second = 1; break;
            case 1: first = 0; second = 2; break;
            default: first = 0; second = 1; break;
        }
        return second;
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::make_nvp("x", x);
        ar & boost::serialization::make_nvp("y", y);
        ar & boost::serialization::make_nvp("z", z);
    }
};

static_assert(sizeof(BrioVector3) == 3 * sizeof(float), "BrioVector3 overlays a matrix row");

// ---------------------------------------------------------------------------------------
// Fast inverse square root

// Approximates 1/sqrt(x) from the float's bit pattern with one Newton step
// (with 0.4999 in place of 0.5, which the particle code's results depend on).
inline float InvSqrt(float x) {
    int32_t i;
    std::memcpy(&i, &x, sizeof i);
    const uint32_t bits = 0x5F3759DFu - static_cast<uint32_t>(i >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof y);
    const float h = x * 0.4999f;
    const double yd = y;
    return static_cast<float>(yd * (1.5 - h * yd * yd));
}

// ---------------------------------------------------------------------------------------
// noxVector: the particle system's 2D vector

class noxVector {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr noxVector() = default;
    constexpr noxVector(float x_, float y_) : x(x_), y(y_) {}

    noxVector operator+(const noxVector& o) const { return noxVector(x + o.x, y + o.y); }
    noxVector operator-(const noxVector& o) const { return noxVector(x - o.x, y - o.y); }
    noxVector operator*(float k) const { return noxVector(x * k, y * k); }
    noxVector& operator+=(const noxVector& o) { x += o.x; y += o.y; return *this; }

    // A copy scaled by InvSqrt of the squared length; a zero vector stays zero.
    noxVector Normalize() const { return *this * InvSqrt(x * x + y * y); }
    // atan2(y, x) in radians.
    float Angle() const { return std::atan2(y, x); }
    // acos of the dot product of both vectors normalised with InvSqrt (not clamped, so
    // rounding may give NaN for parallel vectors).
    float Angle(const noxVector& o) const { return std::acos(Normalize().Dot(o.Normalize())); }
    // Turns the vector by a radians in place.
    void Rotate(float a) {
        const float c = math_detail::Cos(a), s = math_detail::Sin(a);
        const float nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::make_nvp("x", x);
        ar & boost::serialization::make_nvp("y", y);
    }

private:
    float Dot(const noxVector& o) const { return x * o.x + y * o.y; }
};

// ---------------------------------------------------------------------------------------
// cMatrix3x3

class cMatrix3x3 {
public:
    union {
        struct { float m00, m01, m02, m10, m11, m12, m20, m21, m22; };
        float m[9];
    };

    // The identity.
    cMatrix3x3() { LoadIdentity(); }
    cMatrix3x3(float a00, float a01, float a02, float a10, float a11, float a12, float a20,
               float a21, float a22) {
        Set(a00, a01, a02, a10, a11, a12, a20, a21, a22);
    }

    float& operator()(int row, int col) { return m[row * 3 + col]; }
    float operator()(int row, int col) const { return m[row * 3 + col]; }
    // Row as an array of three floats.
    float* operator[](int row) { return m + row * 3; }
    const float* operator[](int row) const { return m + row * 3; }

    // Builders: each overwrites the whole matrix.
    void LoadIdentity() { Set(1, 0, 0, 0, 1, 0, 0, 0, 1); }
    void LoadScaling(float sx, float sy, float sz) { Set(sx, 0, 0, 0, sy, 0, 0, 0, sz); }
    void LoadScaling(float sx, float sy) { LoadScaling(sx, sy, 1.0f); }
    void LoadTranslation(float tx, float ty) { Set(1, 0, 0, 0, 1, 0, tx, ty, 1); }
    void LoadRotationX(float a);
    void LoadRotationY(float a);
    void LoadRotationZ(float a);
    // (rotation about z by c) * (rotation about x by b) * (rotation about y by a).
    void LoadEulerRotation(float a, float b, float c);
    // (rotation about z by b) * (rotation about x by a).
    void LoadEulerRotation(float a, float b);

    cMatrix3x3 operator*(const cMatrix3x3& b) const;
    cMatrix3x3& operator*=(const cMatrix3x3& b) { return *this = *this * b; }
    // this = this * scaling / translation / rotation about z.
    void Scale(float sx, float sy);
    void Translate(float tx, float ty);
    void Rotate(float a);

    // (x, y, 1) * M, translation included.
    BrioVector2 TransformPoint(const BrioVector2& p) const {
        return BrioVector2(p.x * m00 + p.y * m10 + m20, p.x * m01 + p.y * m11 + m21);
    }
    // v * M, no translation.
    BrioVector3 TransformVector(const BrioVector3& v) const {
        return BrioVector3(v.x * m00 + v.y * m10 + v.z * m20, v.x * m01 + v.y * m11 + v.z * m21,
                           v.x * m02 + v.y * m12 + v.z * m22);
    }

    void Transpose();
    // Replaces the matrix by its inverse; false (matrix unchanged) when |det| < 0.001.
    bool Invert();
    // False as soon as one element differs by more than 0.01.
    bool IsNearlyEqual(const cMatrix3x3& o) const;
    bool operator==(const cMatrix3x3& o) const;
    bool operator!=(const cMatrix3x3& o) const { return !(*this == o); }

    // Writes "[m00,m10,m20]\n[m01,m11,m21]\n[m02,m12,m22]" (one column per line, "%f")
    // into buffer, truncated to size; returns buffer.
    char* ToString(char* buffer, std::size_t size) const;
    template <std::size_t N>
    char* ToString(char (&buffer)[N]) const { return ToString(buffer, N); }

private:
    void Set(float a00, float a01, float a02, float a10, float a11, float a12, float a20,
             float a21, float a22) {
        m00 = a00; m01 = a01; m02 = a02;
        m10 = a10; m11 = a11; m12 = a12;
        m20 = a20; m21 = a21; m22 = a22;
    }
};

// Builders in their free forms: fill a given matrix, or return a new one.
inline void MakeIdentityMatrix3(cMatrix3x3& out) { out.LoadIdentity(); }
inline cMatrix3x3 MakeIdentityMatrix3() { return cMatrix3x3(); }
inline void MakeScalingMatrix3(cMatrix3x3& out, float sx, float sy, float sz) { out.LoadScaling(sx, sy, sz); }
inline cMatrix3x3 MakeScalingMatrix3(float sx, float sy, float sz) { cMatrix3x3 r; r.LoadScaling(sx, sy, sz); return r; }
inline void MakeScalingMatrix3(cMatrix3x3& out, float sx, float sy) { out.LoadScaling(sx, sy); }
inline cMatrix3x3 MakeScalingMatrix3(float sx, float sy) { cMatrix3x3 r; r.LoadScaling(sx, sy); return r; }
inline void MakeTranslationMatrix3(cMatrix3x3& out, float tx, float ty) { out.LoadTranslation(tx, ty); }
inline cMatrix3x3 MakeTranslationMatrix3(float tx, float ty) { cMatrix3x3 r; r.LoadTranslation(tx, ty); return r; }
inline void MakeRotationMatrix3X(cMatrix3x3& out, float a) { out.LoadRotationX(a); }
inline cMatrix3x3 MakeRotationMatrix3X(float a) { cMatrix3x3 r; r.LoadRotationX(a); return r; }
inline void MakeRotationMatrix3Y(cMatrix3x3& out, float a) { out.LoadRotationY(a); }
inline cMatrix3x3 MakeRotationMatrix3Y(float a) { cMatrix3x3 r; r.LoadRotationY(a); return r; }
// Rotation about z: rows (c, s, 0), (-s, c, 0), (0, 0, 1).
inline void MakeRotationMatrix3(cMatrix3x3& out, float a) { out.LoadRotationZ(a); }
inline cMatrix3x3 MakeRotationMatrix3(float a) { cMatrix3x3 r; r.LoadRotationZ(a); return r; }
inline void MakeEulerMatrix3(cMatrix3x3& out, float a, float b, float c) { out.LoadEulerRotation(a, b, c); }
inline cMatrix3x3 MakeEulerMatrix3(float a, float b, float c) { cMatrix3x3 r; r.LoadEulerRotation(a, b, c); return r; }
inline void MakeEulerMatrix3(cMatrix3x3& out, float a, float b) { out.LoadEulerRotation(a, b); }
inline cMatrix3x3 MakeEulerMatrix3(float a, float b) { cMatrix3x3 r; r.LoadEulerRotation(a, b); return r; }

// ---------------------------------------------------------------------------------------
// cMatrix4x4

class cMatrix4x4 {
public:
    union {
        struct {
            float m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33;
        };
        float m[16];
    };

    // The identity.
    cMatrix4x4() { LoadIdentity(); }
    // Rows 0-2 from the 3x3 matrix with 0 in column 3; row 3 = (0, 0, 0, 1).
    explicit cMatrix4x4(const cMatrix3x3& a);

    float& operator()(int row, int col) { return m[row * 4 + col]; }
    float operator()(int row, int col) const { return m[row * 4 + col]; }

    // Builders: each overwrites the whole matrix. Rotations fill the upper-left 3x3 block
    // as the 3x3 builders do, with m33 = 1 and the rest of row 3 and column 3 zero.
    void LoadIdentity();
    void LoadScaling(float sx, float sy, float sz);
    void LoadTranslation(float tx, float ty, float tz);
    void LoadRotationX(float a) { SetBlock(MakeRotationMatrix3X(a)); }
    void LoadRotationY(float a) { SetBlock(MakeRotationMatrix3Y(a)); }
    void LoadRotationZ(float a) { SetBlock(MakeRotationMatrix3(a)); }
    void LoadEulerRotation(float a, float b, float c) { SetBlock(MakeEulerMatrix3(a, b, c)); }
    void LoadEulerRotation(float a, float b) { SetBlock(MakeEulerMatrix3(a, b)); }

    cMatrix4x4 operator*(const cMatrix4x4& b) const;
    cMatrix4x4& operator*=(const cMatrix4x4& b) { return *this = *this * b; }

    // (x, y, z, 1) * M, translation included; the fourth component is dropped.
    BrioVector3 TransformPoint(const BrioVector3& p) const {
        return BrioVector3(p.x * m00 + p.y * m10 + p.z * m20 + m30,
                           p.x * m01 + p.y * m11 + p.z * m21 + m31,
                           p.x * m02 + p.y * m12 + p.z * m22 + m32);
    }

    // The first three elements of row 0, 1 or 2.
    BrioVector3 GetRow(int row) const { return BrioVector3(m + row * 4); }
    // The angles (a, b, c) of the three-angle Euler rotation, for b within (-pi/2, pi/2).
    BrioVector3 GetEulerAngles() const;

    void Transpose();
    // Transposes the upper-left 3x3 block only.
    void Transpose3x3();
    // Replaces the matrix by its inverse; false (matrix unchanged) when |det| < 0.001.
    bool Invert();
    // False as soon as one element differs by more than 0.01.
    bool IsNearlyEqual(const cMatrix4x4& o) const;

    // Writes the four columns, one per line, as "[%f,%f,%f,%f]" separated by "\r\n",
    // truncated to size; returns buffer.
    char* ToString(char* buffer, std::size_t size) const;
    template <std::size_t N>
    char* ToString(char (&buffer)[N]) const { return ToString(buffer, N); }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        static const char* const kNames[16] = {"m00", "m01", "m02", "m03", "m10", "m11",
                                               "m12", "m13", "m20", "m21", "m22", "m23",
                                               "m30", "m31", "m32", "m33"};
        for (int i = 0; i < 16; ++i) ar & boost::serialization::make_nvp(kNames[i], m[i]);
    }

private:
    void SetBlock(const cMatrix3x3& a) { *this = cMatrix4x4(a); }
};

inline void MakeIdentityMatrix4(cMatrix4x4& out) { out.LoadIdentity(); }
inline cMatrix4x4 MakeIdentityMatrix4() { return cMatrix4x4(); }
inline void MakeScalingMatrix4(cMatrix4x4& out, float sx, float sy, float sz) { out.LoadScaling(sx, sy, sz); }
inline cMatrix4x4 MakeScalingMatrix4(float sx, float sy, float sz) { cMatrix4x4 r; r.LoadScaling(sx, sy, sz); return r; }
inline void MakeTranslationMatrix4(cMatrix4x4& out, float tx, float ty, float tz) { out.LoadTranslation(tx, ty, tz); }
inline cMatrix4x4 MakeTranslationMatrix4(float tx, float ty, float tz) { cMatrix4x4 r; r.LoadTranslation(tx, ty, tz); return r; }
inline void MakeRotationMatrix4X(cMatrix4x4& out, float a) { out.LoadRotationX(a); }
inline cMatrix4x4 MakeRotationMatrix4X(float a) { cMatrix4x4 r; r.LoadRotationX(a); return r; }
inline void MakeRotationMatrix4Y(cMatrix4x4& out, float a) { out.LoadRotationY(a); }
inline cMatrix4x4 MakeRotationMatrix4Y(float a) { cMatrix4x4 r; r.LoadRotationY(a); return r; }
// Rotation about z.
inline void MakeRotationMatrix4(cMatrix4x4& out, float a) { out.LoadRotationZ(a); }
inline cMatrix4x4 MakeRotationMatrix4(float a) { cMatrix4x4 r; r.LoadRotationZ(a); return r; }
inline void MakeEulerMatrix4(cMatrix4x4& out, float a, float b, float c) { out.LoadEulerRotation(a, b, c); }
inline cMatrix4x4 MakeEulerMatrix4(float a, float b, float c) { cMatrix4x4 r; r.LoadEulerRotation(a, b, c); return r; }
inline void MakeEulerMatrix4(cMatrix4x4& out, float a, float b) { out.LoadEulerRotation(a, b); }
inline cMatrix4x4 MakeEulerMatrix4(float a, float b) { cMatrix4x4 r; r.LoadEulerRotation(a, b); return r; }

// ---------------------------------------------------------------------------------------
// BrioTransform2D and BrioMatrix3

class BrioTransform2D;
class BrioMatrix3;

// Transform builders; T is BrioTransform2D unless BrioMatrix3 is asked for.
// Identity with m20 = x, m21 = y.
template <class T = BrioTransform2D> T MakeTranslationTransform(float x, float y);
// Identity with m00 = sx, m11 = sy and the cached scale (sx, sy).
template <class T = BrioTransform2D> T MakeScaleTransform(float sx, float sy);
// Identity with m00 = cos, m01 = -sin, m10 = sin, m11 = cos and the cached rotation theta
// wrapped into [0, 2pi). It equals the 3x3 rotation about z by -theta.
template <class T = BrioTransform2D> T MakeRotationTransform(float theta);
// MakeRotationTransform of degrees * pi / 180, computed in double and rounded to float.
template <class T = BrioTransform2D> T MakeRotationTransformDeg(float degrees);

namespace math_detail {
inline float DegToRad(float degrees) {
    return static_cast<float>(static_cast<double>(degrees) * 3.1415927410125732 / 180.0);
}
}  // namespace math_detail

// The common body of BrioTransform2D and BrioMatrix3: a 3x3 matrix (translation in m20,
// m21) plus the scale and rotation accumulated by the building operations. Operations
// that write matrix elements directly leave the cached fields alone.
template <class T>
class BasicTransform2D {
public:
    union {
        struct { float m00, m01, m02, m10, m11, m12, m20, m21, m22; };
        float m[9];
        BrioVector3 mRows[3];
    };
    float mScaleX;
    float mScaleY;
    float mRotRad;  // radians in [0, 2pi)

    // The identity.
    BasicTransform2D() { LoadIdentity(); }
    // All fields zero, then the identity when the flag is set.
    explicit BasicTransform2D(bool identity) {
        if (identity) LoadIdentity(); else Zero();
    }

    void Zero() {
        for (float& e : m) e = 0.0f;
        mScaleX = mScaleY = mRotRad = 0.0f;
    }
    void LoadIdentity() {
        m00 = 1; m01 = 0; m02 = 0;
        m10 = 0; m11 = 1; m12 = 0;
        m20 = 0; m21 = 0; m22 = 1;
        mScaleX = mScaleY = 1.0f;
        mRotRad = 0.0f;
    }
    void CopyFrom(const T& o) { *static_cast<T*>(this) = o; }

    // Row i of the matrix.
    BrioVector3& Row(int i) { return mRows[i]; }
    const BrioVector3& Row(int i) const { return mRows[i]; }

    // this * other: the matrix product, scales multiplied, rotations added and wrapped.
    T Multiply(const T& o) const {
        T r(false);
        r.m00 = m00 * o.m00 + m01 * o.m10 + m02 * o.m20;
        r.m01 = m00 * o.m01 + m01 * o.m11 + m02 * o.m21;
        r.m02 = m00 * o.m02 + m01 * o.m12 + m02 * o.m22;
        r.m10 = m10 * o.m00 + m11 * o.m10 + m12 * o.m20;
        r.m11 = m10 * o.m01 + m11 * o.m11 + m12 * o.m21;
        r.m12 = m10 * o.m02 + m11 * o.m12 + m12 * o.m22;
        r.m20 = m20 * o.m00 + m21 * o.m10 + m22 * o.m20;
        r.m21 = m20 * o.m01 + m21 * o.m11 + m22 * o.m21;
        r.m22 = m20 * o.m02 + m21 * o.m12 + m22 * o.m22;
        r.mScaleX = mScaleX * o.mScaleX;
        r.mScaleY = mScaleY * o.mScaleY;
        r.mRotRad = mRotRad + o.mRotRad;
        r.NormalizeRotation();
        return r;
    }
    // a * b: applies a first, then b.
    static T Multiply(const T& a, const T& b) { return a.Multiply(b); }

    // this = this * translation / rotation / scaling.
    void Translate(float x, float y) { Append(MakeTranslationTransform<T>(x, y)); }
    void Translate(const BrioVector2& v) { Translate(v.x, v.y); }
    void Rotate(float theta) { Append(MakeRotationTransform<T>(theta)); }
    void RotateDeg(float degrees) { Append(MakeRotationTransformDeg<T>(degrees)); }
    // Callers use both spellings of the degree forms.
    void RotateDegrees(float degrees) { RotateDeg(degrees); }
    void Scale(float sx, float sy) { Append(MakeScaleTransform<T>(sx, sy)); }
    void Scale(const BrioVector2& v) { Scale(v.x, v.y); }

    // Makes the accumulated rotation theta, turning about the transform's own origin and
    // keeping the translation.
    void SetRotation(float theta) {
        const float tx = m20, ty = m21;
        m20 = 0.0f;
        m21 = 0.0f;
        Rotate(theta - mRotRad);
        m20 = tx;
        m21 = ty;
    }
    void SetRotationDeg(float degrees) { SetRotation(math_detail::DegToRad(degrees)); }
    void SetRotationDegrees(float degrees) { SetRotationDeg(degrees); }
    // Makes the accumulated scale v, keeping the translation. The cached scale must not
    // be zero.
    void SetScale(const BrioVector2& v) {
        const float tx = m20, ty = m21;
        Scale(v.x / mScaleX, v.y / mScaleY);
        m20 = tx;
        m21 = ty;
    }

    BrioVector2 GetTranslation() const { return BrioVector2(m20, m21); }
    void SetTranslation(float x, float y) { m20 = x; m21 = y; }
    void SetTranslation(const BrioVector2& v) { SetTranslation(v.x, v.y); }
    BrioVector2 GetScale() const { return BrioVector2(mScaleX, mScaleY); }
    float GetRotation() const { return mRotRad; }
    bool HasIdentityScaleRotation() const {
        return mScaleX == 1.0f && mScaleY == 1.0f && mRotRad == 0.0f;
    }
    // Wraps mRotRad into [0, 2pi) with fmod.
    void NormalizeRotation() {
        mRotRad = std::fmod(mRotRad, math_detail::kTwoPi);
        if (mRotRad < 0.0f) mRotRad += math_detail::kTwoPi;
    }

    // The point times the matrix, translation included.
    BrioVector2 TransformPoint(const BrioVector2& p) const {
        return BrioVector2(p.x * m00 + p.y * m10 + m20, p.x * m01 + p.y * m11 + m21);
    }

    // Replaces the matrix by adjugate / determinant. A determinant below 0.001 in
    // magnitude is replaced by +0.001, so this always completes; the cached fields stay.
    void Invert();

    cMatrix3x3 ToMatrix3() const {
        return cMatrix3x3(m00, m01, m02, m10, m11, m12, m20, m21, m22);
    }
    cMatrix4x4 ToMatrix4x4() const {
        cMatrix4x4 r;
        r.m00 = m00; r.m01 = m01;
        r.m10 = m10; r.m11 = m11;
        r.m30 = m20; r.m31 = m21;
        return r;
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        using boost::serialization::make_nvp;
        ar & make_nvp("m00", m00) & make_nvp("m01", m01) & make_nvp("m02", m02);
        ar & make_nvp("m10", m10) & make_nvp("m11", m11) & make_nvp("m12", m12);
        ar & make_nvp("m20", m20) & make_nvp("m21", m21) & make_nvp("m22", m22);
        ar & make_nvp("mScaleX", mScaleX) & make_nvp("mScaleY", mScaleY);
        ar & make_nvp("mRotRad", mRotRad);
    }

private:
    void Append(const T& o) { *static_cast<T*>(this) = Multiply(o); }
};

class BrioTransform2D : public BasicTransform2D<BrioTransform2D> {
public:
    using BasicTransform2D::BasicTransform2D;
};

// Same fields, operations and archive form as BrioTransform2D; a type of its own in
// archives.
class BrioMatrix3 : public BasicTransform2D<BrioMatrix3> {
public:
    using BasicTransform2D::BasicTransform2D;
};

static_assert(sizeof(BrioTransform2D) == 12 * sizeof(float), "twelve floats, no padding");
static_assert(sizeof(BrioMatrix3) == 12 * sizeof(float), "twelve floats, no padding");

template <class T>
T MakeTranslationTransform(float x, float y) {
    T r;
    r.m20 = x;
    r.m21 = y;
    return r;
}

template <class T>
T MakeScaleTransform(float sx, float sy) {
    T r;
    r.m00 = sx;
    r.m11 = sy;
    r.mScaleX = sx;
    r.mScaleY = sy;
    return r;
}

template <class T>
T MakeRotationTransform(float theta) {
    T r;
    const float c = math_detail::Cos(theta), s = math_detail::Sin(theta);
    r.m00 = c;
    r.m01 = -s;
    r.m10 = s;
    r.m11 = c;
    r.mRotRad = theta;
    r.NormalizeRotation();
    return r;
}

template <class T>
T MakeRotationTransformDeg(float degrees) {
    return MakeRotationTransform<T>(math_detail::DegToRad(degrees));
}

template <class T>
void BasicTransform2D<T>::Invert() {
    float c[9];
    float d = math_detail::Cofactors3(*this, c);
    if (std::fabs(d) < 0.001f) d = 0.001f;
    m00 = c[0] / d; m01 = c[3] / d; m02 = c[6] / d;
    m10 = c[1] / d; m11 = c[4] / d; m12 = c[7] / d;
    m20 = c[2] / d; m21 = c[5] / d; m22 = c[8] / d;
}

}  // namespace Brio
