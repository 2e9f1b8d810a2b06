// Scene files: the scene text opened by name through the file layer, as a location loads it,
// with its variables, properties, clip tree, contents and graphs, and the files it merges and
// includes. The input holds the files one after the other: "scenes/fuzz.xml", then, after each
// line "<!--file-->", "scenes/1.xml", "scenes/2.xml" ... What loads is updated, and when it
// holds at most kSavedClips clips (a save of tens of thousands takes seconds under the
// sanitizers), saved as a location's save holds a scene and read back: a scene that was saved
// and does not read back is a fault.
#include "FuzzSupport.h"
#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/StoredPtr.h"
#include "framework/scene/MemoryFiles.h"
#include "framework/scene/Scene.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>

namespace {

// Both newlines belong to the marker: they are cut from the files on either side, and a marker
// without them stays part of the file's text.
constexpr std::string_view kNextFile = "\n<!--file-->\n";
// Applies to the root and library trees together; exactly 1000 clips are still saved.
constexpr std::size_t kSavedClips = 1000;

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Wraps inner in the given number of elements, all named "c": Nested(2, "X") is two opening clips,
// X and two closing tags. Zero levels leave inner alone.
std::string Nested(int levels, const std::string& inner = "", const std::string& element = "clip")
{
    return Repeat("<" + element + " name=\"c\">", levels) + inner + Repeat("</" + element + ">", levels);
}

// The files of an input, joined as the target splits them.
std::string Files(const std::vector<std::string>& files)
{
    std::string input;
    // A marker is written only once the input holds text, so the first file must not be empty:
    // Files({"", "A"}) gives just "A", which the target would load as the main scene.
    for (const std::string& file : files)
        input += (input.empty() ? "" : std::string(kNextFile)) + file;
    return input;
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    const int deep = Brio::kMaxClipTreeDepth;
    std::string doubling = "<clip name='T0'><clip name='x'/></clip>";
    // Each Tk imports the one before it twice, so the text grows by one line per step while full
    // expansion doubles: T19 would hold 2^19 = 524288 copies of T0.
    for (int k = 1; k < 20; ++k) {
        const std::string before = "T" + std::to_string(k - 1);
        doubling += "<clip name='T" + std::to_string(k) + "'><import id='" + before + "' name='a'/><import id='" +
                    before + "' name='b'/></clip>";
    }
    // Files 1 to 3 each merging the next into 30 clips of their own, and a library including
    // the next one 30 times.
    std::vector<std::string> fanOut = {"<scene><library><include name='scenes/5.xml'/></library>"
                                       "<root><merge scene='scenes/1.xml'/></root></scene>"};
    // Expanded in full, the three levels make 30 * 30 * 30 = 27000 copies of the leaf from only 90
    // merge elements.
    for (int k = 1; k <= 3; ++k) {
        std::string root;
        for (int i = 0; i < 30; ++i)
            root += "<clip name='m" + std::to_string(i) + "'><merge scene='scenes/" + std::to_string(k + 1) + ".xml'/></clip>";
        fanOut.push_back("<scene><root>" + root + "</root></scene>");
    }
    // The position in the vector becomes the file's number: this leaf is file 4, merged by file 3,
    // and the two libraries below are files 5 and 6. Inserting an entry means renumbering the
    // references.
    fanOut.push_back("<scene><root><clip name='leaf'/></root></scene>");
    fanOut.push_back("<library><clip name='t'/>" + Repeat("<include name='scenes/6.xml'/>", 30) + "</library>");
    fanOut.push_back("<library><clip name='last'/></library>");

    // The depth seeds sit around kMaxClipTreeDepth: "deepest" nests exactly that many clips under
    // each top, "deep chains" and "deep images" one more. The import and merge seeds split their
    // depth, 30 levels around the reference and 100 in what it brings in, so it shows only once
    // the parts are joined.
    return {
        {"minimal", "<scene><root/></scene>"},
        {"sections", "<scene><properties><a><b/></a>text</properties>"
                     "<variables><var name='kept' value='1'/><var name='HO_LIST_NAME' value='Old'/></variables>"
                     "<library><clip name='Tpl'><clip name='Inner'/></clip></library>"
                     "<root><clip name='a' transx='3' transy='-4' ScaleX='2' rotation='0.5'><clip name='b'/></clip>"
                     "<int name='i' value='1'/></root></scene>"},
        {"contents", R"(<scene><root>
<clip name="Tinted" color="0x80FF0000"><ImageEx name="Ex" Path="IMAGE_X" iStartFrame="1" Paused="true"/>
<Image name="Still" Path="IMAGE_X" align="left" ScaleX="2" visible="false"/></clip>
<Image name="Strip" Path="IMAGE_X" cell="true"><clip name="Child"/></Image>
<text name="Title" sText="L#TEXT_TITLE" align="right" valign="top" WordWrap="300"/>
<FilledRect name="Box" width="40" height="20" color="0x80000000"/>
<Frame name="Panel" width="60" height="30" borderIm="IMAGE_BORDER" cornerIm="IMAGE_CORNER"/>
<waver name="Wave"><Image name="Inside" Path="IMAGE_X"/></waver>
<particle name="Fx" Path="PARTICLE_X" bInfinite="true" optional="true"/>
<InfFader name="Glow" Path="IMAGE_X" fFadeInTime="0.5" Cycles="3" Looping="false"/>
<Fader name="Shade" Path="IMAGE_X" fMaxFade="0.6"/>
<BezierPath name="Route" PointsCount="3" fTime="2" PX0="0" PY0="0" PX1="10" PY1="0" PX2="15" PY2="5" PX3="20" PY3="10"/>
<HoItem name="Cup" Path="IMAGE_X" InvNameID="INV_CUP" HoList="List1" bEnabled="true"/>
<item name="Key" def="KeyDef" type="Key" bNoMaskCollision="true"/>
</root></scene>)"},
        {"graph", R"(<scene><root><graph name="paths">
<node name="A" id="door" transx="0" transy="0" group="11"><neighbour name="B" weight="2"/><neighbour weight="5"/></node>
<node name="B" id="door" transx="3" transy="4"><neighbour name="A"/></node><node transx="5"/>
</graph></root></scene>)"},
        {"deepest", "<scene><root>" + Nested(deep) + "</root><library>" + Nested(deep) + "</library></scene>"},
        {"too deep", "<scene><root>" + Repeat("<clip>", 300) + "</root></scene>"},
        {"deep chains", "<scene><root>" + Repeat(Nested(deep + 1, "", "waver"), 8) + "</root></scene>"},
        {"deep images", "<scene><root>" + Nested(deep + 1, "", "Image") + "</root></scene>"},
        {"import too deep", "<scene><library><clip name='T'>" + Nested(100) + "</clip></library><root>" +
                                Nested(30, "<import id='T' name='t'/>") + "</root></scene>"},
        {"import doubling", "<scene><library>" + doubling + "</library><root/></scene>"},
        {"merge fan-out", Files(fanOut)},
        {"merged tree too deep",
         Files({"<scene><variables><merge scene='scenes/1.xml'/></variables><root>" +
                    Nested(30, "<merge scene='scenes/1.xml'/>") + "</root></scene>",
                "<scene><root>" + Nested(100) + "</root></scene>"})},
    };
}

// Splits the input, loads and exercises the scene, then saves it and reads it back. Inputs that
// fail to save or are too large end normally; only a failed read back aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrioTest::MemoryFiles files;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // The <= lets an empty input, or one ending in a marker, still add an empty file.
    for (int file = 0; start <= input.size(); ++file) {
        // Without a further marker, find gives npos and min turns it into the input's size. The
        // step below then moves start past the end, which stops the loop.
        const std::size_t end = std::min(input.find(kNextFile, start), input.size());
        files.Add(file == 0 ? "scenes/fuzz.xml" : "scenes/" + std::to_string(file) + ".xml",
                  std::string(input.substr(start, end - start)));
        start = end + kNextFile.size();
    }
    const auto scene = Brio::Scene::Create();
    scene->LoadFile("scenes/fuzz.xml");
    // The path matches the clips of the "sections" seed. The result is unused; the lookup itself
    // is what is exercised.
    scene->GetClip("_root.a.b");
    scene->GetGraphs();
    // Updating before the save means that the saved state is that of a scene that has already run.
    scene->Update(0.1f);

