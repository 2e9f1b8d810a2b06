/*
 * Pins the arithmetic, comparison, normalisation and archive layout of the two- and
 * three-component vector types, along with the approximate inverse square root behind noxVector's
 * normalising. The tests build their own values and share no state, so they can run in any order.
 * Sums and products of small numbers can be compared exactly because a float holds them without
 * rounding, while roots and angles usually get a tolerance. The expected unit vectors of noxVector
 * are computed with InvSqrt itself, so a change to that function moves both sides of those checks
 * together.
 */
#include <cmath>


#include <gtest/gtest.h>

#include "Angles.h"
#include "ArchiveTestUtil.h"
#include "framework/graphics/BrioMath.h"

namespace Brio {
namespace {

using BrioTest::kPi;

// --- BrioVector2 ---------------------------------------------------------------------------

TEST(BrioVector2, Arithmetic) {
    const BrioVector2 a(1, 2), b(3, -5);
    EXPECT_EQ(BrioVector2(), BrioVector2(0, 0));
    EXPECT_EQ(a + b, BrioVector2(4, -3));
    EXPECT_EQ(a - b, BrioVector2(-2, 7));
    EXPECT_EQ(-a, BrioVector2(-1, -2));
    EXPECT_EQ(a * 2.5f, BrioVector2(2.5f, 5));
    BrioVector2 c = a;
    c += b;
    EXPECT_EQ(c, BrioVector2(4, -3));
    // Vector times vector works per component: (4, -3) times (2, -1) is (8, 3), not a dot product.
    c *= BrioVector2(2, -1);
    EXPECT_EQ(c, BrioVector2(8, 3));
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != BrioVector2(1, 2));
    // The two unequal vectors differ from a in one component only, first y and then x, so a
    // comparison that skips an axis fails here.
    EXPECT_FALSE(a == BrioVector2(1, 3));
    EXPECT_FALSE(a == BrioVector2(0, 2));
}

TEST(BrioVector2, ComponentByIndex) {
    BrioVector2 v(7, 8);
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v[1], 8);
    // Writing through the index must reach the named member, so operator[] has to return a
    // reference and not a copy.
    v[1] = 9;
    EXPECT_EQ(v.y, 9);
}

TEST(BrioVector2, DotLengthAndSqrtDot) {
    const BrioVector2 v(3, 4);
    EXPECT_FLOAT_EQ(v.Dot(BrioVector2(2, -1)), 2);
    EXPECT_FLOAT_EQ(v.LengthSquared(), 25);
    EXPECT_FLOAT_EQ(v.Length(), 5);
    EXPECT_FLOAT_EQ(v.SqrtDot(BrioVector2(3, 4)), 5);
    // SqrtDot is the root of the dot product: 1 * 1 + 8 * 1 = 9 gives 3. With equal arguments, as
    // in the line above, it matches Length.
    EXPECT_FLOAT_EQ(BrioVector2(1, 8).SqrtDot(BrioVector2(1, 1)), 3);
}

TEST(BrioVector2, IsNearlyEqualIsStrictOnBothAxes) {
    const BrioVector2 v(1, 1);
    struct Case {
        BrioVector2 other;
        bool nearly;
    } cases[] = {
        {BrioVector2(1.4f, 0.6f), true},
        {BrioVector2(1.5f, 1), false},  // a difference equal to the tolerance is not near
        {BrioVector2(1, 0.5f), false},
        {BrioVector2(2, 1), false},
        {BrioVector2(1, 0), false},
    };
    // Both axes must differ by less than 0.5. The first case is off by about 0.4 on each axis and
    // passes; the others exceed or meet the limit on one axis alone, which is enough to fail.
    for (const auto& c : cases) EXPECT_EQ(v.IsNearlyEqual(c.other, 0.5f), c.nearly) << c.other.x << "," << c.other.y;
}

TEST(BrioVector2, Normalize) {
    // A zero vector has no direction and must come back as zero, not as NaN from dividing by a
    // zero length.
    EXPECT_EQ(BrioVector2().Normalize(), BrioVector2());
    const BrioVector2 n = BrioVector2(3, 4).Normalize();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    BrioVector2 v(0, -7);
    v.NormalizeSelf();
    EXPECT_EQ(v, BrioVector2(0, -1));
}

TEST(BrioVector2Archive, XThenY) {
    const BrioVector2 v(1.25f, -8.5f);
    // The binary form is the two floats back to back, x first, 8 bytes in all. Stored data depends
    // on this order and size.
    EXPECT_EQ(BrioTest::BinaryFieldBytes(v, 8), BrioTest::FieldBytes(1.25f, -8.5f));
    EXPECT_EQ(BrioTest::BinaryRoundTrip(v), v);
    EXPECT_EQ(BrioTest::XmlRoundTrip(v), v);
    const std::string xml = BrioTest::ToXml(v);
    // A missing <x> makes find return npos, the largest value, so that fails here as well as a
    // swapped order.
    EXPECT_LT(xml.find("<x>"), xml.find("<y>")) << xml;
}

// --- BrioVector3 ---------------------------------------------------------------------------

