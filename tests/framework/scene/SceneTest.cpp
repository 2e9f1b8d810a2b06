/*
 * Loads scenes from XML text held in memory and checks what can be asked of them: clips found by
 * dotted path, variables converted by type, description structs read over defaults, and frames
 * passed to the clip tree. Most tests build a fresh scene through SceneFrom, then run a table of
 * cases whose rows carry the input and the expected result. The XML constants are shared between
 * tests, so changing a clip, its order or a value there shifts expectations in several places.
 * Contents from MakeRecording stand in where a test has to see which object was stored or called.
 */
#include "MemoryFiles.h"
#include "SceneTestSupport.h"

#include "framework/scene/ObjectDesc.h"
#include "framework/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace BrioTest {
namespace {

using Brio::BrioVector2;
using Brio::ClipPtr;
using Brio::Scene;

// A scene read from text.
boost::shared_ptr<Scene> SceneFrom(const std::string& text)
{
    // The files live only as long as this function, so the returned scene has to work from what
    // LoadFile has already read.
    MemoryFiles files;
    files.Add("test.xml", text);
    auto scene = Scene::Create();
    // A failed load is reported with the scene's own message but doesn't stop the test, as
    // EXPECT_TRUE goes on and the scene is returned either way. The name test.xml matters too:
    // NumbersWithinARange expects it at the start of its messages.
    EXPECT_TRUE(scene->LoadFile("test.xml")) << scene->GetLoadMessage();
    return scene;
}

// Child order counts here: Menu, lava and the unnamed clip are children 0, 1 and 2 of the root,
// and tests fetch them by index. The unnamed clip is there so that a path with an empty part,
// "_root..x", has something to find.
const char* const kTree = R"(<scene>
  <library><clip name="Tpl"/></library>
  <root>
    <clip name="Menu"><clip name="Button"/></clip>
    <clip name="lava"><clip name="img"/></clip>
    <clip name=""><clip name="x"/></clip>
  </root>
</scene>)";

