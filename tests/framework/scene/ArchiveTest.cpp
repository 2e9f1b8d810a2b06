/*
 * Saves scenes, clips, modifiers, transform trees and callbacks to a binary archive in memory and
 * checks what the bounded archive reads back. The round trips compare values and also identity,
 * since an object reached by two pointers must come back as one. Two tests splice archives or save
 * looped structures, so that a record names an earlier object again, and expect ArchiveLoadError.
 * Loading also works with two pieces of global state, the current scene owner and the
 * stored-pointer records, which the fixture resets after each test.
 */
#include "MemoryFiles.h"
#include "SceneTestSupport.h"

#include "framework/functioninfo/FunctionByName.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/Scene.h"
#include "framework/scene/SceneOwner.h"
#include "framework/scene/TransModifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>
#include <boost/bind/bind.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

namespace BrioTest {
namespace {

using Brio::BrioVector2;
using Brio::Clip;
using Brio::ClipPtr;
using Brio::Color;
using Brio::Scene;

// Writes the items through one archive, so its object tracking spans them: a clip named by two
// items is stored once and then referred to.
template <class... T>
std::string Save(const T&... items)
{
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        (out << ... << items);
    }
    return stream.str();
}

// Items must be given in the order and with the types they were saved in. Bytes after the last
// item are not checked, and errors come out as exceptions, which the tests on altered records
// catch.
template <class... T>
void Load(const std::string& bytes, T&... items)
{
    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    (in >> ... >> items);
}

// Counts the clip itself and its descendants: a leaf gives 1, a clip with two leaves 3. Contents
// that are clips are not followed, and the recursion ends only if the children form a tree.
int CountClips(const ClipPtr& clip)
{
    int count = 1;
    for (int i = 0; i < clip->GetChildCount(); ++i)
        count += CountClips(clip->GetChild(i));
    return count;
}

// Has no behaviour of its own; the test needs just its address, to see which owner a loaded scene
// gets.
class Owner : public Brio::ISceneOwner {};

class ArchiveTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ended the test early, so neither stored-pointer records nor a
    // pointer to a test's local owner reach the next test.
    ~ArchiveTest() override
    {
        Brio::ClearStoredPtrs();
        Brio::SetCurrentSceneOwner(nullptr);
    }
};

