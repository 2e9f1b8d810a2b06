#pragma once

// The clip tree. A clip is a transform with a name, ordered children (drawn first to last), at
// most one content, an optional transform modifier and render modifier, a weak link to a
// fader, a colour it multiplies into everything below it, group bits and a visible flag.
//
// Colour and world matrix flow down: a clip pushes its effective colour (own x inherited) and
// its world matrix to its content and children whenever either changes. Names of the children
// of one clip are unique when not empty: every operation that adds a named child refuses a
// name already present. Lookups return empty pointers, never throw.

#include "framework/graphics/Color.h"
#include "framework/scene/Transform.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Brio {

class ClipBase;
class Scene;
class TFader;
class TRenderModifer;
class TTransModifer;

using ClipPtr = boost::shared_ptr<ClipBase>;

// The levels a clip tree may have below its top clip (a scene's "_root" or "_library"): scene
// files, imports, merges and saves all keep to it. Real scenes have tens of levels; a save of
// a tree this deep still reads back.
constexpr int kMaxClipTreeDepth = 128;

// The number of clips of a tree (its top included) and its levels below the top; a clip reached
// twice counts twice. The walk stops once the depth passes depthLimit or the count passes
// clipLimit: the figure passed is then one more than its limit.
struct ClipTreeShape {
    std::size_t clips = 0;
    int depth = 0;
};
ClipTreeShape MeasureClipTree(const ClipBase& top, int depthLimit = kMaxClipTreeDepth,
                              std::size_t clipLimit = std::numeric_limits<std::size_t>::max());