// An empty part counts at the start or in the middle of a path but not after a final dot: "a..b"
// gives three parts, "_root.Menu." two, and "." a single empty one. An empty path has no parts at
// all.
TEST(ScenePathTest, SplittingPaths)
{
    struct Case {
        const char* path;
        std::vector<std::string_view> parts;
    };
    const Case cases[] = {
        {"", {}},
        {"_root", {"_root"}},
        {"_root.lava.img", {"_root", "lava", "img"}},
        {"_root.Menu.", {"_root", "Menu"}},
        {".a", {"", "a"}},
        {"a..b", {"a", "", "b"}},
        {".", {""}},
        {"a.b.c.d", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> parts;
        Scene::SplitClipPath(c.path, parts);
        EXPECT_EQ(parts, c.parts) << '"' << c.path << '"';
        // Into room for three parts: the same parts, or -1 for more.
        std::string_view few[3];
        // The overload with a fixed array returns the number of parts instead of filling a vector.
        // With room for three, "a.b.c" style paths fit exactly, while "a.b.c.d" has to give -1
        // rather than a shortened result.
        const int count = Scene::SplitClipPath(c.path, few, 3);
        if (c.parts.size() > 3)
            EXPECT_EQ(count, -1) << '"' << c.path << '"';
        else
            EXPECT_EQ(std::vector<std::string_view>(few, few + std::max(count, 0)), c.parts) << '"' << c.path << '"';
    }
}

// The drop number says how many parts to leave off the end before looking up. From
// "_root.lava.img", 1 leads to lava and 2 to the root; 3 leaves nothing and 4 is more than there
// is, and both give null. Names match by exact case, and a missing part in the middle ends the
// search with null.
TEST(ScenePathTest, LookingClipsUp)
{
    const auto scene = SceneFrom(kTree);
    const ClipPtr root = scene->GetRoot();
    const ClipPtr menu = root->GetChild(0);
    struct Case {
        const char* path;
        int drop;
        ClipPtr expected;
    };
    const Case cases[] = {
        {"_root", 0, root},
        {"_library", 0, scene->GetClip("_library")},
        {"_library.Tpl", 0, scene->GetClip("_library")->GetChild(0)},
        {"root", 0, nullptr},
        {"_Root", 0, nullptr},
        {"", 0, nullptr},
        {"_root.Menu", 0, menu},
        {"_root.Menu.", 0, menu},
        {"_root.Menu.Button", 0, menu->GetChild(0)},
        {"_root..x", 0, root->GetChild(2)->GetChild(0)},
        {"_root.lava.img", 1, root->GetChild(1)},
        {"_root.lava.img", 2, root},
        {"_root.lava.img", 3, nullptr},
        {"_root.lava.img", 4, nullptr},
        {"_root.Missing.img", 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene->FindClip(c.path, c.drop), c.expected) << c.path << " less " << c.drop;
    // The table takes its expected library clip from GetClip itself, so two nulls would compare
    // equal there. This line rules that out.
    EXPECT_TRUE(scene->GetClip("_library"));

    // Paths of more parts than real scenes use resolve the same way.
    std::string path = "_root";
    ClipPtr deepest = root;
    for (int level = 0; level < 40; ++level) {
        // Each new clip becomes the parent of the next, which makes a chain of 40 below the root
        // and a path of 41 parts.
        deepest = deepest->CreateChild(nullptr, "d" + std::to_string(level));
        path += ".d" + std::to_string(level);
    }
    EXPECT_EQ(scene->GetClip(path), deepest);
    EXPECT_EQ(scene->FindClip(path, 1), deepest->GetParent());
    // FindChild takes a path relative to the clip it's called on, so the six characters of
    // "_root." are cut off and the search starts at "d0".
    EXPECT_EQ(root->FindChild(path.substr(6)), deepest);
    EXPECT_FALSE(scene->GetClip(path + ".none"));
}

// The steps build on each other: lava is removed first, then Menu gets a content, is replaced
// twice and finally receives a child. Moving a step changes what the later paths find.
TEST(ScenePathTest, EditingByPath)
{
    const auto scene = SceneFrom(kTree);
    // The root can't be removed by path. A path that finds nothing also gives false, which is why
    // removing lava a second time fails.
    EXPECT_FALSE(scene->RemoveClip("_root"));
    EXPECT_FALSE(scene->RemoveClip("_root.Nothing"));
    EXPECT_TRUE(scene->RemoveClip("_root.lava"));
    EXPECT_FALSE(scene->RemoveClip("_root.lava"));
    EXPECT_FALSE(scene->GetClip("_root.lava"));

    const auto content = MakeRecording();
    EXPECT_TRUE(scene->SetClipContent("_root.Menu", content));
    EXPECT_FALSE(scene->SetClipContent("_root.None", content));
    EXPECT_EQ(scene->GetClipContent("_root.Menu"), content);
    EXPECT_EQ(scene->GetContentAs<RecordingContent>("_root.Menu"), content);
    // Asking for a content as a type it isn't gives null, although the clip does have a content.
    EXPECT_EQ(scene->GetContentAs<Brio::TClipVar>("_root.Menu"), nullptr);

    // The path names the child to replace; its parent is looked up.
    const ClipPtr replaced = scene->ReplaceClipContent("_root.Menu", MakeRecording(), "Menu", false);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(scene->GetClip("_root.Menu"), replaced);
    // The replacement takes over the old clip's place among its siblings, so Menu is still child 0
    // and not moved to the end.
    EXPECT_EQ(scene->GetRoot()->GetChild(0), replaced);
    const ClipPtr copied = scene->ReplaceClip("_root.Menu", scene->GetClip("_library.Tpl"), "Menu", false);
    EXPECT_EQ(scene->GetClip("_root.Menu"), copied);
    // With no clip at "_nowhere" there's no parent to put the replacement in, and the result is
    // null.
    EXPECT_FALSE(scene->ReplaceClip("_nowhere.Menu", copied, "Menu", false));

    const ClipPtr added = scene->AddClipCopy("_root.Menu", scene->GetClip("_library.Tpl"));
    ASSERT_TRUE(added);
    EXPECT_EQ(scene->GetClip("_root.Menu.Tpl"), added);
    // A second copy is refused with null because Menu already has a child named Tpl, the name the
    // first copy brought along from the library.
    EXPECT_FALSE(scene->AddClipCopy("_root.Menu", scene->GetClip("_library.Tpl")));
}

// A caller that moves a clip by path gets a usable transform even when the path finds nothing. It
// starts at position (0, 0), scale (1, 1) and no rotation, and changes to it don't reach the
// scene's Menu clip.
TEST(ScenePathTest, TransformOfAMissingClipIsDetached)
{
    const auto scene = SceneFrom(kTree);
    EXPECT_EQ(scene->GetTransform("_root.Menu"), scene->GetClip("_root.Menu"));
    const auto loose = scene->GetTransform("_root.Nothing");
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->GetPosition(), BrioVector2(0, 0));
    EXPECT_EQ(loose->GetScale(), BrioVector2(1, 1));
    EXPECT_EQ(loose->GetRotation(), 0.0f);
    loose->SetPosition(9, 9);
    EXPECT_EQ(scene->GetClip("_root.Menu")->GetPosition(), BrioVector2(0, 0));
}

// The odd values are deliberate inputs: leading blanks and trailing letters around a number,
// "true" in two letter cases, a localized prefix once, twice and with nothing after it, and a
// variable without a value. The structs cover a missing coordinate, a word and a number too large
// for a float.
const char* const kVariables = R"(<scene><root/><variables>
  <var name="one" value="1"/>
  <var name="yes" value="true"/>
  <var name="Yes" value="True"/>
  <var name="num" value="  42abc"/>
  <var name="neg" value="-7"/>
  <var name="word" value="abc"/>
  <var name="pi" value="3.25"/>
  <var name="text" value="L#TEXT_ID"/>
  <var name="twice" value="L#L#ID"/>
  <var name="short" value="L#"/>
  <var name="novalue"/>
  <struct name="pos" x="12.5" y="-3"/>
  <struct name="half" x="7"/>
  <struct name="bad" x="huge" y="1e999"/>
</variables></scene>)";

