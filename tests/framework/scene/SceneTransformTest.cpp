// The scene's transform content (TTransform) and the tree of transforms that children follow.
#include "SceneTestSupport.h"

#include "framework/scene/Transform.h"

#include <gtest/gtest.h>

#include <functional>

namespace BrioTest {
namespace {

using Brio::BrioTransform2D;
using Brio::BrioVector2;
using Brio::TTransform;
using Brio::TTransformTree;

// Two pi rounded to float, so that the expected angles are worked out in the same precision as the
// rotations they are compared with.
constexpr float kTwoPi = 6.2831855f;

// Counts change notifications.
class CountingTransform : public TTransform {
public:
    // Replaces the base class's hook without calling it, so the count shows just how often the
    // setters report a change.
    void OnTransformChanged() override { ++mChanges; }
    int mChanges = 0;
};

TEST(TransformTest, FreshTransformIsTheIdentity)
{
    TTransform t;
    EXPECT_EQ(t.GetScale(), BrioVector2(1, 1));
    EXPECT_EQ(t.GetRotation(), 0.0f);
    EXPECT_EQ(t.GetPosition(), BrioVector2(0, 0));
    const BrioTransform2D world = t.GetWorldMatrix();
    EXPECT_EQ(Apply(world, 3, 4), BrioVector2(3, 4));
    EXPECT_EQ(world.GetScale(), BrioVector2(1, 1));
}

// SetRotation stores the angle as given, while Rotate and RotateDegrees bring the sum back into
// one turn. Rotating by 7 therefore leaves about 0.717, and rotating by -1 about 5.283. In the
// last row 90 degrees less 180 is -90, which wraps to 270 degrees, about 4.712.
TEST(TransformTest, RotationSettersAndWrapping)
{
    struct Case {
        const char* what;
        std::function<void(TTransform&)> act;
        float expected;
    };
    const Case cases[] = {
        {"set keeps the value", [](TTransform& t) { t.SetRotation(7.0f); }, 7.0f},
        {"rotate wraps above 2pi", [](TTransform& t) { t.Rotate(7.0f); }, 7.0f - kTwoPi},
        {"rotate wraps below 0", [](TTransform& t) { t.Rotate(-1.0f); }, kTwoPi - 1.0f},
        {"degrees set", [](TTransform& t) { t.SetRotationDegrees(90.0f); },
         90.0f * 3.1415927f * 0.0055555557f},
        {"degrees add up and wrap", [](TTransform& t) { t.RotateDegrees(90.0f); t.RotateDegrees(-180.0f); },
         kTwoPi - 1.5707964f},
    };
    for (const Case& c : cases) {
        TTransform t;
        c.act(t);
        EXPECT_NEAR(t.GetRotation(), c.expected, 1e-6f) << c.what;
    }
    TTransform t;
    t.SetRotationDegrees(45.0f);
    EXPECT_NEAR(t.GetRotationDegrees(), 45.0f, 1e-4f);
}

// Each step works on the result of the one before: 1 + 0.5 = 1.5, times (2, 3) is (3, 4.5), plus
// (1, -0.5) is (4, 4), and half of that is (2, 2). The values are exact in binary, so they can be
// compared for equality.
TEST(TransformTest, ScaleArithmetic)
{
    TTransform t;
    t.AddScale(0.5f);
    EXPECT_EQ(t.GetScale(), BrioVector2(1.5f, 1.5f));
    t.ScaleBy(BrioVector2(2, 3));
    EXPECT_EQ(t.GetScale(), BrioVector2(3.0f, 4.5f));
    t.AddScale(BrioVector2(1, -0.5f));
    EXPECT_EQ(t.GetScale(), BrioVector2(4.0f, 4.0f));
    t.ScaleBy(0.5f);
    EXPECT_EQ(t.GetScale(), BrioVector2(2.0f, 2.0f));
}

TEST(TransformTest, LocalMatrixRotatesThenScalesThenTranslates)
{
    // Each row: the transform's values and where they take two points.
    struct Case {
        float degrees, sx, sy, x, y;
        BrioVector2 p, expectedP;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 0, {3, 4}, {3, 4}},
        {0, 1, 1, 10, 20, {1, 1}, {11, 21}},
        {0, 2, 3, 0, 0, {1, 1}, {2, 3}},
        // (1, 0) turns to (0, -1) first, then the scale, then the translation.
        {90, 2, 1, 10, 20, {1, 0}, {10, 19}},
        {90, 1, 2, 0, 0, {1, 0}, {0, -2}},
        {180, 1, 1, 5, 5, {1, 2}, {4, 3}},
    };
    for (const Case& c : cases) {
        TTransform t;
        t.SetRotationDegrees(c.degrees);
        t.SetScale(c.sx, c.sy);
        t.SetPosition(c.x, c.y);
        const BrioVector2 got = Apply(t.GetLocalMatrix(), c.p.x, c.p.y);
        EXPECT_TRUE(Near(got.x, c.expectedP.x) && Near(got.y, c.expectedP.y))
            << c.degrees << "deg scale " << c.sx << "," << c.sy << ": " << got.x << "," << got.y;
    }
}

// One call must give exactly one notification, also for setters that could be built on another,
// such as RotateDegrees on Rotate. A setter added to TTransform belongs in this list.
TEST(TransformTest, EverySetterNotifies)
{
    const std::function<void(TTransform&)> setters[] = {
        [](TTransform& t) { t.SetPosition(1, 2); },
        [](TTransform& t) { t.Translate(1, 2); },
        [](TTransform& t) { t.SetRotation(1); },
        [](TTransform& t) { t.SetRotationDegrees(1); },
        [](TTransform& t) { t.Rotate(1); },
        [](TTransform& t) { t.RotateDegrees(1); },
        [](TTransform& t) { t.SetScale(2); },
        [](TTransform& t) { t.ScaleBy(2); },
        [](TTransform& t) { t.AddScale(2); },
        [](TTransform& t) { t.SetParentMatrix(BrioTransform2D()); },
        [](TTransform& t) { t.SetLocalMatrix(BrioTransform2D()); },
        [](TTransform& t) { t.mTTransformSetTranslationAbsolute(1, 2); },
    };
    for (const auto& set : setters) {
        // A new transform for each setter starts the count at 0.
        CountingTransform t;
        set(t);
        EXPECT_EQ(t.mChanges, 1);
    }
    CountingTransform t;
    // ResetLocalMatrix is the exception: it changes the matrix without a notification.
    t.ResetLocalMatrix();
    EXPECT_EQ(t.mChanges, 0);
}

TEST(TransformTest, WorldAndAbsoluteValuesFollowTheParent)
{
    TTransform t;
    // The parent doubles sizes and lies at (30, 20). Its angle is set only in the field mRotRad,
    // so the absolute rotation adds 0.5 + 0.25 while points aren't turned by the parent.
    BrioTransform2D parent = Brio::MakeScaleTransform(2, 2);
    parent.Translate(30, 20);
    parent.mRotRad = 0.5f;
    t.SetParentMatrix(parent);
    t.SetRotation(0.25f);

    // Only the parent's translation counts for the absolute placement.
    t.mTTransformSetTranslationAbsolute(100, 50);
    // The parent's translation is subtracted and its scale left out: 100 - 30 = 70 and 50 - 20 =
    // 30.
    EXPECT_EQ(t.GetPosition(), BrioVector2(70, 30));
    EXPECT_FLOAT_EQ(t.GetAbsoluteRotation(), 0.75f);

    t.SetRotation(0);
    t.SetPosition(5, 5);
    // Reading the absolute position does go through the parent's scale: 5 x 2 + 30 = 40 and 5 x 2
    // + 20 = 30.
    EXPECT_EQ(t.GetAbsolutePosition(), BrioVector2(40, 30));
}

// The transform keeps its matrix apart from its position, rotation and scale. SetLocalMatrix
// replaces only the matrix, so the position still reads (0, 0); the next setter rebuilds the
// matrix from the stored values and the (50, 60) is lost.
TEST(TransformTest, SetLocalMatrixLastsUntilTheNextSetter)
{
    TTransform t;
    t.SetLocalMatrix(Brio::MakeTranslationTransform(50, 60));
    EXPECT_EQ(t.GetAbsolutePosition(), BrioVector2(50, 60));
    EXPECT_EQ(t.GetPosition(), BrioVector2(0, 0));
    t.SetPosition(1, 2);
    EXPECT_EQ(t.GetAbsolutePosition(), BrioVector2(1, 2));

    // The reset works the other way round: the matrix becomes the identity while the stored
    // position stays at (1, 2), so the two disagree until a setter runs.
    t.ResetLocalMatrix();
    EXPECT_EQ(t.GetAbsolutePosition(), BrioVector2(0, 0));
    EXPECT_EQ(t.GetPosition(), BrioVector2(1, 2));
}

// A child takes over its parent's world matrix as soon as it's added, and later moves of the
// parent pass down through every level. Moving the parent by 5 takes the child from 10 to 15, and
// the grandchild, 1 further right, to 16.
TEST(TransformTreeTest, ChildrenFollowTheirParent)
{
    auto parent = boost::make_shared<TTransformTree>();
    parent->SetPosition(10, 10);
    auto child = boost::make_shared<TTransformTree>();
    parent->AddChild(child);
    EXPECT_EQ(child->GetAbsolutePosition(), BrioVector2(10, 10));

    auto grandchild = boost::make_shared<TTransformTree>();
    grandchild->SetPosition(1, 0);
    child->AddChild(grandchild);
    parent->Translate(5, 0);
    EXPECT_EQ(child->GetAbsolutePosition(), BrioVector2(15, 10));
    EXPECT_EQ(grandchild->GetAbsolutePosition(), BrioVector2(16, 10));

    // The updatable hears of every change of the node's world matrix.
    struct Updatable : Brio::TUpdatable {
        Brio::TClipContent* Clone() const override { return new Updatable(*this); }
        void SetTransform(const BrioTransform2D& m) override { mWorld = m; }
        BrioTransform2D mWorld;
    };
    auto updatable = boost::make_shared<Updatable>();
    child->SetContent(updatable);
    parent->Translate(0, 5);
    EXPECT_EQ(updatable->mWorld.GetTranslation(), BrioVector2(15, 15));
}

// An index outside the list gives null, and removing a tree that isn't a child changes nothing.
// Removing the first child moves the others down, so b goes from index 1 to 0. Reset drops the
// children as well as the local matrix.
TEST(TransformTreeTest, ChildListEdges)
{
    TTransformTree tree;
    auto a = boost::make_shared<TTransformTree>();
    auto b = boost::make_shared<TTransformTree>();
    tree.AddChild(a);
    tree.AddChild(b);
    EXPECT_EQ(tree.GetChild(-1), nullptr);
    EXPECT_EQ(tree.GetChild(2), nullptr);
    EXPECT_EQ(tree.GetChild(1), b);

    tree.RemoveChild(boost::make_shared<TTransformTree>());
    EXPECT_EQ(tree.GetChildCount(), 2);
    tree.RemoveChild(a);
    EXPECT_EQ(tree.GetChildCount(), 1);
    EXPECT_EQ(tree.GetChild(0), b);

    tree.SetLocalMatrix(Brio::MakeTranslationTransform(3, 3));
    tree.Reset();
    EXPECT_EQ(tree.GetChildCount(), 0);
    EXPECT_EQ(tree.GetAbsolutePosition(), BrioVector2(0, 0));
}

// A clone has its own position but points to the same renderable and the same children.
TEST(TransformTreeTest, ACloneSharesItsChildren)
{
    auto tree = boost::make_shared<TTransformTree>(MakeRecording());
    tree->SetPosition(10, 0);
    auto child = boost::make_shared<TTransformTree>();
    tree->AddChild(child);

    // Clone returns a bare pointer of a base type that the caller has to own, hence the cast and
    // the shared pointer around it.
    boost::shared_ptr<TTransformTree> copy(static_cast<TTransformTree*>(tree->Clone()));
    EXPECT_EQ(copy->GetRenderable(), tree->GetRenderable());
    EXPECT_EQ(copy->GetChild(0), child);
    EXPECT_EQ(copy->GetPosition(), BrioVector2(10, 0));

    // Moving the copy re-parents the shared child to the copy's world matrix.
    copy->SetPosition(100, 0);
    // A shared child follows whichever tree passed its matrix down last. It now sits at x = 100
    // although the original tree is still at 10.
    EXPECT_EQ(child->GetAbsolutePosition(), BrioVector2(100, 0));
    EXPECT_EQ(tree->GetPosition(), BrioVector2(10, 0));
}

TEST(TransformTreeTest, DrawsItsRenderableAndChildren)
{
    auto tree = boost::make_shared<TTransformTree>();
    const auto own = MakeRecording("own");
    tree->SetRenderable(own);
    tree->SetPosition(10, 0);
    auto childTree = boost::make_shared<TTransformTree>();
    const auto inner = MakeRecording("inner");
    childTree->SetRenderable(inner);
    childTree->SetPosition(0, 5);
    tree->AddChild(childTree);

    // With a caller's matrix: m x world for the renderable; children get the same m.
    tree->Draw(NoGraphics(), Brio::MakeTranslationTransform(1, 1));
    ASSERT_EQ(own->mDraws.size(), 1u);
    EXPECT_EQ(Apply(own->mDraws[0], 0, 0), BrioVector2(11, 1));
    ASSERT_EQ(inner->mDraws.size(), 1u);
    EXPECT_EQ(Apply(inner->mDraws[0], 0, 0), BrioVector2(11, 6));

    // DrawTree uses no extra matrix, so the second recorded draws are at the plain world
    // positions.
    tree->DrawTree(NoGraphics());
    EXPECT_EQ(Apply(own->mDraws[1], 0, 0), BrioVector2(10, 0));
    EXPECT_EQ(Apply(inner->mDraws[1], 0, 0), BrioVector2(10, 5));
}

} // namespace
} // namespace BrioTest