TEST_F(ArchiveTest, SceneRoundTrip)
{
    MemoryFiles files;
    files.Add("saved.xml", R"(<scene>
      <library><clip name="Tpl" transx="4"/></library>
      <root color="0xC8FFFFFF">
        <clip name="Menu" transx="10" transy="20" rotate="45" ScaleX="2" ScaleY="3" color="0x80FF0000"
              bDrawCenter="true" CenterColor="0xFF00FF00" group="100" drawAbsolute="true">
          <clip name="Hidden" visible="false"/>
          <int name="i" value="12"/>
        </clip>
        <waver name="w" fWaveScaleX="3"/>
        <clip name="Faded"/>
      </root>
      <variables><var name="v" value="L#TEXT"/><struct name="s" x="1" y="2"/></variables>
    </scene>)");
    const auto scene = Scene::Create();
    ASSERT_TRUE(scene->LoadFile("saved.xml"));
    auto fader = boost::make_shared<Brio::TFader>();
    fader->SetAlpha(0.5f);
    // One fader is set both as the clip's content and as its fader link; the identity check near
    // the end relies on this double use.
    scene->SetClipContent("_root.Faded", fader);
    scene->GetClip("_root.Faded")->SetFader(fader);

    const std::string bytes = Save(scene);
    // A loaded scene takes the current owner, so it has to be set before Load.
    Owner owner;
    Brio::SetCurrentSceneOwner(&owner);
    boost::shared_ptr<Scene> loaded;
    Load(bytes, loaded);
    ASSERT_TRUE(loaded);

    EXPECT_TRUE(loaded->IsLoaded());
    EXPECT_EQ(loaded->GetSection(), Scene::SECTION_NONE);
    EXPECT_EQ(loaded->GetOwner(), &owner);
    // The XML value is L#TEXT; the lookup returns the part after the prefix.
    EXPECT_EQ(loaded->GetVarString("v", ""), "TEXT");
    BrioVector2 point;
    EXPECT_TRUE(loaded->QueryVarPoint("s", point, BrioVector2()));
    EXPECT_EQ(point, BrioVector2(1, 2));
    EXPECT_EQ(loaded->GetClip("_library.Tpl")->GetPosition(), BrioVector2(4, 0));

    const ClipPtr menu = loaded->GetClip("_root.Menu");
    ASSERT_TRUE(menu);
    // Links must lead into the loaded scene and not back to the original: the scene, the parent,
    // and the transform pointer, which is the clip itself.
    EXPECT_EQ(menu->GetScene(), loaded);
    EXPECT_EQ(menu->GetParent(), loaded->GetRoot());
    EXPECT_EQ(menu->GetTransformPtr(), menu);
    const ClipPtr original = scene->GetClip("_root.Menu");
    EXPECT_EQ(menu->GetPosition(), original->GetPosition());
    EXPECT_EQ(menu->GetScale(), BrioVector2(2, 3));
    EXPECT_EQ(menu->GetRotation(), original->GetRotation());
    EXPECT_EQ(menu->GetAbsolutePosition(), original->GetAbsolutePosition());
    const Clip& m = static_cast<const Clip&>(*menu);
    // The XML colors run alpha, red, green, blue from the top byte down: 0x80FF0000 has alpha 0x80
    // = 128 and red 255. The parent color is the root's 0xC8FFFFFF, with alpha 0xC8 = 200.
    EXPECT_EQ(m.GetColor(), Color(255, 0, 0, 128));
    EXPECT_EQ(m.GetParentColor(), Color(255, 255, 255, 200));
    EXPECT_TRUE(m.GetDrawCenter());
    EXPECT_EQ(m.GetDrawCenterColor(), 0xFF00FF00u);
    EXPECT_TRUE(m.IsVisible());
    EXPECT_FALSE(loaded->GetClip("_root.Menu.Hidden")->IsVisible());
    // Not saved: a loaded clip is in every group and draws normally.
    EXPECT_EQ(original->GetGroup(), 4);
    EXPECT_EQ(m.GetGroup(), -1);
    EXPECT_FALSE(m.IsDrawAbsolute());

    const auto var = loaded->GetContentAs<Brio::TClipVar>("_root.Menu.i");
    ASSERT_TRUE(var);
    EXPECT_EQ(var->GetString(), "12");
    EXPECT_EQ(var->GetInt(), 12);
    EXPECT_EQ(var->GetFloat(), 12.0f);
    const auto waver =
        boost::dynamic_pointer_cast<Brio::TWaver>(loaded->GetClip("_root.w")->GetTransModifier());
    ASSERT_TRUE(waver);
    EXPECT_EQ(waver->fWaveScaleX, 3.0f);

    // The fader is written once: content and link are one object.
    const ClipPtr faded = loaded->GetClip("_root.Faded");
    // GetFader gives a weak pointer, so it locks only while something else owns the fader; in the
    // loaded scene that is the clip's content.
    const auto loadedFader = static_cast<const Clip&>(*faded).GetFader().lock();
    ASSERT_TRUE(loadedFader);
    EXPECT_EQ(loadedFader, faded->GetContent());
    EXPECT_EQ(loadedFader->GetAlpha(), 0.5f);

    // Every loaded clip's content field is recorded for the fix-ups after a location load.
    const int clips = CountClips(loaded->GetRoot()) + CountClips(loaded->GetClip("_library"));
    EXPECT_EQ(static_cast<int>(Brio::StoredPtrFixups().size()), clips);
}