// The interface every holder of a clip uses; Clip is its only implementation.
class ClipBase : public TTransform {
public:
    virtual void Render(Graphics& g, const BrioTransform2D& m) = 0;
    virtual void Render(Graphics& g, float x, float y) = 0;
    virtual void Render(Graphics& g) = 0;
    // Advances content, children and transform modifier; hidden clips keep animating.
    virtual void UpdateClip(float dt) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void Show(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // Walks count parts child by child by exact name; the path does not name this clip.
    virtual ClipPtr FindChild(const std::string_view* parts, int count) const = 0;
    // A dotted path relative to this clip; empty path: nothing.
    virtual ClipPtr FindChild(std::string_view path) const = 0;
    virtual boost::shared_ptr<TRenderable> GetRenderable() const = 0;
    virtual boost::shared_ptr<TClipContent> GetContent() const = 0;
    virtual const std::string& GetName() const = 0;
    // This clip; a new detached transform once nothing owns the clip any more.
    virtual boost::shared_ptr<TTransform> GetTransformPtr() = 0;
    virtual BrioVector2 GetPosition() const = 0;
    virtual BrioVector2 GetAbsolutePosition() const = 0;
    virtual boost::shared_ptr<Scene> GetScene() const = 0;
    virtual int GetChildCount() const = 0;
    virtual ClipPtr GetChild(int index) const = 0;
    virtual boost::shared_ptr<TTransModifer> GetTransModifier() const = 0;
    // The parent's full name + "." + name; the name alone without a parent.
    virtual std::string GetFullName() const = 0;
    virtual void SetGroup(int group) = 0;
    virtual int GetGroup() const = 0;
    virtual void BringChildToFront(const ClipPtr& child) = 0;
    // Moves x right behind y (to the end when y is not a child).
    virtual void MoveChildAfter(const ClipPtr& x, const ClipPtr& y) = 0;
    virtual void SendChildToBack(const ClipPtr& child) = 0;
    // Hands the content the world matrix; the colour reaches it at the next colour change.
    virtual void SetContent(boost::shared_ptr<TClipContent> content) = 0;
    // Refused, silently, when the new parent is this clip or lies below it.
    virtual void SetParent(const ClipPtr& parent) = 0;
    virtual ClipPtr GetParent() const = 0;
    virtual void SetRenderModifier(boost::shared_ptr<TRenderModifer> modifier) = 0;
    virtual void SetTransModifier(boost::shared_ptr<TTransModifer> modifier) = 0;
    virtual void SetDrawCenter(bool drawCenter, std::uint32_t color) = 0;
    virtual void SetFader(boost::weak_ptr<TFader> fader) = 0;
    // Bakes the modifier into the local matrix as the draw applies it (modifier, then local), so
    // the clip keeps the place and turn it was last drawn with.
    virtual void ApplyTransModifier() = 0;
    // A new child holding the content; empty on a name clash.
    virtual ClipPtr CreateChild(boost::shared_ptr<TClipContent> content, const std::string& name) = 0;
    // Appends a deep copy; empty for an empty template or a name clash.
    virtual ClipPtr AddCopy(const ClipPtr& clipTemplate) = 0;
    virtual ClipPtr AddCopyAfter(const ClipPtr& x, const ClipPtr& clipTemplate) = 0;
    virtual ClipPtr CreateChildAfter(const ClipPtr& x, boost::shared_ptr<TClipContent> content,
                                     const std::string& name) = 0;
    // Puts a renamed copy of the template in the place of the named child.
    virtual ClipPtr ReplaceChild(const ClipPtr& clipTemplate, const std::string& name,
                                 bool keepTransform) = 0;
    // Puts a new clip holding the content in the place of the named child.
    virtual ClipPtr ReplaceChildWithContent(boost::shared_ptr<TClipContent> content,
                                            const std::string& name, bool keepTransform) = 0;
    // The first child whose renderable is that object.
    virtual bool RemoveChild(const boost::shared_ptr<TRenderable>& renderable) = 0;
    // False for an empty name.
    virtual bool RemoveChild(const std::string& name) = 0;
    virtual bool RemoveChild(const ClipPtr& child) = 0;
    // Detaches and drops every child, then the content.
    virtual void RemoveAllChildren() = 0;
    // Moves the clip from its parent to the end of this list; it keeps its local transform.
    // Refused on a name clash, and for this clip or one of its ancestors.
    virtual bool AdoptChild(const ClipPtr& clip) = 0;
    // The same, into the place of x; refused when x is not a child.
    virtual bool AdoptChildBefore(const ClipPtr& x, const ClipPtr& clip) = 0;
    virtual void Translate(const BrioVector2& delta) = 0;
    virtual void SetPosition(float x, float y) = 0;
    virtual void SetAbsolutePosition(float x, float y) = 0;
    // No clash check.
    virtual void SetName(const std::string& name) = 0;
    // Packed 0xAARRGGBB.
    virtual void SetColor(std::uint32_t color) = 0;
    virtual void SetColor(const Color& color) = 0;
    virtual void SetDrawAbsolute(bool drawAbsolute) = 0;
    virtual bool IsDrawAbsolute() const = 0;
    // A deep copy: detached, with copies of the content, the modifiers and every child.
    virtual ClipPtr Clone() = 0;
    virtual void SetParentMatrix(const BrioTransform2D& matrix) = 0;
    // Whether the clip is this one or one of its ancestors.
    virtual bool IsDescendantOf(const ClipBase* clip) const = 0;

    // Index of the first child with exactly this name, or -1.
    virtual int FindChildIndex(std::string_view name) const = 0;
    // Told by a child whose name changed (SetName does it).
    virtual void OnChildRenamed() = 0;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    using TTransform::Clone;
    using TTransform::SetPosition;
    using TTransform::Translate;
};

class Clip : public ClipBase {
    // Lets Clone make its copy in one allocation with the copy's count; no one else can name it.
    struct CopyKey {};

public:
    using ClipBase::SetPosition;
    using ClipBase::Translate;

    // Visible, named, owned by the scene (weakly), with its self link set.
    static boost::shared_ptr<Clip> Create(const std::string& name, const boost::weak_ptr<Scene>& scene);
    static boost::shared_ptr<Clip> Create(const std::string& name);

    // The state of a clip before an archive fills it: hidden, no name, no links.
    Clip() = default;
    // Clone's copy, before Clone unshares it.
    Clip(CopyKey, const Clip& other) : Clip(other) {}
    ~Clip() override;

