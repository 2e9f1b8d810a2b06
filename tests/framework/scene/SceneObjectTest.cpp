/*
 * Checks how active objects take ids from a shared table, are found by handle or name, sit in
 * scene clips, answer hit tests and are kept in containers. Creating an object takes a slot and,
 * given a scene with a free matching clip, puts its render delegate there; destroying it undoes
 * both. The table and the hovered object are global, so the literal ids expected here need a table
 * with no live objects at the start. Rendering is observed through the hovered object: after
 * OnMouseEnter, an object records itself there when it renders.
 */
#include "ObjectTestSupport.h"

#include "framework/scene/ObjectsContainer.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include <boost/make_shared.hpp>

namespace BrioTest {
namespace {

using Brio::ActiveObject;
using Brio::BaseObject;
using Brio::BaseObjectHandle;
using Brio::BrioVector2;
using ObjectPtr = boost::shared_ptr<ActiveObject>;

// A drawing context without a renderer.
Brio::Graphics& Canvas()
{
    static Brio::Graphics graphics;
    return graphics;
}

// With no scene the object takes a table slot but joins no clip. A null or empty name is replaced
// by one built from the id, and a null parent path reads back as "_root".
ObjectPtr Named(const char* name)
{
    return ActiveObject::Create(name, nullptr, {});
}

using SceneObjectTest = ObjectScreenTest;

TEST_F(SceneObjectTest, ObjectsTakeTheFirstFreeSlot)
{
    std::vector<ObjectPtr> objects;
    // 124 objects get ids 0 to 123, enough to show that the number in a generated name is padded
    // to two digits and grows to three when needed.
    for (int i = 0; i < 124; ++i)
        objects.push_back(Named(nullptr));
    EXPECT_EQ(objects[0]->GetId(), 0);
    EXPECT_EQ(objects[0]->GetName(), "BaseObject00");
    EXPECT_EQ(objects[7]->GetName(), "BaseObject07");
    EXPECT_EQ(objects[123]->GetName(), "BaseObject123");
    EXPECT_EQ(objects[5]->GetParentPath(), "_root");
    EXPECT_EQ(Brio::GetBaseObject(7), objects[7].get());

    // A freed slot goes to the next object made.
    objects[3].reset();
    // Slots 3 and 9 are now free. The lowest goes first, so "Next" gets 3 and the unnamed object
    // after it gets 9.
    objects[9].reset();
    EXPECT_EQ(Brio::GetBaseObject(3), nullptr);
    const ObjectPtr next = Named("Next");
    EXPECT_EQ(next->GetId(), 3);
    EXPECT_EQ(Named("")->GetName(), "BaseObject09");
}

TEST_F(SceneObjectTest, AFullTableLeavesTheNextObjectWithoutAnId)
{
    std::vector<ObjectPtr> objects;
    for (int i = 0; i < Brio::kObjectTableSize; ++i)
        objects.push_back(Named("Filler"));
    // Both creations fall inside the capture, because the report must name the object with a
    // generated name as well as the one named by its caller.
    testing::internal::CaptureStderr();
    const ObjectPtr extra = Named(nullptr);
    const ObjectPtr named = Named("Lantern");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(extra->GetId(), -1);
    EXPECT_EQ(extra->GetName(), "BaseObject-1");
    EXPECT_NE(report.find("'BaseObject-1'"), std::string::npos) << report;
    EXPECT_NE(report.find("'Lantern'"), std::string::npos) << report;
    // Lookup by name goes through the table, so a live object without a slot can't be found, and
    // its own handle is invalid.
    EXPECT_FALSE(BaseObject::FindByName("Lantern").IsValid());
    EXPECT_FALSE(named->GetHandle().IsValid());

    // 200 is now the only free slot, so the next object must get it. The two objects without an id
    // still live and don't take it.
    objects[200].reset();
    EXPECT_EQ(Named("Again")->GetId(), 200);
}

TEST_F(SceneObjectTest, HandlesLookUpTheTable)
{
    ObjectPtr a = Named("A");
    // A handle keeps the id and not the object, so it neither keeps the object alive nor notices
    // when another one takes over the slot.
    const BaseObjectHandle handle = a->GetHandle();
    EXPECT_TRUE(handle == a->GetId());
    EXPECT_TRUE(handle != a->GetId() + 1);
    EXPECT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.Get(), a.get());
    a.reset();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.Get(), nullptr);

