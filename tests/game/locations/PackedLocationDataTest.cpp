// The locations' data as the build packs it into Game.pak, read back by the game's own readers:
// every scene loads without refusal, every object, slot and item description and every
// sub-scene setting the game reads is there, every text id and resource id named exists, and
// the cutscene scripts, atlases, moments and help scenes read. Nothing the readers look up is
// missing (the lookup recorder stays empty).

#include "framework/app/BrioAppBase.h"
#include "framework/core/LookupObserver.h"
#include "framework/graphics/ImageLib.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/Clip.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/scene/Scene.h"
#include "framework/sound/SoundFile.h"
#include "game/cutscenes/CutsceneScript.h"
#include "support/LookupRecorder.h"
#include "support/NullRenderer.h"
#include "support/ServiceFakes.h"
#include "tools/datagen/LocationData.h"

#include <gtest/gtest.h>

#include <memory>
#include "support/SourceDir.h"

using namespace Brio;
using namespace Brio::DataGen;
using BrioTest::LookupRecorder;

namespace {

// SetUp parses these in order for every test, before it loads a resource group or a test asks for
// an id.
const char* const kManifests[] = {
    "properties/MiraVost_res.xml",       "properties/MiraVost_res_fonts.xml", "properties/MiraVost_res_mgBackgr.xml",
    "properties/MiraVost_res_sounds.xml", "properties/2DGame_res2.xml",
};

// Pictures decoded from their files, as the game's renderer loads them, without a device.
class DecodedImage : public Image {
public:
    // The decoded pixels are dropped at once: the result only says whether both files could be
    // read, and the size members are handed to the loader to fill. A missing or broken picture
    // therefore makes the load fail, as it would with a device.
    bool LoadFromFile(const std::string& path, const std::string& alphaPath) override
    {
        return LoadImageWithAlpha(path, alphaPath, mWidth, mHeight) != nullptr;
    }
    bool Apply(int) override { return false; }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(int, int, const std::uint32_t*) override { return false; }
};

// Replaces nothing but image creation, so a picture the resource manager creates through it has to
// decode from its real file.
class DecodingRenderer : public BrioTest::NullRenderer {
public:
    std::shared_ptr<Image> CreateImage() override { return std::make_shared<DecodedImage>(); }
};

// Sounds decoded from their files, as the game's sound manager loads them, without a device.
class DecodingSound : public BrioTest::LoadingSound {
public:
    // The name comes without its extension, so "a/b" opens "a/b.wav". A file that does not open
    // gives false before the decoder could dereference the null stream; the decoded sound is a
    // local and is thrown away.
    bool LoadSound(unsigned int /*id*/, const std::string& name) override
    {
        const std::unique_ptr<ReadStream> file = OpenSoundFile(name + ".wav");
        DecodedSound sound;
        std::string error;
        return file && DecodeWavSound(*file, sound, error);
    }
};

// Sets two readings of the same data against each other: sLocations, read once per suite from the
// source folder, says what to expect, while each test mounts the packed archive and asks the
// game's readers for it.
class PackedLocationData : public ::testing::Test {
protected:
    // Keeps the outcome in sRead and sError instead of asserting, and SetUp turns it into a
    // failure of each test. The descriptions are read only if the folder could be collected.
    static void SetUpTestSuite()
    {
        std::vector<PakWriterEntry> dataFiles;
        sRead = CollectPakFolder(std::string(BrioTest::SourceDir()) + "/data", dataFiles, &sError) &&
                ReadLocationDescriptions(dataFiles, sLocations, sError);
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may take the
        // descriptions, archive and resources as present.
        ASSERT_TRUE(sRead) << sError;
        // The tests loop over the locations, and an empty list would let such loops pass without
        // checking anything.
        ASSERT_FALSE(sLocations.empty()) << "the data describes its test location";
        // An interface that already exists is reused and mPak stays null. Otherwise mPak owns the
        // new one, which the next line reaches through GetPakInterface() again.
        if (!GetPakInterface())
            mPak = std::make_unique<PakInterface>();
        // Has to come before the manifests are parsed, since the files under "properties/" are to
        // be read out of the archive.
        ASSERT_TRUE(GetPakInterface()->MountArchive(BRIO_GAME_PAK, ""));
        // The decoding renderer and sound are in place before any group loads, so loading goes
        // through the decoders above.
        mSystem->mRenderer = std::make_shared<DecodingRenderer>();
        mSystem->mSound = std::make_shared<DecodingSound>();
        // The fixture and the test system share one manager: what a test loads through mResources
        // is what the scenes find.
        mResources = std::make_shared<ResourceManager>();
        mSystem->mResourceManager = mResources;
        for (const char* manifest : kManifests)
            ASSERT_TRUE(mResources->ParseResourcesFile(manifest)) << manifest << ": " << mResources->GetErrorText();
        // Scene texts take the default font, which start-up loads with this group.
        ASSERT_TRUE(mResources->LoadResources("CommonGame1")) << mResources->GetErrorText();
    }

