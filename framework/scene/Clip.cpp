/*
 * Implements a tree of named scene nodes, each with an optional content and an ordered list of
 * children. Changes of transform and colour are pushed down to content and children when they are
 * made, so Render and UpdateClip only walk the tree and use what is stored. List order is drawing
 * order: later children cover earlier ones. Name lookups go through an index over the child list,
 * so code that changes the list has to update or forget that index. Loading refuses an archive
 * whose links do not form a tree.
 */
#include "framework/scene/Clip.h"

#include "framework/functioninfo/StoredPtr.h"
#include "framework/graphics/DrawOwners.h"
#include "framework/graphics/Graphics.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

// Registers the class with Boost so that a Clip can be saved and loaded through a base pointer. It
// has to come after the archive headers, whose types it binds to.
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::Clip)

namespace Brio {

namespace {

// 1/255 as the float a fader's alpha is compared with.
constexpr float kByteToUnit = 0.003921569f;

// Takes ownership of a heap copy.
template <class T>
boost::shared_ptr<T> Owned(T* copy)
{
    return boost::shared_ptr<T>(copy);
}

// True when the clip is reached again from what it owns: its children and a content that is
// itself a clip, followed through the same links.
bool OwnsItself(const ClipBase& clip)
{
    // An explicit stack replaces recursion, so a very deep chain read from a file cannot exhaust
    // the call stack.
    std::vector<const ClipBase*> pending;
    const auto pushOwned = [&pending](const ClipBase& owner) {
        for (int i = 0; i < owner.GetChildCount(); ++i)
            pending.push_back(owner.GetChild(i).get());
        pending.push_back(dynamic_cast<const ClipBase*>(owner.GetContent().get()));
    };
    pushOwned(clip);
    std::unordered_set<const ClipBase*> seen;
    while (!pending.empty()) {
        const ClipBase* next = pending.back();
        pending.pop_back();
        if (next == &clip)
            return true;
        // Null entries are dropped here. A clip seen before is not expanded again, which ends the
        // walk even in a loop that does not pass through the starting clip.
        if (next != nullptr && seen.insert(next).second)
            pushOwned(*next);
    }
    return false;
}

// The clips a load has placed so far: as a child or as a content, each clip has one place.
struct PlacedClips {
    // Kept as reader state of the archive, so the clips of one load check against the same set.
    std::unordered_set<const ClipBase*> clips;
};

} // namespace

// Walks children only, not clips used as contents, with the top at depth 0. It stops once a limit
// is passed, so the result is then a lower bound that still exceeds the limit. With a clip limit
// of 3 and a top with five leaf children, the fourth clip visited ends the walk with a count of 4.
ClipTreeShape MeasureClipTree(const ClipBase& top, int depthLimit, std::size_t clipLimit)
{
    ClipTreeShape shape;
    std::vector<std::pair<const ClipBase*, int>> pending{{&top, 0}};
    while (!pending.empty()) {
        const auto [clip, depth] = pending.back();
        pending.pop_back();
        shape.depth = std::max(shape.depth, depth);
        if (++shape.clips > clipLimit || depth > depthLimit)
            break;
        for (int i = 0; i < clip->GetChildCount(); ++i) {
            if (const ClipPtr child = clip->GetChild(i))
                pending.emplace_back(child.get(), depth + 1);
        }
    }
    return shape;
}

// --- Creation and destruction --------------------------------------------------------------

boost::shared_ptr<Clip> Clip::Create(const std::string& name, const boost::weak_ptr<Scene>& scene)
{
    // The clip keeps a weak pointer to itself because Link hands that pointer to children as their
    // parent. Without it they would get an empty parent.
    auto clip = boost::make_shared<Clip>();
    clip->mName = name;
    clip->mScene = scene;
    clip->mVisible = true;
    clip->mSelf = clip;
    return clip;
}

boost::shared_ptr<Clip> Clip::Create(const std::string& name)
{
    return Create(name, boost::weak_ptr<Scene>());
}

Clip::~Clip()
{
    // As RemoveAllChildren, but a child held by nothing else goes with this clip: its parent
    // link, whose clip can no longer be reached, goes with it.
    std::vector<ClipPtr> children;
    children.swap(mChildren);
    for (const ClipPtr& child : children) {
        // The local list holds one reference, so a count above 1 means another owner keeps the
        // child alive and its parent link must be cleared.
        if (child && child.use_count() > 1)
            child->SetParent(ClipPtr());
    }
    mContent.reset();
}

ClipPtr Clip::Clone()
{
    // The copy starts with this clip's members, then gets its own self pointer, no parent, and
    // clones of everything it would otherwise share. It stays outside the tree until a caller
    // links and inserts it.
    const boost::shared_ptr<Clip> copy = boost::make_shared<Clip>(CopyKey(), *this);
    copy->mSelf = copy;
    copy->mParent.reset();
    // Taken out first: should a copy below fail, the copy's destructor must not unlink the
    // children it shares with this clip.
    std::vector<ClipPtr> children;
    children.swap(copy->mChildren);
    copy->mContent.reset();

    copy->mTransModifier = mTransModifier ? Owned(mTransModifier->Clone())
                                          : boost::shared_ptr<TTransModifer>();
    copy->mRenderModifier = mRenderModifier ? Owned(mRenderModifier->Clone())
                                            : boost::shared_ptr<TRenderModifer>();
    // Going through SetContent hands the cloned content the copy's world matrix at once.
    copy->SetContent(mContent ? Owned(mContent->Clone())
                              : boost::shared_ptr<TClipContent>());
    copy->mChildren.reserve(children.size());
    for (const ClipPtr& child : children) {
        // Each child clones its own subtree. A null child stays null in the copy, so child
        // positions match those of the original.
        ClipPtr childCopy = child ? child->Clone() : ClipPtr();
        if (childCopy)
            childCopy->SetParent(copy);
        copy->mChildren.push_back(std::move(childCopy));
    }
    return copy;
}

// --- Tree links ----------------------------------------------------------------------------

std::uint32_t Clip::NameIndex::Hash(std::string_view name)
{
    // The hash is cut to 32 bits and kept in the slot, so that most mismatches are settled without
    // comparing names and Erase can find a slot's home without the child.
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(name));
}

