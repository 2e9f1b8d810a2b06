// Scene files of hostile shape: too deep, too many clips through imports and merges, files read
// over and over; each refused with a message naming the file and the limit. Scenes at each
// limit load, save and read back.
#include "MemoryFiles.h"
#include "SceneResources.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/scene/Scene.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

namespace BrioTest {
namespace {

using Brio::ClipPtr;
using Brio::Scene;

constexpr int kDepth = Brio::kMaxClipTreeDepth;
constexpr std::size_t kClips = Scene::kMaxClipsPerLoad;

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// levels clips named "c", one inside the other, around the inner text.
std::string Nested(int levels, const std::string& inner = "", const std::string& element = "clip")
{
    return Repeat("<" + element + " name=\"c\">", levels) + inner + Repeat("</" + element + ">", levels);
}

std::string SceneText(const std::string& library, const std::string& root, const std::string& variables = "")
{
    return "<scene><variables>" + variables + "</variables><library>" + library + "</library><root>" + root +
           "</root></scene>";
}

// The dotted path of the innermost clip of Nested(levels) under the tree.
std::string NestedPath(const std::string& tree, int levels)
{
    return tree + Repeat(".c", levels);
}

std::string TooDeep(const std::string& file)
{
    return "Plik " + file + ": klipy zagniezdzone glebiej niz " + std::to_string(kDepth) + " poziomow";
}

std::string TooMany(const std::string& file)
{
    return "Plik " + file + ": wczytanie tworzy ponad " + std::to_string(kClips) + " klipow";
}

std::string LimitsNames(const ClipPtr& clip)
{
    std::string names;
    for (int i = 0; clip && i < clip->GetChildCount(); ++i)
        names += (i ? "," : "") + clip->GetChild(i)->GetName();
    return names;
}

// The scene as a save holds it, read back through the bounded archive.
boost::shared_ptr<Scene> SavedAndReadBack(const boost::shared_ptr<Scene>& scene)
{
    std::stringstream stream;
    {
        boost::archive::binary_oarchive out(stream);
        out << scene;
    }
    const std::string bytes = stream.str();
    Brio::BoundedIArchive in(bytes.data(), bytes.size());
    boost::shared_ptr<Scene> loaded;
    in >> loaded;
    return loaded;
}

class SceneLimitsTest : public ::testing::Test {
protected:
    boost::shared_ptr<Scene> Load(const std::string& name, bool expected)
    {
        auto scene = Scene::Create();
        EXPECT_EQ(scene->LoadFile(name), expected) << name << ": " << scene->GetLoadMessage();
        return scene;
    }