    const ObjectPtr b = Named("B"); // takes the slot again: the handle sees the new object
    EXPECT_EQ(handle.Get(), b.get());
    // Ids on both sides of the table's range must give null instead of being used as an index.
    for (const int id : {-1, -300, 256, 300}) {
        EXPECT_EQ(Brio::GetBaseObject(id), nullptr) << id;
        EXPECT_FALSE(BaseObjectHandle(id).IsValid()) << id;
    }
    EXPECT_FALSE(BaseObjectHandle().IsValid());
    EXPECT_EQ(BaseObjectHandle().GetId(), -1);
}

TEST_F(SceneObjectTest, FindingByName)
{
    std::vector<ObjectPtr> objects;
    for (const char* name : {"Rose", "Tulip", "Rose", "rose"})
        objects.push_back(Named(name));
    EXPECT_EQ(BaseObject::FindByName("Rose").GetId(), 0);
    // The search starts after the given id: from 0 it skips the first Rose and finds the one in
    // slot 2. A negative start, however low, searches from slot 0.
    EXPECT_EQ(BaseObject::FindNextByName(0, "Rose").GetId(), 2);
    EXPECT_EQ(BaseObject::FindNextByName(2, "Rose").GetId(), -1);
    EXPECT_EQ(BaseObject::FindNextByName(-5, "Rose").GetId(), 0);
    EXPECT_EQ(BaseObject::FindNextByName(255, "Rose").GetId(), -1);
    // Adding one to the largest int would overflow, yet this start must simply find nothing.
    EXPECT_EQ(BaseObject::FindNextByName(std::numeric_limits<int>::max(), "Rose").GetId(), -1);
    EXPECT_EQ(BaseObject::FindNextByName(std::numeric_limits<int>::min(), "Rose").GetId(), 0);
    EXPECT_EQ(BaseObject::FindByName("rose").GetId(), 3);
    EXPECT_EQ(BaseObject::FindByName("Lily").GetId(), -1);
}