std::size_t Clip::NameIndex::Probe(const std::vector<ClipPtr>& children, std::string_view name,
                                   std::uint32_t hash) const
{
    // Returns the slot that holds the name, or the empty slot where it would go. The table must
    // not be empty, its size must be a power of two for the mask to work, and at least one slot
    // must be free or the loop would not end. With 32 slots, hash 65 starts at slot 1, and slot 31
    // is followed by slot 0.
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = mSlots[i];
        if (slot.index < 0)
            return i;
        if (slot.hash == hash && static_cast<std::size_t>(slot.index) < children.size()) {
            const ClipPtr& child = children[static_cast<std::size_t>(slot.index)];
            if (child && child->GetName() == name)
                return i;
        }
    }
}

// The child must be in the list at that index already, as Probe compares names through the list.
// Null children are not indexed.
void Clip::NameIndex::Add(const std::vector<ClipPtr>& children, std::size_t index)
{
    const ClipPtr& child = children[index];
    if (!child)
        return;
    const std::string& name = child->GetName();
    const std::uint32_t hash = Hash(name);
    Slot& slot = mSlots[Probe(children, name, hash)];
    if (slot.index >= 0) {
        // The first child of a name stays the one found.
        if (static_cast<std::size_t>(slot.index) > index)
            slot.index = static_cast<std::int32_t>(index);
        return;
    }
    slot.hash = hash;
    slot.index = static_cast<std::int32_t>(index);
    // At most half full: a miss ends at an empty slot soon.
    if (++mCount * 2 > mSlots.size())
        Rebuild(children);
}

void Clip::NameIndex::Erase(std::size_t slot)
{
    // Backward shift: each later slot of the run that may move into the hole does.
    const std::size_t mask = mSlots.size() - 1;
    // Probing stops at the first empty slot, so a hole left inside a run would hide the entries
    // behind it. With homes 5, 5 and 6 in slots 5, 6 and 7, erasing slot 5 moves the second entry
    // to 5 and the third to 6, and slot 7 becomes empty.
    std::size_t hole = slot;
    mSlots[hole] = Slot();
    for (std::size_t i = (hole + 1) & mask; mSlots[i].index >= 0; i = (i + 1) & mask) {
        const std::size_t home = mSlots[i].hash & mask;
        // The slot stays where it is when its home lies cyclically in (hole, i].
        const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (stays)
            continue;
        mSlots[hole] = mSlots[i];
        mSlots[i] = Slot();
        hole = i;
    }
    --mCount;
}