    std::size_t clips = 0;
    for (const char* tree : {"_root", "_library"}) {
        // A top that is not found adds nothing. The cap is passed for each tree separately, so the
        // sum needs its own check: 600 and 600 clips make 1200, and the save is skipped.
        if (const Brio::ClipPtr top = scene->GetClip(tree))
            clips += Brio::MeasureClipTree(*top, Brio::kMaxClipTreeDepth + 1, kSavedClips).clips;
    }
    if (clips > kSavedClips)
        return 0;
    std::ostringstream saved;
    // The archive's scope ends with this block, so it is finished before the bytes are taken from
    // the stream. A scene that refuses to be saved is accepted.
    try {
        boost::archive::binary_oarchive out(saved);
        // Written as a shared pointer, so the read below has to extract the same pointer type.
        out << scene;
    } catch (const std::exception&) {
        return 0;
    }
    const std::string bytes = saved.str();
    try {
        // Declared before the archive and the pointer, so it covers the whole read and is
        // destroyed after both.
        const Brio::StoredPtrLoadScope fixups;
        Brio::BoundedIArchive in(bytes.data(), bytes.size());
        boost::shared_ptr<Brio::Scene> loaded;
        in >> loaded;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "a saved scene does not read back: %s\n", error.what());
        // Returning would hide the caught exception from the fuzzer; aborting makes it keep the
        // input as a crash.
        std::abort();
    }
    return 0;
}