// The second item has a base class type, yet must resolve to the clip stored by the first, so that
// both loaded pointers share one object.
TEST_F(ArchiveTest, OneClipThroughTwoPointerTypes)
{
    const ClipPtr clip = Clip::Create("c");
    clip->SetPosition(3, 4);
    const boost::shared_ptr<Brio::TTransform> transform = clip->GetTransformPtr();
    const std::string bytes = Save(clip, transform);

    ClipPtr loadedClip;
    boost::shared_ptr<Brio::TTransform> loadedTransform;
    Load(bytes, loadedClip, loadedTransform);
    ASSERT_TRUE(loadedClip);
    EXPECT_EQ(loadedTransform, loadedClip);
    EXPECT_EQ(loadedTransform->GetPosition(), BrioVector2(3, 4));
}

TEST_F(ArchiveTest, ModifiersRoundTrip)
{
    auto waver = boost::make_shared<Brio::TWaver>();
    waver->fWaveScaleX = 1;
    waver->fWaveSpeedX = 2;
    waver->fWaveScaleY = 3;
    waver->fWaveSpeedY = 4;
    waver->fRotateScale = 5;
    waver->fRotateSpeed = 6;
    waver->SetDamping(0.1f);
    waver->SetYDampingScaleFact(0.2f);
    waver->SetRotDampingScaleFact(0.3f);
    // One step gives the waver a time and a transform other than the initial ones to save; it is
    // disabled only afterwards.
    waver->Update(0.25f);
    waver->bEnabled = false;
    auto rotator = boost::make_shared<Brio::TRotator>();
    rotator->fRotationSpeed = 30;
    rotator->fRotationMinSpeed = 5;
    rotator->SetRotationDampingFact(0.5f);
    rotator->mMaxSpeed = 100;
    rotator->Update(1.0f);
    auto scaler = boost::make_shared<Brio::TScaler>();
    scaler->fScaleX = 0.5f;
    scaler->fScaleSpeedX = 2;
    scaler->SetYDampingScaleFact(0.7f);
    scaler->Update(0.5f);
    // Saved through base pointers, so the archive has to note each actual class and recreate it;
    // the casts below check this.
    const boost::shared_ptr<Brio::TTransModifer> modifiers[] = {waver, rotator, scaler};
    const std::string bytes = Save(modifiers[0], modifiers[1], modifiers[2]);

    boost::shared_ptr<Brio::TTransModifer> loaded[3];
    Load(bytes, loaded[0], loaded[1], loaded[2]);
    const auto w = boost::dynamic_pointer_cast<Brio::TWaver>(loaded[0]);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->fWaveScaleX, waver->fWaveScaleX);
    EXPECT_EQ(w->fWaveSpeedY, 4.0f);
    EXPECT_EQ(w->fRotateSpeed, 6.0f);
    EXPECT_EQ(w->fXDampingScaleFact, 0.1f);
    EXPECT_EQ(w->fYDampingScaleFact, 0.2f);
    EXPECT_EQ(w->fRotDampingScaleFact, 0.3f);
    EXPECT_EQ(w->mTime, 0.25f);
    EXPECT_FALSE(w->bEnabled);
    EXPECT_EQ(Apply(w->GetTransform(), 0, 0), Apply(waver->GetTransform(), 0, 0));

    const auto r = boost::dynamic_pointer_cast<Brio::TRotator>(loaded[1]);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fRotationSpeed, rotator->fRotationSpeed);
    EXPECT_EQ(r->fRotationMinSpeed, 5.0f);
    EXPECT_EQ(r->fRotationDampingFact, 0.5f);
    EXPECT_EQ(r->mMaxSpeed, 100.0f);
    EXPECT_EQ(r->mAngle, rotator->mAngle);
    EXPECT_EQ(r->GetTransform().mRotRad, rotator->GetTransform().mRotRad);

    const auto s = boost::dynamic_pointer_cast<Brio::TScaler>(loaded[2]);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->fScaleX, 0.5f);
    EXPECT_EQ(s->fScaleSpeedX, 2.0f);
    EXPECT_EQ(s->fYDampingScaleFact, 0.7f);
    // The scaler's transform is saved although its time is not: the scale reached by the 0.5 s
    // step comes back while the clock restarts at 0. The waver, by contrast, keeps its time.
    EXPECT_EQ(s->GetTransform().GetScale(), scaler->GetTransform().GetScale());
    EXPECT_EQ(s->mTime, 0.0f); // time is not saved
}