void Clip::NameIndex::Rebuild(const std::vector<ClipPtr>& children)
{
    // The size doubles from 32 until it is at least twice the child count: 20 children need 40
    // slots and get 64. At that size the Add calls below cannot pass half full, so Add does not
    // call back into Rebuild.
    std::size_t size = 32;
    while (size < children.size() * 2)
        size *= 2;
    mSlots.assign(size, Slot());
    mCount = 0;
    for (std::size_t i = 0; i < children.size(); ++i)
        Add(children, i);
}

int Clip::NameIndex::Find(const std::vector<ClipPtr>& children, std::string_view name)
{
    // Short lists are scanned directly. Longer ones get their table at the first lookup, so a list
    // that is only filled never pays for one.
    if (children.size() < kMinChildren) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] && children[i]->GetName() == name)
                return static_cast<int>(i);
        }
        return -1;
    }
    if (mSlots.empty())
        Rebuild(children);
    // A name that is not found ends at an empty slot, whose negative index is the result.
    return mSlots[Probe(children, name, Hash(name))].index;
}

void Clip::NameIndex::Appended(const std::vector<ClipPtr>& children)
{
    // Called after the child is in the list. An empty table means no index is built, and the next
    // Find that needs one reads the whole list anyway.
    if (!mSlots.empty())
        Add(children, children.size() - 1);
}

void Clip::NameIndex::Inserted(const std::vector<ClipPtr>& children, std::size_t index)
{
    if (mSlots.empty())
        return;
    // Stored positions shift before the new child is added, so that Probe compares the right
    // names. After an insert at 2, an entry for 2 becomes 3; if the new child has the same name,
    // Add then lowers it to 2 again.
    for (Slot& slot : mSlots) {
        if (slot.index >= 0 && static_cast<std::size_t>(slot.index) >= index)
            ++slot.index;
    }
    Add(children, index);
}

// Expects the list with the child already erased, while the slots still hold the old positions.
// The name is passed in because the list no longer has it.
void Clip::NameIndex::Removed(const std::vector<ClipPtr>& children, std::size_t index, const std::string& name)
{
    if (mSlots.empty())
        return;
    // The removed child's slot, when it was the first of its name.
    const std::uint32_t hash = Hash(name);
    const std::size_t mask = mSlots.size() - 1;
    bool wasFirst = false;
    // Matches by hash and old position instead of using Probe, which would look up names at
    // positions that have moved. A removed child that was a later duplicate has no slot, and the
    // loop ends without a match.
    for (std::size_t i = hash & mask; mSlots[i].index >= 0; i = (i + 1) & mask) {
        if (mSlots[i].hash == hash && static_cast<std::size_t>(mSlots[i].index) == index) {
            Erase(i);
            wasFirst = true;
            break;
        }
    }
    for (Slot& slot : mSlots) {
        if (slot.index >= 0 && static_cast<std::size_t>(slot.index) > index)
            --slot.index;
    }
    // A later child of the same name is the first one now.
    if (!wasFirst)
        return;
    // The removed child was the first of its name, so the next one can only be at its old position
    // or later.
    for (std::size_t i = index; i < children.size(); ++i) {
        if (children[i] && children[i]->GetName() == name) {
            Add(children, i);
            return;
        }
    }
}

int Clip::FindChildIndex(std::string_view name) const
{
    // A lookup may build the index although this method is const, so two threads must not look up
    // children of one clip at the same time.
    return mNameIndex.Find(mChildren, name);
}

void Clip::InsertChild(int index, ClipPtr child)
{
    // A negative index or one past the last child appends. Only the list and the index change
    // here; callers set the parent link with Link.
    if (index < 0 || static_cast<std::size_t>(index) >= mChildren.size()) {
        mChildren.push_back(std::move(child));
        mNameIndex.Appended(mChildren);
    } else {
        mChildren.insert(mChildren.begin() + index, std::move(child));
        mNameIndex.Inserted(mChildren, static_cast<std::size_t>(index));
    }
}

void Clip::SetName(const std::string& name)
{
    mName = name;
    // The parent's index is keyed by the old name, so the parent has to be told. A name that a
    // sibling already uses is not refused here.
    if (const ClipPtr parent = GetParent())
        parent->OnChildRenamed();
}

