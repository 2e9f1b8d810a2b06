/*
 * Checks the integer and float rectangles, the four-cornered FQuad and the growing box noxRect by
 * comparing their results with values worked out by hand. ExpectCorner and ExpectRect do the float
 * comparisons, and MakeNoxRect builds boxes through Encapsulate, so the box tests rest on that
 * method. Corner order matters throughout the FQuad tests: 0 to 3 run top left, top right, bottom
 * right, bottom left with y pointing down. The archive tests fix element names, field order and
 * byte layout.
 */
#include "framework/graphics/Geometry.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "ArchiveTestUtil.h"

namespace Brio {
namespace {

// The nearest float to a quarter turn, not the exact value, so its cosine is tiny but not zero.
constexpr float kHalfPi = 1.5707964f;

// With the default tolerance the check allows 4 units in the last place. That is useless around an
// expected 0, where even an error of 1e-8 is far too many units away, so computed rotations pass a
// tolerance.
void ExpectCorner(const FQuad& q, int i, float x, float y, float tolerance = 0.0f) {
    SCOPED_TRACE(i);
    if (tolerance == 0.0f) {
        EXPECT_FLOAT_EQ(q.mCorners[i].x, x);
        EXPECT_FLOAT_EQ(q.mCorners[i].y, y);
    } else {
        EXPECT_NEAR(q.mCorners[i].x, x, tolerance);
        EXPECT_NEAR(q.mCorners[i].y, y, tolerance);
    }
}

// The last two values are width and height, not the right and bottom edges.
void ExpectRect(const FRect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.mX, x);
    EXPECT_FLOAT_EQ(r.mY, y);
    EXPECT_FLOAT_EQ(r.mWidth, w);
    EXPECT_FLOAT_EQ(r.mHeight, h);
}

// --- Point and rectangles ------------------------------------------------------------------

TEST(Point, ClearSetCopy) {
    Point p;
    EXPECT_EQ(p.mX, 0);
    EXPECT_EQ(p.mY, 0);
    p.Set(-3, 7);
    // The copy is taken before Clear so that it also proves independent of p, and it then feeds
    // the Set overload that takes a Point.
    Point copy(p);
    EXPECT_EQ(copy.mX, -3);
    EXPECT_EQ(copy.mY, 7);
    p.Clear();
    EXPECT_EQ(p.mX, 0);
    EXPECT_EQ(p.mY, 0);
    p.Set(copy);
    EXPECT_EQ(p.mX, -3);
    EXPECT_EQ(p.mY, 7);
}

TEST(PointArchive, XmlUsesElementNamesMxAndMy) {
    const std::string xml = BrioTest::ToXml(Point(12, -34));
    EXPECT_NE(xml.find("<mX>12</mX>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<mY>-34</mY>"), std::string::npos) << xml;
    // Boost's XML archive reads elements in the order they were written instead of looking them up
    // by name, so the order is part of the format. The two checks above make sure that neither
    // position is npos.
    EXPECT_LT(xml.find("<mX>"), xml.find("<mY>"));
    const Point back = BrioTest::XmlRoundTrip(Point(12, -34));
    EXPECT_EQ(back.mX, 12);
    EXPECT_EQ(back.mY, -34);
}

TEST(Rect, ClearSetCopy) {
    Rect r(1, 2, 3, 4);
    Rect other;
    // Copied before r is cleared, and r takes new values later without other being involved.
    other.Set(r);
    EXPECT_EQ(other.mX, 1);
    EXPECT_EQ(other.mY, 2);
    EXPECT_EQ(other.mWidth, 3);
    EXPECT_EQ(other.mHeight, 4);
    r.Clear();
    EXPECT_EQ(r.mX, 0);
    EXPECT_EQ(r.mY, 0);
    EXPECT_EQ(r.mWidth, 0);
    EXPECT_EQ(r.mHeight, 0);
    r.Set(-5, 6, 7, 8);
    EXPECT_EQ(r.mX, -5);
    EXPECT_EQ(r.mHeight, 8);
}

TEST(FRect, ScaleMultipliesXAndWidthByVxAndYAndHeightByVy) {
    FRect r;
    r.Set(10.0f, 20.0f, 30.0f, 40.0f);
    // Position scales along with size, so the rectangle moves towards or away from the origin: x
    // 10 * 0.5 is 5, y 20 * 2 is 40, width 30 * 0.5 is 15 and height 40 * 2 is 80.
    r.Scale(BrioVector2(0.5f, 2.0f));
    ExpectRect(r, 5.0f, 40.0f, 15.0f, 80.0f);
    r.Clear();
    ExpectRect(r, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(FRectArchive, BinaryHoldsFourFloatsInFieldOrder) {
    // These values have exact binary forms, so the XML text can bring them back without rounding
    // trouble.
    const FRect r(1.5f, -2.25f, 3.0f, 4.75f);
    EXPECT_EQ(BrioTest::BinaryFieldBytes(r, 16), BrioTest::FieldBytes(1.5f, -2.25f, 3.0f, 4.75f));
    const FRect back = BrioTest::BinaryRoundTrip(r);
    ExpectRect(back, 1.5f, -2.25f, 3.0f, 4.75f);
    ExpectRect(BrioTest::XmlRoundTrip(r), 1.5f, -2.25f, 3.0f, 4.75f);
}

// --- FQuad ---------------------------------------------------------------------------------

TEST(FQuad, StartsWithZeroCorners) {
    const FQuad q;
    for (int i = 0; i < 4; ++i) ExpectCorner(q, i, 0.0f, 0.0f);
}

TEST(FQuad, SetRectRunsClockwiseFromTopLeft) {
    // The constructor and SetRect must agree. The arguments are x, y, width and height, so corner
    // 2 is (10 + 30, 20 + 40), which is (40, 60).
    for (const FQuad& q : {FQuad(10, 20, 30, 40), [] { FQuad s; s.SetRect(10, 20, 30, 40); return s; }()}) {
        ExpectCorner(q, 0, 10, 20);
        ExpectCorner(q, 1, 40, 20);
        ExpectCorner(q, 2, 40, 60);
        ExpectCorner(q, 3, 10, 60);
    }
}

TEST(FQuad, GetCornerOutsideZeroToThreeIsOrigin) {
    const FQuad q(10, 20, 30, 40);
    EXPECT_EQ(q.GetCorner(2), BrioVector2(40, 60));
    // An index outside the range yields a zero vector instead of reading past the corner array.
    for (int i : {-1, 4, 100}) EXPECT_EQ(q.GetCorner(i), BrioVector2()) << i;
}

TEST(FQuad, ShiftCornersTurnsTheOrderByOne) {
    FQuad q(0, 0, 1, 1);
    // Each corner takes the value of the one before it, and corner 0 takes that of corner 3, here
    // (0, 1).
    q.ShiftCorners();
    ExpectCorner(q, 0, 0, 1);
    ExpectCorner(q, 1, 0, 0);
    ExpectCorner(q, 2, 1, 0);
    ExpectCorner(q, 3, 1, 1);
    // Three more shifts make four in total, which brings back the starting order.
    for (int i = 0; i < 3; ++i) q.ShiftCorners();
    ExpectCorner(q, 0, 0, 0);
    ExpectCorner(q, 1, 1, 0);
    ExpectCorner(q, 2, 1, 1);
    ExpectCorner(q, 3, 0, 1);
}

TEST(FQuad, RotateAboutCenterTurnsAboutTheMiddleOfTheUnitSquare) {
    // Quarter turn of corner 0: relative to the centre (0, 0) is (-0.5, -0.5), which turns into
    // (0.5, -0.5), and adding the centre back gives (1, 0).
    struct Case {
        float angle;
        float corners[4][2];
    } cases[] = {
        {0.0f, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        // x' = x cos - y sin, y' = x sin + y cos about (0.5, 0.5).
        {kHalfPi, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {2 * kHalfPi, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
        {-kHalfPi, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // A new quad for each case keeps the angles from adding up.
        FQuad q(0, 0, 1, 1);
        q.RotateAboutCenter(c.angle);
        for (int i = 0; i < 4; ++i) ExpectCorner(q, i, c.corners[i][0], c.corners[i][1], 1e-6f);
    }
}

TEST(FQuad, MapQuadPlacesUnitCoordinatesOnTheFirstAndLastEdges) {
    const FQuad target(10, 20, 30, 40);
    const FQuad whole = target.MapQuad(FQuad(0, 0, 1, 1));
    for (int i = 0; i < 4; ++i) ExpectCorner(whole, i, target.mCorners[i].x, target.mCorners[i].y);

    // The argument's corners are fractions of the target's edges. Corner 0 is (10 + 0.5 * 30, 20 +
    // 0.25 * 40), which is (25, 30); corner 2 has the fractions (1, 0.75) and lands on (40, 50).
    const FQuad part = target.MapQuad(FQuad(0.5f, 0.25f, 0.5f, 0.5f));
    ExpectCorner(part, 0, 25, 30);
    ExpectCorner(part, 1, 40, 30);
    ExpectCorner(part, 2, 40, 50);
    ExpectCorner(part, 3, 25, 50);

    // A sheared target: corner 2 plays no part, the edges 0->1 and 0->3 span the result.
    FQuad sheared;
    sheared.mCorners[0] = BrioVector2(0, 0);
    sheared.mCorners[1] = BrioVector2(4, 2);
    // Far away from the other corners, so any use of it would distort the result visibly.
    sheared.mCorners[2] = BrioVector2(100, 100);
    sheared.mCorners[3] = BrioVector2(-1, 3);
    // Corner 2 of the result is corner 0 plus both edge vectors: (4, 2) + (-1, 3) is (3, 5), not
    // the target's own (100, 100).
    const FQuad mapped = sheared.MapQuad(FQuad(0, 0, 1, 1));
    ExpectCorner(mapped, 0, 0, 0);
    ExpectCorner(mapped, 1, 4, 2);
    ExpectCorner(mapped, 2, 3, 5);
    ExpectCorner(mapped, 3, -1, 3);
}

TEST(FQuad, GetBoundingRectCoversEveryCorner) {
    ExpectRect(FQuad(10, 20, 30, 40).GetBoundingRect(), 10, 20, 30, 40);

    // Each side of the box is set by a different corner. x runs from -1 to 3 and y from -2 to 5,
    // hence width 4 and height 7.
    FQuad diamond;
    diamond.mCorners[0] = BrioVector2(0, -2);
    diamond.mCorners[1] = BrioVector2(3, 0);
    diamond.mCorners[2] = BrioVector2(0, 5);
    diamond.mCorners[3] = BrioVector2(-1, 0);
    ExpectRect(diamond.GetBoundingRect(), -1, -2, 4, 7);

    FQuad turned(10, 20, 30, 40);
    // After the shift corner 0 is no longer the top left one, so the box can't be taken from fixed
    // corner positions.
    turned.ShiftCorners();
    ExpectRect(turned.GetBoundingRect(), 10, 20, 30, 40);
}

// --- noxRect -------------------------------------------------------------------------------

noxRect MakeNoxRect(float x1, float y1, float x2, float y2) {
    noxRect r;
    r.Encapsulate(x1, y1);
    r.Encapsulate(x2, y2);
    return r;
}

TEST(noxRect, EncapsulateGrowsToHoldEveryPoint) {
    noxRect r;
    EXPECT_TRUE(r.clean);
    r.Encapsulate(5, 5);
    EXPECT_FALSE(r.clean);
    EXPECT_EQ(r.x1, 5); EXPECT_EQ(r.x2, 5); EXPECT_EQ(r.y1, 5); EXPECT_EQ(r.y2, 5);
    // This point lowers x1 and raises y2, the next one raises x2 and lowers y1, and the last lies
    // inside and must change nothing.
    r.Encapsulate(2, 9);
    r.Encapsulate(7, 1);
    r.Encapsulate(4, 4);
    EXPECT_EQ(r.x1, 2); EXPECT_EQ(r.x2, 7); EXPECT_EQ(r.y1, 1); EXPECT_EQ(r.y2, 9);
}

TEST(noxRect, FirstPointAfterCleanStartsAfresh) {
    noxRect r = MakeNoxRect(-100, -100, 100, 100);
    // Only the flag is set; the old bounds are still in the fields. The next point has to replace
    // them, since merging would leave x1 at -100.
    r.clean = true;
    r.Encapsulate(3, 4);
    EXPECT_EQ(r.x1, 3); EXPECT_EQ(r.x2, 3); EXPECT_EQ(r.y1, 4); EXPECT_EQ(r.y2, 4);
}

// The test is half open, x1 <= x < x2 and likewise for y, so a point on the border between two
// adjoining boxes belongs to just one of them.
TEST(noxRect, TestPointIncludesLeftAndTopEdgesOnly) {
    const noxRect r = MakeNoxRect(0, 0, 10, 20);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {5, 5, true},   {0, 5, true},    {5, 0, true},    {0, 0, true},
        {10, 5, false}, {5, 20, false},  {10, 20, false}, {-0.01f, 5, false},
        {5, -0.01f, false}, {9.99f, 19.99f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(r.TestPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// Touching is not overlapping: boxes that share just an edge or a corner do not intersect, which
// agrees with the open right and bottom edges of TestPoint.
TEST(noxRect, IntersectNeedsAnOverlapOnBothAxes) {
    const noxRect a = MakeNoxRect(0, 0, 10, 10);
    struct Case {
        const char* name;
        noxRect other;
        bool intersects;
    } cases[] = {
        {"overlap", MakeNoxRect(5, 5, 15, 15), true},
        {"contained", MakeNoxRect(2, 2, 3, 3), true},
        {"containing", MakeNoxRect(-5, -5, 20, 20), true},
        {"shares the right edge", MakeNoxRect(10, 0, 20, 10), false},
        {"shares the bottom edge", MakeNoxRect(0, 10, 10, 20), false},
        {"shares a corner", MakeNoxRect(10, 10, 20, 20), false},
        {"apart in x only", MakeNoxRect(11, 0, 20, 10), false},
        {"apart in y only", MakeNoxRect(0, -20, 10, -1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.Intersect(c.other), c.intersects);
        // Swapping the two boxes must not change the answer; this also runs the contained and
        // containing cases from both sides.
        EXPECT_EQ(c.other.Intersect(a), c.intersects);
    }
}

}  // namespace
}  // namespace Brio
