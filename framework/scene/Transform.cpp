/*
 * Keeps position, rotation and scale as a local matrix and carries the combined matrix down a tree
 * of nodes. The setters end in OnTransformChanged, where a tree node hands its world matrix to its
 * children, which do the same in turn, and then to its updatable content. Drawing can therefore
 * use each node's stored matrices without working out its ancestors again. Both the push and the
 * drawing recurse, so the graph must be free of loops; loading checks this before it accepts a
 * node.
 */
#include "framework/scene/Transform.h"
#include "framework/graphics/DrawOwners.h"
#include "framework/scene/WidgetContent.h"
#include "framework/widgets/Widget.h"

#include "framework/functioninfo/FunctionInfoTable.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TTransform)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TTransformTree)

// A callback's transform is read back without a fix-up record.
template <>
struct Brio::nsFunctionInfo::RecordsBoundObject<Brio::TTransform> : std::false_type {};

namespace Brio {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = 0.0055555557f; // 1/180 as a float
constexpr float kTwoPi = 6.2831855f;

// Callbacks bound to it are saved and loaded by name.
const nsFunctionInfo::FunctionInfoTable gTransformFunctions("TTransform", {
    {"mTTransformSetTranslationAbsolute", &TTransform::mTTransformSetTranslationAbsolute},
});

} // namespace

// --- TTransform ----------------------------------------------------------------------------

void TTransform::RebuildLocalMatrix()
{
    // Built anew from the three fields so that repeated changes do not pile up rounding errors in
    // the matrix. Neutral parts are skipped, and the order rotation, scale, translation is part of
    // the result.
    mLocalMatrix.LoadIdentity();
    if (m_rotation != 0.0f)
        mLocalMatrix = mLocalMatrix.Multiply(MakeRotationTransform(m_rotation));
    if (mScale.x != 1.0f || mScale.y != 1.0f)
        mLocalMatrix = mLocalMatrix.Multiply(MakeScaleTransform(mScale.x, mScale.y));
    if (mPosition.x != 0.0f || mPosition.y != 0.0f)
        mLocalMatrix = mLocalMatrix.Multiply(MakeTranslationTransform(mPosition.x, mPosition.y));
    OnTransformChanged();
}

void TTransform::SetPosition(float x, float y)
{
    mPosition = BrioVector2(x, y);
    RebuildLocalMatrix();
}

void TTransform::Translate(float dx, float dy)
{
    mPosition.x += dx;
    mPosition.y += dy;
    RebuildLocalMatrix();
}

void TTransform::SetRotation(float radians)
{
    m_rotation = radians;
    RebuildLocalMatrix();
}

void TTransform::SetRotationDegrees(float degrees)
{
    // kDegToRad lacks the factor pi, so both constants are needed: 90 degrees gives 90 * kPi /
    // 180, about 1.5708.
    SetRotation(degrees * kPi * kDegToRad);
}

void TTransform::Rotate(float radians)
{
    // fmod keeps the sign of its first argument, hence the correction: 0.2 turned by -0.5 gives
    // -0.3, stored as about 5.983. SetRotation, in contrast, stores its angle unwrapped.
    float r = std::fmod(m_rotation + radians, kTwoPi);
    if (r < 0.0f)
        r += kTwoPi;
    m_rotation = r;
    RebuildLocalMatrix();
}

void TTransform::RotateDegrees(float degrees)
{
    Rotate(degrees * kPi * kDegToRad);
}

float TTransform::GetRotationDegrees() const
{
    return m_rotation * 180.0f / kPi;
}

void TTransform::SetScale(float sx, float sy)
{
    mScale = BrioVector2(sx, sy);
    RebuildLocalMatrix();
}

void TTransform::ScaleBy(const BrioVector2& factors)
{
    SetScale(mScale.x * factors.x, mScale.y * factors.y);
}

void TTransform::AddScale(const BrioVector2& delta)
{
    SetScale(mScale.x + delta.x, mScale.y + delta.y);
}

void TTransform::SetParentMatrix(const BrioTransform2D& matrix)
{
    mParentMatrix = matrix;
    OnTransformChanged();
}

void TTransform::SetLocalMatrix(const BrioTransform2D& matrix)
{
    // Position, rotation and scale keep their old values, so the next setter that rebuilds from
    // them replaces this matrix.
    mLocalMatrix = matrix;
    OnTransformChanged();
}

void TTransform::mTTransformSetTranslationAbsolute(float x, float y)
{
    // Only the parent's translation is taken off: under a parent at (100, 50), a target of (130,
    // 70) becomes the local position (30, 20). A rotation or scale in the parent matrix is not
    // undone.
    SetPosition(x - mParentMatrix.m20, y - mParentMatrix.m21);
}

template <class Archive>
void TTransform::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TRenderable>(*this);
    ar & mScale;
    ar & m_rotation;
    ar & mPosition;
    // Both matrices are stored beside the fields, so a matrix given to SetLocalMatrix survives a
    // save. Reading fills them directly, without a push to the children, which bring their own
    // saved parent matrix.
    ar & mParentMatrix;
    ar & mLocalMatrix;
}

template void TTransform::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TTransform::serialize(BoundedIArchive&, const unsigned int);

// --- TTransformTree ------------------------------------------------------------------------

TTransformTree::TTransformTree(boost::shared_ptr<TRenderable> renderable)
    : mRenderable(std::move(renderable))
{
}

void TTransformTree::AddChild(const boost::shared_ptr<TTransformTree>& child)
{
    // A null child is stored too, which is why the loops over mChildren test each entry. The child
    // must not hold this node, directly or further down, or the push that follows would not end.
    mChildren.push_back(child);
    if (child)
        child->SetParentMatrix(GetWorldMatrix());
}

