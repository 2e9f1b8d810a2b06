/*
 * Checks how a scene is built from XML text: which sections and elements are accepted, what each
 * attribute does to a clip, and what is left behind when a load is refused. A test usually
 * registers its XML under a file name in the fixture's in-memory files, loads that name into a new
 * scene, and then compares clips, variables and the load message with exact values. Most inputs
 * are written so that a wrong rule gives a different number, for instance two clips of one name at
 * different positions. The last test reads real data files from the source tree instead. The tests
 * also pin the order of children, because duplicates are settled by which one was read first.
 */
#include "MemoryFiles.h"
#include "SceneTestSupport.h"

#include "framework/core/AppHooks.h"
#include "framework/scene/Scene.h"
#include "framework/scene/TransModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include "support/SourceDir.h"

namespace BrioTest {
namespace {

using Brio::BrioVector2;
using Brio::Clip;
using Brio::ClipPtr;
using Brio::Color;
using Brio::Scene;

class SceneFileTest : public ::testing::Test {
protected:
    // The result is checked with EXPECT, which does not stop the test, so the scene comes back
    // even when the load was refused and the caller can look at what it left behind. Pass false
    // for files that have to be refused.
    boost::shared_ptr<Scene> Load(const std::string& name, bool expected = true)
    {
        auto scene = Scene::Create();
        EXPECT_EQ(scene->LoadFile(name), expected) << name << ": " << scene->GetLoadMessage();
        return scene;
    }

    // Joins the names of the direct children with commas. An unnamed child adds nothing between
    // its commas, so "x" followed by two unnamed clips gives "x,,". A null clip gives an empty
    // string, the same as a clip without children.
    static std::string Names(const ClipPtr& clip)
    {
        std::string names;
        for (int i = 0; clip && i < clip->GetChildCount(); ++i)
            names += (i ? "," : "") + clip->GetChild(i)->GetName();
        return names;
    }

    // Only adds const, so that the calls go through the const members of Clip. The pointer is
    // dereferenced and must not be null.
    static const Clip& AsClip(const ClipPtr& clip) { return static_cast<const Clip&>(*clip); }

    // The test framework builds a new fixture for each test, so two tests can use one file name,
    // such as "vars.xml", for different texts.
    MemoryFiles mFiles;
};

// The shortest scene that loads. The file has no library element, yet "_library" has to exist and
// be empty, and the root gets its fixed name without any attribute.
TEST_F(SceneFileTest, MinimalScene)
{
    mFiles.Add("ok_min.xml", "<scene><root/></scene>");
    const auto scene = Load("ok_min.xml");
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->GetSection(), Scene::SECTION_NONE);
    EXPECT_EQ(scene->GetLoadMessage(), "");
    ASSERT_TRUE(scene->GetRoot());
    EXPECT_EQ(scene->GetRoot()->GetName(), "_root");
    EXPECT_EQ(scene->GetRoot()->GetChildCount(), 0);
    EXPECT_EQ(scene->GetClip("_library")->GetName(), "_library");
    EXPECT_EQ(scene->GetClip("_library")->GetChildCount(), 0);
    EXPECT_EQ(scene->GetRoot()->GetScene(), scene);
}

// Hooks whose only answer that matters is whether the program is ending.
class EndingHooks : public Brio::AppHooks {
public:
    Brio::BrioAppBase* HookedApp() override { return nullptr; }
    int CurrentCursor() override { return 0; }
    void ChangeCursor(int) override {}
    bool CustomCursorsShown() override { return false; }
    std::wstring LocalizedString(const std::string&) const override { return L""; }
    void StoreString(const std::string&, const std::wstring&) override {}
    void DeleteLater(Brio::DeferredObject*) override {}
    bool LoaderStarting(int) override { return false; }
    bool LoadGroup(const std::string&) override { return false; }
    void LoaderDone() override {}
    bool StopRequested() const override { return mEnding; }

    // Switched by the test between loads; the reader sees it through StopRequested().
    bool mEnding = false;
};

// Millions of variables or clip-body elements take seconds to read: a program that is ending
// stops between runs of them, and the load is refused.
TEST_F(SceneFileTest, LongReadingsStopWhenTheProgramIsEnding)
{
    // The root comes first and is already complete, so only the interrupted variables can make
    // this load fail.
    std::string variables = "<scene><root/><variables>";
    for (int i = 0; i < 5000; ++i)
        variables += "<var name='v" + std::to_string(i) + "' value='1'/>";
    // "last" stands behind the 5000 others, so finding it proves that the reading went to the end,
    // and not finding it proves that it stopped on the way.
    mFiles.Add("vars.xml", variables + "<var name='last' value='1'/></variables></scene>");
    std::string body = "<scene><root><clip name='c'>";
    for (int i = 0; i < 5000; ++i)
        body += "<int name='i" + std::to_string(i) + "' value='1'/>";
    mFiles.Add("body.xml", body + "</clip><clip name='last'/></root></scene>");
    // Each file comes with the question that tells whether its final element was reached: a
    // variable in one, a clip after the long body in the other.
    const struct {
        const char* file;
        std::function<bool(const Scene&)> readToTheEnd;
    } cases[] = {
        {"vars.xml", [](const Scene& scene) { return scene.FindVar("last") != nullptr; }},
        {"body.xml", [](const Scene& scene) { return scene.GetClip("_root.last") != nullptr; }},
    };
    EndingHooks hooks;
    // The hooks are a local object while the pointer to them is global, so the old pointer is kept
    // to be put back before this function ends.
    Brio::AppHooks* const saved = Brio::gAppHooks;
    Brio::gAppHooks = &hooks;
    for (const auto& c : cases) {
        // The run with ending false comes first and shows that the same text loads completely when
        // nothing asks it to stop.
        for (const bool ending : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (ending ? ", ending" : ""));
            hooks.mEnding = ending;
            const auto scene = Load(c.file, !ending);
            EXPECT_EQ(c.readToTheEnd(*scene), !ending);
            if (ending) {
                EXPECT_EQ(scene->GetLoadMessage(), "the reading was stopped: the program is ending");
            }
        }
    }
    // The loop above uses only EXPECT checks, which do not return early. An ASSERT there could
    // leave the test before this line and keep the global pointing at a destroyed object.
    Brio::gAppHooks = saved;
}

