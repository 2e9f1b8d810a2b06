#pragma once

// A node position (translation, rotation in radians, scale) with its local and parent
// matrices, and a transform tree that carries a renderable, an updatable and child trees.
//
// Matrices take row vectors: a point is rotated, then scaled, then translated by the local
// matrix, and a node's world matrix is local x parent. Every setter rebuilds the local matrix
// and calls OnTransformChanged; parents push their world matrix down to their children from
// there, so the world matrices below a node follow it at once.

#include "framework/graphics/BrioMath.h"
#include "framework/scene/ClipContent.h"

#include <vector>

#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class TTransform : public TRenderable {
public:
    TTransform() = default;

    // A transform is a position, not a copyable content.
    TClipContent* Clone() const override { return nullptr; }
    virtual void OnTransformChanged() {}

    void SetPosition(float x, float y);
    void SetPosition(const BrioVector2& position) { SetPosition(position.x, position.y); }
    BrioVector2 GetPosition() const { return mPosition; }
    void Translate(float dx, float dy);
    void Translate(const BrioVector2& delta) { Translate(delta.x, delta.y); }

    // Stored as given, not wrapped.
    void SetRotation(float radians);
    void SetRotationDegrees(float degrees);
    // Adds, then wraps into [0, 2pi).
    void Rotate(float radians);
    void RotateDegrees(float degrees);
    float GetRotation() const { return m_rotation; }
    float GetRotationDegrees() const;

    void SetScale(float sx, float sy);
    void SetScale(const BrioVector2& scale) { SetScale(scale.x, scale.y); }
    void SetScale(float s) { SetScale(s, s); }
    BrioVector2 GetScale() const { return mScale; }
    // Multiplies the scale component by component.
    void ScaleBy(const BrioVector2& factors);
    void ScaleBy(float factor) { ScaleBy(BrioVector2(factor, factor)); }
    // Adds to the scale component by component.
    void AddScale(const BrioVector2& delta);
    void AddScale(float delta) { AddScale(BrioVector2(delta, delta)); }

    BrioTransform2D GetLocalMatrix() const { return mLocalMatrix; }
    BrioTransform2D GetParentMatrix() const { return mParentMatrix; }
    // local x parent.
    BrioTransform2D GetWorldMatrix() const { return mLocalMatrix.Multiply(mParentMatrix); }
    // The world matrix's translation.
    BrioVector2 GetAbsolutePosition() const { return GetWorldMatrix().GetTranslation(); }
    // The parent's cached rotation plus the own one, not wrapped.
    float GetAbsoluteRotation() const { return mParentMatrix.mRotRad + m_rotation; }

    void SetParentMatrix(const BrioTransform2D& matrix);
    // Replaces the local matrix as it is; the next setter rebuilds it from the stored values.
    void SetLocalMatrix(const BrioTransform2D& matrix);
    // Identity, without a rebuild or a notification.
    void ResetLocalMatrix() { mLocalMatrix.LoadIdentity(); }

    // Places the node so that its absolute position is (x, y) as far as the parent's
    // translation goes; the parent's rotation and scale are not taken into account.
    void mTTransformSetTranslationAbsolute(float x, float y);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    // Rebuilds the local matrix from rotation, scale and position, then notifies.
    void RebuildLocalMatrix();

    BrioTransform2D mParentMatrix;
    BrioTransform2D mLocalMatrix;
    BrioVector2 mScale{1.0f, 1.0f};
    float m_rotation = 0.0f;
    BrioVector2 mPosition;
};

class TTransformTree : public TTransform {
public:
    TTransformTree() = default;
    explicit TTransformTree(boost::shared_ptr<TRenderable> renderable);

    // Copies the transform, shares the renderable, the updatable and the child nodes.
    TClipContent* Clone() const override { return new TTransformTree(*this); }

    void SetRenderable(boost::shared_ptr<TRenderable> renderable) { mRenderable = std::move(renderable); }
    const boost::shared_ptr<TRenderable>& GetRenderable() const { return mRenderable; }
    void SetContent(boost::shared_ptr<TUpdatable> updatable) { mUpdatable = std::move(updatable); }
    const boost::shared_ptr<TUpdatable>& GetContent() const { return mUpdatable; }

    // Appends the child and gives it this node's world matrix.
    void AddChild(const boost::shared_ptr<TTransformTree>& child);
    // Removes the first entry holding the child; nothing when absent.
    void RemoveChild(const boost::shared_ptr<TTransformTree>& child);
    int GetChildCount() const { return static_cast<int>(mChildren.size()); }
    // Empty when the index is out of range.
    boost::shared_ptr<TTransformTree> GetChild(int index) const;
    void ClearChildren() { mChildren.clear(); }
    // Releases every child and resets the local matrix to identity, without notifying.
    void Reset();

    void OnTransformChanged() override;
    // The renderable with m x world, then every child with the same g and m.
    void Draw(Graphics& g, const BrioTransform2D& m) override;
    // The renderable with the world matrix, then every child's tree.
    void DrawTree(Graphics& g);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    // Whether the tree is reached again through its children and renderables.
    bool HoldsItself() const;

    boost::shared_ptr<TRenderable> mRenderable;
    boost::shared_ptr<TUpdatable> mUpdatable;
    std::vector<boost::shared_ptr<TTransformTree>> mChildren;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::TTransform, "Brio::TTransform")
BOOST_CLASS_EXPORT_KEY2(Brio::TTransformTree, "Brio::TTransformTree")