void TTransformTree::RemoveChild(const boost::shared_ptr<TTransformTree>& child)
{
    // Takes out the first match only. The removed child keeps the last parent matrix it was given.
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
        if (*it == child) {
            mChildren.erase(it);
            return;
        }
    }
}

boost::shared_ptr<TTransformTree> TTransformTree::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return {};
    return mChildren[static_cast<std::size_t>(index)];
}

void TTransformTree::Reset()
{
    // The renderable and the updatable stay attached; only the local matrix and the children go.
    ResetLocalMatrix();
    mChildren.clear();
}

void TTransformTree::OnTransformChanged()
{
    const BrioTransform2D world = GetWorldMatrix();
    // Going by index, with a copied pointer, stays valid if a call changes the list: the size is
    // read again each time and the copy keeps the child alive.
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (const boost::shared_ptr<TTransformTree> child = mChildren[i])
            child->SetParentMatrix(world);
    }
    if (mUpdatable)
        mUpdatable->SetTransform(world);
}

namespace {

// A node that carries a widget draws as that widget: its picture is where the widget is seen.
const WidgetContainer* DrawnWidget(const boost::shared_ptr<TUpdatable>& content)
{
    if (!content || !DrawOwners::Active())
        return nullptr;
    // Content of another type gives null here and is drawn without an owner.
    const auto* follower = dynamic_cast<const TWidgetUpdatable*>(content.get());
    return follower && follower->GetWidget() ? static_cast<const WidgetContainer*>(follower->GetWidget().get()) : nullptr;
}

void DrawRenderable(TRenderable& renderable, const boost::shared_ptr<TUpdatable>& content, Graphics& g,
                    const BrioTransform2D& matrix)
{
    if (const WidgetContainer* widget = DrawnWidget(content)) {
        // Named so that it lives until the draw call has returned.
        const DrawOwnerScope owner(widget, DrawOwners::Kind::Widget);
        renderable.Draw(g, matrix);
    } else {
        renderable.Draw(g, matrix);
    }
}

} // namespace

void TTransformTree::Draw(Graphics& g, const BrioTransform2D& m)
{
    if (mRenderable)
        DrawRenderable(*mRenderable, mUpdatable, g, m.Multiply(GetWorldMatrix()));
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        // m is passed on unchanged, because the child's world matrix already contains this node's;
        // multiplying that in here would apply it twice.
        if (const boost::shared_ptr<TTransformTree> child = mChildren[i])
            child->Draw(g, m);
    }
}

void TTransformTree::DrawTree(Graphics& g)
{
    // A renderable may itself be a tree; this world matrix then becomes the m in front of all its
    // nodes.
    if (mRenderable)
        DrawRenderable(*mRenderable, mUpdatable, g, GetWorldMatrix());
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (const boost::shared_ptr<TTransformTree> child = mChildren[i])
            child->DrawTree(g);
    }
}

namespace {

// The trees a load has placed so far, as a child or as a renderable.
struct PlacedTrees {
    std::unordered_set<const TTransformTree*> trees;
};

} // namespace

bool TTransformTree::HoldsItself() const
{
    // Walks with an explicit stack, so depth costs no call stack. If A draws B and B lists A, the
    // walk from A pops B, pushes A and returns true.
    std::vector<const TTransformTree*> pending;
    const auto pushHeld = [&pending](const TTransformTree& tree) {
        pending.push_back(dynamic_cast<const TTransformTree*>(tree.mRenderable.get()));
        for (const auto& child : tree.mChildren)
            pending.push_back(child.get());
    };
    pushHeld(*this);
    std::unordered_set<const TTransformTree*> seen;
    while (!pending.empty()) {
        const TTransformTree* next = pending.back();
        pending.pop_back();
        if (next == this)
            return true;
        // Expanding each node once ends the walk even in a loop that does not pass through this
        // node.
        if (next && seen.insert(next).second)
            pushHeld(*next);
    }
    return false;
}

template <class Archive>
void TTransformTree::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TTransform>(*this);
    if constexpr (Archive::is_loading::value) {
        // Drawing and the matrix push recurse through children and renderables: a tree has one
        // place (a child list, once, or a renderable) and never holds itself. What a refused or
        // failed load read is dropped, as it may close a loop.
        try {
            // One set serves both kinds of place, so a tree used as a renderable and again as a
            // child is refused as well.
            auto& placed = ar.template ReaderState<PlacedTrees>().trees;
            ar & mRenderable;
            if (const auto* tree = dynamic_cast<const TTransformTree*>(mRenderable.get())) {
                if (!placed.insert(tree).second)
                    ar.Refuse("a transform tree drawn from two places");
            }
            ar & mUpdatable;
            ar & mChildren;
            for (const auto& child : mChildren) {
                if (child && !placed.insert(child.get()).second)
                    ar.Refuse("a transform tree listed as a child twice");
            }
            // The placement check alone lets a loop through: if A lists B and B lists A, each has
            // been placed only once.
            if (HoldsItself())
                ar.Refuse("a transform tree that holds itself");
        } catch (...) {
            mChildren.clear();
            mRenderable.reset();
            mUpdatable.reset();
            throw;
        }
    } else {
        // The order must match the reads in the loading branch: renderable, updatable, children.
        ar & mRenderable;
        ar & mUpdatable;
        ar & mChildren;
    }
}

// An archive used for loading must offer ReaderState and Refuse, which the loading branch calls.
template void TTransformTree::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TTransformTree::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