void Clip::SetParentMatrix(const BrioTransform2D& matrix)
{
    // An unchanged matrix stops here, which keeps an update from spreading through a subtree that
    // does not need it. The comparison is by bytes: 0.0 and -0.0 count as different, which costs
    // only an extra update.
    if (std::memcmp(&matrix, &mParentMatrix, sizeof matrix) == 0)
        return;
    TTransform::SetParentMatrix(matrix);
}

int Clip::IndexOf(const ClipBase* clip) const
{
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (mChildren[i].get() == clip)
            return static_cast<int>(i);
    }
    return -1;
}

bool Clip::NameTaken(const std::string& name) const
{
    // Unnamed children may repeat, so an empty name never counts as taken.
    return !name.empty() && FindChildIndex(name) >= 0;
}

void Clip::Link(ClipBase& child)
{
    // Sets the parent link and passes the matrix down, but does not put the child in the list.
    child.SetParent(mSelf.lock());
    child.SetParentMatrix(GetWorldMatrix());
}

void Clip::Unlink(std::size_t index)
{
    // This pointer keeps the child alive past the erase, because the index still needs its name
    // afterwards. A null child has no name to look for, so the index is dropped instead.
    const ClipPtr child = mChildren[index];
    if (child)
        child->SetParent(ClipPtr());
    mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(index));
    if (child)
        mNameIndex.Removed(mChildren, index, child->GetName());
    else
        mNameIndex.Forget();
}

bool Clip::IsDescendantOf(const ClipBase* clip) const
{
    if (!clip)
        return false;
    // A clip counts as its own descendant, which also makes AdoptChild refuse to put a clip into
    // itself.
    if (clip == this)
        return true;
    for (ClipPtr node = GetParent(); node; node = node->GetParent()) {
        if (node.get() == clip)
            return true;
    }
    return false;
}

void Clip::SetParent(const ClipPtr& parent)
{
    // A parent that lies below this clip would close a loop, so the call is ignored and the old
    // link stays. An empty parent is accepted and clears the link.
    if (parent && parent->IsDescendantOf(this))
        return;
    mParent = parent;
}

ClipPtr Clip::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return {};
    return mChildren[static_cast<std::size_t>(index)];
}

std::string Clip::GetFullName() const
{
    const ClipPtr parent = GetParent();
    return parent ? parent->GetFullName() + "." + mName : mName;
}

ClipPtr Clip::FindChild(const std::string_view* parts, int count) const
{
    if (count <= 0 || !parts)
        return {};
    const int index = FindChildIndex(parts[0]);
    if (index < 0)
        return {};
    // The index finds only non-null children, so the child can be used without a check. Each level
    // consumes one part of the path, and the first child of a name wins.
    const ClipPtr& child = mChildren[static_cast<std::size_t>(index)];
    return count == 1 ? child : child->FindChild(parts + 1, count - 1);
}

ClipPtr Clip::FindChild(std::string_view path) const
{
    if (path.empty())
        return {};
    // Paths of up to 16 parts are split on the stack without an allocation. A negative count sends
    // longer ones to the vector below.
    std::array<std::string_view, 16> few;
    const int count = Scene::SplitClipPath(path, few.data(), static_cast<int>(few.size()));
    if (count >= 0)
        return FindChild(few.data(), count);
    std::vector<std::string_view> parts;
    Scene::SplitClipPath(path, parts);
    return FindChild(parts.data(), static_cast<int>(parts.size()));
}

boost::shared_ptr<TRenderable> Clip::GetRenderable() const
{
    // Null when there is no content or the content is not a renderable.
    return boost::dynamic_pointer_cast<TRenderable>(mContent);
}

boost::shared_ptr<TTransform> Clip::GetTransformPtr()
{
    // The result shares ownership of the clip. Without a self pointer the caller gets a separate
    // default transform, not null, and changes to it do not reach this clip.
    if (const boost::shared_ptr<Clip> self = mSelf.lock())
        return self;
    return boost::make_shared<TTransform>();
}

// --- Order ---------------------------------------------------------------------------------