// A variable that exists but doesn't convert is still found, and it reads as false or 0, not as
// the default. The default is used only when the name is missing: "word" read as a float with
// default 5 gives 0, while "missing" gives 5.
TEST(SceneVariableTest, Conversions)
{
    const auto scene = SceneFrom(kVariables);
    struct BoolCase {
        const char* name;
        bool def, expected, found;
    };
    // Both letter case and the whole text count for booleans: "True" and "  42abc" read as false
    // even against a default of true.
    for (const BoolCase& c : {BoolCase{"one", false, true, true}, BoolCase{"yes", false, true, true},
                              BoolCase{"Yes", true, false, true}, BoolCase{"num", true, false, true},
                              BoolCase{"missing", true, true, false}}) {
        // Starting from the opposite of the expected value makes the case fail if the query
        // returns without writing its output.
        bool value = !c.expected;
        EXPECT_EQ(scene->QueryVarBool(c.name, value, c.def), c.found) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }

    struct IntCase {
        const char* name;
        int expected;
        bool found;
    };
    // Integer reading skips leading blanks and stops at the first character that doesn't fit, so "
    // 42abc" gives 42 and "3.25" gives 3.
    for (const IntCase& c : {IntCase{"num", 42, true}, IntCase{"neg", -7, true}, IntCase{"word", 0, true},
                             IntCase{"pi", 3, true}, IntCase{"missing", -66, false}}) {
        int value = 0;
        EXPECT_EQ(scene->QueryVarInt(c.name, value, -66), c.found) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }

    float f = 0;
    EXPECT_TRUE(scene->QueryVarFloat("pi", f, 1.0f));
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(scene->GetVarFloat("word", 5.0f), 0.0f);
    EXPECT_EQ(scene->GetVarFloat("missing", 5.0f), 5.0f);
}

// A number read within a range: the default when missing; outside the range, or no number, the
// default with the file, the name, the text and the range said.
TEST(SceneVariableTest, NumbersWithinARange)
{
    const auto scene = SceneFrom("<scene><variables>"
                                 "<var name=\"in\" value=\"2.5\"/><var name=\"high\" value=\"3e38\"/>"
                                 "<var name=\"nan\" value=\"nan\"/><var name=\"huge\" value=\"99999999999\"/>"
                                 "<var name=\"low\" value=\"-1\"/><var name=\"esc\" value=\"50\x1b[2J\"/>"
                                 "</variables><root/></scene>");
    struct Case {
        const char* name;
        float floatRead; // within 0 to 10, default 1
        bool floatSaid;
        int intRead; // within 0 to 10, default 1
        bool intSaid;
        const char* quoted;
    };
    // The float and integer reads of one text can differ. "3e38" is far too large as a float, but
    // as an integer it stops at the "e" and gives 3, which is in range. In the same way "nan" is
    // refused as a float and reads as integer 0 without a message.
    const Case cases[] = {
        {"in", 2.5f, false, 2, false, ""},
        {"missing", 1.0f, false, 1, false, ""},
        {"high", 1.0f, true, 3, false, "3e38"},
        {"nan", 1.0f, true, 0, false, "nan"},
        {"huge", 1.0f, true, 1, true, "99999999999"},
        {"low", 1.0f, true, 1, true, "-1"},
        {"esc", 1.0f, true, 1, true, "50\\x1b[2J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string says =
            "test.xml: " + std::string(c.name) + " \"" + c.quoted + "\" is not a number from 0 to 10; 1 is taken\n";
        // Each read has its own capture, so a message can be tied to the float or the integer
        // call. A row that isn't to be reported expects an empty capture.
        testing::internal::CaptureStderr();
        EXPECT_EQ(scene->GetVarFloatIn(c.name, 1.0f, 0.0f, 10.0f), c.floatRead);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.floatSaid ? says : "");
        testing::internal::CaptureStderr();
        EXPECT_EQ(scene->GetVarIntIn(c.name, 1, 0, 10), c.intRead);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.intSaid ? says : "");
    }
}

