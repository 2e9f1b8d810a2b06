/*
 * Builds, multiplies, inverts, compares and prints 3x3 and 4x4 matrices. The 3x3 Scale, Translate
 * and Rotate build a second matrix and multiply it on the right through operator*, so a chain of
 * calls acts on a point in call order. Both inversions collect cofactors in a local array and test
 * the determinant before writing an element, which keeps a refused matrix intact. GetEulerAngles
 * reads back the element layout of the three-angle LoadEulerRotation, so the two must change
 * together.
 */
#include "framework/graphics/BrioMath.h"

#include <cstdio>
#include <utility>

namespace Brio {

namespace {

float Det2(float a, float b, float c, float d) { return a * d - b * c; }

// Determinant of the 3x3 matrix left when row r and column c are struck out of the
// 4x4 matrix m.
float Minor4(const float* m, int r, int c) {
    float e[9];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0; j < 4; ++j) {
            if (j != c) e[k++] = m[i * 4 + j];
        }
    }
    // Expands along the first remaining row. For r = 0 and c = 0, e holds m11, m12, m13, then the
    // same columns of rows 2 and 3.
    return e[0] * Det2(e[4], e[5], e[7], e[8]) - e[1] * Det2(e[3], e[5], e[6], e[8]) +
           e[2] * Det2(e[3], e[4], e[6], e[7]);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// cMatrix3x3

void cMatrix3x3::LoadRotationX(float a) {
    const float c = math_detail::Cos(a), s = math_detail::Sin(a);
    // Row 1 is the image of the y axis: at a = pi/2 it is about (0, 0, 1), so a positive angle
    // turns y towards z.
    Set(1, 0, 0, 0, c, s, 0, -s, c);
}

void cMatrix3x3::LoadRotationY(float a) {
    const float c = math_detail::Cos(a), s = math_detail::Sin(a);
    Set(c, 0, -s, 0, 1, 0, s, 0, c);
}

void cMatrix3x3::LoadRotationZ(float a) {
    const float c = math_detail::Cos(a), s = math_detail::Sin(a);
    Set(c, s, 0, -s, c, 0, 0, 0, 1);
}

void cMatrix3x3::LoadEulerRotation(float a, float b, float c) {
    const float ca = math_detail::Cos(a), sa = math_detail::Sin(a);
    const float cb = math_detail::Cos(b), sb = math_detail::Sin(b);
    const float cc = math_detail::Cos(c), sc = math_detail::Sin(c);
    // The three factors multiplied out; the turn about z acts first on a row vector. Element m21
    // depends on b alone, which GetEulerAngles relies on.
    Set(cc * ca + sb * sc * sa, cb * sc, sb * ca * sc - cc * sa,
        sa * sb * cc - ca * sc, cc * cb, ca * cc * sb + sc * sa,
        cb * sa, -sb, ca * cb);
}

void cMatrix3x3::LoadEulerRotation(float a, float b) {
    const float ca = math_detail::Cos(a), sa = math_detail::Sin(a);
    const float cb = math_detail::Cos(b), sb = math_detail::Sin(b);
    // Here b is the turn about z, whereas in the three-angle form it is the one about x.
    Set(cb, ca * sb, sb * sa,
        -sb, cb * ca, cb * sa,
        0, -sa, ca);
}

cMatrix3x3 cMatrix3x3::operator*(const cMatrix3x3& b) const {
    cMatrix3x3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i * 3 + j] =
                m[i * 3] * b.m[j] + m[i * 3 + 1] * b.m[3 + j] + m[i * 3 + 2] * b.m[6 + j];
        }
    }
    return r;
}

void cMatrix3x3::Scale(float sx, float sy) { *this *= MakeScalingMatrix3(sx, sy); }
// The offset is not scaled by earlier calls: after Scale(2, 2), Translate(3, 0) takes (1, 0) to
// (2, 0) and then to (5, 0).
void cMatrix3x3::Translate(float tx, float ty) { *this *= MakeTranslationMatrix3(tx, ty); }
void cMatrix3x3::Rotate(float a) { *this *= MakeRotationMatrix3(a); }

void cMatrix3x3::Transpose() {
    std::swap(m01, m10);
    std::swap(m02, m20);
    std::swap(m12, m21);
}

bool cMatrix3x3::Invert() {
    float c[9];
    const float det = math_detail::Cofactors3(*this, c);
    // The limit is absolute, so small scales are refused too: scaling x and y by 0.03 gives
    // 0.0009.
    if (std::fabs(det) < 0.001f) return false;
    Set(c[0] / det, c[3] / det, c[6] / det,
        c[1] / det, c[4] / det, c[7] / det,
        c[2] / det, c[5] / det, c[8] / det);
    return true;
}