// Each text breaks one rule, and the message is compared whole, including the space that some
// messages have after the closing quote and others do not. Stray text is reported like an element:
// "words" is named as an unexpected section.
TEST_F(SceneFileTest, EveryErrorEndsTheLoadWithItsMessage)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<Scene><root/></Scene>", "Oczekiwalem sekcji 'scene'a dostalem 'Scene'"},
        {"</stray><scene><root/></scene>", "Nieoczekiwana sekcja 'stray'"},
        {"<scene><variables><var name='kept' value='1'/></variables><library/></scene>",
         "Brak sekcji 'root' w scenie !"},
        {"<scene><root/><root/></scene>", "Nieoczekiwana sekcja 'root' "},
        {"<scene><library/><root/><library/></scene>", "Nieoczekiwana sekcja 'library' "},
        {"<scene><root/><other/></scene>", "Nieoczekiwana sekcja 'other' "},
        {"<scene><root/><variables><foo/></variables></scene>", "Nieoczekiwany obiekt 'foo' "},
        {"<scene><root/><variables>words</variables></scene>", "Nieoczekiwana sekcja 'words' "},
        {"<scene><root/><variables><var name='a' value='1'><var name='b'/></var></variables></scene>",
         "Brak zamkniecia elementu"},
        {"<scene><root><int name='i' value='1'><clip/></int></root></scene>",
         "Brak zamkniecia elementu"},
        {"<scene><root/><variables><var name='a' value='1'>", "Brak zamkniecia elementu"},
    };
    for (const Case& c : cases) {
        // One name serves all the cases, so adding it again has to replace the text of the case
        // before.
        mFiles.Add("error.xml", c.text);
        const auto scene = Load("error.xml", false);
        EXPECT_EQ(scene->GetLoadMessage(), c.message) << c.text;
        EXPECT_FALSE(scene->IsLoaded());
        EXPECT_EQ(scene->GetSection(), Scene::SECTION_NONE);
        // The root is a fresh empty one.
        ASSERT_TRUE(scene->GetRoot());
        EXPECT_EQ(scene->GetRoot()->GetName(), "_root");
        // This holds even where a valid root had already been read before the error, as in the
        // case with two roots.
        EXPECT_EQ(scene->GetRoot()->GetChildCount(), 0) << c.text;
    }

    const auto missing = Load("missing.xml", false);
    // The escapes are the UTF-8 bytes of U+00EA and U+00E6, and the comparison is byte for byte. A
    // hex escape takes in all hex digits that follow, so the space after each one is what ends it.
    EXPECT_EQ(missing->GetLoadMessage(), "Nie mog\xC3\xAA otworzy\xC3\xA6 pliku missing.xml");
    int value = 0;
    EXPECT_FALSE(missing->QueryVarInt("anything", value, 0));

    // Variables read before the error stay.
    mFiles.Add("noroot.xml", "<scene><variables><var name='kept' value='1'/></variables></scene>");
    const auto noRoot = Load("noroot.xml", false);
    EXPECT_TRUE(noRoot->QueryVarInt("kept", value, 0));
}

