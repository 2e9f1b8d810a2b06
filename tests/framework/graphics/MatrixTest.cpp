/*
 * Checks the 3x3 and 4x4 float matrices against elements written out by hand. The expected values
 * fix the convention: storage row by row, points as row vectors, translation in the last row, and
 * the left factor of a product applied first. Rows3 and Rows4 build expected matrices, and the two
 * compare helpers report the element that differs. The expected 4x4 rotations are built from the
 * 3x3 ones, so a fault in a 3x3 builder should be looked for first. Inversion, text form and
 * archive layout are covered as well.
 */
#include <cmath>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Angles.h"
#include "ArchiveTestUtil.h"
#include "framework/graphics/BrioMath.h"

namespace Brio {
namespace {

using BrioTest::kPi;

// Takes the nine values row by row, the order in which the matrix stores them.
cMatrix3x3 Rows3(std::initializer_list<float> e) {
    cMatrix3x3 m;
    int i = 0;
    for (float v : e) m.m[i++] = v;
    return m;
}

cMatrix4x4 Rows4(std::initializer_list<float> e) {
    cMatrix4x4 m;
    int i = 0;
    for (float v : e) m.m[i++] = v;
    return m;
}

// Compares each element with an absolute tolerance. A mismatch does not end the loop, so one run
// reports all the elements that differ.
void ExpectNear3(const cMatrix3x3& actual, const cMatrix3x3& expected, float tolerance = 1e-6f) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// Several tests pass a tolerance of 0, which turns this into an exact comparison.
void ExpectNear4(const cMatrix4x4& actual, const cMatrix4x4& expected, float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// --- builders ------------------------------------------------------------------------------

// Every builder exists as a member that overwrites, a free function that fills and a free
// function that returns; all three must agree with the expected elements.
struct Builder3 {
    const char* name;
    // Both this and fill run on a matrix that holds other values, and must replace all of them.
    std::function<void(cMatrix3x3&)> member;
    std::function<void(cMatrix3x3&)> fill;
    std::function<cMatrix3x3()> make;
    cMatrix3x3 expected;
};

TEST(cMatrix3x3, BuildersInAllThreeForms) {
    const float a = 0.3f, b = -1.1f, c = 2.0f;
    // The rotation and Euler elements below are spelled out from these sines and cosines, so they
    // do not depend on the matrix product.
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    const Builder3 builders[] = {
        {"identity", [](cMatrix3x3& m) { m.LoadIdentity(); },
         [](cMatrix3x3& m) { MakeIdentityMatrix3(m); }, [] { return MakeIdentityMatrix3(); },
         Rows3({1, 0, 0, 0, 1, 0, 0, 0, 1})},
        {"scaling", [](cMatrix3x3& m) { m.LoadScaling(2, 3, 4); },
         [](cMatrix3x3& m) { MakeScalingMatrix3(m, 2, 3, 4); },
         [] { return MakeScalingMatrix3(2, 3, 4); }, Rows3({2, 0, 0, 0, 3, 0, 0, 0, 4})},
        {"2D scaling", [](cMatrix3x3& m) { m.LoadScaling(2, 3); },
         [](cMatrix3x3& m) { MakeScalingMatrix3(m, 2, 3); },
         [] { return MakeScalingMatrix3(2, 3); }, Rows3({2, 0, 0, 0, 3, 0, 0, 0, 1})},
        {"translation", [](cMatrix3x3& m) { m.LoadTranslation(5, -6); },
         [](cMatrix3x3& m) { MakeTranslationMatrix3(m, 5, -6); },
         [] { return MakeTranslationMatrix3(5, -6); }, Rows3({1, 0, 0, 0, 1, 0, 5, -6, 1})},
        {"rotation about z", [a](cMatrix3x3& m) { m.LoadRotationZ(a); },
         [a](cMatrix3x3& m) { MakeRotationMatrix3(m, a); },
         [a] { return MakeRotationMatrix3(a); }, Rows3({ca, sa, 0, -sa, ca, 0, 0, 0, 1})},
        {"rotation about x", [a](cMatrix3x3& m) { m.LoadRotationX(a); },
         [a](cMatrix3x3& m) { MakeRotationMatrix3X(m, a); },
         [a] { return MakeRotationMatrix3X(a); }, Rows3({1, 0, 0, 0, ca, sa, 0, -sa, ca})},
        {"rotation about y", [a](cMatrix3x3& m) { m.LoadRotationY(a); },
         [a](cMatrix3x3& m) { MakeRotationMatrix3Y(m, a); },
         [a] { return MakeRotationMatrix3Y(a); }, Rows3({ca, 0, -sa, 0, 1, 0, sa, 0, ca})},
        {"Euler from three angles", [=](cMatrix3x3& m) { m.LoadEulerRotation(a, b, c); },
         [=](cMatrix3x3& m) { MakeEulerMatrix3(m, a, b, c); },
         [=] { return MakeEulerMatrix3(a, b, c); },
         Rows3({cc * ca + sb * sc * sa, cb * sc, sb * ca * sc - cc * sa,
                sa * sb * cc - ca * sc, cc * cb, ca * cc * sb + sc * sa, cb * sa, -sb, ca * cb})},
        {"Euler from two angles", [=](cMatrix3x3& m) { m.LoadEulerRotation(a, b); },
         [=](cMatrix3x3& m) { MakeEulerMatrix3(m, a, b); },
         [=] { return MakeEulerMatrix3(a, b); },
         Rows3({cb, ca * sb, sb * sa, -sb, cb * ca, cb * sa, 0, -sa, ca})},
    };
    for (const Builder3& builder : builders) {
        SCOPED_TRACE(builder.name);
        // Filled with nines so that an element the builder forgets to write shows up.
        cMatrix3x3 member = Rows3({9, 9, 9, 9, 9, 9, 9, 9, 9});
        builder.member(member);
        cMatrix3x3 filled = Rows3({9, 9, 9, 9, 9, 9, 9, 9, 9});
        builder.fill(filled);
        ExpectNear3(member, builder.expected);
        // The hand-written elements are compared with a tolerance, but the three forms with each
        // other exactly, so they may not differ even in rounding.
        EXPECT_EQ(filled, member);
        EXPECT_EQ(builder.make(), member);
    }
}

// The angles change their role with the form. With three, the matrix turns by c about z, then b
// about x, then a about y. With two, it turns by b about z and then a about x, so the first angle
// is the one about y in one form and about x in the other.
TEST(cMatrix3x3, EulerRotationsAreProductsOfTheAxisRotations) {
    const float a = 0.7f, b = -0.4f, c = 1.9f;
    ExpectNear3(MakeEulerMatrix3(a, b, c),
                MakeRotationMatrix3(c) * MakeRotationMatrix3X(b) * MakeRotationMatrix3Y(a));
    ExpectNear3(MakeEulerMatrix3(a, b), MakeRotationMatrix3(b) * MakeRotationMatrix3X(a));
}

TEST(cMatrix3x3, DefaultIsIdentity) {
    EXPECT_EQ(cMatrix3x3(), Rows3({1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// --- convention: row vectors, translation in the last row, A*B applies A first -------------

TEST(cMatrix3x3, PointsAreRowVectorsWithTranslationInTheLastRow) {
    EXPECT_EQ(MakeTranslationMatrix3(5, 7).TransformPoint(BrioVector2(1, 2)), BrioVector2(6, 9));
    const cMatrix3x3 m = Rows3({1, 2, 0, 3, 4, 0, 5, 6, 1});
    // A point counts as having a third component of 1, so the last row is added once: 1*1 + 10*3 +
    // 5 = 36 and 1*2 + 10*4 + 6 = 48.
    EXPECT_EQ(m.TransformPoint(BrioVector2(1, 10)), BrioVector2(1 + 30 + 5, 2 + 40 + 6));
    // Here the vector brings its own third component, so the last row counts 100 times: 100*5 =
    // 500 and 100*6 = 600.
    EXPECT_EQ(m.TransformVector(BrioVector3(1, 10, 100)), BrioVector3(1 + 30 + 500, 2 + 40 + 600, 100));
    // A positive z rotation turns x toward y (clockwise on a y-down screen).
    const BrioVector2 p = MakeRotationMatrix3(kPi / 2).TransformPoint(BrioVector2(1, 0));
    // Near rather than equal, because the cosine of the float nearest to pi/2 is not exactly 0.
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
}

TEST(cMatrix3x3, ProductAppliesTheLeftMatrixFirst) {
    // The origin moves to 10,0 and is then turned to 0,10. With the turn first it would stay at
    // the origin and end at 10,0.
    const cMatrix3x3 moveThenTurn = MakeTranslationMatrix3(10, 0) * MakeRotationMatrix3(kPi / 2);
    const BrioVector2 p = moveThenTurn.TransformPoint(BrioVector2(0, 0));
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, 10, 1e-5f);

    const cMatrix3x3 a = Rows3({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const cMatrix3x3 b = Rows3({9, 8, 7, 6, 5, 4, 3, 2, 1});
    // The first element is row 1 of a with column 1 of b: 1*9 + 2*6 + 3*3 = 30.
    EXPECT_EQ(a * b, Rows3({30, 24, 18, 84, 69, 54, 138, 114, 90}));
    cMatrix3x3 c = a;
    // The compound form multiplies on the right, so b is applied after a.
    c *= b;
    EXPECT_EQ(c, a * b);
}

TEST(cMatrix3x3, InPlaceOperationsAppend) {
    struct Case {
        const char* name;
        std::function<void(cMatrix3x3&)> op;
        cMatrix3x3 appended;
    } cases[] = {
        {"scale", [](cMatrix3x3& m) { m.Scale(2, -3); }, MakeScalingMatrix3(2, -3)},
        {"translate", [](cMatrix3x3& m) { m.Translate(4, 5); }, MakeTranslationMatrix3(4, 5)},
        {"rotate", [](cMatrix3x3& m) { m.Rotate(0.6f); }, MakeRotationMatrix3(0.6f)},
    };
    // Start has both a rotation and a translation, so that appending and prepending give different
    // results. Appending the scale 2,-3, for example, also scales the offset 1,2 to 2,-6.
    const cMatrix3x3 start = MakeRotationMatrix3(0.2f) * MakeTranslationMatrix3(1, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cMatrix3x3 m = start;
        c.op(m);
        EXPECT_EQ(m, start * c.appended);
    }
}

// --- element access, transpose, comparison -------------------------------------------------

TEST(cMatrix3x3, ElementAndRowAccessAreRowMajor) {
    // Each element holds its own index, so row 1, column 2 must read 1*3 + 2 = 5.
    cMatrix3x3 m = Rows3({0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(m(1, 2), 5);
    EXPECT_EQ(m.m12, 5);
    EXPECT_EQ(m[2][0], 6);
    // Writes through one form of access and reads through another, to show that they all reach the
    // same storage.
    m(2, 1) = 70;
    EXPECT_EQ(m.m21, 70);
    m[0][2] = 20;
    EXPECT_EQ(m.m02, 20);
}

TEST(cMatrix3x3, Transpose) {
    cMatrix3x3 m = Rows3({0, 1, 2, 3, 4, 5, 6, 7, 8});
    m.Transpose();
    EXPECT_EQ(m, Rows3({0, 3, 6, 1, 4, 7, 2, 5, 8}));
}

TEST(cMatrix3x3, NearEqualityAllowsAHundredthOnEveryElement) {
    const cMatrix3x3 base = Rows3({1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        cMatrix3x3 close = base, far = base;
        // The two offsets stay clear of 0.01 itself, where float rounding on values up to 9 could
        // tip the result either way.
        close.m[i] += 0.009f;
        far.m[i] -= 0.02f;
        EXPECT_TRUE(base.IsNearlyEqual(close));
        EXPECT_FALSE(base.IsNearlyEqual(far));
        // The tolerance belongs to IsNearlyEqual alone; the operators stay exact.
        EXPECT_FALSE(base == close);
        EXPECT_TRUE(base != close);
    }
    EXPECT_TRUE(base == Rows3({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// --- inverse -------------------------------------------------------------------------------

TEST(cMatrix3x3, InvertGivesTheInverse) {
    // The cases go beyond rotation, scale and offset: the third matrix has entries in its last
    // column, so an inverse that assumes 0,0,1 there would fail.
    const cMatrix3x3 cases[] = {
        MakeTranslationMatrix3(3, -4),
        MakeScalingMatrix3(2, 0.5f) * MakeRotationMatrix3(0.8f) * MakeTranslationMatrix3(10, 20),
        Rows3({2, 1, 0, 1, 3, 1, 0, 1, 4}),
        Rows3({0, 1, 0, 1, 0, 0, 0, 0, -1}),  // negative determinant
    };
    for (const cMatrix3x3& m : cases) {
        cMatrix3x3 inv = m;
        ASSERT_TRUE(inv.Invert());
        // The product is checked on both sides against a default matrix, which is the identity.
        ExpectNear3(m * inv, cMatrix3x3(), 1e-5f);
        ExpectNear3(inv * m, cMatrix3x3(), 1e-5f);
    }
    cMatrix3x3 t = MakeTranslationMatrix3(3, -4);
    t.Invert();
    // Exact, because inverting a translation of whole numbers should only change their signs.
    EXPECT_EQ(t, MakeTranslationMatrix3(-3, 4));
}

TEST(cMatrix3x3, InvertRefusesNearlySingularMatrices) {
    // The determinants lie on both sides of zero, so the limit applies to their size and not only
    // to small positive values.
    const cMatrix3x3 cases[] = {
        Rows3({1, 2, 3, 2, 4, 6, 0, 0, 1}),      // determinant 0
        MakeScalingMatrix3(-0.05f, 0.01f),       // determinant -0.0005
        MakeScalingMatrix3(0.09f, 0.01f),        // determinant 0.0009
    };
    for (const cMatrix3x3& m : cases) {
        cMatrix3x3 copy = m;
        EXPECT_FALSE(copy.Invert());
        // A refused inversion must leave the matrix as it was, so a caller may keep using it after
        // a false result.
        EXPECT_EQ(copy, m);
    }
    // The determinant is 0.11 * 0.01 = 0.0011. With the refused 0.0009 above, this places the
    // limit between the two.
    cMatrix3x3 justAbove = MakeScalingMatrix3(0.11f, 0.01f);
    EXPECT_TRUE(justAbove.Invert());
}

// --- text form -----------------------------------------------------------------------------

TEST(cMatrix3x3, TextFormPrintsOneColumnPerLine) {
    char buffer[256];
    // The return value is the buffer itself, so the call can stand where a string is expected.
    EXPECT_EQ(cMatrix3x3().ToString(buffer), buffer);
    EXPECT_STREQ(buffer, "[1.000000,0.000000,0.000000]\n[0.000000,1.000000,0.000000]\n"
                         "[0.000000,0.000000,1.000000]");
    // The identity looks the same when transposed. Only a matrix like this one shows that the
    // first line holds the first column: 1, 4, 7.
    Rows3({1, 2, 3, 4, 5, 6, 7, 8, 9.5f}).ToString(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "[1.000000,4.000000,7.000000]\n[2.000000,5.000000,8.000000]\n"
                         "[3.000000,6.000000,9.500000]");
}

TEST(cMatrix3x3, TextFormStaysInsideASmallBuffer) {
    char buffer[12];
    // Leaves no zero byte in the buffer, so the terminator that the comparison needs has to come
    // from ToString.
    std::memset(buffer, 'x', sizeof buffer);
    // No size is passed, so the limit has to come from the array itself. Twelve bytes hold eleven
    // characters and the terminator, which cuts the text in the middle of the second number.
    cMatrix3x3().ToString(buffer);
    EXPECT_STREQ(buffer, "[1.000000,0");
}

// --- cMatrix4x4 ----------------------------------------------------------------------------

struct Builder4 {
    const char* name;
    std::function<void(cMatrix4x4&)> member;
    std::function<void(cMatrix4x4&)> fill;
    std::function<cMatrix4x4()> make;
    // Compared without tolerance, unlike the 3x3 elements, because the expected rotations come
    // from the 3x3 builders and not from a separate formula.
    cMatrix4x4 expected;
};

// Puts a 3x3 matrix in the upper left corner and completes it with the last row and column of the
// identity.
cMatrix4x4 Block(const cMatrix3x3& b) {
    return Rows4({b.m00, b.m01, b.m02, 0, b.m10, b.m11, b.m12, 0, b.m20, b.m21, b.m22, 0, 0, 0, 0, 1});
}

TEST(cMatrix4x4, BuildersInAllThreeForms) {
    const float a = 0.3f, b = -1.1f, c = 2.0f;
    const Builder4 builders[] = {
        {"identity", [](cMatrix4x4& m) { m.LoadIdentity(); },
         [](cMatrix4x4& m) { MakeIdentityMatrix4(m); }, [] { return MakeIdentityMatrix4(); },
         Rows4({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"scaling", [](cMatrix4x4& m) { m.LoadScaling(2, 3, 4); },
         [](cMatrix4x4& m) { MakeScalingMatrix4(m, 2, 3, 4); },
         [] { return MakeScalingMatrix4(2, 3, 4); },
         Rows4({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})},
        {"translation", [](cMatrix4x4& m) { m.LoadTranslation(5, 6, 7); },
         [](cMatrix4x4& m) { MakeTranslationMatrix4(m, 5, 6, 7); },
         [] { return MakeTranslationMatrix4(5, 6, 7); },
         Rows4({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
        {"rotation about z", [a](cMatrix4x4& m) { m.LoadRotationZ(a); },
         [a](cMatrix4x4& m) { MakeRotationMatrix4(m, a); }, [a] { return MakeRotationMatrix4(a); },
         Block(MakeRotationMatrix3(a))},
        {"rotation about x", [a](cMatrix4x4& m) { m.LoadRotationX(a); },
         [a](cMatrix4x4& m) { MakeRotationMatrix4X(m, a); }, [a] { return MakeRotationMatrix4X(a); },
         Block(MakeRotationMatrix3X(a))},
        {"rotation about y", [a](cMatrix4x4& m) { m.LoadRotationY(a); },
         [a](cMatrix4x4& m) { MakeRotationMatrix4Y(m, a); }, [a] { return MakeRotationMatrix4Y(a); },
         Block(MakeRotationMatrix3Y(a))},
        {"Euler from three angles", [=](cMatrix4x4& m) { m.LoadEulerRotation(a, b, c); },
         [=](cMatrix4x4& m) { MakeEulerMatrix4(m, a, b, c); },
         [=] { return MakeEulerMatrix4(a, b, c); }, Block(MakeEulerMatrix3(a, b, c))},
        {"Euler from two angles", [=](cMatrix4x4& m) { m.LoadEulerRotation(a, b); },
         [=](cMatrix4x4& m) { MakeEulerMatrix4(m, a, b); },
         [=] { return MakeEulerMatrix4(a, b); }, Block(MakeEulerMatrix3(a, b))},
    };
    for (const Builder4& builder : builders) {
        SCOPED_TRACE(builder.name);
        cMatrix4x4 member = Rows4({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        builder.member(member);
        cMatrix4x4 filled = member;
        // Without this change filled would already hold the right answer, and a fill that wrote
        // nothing would pass.
        filled.m03 = 9;
        builder.fill(filled);
        ExpectNear4(member, builder.expected, 0.0f);
        ExpectNear4(filled, member, 0.0f);
        ExpectNear4(builder.make(), member, 0.0f);
    }
}

TEST(cMatrix4x4, FromAThreeByThreeMatrix) {
    const cMatrix4x4 m(Rows3({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ExpectNear4(m, Rows4({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}), 0.0f);
    // A row comes back as its first three elements; the fourth column is left out.
    EXPECT_EQ(m.GetRow(0), BrioVector3(1, 2, 3));
    EXPECT_EQ(m.GetRow(1), BrioVector3(4, 5, 6));
    EXPECT_EQ(m.GetRow(2), BrioVector3(7, 8, 9));
    EXPECT_EQ(m(2, 1), 8);
}

TEST(cMatrix4x4, PointTransformAndProductOrder) {
    const cMatrix4x4 move = MakeTranslationMatrix4(1, 2, 3);
    const cMatrix4x4 scale = MakeScalingMatrix4(2, 3, 4);
    EXPECT_EQ(move.TransformPoint(BrioVector3(1, 1, 1)), BrioVector3(2, 3, 4));
    // The origin moves to 1,2,3 and is then scaled to 2,6,12. In the other order the scale leaves
    // the origin alone and only the move shows.
    EXPECT_EQ((move * scale).TransformPoint(BrioVector3(0, 0, 0)), BrioVector3(2, 6, 12));
    EXPECT_EQ((scale * move).TransformPoint(BrioVector3(0, 0, 0)), BrioVector3(1, 2, 3));
    cMatrix4x4 m = move;
    m *= scale;
    ExpectNear4(m, move * scale, 0.0f);
}

TEST(cMatrix4x4, EulerAnglesComeBack) {
    // The middle angles stay within a quarter turn, about 1.57, either way. Beyond that another
    // set of three angles describes the same rotation, and the angles read back could differ from
    // those put in.
    const float angles[][3] = {{0.3f, -0.4f, 1.1f}, {-2.0f, 1.2f, 0.0f}, {0, 0, 0}, {3.0f, -1.5f, -3.0f}};
    for (const auto& a : angles) {
        const BrioVector3 back = MakeEulerMatrix4(a[0], a[1], a[2]).GetEulerAngles();
        EXPECT_TRUE(back.IsNearlyEqual(BrioVector3(a[0], a[1], a[2]), 1e-4f))
            << back.x << "," << back.y << "," << back.z;
    }
}

TEST(cMatrix4x4, TransposeWholeOrUpperBlock) {
    cMatrix4x4 full = Rows4({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // Copied before the transpose below changes full, so both forms start from the same elements.
    cMatrix4x4 block = full;
    full.Transpose();
    ExpectNear4(full, Rows4({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}), 0.0f);
    block.Transpose3x3();
    // Only the upper 3x3 elements change places. The last column 3, 7, 11 and the last row 12 to
    // 15 stay where they were.
    ExpectNear4(block, Rows4({0, 4, 8, 3, 1, 5, 9, 7, 2, 6, 10, 11, 12, 13, 14, 15}), 0.0f);
}

TEST(cMatrix4x4, InvertGivesTheInverseOrRefuses) {
    // The last two cases matter most for a change to the inversion. One swaps two rows and has
    // determinant -1, so a negative value must not be taken for a small one. The other has a 3 in
    // its fourth column, so the inverse cannot assume that this column is 0,0,0,1.
    const cMatrix4x4 invertible[] = {
        MakeTranslationMatrix4(1, -2, 3),
        MakeEulerMatrix4(0.3f, 0.2f, -0.9f) * MakeScalingMatrix4(2, 3, 0.5f) * MakeTranslationMatrix4(4, 5, 6),
        Rows4({2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 1, 2, 3, 1}),
        Rows4({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
        Rows4({1, 2, 0, 0, 0, 1, 0, 3, 0, 0, 1, 0, 2, 0, 0, 1}),
    };
    for (const cMatrix4x4& m : invertible) {
        cMatrix4x4 inv = m;
        ASSERT_TRUE(inv.Invert());
        ExpectNear4(m * inv, cMatrix4x4(), 1e-5f);
        ExpectNear4(inv * m, cMatrix4x4(), 1e-5f);
    }
    // In the first matrix the second row is twice the first, so the determinant is 0.
    const cMatrix4x4 singular[] = {
        Rows4({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}),
        MakeScalingMatrix4(-0.05f, 0.1f, 0.1f),  // determinant -0.0005
    };
    for (const cMatrix4x4& m : singular) {
        cMatrix4x4 copy = m;
        EXPECT_FALSE(copy.Invert());
        // As with the 3x3 matrix, a refusal may not leave a half-finished result behind.
        ExpectNear4(copy, m, 0.0f);
    }
}

TEST(cMatrix4x4, NearEqualityChecksEverySixteenthElement) {
    const cMatrix4x4 base = MakeEulerMatrix4(0.1f, 0.2f, 0.3f);
    for (int i = 0; i < 16; ++i) {
        cMatrix4x4 close = base, far = base;
        // The signs are the reverse of those in the 3x3 test: the small offset goes down and the
        // large one up.
        close.m[i] -= 0.009f;
        far.m[i] += 0.02f;
        EXPECT_TRUE(base.IsNearlyEqual(close)) << i;
        EXPECT_FALSE(base.IsNearlyEqual(far)) << i;
    }
}

TEST(cMatrix4x4, TextFormPrintsOneColumnPerLine) {
    char buffer[512];
    Rows4({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}).ToString(buffer);
    // Lines are separated by a carriage return and a line feed here but by a line feed alone in
    // the 3x3 form, and neither adds a break after the last line.
    EXPECT_STREQ(buffer,
                 "[1.000000,5.000000,9.000000,13.000000]\r\n"
                 "[2.000000,6.000000,10.000000,14.000000]\r\n"
                 "[3.000000,7.000000,11.000000,15.000000]\r\n"
                 "[4.000000,8.000000,12.000000,16.000000]");
}

TEST(cMatrix4x4Archive, SixteenFloatsInMemoryOrder) {
    cMatrix4x4 m;
    // Gives sixteen different values from -3 to 19.5, so two exchanged elements would be noticed.
    // As multiples of one half they are exact both as floats and in decimal.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i) * 1.5f - 3.0f;
    std::vector<unsigned char> expected;
    // The expected bytes are those of sixteen single float fields in a row, with nothing before,
    // between or after them.
    for (float f : m.m) {
        const auto bytes = BrioTest::FieldBytes(f);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    // Sixteen floats of four bytes each make the 64.
    EXPECT_EQ(BrioTest::BinaryFieldBytes(m, 64), expected);
    ExpectNear4(BrioTest::BinaryRoundTrip(m), m, 0.0f);
    // The text form must bring the values back without any loss, hence the tolerance of 0.
    ExpectNear4(BrioTest::XmlRoundTrip(m), m, 0.0f);
}

}  // namespace
}  // namespace Brio