// QueryVarString takes one "L#" off a stored value and leaves the default as it is; GetVarString
// ends up with one prefix fewer again. So "L#L#ID" gives "L#ID" and then "ID", and the default
// "L#DEFAULT" is stripped only by GetVarString. A bare "L#" stays, and a variable without a value
// gives empty text, not the default.
TEST(SceneVariableTest, LocalizedPrefixes)
{
    const auto scene = SceneFrom(kVariables);
    struct Case {
        const char* name;
        const char* def;
        const char* query;
        const char* get;
    };
    const Case cases[] = {
        {"text", "", "TEXT_ID", "TEXT_ID"},
        {"twice", "", "L#ID", "ID"},
        {"short", "", "L#", "L#"},
        {"novalue", "x", "", ""},
        {"missing", "L#DEFAULT", "L#DEFAULT", "DEFAULT"},
    };
    for (const Case& c : cases) {
        std::string value;
        scene->QueryVarString(c.name, value, c.def);
        EXPECT_EQ(value, c.query) << c.name;
        EXPECT_EQ(scene->GetVarString(c.name, c.def), c.get) << c.name;
    }
    std::string text = "L#";
    EXPECT_FALSE(Brio::StripLocalizedPrefix(text));
    text = "L#A";
    EXPECT_TRUE(Brio::StripLocalizedPrefix(text));
    EXPECT_EQ(text, "A");
}

// Each coordinate falls back by itself: "half" has only x, so it gives 7 with the default y of 2.
// A plain variable such as "one" isn't a point, so it counts as not found.
TEST(SceneVariableTest, Points)
{
    const auto scene = SceneFrom(kVariables);
    const BrioVector2 def(1, 2);
    struct Case {
        const char* name;
        bool found;
        BrioVector2 expected;
    };
    const Case cases[] = {
        {"pos", true, {12.5f, -3}},
        {"half", true, {7, 2}},
        {"bad", true, {0, 2}}, // "huge" reads as 0; 1e999 is out of range
        {"one", false, {1, 2}},
        {"missing", false, {1, 2}},
    };
    for (const Case& c : cases) {
        // The point starts at (-1, -1), which no row expects, so an output left unwritten shows
        // up.
        BrioVector2 point(-1, -1);
        EXPECT_EQ(scene->QueryVarPoint(c.name, point, def), c.found) << c.name;
        EXPECT_EQ(point, c.expected) << c.name;
    }
}

// After Clear the scene answers as if nothing had been loaded: the root is gone, and a variable
// that was there gives the caller's default.
TEST(SceneVariableTest, ClearDropsTreesAndVariables)
{
    const auto scene = SceneFrom(kVariables);
    EXPECT_TRUE(scene->IsLoaded());
    scene->Clear();
    EXPECT_FALSE(scene->IsLoaded());
    EXPECT_FALSE(scene->GetClip("_root"));
    int value = 0;
    EXPECT_FALSE(scene->QueryVarInt("num", value, 5));
    EXPECT_EQ(value, 5);
}