// Loads a good file and then a refused one into the same scene, because the question is what
// survives from both. Variables from either file and from the merge stay, while clips read before
// the error are dropped.
TEST_F(SceneFileTest, ARefusedFileKeepsTheVariablesItReadButNoneOfItsClipsOrGraphs)
{
    mFiles.Add("before.xml", "<scene><variables><var name='old' value='1'/></variables>"
                             "<root><graph name='old'><node name='a'/></graph></root></scene>");
    mFiles.Add("merged.xml", "<scene><root/><variables><var name='merged' value='2'/></variables></scene>");
    const std::string ownAndMerged = "<variables><var name='own' value='1'/><merge scene='merged.xml'/>"
                                     "</variables>";
    const std::string graph = "<graph name='new'><node name='b'/></graph>";
    // These labels belong to the texts below by position. The loop runs over the texts and indexes
    // this array, so a new text needs a label at the same place.
    const char* const refused[] = {
        "no root",
        "an error in the variables",
        "an error in the root",
    };
    // The error comes at three stages: after the whole file because no root was found, in the
    // variables after a library, and in the root after a graph and a clip were already read.
    const std::string texts[] = {
        "<scene>" + ownAndMerged + "<library><clip name='t'/></library></scene>",
        "<scene><library><clip name='t'/></library><variables><var name='own' value='1'/>"
        "<merge scene='merged.xml'/><foo/></variables><root/></scene>",
        "<scene>" + ownAndMerged + "<library><clip name='t'/></library><root>" + graph +
            "<clip name='c'/><int name='i' value='1'><clip/></int></root></scene>",
    };
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(refused[i]);
        const auto scene = Load("before.xml");
        mFiles.Add("refused.xml", texts[i]);
        // Called directly on the scene that already holds "before.xml"; Load() would create a new
        // one and lose the old variable and graph.
        EXPECT_FALSE(scene->LoadFile("refused.xml"));
        EXPECT_TRUE(scene->FindVar("own"));
        EXPECT_TRUE(scene->FindVar("merged"));
        EXPECT_TRUE(scene->FindVar("old"));
        EXPECT_EQ(scene->GetRoot()->GetChildCount(), 0);
        EXPECT_FALSE(scene->GetClip("_library.t"));
        // The size is asserted first because the next line indexes the list. Only the third text
        // contains a graph, so that is the case where "new" could have replaced or joined "old".
        ASSERT_EQ(scene->GetGraphs().size(), 1u);
        EXPECT_EQ(scene->GetGraphs()[0].GetName(), "old");
    }
}

// Covers what is tolerated around the sections: repeated variables sections, a library after the
// root, and a name on the root that does not change "_root".
TEST_F(SceneFileTest, WhatTheSectionsAccept)
{
    // Properties are skipped whole; any order of sections; text after the scene is not read.
    mFiles.Add("sections.xml",
               "<scene><properties><a><b/></a>text</properties><variables/>"
               "<root name='ignored'><clip name='c'/></root>"
               "<library><clip name='late'/></library><variables><var name='v' value='2'/></variables>"
               "</scene><junk/>");
    const auto scene = Load("sections.xml");
    EXPECT_EQ(scene->GetRoot()->GetName(), "_root");
    EXPECT_EQ(Names(scene->GetRoot()), "c");
    EXPECT_TRUE(scene->GetClip("_library.late"));
    int value = 0;
    EXPECT_TRUE(scene->QueryVarInt("v", value, 0));
    EXPECT_EQ(value, 2);

    // No "scene" element at all: false without a message.
    mFiles.Add("empty.xml", "<!-- nothing -->");
    const auto empty = Load("empty.xml", false);
    EXPECT_EQ(empty->GetLoadMessage(), "");

    // A file cut inside the root keeps the clips read so far.
    mFiles.Add("cut.xml", "<scene><root><clip name='a'/><clip name='b'><clip name='c'/>");
    // The load is expected to succeed although "b" and the root are never closed. A variable left
    // open at the end of the file is an error instead, as the refused cases above show.
    const auto cut = Load("cut.xml");
    EXPECT_EQ(Names(cut->GetRoot()), "a,b");
    EXPECT_TRUE(cut->GetClip("_root.b.c"));
}

// Three entries named "Dup" compete: two in this file and one in the merged file. The first one
// read wins, and the merge only brings in names that are new.
TEST_F(SceneFileTest, Variables)
{
    mFiles.Add("vars.xml", R"(<scene><root/><variables>
        <var name="Dup" value="first"/>
        <var name="Dup" value="second"/>
        <var name="Text" value="L#TEXT_ID"/>
        <var name="Flag" value="True"/>
        <struct name="KeyDef" Lay="L#KEY_LAY" Icon="KEY_ICON" Tex="KEY_TEX" Hint="L#HINT"
                Context="CTX" Glimmering="true"/>
        <struct name="Spot" x="10" y="20"/>
        <struct name="Spot" x="99" y="99"/>
        <merge scene="vars_other.xml"/>
      </variables></scene>)");
    mFiles.Add("vars_other.xml", R"(<scene><root/><variables>
        <var name="Dup" value="other"/>
        <var name="Added" value="5"/>
      </variables></scene>)");
    const auto scene = Load("vars.xml");

    EXPECT_EQ(scene->GetVarString("Dup", ""), "first");
    EXPECT_EQ(scene->GetVarString("Added", ""), "5");
    // "L#" stays in a plain variable until it is read.
    EXPECT_EQ(scene->FindVar("Text")->mValue, "L#TEXT_ID");
    EXPECT_EQ(scene->GetVarString("Text", ""), "TEXT_ID");
    // Both the variable and the default start as true, so a false result can only come from the
    // text. "True" with a capital letter counts as false, while the query still answers that the
    // variable exists.
    bool flag = true;
    EXPECT_TRUE(scene->QueryVarBool("Flag", flag, true));
    EXPECT_FALSE(flag);

    // Every attribute becomes a sub-value, "name" included, in the element's attribute order,
    // without its "L#".
    const Brio::sVar* key = scene->FindVar("KeyDef");
    // Asserted because the pointer and its sub-values are dereferenced just below.
    ASSERT_TRUE(key && key->HasSubValues());
    std::string order;
    for (const Brio::sNamedSubVar& sub : *key->mSubValues)
        order += sub.mName + "=" + sub.mValue + " ";
    // The order is not the one written in the file: capital letters sort before small ones, which
    // puts "name" last.
    EXPECT_EQ(order, "Context=CTX Glimmering=true Hint=HINT Icon=KEY_ICON Lay=KEY_LAY Tex=KEY_TEX "
                     "name=KeyDef ");
    EXPECT_EQ(key->mValue, "");

    BrioVector2 spot;
    EXPECT_TRUE(scene->QueryVarPoint("Spot", spot, BrioVector2()));
    // The second "Spot" with 99 and 99 is dropped, so structs follow the same first-wins rule as
    // plain variables.
    EXPECT_EQ(spot, BrioVector2(10, 20));

    // A merged file that cannot be read adds nothing and raises nothing.
    mFiles.Add("vars_bad_merge.xml",
               "<scene><root/><variables><merge scene='nowhere.xml'/><merge scene=''/>"
               "<var name='after' value='1'/></variables></scene>");
    const auto other = Load("vars_bad_merge.xml");
    EXPECT_TRUE(other->FindVar("after"));
}

