// Cutscene scripts: the script read as the player reads it, over a small resource list of
// images, a cell strip, fonts and a sound; what was read then plays for a few steps, a click
// skips inside its first skip range, and the frame shown is drawn.
#include "FuzzSupport.h"
#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/files/XMLParser.h"
#include "framework/scene/MemoryFiles.h"
#include "game/cutscenes/Cutscene.h"
#include "support/NullRenderer.h"
#include "support/ServiceFakes.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

// Width and height by path without extension. The star picture is 256 by 64 and kManifest gives it
// four columns, so a cell is 64 by 64. A picture added to kManifest needs an entry here, or its
// load fails.
const std::map<std::string, std::pair<int, int>>& Pictures()
{
    static const std::map<std::string, std::pair<int, int>> pictures = {
        {"images/background", {1024, 768}}, {"images/emblem", {256, 256}}, {"images/star", {256, 64}},
        {"images/ribbon", {512, 48}},       {"fonts/_sheet", {8, 5}},      {"fonts/sheet", {8, 5}},
    };
    return pictures;
}

// Loads the pictures of the table by their path without extension.
class FuzzImage : public Brio::Image {
public:
    bool Apply(int) override { return false; }
    bool CreateRenderTarget(int, int) override { return false; }
    // Only the size is kept; the pixels are ignored, as nothing is really drawn.
    bool CreateFromPixels(int width, int height, const std::uint32_t*) override
    {
        mWidth = width;
        mHeight = height;
        mLoaded = true;
        return true;
    }
    bool IsLoaded() const override { return mLoaded; }
    bool LoadFromFile(const std::string& path, const std::string&) override
    {
        // Cuts at the last dot, so "images/star.png" is looked up as "images/star"; a path without
        // a dot is looked up whole. An unknown path returns false and leaves the size and the
        // loaded flag as they were.
        const std::size_t dot = path.rfind('.');
        const auto found = Pictures().find(dot == std::string::npos ? path : path.substr(0, dot));
        if (found == Pictures().end())
            return false;
        mWidth = found->second.first;
        mHeight = found->second.second;
        mLoaded = true;
        return true;
    }

private:
    bool mLoaded = false;
};

// Images asked of this renderer take their size from Pictures(), so no image file is opened or
// decoded.
class FuzzRenderer : public BrioTest::NullRenderer {
public:
    std::shared_ptr<Brio::Image> CreateImage() override { return std::make_shared<FuzzImage>(); }
};

// Every sound loads; nothing plays.
class FuzzSound : public BrioTest::FakeSound {
public:
    bool LoadSound(unsigned int, const std::string&) override { return true; }
    // Counts up from 0 and never hands out an id twice. The sound manager lives as long as the
    // process, so the count runs on from one input to the next.
    int GetFreeSoundId() override { return mNext++; }

private:
    int mNext = 0;
};

// The group id must match the LoadResources call below. The font path is the name under which
// World() adds kFontScript, and the sheet named in that script is sized by the fonts entries of
// Pictures(), so these change together.
const char* const kManifest = R"(<ResourceManifest><Resources id="Credits">
<Image id="IMAGE_CREDITS_BACKGROUND" path="images/background.jpg"/>
<Image id="IMAGE_WOW_INTRO_BCKG" path="images/background.jpg"/>
<Image id="IMAGE_CREDITS_EMBLEM" path="images/emblem.png"/>
<Image id="IMAGE_CREDITS_STAR" path="images/star.png" cols="4" anim="loop" framedelay="10"/>
<Image id="IMAGE_CREDITS_RIBBON" path="images/ribbon.png"/>
<Font id="FONT_DEFAULT" path="fonts/main.txt"/>
<Sound id="SND_CREDITS_CHIME" path="sounds/chime"/>
</Resources></ResourceManifest>)";

// Two glyphs in an 8 x 5 sheet.
const char* const kFontScript = "Define CharList\n('A', 'B')\n"
                                "Define WidthList\n(4, 4)\n"
                                "Define RectList\n((0,0,3,5),(3,0,3,5))\n"
                                "Define OffsetList\n((0,0),(0,0))\n"
                                "CreateLayer               Main;\n"
                                "LayerSetImage 'sheet.png';\n"
                                "LayerSetAscent Main 5;\nLayerSetAscentPadding Main 0;\nLineSpacingOffset Main 1;\n"
                                "LayerSetPointSize Main 5;\n";