    // The text exists in the tables loaded.
    ::testing::AssertionResult HasText(const std::string& id) const
    {
        std::wstring text;
        // Only whether the id resolves counts. Returning an AssertionResult lets a failed
        // EXPECT_TRUE print the id, not just "false".
        if (mApp.LookupString(id, text))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no text " << id;
    }
    ::testing::AssertionResult HasImage(const std::string& id) const
    {
        if (mResources->GetImage(id))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no image " << id;
    }

    // Static because SetUpTestSuite runs before any fixture object exists, and the result has to
    // last across the tests.
    static bool sRead;
    static std::string sError;
    static std::vector<LocationDescription> sLocations;

    // Declared first so that it is destroyed last: the app, the resource manager and the test
    // system all go before the archive interface. Keep it above them.
    std::unique_ptr<PakInterface> mPak;
    BrioTest::ScopedTestSystem mSystem;
    std::shared_ptr<ResourceManager> mResources;
    BrioAppBase mApp;
};

bool PackedLocationData::sRead = false;
std::string PackedLocationData::sError;
std::vector<LocationDescription> PackedLocationData::sLocations;

} // namespace

// For each location, the groups, atlases and tables load first, because the id checks and scenes
// after them look things up in what was loaded. Most checks are EXPECTs, so one run lists many
// problems; an ASSERT stands mainly where later lines need the result.
TEST_F(PackedLocationData, TheGamesReadersReadEveryLocationBackAndMissNothing)
{
    // Made before the first location loads and read after the last, so it gathers the misses of
    // the whole walk; SetUp has already run by then.
    LookupRecorder recorder;
    for (const LocationDescription& location : sLocations) {
        SCOPED_TRACE(location.source);
        for (const LineName& group : location.groups)
            EXPECT_TRUE(mResources->LoadResources(group.name)) << group.name << ": " << mResources->GetErrorText();
        for (const LineName& atlas : location.atlases)
            EXPECT_TRUE(mResources->LoadAtlasSet(atlas.name)) << atlas.name;
        for (const LineName& table : location.tables)
            EXPECT_TRUE(mApp.LoadProperties(table.name, true)) << table.name;
        for (const TextDef& text : location.texts)
            EXPECT_TRUE(HasText(text.id));
        EXPECT_TRUE(HasText(CantUseTextId(location)));
        // The throwing getters turn an unknown id into an exception, which is reported here while
        // the loop goes on to the next id.
        for (const ToneDef& sound : location.sounds)
            EXPECT_NO_THROW(mResources->GetSoundThrow(sound.id)) << sound.id;
        for (const ToneDef& music : location.music)
            EXPECT_NO_THROW(mResources->GetMusicThrow(music.id)) << music.id;
        for (const ParticleDef& particle : location.particles)
            EXPECT_TRUE(mResources->GetParticle(particle.id)) << particle.id;

        for (const SceneDef& def : location.scenes) {
            SCOPED_TRACE(def.file);
            const boost::shared_ptr<Scene> scene = Scene::Create();
            ASSERT_TRUE(scene->LoadFile(def.file)) << scene->GetLoadMessage();
            // Returning true is not enough: a load that succeeds but leaves a message fails as
            // well.
            EXPECT_EQ(scene->GetLoadMessage(), "");

            // What the take-and-use screen reads of every sub-scene.
            bool flag = false;
            BrioVector2 point;
            std::string text;
            // For these settings the returned bool is checked, not the value: a setting that
            // merely falls back to its default must not pass as present.
            EXPECT_TRUE(scene->QueryVarBool("MajorHintHighlight", flag, false));
            EXPECT_TRUE(scene->QueryVarPoint("HighlightPos", point, point));
            EXPECT_TRUE(scene->QueryVarBool("mbMajorHintAutoShow", flag, true));
            EXPECT_TRUE(scene->QueryVarBool("mbNoWalkSnd", flag, false));
            EXPECT_TRUE(scene->QueryVarString("MajorHintSnd", text, ""));
            EXPECT_TRUE(scene->QueryVarString("LocationStartHint", text, ""));
            // The start hint has to be present but may be empty, meaning no hint. DefaultCantUse
            // below gets no such exception and must name an existing text.
            if (!text.empty()) {
                EXPECT_TRUE(HasText(text));
            }
            ASSERT_TRUE(scene->QueryVarString("DefaultCantUse", text, ""));
            EXPECT_TRUE(HasText(text));
            for (const std::string& anchor :
                 {std::string("_root.Menu"), "_root." + (def.hiddenObjects ? std::string("Items") : def.itemsClip),
                  std::string("_root.Picked")})
                EXPECT_TRUE(scene->GetClip(anchor)) << anchor;
            {
                // Whether they are there, not only that they are.
                const OptionalLookup probe;
                // Absence is a valid answer here, so the probe keeps these lookups out of the
                // recorder, and the braces end its effect right after. The inventory belongs to
                // scenes without hidden objects. The list is required in hidden-object scenes and
                // in others that set def.list; with both flags false it must be absent.
                EXPECT_EQ(static_cast<bool>(scene->GetClip("_root." + def.inventoryClip)), !def.hiddenObjects);
                EXPECT_EQ(static_cast<bool>(scene->GetClip("_root.List")), def.hiddenObjects || def.list);
            }

            for (const ObjectDef& object : def.objects) {
                SCOPED_TRACE(object.name);
                EXPECT_TRUE(scene->GetClip(object.Path()));
                sActiveObjectDesc desc;
                sItemSlotDesc slot;
                // The slot flag picks the reader, and the reference below then views either result
                // as an active object, so one set of checks serves both. The same variable is
                // passed as default and as result.
                ASSERT_TRUE(object.slot ? scene->ReadItemSlotDesc(object.element, slot, slot)
                                        : scene->ReadActiveObjectDesc(object.element, desc, desc));
                const sActiveObjectDesc& read = object.slot ? slot : desc;
                EXPECT_GT(read.mWidth, 0);
                EXPECT_GT(read.mHeight, 0);
                // An empty hint, context or click sound means the object has none, so only a
                // filled one is looked up. The picture is required of every object.
                if (!read.mHint.empty()) {
                    EXPECT_TRUE(HasText(read.mHint));
                }
                if (!read.mContext.empty()) {
                    EXPECT_TRUE(HasText(read.mContext));
                }
                if (!read.mClickSound.empty()) {
                    EXPECT_NO_THROW(mResources->GetSoundThrow(read.mClickSound));
                }
                EXPECT_TRUE(HasImage(ObjectImageId(def, object)));
            }
            for (const ItemDef& item : def.items) {
                SCOPED_TRACE(item.name);
                EXPECT_TRUE(scene->GetClip(item.Path()));
                sHoItemDesc desc;
                ASSERT_TRUE(scene->ReadItemDesc(item.element, desc, desc));
                // All three pictures are required of an item; only its hint may be empty.
                for (const std::string& image : {desc.mSceneImage, desc.mIcon, desc.mTexture})
                    EXPECT_TRUE(HasImage(image));
                if (!desc.mHint.empty()) {
                    EXPECT_TRUE(HasText(desc.mHint));
                }
            }
            if (def.hiddenObjects) {
                int count = 0;
                ASSERT_TRUE(scene->QueryVarInt("ElementsCount", count, 0));
                int expected = 0;
                // One find can stand for several elements: finds with counts 1, 3 and 2 must give
                // an ElementsCount of 6.
                for (const FindDef& find : def.finds)
                    expected += find.count;
                EXPECT_EQ(count, expected);
                int value = 0;
                EXPECT_TRUE(scene->QueryVarInt("ListColSize", value, 0));
                EXPECT_TRUE(scene->QueryVarInt("ListColSpace", value, 0));
                EXPECT_TRUE(scene->QueryVarBool("UseCustomCursor", flag, false));
                // Elements are numbered from 1 without gaps. For k = 1 the names are Element1Name,
                // Element1Type and Element1Def, and the clip is _root.Element1; with a count of 6
                // the last is Element6.
                for (int k = 1; k <= count; ++k) {
                    const std::string n = std::to_string(k);
                    ASSERT_TRUE(scene->QueryVarString("Element" + n + "Name", text, ""));
                    EXPECT_TRUE(HasText(text));
                    EXPECT_TRUE(scene->QueryVarString("Element" + n + "Type", text, ""));
                    sHoItemDesc desc;
                    ASSERT_TRUE(scene->ReadItemDesc("Element" + n + "Def", desc, desc));
                    EXPECT_TRUE(HasImage(desc.mSceneImage));
                    EXPECT_TRUE(HasImage(desc.mIcon));
                    EXPECT_TRUE(scene->GetClip("_root.Element" + n));
                }
            }
            for (const ClipDef& clip : def.clips) {
                SCOPED_TRACE(clip.path);
                if (clip.kind == ClipDef::Kind::Particle) {
                    // Made only where a screen runs particles.
                    EXPECT_TRUE(mResources->GetParticle(clip.argument));
                    // Goes on before the clip lookup below, which would find no clip for a
                    // particle and fail.
                    continue;
                }
                const ClipPtr made = scene->GetClip(clip.path);
                ASSERT_TRUE(made);
                // A clip can exist without the right content, so pictures and faders are also
                // fetched by type. Other kinds need only the clip.
                if (clip.kind == ClipDef::Kind::Image) {
                    EXPECT_TRUE(scene->GetContentAs<TImageExRenderable>(clip.path));
                }
                if (clip.kind == ClipDef::Kind::Fader) {
                    EXPECT_TRUE(scene->GetContentAs<TFaderInf>(clip.path));
                }
            }
            for (const VarDef& var : def.vars) {
                EXPECT_TRUE(scene->FindVar(var.name)) << var.name;
                // The text flag marks a value that is itself a text id; other values are not
                // looked up.
                if (var.text) {
                    EXPECT_TRUE(HasText(var.value));
                }
            }
            // The hover shows the highlighted picture's clip and hides the plain one's: the plain
            // one is drawn at rest, the highlighted one once its clip is shown.
            const auto hoverShows = [&](const std::string& arrow) {
                const ClipPtr out = scene->GetClip(arrow + ".OUT");
                const ClipPtr over = scene->GetClip(arrow + ".OVER");
                // A fatal failure inside the lambda leaves only the lambda, so the remaining
                // arrows are still checked.
                ASSERT_TRUE(out && over) << arrow;
                EXPECT_TRUE(out->IsVisible()) << arrow;
                EXPECT_FALSE(over->IsVisible()) << arrow;
                const auto outPicture = scene->GetContentAs<TImageExRenderable>(arrow + ".OUT");
                // OUT holds its picture directly, while OVER holds it one level down in Picture.
                // That is why OVER can be hidden at rest while its picture is already visible:
                // showing the clip is enough to reveal it.
                const auto overPicture = scene->GetContentAs<TImageExRenderable>(arrow + ".OVER.Picture");
                EXPECT_TRUE(outPicture && outPicture->IsVisible()) << arrow;
                EXPECT_TRUE(overPicture && overPicture->IsVisible()) << arrow << ": hovered, nothing would show";
            };
            for (const PassageDef& passage : def.passages) {
                EXPECT_TRUE(scene->GetClip("_root." + passage.name));
                // The passage itself sits under _root, but its hover pictures are checked on the
                // template it names in _library.
                hoverShows("_library." + passage.templateName);
            }
            for (const PointerDef& pointer : def.pointers) {
                EXPECT_TRUE(scene->GetClip("_root." + pointer.name));
                // Checks all four arrows, Minigame0 to Minigame3, for each pointer, whichever way
                // it points.
                for (int direction = 0; direction < 4; ++direction)
                    hoverShows("_library.Minigame" + std::to_string(direction));
            }
        }

        for (const CutsceneDef& cutscene : location.cutscenes) {
            CutsceneScript script;
            EXPECT_TRUE(script.ReadScriptFile("properties/Cutscenes/" + cutscene.name + ".xml"))
                << script.GetScriptError();
            // One frame per text, but at least one: three texts need three frames, and a cutscene
            // without texts still needs a single frame.
            ASSERT_EQ(script.GetFrames().size(), std::max<std::size_t>(cutscene.texts.size(), 1u));
            for (const auto& frame : script.GetFrames())
                EXPECT_FALSE(frame.mElements.empty());
            for (const std::string& text : cutscene.texts)
                EXPECT_TRUE(HasText(text)) << text;
        }
        for (const MomentsDef& moments : location.moments) {
            const boost::shared_ptr<Scene> scene = Scene::Create();
            ASSERT_TRUE(scene->LoadFile(moments.path)) << scene->GetLoadMessage();
            // An exact comparison: the packed number must read back as the same value. A missing
            // DisplayTime reads as 0 and fails unless 0 is what the data says.
            EXPECT_EQ(scene->GetVarFloat("DisplayTime", 0.0f), moments.time);
        }
        for (const HelpDef& help : location.helps) {
            const boost::shared_ptr<Scene> scene = Scene::Create();
            ASSERT_TRUE(scene->LoadFile(help.path)) << scene->GetLoadMessage();
            EXPECT_TRUE(scene->GetClip("_root.Page"));
        }
    }
    // Has to stay last, since it judges every lookup made above, including those the scenes made
    // by themselves while loading.
    EXPECT_TRUE(recorder.Misses().empty()) << LookupRecorder::Describe(recorder.Misses());
}