// An include puts the clips of its file at the place where it stands, and nested includes do the
// same, hence "Inc" and "Deep" between "Tpl" and "Own".
TEST_F(SceneFileTest, LibrariesAndIncludes)
{
    mFiles.Add("lib_main.xml", R"(<scene>
      <library>
        <clip name="Tpl" transx="1"/>
        <include name="..\fixtures\lib_inc.xml"/>
        <clip name="Own"/>
      </library>
      <root><include name="fixtures\lib_inc.xml"/><clip name="InRoot"/></root>
    </scene>)");
    // The backslashes are doubled here but single in the raw string above, so both give the same
    // name. The nested include is written with a backslash while its file is added with a slash,
    // so both separators have to lead to the same file.
    mFiles.Add("..\\fixtures\\lib_inc.xml", R"(<library>
        <clip name="Tpl" transx="2"/>
        <clip name="Inc"/>
        <include name="fixtures\lib_deep.xml"/>
      </library>)");
    mFiles.Add("fixtures/lib_deep.xml", "<library><clip name='Deep'/></library>");
    const auto scene = Load("lib_main.xml");
    // The first template of a name stays; an include inside the root is ignored.
    EXPECT_EQ(Names(scene->GetClip("_library")), "Tpl,Inc,Deep,Own");
    // Position 1 comes from the main file's template; the one of the same name in the included
    // file would have given 2.
    EXPECT_EQ(scene->GetClip("_library.Tpl")->GetPosition(), BrioVector2(1, 0));
    EXPECT_EQ(Names(scene->GetRoot()), "InRoot");
    // Ignoring the include in the root is silent. A failed include in a library would have left
    // its message here.
    EXPECT_EQ(scene->GetLoadMessage(), "");
}

// The load still succeeds when an include fails, but the message of the failure remains readable.
// The clip after the include proves that the outer library goes on being read.
TEST_F(SceneFileTest, AFailedIncludeIsSkipped)
{
    struct Case {
        const char* included;
        const char* message;
        const char* library;
    };
    // A null text means that inc.xml is not added at all, which gives the case of a file that
    // cannot be opened.
    const Case cases[] = {
        {nullptr, "Nie mog\xC3\xAA otworzy\xC3\xA6 pliku inc.xml", "Before,After"},
        {"<scene><clip name='Lost'/></scene>", "Oczekiwalem sekcji 'library'a dostalem 'scene'",
         "Before,After"},
        {"</library>", "Nieoczekiwana sekcja 'library'", "Before,After"},
        // What was read before the error stays.
        {"<library><int name='Half' value='1'><clip/></int></library>", "Brak zamkniecia elementu",
         "Before,Half,After"},
    };
    for (const Case& c : cases) {
        // Each case gets its own set of files, so the inc.xml of one case cannot answer for
        // another.
        MemoryFiles files;
        files.Add("main.xml",
                  "<scene><library><clip name='Before'/><include name='inc.xml'/>"
                  "<clip name='After'/></library><root/></scene>");
        if (c.included)
            files.Add("inc.xml", c.included);
        const auto scene = Load("main.xml");
        EXPECT_EQ(scene->GetLoadMessage(), c.message);
        EXPECT_EQ(Names(scene->GetClip("_library")), c.library);
    }
}

// Without the refusal such a file would be read inside itself without end. The names are spelled
// differently on purpose: ".\loop.xml" has to be recognised as "loop.xml", and "SELF.XML" as
// "self.xml".
TEST_F(SceneFileTest, FilesThatReadThemselvesAreRefused)
{
    // An include that includes itself further down.
    mFiles.Add("loop_main.xml",
               "<scene><library><include name='loop.xml'/><clip name='After'/></library><root/></scene>");
    mFiles.Add("loop.xml", "<library><clip name='Looped'/><include name='.\\loop.xml'/></library>");
    const auto included = Load("loop_main.xml");
    EXPECT_EQ(Names(included->GetClip("_library")), "Looped,After");
    EXPECT_EQ(included->GetLoadMessage(), "Plik loop.xml jest juz wczytywany");

    // Merges of the file being read, in the variables and in a body.
    mFiles.Add("self.xml",
               "<scene><variables><merge scene='SELF.XML'/><var name='a' value='1'/></variables>"
               "<root><merge scene='self.xml'/><clip name='c'/></root></scene>");
    const auto merged = Load("self.xml");
    EXPECT_TRUE(merged->FindVar("a"));
    EXPECT_EQ(Names(merged->GetRoot()), "c");

    // The same file may be read again once it is done.
    mFiles.Add("twice.xml", "<scene><root><merge scene='ok.xml'/><merge scene='ok.xml'/></root></scene>");
    mFiles.Add("ok.xml", "<scene><root><clip name='x'/><clip/></root></scene>");
    // The first merge adds "x" and an unnamed clip. The second drops "x" as a duplicate but adds
    // its unnamed clip, because empty names do not count as equal. The result is "x" and two
    // unnamed clips.
    EXPECT_EQ(Names(Load("twice.xml")->GetRoot()), "x,,");
}