TEST(ClipVarTest, ThreeFormsOfOneValue)
{
    struct Case {
        Brio::TClipVar var;
        const char* text;
        int i;
        float f;
    };
    // Floats print with six decimals and turn into integers by dropping the fraction, so -2.75
    // gives -2. 1e20 is beyond the integer range and stops at 2147483647; its long text is the
    // exact value of the nearest float. A word counts as 0 in both number forms.
    const Case cases[] = {
        {Brio::TClipVar(), "", 0, 0.0f},
        {Brio::TClipVar(true), "true", 1, 1.0f},
        {Brio::TClipVar(false), "false", 0, 0.0f},
        {Brio::TClipVar(12), "12", 12, 12.0f},
        {Brio::TClipVar(2.75f), "2.750000", 2, 2.75f},
        {Brio::TClipVar(-2.75f), "-2.750000", -2, -2.75f},
        {Brio::TClipVar(1e20f), "100000002004087734272.000000", 2147483647, 1e20f},
        {Brio::TClipVar(std::string("word")), "word", 0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.var.GetString(), c.text);
        EXPECT_EQ(c.var.GetInt(), c.i) << c.text;
        EXPECT_EQ(c.var.GetFloat(), c.f) << c.text;
        // Clone hands over a new object through a base pointer; the unique_ptr owns it and deletes
        // it at the end of the round.
        std::unique_ptr<Brio::TClipContent> copy(c.var.Clone());
        EXPECT_EQ(static_cast<Brio::TClipVar&>(*copy).GetString(), c.text);
    }
}

// Slot carries image and sound attributes that its reader is expected to pass over, and Object
// carries a Glimmering text that doesn't convert. Both are there to show the defaults surviving.
const char* const kDescriptions = R"(<scene><root/><variables>
  <struct name="HintOnly" Hint="L#HINT_ID"/>
  <var name="Plain" value="x"/>
  <struct name="Object" Width="0x40" Height="20" HintTime="3" Context="CTX" ClickSound="SND"
          HitImage="HIT" OverImage="OVER" OnImage="ON" Glimmering="yes"/>
  <struct name="Slot" Width="5" OverImage="OVER" OnImage="ON" ClickSound="SND" ItemShiftX="1.5"
          ItemShiftY="-2" SnapItem="TRUE" Glimmering="1"/>
  <struct name="Button" Image="IMG" OverImage="IMG_O" OnImage="IMG_P" Text="L#TXT" Context="C"
          UseMask="true" ID="7"/>
  <struct name="KeyDef" Lay="KEY_LAY" Icon="KEY_ICON" Tex="KEY_TEX" Hint="H" Context="C"
          Glimmering="false" PickSound="P" DropSound="D" GatherSound="G"/>
</variables></scene>)";

// The output is filled from the defaults even when the read returns false, as for "Plain", which
// is a variable and not a struct. On success, attributes that are present replace the defaults one
// by one: Object sets a width of 0x40, read as 64, but has no Hint and keeps "DEFAULT".
TEST(ObjectDescTest, ActiveObjectsOverDefaults)
{
    const auto scene = SceneFrom(kDescriptions);
    Brio::sActiveObjectDesc defaults;
    defaults.mWidth = 1;
    defaults.mHint = "DEFAULT";
    defaults.mGlimmering = true;

    Brio::sActiveObjectDesc desc;
    EXPECT_TRUE(scene->ReadActiveObjectDesc("HintOnly", desc, defaults));
    EXPECT_EQ(desc.mHint, "HINT_ID");
    EXPECT_EQ(desc.mWidth, 1);
    EXPECT_TRUE(desc.mGlimmering);

    desc = Brio::sActiveObjectDesc();
    EXPECT_FALSE(scene->ReadActiveObjectDesc("Plain", desc, defaults));
    EXPECT_EQ(desc.mHint, "DEFAULT");
    EXPECT_FALSE(scene->ReadActiveObjectDesc("Missing", desc, defaults));
    EXPECT_EQ(desc.mWidth, 1);

    EXPECT_TRUE(scene->ReadActiveObjectDesc("Object", desc, defaults));
    EXPECT_EQ(desc.mWidth, 64);
    EXPECT_EQ(desc.mHeight, 20);
    EXPECT_EQ(desc.mHintTime, 3);
    EXPECT_EQ(desc.mHint, "DEFAULT");
    EXPECT_EQ(desc.mContext, "CTX");
    EXPECT_EQ(desc.mClickSound, "SND");
    EXPECT_EQ(desc.mHitImage, "HIT");
    EXPECT_EQ(desc.mOverImage, "OVER");
    EXPECT_EQ(desc.mOnImage, "ON");
    EXPECT_TRUE(desc.mGlimmering); // "yes" does not convert

    // The record may be its own defaults.
    EXPECT_TRUE(scene->ReadActiveObjectDesc("HintOnly", desc, desc));
    EXPECT_EQ(desc.mWidth, 64);
    EXPECT_EQ(desc.mHint, "HINT_ID");
}