TEST_F(ArchiveTest, FirstVersionRotatorRecordsCarryOneMoreFloat)
{
    Brio::TRotator source;
    source.fRotationSpeed = 12;
    source.mAngle = 34;
    source.bEnabled = false;
    const float dropped = 99.0f;
    std::stringstream stream;
    {
        // The layout of the first version, written field by field.
        boost::archive::binary_oarchive out(stream);
        out << boost::serialization::base_object<Brio::TTransModifer>(source);
        // The order is the format: the values carry no field names, so the extra float must stand
        // exactly here, between mAngle and bEnabled.
        out << source.fRotationDampingFact << source.fRotationSpeed << source.fRotationMinSpeed
            << source.mMaxSpeed << source.mAngle << dropped << source.bEnabled
            << source.GetTransform();
    }
    const std::string bytes = stream.str();
    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    Brio::TRotator loaded;
    // serialize is called directly with version 0, because the fields were written without the
    // class record that would otherwise supply the version. bEnabled and the transform are read
    // from the right place only once the extra float has been consumed.
    loaded.serialize(in, 0);
    EXPECT_EQ(loaded.fRotationSpeed, 12.0f);
    EXPECT_EQ(loaded.mAngle, 34.0f);
    EXPECT_FALSE(loaded.bEnabled);
}