TEST(BrioVector3, Arithmetic) {
    const BrioVector3 a(1, 2, 3), b(-4, 5, 0.5f);
    const float array[3] = {7, 8, 9};
    EXPECT_EQ(BrioVector3(), BrioVector3(0, 0, 0));
    EXPECT_EQ(BrioVector3(array), BrioVector3(7, 8, 9));
    EXPECT_EQ(a + b, BrioVector3(-3, 7, 3.5f));
    EXPECT_EQ(a - b, BrioVector3(5, -3, 2.5f));
    EXPECT_EQ(-a, BrioVector3(-1, -2, -3));
    EXPECT_EQ(a * 2, BrioVector3(2, 4, 6));
    BrioVector3 c = a;
    c += b;
    EXPECT_EQ(c, BrioVector3(-3, 7, 3.5f));
    // Changes one component per pass, so == and != must look at all three, and d[i] must write the
    // same component that a[i] reads.
    for (int i = 0; i < 3; ++i) {
        BrioVector3 d = a;
        d[i] += 1;
        EXPECT_TRUE(d != a) << i;
        EXPECT_FALSE(d == a) << i;
        EXPECT_EQ(d[i], a[i] + 1) << i;
    }
}

TEST(BrioVector3, DotLengthNormalize) {
    const BrioVector3 v(2, 3, 6);
    EXPECT_FLOAT_EQ(v.Dot(BrioVector3(1, -1, 1)), 5);
    EXPECT_FLOAT_EQ(v.LengthSquared(), 49);
    EXPECT_FLOAT_EQ(v.Length(), 7);
    // 2 * 2 + 3 * 2 + 6 * 1 = 16, whose root is 4.
    EXPECT_FLOAT_EQ(v.SqrtDot(BrioVector3(2, 2, 1)), 4);
    BrioVector3 n = v;
    n.NormalizeSelf();
    EXPECT_TRUE(n.IsNearlyEqual(BrioVector3(2.0f / 7, 3.0f / 7, 6.0f / 7), 1e-6f));
    // The z of n is 6/7, about 0.857, so it lies 0.143 from 1 and outside the tolerance of 0.1,
    // though x and y match. The next line does the same for x.
    EXPECT_FALSE(n.IsNearlyEqual(BrioVector3(2.0f / 7, 3.0f / 7, 1), 0.1f));
    EXPECT_FALSE(n.IsNearlyEqual(BrioVector3(1, 3.0f / 7, 6.0f / 7), 0.1f));
}

