/*
 * Builds small trees of clips and checks how names, order, parent links, transforms, colour and
 * time pass through them. A change to a parent reaches its children and their content; rendering
 * and updating walk the same tree, a clip's own content first and then its children in list order.
 * Content that records what it receives takes the place of real drawing, often through a log
 * shared by a test's clips, so that order shows up as a list of strings. The later tests cover
 * modifiers, deep copies and lookup by name under thousands of random changes to one list.
 */
#include "SceneTestSupport.h"

#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"

#include <gtest/gtest.h>

namespace BrioTest {
namespace {

using Brio::BrioVector2;
using Brio::Clip;
using Brio::ClipPtr;
using Brio::Color;
using Brio::Scene;

// The names of the children, in order.
std::string ClipNames(const ClipPtr& clip)
{
    // Unnamed children leave an empty place between commas: ",b,,a" stands for four children, the
    // first and third without a name.
    std::string names;
    for (int i = 0; i < clip->GetChildCount(); ++i)
        names += (i ? "," : "") + clip->GetChild(i)->GetName();
    return names;
}

ClipPtr Child(const ClipPtr& parent, const std::string& name)
{
    return parent->CreateChild(nullptr, name);
}

TEST(ClipTest, CreatingChildrenRefusesNameClashes)
{
    const ClipPtr root = Clip::Create("_root");
    EXPECT_TRUE(Child(root, ""));
    EXPECT_TRUE(Child(root, ""));
    const ClipPtr a = Child(root, "a");
    ASSERT_TRUE(a);
    EXPECT_FALSE(Child(root, "a"));
    EXPECT_FALSE(root->AddCopy(a));
    EXPECT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(a->GetParent(), root);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_EQ(root->GetChild(3), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);

    const ClipPtr b = root->CreateChildAfter(root->GetChild(0), nullptr, "b");
    EXPECT_EQ(ClipNames(root), ",b,,a");
}

TEST(ClipTest, PathsAndNames)
{
    const ClipPtr root = Clip::Create("_root");
    const ClipPtr menu = Child(root, "Menu");
    const ClipPtr button = Child(menu, "Button");
    EXPECT_EQ(button->GetFullName(), "_root.Menu.Button");
    EXPECT_EQ(root->FindChild("Menu.Button"), button);
    EXPECT_EQ(root->FindChild("Menu"), menu);
    // A path starts at a direct child of the clip asked and leaves out that clip's own name.
    // Button lies one level lower, so it is found as Menu.Button and not alone.
    EXPECT_EQ(root->FindChild(""), nullptr);
    EXPECT_EQ(root->FindChild("Button"), nullptr);
    EXPECT_EQ(root->FindChild("Menu.Missing"), nullptr);
    EXPECT_EQ(root->FindChildIndex("Menu"), 0);
    EXPECT_EQ(root->FindChildIndex("menu"), -1);
}

TEST(ClipTest, ReorderingChildren)
{
    const ClipPtr root = Clip::Create("r");
    const ClipPtr a = Child(root, "a"), b = Child(root, "b"), c = Child(root, "c");
    // The front is the end of the list: children are drawn in list order, so the last one covers
    // the others.
    root->BringChildToFront(a);
    EXPECT_EQ(ClipNames(root), "b,c,a");
    root->SendChildToBack(a);
    EXPECT_EQ(ClipNames(root), "a,b,c");
    root->MoveChildAfter(a, b);
    EXPECT_EQ(ClipNames(root), "b,a,c");
    // When the clip to follow is not in the list, the child goes to the end. When the clip to move
    // is not in the list, nothing changes.
    root->MoveChildAfter(b, Clip::Create("stranger"));
    EXPECT_EQ(ClipNames(root), "a,c,b");
    root->MoveChildAfter(Clip::Create("stranger"), a);
    root->BringChildToFront(Clip::Create("stranger"));
    EXPECT_EQ(ClipNames(root), "a,c,b");
}

TEST(ClipTest, RemovingChildrenClearsTheirParentLink)
{
    const ClipPtr root = Clip::Create("r");
    const auto content = MakeRecording();
    const ClipPtr a = root->CreateChild(content, "a");
    const ClipPtr b = Child(root, "b");
    const ClipPtr unnamed = Child(root, "");

    // An empty name or null content is refused rather than matched, although root holds an unnamed
    // child and two children without content.
    EXPECT_FALSE(root->RemoveChild(std::string()));
    EXPECT_FALSE(root->RemoveChild(boost::shared_ptr<Brio::TRenderable>()));
    EXPECT_TRUE(root->RemoveChild(boost::shared_ptr<Brio::TRenderable>(content)));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_TRUE(root->RemoveChild(std::string("b")));
    EXPECT_FALSE(root->RemoveChild(std::string("b")));
    EXPECT_TRUE(root->RemoveChild(unnamed));
    EXPECT_FALSE(root->RemoveChild(unnamed));
    EXPECT_EQ(root->GetChildCount(), 0);

    const ClipPtr c = Child(root, "c");
    root->SetContent(MakeRecording());
    // This drops the clip's own content along with the children, so a caller that wants to keep
    // the content must set it again.
    root->RemoveAllChildren();
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(root->GetContent(), nullptr);
}

TEST(ClipTest, ReplacingKeepsThePlaceInTheList)
{
    const ClipPtr root = Clip::Create("r");
    Child(root, "a");
    const ClipPtr old = Child(root, "b");
    old->SetPosition(7, 8);
    Child(root, "c");
    const ClipPtr clipTemplate = Clip::Create("tpl");
    clipTemplate->SetPosition(1, 1);

    // The copy takes over the place and the name of the old child, so root still lists b and not
    // tpl. With false it keeps the template's transform, 1,1, and not the old child's 7,8.
    const ClipPtr copy = root->ReplaceChild(clipTemplate, "b", false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(ClipNames(root), "a,b,c");
    EXPECT_EQ(root->GetChild(1), copy);
    EXPECT_EQ(copy->GetPosition(), BrioVector2(1, 1));
    EXPECT_EQ(old->GetParent(), nullptr);
    EXPECT_EQ(copy->GetParent(), root);

    const auto content = MakeRecording();
    // True hands the replaced child's transform to the new clip, and the content receives it too,
    // without a render.
    const ClipPtr kept = root->ReplaceChildWithContent(content, "b", true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(root->GetChild(1), kept);
    EXPECT_EQ(kept->GetPosition(), BrioVector2(1, 1));
    EXPECT_EQ(kept->GetContent(), content);
    EXPECT_EQ(content->mTransform.GetTranslation(), BrioVector2(1, 1));

    EXPECT_FALSE(root->ReplaceChild(clipTemplate, "missing", false));
    EXPECT_FALSE(root->ReplaceChild(Clip::Create(""), "b", false));
    EXPECT_FALSE(root->ReplaceChild(ClipPtr(), "b", false));
    EXPECT_FALSE(root->ReplaceChildWithContent(content, "", false));
}

TEST(ClipTest, AdoptingMovesClipsAndNeverMakesACycle)
{
    const ClipPtr root = Clip::Create("r");
    const ClipPtr a = Child(root, "a");
    const ClipPtr b = Child(a, "b");
    root->SetPosition(100, 0);
    b->SetPosition(1, 0);

    const ClipPtr other = Clip::Create("other");
    other->SetPosition(0, 50);
    EXPECT_TRUE(other->AdoptChild(b));
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_EQ(b->GetParent(), other);
    // Keeps its local transform under its new parent.
    EXPECT_EQ(b->GetAbsolutePosition(), BrioVector2(1, 50));

    // Refused because other already holds a b. The next two would make a clip its own parent, or
    // put an ancestor below its descendant.
    EXPECT_FALSE(other->AdoptChild(Clip::Create("b")));
    EXPECT_FALSE(a->AdoptChild(a));
    EXPECT_FALSE(a->AdoptChild(root));
    EXPECT_EQ(root->GetChildCount(), 1);

    // In front of a given child; an unnamed clip is refused beside an unnamed child.
    const ClipPtr x = Child(root, "x");
    EXPECT_TRUE(root->AdoptChildBefore(x, b));
    EXPECT_EQ(ClipNames(root), "a,b,x");
    EXPECT_FALSE(root->AdoptChildBefore(Clip::Create("nowhere"), Clip::Create("y")));
    Child(root, "");
    EXPECT_FALSE(root->AdoptChildBefore(x, Clip::Create("")));
    EXPECT_FALSE(b->AdoptChildBefore(x, root));

    // A parent link that would make a clip its own ancestor is refused.
    a->SetParent(Child(a, "below"));
    EXPECT_EQ(a->GetParent(), root);
    EXPECT_TRUE(b->IsDescendantOf(root.get()));
    EXPECT_TRUE(b->IsDescendantOf(b.get()));
    EXPECT_FALSE(root->IsDescendantOf(b.get()));
}

TEST(ClipTest, ColourFlowsDownTheTree)
{
    const ClipPtr parent = Clip::Create("p");
    const auto content = MakeRecording();
    const ClipPtr child = parent->CreateChild(content, "c");
    child->SetColor(Color(255, 0, 0, 255));
    // Colours multiply channel by channel: the red stays at 255, and the alpha becomes 255 x 128 /
    // 255 = 128. The content has the result at once, with no render in between.
    parent->SetColor(Color(255, 255, 255, 128));
    EXPECT_EQ(content->mColor, Color(255, 0, 0, 128));

    // Packed 0xAARRGGBB.
    child->SetColor(0x80FF8000u);
    // GetColor gives the clip's own colour, without the parent's share. The content gets both: 128
    // x 128 / 255 = 64.25, stored as 64.
    EXPECT_EQ(static_cast<Clip&>(*child).GetColor(), Color(255, 128, 0, 128));
    EXPECT_EQ(content->mColor, Color(255, 128, 0, 64));
}

TEST(ClipTest, AFaderReplacesTheInheritedAlpha)
{
    const ClipPtr parent = Clip::Create("p");
    const auto content = MakeRecording();
    const ClipPtr clip = parent->CreateChild(content, "c");
    parent->SetColor(Color(255, 255, 255, 255));
    auto fader = boost::make_shared<Brio::TFader>();
    fader->SetAlpha(0.5f);
    clip->SetFader(fader);

    // The fader's 0.5 x 255 = 127.5 is cut to 127, and it stands where the parent's alpha of 255
    // would otherwise be.
    clip->Render(NoGraphics());
    EXPECT_EQ(static_cast<Clip&>(*clip).GetParentColor().mAlpha, 127);
    EXPECT_EQ(content->mColor.mAlpha, 127);

    // A fader gone is no longer followed.
    fader.reset();
    // The clip holds its fader weakly, so the reset above destroyed it. The parent now passes its
    // colour down once more, and the render leaves that 255 in place of the 127 from before.
    parent->SetColor(Color(255, 255, 255, 255));
    clip->Render(NoGraphics());
    EXPECT_EQ(content->mColor.mAlpha, 255);
}

TEST(ClipTest, HiddenClipsDrawNothingButKeepUpdating)
{
    ContentLog log;
    const ClipPtr root = Clip::Create("r");
    const ClipPtr hidden = root->CreateChild(MakeRecording("hidden", &log), "h");
    hidden->CreateChild(MakeRecording("below", &log), "b");
    hidden->SetVisible(false);
    root->Render(NoGraphics());
    root->UpdateClip(0.1f);
    EXPECT_EQ(log, (ContentLog{"hidden update", "below update"}));
}

TEST(ClipTest, TheSceneGroupMaskFiltersDrawingAndUpdating)
{
    const auto scene = Scene::Create();
    ContentLog log;
    const ClipPtr clip = Clip::Create("c", scene);
    clip->SetContent(MakeRecording("c", &log));
    clip->SetGroup(0b10);

    // A clip takes part when its group shares a bit with the mask: 0b10 and 0b01 have none in
    // common, while 0b10 and 0b11 do.
    scene->SetGroupMask(0b01);
    clip->Render(NoGraphics());
    clip->UpdateClip(0.1f);
    EXPECT_TRUE(log.empty());

    scene->SetGroupMask(0b11);
    clip->Render(NoGraphics());
    clip->UpdateClip(0.1f);
    EXPECT_EQ(log, (ContentLog{"c draw", "c update"}));

    // A clip whose scene is gone is never filtered.
    scene->SetGroupMask(0);
    // The temporary scene dies at the end of this statement, which leaves the clip with an expired
    // pointer. Group 0 shares no bit with a mask, so a live scene would have filtered this clip
    // out.
    const ClipPtr orphan = Clip::Create("o", boost::weak_ptr<Scene>(Scene::Create()));
    orphan->SetGroup(0);
    const auto content = MakeRecording();
    orphan->SetContent(content);
    orphan->Render(NoGraphics());
    EXPECT_EQ(content->mDraws.size(), 1u);
}

TEST(ClipTest, RenderOrderAndMatrices)
{
    ContentLog log;
    const ClipPtr root = Clip::Create("r");
    root->SetPosition(10, 0);
    const auto own = MakeRecording("root", &log);
    root->SetContent(own);
    const ClipPtr first = root->CreateChild(MakeRecording("first", &log), "1");
    first->SetPosition(0, 5);
    const auto second = MakeRecording("second", &log);
    root->CreateChild(second, "2");

    // The two numbers shift the whole draw: root at 10,0 lands on 11,2. The second child stands at
    // 0,0 under root and so lands on the same point.
    root->Render(NoGraphics(), 1, 2);
    EXPECT_EQ(log, (ContentLog{"root draw", "first draw", "second draw"}));
    // Content: world x m; children receive the caller's m, their world includes the parent.
    EXPECT_EQ(Apply(own->mDraws[0], 0, 0), BrioVector2(11, 2));
    EXPECT_EQ(Apply(second->mDraws[0], 0, 0), BrioVector2(11, 2));
    EXPECT_EQ(&NoGraphics(), own->mContext);

    // A draw-absolute subtree draws through the GUI layer.
    root->SetDrawAbsolute(true);
    root->Render(NoGraphics());
    EXPECT_EQ(own->mContext, &Brio::GetGuiGraphics(NoGraphics()));
    EXPECT_EQ(second->mContext, own->mContext);

    log.clear();
    root->UpdateClip(0.25f);
    EXPECT_EQ(log, (ContentLog{"root update", "first update", "second update"}));
}

TEST(ClipTest, TransformsReachContentAndChildrenAtOnce)
{
    const ClipPtr root = Clip::Create("r");
    const auto content = MakeRecording();
    const ClipPtr child = root->CreateChild(content, "c");
    child->SetPosition(1, 1);
    root->SetPosition(10, 20);
    EXPECT_EQ(content->mTransform.GetTranslation(), BrioVector2(11, 21));
    EXPECT_EQ(child->GetAbsolutePosition(), BrioVector2(11, 21));

    child->SetAbsolutePosition(0, 0);
    EXPECT_EQ(child->GetPosition(), BrioVector2(-10, -20));
}

TEST(ClipTest, ATransformModifierMovesTheDrawOnly)
{
    const ClipPtr root = Clip::Create("r");
    const auto own = MakeRecording();
    root->SetContent(own);
    root->SetPosition(100, 0);
    const auto inner = MakeRecording();
    root->CreateChild(inner, "c");
    auto waver = boost::make_shared<Brio::TWaver>();
    waver->fWaveScaleY = 10.0f;
    waver->fWaveSpeedY = 3.1415927f;
    root->SetTransModifier(waver);
    // The update advances the modifier's time. Half a second at pi radians a second is a quarter
    // of a wave, where the sine is 1, so the offset is the full scale of 10. The child's draw
    // moves with it.
    root->UpdateClip(0.5f);

    root->Render(NoGraphics());
    EXPECT_NEAR(Apply(own->mDraws[0], 0, 0).y, 10.0f, 1e-3f);
    EXPECT_NEAR(Apply(inner->mDraws[0], 0, 0).y, 10.0f, 1e-3f);
    EXPECT_EQ(root->GetLocalMatrix().GetTranslation(), BrioVector2(100, 0));

    // Up to here the offset showed in the draws and not in the stored matrix. This call writes it
    // into the matrix.
    root->ApplyTransModifier();
    EXPECT_NEAR(root->GetLocalMatrix().GetTranslation().y, 10.0f, 1e-3f);
}

// A turn baked into a clip far from the origin turns it where it stands: the clip is drawn as
// it was drawn before, not swung round the origin.
TEST(ClipTest, ABakedTurnKeepsTheClipInPlace)
{
    const ClipPtr root = Clip::Create("r");
    const auto own = MakeRecording();
    root->SetContent(own);
    root->SetPosition(900, 700);
    auto waver = boost::make_shared<Brio::TWaver>();
    waver->fRotateScale = 20.0f;
    waver->fRotateSpeed = 1.0f;
    root->SetTransModifier(waver);
    root->UpdateClip(1.0f);
    root->Render(NoGraphics());

    root->ApplyTransModifier();
    // The turn is now part of the clip's own matrix. With the modifier still attached, the next
    // render would add it a second time.
    root->SetTransModifier(nullptr);
    root->Render(NoGraphics());
    ASSERT_EQ(own->mDraws.size(), 2u);
    // The point 0,0 shows whether the clip kept its place. The point 20 above it shows whether the
    // turn itself was kept, since a turn about the clip's own origin leaves 0,0 where it is.
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{0.0f, -20.0f}}) {
        EXPECT_NEAR(Apply(own->mDraws[1], x, y).x, Apply(own->mDraws[0], x, y).x, 1e-2f);
        EXPECT_NEAR(Apply(own->mDraws[1], x, y).y, Apply(own->mDraws[0], x, y).y, 1e-2f);
    }
    EXPECT_NEAR(root->GetLocalMatrix().GetTranslation().x, 900.0f, 1e-2f);
    EXPECT_NEAR(root->GetLocalMatrix().GetTranslation().y, 700.0f, 1e-2f);
}

// Records the hooks around a clip's draw.
class RecordingRenderModifier : public Brio::TRenderModifer {
public:
    explicit RecordingRenderModifier(ContentLog* log) : mLog(log) {}
    void BeforeDraw(Brio::ClipBase& clip, Brio::Graphics&) override { mLog->push_back("before " + clip.GetName()); }
    void AfterDraw(Brio::ClipBase& clip, Brio::Graphics&) override { mLog->push_back("after " + clip.GetName()); }
    // The copy shares the log pointer, so a cloned modifier writes into the same log as its
    // source.
    Brio::TRenderModifer* Clone() const override { return new RecordingRenderModifier(*this); }
    ContentLog* mLog;
};

TEST(ClipTest, ARenderModifierWrapsTheSubtree)
{
    ContentLog log;
    const ClipPtr root = Clip::Create("r");
    root->SetContent(MakeRecording("root", &log));
    root->CreateChild(MakeRecording("child", &log), "c");
    root->SetRenderModifier(boost::make_shared<RecordingRenderModifier>(&log));
    // The hooks enclose the drawing of root and its child, and they run once, for the clip that
    // carries the modifier.
    root->Render(NoGraphics());
    EXPECT_EQ(log, (ContentLog{"before r", "root draw", "child draw", "after r"}));
}

TEST(ClipTest, CloneIsDeepAndDetached)
{
    const auto scene = Scene::Create();
    const ClipPtr root = Clip::Create("r", scene);
    const auto original = Clip::Create("orig", scene);
    root->AdoptChild(original);
    original->SetPosition(3, 4);
    original->SetContent(MakeRecording("own"));
    original->SetTransModifier(boost::make_shared<Brio::TRotator>());
    original->SetDrawCenter(true, 0xFF112233u);
    original->SetGroup(6);
    original->SetDrawAbsolute(true);
    const auto fader = boost::make_shared<Brio::TFader>();
    original->SetFader(fader);
    const ClipPtr child = original->CreateChild(MakeRecording("child"), "child");

    // Content, transform modifier and children are duplicated, while the scene and the fader stay
    // shared, so one fader drives both the original and the copy. The copy starts without a
    // parent, although the original has one.
    const ClipPtr copy = original->Clone();
    auto& c = static_cast<Clip&>(*copy);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetName(), "orig");
    EXPECT_EQ(copy->GetPosition(), BrioVector2(3, 4));
    EXPECT_EQ(copy->GetScene(), scene);
    EXPECT_EQ(copy->GetGroup(), 6);
    EXPECT_TRUE(copy->IsDrawAbsolute());
    EXPECT_TRUE(c.GetDrawCenter());
    EXPECT_EQ(c.GetDrawCenterColor(), 0xFF112233u);
    EXPECT_EQ(c.GetFader().lock(), fader);
    EXPECT_TRUE(copy->GetContent());
    EXPECT_NE(copy->GetContent(), original->GetContent());
    EXPECT_TRUE(copy->GetTransModifier());
    EXPECT_NE(copy->GetTransModifier(), original->GetTransModifier());
    EXPECT_EQ(copy->GetTransformPtr(), copy);