void Clip::BringChildToFront(const ClipPtr& child)
{
    const int index = IndexOf(child.get());
    if (index < 0)
        return;
    ClipPtr held = mChildren[static_cast<std::size_t>(index)];
    mChildren.erase(mChildren.begin() + index);
    mChildren.push_back(std::move(held));
    // Moving a child shifts the positions of others, so the index is dropped and built again by a
    // later lookup.
    mNameIndex.Forget();
}

void Clip::SendChildToBack(const ClipPtr& child)
{
    const int index = IndexOf(child.get());
    if (index < 0)
        return;
    ClipPtr held = mChildren[static_cast<std::size_t>(index)];
    mChildren.erase(mChildren.begin() + index);
    mChildren.insert(mChildren.begin(), std::move(held));
    mNameIndex.Forget();
}

void Clip::MoveChildAfter(const ClipPtr& x, const ClipPtr& y)
{
    const int index = IndexOf(x.get());
    if (index < 0)
        return;
    ClipPtr held = mChildren[static_cast<std::size_t>(index)];
    mChildren.erase(mChildren.begin() + index);
    // Looked up only after x is out, since the erase may have shifted y. From x, a, y the erase
    // leaves y at 1, and x goes in at 2, giving a, y, x. When y is not in the list, or is x
    // itself, x goes to the end.
    const int after = IndexOf(y.get());
    if (after < 0)
        mChildren.push_back(std::move(held));
    else
        mChildren.insert(mChildren.begin() + after + 1, std::move(held));
    mNameIndex.Forget();
}

// --- Adding, replacing, removing -----------------------------------------------------------

ClipPtr Clip::CreateChild(boost::shared_ptr<TClipContent> content, const std::string& name)
{
    return CreateChildAfter(ClipPtr(), std::move(content), name);
}

ClipPtr Clip::CreateChildAfter(const ClipPtr& x, boost::shared_ptr<TClipContent> content,
                               const std::string& name)
{
    if (NameTaken(name))
        return {};
    const boost::shared_ptr<Clip> child = Create(name, mScene);
    // Linked before it gets its content, so that SetContent passes on a world matrix that already
    // includes this clip.
    Link(*child);
    child->SetContent(std::move(content));
    const int after = IndexOf(x.get());
    // Without x in the list, -1 makes InsertChild append.
    InsertChild(after < 0 ? -1 : after + 1, child);
    return child;
}

ClipPtr Clip::AddCopy(const ClipPtr& clipTemplate)
{
    return AddCopyAfter(ClipPtr(), clipTemplate);
}

ClipPtr Clip::AddCopyAfter(const ClipPtr& x, const ClipPtr& clipTemplate)
{
    // The copy keeps the template's name, so the name must be free among the children here.
    if (!clipTemplate || NameTaken(clipTemplate->GetName()))
        return {};
    const ClipPtr copy = clipTemplate->Clone();
    Link(*copy);
    const int after = IndexOf(x.get());
    InsertChild(after < 0 ? -1 : after + 1, copy);
    return copy;
}

ClipPtr Clip::ReplaceChild(const ClipPtr& clipTemplate, const std::string& name, bool keepTransform)
{
    if (!clipTemplate || clipTemplate->GetName().empty())
        return {};
    const int index = FindChildIndex(name);
    if (index < 0)
        return {};
    const ClipPtr replacement = clipTemplate->Clone();
    // The copy has no parent yet, so this rename leaves the index of this clip alone.
    replacement->SetName(name);
    Link(*replacement);
    ClipPtr& slot = mChildren[static_cast<std::size_t>(index)];
    // Only the transform part is taken from the old child. Plain assignment tells nobody, hence
    // the OnTransformChanged call that follows, which gives the content and children their
    // matrices.
    if (keepTransform)
        static_cast<TTransform&>(*replacement) = static_cast<const TTransform&>(*slot);
    replacement->OnTransformChanged();
    slot->SetParent(ClipPtr());
    // The new clip has the same name and position as the old one, so the name index stays valid
    // without an update.
    slot = replacement;
    return replacement;
}