TEST_F(SceneObjectTest, ObjectsSitInTheirClips)
{
    const auto scene = SceneFromText(R"(<scene><root>
        <clip name="Room" transx="100" transy="50"><clip name="Vase" transx="10" transy="20"/><clip name="Full"/></clip>
        <clip name="Other"/>
      </root></scene>)");
    // Full gets its content before the object of that name is created, so the object finds its
    // clip already occupied.
    const auto taken = boost::make_shared<Brio::ObjectsContainer>();
    ASSERT_TRUE(scene->SetClipContent("_root.Room.Full", taken));

    auto vase = ActiveObject::Create("Vase", "_root.Room", scene);
    const auto delegate = vase->GetRenderDelegate();
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->GetObjectId(), vase->GetId());
    EXPECT_EQ(scene->GetClipContent("_root.Room.Vase"), delegate);
    EXPECT_EQ(vase->FindClip(), scene->GetClip("_root.Room.Vase"));

    // A clip that holds a content keeps it.
    const auto full = ActiveObject::Create("Full", "_root.Room", scene);
    EXPECT_EQ(scene->GetClipContent("_root.Room.Full"), taken);
    EXPECT_FALSE(full->AttachToClip());
    const auto nowhere = ActiveObject::Create("Nowhere", nullptr, scene);
    // The null parent path leads to "_root.Nowhere", which the scene doesn't have; the next object
    // has no scene to look in at all.
    EXPECT_FALSE(nowhere->AttachToClip());
    EXPECT_FALSE(Named("NoScene")->AttachToClip());

    // The clip draws the object only when its owner does not.
    vase->OnMouseEnter();
    // The object is still drawn by its owner, so the scene skips it and the hovered object stays
    // null.
    scene->Draw(Canvas());
    EXPECT_EQ(Brio::GetHoveredObject(), nullptr);
    vase->SetDrawnByOwner(false);
    scene->Draw(Canvas());
    EXPECT_EQ(Brio::GetHoveredObject(), vase.get());
    // Cleared so that the null expected below proves that the inactive object did not render, not
    // merely that nothing was recorded before.
    Brio::SetHoveredObject(nullptr);
    vase->mSetActive(false); // leaves first, and an inactive object does not render
    vase->OnMouseEnter();
    scene->Draw(Canvas());
    EXPECT_EQ(Brio::GetHoveredObject(), nullptr);
    vase->mSetActive(true);

    // Following the clip moves the object.
    vase->SetFollowClip(true);
    // Room moves to 200,100 and Vase lies 10,20 inside it, so the object lands at 210,120.
    scene->GetClip("_root.Room")->SetPosition(200, 100);
    EXPECT_EQ(vase->GetPosition(), BrioVector2(210, 120));

    // Renaming moves it to the clip of the new name.
    EXPECT_FALSE(vase->SetParentPath("_root")) << "no clip _root.Vase";
    // The parent path stays "_root" even though setting it found no clip, so the new name leads to
    // "_root.Other", where the same delegate moves in.
    EXPECT_TRUE(vase->SetName("Other"));
    EXPECT_FALSE(scene->GetClipContent("_root.Room.Vase"));
    EXPECT_EQ(scene->GetClipContent("_root.Other"), delegate);

    vase.reset();
    EXPECT_FALSE(scene->GetClipContent("_root.Other"));
    EXPECT_EQ(Brio::GetHoveredObject(), nullptr);
}

TEST_F(SceneObjectTest, AnObjectLeavesTheClipItWentIntoAlsoAfterTheClipMoved)
{
    const auto scene = SceneFromText(R"(<scene><root>
        <clip name="Room"><clip name="Lamp"/></clip><clip name="Attic"/>
      </root></scene>)");
    auto lamp = ActiveObject::Create("Lamp", "_root.Room", scene);
    // Held by pointer because the path "_root.Room.Lamp" no longer leads to this clip once Attic
    // adopts it. The object must clear the clip it entered, not look its path up again.
    const Brio::ClipPtr clip = scene->GetClip("_root.Room.Lamp");
    ASSERT_EQ(clip->GetContent(), lamp->GetRenderDelegate());
    ASSERT_TRUE(scene->GetClip("_root.Attic")->AdoptChild(clip));

    lamp.reset();
    EXPECT_FALSE(clip->GetContent()) << "no delegate is left to draw the object that takes the slot next";
}

TEST_F(SceneObjectTest, DelegatesDrawAndFollowOnlyLiveObjects)
{
    Brio::BaseObject::BaseRenderDelegate none(-1, true);
    // Id -1 belongs to no object, so drawing and moving must do nothing. The clone belongs to the
    // caller and keeps both the id and the follow flag.
    none.Draw(Canvas(), Brio::BrioTransform2D());
    none.SetTransform(Brio::BrioTransform2D());
    const std::unique_ptr<Brio::TClipContent> copy(none.Clone());
    const auto* delegate = dynamic_cast<Brio::BaseObject::BaseRenderDelegate*>(copy.get());
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->GetObjectId(), -1);
    EXPECT_TRUE(delegate->GetFollowClip());
}