// One scene holds a clip for each attribute rule, so the checks share a root whose own offset of 1
// and half-transparent colour also reach the children.
TEST_F(SceneFileTest, CommonClipAttributes)
{
    mFiles.Add("root_full.xml", R"(<scene>
      <library><clip name="Tpl" transx="10" rotate="90"><clip name="Part"/></clip></library>
      <root transx="1" color="0x80FFFFFF">
        <clip name="s1" scale="2"/>
        <clip name="s2" scale="2" ScaleX="3"/>
        <clip name="s3" scale="2" ScaleX="3" scaleX="4" scaley="5"/>
        <clip name="s4" ScaleY="3" scaleY="4" scaley="6"/>
        <clip name="s5" ScaleX="3" scalex=""/>
        <clip name="flip" bFlipH="true" bFlipV="0" ScaleX="2"/>
        <clip name="rot" rotate="90"/>
        <clip name="right" ScreenAlign="right" transx="-100"/>
        <clip name="anchor" ScreenAlign="center" ScreenVAlign="bottom" transy="-8"/>
        <clip name="other" ScreenAlign="left" ScreenVAlign="top"/>
        <clip name="g101" group="101"/>
        <clip name="g10" group="1 0"/>
        <clip name="gEmpty" group=""/>
        <clip name="hex" color="0xFF00FF00"/>
        <clip name="dec" color="4278255360"/>
        <clip name="flags" visible="false" drawAbsolute="true" bDrawCenter="1" CenterColor="0xFF0000FF"/>
        <clip name="dup" transx="1"/>
        <clip name="dup" transx="2"/>
        <import id="Tpl" name="Copy" transx="5" visible="false" group="11" color="0xFF000000"/>
        <import id="Missing" name="Nothing"/>
        <merge scene="root_other.xml"/>
        <clip name="outer"><clip name="inner1"/><unknown/><clip name="inner2"/></clip>
      </root>
    </scene>)");
    mFiles.Add("root_other.xml",
               R"(<scene><root><clip name="dup" transx="99"/><clip name="Merged" transx="3"/></root>
                  <library><clip name="NotThis"/></library></scene>)");
    const auto scene = Load("root_full.xml");
    const ClipPtr root = scene->GetRoot();
    // A name that is not found is recorded as a failure, and an empty clip is returned so that the
    // checks after it can still dereference the result.
    auto clip = [&](const char* name) {
        const ClipPtr found = root->FindChild(name);
        EXPECT_TRUE(found) << name;
        return found ? found : Clip::Create("");
    };

    struct ScaleCase {
        const char* name;
        BrioVector2 scale;
    };
    // The single-axis attributes override "scale", and spellings differing only in case have a
    // rank: in "s3" scaleX=4 beats ScaleX=3, in "s4" scaley=6 beats both others. An empty value is
    // passed over, so "s5" keeps 3. A flip negates the axis, so "flip" turns 2 into -2, while
    // bFlipV="0" leaves y at 1.
    for (const ScaleCase& c : {ScaleCase{"s1", {2, 2}}, ScaleCase{"s2", {3, 2}}, ScaleCase{"s3", {4, 5}},
                               ScaleCase{"s4", {1, 6}}, ScaleCase{"s5", {3, 1}}, ScaleCase{"flip", {-2, 1}}})
        EXPECT_EQ(clip(c.name)->GetScale(), c.scale) << c.name;
    EXPECT_NEAR(clip("rot")->GetRotationDegrees(), 90.0f, 1e-4f);

    EXPECT_EQ(root->GetPosition(), BrioVector2(1, 0));
    // The alignment gives a base to which the offset is added: the right edge at 1024 minus 100 is
    // 924, and the root's offset of 1 makes it 925 in absolute terms. For "anchor" the centre is
    // 512 and the bottom is 768 minus 8, which is 760.
    EXPECT_EQ(clip("right")->GetPosition(), BrioVector2(924, 0));
    EXPECT_EQ(clip("right")->GetAbsolutePosition(), BrioVector2(925, 0));
    EXPECT_EQ(clip("anchor")->GetPosition(), BrioVector2(512, 760));
    EXPECT_EQ(clip("other")->GetPosition(), BrioVector2(0, 0));

    // The group text is read as binary digits: "101" is 4 + 1 = 5, and in "1 0" the space is
    // skipped, leaving binary 10, which is 2. An empty or absent attribute gives -1.
    EXPECT_EQ(clip("g101")->GetGroup(), 5);
    EXPECT_EQ(clip("g10")->GetGroup(), 2);
    EXPECT_EQ(clip("gEmpty")->GetGroup(), -1);
    EXPECT_EQ(clip("s1")->GetGroup(), -1);

    // The digits after 0x are alpha, red, green and blue in that order, so 0xFF00FF00 is opaque
    // green.
    EXPECT_EQ(AsClip(clip("hex")).GetColor(), Color(0, 255, 0, 255));
    // 4278255360 is the same number as 0xFF00FF00, but without the 0x prefix it is not taken as a
    // colour and the clip stays white.
    EXPECT_EQ(AsClip(clip("dec")).GetColor(), Color::White);
    // The root's colour reaches every child, given after the body.
    EXPECT_EQ(AsClip(clip("hex")).GetParentColor(), Color(255, 255, 255, 128));
    EXPECT_EQ(AsClip(clip("Merged")).GetParentColor(), Color(255, 255, 255, 128));

    const Clip& flags = AsClip(clip("flags"));
    EXPECT_FALSE(flags.IsVisible());
    EXPECT_TRUE(flags.IsDrawAbsolute());
    EXPECT_TRUE(flags.GetDrawCenter());
    EXPECT_EQ(flags.GetDrawCenterColor(), 0xFF0000FFu);
    EXPECT_TRUE(clip("s1")->IsVisible());
    EXPECT_FALSE(clip("s1")->IsDrawAbsolute());

    // The later "dup" at 2 and the one at 99 from the merged file are both dropped.
    EXPECT_EQ(clip("dup")->GetPosition(), BrioVector2(1, 0));

    // The import: a renamed copy of the template, changed on top of its own transform.
    const ClipPtr copy = clip("Copy");
    // The template's 10 plus the import's 5. The offset is added outside the template's rotation
    // of 90 degrees; applied inside it, the 5 would have gone along y.
    EXPECT_EQ(copy->GetPosition(), BrioVector2(15, 0));
    EXPECT_NEAR(copy->GetRotationDegrees(), 90.0f, 1e-4f);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_EQ(copy->GetGroup(), 3);
    EXPECT_EQ(Names(copy), "Part");
    // The children are copied too, so changing the import cannot change the template.
    EXPECT_NE(copy->GetChild(0), scene->GetClip("_library.Tpl.Part"));
    EXPECT_EQ(AsClip(copy).GetColor(), Color::White); // an import takes no colour
    EXPECT_FALSE(root->FindChild("Nothing"));

    // The merge adds the root clips whose names are new here, after the transform push.
    EXPECT_EQ(clip("Merged")->GetAbsolutePosition(), BrioVector2(4, 0));
    EXPECT_FALSE(root->FindChild("NotThis"));

    // The unknown element's end tag ended the body of "outer": "inner2" went to the root, and
    // the end tag of "outer" ended the root.
    EXPECT_EQ(Names(clip("outer")), "inner1");
    EXPECT_EQ(Names(root), "s1,s2,s3,s4,s5,flip,rot,right,anchor,other,g101,g10,gEmpty,hex,dec,"
                           "flags,dup,Copy,Merged,outer,inner2");
}