// Guards the contents of the test location itself, so that dropping a feature from its data shows
// up here by name.
TEST_F(PackedLocationData, TheTestLocationHasWhatTheFramesTestsPlay)
{
    const LocationDescription* test = nullptr;
    for (const LocationDescription& location : sLocations)
        if (location.className == "TLocationTest")
            test = &location;
    ASSERT_TRUE(test) << "data/locations/Test.txt";
    int scenes = 0;
    int hidden = 0;
    bool item = false, slot = false, passage = false, pointer = false;
    for (const SceneDef& scene : test->scenes) {
        // The bool adds 0 or 1, so each scene counts in exactly one of the two totals.
        scenes += !scene.hiddenObjects;
        hidden += scene.hiddenObjects;
        // Once true the flag stays true, so one fitting scene is enough. An item counts only if
        // its lies flag is set.
        item = item || std::any_of(scene.items.begin(), scene.items.end(), [](const ItemDef& i) { return i.lies; });
        slot = slot || std::any_of(scene.objects.begin(), scene.objects.end(), [](const ObjectDef& o) { return o.slot; });
        passage = passage || !scene.passages.empty();
        pointer = pointer || !scene.pointers.empty();
    }
    EXPECT_EQ(scenes, 2);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(item && slot && passage && pointer);
    EXPECT_FALSE(test->cutscenes.empty());
    EXPECT_FALSE(test->moments.empty());
}