TEST(BrioVector3, Cross) {
    struct Case {
        BrioVector3 a, b, cross;
    } cases[] = {
        {BrioVector3(1, 0, 0), BrioVector3(0, 1, 0), BrioVector3(0, 0, 1)},
        {BrioVector3(0, 1, 0), BrioVector3(0, 0, 1), BrioVector3(1, 0, 0)},
        {BrioVector3(0, 0, 1), BrioVector3(1, 0, 0), BrioVector3(0, 1, 0)},
        {BrioVector3(1, 2, 3), BrioVector3(4, 5, 6), BrioVector3(-3, 6, -3)},
        {BrioVector3(2, 2, 2), BrioVector3(1, 1, 1), BrioVector3(0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Cross(c.b), c.cross);
        // Swapping the operands flips the sign. The parallel pair gives zero both ways, and
        // negative zero compares equal to zero.
        EXPECT_EQ(c.b.Cross(c.a), -c.cross);
    }
}

TEST(BrioVector3, DominantAxisAndTheOtherTwo) {
    struct Case {
        BrioVector3 v;
        int axis, first, second;
    } cases[] = {
        {BrioVector3(2, -5, 5), 1, 0, 2},  // tie between y and z: y wins
        {BrioVector3(1, 1, 1), 0, 2, 1},
        {BrioVector3(-4, 4, 0), 0, 2, 1},
        {BrioVector3(0, 0, -3), 2, 0, 1},
        {BrioVector3(-9, 1, 2), 0, 2, 1},
        {BrioVector3(0, 0, 0), 0, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y << "," << c.v.z);
        // The axis is the one with the largest magnitude, sign ignored, and a tie goes to the
        // lower index: (-4, 4, 0) gives 0.
        EXPECT_EQ(c.v.DominantAxis(), c.axis);
        // Starting from -1, which is no axis, shows up an output that was left unset.
        int first = -1, second = -1;
        // The other two axes come in a fixed order that is not simply ascending: axis 0 gives 2
        // then 1, axis 1 gives 0 then 2, axis 2 gives 0 then 1. The second one is also the return
        // value.
        EXPECT_EQ(c.v.DominantAxisOthers(first, second), c.second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(BrioVector3Archive, XYZ) {
    const BrioVector3 v(1, -2, 3.5f);
    EXPECT_EQ(BrioTest::BinaryFieldBytes(v, 12), BrioTest::FieldBytes(1.0f, -2.0f, 3.5f));
    EXPECT_EQ(BrioTest::BinaryRoundTrip(v), v);
    EXPECT_EQ(BrioTest::XmlRoundTrip(v), v);
}

// --- InvSqrt and noxVector -----------------------------------------------------------------

TEST(InvSqrt, ApproximatesOneOverRootWithTheNudgedConstant) {
    // The 0.4999 factor keeps the result a little short of the true value.
    EXPECT_NEAR(InvSqrt(4.0f), 0.49920f, 0.00001f);
    EXPECT_LT(InvSqrt(4.0f), 0.5f);
    for (float x : {0.01f, 0.5f, 1.0f, 2.0f, 3.0f, 100.0f, 12345.0f, 1e10f}) {
        // The ratio to the exact value makes the tolerance relative, so one limit of 0.3 percent
        // serves inputs from 0.01 to 1e10. For 4 the ratio is about 0.9984.
        const float exact = 1.0f / std::sqrt(x);
        EXPECT_NEAR(InvSqrt(x) / exact, 1.0f, 0.003f) << x;
    }
}

TEST(InvSqrt, SignBitInputStaysDefined) {
    // The magic subtraction wraps in 32 bits instead of overflowing.
    EXPECT_FALSE(std::isnan(InvSqrt(-4.0f)));
    // Zero must give a huge number. Were it infinite, multiplying a zero component by it would
    // yield NaN.
    EXPECT_GT(InvSqrt(0.0f), 1e18f);
}

TEST(noxVector, Arithmetic) {
    const noxVector a(1, 2), b(3, -1);
    const noxVector sum = a + b, diff = a - b, scaled = a * 3;
    EXPECT_FLOAT_EQ(sum.x, 4); EXPECT_FLOAT_EQ(sum.y, 1);
    EXPECT_FLOAT_EQ(diff.x, -2); EXPECT_FLOAT_EQ(diff.y, 3);
    EXPECT_FLOAT_EQ(scaled.x, 3); EXPECT_FLOAT_EQ(scaled.y, 6);
    noxVector c = a;
    c += b;
    EXPECT_FLOAT_EQ(c.x, 4); EXPECT_FLOAT_EQ(c.y, 1);
}

TEST(noxVector, NormalizeUsesInvSqrtAndKeepsZero) {
    const noxVector n = noxVector(3, 4).Normalize();
    // The squared length is 9 + 16 = 25. Comparing with 0.6 would fail, since the approximation is
    // off by more than EXPECT_FLOAT_EQ allows.
    EXPECT_FLOAT_EQ(n.x, 3 * InvSqrt(25));
    EXPECT_FLOAT_EQ(n.y, 4 * InvSqrt(25));
    const noxVector z = noxVector().Normalize();
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
}

TEST(noxVector, AngleIsAtan2OfYAndX) {
    struct Case {
        noxVector v;
        float angle;
    } cases[] = {
        {noxVector(1, 0), 0}, {noxVector(0, 2), kPi / 2}, {noxVector(-3, 0), kPi},
        {noxVector(0, -1), -kPi / 2}, {noxVector(1, 1), kPi / 4},
    };
    // The angle runs from -pi to pi: (0, -1) gives -pi/2, and (-3, 0) gives +pi because its y is
    // positive zero.
    for (const auto& c : cases) EXPECT_NEAR(c.v.Angle(), c.angle, 1e-6f) << c.v.x << "," << c.v.y;
}

TEST(noxVector, AngleBetweenVectors) {
    EXPECT_FLOAT_EQ(noxVector(2, 0).Angle(noxVector(0, 5)), kPi / 2);
    // The approximate normalisation leaves parallel vectors a small angle apart.
    const float parallel = noxVector(1, 1).Angle(noxVector(3, 3));
    // The cosine of 0.1 is about 0.995, so the upper bound leaves room for a dot product half a
    // percent short of 1. The last check grants opposite vectors the same margin below pi.
    EXPECT_GT(parallel, 0.0f);
    EXPECT_LT(parallel, 0.1f);
    EXPECT_GT(noxVector(1, 0).Angle(noxVector(-1, 0)), kPi - 0.1f);
}

TEST(noxVector, RotateTurnsInPlace) {
    noxVector v(1, 0);
    // A positive angle turns the x axis towards the y axis, so (1, 0) becomes (0, 1).
    v.Rotate(kPi / 2);
    EXPECT_NEAR(v.x, 0, 1e-6f);
    EXPECT_NEAR(v.y, 1, 1e-6f);
    noxVector w(2, 3);
    w.Rotate(kPi);
    EXPECT_NEAR(w.x, -2, 1e-5f);
    EXPECT_NEAR(w.y, -3, 1e-5f);
}

TEST(noxVectorArchive, XmlNamesXAndY) {
    const std::string xml = BrioTest::ToXml(noxVector(1, 2));
    EXPECT_NE(xml.find("<x>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<y>"), std::string::npos) << xml;
    const noxVector back = BrioTest::XmlRoundTrip(noxVector(1.5f, -2));
    // 1.5 and -2 have exact float and short decimal forms, so the text round trip must return them
    // unchanged.
    EXPECT_EQ(back.x, 1.5f);
    EXPECT_EQ(back.y, -2.0f);
}

}  // namespace
}  // namespace Brio