// The place of the merge element decides which part of the other file is used: here its library,
// so "RootClip" stays out. "Mine" remains at 0 because the local template was read first.
TEST_F(SceneFileTest, MergeIntoTheLibraryTakesTheOtherLibrary)
{
    mFiles.Add("lib_merge.xml",
               "<scene><library><clip name='Mine'/><merge scene='other.xml'/></library><root/></scene>");
    mFiles.Add("other.xml",
               "<scene><library><clip name='Mine' transx='9'/><clip name='Theirs'/></library>"
               "<root><clip name='RootClip'/></root></scene>");
    const auto scene = Load("lib_merge.xml");
    EXPECT_EQ(Names(scene->GetClip("_library")), "Mine,Theirs");
    EXPECT_EQ(scene->GetClip("_library.Mine")->GetPosition(), BrioVector2(0, 0));
}

// Modifier elements are clips that also carry a modifier and accept the common attributes, while
// value elements become invisible clips that hold a value.
TEST_F(SceneFileTest, ModifierAndValueElements)
{
    mFiles.Add("elements.xml", R"(<scene><root>
        <waver name="w" fWaveScaleX="5" fWaveSpeedX="2" fXDampingScaleFact="3" fYDampingScaleFact="-1"
               fRotateScale="4" fRotateSpeed="1" bEnabled="false" transx="2" color="0x80FFFFFF"
               visible="false" group="1">
          <clip name="in"/>
        </waver>
        <rotator name="r" fRotationDampingFact="-5000" fRotationSpeed="90" fRotationMinSpeed="10"/>
        <scaler name="s" fScaleSpeedX="3" fYDampingScaleFact="0.5"/>
        <int name="i" value="12"/>
        <float name="f" value="2.5" transx="100"/>
        <bool name="b" value="true"/>
        <string name="str" value="L#KEEP"/>
        <int name="bad" value="12345678901"/>
      </root></scene>)");
    const auto scene = Load("elements.xml");

    const ClipPtr w = scene->GetClip("_root.w");
    ASSERT_TRUE(w);
    // The cast gives null when the clip has another kind of modifier, so the assertion after it
    // also checks the type.
    const auto waver = boost::dynamic_pointer_cast<Brio::TWaver>(w->GetTransModifier());
    ASSERT_TRUE(waver);
    EXPECT_EQ(waver->fWaveScaleX, 5.0f);
    EXPECT_EQ(waver->fWaveSpeedX, 2.0f);
    // Damping factors are limited to the range 0 to 1: the 3 in the file becomes 1, and the -1 for
    // y becomes 0. The scaler's 0.5 below lies inside the range and is kept.
    EXPECT_EQ(waver->fXDampingScaleFact, 1.0f);
    EXPECT_EQ(waver->fYDampingScaleFact, 0.0f);
    EXPECT_EQ(waver->fRotateScale, 4.0f);
    EXPECT_EQ(waver->fRotateSpeed, 1.0f);
    EXPECT_FALSE(waver->bEnabled);
    EXPECT_EQ(w->GetPosition(), BrioVector2(2, 0));
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(w->GetGroup(), 1);
    EXPECT_EQ(AsClip(scene->GetClip("_root.w.in")).GetParentColor().mAlpha, 128);

    const auto rotator =
        boost::dynamic_pointer_cast<Brio::TRotator>(scene->GetClip("_root.r")->GetTransModifier());
    ASSERT_TRUE(rotator);
    // The rotator's damping has its own lower limit, so -5000 is raised to -1000.
    EXPECT_EQ(rotator->fRotationDampingFact, -1000.0f);
    EXPECT_EQ(rotator->fRotationSpeed, 90.0f);
    EXPECT_EQ(rotator->fRotationMinSpeed, 10.0f);
    EXPECT_TRUE(rotator->bEnabled);

    const auto scaler =
        boost::dynamic_pointer_cast<Brio::TScaler>(scene->GetClip("_root.s")->GetTransModifier());
    ASSERT_TRUE(scaler);
    // Neither scale is given in the file, so these are the defaults.
    EXPECT_EQ(scaler->fScaleX, 1.0f);
    EXPECT_EQ(scaler->fScaleY, 1.0f);
    EXPECT_EQ(scaler->fScaleSpeedX, 3.0f);
    EXPECT_EQ(scaler->fYDampingScaleFact, 0.5f);

    struct VarCase {
        const char* path;
        const char* text;
        int i;
        float f;
    };
    // One value is read in three ways. 2.5 is written with six decimals and cut to 2 as an
    // integer; true counts as 1; text that is no number gives 0. "L#" stays in the string, unlike
    // in GetVarString(). 12345678901 does not fit a 32-bit integer and ends as 0.
    const VarCase vars[] = {
        {"_root.i", "12", 12, 12.0f},
        {"_root.f", "2.500000", 2, 2.5f},
        {"_root.b", "true", 1, 1.0f},
        {"_root.str", "L#KEEP", 0, 0.0f},
        {"_root.bad", "0", 0, 0.0f},
    };
    for (const VarCase& c : vars) {
        const ClipPtr holder = scene->GetClip(c.path);
        ASSERT_TRUE(holder) << c.path;
        EXPECT_FALSE(holder->IsVisible()) << c.path;
        const auto var = scene->GetContentAs<Brio::TClipVar>(c.path);
        ASSERT_TRUE(var) << c.path;
        EXPECT_EQ(var->GetString(), c.text) << c.path;
        EXPECT_EQ(var->GetInt(), c.i) << c.path;
        EXPECT_EQ(var->GetFloat(), c.f) << c.path;
    }
    // Value elements take no transform.
    EXPECT_EQ(scene->GetClip("_root.f")->GetPosition(), BrioVector2(0, 0));
}