    TClipContent* Clone() const override { return nullptr; }
    void SetParentColor(const Color& color) override;
    void OnTransformChanged() override;

    void Render(Graphics& g, const BrioTransform2D& m) override;
    void Render(Graphics& g, float x, float y) override;
    void Render(Graphics& g) override;
    void UpdateClip(float dt) override;
    void SetVisible(bool visible) override { mVisible = visible; }
    void Show(bool visible) override { mVisible = visible; }
    bool IsVisible() const override { return mVisible; }
    ClipPtr FindChild(const std::string_view* parts, int count) const override;
    ClipPtr FindChild(std::string_view path) const override;
    boost::shared_ptr<TRenderable> GetRenderable() const override;
    boost::shared_ptr<TClipContent> GetContent() const override { return mContent; }
    const std::string& GetName() const override { return mName; }
    boost::shared_ptr<TTransform> GetTransformPtr() override;
    BrioVector2 GetPosition() const override { return TTransform::GetPosition(); }
    BrioVector2 GetAbsolutePosition() const override { return TTransform::GetAbsolutePosition(); }
    boost::shared_ptr<Scene> GetScene() const override { return mScene.lock(); }
    int GetChildCount() const override { return static_cast<int>(mChildren.size()); }
    ClipPtr GetChild(int index) const override;
    boost::shared_ptr<TTransModifer> GetTransModifier() const override { return mTransModifier; }
    std::string GetFullName() const override;
    void SetGroup(int group) override { mGroup = group; }
    int GetGroup() const override { return mGroup; }
    void BringChildToFront(const ClipPtr& child) override;
    void MoveChildAfter(const ClipPtr& x, const ClipPtr& y) override;
    void SendChildToBack(const ClipPtr& child) override;
    void SetContent(boost::shared_ptr<TClipContent> content) override;
    void SetParent(const ClipPtr& parent) override;
    ClipPtr GetParent() const override { return mParent.lock(); }
    void SetRenderModifier(boost::shared_ptr<TRenderModifer> modifier) override;
    void SetTransModifier(boost::shared_ptr<TTransModifer> modifier) override;
    void SetDrawCenter(bool drawCenter, std::uint32_t color) override;
    void SetFader(boost::weak_ptr<TFader> fader) override;
    void ApplyTransModifier() override;
    ClipPtr CreateChild(boost::shared_ptr<TClipContent> content, const std::string& name) override;
    ClipPtr AddCopy(const ClipPtr& clipTemplate) override;
    ClipPtr AddCopyAfter(const ClipPtr& x, const ClipPtr& clipTemplate) override;
    ClipPtr CreateChildAfter(const ClipPtr& x, boost::shared_ptr<TClipContent> content,
                             const std::string& name) override;
    ClipPtr ReplaceChild(const ClipPtr& clipTemplate, const std::string& name,
                         bool keepTransform) override;
    ClipPtr ReplaceChildWithContent(boost::shared_ptr<TClipContent> content, const std::string& name,
                                    bool keepTransform) override;
    bool RemoveChild(const boost::shared_ptr<TRenderable>& renderable) override;
    bool RemoveChild(const std::string& name) override;
    bool RemoveChild(const ClipPtr& child) override;
    void RemoveAllChildren() override;
    bool AdoptChild(const ClipPtr& clip) override;
    bool AdoptChildBefore(const ClipPtr& x, const ClipPtr& clip) override;
    void Translate(const BrioVector2& delta) override { TTransform::Translate(delta); }
    void SetPosition(float x, float y) override { TTransform::SetPosition(x, y); }
    void SetAbsolutePosition(float x, float y) override { mTTransformSetTranslationAbsolute(x, y); }
    void SetName(const std::string& name) override;
    void SetColor(std::uint32_t color) override;
    void SetColor(const Color& color) override;
    void SetDrawAbsolute(bool drawAbsolute) override { mDrawAbsolute = drawAbsolute; }
    bool IsDrawAbsolute() const override { return mDrawAbsolute; }
    ClipPtr Clone() override;
    // Pushes nothing down when the matrix is the one the clip has: its subtree has it already.
    void SetParentMatrix(const BrioTransform2D& matrix) override;
    bool IsDescendantOf(const ClipBase* clip) const override;
    int FindChildIndex(std::string_view name) const override;
    void OnChildRenamed() override { mNameIndex.Forget(); }