TEST(ObjectDescTest, SlotsButtonsAndItems)
{
    const auto scene = SceneFrom(kDescriptions);
    Brio::sItemSlotDesc slotDefaults;
    // Slot names an over image, an on image and a click sound of its own, yet these three are
    // expected to keep the values given here.
    slotDefaults.mOverImage = "KEEP_OVER";
    slotDefaults.mOnImage = "KEEP_ON";
    slotDefaults.mClickSound = "KEEP_SND";
    Brio::sItemSlotDesc slot;
    EXPECT_TRUE(scene->ReadItemSlotDesc("Slot", slot, slotDefaults));
    EXPECT_EQ(slot.mWidth, 5);
    EXPECT_EQ(slot.mOverImage, "KEEP_OVER");
    EXPECT_EQ(slot.mOnImage, "KEEP_ON");
    EXPECT_EQ(slot.mClickSound, "KEEP_SND");
    EXPECT_EQ(slot.mItemShiftX, 1.5f);
    EXPECT_EQ(slot.mItemShiftY, -2.0f);
    EXPECT_TRUE(slot.mSnapItem);
    EXPECT_TRUE(slot.mGlimmering);

    Brio::sSceneButtonDesc button;
    EXPECT_TRUE(scene->ReadSceneButtonDesc("Button", button, Brio::sSceneButtonDesc()));
    EXPECT_EQ(button.mImage, "IMG");
    EXPECT_EQ(button.mOverImage, "IMG_O");
    EXPECT_EQ(button.mOnImage, "IMG_P");
    EXPECT_EQ(button.mText, "TXT");
    EXPECT_EQ(button.mContext, "C");
    EXPECT_TRUE(button.mUseMask);
    EXPECT_EQ(button.mID, 7);

    Brio::sHoItemDesc itemDefaults;
    // The name and type come through from the defaults: the struct's own name, KeyDef, doesn't
    // become the item's name. Glimmering starts as true so that the "false" in the struct has
    // something to change.
    itemDefaults.mName = "Key";
    itemDefaults.mType = "KeyType";
    itemDefaults.mGlimmering = true;
    Brio::sHoItemDesc item;
    EXPECT_TRUE(scene->ReadItemDesc("KeyDef", item, itemDefaults));
    EXPECT_EQ(item.mName, "Key");
    EXPECT_EQ(item.mType, "KeyType");
    EXPECT_EQ(item.mSceneImage, "KEY_LAY");
    EXPECT_EQ(item.mIcon, "KEY_ICON");
    EXPECT_EQ(item.mTexture, "KEY_TEX");
    EXPECT_EQ(item.mPickSound, "P");
    EXPECT_EQ(item.mDropSound, "D");
    EXPECT_EQ(item.mGatherSound, "G");
    EXPECT_EQ(item.mContext, "C");
    EXPECT_EQ(item.mHint, "H");
    EXPECT_FALSE(item.mGlimmering);
}

TEST(SceneFrameTest, UpdateAndDrawGoThroughTheRoot)
{
    auto scene = Scene::Create();
    // The recording contents keep a bare pointer to this log. Declared before the loaded scene,
    // it's destroyed after it and so outlives them.
    ContentLog log;
    scene->Update(0.1f); // no root: nothing
    scene->Draw(NoGraphics());

    const auto loaded = SceneFrom("<scene><library><clip name='t'/></library><root transx='5'/></scene>");
    const auto content = MakeRecording("root", &log);
    loaded->GetRoot()->SetContent(content);
    loaded->GetClip("_library.t")->SetContent(MakeRecording("library", &log));
    loaded->Update(0.1f);
    loaded->Draw(NoGraphics(), 1, 0);
    // The library's content has the same log, so a missing "library" line proves that only clips
    // under the root are updated and drawn.
    EXPECT_EQ(log, (ContentLog{"root update", "root draw"}));
    // The offset of 1 passed to Draw adds to the root's transx of 5, which takes the origin to x =
    // 6.
    EXPECT_EQ(Apply(content->mDraws[0], 0, 0), BrioVector2(6, 0));
}

} // namespace
} // namespace BrioTest