    ASSERT_EQ(copy->GetChildCount(), 1);
    const ClipPtr childCopy = copy->GetChild(0);
    EXPECT_NE(childCopy, child);
    EXPECT_EQ(childCopy->GetParent(), copy);
    EXPECT_EQ(child->GetParent(), original);
    EXPECT_NE(childCopy->GetContent(), child->GetContent());

    // Moving the copy leaves the original alone.
    copy->SetPosition(50, 50);
    EXPECT_EQ(child->GetAbsolutePosition(), BrioVector2(3, 4));
    EXPECT_EQ(childCopy->GetAbsolutePosition(), BrioVector2(50, 50));
}

TEST(ClipTest, LookupsByNameFollowEveryChangeOfALongList)
{
    // Long lists are looked up through an index: after every kind of change, each name finds
    // what a scan of the list finds (the first child of that name), and no name finds a child
    // the list no longer has.
    const ClipPtr root = Clip::Create("r");
    const auto scan = [&root](const std::string& name) {
        for (int i = 0; i < root->GetChildCount(); ++i) {
            if (root->GetChild(i)->GetName() == name)
                return i;
        }
        return -1;
    };
    // Multiples of 7 give the empty name, and the other numbers share forty names, so clashes are
    // frequent: 47 gives n7 again, and 49 gives no name.
    const auto name = [](unsigned n) { return n % 7 == 0 ? std::string() : "n" + std::to_string(n % 40); };
    unsigned seed = 7;
    // The fixed seed repeats the same steps from run to run of one build. The product may wrap, as
    // unsigned arithmetic allows, and the shift drops the low bits, which repeat in short cycles
    // in a generator of this kind.
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    // The index can equal the child count, which gives null, so the calls below are also tried
    // without a clip. The added 1 also keeps the remainder defined when the list is empty.
    const auto any = [&root, &next] { return root->GetChild(static_cast<int>(next() % (root->GetChildCount() + 1))); };
    for (int i = 0; i < 24; ++i)
        Child(root, "n" + std::to_string(i));
    for (int step = 0; step < 3000; ++step) {
        switch (next() % 11) {
        case 0: Child(root, name(next())); break;
        case 1: root->CreateChildAfter(any(), nullptr, name(next())); break;
        case 2: root->AdoptChild(Clip::Create(name(next()))); break;
        case 3: root->AdoptChildBefore(any(), Clip::Create(name(next()))); break;
        case 4: root->RemoveChild(any()); break;
        case 5: root->RemoveChild(name(next())); break;
        case 6: if (const ClipPtr c = any()) c->SetName(name(next())); break;
        case 7: root->BringChildToFront(any()); break;
        case 8: root->SendChildToBack(any()); break;
        case 9: root->MoveChildAfter(any(), any()); break;
        case 10: root->ReplaceChild(Clip::Create("t"), name(next()), next() % 2 == 0); break;
        }
        // Renamed children bring repeated names: the first one is found.
        for (unsigned n = 0; n < 42; ++n) {
            // Probe 41 is a name that no child receives. Probe 40 gives n0, which probe 0 cannot,
            // as it gives the empty name. For an empty name the index lookup answers with the
            // first unnamed child, whereas FindChild gives null for an empty path.
            const std::string probe = n == 41 ? std::string("missing") : name(n);
            ASSERT_EQ(root->FindChildIndex(probe), scan(probe)) << "step " << step << ", name '" << probe << "'";
        }
        ASSERT_LT(root->GetChildCount(), 200);
    }
    // A child renamed while it belongs to another parent changes nothing here.
    const ClipPtr moved = root->GetChild(0);
    const ClipPtr other = Clip::Create("other");
    ASSERT_TRUE(other->AdoptChild(moved));
    moved->SetName("elsewhere");
    EXPECT_EQ(root->FindChildIndex("elsewhere"), -1);
    EXPECT_EQ(other->FindChild("elsewhere"), moved);
}

TEST(ClipTest, TransformPointerOfAClipNobodyOwns)
{
    // A clip on the stack has no shared owner, so it cannot hand out a shared pointer to itself.
    // The caller gets a separate transform instead, and moving that one does not move the clip. A
    // clip held by a ClipPtr returns itself.
    Clip loose;
    const boost::shared_ptr<Brio::TTransform> t = loose.GetTransformPtr();
    ASSERT_TRUE(t);
    EXPECT_NE(t.get(), &loose);
    t->SetPosition(5, 5);
    EXPECT_EQ(loose.GetPosition(), BrioVector2(0, 0));
}

} // namespace
} // namespace BrioTest