// An image of given alpha values, read as its pixels.
class AlphaImage : public SizedImage {
public:
    AlphaImage(int width, int height, std::vector<std::uint8_t> alpha) : SizedImage(width, height), mAlpha(std::move(alpha)) {}
    // Serves only a read of the whole image and refuses partial ones. The alpha list must hold
    // width times height values, since its length decides how many pixels are written to out.
    bool ReadPixels(int x, int y, int width, int height, std::uint32_t* out) override
    {
        if (x != 0 || y != 0 || width != mWidth || height != mHeight)
            return false;
        for (std::size_t i = 0; i < mAlpha.size(); ++i)
            out[i] = static_cast<std::uint32_t>(mAlpha[i]) << 24;
        return true;
    }

private:
    std::vector<std::uint8_t> mAlpha;
};

TEST_F(SceneObjectTest, HitTestsTheRectangleThenTheMask)
{
    const auto shelf = MakeObject("Shelf", 100, 100, 20, 10);
    struct Case {
        float x, y;
        bool hit;
    };
    // The position is the centre: 20 x 10 around 100,100 spans x 90 to 110 and y 95 to 105, and
    // points exactly on an edge count as hits.
    const Case rectangle[] = {
        {110, 100, true}, {111, 100, false}, {90, 95, true}, {89.5f, 95, false},
        {100, 105, true}, {100, 105.5f, false}, {100, 94, false},
    };
    for (const Case& c : rectangle)
        EXPECT_EQ(shelf->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    shelf->mSetActive(false);
    EXPECT_FALSE(shelf->HitTest(100, 100));
    shelf->mSetActive(true);

    // A 4 x 2 mask with a clear third column and one pixel of exactly 128 (not above the
    // threshold).
    const auto cup = MakeObject("Cup", 10, 10, 4, 2);
    AlphaImage mask(4, 2, {255, 200, 0, 255, 129, 128, 0, 255});
    cup->SetHitMaskImage(&mask);
    ASSERT_TRUE(cup->GetHitMask());
    // The cup's corner is at 8,9, so a point's mask pixel is its offset from there: 9,10 reads
    // column 1 of row 1, which is 128 and misses. 12,11 gives column 4 of row 2, clamped to column
    // 3 of row 1, which is 255.
    const Case masked[] = {
        {8, 9, true}, {9, 9, true}, {10, 9, false}, {8, 10, true}, {9, 10, false},
        {12, 11, true}, // the far edges clamp to the last pixel
        {7, 11, false},  // outside the rectangle
    };
    for (const Case& c : masked)
        EXPECT_EQ(cup->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(SceneObjectTest, HitImageSizesTheObject)
{
    const auto painting = MakeObject("Painting", 50, 40, 4, 4);
    AlphaImage picture(30, 20, std::vector<std::uint8_t>(600, 255));
    // The object takes the image's size around its unchanged centre: 50 - 15 and 40 - 10 put the
    // corner at 35,30. The button also gets the picture as its normal image and starts using the
    // hit mask.
    ASSERT_TRUE(painting->SetHitImage(&picture, false));
    EXPECT_EQ(painting->GetWidth(), 30);
    EXPECT_EQ(painting->GetHeight(), 20);
    EXPECT_EQ(Box(painting->GetButton()->GetRect()), "35,30 30x20");
    EXPECT_EQ(painting->GetButton()->mNormalImage, &picture);
    EXPECT_TRUE(painting->GetButton()->GetUseHitMask());

    painting->SetUseHitMask(false);
    EXPECT_FALSE(painting->GetButton()->GetUseHitMask());
    painting->SetUseHitMask(true);
    EXPECT_TRUE(painting->GetButton()->GetUseHitMask());

    // No image: nothing to test pixels of.
    const auto blank = MakeObject("Blank", 0, 0, 4, 4);
    blank->SetUseHitMask(true);
    // The object remembers the wish for a mask, but its button, having no image, doesn't use one.
    EXPECT_TRUE(blank->GetUseHitMask());
    EXPECT_FALSE(blank->GetButton()->GetUseHitMask());
}

TEST_F(SceneObjectTest, CopiesShareWithoutOwning)
{
    const auto scene = SceneFromText(R"(<scene><root><clip name="Bell"/></root></scene>)");
    const auto bell = ActiveObject::Create("Bell", nullptr, scene);
    bell->SetOwner(screen.get());
    ASSERT_TRUE(bell->SetSize(10, 10, false));
    {
        // The inner block destroys the copy before the checks that follow. Its end must not free
        // the table slot, empty the clip or remove the button, which all still belong to bell.
        const ActiveObject copy(*bell);
        EXPECT_EQ(copy.GetId(), bell->GetId());
        EXPECT_EQ(copy.GetButton(), bell->GetButton());
        EXPECT_EQ(copy.GetRenderDelegate(), bell->GetRenderDelegate());
        EXPECT_EQ(copy.GetTransform(), bell->GetTransform());
    }
    EXPECT_EQ(Brio::GetBaseObject(bell->GetId()), bell.get());
    EXPECT_EQ(scene->GetClipContent("_root.Bell"), bell->GetRenderDelegate());
    EXPECT_TRUE(manager->HasWidget(bell->GetButton().get()));
}

TEST_F(SceneObjectTest, ContainerKeepsOrderAndTakesActiveObjects)
{
    Brio::ObjectsContainer container;
    const ObjectPtr a = MakeObject("A", 10, 10, 4, 4);
    const ObjectPtr b = MakeObject("B", 20, 10, 4, 4);
    const ObjectPtr c = MakeObject("C", 30, 10, 4, 4);
    EXPECT_FALSE(container.AddObject({}));
    for (const ObjectPtr& object : {a, b, a, c})
        EXPECT_TRUE(container.AddObject(object));

    std::vector<boost::shared_ptr<BaseObject>> objects;
    // The container accepted a twice, and one removal takes out both entries while b and c keep
    // their order.
    container.RemoveObject(a);
    container.GetObjects(objects);
    EXPECT_EQ(objects, (std::vector<boost::shared_ptr<BaseObject>>{b, c}));

    // The first active entry of the id; an inactive copy with the same id stays.
    const boost::shared_ptr<BaseObject> inactive(new ActiveObject(*c));
    // Taking c out first lets the copy go in ahead of it, so TakeObject meets the inactive entry
    // with the same id before the active ones.
    container.RemoveObject(c);
    container.AddObject(inactive);
    container.AddObject(c);
    container.AddObject(c);
    // The copy shares c's button, so c's own state is set last.
    inactive->mSetActive(false);
    c->mSetActive(true);
    // Only one entry is taken: of b, the copy, c, c the first c goes and the second stays.
    // GetObjects then replaces what the vector held before.
    EXPECT_EQ(container.TakeObject(c->GetId()), c);
    container.GetObjects(objects);
    EXPECT_EQ(objects, (std::vector<boost::shared_ptr<BaseObject>>{b, inactive, c}));
    EXPECT_FALSE(container.TakeObject(99));

    // Hiding disables every widget; showing enables the active, unlocked ones only.
    b->SetInputLocked(true);
    container.SetHidden(true);
    EXPECT_TRUE(b->GetButton()->IsDisabled());
    EXPECT_TRUE(c->GetButton()->IsDisabled());
    container.SetHidden(false);
    EXPECT_TRUE(b->GetButton()->IsDisabled());
    // The inactive copy in the container shares this button, yet the button must end up enabled
    // because c itself is active and unlocked.
    EXPECT_FALSE(c->GetButton()->IsDisabled());

    // Drawing goes through the objects' own draw: a hovered object records itself.
    c->OnMouseEnter();
    container.Draw(Canvas(), Brio::BrioTransform2D());
    EXPECT_EQ(Brio::GetHoveredObject(), c.get());
    // The record outlives this test's container, so it is cleared before the next test looks at
    // it.
    Brio::SetHoveredObject(nullptr);
}

} // namespace
} // namespace BrioTest
