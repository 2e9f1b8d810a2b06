// The 2D transform matrix (BrioTransform2D): its arithmetic, inverse and archived form.
#include <cmath>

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
// One full turn, as the nearest float.
constexpr float kTwoPi = 6.2831855f;

// Compares the nine matrix elements row by row, then the cached scale x, scale y and angle. A
// tolerance of 0 does not mean exact equality: it selects EXPECT_FLOAT_EQ, which allows a few
// units in the last place. Any other value is an absolute tolerance.
template <class T>
void ExpectFields(const T& t, const std::vector<float>& expected, float tolerance = 0.0f) {
    const float actual[12] = {t.m00, t.m01, t.m02, t.m10, t.m11, t.m12, t.m20, t.m21, t.m22,
                              t.mScaleX, t.mScaleY, t.mRotRad};
    // The loop below reads twelve entries, so a shorter list has to stop here. The ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(expected.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        if (tolerance == 0.0f) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "field " << i;
        else EXPECT_NEAR(actual[i], expected[i], tolerance) << "field " << i;
    }
}

// The tolerance is absolute, so checks on points with large coordinates need to pass a wider one.
void ExpectPoint(const BrioVector2& p, float x, float y, float tolerance = 1e-5f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

// --- construction and builders -------------------------------------------------------------

TEST(BrioTransform2D, ConstructionAndReset) {
    ExpectFields(BrioTransform2D(), {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0});
    ExpectFields(BrioTransform2D(true), {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0});
    // Passing false zeroes the cached scale as well, so the result is not an identity with an
    // empty matrix.
    ExpectFields(BrioTransform2D(false), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    // Scaling, turning and moving takes the matrix, the cached scale and the cached angle all away
    // from their identity values, so a field missed by the copy would show.
    BrioTransform2D t = MakeScaleTransform(2, 3);
    t.Rotate(1);
    t.Translate(4, 5);
    BrioTransform2D copy;
    copy.CopyFrom(t);
    ExpectFields(copy, {t.m00, t.m01, t.m02, t.m10, t.m11, t.m12, t.m20, t.m21, t.m22,
                        t.mScaleX, t.mScaleY, t.mRotRad});
    t.Zero();
    ExpectFields(t, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    t.LoadIdentity();
    ExpectFields(t, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0});
}

// Points are row vectors: the translation sits in the third row, and a rotation has -sin in m01
// and sin in m10. The scale builder keeps the sign of a negative factor in the cached scale.
TEST(BrioTransform2D, Builders) {
    ExpectFields(MakeTranslationTransform(3, -4), {1, 0, 0, 0, 1, 0, 3, -4, 1, 1, 1, 0});
    ExpectFields(MakeScaleTransform(2, -0.5f), {2, 0, 0, 0, -0.5f, 0, 0, 0, 1, 2, -0.5f, 0});
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    ExpectFields(MakeRotationTransform(0.5f), {c, -s, 0, s, c, 0, 0, 0, 1, 1, 1, 0.5f});
}

TEST(BrioTransform2D, RotationByNinetyDegrees) {
    const BrioTransform2D t = MakeRotationTransformDeg(90);
    // The float nearest to a quarter turn has a cosine of about -4e-8 rather than 0, while its
    // sine rounds to exactly 1. Hence a tolerance here and exact checks for m01 and m10.
    EXPECT_NEAR(t.m00, 0, 1e-7f);
    EXPECT_EQ(t.m01, -1.0f);
    EXPECT_EQ(t.m10, 1.0f);
    EXPECT_NEAR(t.m11, 0, 1e-7f);
    EXPECT_EQ(t.mRotRad, 1.5707964f);
    // The transform's rotation is the plain z rotation of the opposite angle.
    ExpectPoint(t.TransformPoint(BrioVector2(1, 0)), 0, -1);
    EXPECT_TRUE(t.ToMatrix3().IsNearlyEqual(MakeRotationMatrix3(-kPi / 2)));
}

// The stored angle is brought to at least 0 and below one turn, both by the builder and by
// NormalizeRotation. For example, 7 becomes 7 - 6.2831855 = 0.7168, and -7 becomes 6.2831855 -
// 0.7168 = 5.5664.
TEST(BrioTransform2D, RotationIsWrappedIntoOneTurn) {
    struct Case {
        float theta, stored;
    } cases[] = {
        {0, 0},
        {-kPi / 2, 4.712389f},
        {kTwoPi, 0},
        {7.0f, 7.0f - kTwoPi},
        {-7.0f, kTwoPi - (7.0f - kTwoPi)},
        {3 * kTwoPi + 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(MakeRotationTransform(c.theta).mRotRad, c.stored, 4e-6f) << c.theta;
        BrioTransform2D t;
        // Writing the field directly bypasses the builder's wrapping, so NormalizeRotation gets
        // the raw angle.
        t.mRotRad = c.theta;
        t.NormalizeRotation();
        EXPECT_GE(t.mRotRad, 0.0f);
        EXPECT_NEAR(t.mRotRad, c.stored, 4e-6f) << c.theta;
    }
}

// --- combining -----------------------------------------------------------------------------

TEST(BrioTransform2D, MultiplyCombinesMatrixScaleAndRotation) {
    const BrioTransform2D turn = MakeRotationTransform(4);
    const BrioTransform2D twice = turn.Multiply(turn);
    // The cached angles add up to 4 + 4 = 8, which is past one turn and is wrapped again.
    EXPECT_FLOAT_EQ(twice.mRotRad, 8.0f - kTwoPi);
    EXPECT_NEAR(twice.mRotRad, 1.7168145f, 1e-6f);

    const BrioTransform2D a = MakeScaleTransform(2, 3);
    const BrioTransform2D b = MakeScaleTransform(5, -1);
    const BrioTransform2D ab = a.Multiply(b);
    // Cached scales multiply per axis: 2 * 5 = 10 and 3 * -1 = -3.
    EXPECT_EQ(ab.GetScale(), BrioVector2(10, -3));

    // a first, then b.
    const BrioTransform2D move = MakeTranslationTransform(10, 0);
    const BrioTransform2D spin = MakeRotationTransformDeg(90);
    // Moving first takes the origin to (10, 0), which the quarter turn carries to (0, -10).
    // Turning first leaves the origin alone, so only the move shows.
    ExpectPoint(move.Multiply(spin).TransformPoint(BrioVector2()), 0, -10);
    ExpectPoint(spin.Multiply(move).TransformPoint(BrioVector2()), 10, 0);
    ExpectFields(BrioTransform2D::Multiply(move, spin), {0, -1, 0, 1, 0, 0, 0, -10, 1, 1, 1, 1.5707964f}, 1e-6f);
}

// Each in-place operation must equal Multiply with the matching builder on the right, in all
// twelve fields.
TEST(BrioTransform2D, AppendingOperationsActAfterTheExistingTransform) {
    struct Case {
        const char* name;
        std::function<void(BrioTransform2D&)> op;
        BrioTransform2D appended;
    } cases[] = {
        {"translate", [](BrioTransform2D& t) { t.Translate(10, 0); }, MakeTranslationTransform(10, 0)},
        {"translate vector", [](BrioTransform2D& t) { t.Translate(BrioVector2(1, 2)); }, MakeTranslationTransform(1, 2)},
        {"rotate", [](BrioTransform2D& t) { t.Rotate(0.5f); }, MakeRotationTransform(0.5f)},
        {"rotate degrees", [](BrioTransform2D& t) { t.RotateDeg(30); }, MakeRotationTransformDeg(30)},
        {"rotate degrees, long name", [](BrioTransform2D& t) { t.RotateDegrees(30); }, MakeRotationTransformDeg(30)},
        {"scale", [](BrioTransform2D& t) { t.Scale(2, 3); }, MakeScaleTransform(2, 3)},
        {"scale vector", [](BrioTransform2D& t) { t.Scale(BrioVector2(2, 3)); }, MakeScaleTransform(2, 3)},
    };
    // Starting from a turn and a move makes the order visible; from an identity, appending and
    // prepending would give the same result.
    BrioTransform2D start = MakeRotationTransformDeg(90);
    start.Translate(5, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrioTransform2D t = start;
        c.op(t);
        const BrioTransform2D expected = start.Multiply(c.appended);
        ExpectFields(t, {expected.m00, expected.m01, expected.m02, expected.m10, expected.m11,
                         expected.m12, expected.m20, expected.m21, expected.m22,
                         expected.mScaleX, expected.mScaleY, expected.mRotRad});
    }

    // A translation appended to a 90-degree rotation moves the rotated point along x.
    BrioTransform2D t = MakeRotationTransformDeg(90);
    t.Translate(10, 0);
    // The turn takes (1, 0) to (0, -1), then the move adds 10 to x. Moving first would give (0,
    // -11).
    ExpectPoint(t.TransformPoint(BrioVector2(1, 0)), 10, -1);
}

// --- setters that keep the translation -----------------------------------------------------

TEST(BrioTransform2D, SetRotationKeepsTheTranslation) {
    for (float theta : {1.0f, -1.0f, 0.0f, 7.5f}) {
        SCOPED_TRACE(theta);
        BrioTransform2D t = MakeRotationTransformDeg(30);
        t.Translate(5, 7);
        t.SetRotation(theta);
        EXPECT_EQ(t.m20, 5.0f);
        EXPECT_EQ(t.m21, 7.0f);
        BrioTransform2D expected = MakeRotationTransform(theta);
        EXPECT_NEAR(t.GetRotation(), expected.mRotRad, 1e-5f);
        EXPECT_NEAR(t.m00, expected.m00, 1e-5f);
        EXPECT_NEAR(t.m01, expected.m01, 1e-5f);
        EXPECT_NEAR(t.m10, expected.m10, 1e-5f);
        EXPECT_NEAR(t.m11, expected.m11, 1e-5f);
    }
    BrioTransform2D a, b;
    a.SetTranslation(3, 4);
    b.SetTranslation(3, 4);
    a.SetRotationDeg(-90);
    b.SetRotationDegrees(-90);
    EXPECT_NEAR(a.GetRotation(), 3 * kPi / 2, 1e-5f);
    ExpectFields(b, {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, a.m20, a.m21, a.m22, a.mScaleX, a.mScaleY, a.mRotRad});
    // Turning (1, 0) by -90 degrees gives (0, 1), and the translation (3, 4) makes it (3, 5).
    ExpectPoint(a.TransformPoint(BrioVector2(1, 0)), 3, 5);
}

TEST(BrioTransform2D, SetScaleReplacesTheAccumulatedScale) {
    BrioTransform2D t = MakeScaleTransform(2, 4);
    t.Translate(3, 5);
    // Replaces the scale rather than multiplying it, which would give (2, 2). The translation (3,
    // 5) is not rescaled along with it.
    t.SetScale(BrioVector2(1, 0.5f));
    EXPECT_EQ(t.GetScale(), BrioVector2(1, 0.5f));
    EXPECT_FLOAT_EQ(t.m00, 1);
    EXPECT_FLOAT_EQ(t.m11, 0.5f);
    EXPECT_EQ(t.GetTranslation(), BrioVector2(3, 5));
}

// Setting the translation writes only the third row, so the cached scale of 2 and angle of 1 stay
// valid.
TEST(BrioTransform2D, TranslationAccessorsLeaveTheCachedFields) {
    BrioTransform2D t = MakeScaleTransform(2, 2);
    t.Rotate(1);
    t.SetTranslation(BrioVector2(8, 9));
    EXPECT_EQ(t.GetTranslation(), BrioVector2(8, 9));
    EXPECT_EQ(t.GetScale(), BrioVector2(2, 2));
    EXPECT_FLOAT_EQ(t.GetRotation(), 1);
    t.SetTranslation(-1, -2);
    EXPECT_EQ(t.m20, -1);
    EXPECT_EQ(t.m21, -2);
}

// The answer comes from the cached scale and angle, not from the matrix. A full turn wraps to
// angle 0 and counts as identity, while a zeroed transform fails because its scale is 0.
TEST(BrioTransform2D, HasIdentityScaleRotationReadsTheCachedFieldsOnly) {
    struct Case {
        const char* name;
        BrioTransform2D t;
        bool identity;
    } cases[] = {
        {"identity", BrioTransform2D(), true},
        {"translation only", MakeTranslationTransform(5, 5), true},
        {"scaled", MakeScaleTransform(1, 2), false},
        {"rotated", MakeRotationTransform(0.1f), false},
        {"full turn", MakeRotationTransform(kTwoPi), true},
        {"zeroed", BrioTransform2D(false), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.t.HasIdentityScaleRotation(), c.identity) << c.name;

    BrioTransform2D direct;
    direct.m00 = 3;  // a direct element write does not touch the cache
    EXPECT_TRUE(direct.HasIdentityScaleRotation());
}

// --- inverse -------------------------------------------------------------------------------

TEST(BrioTransform2D, InvertUndoesTheTransformAndKeepsTheCache) {
    BrioTransform2D t = MakeScaleTransform(2, 4);
    t.Rotate(0.7f);
    t.Translate(10, 20);
    BrioTransform2D inv = t;
    inv.Invert();
    for (const BrioVector2& p : {BrioVector2(0, 0), BrioVector2(3, -7), BrioVector2(100, 50)}) {
        const BrioVector2 back = inv.TransformPoint(t.TransformPoint(p));
        // The points are scaled by up to 4 and moved on the way, so float rounding calls for more
        // than the default tolerance.
        ExpectPoint(back, p.x, p.y, 1e-3f);
    }
    EXPECT_EQ(inv.GetScale(), t.GetScale());
    EXPECT_EQ(inv.GetRotation(), t.GetRotation());
}

// A determinant this close to zero is replaced by +0.001, whatever its sign. The first element
// becomes 0.01 / 0.001 = 10, where the exact inverse would have 1 / -0.05 = -20, so the result
// does not undo the transform.
TEST(BrioTransform2D, InvertOfANearlySingularTransformDividesByAThousandth) {
    BrioTransform2D t = MakeScaleTransform(-0.05f, 0.01f);  // determinant -0.0005
    t.Invert();
    // adjugate = diag(0.01, -0.05, -0.0005), divided by +0.001.
    ExpectFields(t, {10, 0, 0, 0, -50, 0, 0, 0, -0.5f, -0.05f, 0.01f, 0}, 1e-4f);

    cMatrix3x3 plain = MakeScaleTransform(-0.05f, 0.01f).ToMatrix3();
    // The plain matrix type behaves differently: it reports failure and keeps its elements.
    EXPECT_FALSE(plain.Invert());
    EXPECT_EQ(plain, MakeScalingMatrix3(-0.05f, 0.01f));
}

// --- conversions and rows ------------------------------------------------------------------

TEST(BrioTransform2D, ConversionsToPlainMatrices) {
    BrioTransform2D t;
    for (int i = 0; i < 9; ++i) t.m[i] = static_cast<float>(i + 1);
    const cMatrix3x3 m3 = t.ToMatrix3();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m3.m[i], t.m[i]) << i;

    const cMatrix4x4 m4 = t.ToMatrix4x4();
    // The third column (3, 6, 9) is dropped, and the translation 7, 8 moves to the fourth row. The
    // z axis passes through unchanged.
    const float expected[16] = {1, 2, 0, 0, 4, 5, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m4.m[i], expected[i]) << i;

    BrioTransform2D placed = MakeRotationTransform(0.4f);
    placed.Translate(6, -2);
    const BrioVector3 p = placed.ToMatrix4x4().TransformPoint(BrioVector3(3, 1, 0));
    ExpectPoint(BrioVector2(p.x, p.y), placed.TransformPoint(BrioVector2(3, 1)).x,
                placed.TransformPoint(BrioVector2(3, 1)).y);
}

// Row gives a reference into the matrix, so writing to it changes the elements: x of row 1 is m10,
// and row 2 holds the translation.
TEST(BrioTransform2D, RowAccessorAliasesTheMatrix) {
    BrioTransform2D t = MakeTranslationTransform(4, 5);
    EXPECT_EQ(t.Row(2), BrioVector3(4, 5, 1));
    EXPECT_EQ(t.Row(0), BrioVector3(1, 0, 0));
    t.Row(1).x = 9;
    EXPECT_EQ(t.m10, 9);
    t.Row(2) = BrioVector3(7, 8, 1);
    EXPECT_EQ(t.GetTranslation(), BrioVector2(7, 8));
}

// --- both types: builders and archives -----------------------------------------------------

template <class T>
class TransformTypes : public testing::Test {};
using TransformTypeList = testing::Types<BrioTransform2D, BrioMatrix3>;
// Runs each typed test below once per listed type, so both types must offer the same field names,
// builders and archive layout.
TYPED_TEST_SUITE(TransformTypes, TransformTypeList);

TYPED_TEST(TransformTypes, BuildAndCombine) {
    TypeParam t = MakeScaleTransform<TypeParam>(2, 2).Multiply(MakeRotationTransformDeg<TypeParam>(90));
    t.Translate(1, 1);
    // Scaling takes (1, 0) to (2, 0), the quarter turn to (0, -2), and the move to (1, -1).
    ExpectPoint(t.TransformPoint(BrioVector2(1, 0)), 1, -1);
    EXPECT_EQ(t.GetScale(), BrioVector2(2, 2));
    EXPECT_FLOAT_EQ(t.GetRotation(), 1.5707964f);
    ExpectFields(MakeTranslationTransform<TypeParam>(3, 4), {1, 0, 0, 0, 1, 0, 3, 4, 1, 1, 1, 0});
}

// Twelve floats of four bytes make 48. The scale and angle deliberately do not match the matrix,
// so a reader that recomputed them instead of restoring them would fail.
TYPED_TEST(TransformTypes, BinaryArchiveHoldsTheTwelveFieldsInOrder) {
    TypeParam t;
    for (int i = 0; i < 9; ++i) t.m[i] = static_cast<float>(i) + 0.5f;
    t.mScaleX = 10;
    t.mScaleY = 11;
    t.mRotRad = 1.25f;
    EXPECT_EQ(BrioTest::BinaryFieldBytes(t, 48),
              BrioTest::FieldBytes(0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 10.0f, 11.0f, 1.25f));
    const TypeParam back = BrioTest::BinaryRoundTrip(t);
    ExpectFields(back, {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 10, 11, 1.25f});
}

TYPED_TEST(TransformTypes, XmlArchiveNamesEveryField) {
    TypeParam t = MakeRotationTransform<TypeParam>(0.3f);
    t.Translate(2, 3);
    const std::string xml = BrioTest::ToXml(t);
    // Each tag must start after the previous one, which checks the order of the fields as well as
    // their presence. Starting from 0 also requires some text before the first tag.
    std::size_t last = 0;
    for (const char* name : {"m00", "m01", "m02", "m10", "m11", "m12", "m20", "m21", "m22",
                             "mScaleX", "mScaleY", "mRotRad"}) {
        const std::size_t at = xml.find(std::string("<") + name + ">");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    const TypeParam back = BrioTest::XmlRoundTrip(t);
    ExpectFields(back, {t.m00, t.m01, t.m02, t.m10, t.m11, t.m12, t.m20, t.m21, t.m22,
                        t.mScaleX, t.mScaleY, t.mRotRad});
}

}  // namespace
}  // namespace Brio