    bool GetDrawCenter() const { return mDrawCenter; }
    std::uint32_t GetDrawCenterColor() const { return mDrawCenterColor; }
    const Color& GetColor() const { return mColor; }
    const Color& GetParentColor() const { return mParentColor; }
    boost::shared_ptr<TRenderModifer> GetRenderModifier() const { return mRenderModifier; }
    boost::weak_ptr<TFader> GetFader() const { return mFader; }

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    // For each name among the children, the index of the first child of that name. Only long
    // lists have one: it is made by the first lookup and kept by appends, insertions and
    // removals; other changes of the order or of a child's name drop it. A copy of a clip
    // starts without one. Open addressing over (hash, index) pairs: the names stay in the
    // children, and a lookup compares the child's name.
    class NameIndex {
    public:
        NameIndex() = default;
        NameIndex(const NameIndex&) {}
        NameIndex& operator=(const NameIndex&)
        {
            Forget();
            return *this;
        }

        // The list length from which lookups go through an index.
        static constexpr std::size_t kMinChildren = 16;

        // -1 when no child has the name; the children are read when there is no index yet.
        int Find(const std::vector<ClipPtr>& children, std::string_view name);
        // The child at the end of the list was added.
        void Appended(const std::vector<ClipPtr>& children);
        // A child was put into the list at the index.
        void Inserted(const std::vector<ClipPtr>& children, std::size_t index);
        // The child of that name was taken out of the list at the index.
        void Removed(const std::vector<ClipPtr>& children, std::size_t index, const std::string& name);
        void Forget()
        {
            mSlots.clear();
            mSlots.shrink_to_fit();
            mCount = 0;
        }

    private:
        struct Slot {
            std::uint32_t hash = 0;
            std::int32_t index = -1;  // -1: empty
        };
        static std::uint32_t Hash(std::string_view name);
        // The slot holding the name, or the empty slot where it would go.
        std::size_t Probe(const std::vector<ClipPtr>& children, std::string_view name, std::uint32_t hash) const;
        // Adds the child at the index unless an earlier child has its name.
        void Add(const std::vector<ClipPtr>& children, std::size_t index);
        void Erase(std::size_t slot);
        void Rebuild(const std::vector<ClipPtr>& children);

        std::vector<Slot> mSlots;
        std::size_t mCount = 0;
    };

    Clip(const Clip&) = default;

    // Gives the child this clip as parent and this clip's world matrix.
    void Link(ClipBase& child);
    // Clears the child's parent link and erases its entry.
    void Unlink(std::size_t index);
    // Index of the entry holding the clip, or -1.
    int IndexOf(const ClipBase* clip) const;
    // Whether a named child of this name exists (unnamed clips never clash).
    bool NameTaken(const std::string& name) const;
    // Puts the clip into the list at the index (at the end for -1) and keeps the name index.
    void InsertChild(int index, ClipPtr child);
    bool IsFilteredOut() const;

    std::string mName;
    boost::shared_ptr<TClipContent> mContent;
    boost::shared_ptr<TTransModifer> mTransModifier;
    boost::shared_ptr<TRenderModifer> mRenderModifier;
    boost::weak_ptr<TFader> mFader;
    Color mParentColor = Color::White;
    Color mColor = Color::White;
    boost::weak_ptr<ClipBase> mParent;
    boost::weak_ptr<Scene> mScene;
    boost::weak_ptr<Clip> mSelf;
    std::vector<ClipPtr> mChildren;
    mutable NameIndex mNameIndex;
    bool mVisible = false;
    bool mDrawCenter = false;
    std::uint32_t mDrawCenterColor = 0xFF000000u;
    int mGroup = -1;
    bool mDrawAbsolute = false;
};

} // namespace Brio

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Brio::ClipBase)
BOOST_CLASS_EXPORT_KEY2(Brio::Clip, "Clip")