TEST_F(SceneFileTest, EveryClipHasItsParentsColourAndWorldMatrix)
{
    // Nested clip elements, modifiers, imports of nested templates, merged trees and value
    // clips, each with its own colour and transform: every clip read ends with its parent's
    // world matrix and its parent's colour pushed down, as if each change had been pushed at
    // once.
    mFiles.Add("nest.xml", R"(<scene>
      <library>
        <clip name="Tpl" transx="10" rotate="90" color="0x80FF8040">
          <clip name="A" ScaleX="2" color="0xC0FFFFFF"><clip name="B" transy="3"><int name="v" value="1"/></clip></clip>
        </clip>
        <waver name="W" transx="2" color="0xFF00FFFF"><clip name="below" transx="1" color="0x80FFFFFF"/></waver>
      </library>
      <root transx="1" transy="2" color="0xF0FFFFFF">
        <clip name="p" transx="5" rotate="30" color="0x80FF00FF">
          <clip name="q" scale="2" color="0xFFFF0000">
            <import id="Tpl" name="copy" transx="7"/>
            <rotator name="r" transy="4" color="0x40FFFFFF"><clip name="s" transx="1"/></rotator>
          </clip>
          <merge scene="part.xml"/>
        </clip>
        <import id="W" name="w"/>
      </root>
    </scene>)");
    // The merged file's root has an offset and a colour of its own, but "m" is attached under "p"
    // and must end with the matrix and colour of "p".
    mFiles.Add("part.xml", R"(<scene><root transx="50" color="0x10101010">
        <clip name="m" transx="3" color="0x80808080"><clip name="n" rotate="45"/></clip></root></scene>)");
    const auto scene = Load("nest.xml");
    int checked = 0;
    // A std::function is needed because the lambda calls itself through its own name, captured by
    // reference.
    const std::function<void(const ClipPtr&)> check = [&](const ClipPtr& parent) {
        const Clip& p = AsClip(parent);
        // What a clip hands down is its own colour combined with what it received from its parent.
        const Color pushed = Brio::ModulateColors(p.GetColor(), p.GetParentColor());
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            const ClipPtr child = parent->GetChild(i);
            SCOPED_TRACE(child->GetFullName());
            const Brio::BrioTransform2D has = child->GetParentMatrix();
            const Brio::BrioTransform2D world = parent->GetWorldMatrix();
            // Compares the bits instead of using a tolerance, so a matrix computed in a different
            // order of operations can fail even if it is nearly equal.
            EXPECT_EQ(std::memcmp(&has, &world, sizeof has), 0);
            // The library is never coloured: its templates keep what they were read with.
            if (parent != scene->GetClip("_library")) {
                // Only the direct children of the library are exempt. Deeper clips, such as "A"
                // inside "Tpl", are still checked against their parent.
                EXPECT_EQ(AsClip(child).GetParentColor(), pushed);
            }
            ++checked;
            check(child);
        }
    };
    check(scene->GetRoot());
    check(scene->GetClip("_library"));
    // Guards against a walk that checks too little. Under the root are p, q, copy, A, B, v, r, s,
    // m, n, w and below; in the library are Tpl, A, B, v, W and below.
    EXPECT_EQ(checked, 12 + 6);
    // Spells out the chain by hand, innermost call first: the root's colour, then those of "p",
    // "q", "copy" and "A". The colour of "copy" is the one its template had.
    EXPECT_EQ(AsClip(scene->GetClip("_root.p.q.copy.A.B")).GetParentColor(),
              Brio::ModulateColors(Color(255, 255, 255, 0xC0),
                                   Brio::ModulateColors(Color(0xFF, 0x80, 0x40, 0x80),
                                                        Brio::ModulateColors(Color(255, 0, 0, 255),
                                                                             Brio::ModulateColors(Color(255, 0, 255, 0x80),
                                                                                                  Color(255, 255, 255, 0xF0))))));
}