ClipPtr Clip::ReplaceChildWithContent(boost::shared_ptr<TClipContent> content, const std::string& name,
                                      bool keepTransform)
{
    if (name.empty())
        return {};
    const int index = FindChildIndex(name);
    if (index < 0)
        return {};
    const boost::shared_ptr<Clip> replacement = Create(name, mScene);
    Link(*replacement);
    ClipPtr& slot = mChildren[static_cast<std::size_t>(index)];
    if (keepTransform)
        static_cast<TTransform&>(*replacement) = static_cast<const TTransform&>(*slot);
    replacement->OnTransformChanged();
    // Set last, so the content receives the final matrix, including a kept transform.
    replacement->SetContent(std::move(content));
    slot->SetParent(ClipPtr());
    slot = replacement;
    return replacement;
}

bool Clip::RemoveChild(const boost::shared_ptr<TRenderable>& renderable)
{
    if (!renderable)
        return false;
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        // Looks at direct children only and removes the first one that holds this renderable as
        // its content.
        if (mChildren[i] && mChildren[i]->GetRenderable() == renderable) {
            Unlink(i);
            return true;
        }
    }
    return false;
}

bool Clip::RemoveChild(const std::string& name)
{
    // An empty name could mean several unnamed children, so it removes none.
    if (name.empty())
        return false;
    const int index = FindChildIndex(name);
    if (index < 0)
        return false;
    Unlink(static_cast<std::size_t>(index));
    return true;
}

bool Clip::RemoveChild(const ClipPtr& child)
{
    const int index = IndexOf(child.get());
    if (index < 0)
        return false;
    Unlink(static_cast<std::size_t>(index));
    return true;
}

void Clip::RemoveAllChildren()
{
    std::vector<ClipPtr> children;
    // The list is emptied before the links are cleared, so this clip no longer lists a child whose
    // parent link is already gone.
    children.swap(mChildren);
    mNameIndex.Forget();
    for (const ClipPtr& child : children) {
        if (child)
            child->SetParent(ClipPtr());
    }
    // The content goes along with the children; the name, transform and modifiers stay.
    mContent.reset();
}

bool Clip::AdoptChild(const ClipPtr& clip)
{
    // A clip cannot become its own descendant: render and update recurse without a limit.
    if (!clip || IsDescendantOf(clip.get()) || NameTaken(clip->GetName()))
        return false;
    // The old parent must let go before Link, because its removal clears the parent link and would
    // otherwise wipe out the new one. The checks come first, so a refused clip stays where it was.
    if (const ClipPtr oldParent = clip->GetParent())
        oldParent->RemoveChild(clip);
    Link(*clip);
    InsertChild(-1, clip);
    return true;
}

bool Clip::AdoptChildBefore(const ClipPtr& x, const ClipPtr& clip)
{
    // Here an empty name is looked up as well, so an unnamed clip is refused when this clip
    // already has an unnamed child. That also rules out x being the clip itself.
    if (!clip || IndexOf(x.get()) < 0 || FindChildIndex(clip->GetName()) >= 0 ||
        IsDescendantOf(clip.get()))
        return false;
    if (const ClipPtr oldParent = clip->GetParent())
        oldParent->RemoveChild(clip);
    Link(*clip);
    InsertChild(IndexOf(x.get()), clip);
    return true;
}

// --- Content, modifiers, colour --------------------------------------------------------------

void Clip::SetContent(boost::shared_ptr<TClipContent> content)
{
    // The content gets the world matrix at once; the colour reaches it with the next SetColor.
    mContent = std::move(content);
    if (mContent)
        mContent->SetTransform(GetWorldMatrix());
}

void Clip::SetRenderModifier(boost::shared_ptr<TRenderModifer> modifier)
{
    mRenderModifier = std::move(modifier);
}

void Clip::SetTransModifier(boost::shared_ptr<TTransModifer> modifier)
{
    mTransModifier = std::move(modifier);
}

void Clip::SetDrawCenter(bool drawCenter, std::uint32_t color)
{
    mDrawCenter = drawCenter;
    mDrawCenterColor = color;
}

void Clip::SetFader(boost::weak_ptr<TFader> fader)
{
    mFader = std::move(fader);
}

void Clip::ApplyTransModifier()
{
    if (mTransModifier)
        SetLocalMatrix(mTransModifier->GetTransform().Multiply(mLocalMatrix));
}

void Clip::SetColor(std::uint32_t color)
{
    SetColor(Color(color));
}