// The registry's renderer and sound manager, made once; each input gets a fresh resource
// manager, so that ids defined while one input is read do not pile up.
BrioTest::TestSystem& World()
{
    // The lambda runs on the first call only; later calls return the same system, whose resource
    // manager the caller replaces for each input.
    static BrioTest::TestSystem* system = [] {
        // Kept for the process: fonts are read by name whenever a resource list loads.
        static auto* files = new BrioTest::MemoryFiles;
        files->Add("fonts/main.txt", kFontScript);
        const auto made = std::make_shared<BrioTest::TestSystem>();
        made->mRenderer = std::make_shared<FuzzRenderer>();
        made->mSound = std::make_shared<FuzzSound>();
        Brio::gSystem = made;
        // Never destroyed: the fakes write to a log that goes before the registry at exit.
        static const auto* kept = new std::shared_ptr<BrioTest::TestSystem>(made);
        (void)kept;
        // The raw pointer stays valid because the shared pointer kept above holds a reference
        // until the process ends, even if gSystem is set to something else.
        return made.get();
    }();
    return *system;
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    // Two scripts come from the source tree and the rest are written here for cases of their own:
    // many elements and attributes at once, a skip range without an end, frames of zero time
    // before and after a timed one, control bytes in an image id, and bytes that are not valid
    // UTF-8 in a font id.
    return {
        {"Credits.xml", ReadSourceFile("data/properties/Cutscenes/Credits.xml")},
        {"CutsceneMainMenu.xml", ReadSourceFile("data/properties/CutsceneMainMenu.xml")},
        {"elements", R"(<cutscene><defaults frameTime="2"/><frame time="1.5">
<image Path="IMAGE_CREDITS_EMBLEM" positionX="100" transx="120" scale="2" bFlipV="1" rotate="30" align="left"
 valign="bottom" color="0x80ff00ff" Filtering="0" additive="1" delay="0.5" fadeInTime="0.5" time="1"/>
<ImageEx Path="IMAGE_CREDITS_STAR" startAnimTime="0.2" stopAnimTime="1"><move speedX="50" accelTime="0.5"
 time="0.5" slowdownTime="0.5"/><zoom scale="2" time="0"/><rotate angle="90" time="0.5"/></ImageEx>
<text sText="L#AB" font="FONT_DEFAULT" justification="right" wordWrap="64" darkBackground="true"
 fadingTime="0.2" time="1"/><focus positionX="5" alpha="200"/><sound id="SND_CREDITS_CHIME" looping="true"
 fadeout="1" balance="-10" volume="0.5" time="0.5"/>
<clip name="a" transx="10"><move speedY="5"/><clip><text sText="AB" darkBackground="true"/></clip></clip>
</frame><frame/><skipRanges><skipRange begTime="0.25" endTime="3"/></skipRanges></cutscene>)"},
        {"broken", "<cutscene><frame time='1'/><skipRanges><skipRange begTime='4'/></skipRanges></cutscene>"},
        {"frames-without-time", "<cutscene><frame time='0'><sound id='SND_CREDITS_CHIME'/>"
                                "<image Path='IMAGE_CREDITS_STAR'/></frame><frame time='0'/><frame time='1'/>"
                                "<frame time='0'><sound id='SND_CREDITS_CHIME'/></frame></cutscene>"},
        {"control-bytes", "<cutscene><frame time='1'><image Path='IMAGE_\x1b[2J\x07'/></frame></cutscene>"},
        {"bad-utf8", "<cutscene><frame><text font='FONT_\xff\xfe'/></frame></cutscene>"},
    };
}

// Puts a new resource manager into the shared system, reads the input as a script, plays it,
// clicks and draws, then takes the manager out again. The result is always 0, whether or not the
// script could be read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrioTest::TestSystem& system = World();
    const auto resources = std::make_shared<Brio::ResourceManager>();
    system.mResourceManager = resources;
    resources->ParseResourcesData("credits.xml", kManifest);
    resources->LoadResources("Credits");
    {
        // The inner block ends the cutscene and its parser while the resource manager is still in
        // the registry.
        Brio::Cutscene cutscene(nullptr, "fuzz/script.xml", "fuzz/scene.xml");
        Brio::XMLParser parser;
        // When the input does not open, the cutscene still starts, updates and draws without a
        // script, so that state is exercised too.
        if (parser.OpenMemory("fuzz/script.xml", data, size))
            cutscene.ReadScript(parser);
        cutscene.Start();
        // Six steps of 0.5 add up to 3 seconds of play.
        for (int step = 0; step < 6; ++step)
            cutscene.UpdateTime(0.5f);
        // front() needs at least one range, and a script may have none.
        if (!cutscene.GetSkipRanges().empty()) {
            const Brio::CutsceneScript::SkipRange& range = cutscene.GetSkipRanges().front();
            // Each end is halved before adding, since the sum of two large floats could overflow:
            // 3e38 + 3e38 is infinite, while the halves give 3e38. A range from 0.25 to 3 gives
            // 0.125 + 1.5 = 1.625.
            const float middle = range.mBegin * 0.5f + range.mEnd * 0.5f;
            // The ends come from the input, so the middle can still be infinite or not a number;
            // such a value is never set on the clock.
            if (std::isfinite(middle)) {
                cutscene.StartTimer(Brio::Cutscene::kClockTimer);
                // Moves the clock into the range before the click, as the six steps may have left
                // it outside.
                cutscene.SetTimer(Brio::Cutscene::kClockTimer, middle);
                cutscene.MouseUp(0, 0);
            }
        }
        // Runs with or without a click, so the frame drawn below is one updated after the skip.
        cutscene.UpdateTime(0.5f);
        Brio::Graphics g;
        cutscene.Draw(g);
    }
    // The local pointer still holds the manager here, so it outlives this reset and is let go on
    // return, when the registry no longer refers to it.
    system.mResourceManager.reset();
    return 0;
}