    // An image for the image elements.
    SceneResources mResources{"<Image id=\"IMAGE_I\" path=\"images/i\"/>", {{"images/i", {4, 4}}}};
    MemoryFiles mFiles;
};

TEST_F(SceneLimitsTest, HostileShapesAreRefusedWithTheLimitTheyBroke)
{
    // Five files each merging the next into 30 clips of their own: 30^4 copies of the last.
    std::map<std::string, std::string> fanOut;
    fanOut["f5.xml"] = SceneText("", "<clip name=\"leaf\"/>");
    for (int k = 4; k >= 1; --k) {
        std::string root;
        for (int i = 0; i < 30; ++i)
            root += "<clip name=\"m" + std::to_string(i) + "\"><merge scene=\"f" + std::to_string(k + 1) + ".xml\"/></clip>";
        fanOut["f" + std::to_string(k) + ".xml"] = SceneText("", root);
    }
    // Twenty templates each importing the one before twice: 2^20 clips in the library alone.
    std::string doubling = "<clip name=\"T0\"><clip name=\"x\"/></clip>";
    for (int k = 1; k < 20; ++k) {
        const std::string before = "T" + std::to_string(k - 1);
        doubling += "<clip name=\"T" + std::to_string(k) + "\"><import id=\"" + before + "\" name=\"a\"/><import id=\"" +
                    before + "\" name=\"b\"/></clip>";
    }
    // An image's clip joins the library before its body is read: imports of itself inside it
    // double it each time.
    const std::string selfImport =
        "<Image name=\"I\" Path=\"IMAGE_I\">" + Repeat("<import id=\"I\" name=\"\"/>", 40) + "</Image>";

    struct Case {
        const char* name;
        std::map<std::string, std::string> files; // the first one is loaded
        std::string main;
        std::string message;
    };
    const Case cases[] = {
        {"deep", {{"deep.xml", SceneText("", Nested(1000))}}, "deep.xml", TooDeep("deep.xml")},
        {"several deep chains",
         {{"chains.xml", SceneText("", Repeat(Nested(kDepth + 1), 20))}},
         "chains.xml",
         TooDeep("chains.xml")},
        {"deep in the library", {{"lib.xml", SceneText(Nested(kDepth + 1), "")}}, "lib.xml", TooDeep("lib.xml")},
        {"deep images", {{"images.xml", SceneText("", Nested(300, "", "Image"))}}, "images.xml", TooDeep("images.xml")},
        {"deep modifiers", {{"wavers.xml", SceneText("", Nested(300, "", "waver"))}}, "wavers.xml", TooDeep("wavers.xml")},
        {"an import placed too deep",
         {{"import.xml", SceneText("<clip name=\"T\">" + Nested(99) + "</clip>", Nested(30, "<import id=\"T\" name=\"t\"/>"))}},
         "import.xml",
         TooDeep("import.xml")},
        {"a merged tree placed too deep",
         {{"merge.xml", SceneText("", Nested(30, "<merge scene=\"part.xml\"/>"), "<merge scene=\"part.xml\"/>")},
          {"part.xml", SceneText("", Nested(100))}},
         "merge.xml",
         TooDeep("merge.xml")},
        {"import doubling", {{"doubling.xml", SceneText(doubling, "")}}, "doubling.xml", TooMany("doubling.xml")},
        {"an image importing itself", {{"self.xml", SceneText(selfImport, "")}}, "self.xml", TooMany("self.xml")},
        {"merge fan-out", fanOut, "f1.xml", TooMany("f1.xml")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles files;
        for (const auto& [name, text] : c.files)
            files.Add(name, text);
        const auto scene = Load(c.main, false);
        EXPECT_EQ(scene->GetLoadMessage(), c.message);
        ASSERT_TRUE(scene->GetRoot());
        EXPECT_EQ(scene->GetRoot()->GetChildCount(), 0) << "the scene stays empty";
        // Nor a partial library, which a save of the scene would carry.
        const ClipPtr library = scene->GetClip("_library");
        ASSERT_TRUE(library);
        EXPECT_EQ(library->GetChildCount(), 0);
        // Each file is read at most once in the load.
        for (const auto& [name, text] : c.files)
            EXPECT_LE(files.Opens(name), 1) << name;
    }
}

TEST_F(SceneLimitsTest, FilesMergedOrIncludedOverAndOverAreReadOnce)
{
    // Five files each merging the next 30 times into one clip, and five libraries each
    // including the next 30 times.
    for (int k = 1; k <= 5; ++k) {
        const std::string next = std::to_string(k + 1);
        const std::string own = "<clip name=\"own" + std::to_string(k) + "\"/>";
        mFiles.Add("m" + std::to_string(k) + ".xml",
                   SceneText("", own + (k < 5 ? Repeat("<merge scene=\"m" + next + ".xml\"/>", 30) : "")));
        mFiles.Add("l" + std::to_string(k) + ".xml",
                   "<library>" + own + (k < 5 ? Repeat("<include name=\"l" + next + ".xml\"/>", 30) : "") +
                       "</library>");
    }
    mFiles.Add("main.xml", SceneText("<include name=\"l1.xml\"/>", "<merge scene=\"m1.xml\"/>"));
    const auto scene = Load("main.xml", true);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(mFiles.Opens("m" + std::to_string(k) + ".xml"), 1) << k;
        EXPECT_EQ(mFiles.Opens("l" + std::to_string(k) + ".xml"), 1) << k;
    }
    EXPECT_EQ(LimitsNames(scene->GetRoot()), "own1,own2,own3,own4,own5");
    EXPECT_EQ(LimitsNames(scene->GetClip("_library")), "own1,own2,own3,own4,own5");
}

TEST_F(SceneLimitsTest, ScenesAtTheLimitsLoadSaveAndReadBack)
{
    // The deepest tree in the root and in the library, and a template imported so that its
    // deepest clip lands on the last level.
    mFiles.Add("deepest.xml", SceneText("<clip name=\"T\">" + Nested(kDepth - 1) + "</clip>" +
                                            "<clip name=\"U\">" + Nested(kDepth - 30) + "</clip>",
                                        Nested(kDepth) + "<clip name=\"d\">" + Nested(28, "<import id=\"U\" name=\"u\"/>") + "</clip>"));
    const auto deepest = Load("deepest.xml", true);
    // As many clips as a load may make: the root, 1,000 in the template, 48 copies of it, 999.
    std::string imports;
    for (int i = 0; i < 48; ++i)
        imports += "<import id=\"T\" name=\"i" + std::to_string(i) + "\"/>";
    const std::string thousand = "<clip name=\"T\">" + Repeat("<clip/>", 999) + "</clip>";
    mFiles.Add("most.xml", SceneText(thousand, imports + Repeat("<clip/>", 999)));
    const auto most = Load("most.xml", true);
    mFiles.Add("one_more.xml", SceneText(thousand, imports + Repeat("<clip/>", 1000)));
    EXPECT_EQ(Load("one_more.xml", false)->GetLoadMessage(), TooMany("one_more.xml"));

    for (const auto& [scene, clips] : {std::pair{deepest, 1 + kDepth + 29 + 1 + (kDepth - 30)}, std::pair{most, 1 + 48 * 1000 + 999}}) {
        const auto check = [clips = clips](const Scene& s) {
            EXPECT_EQ(Brio::MeasureClipTree(*s.GetRoot()).clips, static_cast<std::size_t>(clips));
        };
        check(*scene);
        const auto loaded = SavedAndReadBack(scene);
        ASSERT_TRUE(loaded);
        check(*loaded);
    }
    const auto loaded = SavedAndReadBack(deepest);
    EXPECT_TRUE(loaded->GetClip(NestedPath("_root", kDepth)));
    EXPECT_TRUE(loaded->GetClip(NestedPath("_library.T", kDepth - 1)));
    EXPECT_TRUE(loaded->GetClip(NestedPath("_root.d", 28) + ".u" + Repeat(".c", kDepth - 30)));
    EXPECT_EQ(Brio::MeasureClipTree(*loaded->GetRoot()).depth, kDepth);
}

TEST_F(SceneLimitsTest, ATreeGrownPastTheDepthIsNotSaved)
{
    mFiles.Add("deepest.xml", SceneText("", Nested(kDepth)));
    const auto scene = Load("deepest.xml", true);
    scene->GetClip(NestedPath("_root", kDepth))->CreateChild(nullptr, "below");
    std::stringstream stream;
    boost::archive::binary_oarchive out(stream);
    EXPECT_THROW(out << scene, std::runtime_error);
}

} // namespace
} // namespace BrioTest