// A clip that reaches itself through children or content would keep itself alive by shared
// pointers and send recursion over the tree round without end, so the load has to throw.
TEST_F(ArchiveTest, AClipThatOwnsItselfIsRefused)
{
    // Two files that differ from a clip pointer's record on: the first holds a new clip there
    // (class id, object id, the clip), the second an empty pointer or none. The first file's
    // record with an earlier object's id, then the second file's rest, name that object there.
    struct Case {
        const char* name;
        ClipPtr withClip;
        ClipPtr without;
        // Bytes from the first difference between the two files to the start of the pointer's
        // record.
        std::size_t recordAfterDifference;
        // Bytes that the record takes in the second file, skipped when its rest is appended: 2 for
        // an empty pointer's class id, 0 where there is no record.
        std::size_t cutRecordSize;
        int loops; // earlier objects (of r, a, ...) whose naming makes a loop
    };
    std::vector<Case> cases;
    {
        // r -> a -> b and r -> a: a's child count (8 bytes) and item version (4) come first.
        const ClipPtr full = Clip::Create("r");
        full->CreateChild(nullptr, "a")->CreateChild(nullptr, "b");
        const ClipPtr cut = Clip::Create("r");
        cut->CreateChild(nullptr, "a");
        // The files first differ in a's child count, 1 against 0, so the record starts 8 + 4 = 12
        // bytes on. The spliced file keeps the count of 1, and its one child is the object named
        // by the id.
        cases.push_back({"b replaced by r or a", full, cut, 12, 0, 2});
    }
    {
        // r holding the clip x as its content, and r with none (class id -1).
        const ClipPtr full = Clip::Create("r");
        full->SetContent(Clip::Create("x"));
        // Here the difference is the class id itself, so the record starts at once.
        cases.push_back({"r's content replaced by r", full, Clip::Create("r"), 0, 2, 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string full = Save(c.withClip);
        const std::string cut = Save(c.without);
        std::size_t at = 0;
        while (at < cut.size() && full[at] == cut[at])
            ++at;
        const std::size_t record = at + c.recordAfterDifference;
        ASSERT_LT(record + 6, full.size());

        int refused = 0;
        for (char object = 0; object < 4; ++object) {
            // The first file up to and including the 2-byte class id, then a 4-byte object id with
            // its low byte first, then the second file from the end of its own record. An id
            // already in use makes the pointer a reference, so no clip data may follow it.
            const std::string bytes =
                full.substr(0, record + 2) + std::string{object, 0, 0, 0} + cut.substr(record + c.cutRecordSize);
            ClipPtr loaded;
            try {
                Load(bytes, loaded);
            } catch (const Brio::ArchiveLoadError& error) {
                // The clip that closes the loop, or the child whose parent link does not match.
                const std::string why = error.what();
                // Adds 1 for these two messages alone; a refusal for another reason is allowed but
                // does not count as a detected loop.
                refused += why.find("a clip that owns itself") != std::string::npos ||
                           why.find("a child clip whose parent is another clip") != std::string::npos;
                continue;
            }
            // A tree that did load has no loop (broken here, so that a failure leaks nothing).
            std::vector<ClipPtr> seen;
            std::vector<ClipPtr> pending{loaded};
            bool loop = false;
            // Walks children and contents with an explicit stack, since plain recursion would not
            // return from a loop; a clip met a second time is not entered again.
            while (!pending.empty()) {
                const ClipPtr clip = pending.back();
                pending.pop_back();
                if (!clip)
                    continue;
                if (std::find(seen.begin(), seen.end(), clip) != seen.end()) {
                    loop = true;
                    continue;
                }
                seen.push_back(clip);
                for (int i = 0; i < clip->GetChildCount(); ++i)
                    pending.push_back(clip->GetChild(i));
                pending.push_back(boost::dynamic_pointer_cast<Brio::ClipBase>(clip->GetContent()));
            }
            EXPECT_FALSE(loop) << "object " << int(object);
            if (loop) {
                for (const ClipPtr& clip : seen) {
                    clip->RemoveAllChildren();
                    clip->SetContent(nullptr);
                }
            }
        }
        EXPECT_EQ(refused, c.loops);
    }
}

// A clip listed twice makes no loop, but it would be visited twice by a walk over the children, so
// the load refuses it with a message of its own.
TEST_F(ArchiveTest, ASavedTreeIsATree)
{
    // r listing a twice: the record of r's second child, b, made a reference to an earlier
    // object. a and b differ only in their names, so their records have one length, and b's
    // record ends where r's last three fields begin.
    const ClipPtr r = Clip::Create("r");
    r->CreateChild(nullptr, "Aq7");
    r->CreateChild(nullptr, "Bq7");
    const std::string full = Save(r);
    // The odd names are there to be found in the bytes. Each sits at the same offset in its
    // record, and b's record follows a's, so the distance between the names is the length of one
    // record.
    const std::size_t aName = full.find("Aq7");
    const std::size_t bName = full.find("Bq7");
    ASSERT_NE(bName, std::string::npos);
    const std::size_t recordLength = bName - aName;
    const std::size_t bEnd = full.size() - 6;
    // Counting back from b's end gives its start. The assertion then compares the class ids one
    // record apart, which guards the assumed 6 bytes after b.
    const std::size_t bStart = bEnd - recordLength;
    ASSERT_EQ(full.substr(bStart, 2), full.substr(bStart - recordLength, 2)) << "both records open with the class";

    int twice = 0;
    for (char object = 0; object < 6; ++object) {
        const std::string bytes = full.substr(0, bStart + 2) + std::string{object, 0, 0, 0} + full.substr(bEnd);
        ClipPtr loaded;
        try {
            Load(bytes, loaded);
        } catch (const Brio::ArchiveLoadError& error) {
            twice += std::string(error.what()).find("a clip listed as a child twice") != std::string::npos;
            continue;
        }
        // What loads is a tree.
        EXPECT_EQ(Brio::MeasureClipTree(*loaded).clips, 2u + (loaded->GetChildCount() == 2 ? 1 : 0));
    }
    // Of the six ids only a's may give this message; naming r, for one, makes a loop and not a
    // second listing.
    EXPECT_EQ(twice, 1);

    // Transform trees: drawn and moved by recursion through children and renderables.
    using Tree = Brio::TTransformTree;
    struct Case {
        const char* name;
        std::function<void(const boost::shared_ptr<Tree>&, const boost::shared_ptr<Tree>&)> shape;
        const char* message;
    };
    const Case cases[] = {
        {"a child listed twice",
         [](const auto& top, const auto& child) {
             top->AddChild(child);
             top->AddChild(child);
         },
         "a transform tree listed as a child twice"},
        {"a child that is also the renderable",
         [](const auto& top, const auto& child) {
             // Being drawn counts as a way to reach a tree, so one renderable link and one child
             // link to the same tree are already a double listing.
             top->SetRenderable(child);
             top->AddChild(child);
         },
         "a transform tree listed as a child twice"},
        {"a tree below what it draws",
         [](const auto& top, const auto& child) {
             top->SetRenderable(child);
             child->AddChild(top);
         },
         "a transform tree that holds itself"},
        {"a tree drawing itself", [](const auto& top, const auto&) { top->SetRenderable(top); },
         "a transform tree that holds itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto top = boost::make_shared<Tree>();
        const auto child = boost::make_shared<Tree>();
        c.shape(top, child);
        // Saving a loop comes to an end because object tracking writes a tree met again as a
        // reference; it is the load that must refuse the shape.
        const std::string bytes = Save(top);
        // With the bytes taken, the links can go; trees in a loop would otherwise keep each other
        // alive through their shared pointers.
        for (const auto& tree : {top, child}) {
            tree->ClearChildren();
            tree->SetRenderable(nullptr);
        }
        boost::shared_ptr<Tree> loaded;
        try {
            Load(bytes, loaded);
            ADD_FAILURE() << "loaded";
        } catch (const Brio::ArchiveLoadError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(ArchiveTest, TransformTreeRoundTrip)
{
    auto tree = boost::make_shared<Brio::TTransformTree>(boost::make_shared<Brio::TFader>());
    tree->SetPosition(5, 6);
    auto child = boost::make_shared<Brio::TTransformTree>(tree->GetRenderable());
    tree->AddChild(child);
    const std::string bytes = Save(tree);

    boost::shared_ptr<Brio::TTransformTree> loaded;
    Load(bytes, loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetPosition(), BrioVector2(5, 6));
    ASSERT_EQ(loaded->GetChildCount(), 1);
    // The child was never moved from its own origin, so an absolute position of (5, 6) shows that
    // the link to its parent came back.
    EXPECT_EQ(loaded->GetChild(0)->GetAbsolutePosition(), BrioVector2(5, 6));
    ASSERT_TRUE(loaded->GetRenderable());
    EXPECT_EQ(loaded->GetChild(0)->GetRenderable(), loaded->GetRenderable());
}

TEST_F(ArchiveTest, AbsolutePlacementCallbacksAreSavedByName)
{
    const ClipPtr parent = Clip::Create("p");
    parent->SetPosition(30, 20);
    const ClipPtr clip = parent->CreateChild(nullptr, "c");
    const boost::function<void()> place = boost::bind(
        &Brio::TTransform::mTTransformSetTranslationAbsolute, clip->GetTransformPtr(), -100.0f, 250.0f);

    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        // The parent goes first, so the callback's transform is written as a reference to the
        // child already stored. The loaded callback then moves loadedParent's child and not a
        // separate copy, provided both are read in this order.
        out << parent;
        ASSERT_TRUE(Brio::SaveBoostFunction(out, place));
    }
    const std::string bytes = stream.str();
    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    ClipPtr loadedParent;
    in >> loadedParent;
    boost::function<void()> loaded;
    ASSERT_TRUE(Brio::LoadBoostFunction(in, loaded));
    ASSERT_TRUE(loaded);
    // The target is absolute: below a parent at (30, 20) the child needs a local offset of (-130,
    // 230) to stand at (-100, 250).
    loaded();
    EXPECT_EQ(loadedParent->GetChild(0)->GetAbsolutePosition(), BrioVector2(-100, 250));
}

} // namespace
} // namespace BrioTest