// A tutorial note that the next click anywhere closes (a blocking note, a skippable blocking
// panel) says so at the end of its own text.
TEST_F(PackedLocationData, TutorialNotesThatAnyClickClosesSaySo)
{
    // These tables load first because the first row of notes names no table of its own and relies
    // on what is already loaded.
    for (const LocationDescription& location : sLocations) {
        for (const LineName& table : location.tables)
            ASSERT_TRUE(mApp.LoadProperties(table.name, true)) << table.name;
    }
    // Each row pairs a table, given without folder or extension, with ids to check once it is
    // loaded; "Common" becomes "properties/localized/Common.xml".
    const struct {
        const char* table;
        std::vector<const char*> ids;
    } notes[] = {
        {nullptr, {"A_TUTORIAL_HINT_9", "A_TUTORIAL_HINT_10", "MEMO_TUT_RESET"}},
        {"Common", {"COMMON_TROPHY_TUTORIAL"}},
        {"TwoMatching", {"TWOMATCHING_TUTORIAL_1", "TWOMATCHING_TUTORIAL_4"}},
        {"Wheels2D", {"WHEELS2D_TUT_LAUNCH", "WHEELS2D_TUT_RESET"}},
        {"Rotate", {"ROTATE_HINT_1", "ROTATE_HINT_3", "ROTATE_HINT_4", "ROTATE_HINT_6", "ROTATE_HINT_7"}},
        {"Riddle_Common", {"ANCIENT_CHEST_TUTORIAL_1"}},
        {"HiddenMatchingElements",
         {"HIDDEN_MATCH_EL_TUTORIAL_4", "HIDDEN_MATCH_EL_TUTORIAL_5", "HIDDEN_MATCH_EL_TUTORIAL_6"}},
        {"Sliders", {"SLIDERS_TUT_LAUNCH", "SLIDERS_TUT_CANTSTOP", "SLIDERS_TUT_CUBBY", "SLIDERS_TUT_RESET"}},
        {"Labirynth", {"LABIRYNTH_HINT_1", "LABIRYNTH_HINT_2", "LABIRYNTH_HINT_4"}},
        {"Trap", {"TRAP_TUTORIAL_1", "TRAP_TUTORIAL_4", "TRAP_TUTORIAL_5", "TRAP_TUTORIAL_8", "TRAP_TUTORIAL_9"}},
        {"Order", {"ORDER_HINT_1", "ORDER_HINT_4"}},
        {"Notebook", {"TUT_HINT_1", "TUT_HINT_2", "TUT_HINT_3", "TUT_HINT_4"}},
    };
    // The leading space is part of the match, so the sentence must be set off from the words
    // before it.
    const std::wstring ending = L" Click to continue.";
    for (const auto& note : notes) {
        if (note.table != nullptr) {
            const std::string table = std::string("properties/localized/") + note.table + ".xml";
            ASSERT_TRUE(mApp.LoadProperties(table, true)) << table;
        }
        for (const char* id : note.ids) {
            std::wstring text;
            // A missing id stops the test, whereas a wrong ending is only noted, so one run names
            // every note that lacks it.
            ASSERT_TRUE(mApp.LookupString(id, text)) << id;
            // The size test comes first because the subtraction would wrap around on a shorter
            // text. The ending has 19 characters, so a text of 30 is compared from position 11; a
            // text that is nothing but the ending fails too.
            EXPECT_TRUE(text.size() > ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
                << id;
        }
    }
}