bool cMatrix3x3::IsNearlyEqual(const cMatrix3x3& o) const {
    for (int i = 0; i < 9; ++i) {
        if (std::fabs(m[i] - o.m[i]) > 0.01f) return false;
    }
    return true;
}

bool cMatrix3x3::operator==(const cMatrix3x3& o) const {
    for (int i = 0; i < 9; ++i) {
        if (m[i] != o.m[i]) return false;
    }
    return true;
}

char* cMatrix3x3::ToString(char* buffer, std::size_t size) const {
    if (size == 0) return buffer;
    std::snprintf(buffer, size, "[%f,%f,%f]\n[%f,%f,%f]\n[%f,%f,%f]",
                  m00, m10, m20, m01, m11, m21, m02, m12, m22);
    return buffer;
}

// ---------------------------------------------------------------------------------------
// cMatrix4x4

cMatrix4x4::cMatrix4x4(const cMatrix3x3& a) {
    m00 = a.m00; m01 = a.m01; m02 = a.m02; m03 = 0;
    m10 = a.m10; m11 = a.m11; m12 = a.m12; m13 = 0;
    // A 2D translation in a.m20 and a.m21 lands in row 2, where it is multiplied by z, not in the
    // translation row 3. BasicTransform2D::ToMatrix4x4 moves it to row 3 instead.
    m20 = a.m20; m21 = a.m21; m22 = a.m22; m23 = 0;
    m30 = 0;     m31 = 0;     m32 = 0;     m33 = 1;
}

void cMatrix4x4::LoadIdentity() {
    // The diagonal elements are 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void cMatrix4x4::LoadScaling(float sx, float sy, float sz) {
    LoadIdentity();
    m00 = sx;
    m11 = sy;
    m22 = sz;
}

void cMatrix4x4::LoadTranslation(float tx, float ty, float tz) {
    LoadIdentity();
    m30 = tx;
    m31 = ty;
    m32 = tz;
}

cMatrix4x4 cMatrix4x4::operator*(const cMatrix4x4& b) const {
    cMatrix4x4 r;
    for (int i = 0; i < 4; ++i) {
        const float* row = m + i * 4;
        for (int j = 0; j < 4; ++j) {
            r.m[i * 4 + j] =
                row[0] * b.m[j] + row[1] * b.m[4 + j] + row[2] * b.m[8 + j] + row[3] * b.m[12 + j];
        }
    }
    return r;
}

BrioVector3 cMatrix4x4::GetEulerAngles() const {
    // Both atan2 calls divide out cos(b), which must be positive; as it nears zero, a and c can no
    // longer be told apart. The block must be a pure rotation, since asin takes m21 unscaled.
    return BrioVector3(std::atan2(m20, m22), -std::asin(m21), std::atan2(m01, m11));
}

void cMatrix4x4::Transpose() {
    for (int i = 0; i < 4; ++i) {
        // Starting at i + 1 swaps each pair once; a full range would swap it back.
        for (int j = i + 1; j < 4; ++j) std::swap(m[i * 4 + j], m[j * 4 + i]);
    }
}

// For a pure rotation block this is its inverse; the translation in row 3 stays as it was.
void cMatrix4x4::Transpose3x3() {
    std::swap(m01, m10);
    std::swap(m02, m20);
    std::swap(m12, m21);
}

bool cMatrix4x4::Invert() {
    float cof[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const float minor = Minor4(m, i, j);
            cof[i * 4 + j] = ((i + j) % 2 == 0) ? minor : -minor;
        }
    }
    // Expansion along row 0 reuses its four signed cofactors.
    const float det = m00 * cof[0] + m01 * cof[1] + m02 * cof[2] + m03 * cof[3];
    if (std::fabs(det) < 0.001f) return false;
    for (int i = 0; i < 4; ++i) {
        // The swapped indices transpose the cofactors: m01 takes cof[4] / det.
        for (int j = 0; j < 4; ++j) m[i * 4 + j] = cof[j * 4 + i] / det;
    }
    return true;
}

bool cMatrix4x4::IsNearlyEqual(const cMatrix4x4& o) const {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(m[i] - o.m[i]) > 0.01f) return false;
    }
    return true;
}

char* cMatrix4x4::ToString(char* buffer, std::size_t size) const {
    if (size == 0) return buffer;
    // Arguments run down the columns, so the translation m30, m31, m32 ends the first three
    // printed lines.
    std::snprintf(buffer, size,
                  "[%f,%f,%f,%f]\r\n[%f,%f,%f,%f]\r\n[%f,%f,%f,%f]\r\n[%f,%f,%f,%f]",
                  m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32,
                  m03, m13, m23, m33);
    return buffer;
}

}  // namespace Brio