void Clip::SetColor(const Color& color)
{
    // The own colour is stored unmixed and the product with the parent's colour is only passed on.
    // Mixing it in place would darken the clip further with each change of the parent.
    mColor = color;
    const Color effective = ModulateColors(mColor, mParentColor);
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (const ClipPtr child = mChildren[i])
            child->SetParentColor(effective);
    }
    if (mContent)
        mContent->SetParentColor(effective);
}

void Clip::SetParentColor(const Color& color)
{
    mParentColor = color;
    // Setting the clip's own colour again leaves it the same but sends the new product down
    // through the whole subtree.
    SetColor(mColor);
}

void Clip::OnTransformChanged()
{
    // Children that already have this parent matrix stop the spread in SetParentMatrix.
    const BrioTransform2D world = GetWorldMatrix();
    if (mContent)
        mContent->SetTransform(world);
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (const ClipPtr child = mChildren[i])
            child->SetParentMatrix(world);
    }
}

// --- Frame work ----------------------------------------------------------------------------

bool Clip::IsFilteredOut() const
{
    const boost::shared_ptr<Scene> scene = mScene.lock();
    // A clip is skipped when its group shares no bit with the scene's mask: mask 4 and group 3
    // give 0. Without a scene nothing is filtered.
    return scene && (scene->GetGroupMask() & mGroup) == 0;
}

void Clip::Render(Graphics& g, const BrioTransform2D& m)
{
    // Returning here skips the children as well, so hiding a clip hides its whole subtree.
    if (!mVisible || IsFilteredOut())
        return;
    const DrawOwnerScope owner(this, DrawOwners::Kind::Clip);

    // A linked fader's alpha replaces the alpha passed down.
    if (const boost::shared_ptr<TFader> fader = mFader.lock()) {
        const float alpha = fader->GetAlpha();
        if (alpha != static_cast<float>(mParentColor.mAlpha) * kByteToUnit) {
            Color inherited = mParentColor;
            // The fraction is cut off, so alpha 0.5 becomes 127. The new colour is pushed down
            // before the content and children draw below, so it already counts in this draw.
            inherited.mAlpha = static_cast<int>(alpha * 255.0f);
            SetParentColor(inherited);
        }
    }

    BrioTransform2D world;
    if (mTransModifier) {
        // The modified matrix reaches content and children for this draw only.
        const BrioTransform2D saved = mLocalMatrix;
        SetLocalMatrix(mTransModifier->GetTransform().Multiply(mLocalMatrix));
        world = GetWorldMatrix();
        // Assigned directly, because SetLocalMatrix would push the unmodified matrix back down
        // before the draw. Restoring it keeps the modifier from adding up from one draw to the
        // next.
        mLocalMatrix = saved;
    } else {
        world = GetWorldMatrix();
    }
    // For the content only. Children get m itself, since their world matrices already include this
    // clip's.
    const BrioTransform2D d = world.Multiply(m);

    // Draw-absolute subtrees go to the GUI layer, drawn on top of every screen.
    Graphics& context = mDrawAbsolute ? GetGuiGraphics(g) : g;
    // The local pointer keeps the modifier alive and makes BeforeDraw and AfterDraw go to the same
    // object, even if drawing replaces the clip's modifier.
    const boost::shared_ptr<TRenderModifer> modifier = mRenderModifier;
    if (modifier)
        modifier->BeforeDraw(*this, context);
    if (const boost::shared_ptr<TClipContent> content = mContent)
        content->Draw(context, d);
    // The size is read again each round and the child is held by a copy, so the loop copes with a
    // child that changes the list while it draws.
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (const ClipPtr child = mChildren[i])
            child->Render(context, m);
    }
    if (modifier)
        modifier->AfterDraw(*this, context);
}

void Clip::Render(Graphics& g, float x, float y)
{
    Render(g, MakeTranslationTransform(x, y));
}

void Clip::Render(Graphics& g)
{
    Render(g, 0.0f, 0.0f);
}

void Clip::UpdateClip(float dt)
{
    // Visibility is not tested, so a hidden clip keeps updating, while a filtered one stops
    // together with its subtree.
    if (IsFilteredOut())
        return;
    if (const boost::shared_ptr<TClipContent> content = mContent)
        content->Update(dt);
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (const ClipPtr child = mChildren[i])
            child->UpdateClip(dt);
    }
    // The modifier steps after the content and children.
    if (const boost::shared_ptr<TTransModifer> modifier = mTransModifier)
        modifier->Update(dt);
}