TEST_F(SceneFileTest, FiveThousandSiblingsKeepTheirOrderAndTheFirstOfEachName)
{
    // Clip i is named n(i mod 4000), every tenth one has no name; each holds a child placed at
    // x = i, so the clip a path finds tells which of its name it is.
    std::string text = "<scene><root><clip name=\"g\">";
    for (int i = 0; i < 5000; ++i) {
        // For example, clip 4000 is called n0 again and is dropped as a duplicate, while clip 4009
        // has no name and is kept.
        const std::string name = i % 10 == 9 ? "" : "n" + std::to_string(i % 4000);
        text += "<clip name=\"" + name + "\"><clip name=\"inner\" transx=\"" + std::to_string(i) + "\"/></clip>";
    }
    mFiles.Add("siblings.xml", text + "</clip></root></scene>");
    const auto scene = Load("siblings.xml");
    const ClipPtr group = scene->GetClip("_root.g");
    ASSERT_TRUE(group);

    std::vector<int> expected;
    for (int i = 0; i < 5000; ++i) {
        // The first 4000 clips all stay, and of the last 1000 only the 100 unnamed ones, so 4100
        // are expected.
        if (i < 4000 || i % 10 == 9)
            expected.push_back(i);
    }
    ASSERT_EQ(group->GetChildCount(), static_cast<int>(expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const ClipPtr child = group->GetChild(static_cast<int>(k));
        // After the duplicates are removed, position and number drift apart: the child at index
        // 4000 is clip 4009. ASSERT stops at the first wrong one instead of reporting thousands.
        ASSERT_EQ(child->GetChild(0)->GetPosition().x, static_cast<float>(expected[k])) << k;
    }
    // None of these numbers ends in 9, so each of the clips has a name. For 0 and 8 the file also
    // holds a later clip of the same name, numbers 4000 and 4008, which must not be found.
    for (const int i : {0, 8, 1234, 3998}) {
        const ClipPtr inner = scene->GetClip("_root.g.n" + std::to_string(i) + ".inner");
        ASSERT_TRUE(inner) << i;
        EXPECT_EQ(inner->GetPosition().x, static_cast<float>(i)) << "the first clip of the name";
        // Index and number agree here because nothing is dropped among the first 4000 clips.
        EXPECT_EQ(group->FindChildIndex("n" + std::to_string(i)), i);
    }
    EXPECT_FALSE(scene->GetClip("_root.g.n3999")) << "clip 3999 has no name, 7999 is not in the file";
    EXPECT_EQ(group->FindChildIndex(""), 9) << "the first unnamed clip";
}

// Reads data files from disk, so it depends on the source folder being available when the tests
// run.
TEST_F(SceneFileTest, DemoDataScenes)
{
    const std::string folder = std::string(BrioTest::SourceDir()) + "/data/properties/";
    const auto setList = Load(folder + "SetList.xml");
    EXPECT_TRUE(setList->GetClip("_root"));

    // The application reads its properties whatever the load answers.
    auto points = Scene::Create();
    // LoadFile() is called directly because Load() would check its answer, and here only the
    // variables matter. They stay readable even after a refused load.
    points->LoadFile(folder + "PointsMap.xml");
    int divider = 0;
    // The default of -66 differs from the expected 3, so the value must have come from the file.
    EXPECT_TRUE(points->QueryVarInt("COMBO_DIVIDER", divider, -66));
    EXPECT_EQ(divider, 3);
}

} // namespace
} // namespace BrioTest