// --- Archive form --------------------------------------------------------------------------

template <class Archive>
void ClipBase::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TTransform>(*this);
}

template <class Archive>
void Clip::save(Archive& ar, const unsigned int /*version*/) const
{
    // The order of the fields is the file format, and load must read them in the same order. The
    // group, the draw-absolute flag and the name index are not written.
    ar << boost::serialization::base_object<ClipBase>(*this);
    ar << mName;
    // Boost handles contents whose base lies at any offset; the check stays for debugging.
    assert(!mContent || mContent->OffsetOf(mContent.get()) == 0);
    ar << mContent;
    ar << mTransModifier;
    ar << mRenderModifier;
    ar << mFader;
    ar << mParentColor;
    ar << mColor;
    // Boost tracks objects saved through pointers, so parent, self and child links to one clip
    // come back as links to one object.
    ar << mParent;
    ar << mScene;
    ar << mSelf;
    ar << mChildren;
    ar << mVisible;
    ar << mDrawCenter;
    ar << mDrawCenterColor;
}

template <class Archive>
void Clip::load(Archive& ar, const unsigned int /*version*/)
{
    ar >> boost::serialization::base_object<ClipBase>(*this);
    ar >> mName;
    // A file can make a clip its own content or descendant: the clips would own one another
    // and never go, and every walk of the tree would run forever. The clip whose load closes
    // such a loop refuses it (the clips read before it have none), and a clip whose load fails
    // half-way drops what it read, as that may close one already.
    //
    // A clip has one place: the child list of its parent (once), or a content. A clip placed
    // twice would be reached on two paths, and a chain of them on exponentially many.
    try {
        auto& placed = ar.template ReaderState<PlacedClips>().clips;
        LoadStoredSPtr<TClipContent>(ar, mContent);
        if (const auto* clip = dynamic_cast<const ClipBase*>(mContent.get())) {
            // A failed insert means the clip is already a child or a content elsewhere.
            if (!placed.insert(clip).second)
                ar.Refuse("a clip used as a content that has a place already");
        }
        ar >> mTransModifier;
        ar >> mRenderModifier;
        ar >> mFader;
        ar >> mParentColor;
        ar >> mColor;
        ar >> mParent;
        // Parent links lead up to a top within the depth of a tree. The clip whose link closes
        // a loop of them finds it here: the links above it are read by then.
        int ancestors = 0;
        for (ClipPtr up = GetParent(); up; up = up->GetParent()) {
            if (up.get() == this)
                ar.Refuse("a clip that is its own ancestor");
            // Exactly the maximum number of ancestors is accepted. The count also ends the walk
            // when a loop further up does not pass through this clip.
            if (++ancestors > kMaxClipTreeDepth)
                ar.Refuse("a clip below more than " + std::to_string(kMaxClipTreeDepth) + " ancestors");
        }
        ar >> mScene;
        ar >> mSelf;
        ar >> mChildren;
        // The list was replaced as a whole, so old positions mean nothing.
        mNameIndex.Forget();
        if (OwnsItself(*this))
            ar.Refuse("a clip that owns itself through its contents or children");
        for (const ClipPtr& child : mChildren) {
            if (!child)
                continue;
            // The child's own link and this list must agree, because removal and path names rely
            // on both.
            if (child->GetParent().get() != this)
                ar.Refuse("a child clip whose parent is another clip");
            if (!placed.insert(child.get()).second)
                ar.Refuse("a clip listed as a child twice");
        }
    } catch (...) {
        mChildren.clear();
        mNameIndex.Forget();
        mContent.reset();
        throw;
    }
    // The tree links are checked by now, so a read that fails from here on leaves no loop behind.
    ar >> mVisible;
    ar >> mDrawCenter;
    ar >> mDrawCenterColor;
    // Not in the archive, so they are set here. With all bits set, the group passes any scene mask
    // except 0.
    mGroup = -1;
    mDrawAbsolute = false;
}

template <class Archive>
void Clip::serialize(Archive& ar, const unsigned int version)
{
    boost::serialization::split_member(ar, *this, version);
}

// The template bodies are only in this source file, so these instantiations are what other files
// link against, one for writing and one for reading.
template void ClipBase::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void ClipBase::serialize(BoundedIArchive&, const unsigned int);
template void Clip::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void Clip::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
