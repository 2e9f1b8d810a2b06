// The demo data as the build packs it: Game.pak read back through the pak layer, the picture
// and sound decoders and the XML reader, and checked against what start-up asks for.

#include "framework/app/BrioAppBase.h"
#include "framework/core/StringUtils.h"
#include "framework/core/WideText.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/resources/SimpleFont.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PropertiesParser.h"
#include "framework/resources/ResourceManager.h"
#include "framework/files/XMLParser.h"
#include "framework/music/AudiereMusicInterface.h"
#include "framework/sound/SoundFile.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/locations/c/MemoBoardGame.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/DrawList.h"
#include "tools/datagen/LabyrinthLevels.h"
#include "tools/datagen/LocationData.h"
#include "tools/datagen/FontSheet.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include "support/SourceDir.h"

using namespace Brio;
using namespace Brio::DataGen;
using BrioTest::ReadWhole;

namespace {

const std::string kDataFolder = std::string(BrioTest::SourceDir()) + "/data";
const std::string kDrawListName = "DrawList.txt";
// The least part of a picture a player clicks that takes the click.
constexpr double kLeastSolid = 0.15;

const char* const kManifests[] = {
    "properties/MiraVost_res.xml",   "properties/MiraVost_res_fonts.xml", "properties/MiraVost_res_mgBackgr.xml",
    "properties/MiraVost_res_sounds.xml", "properties/2DGame_res2.xml",
};
// The atlas sets start-up loads, those a screen loads with its group (the credits, the
// journal, the trophy room), and a minigame's that the locations opening it load.
const char* const kAtlases[] = {
    "properties/atlases/TitleScreen_atlas.xml", "properties/atlases/WowScreen_atlas.xml",
    "properties/atlases/Common_atlas_1.xml", "properties/atlases/Common_atlas_2.xml",
    "properties/atlases/Credits_atlas.xml",
    "properties/atlases/Notebook_atlas.xml",
    "properties/atlases/Trophies_atlas.xml",
    "properties/atlases/Minigame_HiddenMatching_atlas.xml",
    "properties/atlases/Minigame_Labirynth_atlas.xml",
    "properties/atlases/Minigame_Riddle_atlas.xml",
    "properties/atlases/Minigame_Sliders_atlas.xml",
    "properties/atlases/Minigame_TwoMatching_atlas.xml",
    "properties/atlases/Minigame_Wheels_atlas.xml",
    "properties/atlases/Minigame_Trap_atlas.xml",
};
const char* const kStringTables[] = {
    "properties/localized/TeamNames.xml", "properties/localized/Common.xml",
    "properties/localized/Trophies.xml",  "properties/localized/MainMenu.xml",
    "properties/localized/CritMoments.xml",
};

// A file read whole through the pak layer.
std::optional<std::string> ReadPakFile(const std::string& name)
{
    PakFile* file = PakFOpen(name.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string out;
    char chunk[4096];
    while (const std::size_t n = PakFRead(chunk, 1, sizeof chunk, file))
        out.append(chunk, n);
    PakFClose(file);
    return out;
}

// An XML file read whole into a tree; the top node is nameless.
struct XmlNode {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::wstring text;
    std::vector<XmlNode> children;

    const std::string* Attribute(const std::string& key) const
    {
        const auto it = attributes.find(key);
        return it == attributes.end() ? nullptr : &it->second;
    }
    std::vector<const XmlNode*> Children(const std::string& childName) const
    {
        std::vector<const XmlNode*> out;
        for (const XmlNode& child : children)
            if (child.name == childName)
                out.push_back(&child);
        return out;
    }
};

// False when the reader fails or the tags do not pair up.
bool ReadXml(const std::string& path, XmlNode& top)
{
    XMLParser parser;
    if (!parser.OpenFile(path))
        return false;
    top = XmlNode();
    // Only the innermost open node gains children, so the pointers to its ancestors stay valid.
    std::vector<XmlNode*> open{&top};
    XMLElement element(false);
    while (parser.NextElement(element)) {
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START: {
            XmlNode node;
            node.name = element.GetName();
            for (const auto& [key, value] : element.GetAttributes())
                node.attributes[key] = value;
            open.back()->children.push_back(std::move(node));
            open.push_back(&open.back()->children.back());
            break;
        }
        case XMLElement::ELEMENT_END:
            if (open.size() < 2 || open.back()->name != element.GetName())
                return false;
            open.pop_back();
            break;
        case XMLElement::ELEMENT_TEXT: {
            std::wstring text;
            element.GetValue(text);
            open.back()->text += text;
            break;
        }
        }
    }
    return !parser.HasFailed() && open.size() == 1;
}

bool IsDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsInteger(const std::string* text)
{
    return text && IsDigits(text->substr(text->compare(0, 1, "-") == 0 ? 1 : 0));
}

// An integer or a decimal fraction.
bool IsNumber(const std::string* text)
{
    if (!text)
        return false;
    const std::size_t dot = text->find('.');
    const std::string whole = text->substr(0, dot);
    return IsInteger(&whole) && (dot == std::string::npos || IsDigits(text->substr(dot + 1)));
}

struct Record {
    std::string kind; // "Image", "Font", "Sound", "Particle" or "Music"
    std::string id;
    std::string path;
    std::string group;
};

// A manifest as the demo data writes it: "Resources" sections with an "id", each holding
// "Image", "Font", "Sound", "Particle" and "Music" elements with an "id" and a "path". Empty
// when it reads so.
std::string ReadManifest(const std::string& path, std::vector<Record>& records)
{
    XmlNode top;
    if (!ReadXml(path, top))
        return path + ": not well-formed";
    if (top.children.size() != 1 || top.children[0].name != "ResourceManifest")
        return path + ": the root is not ResourceManifest";
    for (const XmlNode& section : top.children[0].children) {
        const std::string* group = section.Attribute("id");
        if (section.name != "Resources" || !group || group->empty())
            return path + ": a section that is not Resources with an id: " + section.name;
        for (const XmlNode& item : section.children) {
            const std::string* id = item.Attribute("id");
            const std::string* file = item.Attribute("path");
            const bool known = item.name == "Image" || item.name == "Font" || item.name == "Sound" ||
                               item.name == "Particle" || item.name == "Music";
            if (!known || !id || !file || !item.children.empty())
                return path +
                       ": a resource that is not an Image, Font, Sound, Particle or Music with an id and a path: " +
                       item.name;
            records.push_back({item.name, *id, *file, *group});
        }
    }
    return {};
}

// The rows of a string table, read as the game reads it, added to rows.
::testing::AssertionResult ReadStringTable(const std::string& path, std::map<std::string, std::wstring>& rows)
{
    BrioAppBase app;
    PropertiesParser parser(&app);
    if (!parser.ParsePropertiesFile(path))
        return ::testing::AssertionFailure() << parser.GetErrorText();
    for (const auto& [id, text] : app.GetStrings())
        rows[id] = text;
    return ::testing::AssertionSuccess();
}

// A font's glyph table and image name, to check them against the font image.
class GlyphTable : public SimpleFont {
public:
    using SimpleFont::Find;
    const std::string& ImageName() const { return mImageName; }
    int PointSize() const { return mPointSize; }
};

class DemoData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Each suite of the fixture starts from the same reading.
        sDataFiles.clear();
        sMadeFiles.clear();
        sRecords.clear();
        sManifestErrors.clear();
        if (!sMounted)
            sMounted = GetPakInterface() && GetPakInterface()->MountArchive(BRIO_GAME_PAK, "");
        sListRead = ParseDrawList(ReadWhole(kDataFolder + "/" + kDrawListName), sList, sListError);
        // What the builder makes of the data folder: its files, some with the locations' data
        // added, and the files, images and sounds it makes.
        sBuilt = CollectPakFolder(kDataFolder, sDataFiles, &sListError) &&
                 AddLabyrinthLevels(sDataFiles, sMadeFiles, sListError) &&
                 AddLocationData(sDataFiles, sMadeFiles, sList, sListError);
        for (const char* manifest : kManifests)
            if (std::string error = ReadManifest(manifest, sRecords); !error.empty())
                sManifestErrors.push_back(error);
    }
    void SetUp() override
    {
        ASSERT_TRUE(sMounted) << BRIO_GAME_PAK;
        ASSERT_TRUE(sListRead) << sListError;
        ASSERT_TRUE(sBuilt) << sListError;
    }

    // The locations' descriptions as the builder reads them out of the data files.
    static void ReadLocations(std::vector<LocationDescription>& locations)
    {
        std::vector<PakWriterEntry> files;
        std::string error;
        ASSERT_TRUE(CollectPakFolder(kDataFolder, files, &error)) << error;
        ASSERT_TRUE(ReadLocationDescriptions(files, locations, error)) << error;
    }
    static const Record* FindRecord(const std::string& kind, const std::string& id)
    {
        for (const Record& r : sRecords)
            if (r.kind == kind && r.id == id)
                return &r;
        return nullptr;
    }
    static const ImageItem* FindDrawnImage(const std::string& path)
    {
        for (const ImageItem& item : sList.images)
            if (item.path == path)
                return &item;
        return nullptr;
    }
    // Where a particle system's sparks go from its spot: how far they reach to the left, up, to
    // the right and down (the spot's size, the farthest a spark flies that way in its life at 30
    // steps a second, gravity's pull, half the largest spark), how many live at once, and the
    // largest spark's radius.
    struct Spread {
        float left = 0.0f;
        float up = 0.0f;
        float right = 0.0f;
        float down = 0.0f;
        float sparks = 0.0f;
        float sparkRadius = 0.0f;

        float Reach() const { return std::max({left, up, right, down}); }
    };
    static std::optional<Spread> SpreadOf(const std::string& particleId)
    {
        const Record* record = FindRecord("Particle", particleId);
        if (!record)
            return std::nullopt;
        const auto definition = ReadPakFile(record->path);
        TNoxParticleSystemInfo info;
        if (!definition || !ReadParticleSystemInfo(definition->data(), definition->size(), info))
            return std::nullopt;
        const std::string folder = record->path.substr(0, record->path.find_last_of('/') + 1);
        const ImageItem* texture = FindDrawnImage(folder + info.mTextureName);
        if (!texture)
            return std::nullopt;
        constexpr float kStepsPerSecond = 30.0f;
        const float steps = info.fParticleLifeMax * kStepsPerSecond;
        const float flight = info.fSpeedMax * steps;
        // The sparks leave at angles from (direction - a quarter turn) - spread / 2 on, over the spread.
        float cosLow = 0.0f, cosHigh = 0.0f, sinLow = 0.0f, sinHigh = 0.0f;
        constexpr int kAngles = 360;
        for (int k = 0; k <= kAngles; ++k) {
            const float angle = info.fDirection - 1.5707963f - info.fSpread / 2.0f + info.fSpread * k / kAngles;
            cosLow = std::min(cosLow, std::cos(angle));
            cosHigh = std::max(cosHigh, std::cos(angle));
            sinLow = std::min(sinLow, std::sin(angle));
            sinHigh = std::max(sinHigh, std::sin(angle));
        }
        const float spotX = info.m_emiterShape == 0 ? 2.0f : info.m_shapeSizeA;
        const float spotY = info.m_emiterShape == 0 ? 2.0f : info.m_shapeSizeB;
        // Gravity adds to the speed at each step (per second of step time).
        const float fall = info.fGravityMax / kStepsPerSecond * steps * steps / 2.0f;
        const float rise = -info.fGravityMin / kStepsPerSecond * steps * steps / 2.0f;
        Spread spread;
        spread.sparkRadius = std::max(texture->width, texture->height) / 2.0f * std::max(info.fSizeStart, info.fSizeEnd);
        spread.left = spotX - cosLow * flight + spread.sparkRadius;
        spread.right = spotX + cosHigh * flight + spread.sparkRadius;
        spread.up = spotY - sinLow * flight + std::max(0.0f, rise) + spread.sparkRadius;
        spread.down = spotY + sinHigh * flight + std::max(0.0f, fall) + spread.sparkRadius;
        spread.sparks = info.nEmission * info.fParticleLifeMax;
        return spread;
    }

    static bool sMounted;
    static bool sListRead;
    static bool sBuilt;
    static std::vector<PakWriterEntry> sDataFiles;
    static std::vector<PakWriterEntry> sMadeFiles;
    static std::string sListError;
    static DrawList sList;
    static std::vector<Record> sRecords;
    static std::vector<std::string> sManifestErrors;
};

bool DemoData::sMounted = false;
bool DemoData::sListRead = false;
bool DemoData::sBuilt = false;
std::vector<PakWriterEntry> DemoData::sDataFiles;
std::vector<PakWriterEntry> DemoData::sMadeFiles;
std::string DemoData::sListError;
DrawList DemoData::sList;
std::vector<Record> DemoData::sRecords;
std::vector<std::string> DemoData::sManifestErrors;

// The faults, one to a line.
std::string FaultLines(const std::vector<std::string>& faults)
{
    std::string lines;
    for (const std::string& fault : faults)
        lines += "\n  " + fault;
    return lines;
}

} // namespace

TEST_F(DemoData, PakHoldsEveryDataFileAndWhatTheBuilderMakes)
{
    namespace fs = std::filesystem;
    // Data files are packed as they are, but for the lists the locations' data joins.
    std::map<std::string, std::string> expected;
    for (const PakWriterEntry& file : sDataFiles)
        expected[file.name] = file.data;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kDataFolder)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = fs::relative(entry.path(), kDataFolder).generic_string();
        if (name == kDrawListName || name == kLabyrinthLevelsName || name.rfind("locations/", 0) == 0) {
            EXPECT_FALSE(ReadPakFile(name)) << name << " is a build input, not game data";
            continue;
        }
        ++files;
        const auto packed = ReadPakFile(name);
        ASSERT_TRUE(packed) << name;
        std::string pakName = name;
        std::replace(pakName.begin(), pakName.end(), '/', '\\');
        ASSERT_TRUE(expected.count(pakName)) << name;
        EXPECT_EQ(*packed, expected[pakName]) << name;
        if (pakName != kLocationManifest && pakName != kPlayListFile) {
            EXPECT_EQ(*packed, ReadWhole(entry.path())) << name;
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_FALSE(ReadPakFile(kDrawListName)) << "the draw list is a build input, not game data";
    for (const PakWriterEntry& made : sMadeFiles) {
        const auto packed = ReadPakFile(made.name);
        ASSERT_TRUE(packed) << made.name;
        EXPECT_EQ(*packed, made.data) << made.name;
    }
}

TEST_F(DemoData, EveryListedImageDecodesAtItsSize)
{
    ASSERT_FALSE(sList.images.empty());
    for (const ImageItem& item : sList.images) {
        const auto image = ImageLib::LoadImage(item.path);
        ASSERT_TRUE(image) << item.path;
        EXPECT_EQ(image->mWidth, item.width) << item.path;
        EXPECT_EQ(image->mHeight, item.height) << item.path;
        const std::uint32_t* begin = image->mBits;
        const std::uint32_t* end = begin + std::size_t(image->mWidth) * image->mHeight;
        const bool opaque = std::all_of(begin, end, [](std::uint32_t p) { return p >> 24 == 0xFF; });
        // Boxes size and mask the buttons, so they must be opaque, with a picture over them too;
        // the other shapes are not, unless a picture covers them.
        if (item.shape == Shape::Box) {
            EXPECT_TRUE(opaque) << item.path;
        } else if (item.picture.empty()) {
            EXPECT_FALSE(opaque) << item.path;
        }
    }
}

TEST_F(DemoData, ButtonsSignsAndCaptionsShowTheirWordsAndPanelsNone)
{
    // Ink: pixels far in brightness from the image's colour. A button's words cover a good part
    // of it; a panel for the game's own text holds no ink but its rules.
    const auto brightness = [](std::uint32_t rgb) {
        return int(299 * ((rgb >> 16) & 0xFF) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF)) / 1000;
    };
    int words = 0, panels = 0;
    for (const ImageItem& item : sList.images) {
        if (item.words.empty() && item.panel != Panel::Whole)
            continue;
        SCOPED_TRACE(item.path);
        const auto image = ImageLib::LoadImage(item.path);
        ASSERT_TRUE(image);
        const int base = brightness(item.rgb);
        int ink = 0, shown = 0;
        for (int y = 0; y < image->mHeight; ++y)
            for (int x = 0; x < image->mWidth; ++x) {
                const std::uint32_t pixel = image->mBits[y * image->mWidth + x];
                if ((pixel >> 24) < 0x80)
                    continue;
                ++shown;
                ink += std::abs(brightness(pixel) - base) > 110;
            }
        ASSERT_GT(shown, 0);
        if (!item.words.empty()) {
            ++words;
            EXPECT_GT(ink * 100, shown * 4) << "\"" << item.words << "\" is hardly there";
        } else {
            ++panels;
            EXPECT_LT(ink * 100, shown * 2) << "a panel shows no words";
        }
    }
    EXPECT_GT(words, 20);
    EXPECT_GT(panels, 20);
}

TEST_F(DemoData, EveryThingOfTheLocationsIsAPictureOfItsOwn)
{
    // The descriptions as the builder reads them (it takes them out of the data files).
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    ASSERT_GE(locations.size(), 12u);
    for (const LocationDescription& location : locations) {
        // The tests' own location may show plain shapes.
        if (location.id == "Test")
            continue;
        const auto need = [&](const std::string& picture, int line, const std::string& what) {
            EXPECT_FALSE(picture.empty()) << location.source << " line " << line << ": " << what << " has no picture";
        };
        for (const ImageDef& image : location.images)
            need(image.picture, image.line, image.id);
        for (const CutsceneDef& cutscene : location.cutscenes)
            need(cutscene.picture, cutscene.line, cutscene.name);
        for (const MomentsDef& moments : location.moments)
            need(moments.picture, moments.line, moments.path);
        std::set<std::string> items;
        for (const SceneDef& scene : location.scenes) {
            need(scene.picture, scene.line, scene.id);
            for (const ObjectDef& object : scene.objects)
                need(object.picture, object.line, object.name);
            for (const ItemDef& item : scene.items)
                if (items.insert(item.name).second)
                    need(item.picture, item.line, item.name);
            for (const FindDef& find : scene.finds)
                need(find.picture, find.line, find.type);
            // A fader may stay a glow.
            for (const ClipDef& clip : scene.clips)
                if (clip.kind == ClipDef::Kind::Image && clip.argument.empty())
                    need(clip.picture, clip.line, clip.path);
        }
    }
}

TEST_F(DemoData, EveryObjectOfTheLocationsSaysWhatItIsInWordsOfItsOwn)
{
    // A click on a thing shows its hint: the words the builder makes from its name ("The
    // pylon.") tell a player nothing, so each thing a player can click is given its own.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    for (const LocationDescription& location : locations) {
        if (location.id == "Test")
            continue;
        std::map<std::string, std::string> texts;
        for (const TextDef& text : location.texts)
            texts[text.id] = text.text;
        for (const SceneDef& scene : location.scenes)
            for (const ObjectDef& object : scene.objects) {
                if (object.hint.empty())
                    continue;
                const auto text = texts.find(object.hint);
                ASSERT_NE(text, texts.end()) << location.source << " line " << object.line << ": " << object.hint;
                EXPECT_NE(text->second, ObjectHintText(object.name, object.parent))
                    << location.source << " line " << object.line << ": " << object.name << " says only \""
                    << text->second << "\"";
            }
    }
}

TEST_F(DemoData, TheLocationsTextsSpeakOfTheHeroineInTheThirdPerson)
{
    // Every text of the locations tells what she sees and does, in the third person: a "you"
    // among them (the player put in her place) reads as another voice.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    const auto secondPerson = [](const std::string& text) {
        std::string word;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            const char c = i < text.size() ? text[i] : ' ';
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') {
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                continue;
            }
            if (word == "you" || word == "your" || word == "yours" || word == "yourself" || word == "you're")
                return true;
            word.clear();
        }
        return false;
    };
    for (const LocationDescription& location : locations)
        for (const TextDef& text : location.texts)
            EXPECT_FALSE(secondPerson(text.text)) << location.source << " line " << text.line << ": " << text.text;
}

TEST_F(DemoData, WhatAPlayerClicksIsSolidEnoughToClick)
{
    // A scene object, an item and a slot take clicks where their picture's alpha is above the
    // hit mask's threshold: a good part of each must be.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::set<std::string> clicked;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes) {
            for (const ObjectDef& object : scene.objects)
                clicked.insert(ObjectImageId(scene, object));
            for (const ItemDef& item : scene.items)
                clicked.insert(ItemImageId(location, item.name));
        }
    int checked = 0;
    for (const ImageItem& item : sList.images) {
        if (!clicked.count(item.label))
            continue;
        const auto image = ImageLib::LoadImage(item.path);
        ASSERT_TRUE(image) << item.path;
        const std::size_t count = std::size_t(image->mWidth) * image->mHeight;
        const auto solid = std::count_if(image->mBits, image->mBits + count,
                                         [](std::uint32_t p) { return (p >> 24) > ButtonHitMask::kDefaultThreshold; });
        EXPECT_GE(static_cast<double>(solid) / static_cast<double>(count), kLeastSolid) << item.path;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

TEST_F(DemoData, AStoneTheTextsCallBlackStaysBlackUnderTheGlowsOverIt)
{
    // D's masks take black stones in their sockets; the eyes' glows started over them drew them
    // red, like the eyes of the masks carved shut. Where such a stone lies, its own picture and
    // every glow over the same mask (a wrong stone's flare aside) are dark or clear.
    const auto dark = [](std::uint32_t p) {
        const std::uint32_t brightest = std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
        return (p >> 24) < 0x60 || brightest < 0x60;
    };
    std::map<std::string, std::string> paths;
    for (const ImageItem& item : sList.images)
        paths[item.label] = item.path;
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    int stones = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes)
            for (const ClipDef& stone : scene.clips) {
                if (stone.picture != "ruby-black" || stone.over.empty())
                    continue;
                ++stones;
                for (const ClipDef& clip : scene.clips) {
                    const bool glow = clip.kind == ClipDef::Kind::Fader && !clip.fadesOut && clip.over == stone.over;
                    if (&clip != &stone && !glow)
                        continue;
                    const auto image = ImageLib::LoadImage(paths[ClipImageId(scene, clip)]);
                    ASSERT_TRUE(image) << clip.path;
                    const float sx = clip.size.width > 0 ? float(image->mWidth) / float(clip.size.width) : 1.0f;
                    const float sy = clip.size.height > 0 ? float(image->mHeight) / float(clip.size.height) : 1.0f;
                    const int x = int(std::lround((stone.shiftX - clip.shiftX) * sx + float(image->mWidth) / 2));
                    const int y = int(std::lround((stone.shiftY - clip.shiftY) * sy + float(image->mHeight) / 2));
                    if (x < 0 || y < 0 || x >= int(image->mWidth) || y >= int(image->mHeight))
                        continue;
                    EXPECT_TRUE(dark(image->mBits[std::size_t(y) * image->mWidth + std::size_t(x)]))
                        << location.source << ": " << clip.path << " over " << stone.path;
                }
            }
    EXPECT_EQ(stones, 3);
}

TEST_F(DemoData, FontsHoldEveryCharacterInsideTheirImageAtTheSizeTheirScriptsAsk)
{
    ASSERT_FALSE(sList.fonts.empty());
    for (const FontItem& item : sList.fonts) {
        SCOPED_TRACE(item.path);
        const auto script = ReadPakFile(item.path);
        ASSERT_TRUE(script);
        GlyphTable font;
        ASSERT_TRUE(font.LoadScript(Utf8ToUtf16(*script))) << font.GetLoadError();
        EXPECT_EQ(font.ImageName(), FontImageName(item.path));
        EXPECT_EQ(font.PointSize(), item.pixelSize);
        const auto image = ImageLib::LoadImage(FontImagePath(item.path));
        ASSERT_TRUE(image);
        ASSERT_TRUE(font.FitsImage(image->mWidth, image->mHeight)) << font.GetLoadError();

        // DejaVu's capitals stand 0.73 of the size tall, on the baseline; the rim adds its width
        // round them.
        const FontCharInfo* capital = font.Find(L'H');
        ASSERT_TRUE(capital);
        EXPECT_NEAR(capital->mRectHeight - 2 * item.outline, 0.73 * item.pixelSize, 1.5);
        EXPECT_EQ(capital->mOffsetY + capital->mRectHeight - item.outline, font.GetAscent());
        EXPECT_GE(font.GetLineSpacing(), 1.1f * static_cast<float>(item.pixelSize));
        EXPECT_GT(font.StringWidth(L"Brio"), font.StringWidth(L"Bri"));

        // Every character is there, inked but the blanks: white ink, dark only in a rim. A font's
        // picture is its own alpha picture, as the game loads it: the rim shows only where its
        // blue channel holds it.
        int width = 0, height = 0;
        const std::unique_ptr<std::uint32_t[]> shown =
            LoadImageWithAlpha(FontImagePath(item.path), FontImagePath(item.path), width, height);
        ASSERT_TRUE(shown);
        ASSERT_EQ(width, int(image->mWidth));
        ASSERT_EQ(height, int(image->mHeight));
        int rimPixels = 0;
        for (const char32_t c : FontCharacters()) {
            const FontCharInfo* glyph = font.Find(static_cast<wchar_t>(c));
            ASSERT_TRUE(glyph) << "U+" << std::hex << static_cast<unsigned>(c);
            EXPECT_GT(glyph->mAdvance, 0) << "U+" << std::hex << static_cast<unsigned>(c);
            bool inked = false;
            for (int y = glyph->mRectY; y < glyph->mRectY + glyph->mRectHeight; ++y)
                for (int x = glyph->mRectX; x < glyph->mRectX + glyph->mRectWidth; ++x) {
                    const std::uint32_t pixel = shown[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                    if ((pixel >> 24) < 0x80)
                        continue;
                    inked = true;
                    // Red and green are the ink's: none in the rim, whatever colour tints it.
                    rimPixels += ((pixel >> 16) & 0xFF) < 0x40 && ((pixel >> 8) & 0xFF) < 0x40;
                }
            const bool blank = c == U' ' || c == 0xA0 || c == 0xAD;
            if (!blank) {
                EXPECT_TRUE(inked) << "U+" << std::hex << static_cast<unsigned>(c);
            }
        }
        EXPECT_EQ(rimPixels > 0, item.outline > 0);
    }
}

TEST_F(DemoData, EveryListedSoundDecodes)
{
    for (const SoundItem& item : sList.sounds) {
        auto file = OpenSoundFile(item.path);
        ASSERT_TRUE(file) << item.path;
        DecodedSound sound;
        std::string error;
        ASSERT_TRUE(DecodeWavSound(*file, sound, error)) << item.path << ": " << error;
        EXPECT_EQ(sound.data.size(), std::size_t(22050) * item.milliseconds / 1000 * 2) << item.path;
    }
}

TEST_F(DemoData, ManifestsNameOnlyWhatIsDrawn)
{
    EXPECT_TRUE(sManifestErrors.empty()) << ::testing::PrintToString(sManifestErrors);
    std::set<std::pair<std::string, std::string>> ids;
    std::set<std::string> used;
    for (const Record& r : sRecords) {
        EXPECT_TRUE(ids.insert({r.kind, r.id}).second) << r.kind << " defined twice: " << r.id;
        // A sound is named by its base name: the sound manager adds ".ogg", ".wav" or ".au"; music
        // by its file's name.
        const std::string made = r.kind == "Sound" ? r.path + ".wav" : r.path;
        used.insert(made);
        if (r.kind == "Image") {
            const ImageItem* drawn = FindDrawnImage(r.path);
            ASSERT_TRUE(drawn) << r.id << ": " << r.path << " is not drawn";
            EXPECT_EQ(drawn->label, r.id) << r.path << " carries another id";
        } else if (r.kind == "Particle") {
            // A definition is a data file; its texture, beside it, is drawn.
            const auto definition = ReadPakFile(r.path);
            ASSERT_TRUE(definition) << r.id << ": " << r.path << " is not in the data";
            TNoxParticleSystemInfo info;
            std::string error;
            ASSERT_TRUE(ReadParticleSystemInfo(definition->data(), definition->size(), info, &error))
                << r.id << ": " << error;
            const std::size_t slash = r.path.rfind('/');
            const std::string texture = r.path.substr(0, slash == std::string::npos ? 0 : slash + 1) + info.mTextureName;
            EXPECT_TRUE(FindDrawnImage(texture)) << r.id << ": its texture " << texture << " is not drawn";
            used.insert(texture);
        } else if (r.kind == "Music") {
            // A data file the music player streams (opened the player's own way).
            ASSERT_TRUE(OpenSoundFile(r.path)) << r.id << ": " << r.path << " is not in the data";
            const auto music = AudiereMusicInterface::OpenMusicFile(r.path);
            ASSERT_TRUE(music) << r.id << ": the music player cannot stream " << r.path;
            EXPECT_GT(music->Length(), 0u) << r.id << ": " << r.path;
        } else if (r.kind == "Font") {
            EXPECT_TRUE(std::any_of(sList.fonts.begin(), sList.fonts.end(),
                                    [&](const FontItem& f) { return f.path == r.path; }))
                << r.id << ": " << r.path << " is not drawn";
        } else {
            const auto sound = std::find_if(sList.sounds.begin(), sList.sounds.end(),
                                            [&](const SoundItem& s) { return s.path == made; });
            ASSERT_NE(sound, sList.sounds.end()) << r.id << ": " << made << " is not made";
            EXPECT_EQ(sound->label, r.id) << r.path << " carries another id";
        }
    }

    // Whatever is drawn is asked for: by a manifest, or by path from the splash list.
    XmlNode splash;
    ASSERT_TRUE(ReadXml("Splashscreen.xml", splash));
    for (const XmlNode& list : splash.children)
        for (const XmlNode* entry : list.Children("Splashscreen"))
            if (const std::string* path = entry->Attribute("path"))
                used.insert(*path);
    for (const ImageItem& item : sList.images)
        EXPECT_TRUE(used.count(item.path)) << item.path << " is drawn but nothing asks for it";
    for (const SoundItem& item : sList.sounds)
        EXPECT_TRUE(used.count(item.path)) << item.path << " is made but nothing asks for it";
}

TEST_F(DemoData, StartupFindsEveryResourceItAsksFor)
{
    // Groups loaded on the way to the main menu; their fonts are there once they are loaded.
    const std::set<std::string> fontGroups = {"CommonGame1", "CommonGame2"};
    struct Wanted {
        const char* kind;
        const char* id;
        const char* group; // empty: any group, for images and sounds load when first asked for
    };
    const Wanted wanted[] = {
        // splash and the fade overlays of every screen
        {"Image", "IMAGE_BLACK_PIXEL", ""},
        // loading screen of the start, and its in-game form
        {"Image", "IMAGE_LOAD_SCR_LOGO_OV", "TitleScreen"},
        {"Image", "IMAGE_TITLE_LOAD_SCR_BCKG_WITH_LOGO", "TitleScreen"},
        {"Image", "IMAGE_TITLE_LOADING_SCREEN_LOAD_BAR", "TitleScreen"},
        {"Image", "IMAGE_TITLE_LOADING_SCREEN_LOAD_BAR_BORDER", "TitleScreen"},
        {"Image", "IMAGE_LOAD_SCR_BCKG_WITH_LOGO", ""},
        {"Image", "IMAGE_LOADING_SCREEN_LOAD_BAR", ""},
        {"Image", "IMAGE_LOADING_SCREEN_LOAD_BAR_BORDER", ""},
        // the loading thread's class-wide settings
        {"Font", "FONT_HINT_FONT", ""},
        {"Font", "FONT_HIDDEN_LIST", ""},
        {"Font", "FONT_ITEM_COUNT", ""},
        {"Image", "IMAGE_GUI_CRUSH_LINE", ""},
        {"Image", "IMAGE_GUI_FRAME_CORNER_UPPER_RIGHT", ""},
        {"Image", "IMAGE_GUI_FRAME_BORDER_UPPER", ""},
        {"Image", "IMAGE_GUI_MIRA_FULL", ""},
        {"Image", "IMAGE_HIGHTLIGHT", ""},
        {"Image", "IMAGE_TROP_OK_SIGN", ""},
        {"Image", "IMAGE_TROP_FAIL_SIGN", ""},
        {"Image", "IMAGE_TROP_BAR", ""},
        {"Image", "IMAGE_TROP_BAR_BKG", ""},
        {"Image", "IMAGE_GAME_CURSOR", ""},
        {"Image", "IMAGE_HAND_CURSOR", ""},
        {"Image", "IMAGE_DRAGGING_CURSOR", ""},
        {"Image", "IMAGE_GAME_MAGNIFY_CURSOR", ""},
        {"Image", "IMAGE_GAME_LEGS_CURSOR", ""},
        {"Sound", "SND_COMMON_HINT", ""},
        // hint effects named by the application
        {"Image", "IMAGE_ARROW", ""},
        {"Image", "IMAGE_GUI_POINTING_FRAME", ""},
        {"Image", "IMAGE_GUI_MOUSE1", ""},
        {"Image", "IMAGE_GUI_MOUSE2", ""},
        {"Image", "IMAGE_GUI_MOUSE3", ""},
        // intro
        {"Sound", "SOUND_LOAD_SCR_GAME_ENTER", "WowScreen"},
        // main menu, profile chooser, options
        {"Font", "FONT_DEFAULT", ""},
        {"Font", "FONT_PLYER_NAME_TYPE", ""},
        {"Font", "FONT_PLAYER_NAME_CHOOSE", ""},
        {"Font", "FONT_TROPHY_FONT", ""},
        {"Sound", "SND_COMMON_GUI_OVER", ""},
        {"Sound", "SND_COMMON_MENUCLICK", ""},
        // HUD of the first location
        {"Sound", "SND_COMMON_NOTEBOOK_OPEN", ""},
        {"Sound", "SND_COMMON_NEW_TROPHY", ""},
        {"Sound", "SND_COMMON_HIGHLIGHT", ""},
        {"Sound", "SND_COMMON_ON_TIME_END", ""},
    };
    for (const Wanted& w : wanted) {
        const Record* r = FindRecord(w.kind, w.id);
        ASSERT_TRUE(r) << w.kind << " " << w.id << " is not defined";
        if (*w.group) {
            EXPECT_EQ(r->group, w.group) << w.id;
        }
        if (r->kind == "Font") {
            EXPECT_TRUE(fontGroups.count(r->group)) << w.id << " is in group " << r->group;
        }
    }
    // Buttons and their states: each a normal image and its variants.
    const std::pair<const char*, std::vector<const char*>> buttons[] = {
        {"IMAGE_GUI_IGM_CONTINUE", {"_O", "_P"}}, {"IMAGE_GUI_IGM_EXIT", {"_O", "_P"}},
        {"IMAGE_GUI_IGM_SETTINGS", {"_O", "_P"}}, {"IMAGE_MM_OK_SIGN", {"_H", "_O"}},
        {"IMAGE_MM_FAIL_SIGN", {"_H", "_O"}},    {"IMAGE_OK_SIGN", {"_H"}},
        {"IMAGE_FAIL_SIGN", {"_H"}},             {"IMAGE_MM_CHANGE_PRF", {"_OVER", "_ON"}},
        {"IMAGE_MM_PLAYER_BUTT", {"_H", "_O"}},  {"IMAGE_MM_PROFILES_BUTT", {}},
        {"IMAGE_MM_PROFILES_LIST", {}},          {"IMAGE_MM_SLIDER_THUMB", {}},
        {"IMAGE_MM_SLIDERS_BCKG", {}},           {"IMAGE_MM_CHECKBOX_ON", {}},
        {"IMAGE_MM_CHECKBOX_OFF", {}},           {"IMAGE_GUI_NOTE", {"_H"}},
        {"IMAGE_GUI_HAT", {"_H"}},               {"IMAGE_GUI_COMPASS", {}},
        {"IMAGE_GUI_QUESTION", {"_H"}},          {"IMAGE_GUI_MINIGAME_END_B", {"O", "P"}},
        {"IMAGE_GUI_MENU_B", {"_ON", "_PRESS"}},
    };
    for (const auto& [id, states] : buttons) {
        EXPECT_TRUE(FindRecord("Image", id)) << id;
        for (const char* state : states)
            EXPECT_TRUE(FindRecord("Image", std::string(id) + state)) << id << state;
    }
}

TEST_F(DemoData, TheGamesReadersTakeEveryManifestAndAtlasOfTheDataFolder)
{
    // Found by their root, so a list added to data/ is read here without naming it.
    namespace fs = std::filesystem;
    std::set<std::string> manifests, atlases;
    for (const auto& entry : fs::recursive_directory_iterator(kDataFolder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        const std::string name = fs::relative(entry.path(), kDataFolder).generic_string();
        // Particle definitions are Boost archives, read by the particle reader where a manifest
        // names them.
        if (ReadWhole(entry.path()).find("<!DOCTYPE boost_serialization>") != std::string::npos)
            continue;
        XmlNode top;
        ASSERT_TRUE(ReadXml(name, top)) << name;
        ASSERT_FALSE(top.children.empty()) << name;
        if (top.children[0].name == "ResourceManifest")
            manifests.insert(name);
        else if (top.children[0].name == "AtlasSet")
            atlases.insert(name);
    }
    EXPECT_EQ(manifests, std::set<std::string>(std::begin(kManifests), std::end(kManifests)));
    EXPECT_EQ(atlases, std::set<std::string>(std::begin(kAtlases), std::end(kAtlases)));

    ResourceManager resources;
    for (const std::string& manifest : manifests)
        EXPECT_TRUE(resources.ParseResourcesFile(manifest)) << resources.GetErrorText();
    for (const std::string& atlas : atlases)
        EXPECT_TRUE(resources.LoadAtlasSet(atlas)) << atlas;
    EXPECT_FALSE(resources.HadError()) << resources.GetErrorText();
}

TEST_F(DemoData, AtlasesPlaceDrawnImagesInsideWithoutOverlap)
{
    for (const char* path : kAtlases) {
        SCOPED_TRACE(path);
        XmlNode top;
        ASSERT_TRUE(ReadXml(path, top));
        ASSERT_EQ(top.children.size(), 1u);
        ASSERT_EQ(top.children[0].name, "AtlasSet");
        for (const XmlNode& atlas : top.children[0].children) {
            ASSERT_EQ(atlas.name, "Atlas");
            ASSERT_TRUE(IsInteger(atlas.Attribute("width")) && IsInteger(atlas.Attribute("height")));
            const int width = std::stoi(*atlas.Attribute("width")), height = std::stoi(*atlas.Attribute("height"));
            std::vector<std::array<int, 4>> placed;
            for (const XmlNode* image : atlas.Children("Image")) {
                const std::string* file = image->Attribute("path");
                ASSERT_TRUE(file && IsInteger(image->Attribute("X")) && IsInteger(image->Attribute("Y")));
                const auto ids = image->Children("ID");
                ASSERT_EQ(ids.size(), 1u) << *file;
                const std::string* id = ids[0]->Attribute("id");
                const Record* record = id ? FindRecord("Image", *id) : nullptr;
                ASSERT_TRUE(record) << *file;
                EXPECT_TRUE(PathsEqual(record->path, *file)) << *file << " is not the path of " << record->id;
                const ImageItem* drawn = FindDrawnImage(record->path);
                ASSERT_TRUE(drawn) << *file;
                const std::array<int, 4> box = {std::stoi(*image->Attribute("X")), std::stoi(*image->Attribute("Y")),
                                                drawn->width, drawn->height};
                EXPECT_TRUE(box[0] >= 0 && box[1] >= 0 && box[0] + box[2] <= width && box[1] + box[3] <= height)
                    << *file << " lies outside its atlas";
                for (const auto& other : placed)
                    EXPECT_FALSE(box[0] < other[0] + other[2] && other[0] < box[0] + box[2] &&
                                 box[1] < other[1] + other[3] && other[1] < box[1] + box[3])
                        << *file << " overlaps another image";
                placed.push_back(box);
            }
        }
    }
}

// --- texts and the frames that show them ------------------------------------------------------

namespace {

// A text as a font lays it out, word-wrapped at a width as the game wraps it (0: one line).
struct TextBox {
    float width = 0.0f;   // of the widest line
    float height = 0.0f;  // from the first line's top to the last line's foot
    int lines = 0;
    std::wstring widestWord;
    float widestWordWidth = 0.0f;
};

TextBox LayOut(const Font& font, const std::wstring& text, float wrap)
{
    TextBox box;
    std::wistringstream words(text);
    std::wstring line;
    std::vector<std::wstring> lines;
    for (std::wstring word; words >> word;) {
        const float wordWidth = font.StringWidth(word);
        if (wordWidth > box.widestWordWidth) {
            box.widestWordWidth = wordWidth;
            box.widestWord = word;
        }
        const std::wstring joined = line.empty() ? word : line + L" " + word;
        if (wrap > 0.0f && !line.empty() && font.StringWidth(joined) >= wrap) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
    }
    lines.push_back(line);
    for (const std::wstring& each : lines)
        box.width = std::max(box.width, font.StringWidth(each));
    box.lines = static_cast<int>(lines.size());
    box.height = font.GetLineSpacing() * static_cast<float>(box.lines - 1) + font.GetHeight();
    if (wrap > 0.0f) {
        // The game's own wrap decides the line count.
        const int gameLines = static_cast<int>(std::lround(GetWordWrappedHeight(&font, text, wrap) / font.GetLineSpacing()));
        box.height += font.GetLineSpacing() * static_cast<float>(std::max(0, gameLines - box.lines));
        box.lines = std::max(box.lines, gameLines);
    }
    return box;
}

struct Area {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool Holds(const Area& inner) const
    {
        return inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom;
    }
    bool Overlaps(const Area& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    std::string Describe() const
    {
        char text[96];
        std::snprintf(text, sizeof text, "(%.0f, %.0f)-(%.0f, %.0f)", left, top, right, bottom);
        return text;
    }
};

float Number(const XmlNode& node, std::initializer_list<const char*> keys, float otherwise)
{
    for (const char* key : keys)
        if (const std::string* value = node.Attribute(key))
            return std::stof(*value);
    return otherwise;
}

class Texts : public DemoData {
protected:
    static void SetUpTestSuite()
    {
        DemoData::SetUpTestSuite();
        // Every string table of the archive, and every font of the manifests.
        for (const auto* files : {&sDataFiles, &sMadeFiles})
            for (const PakWriterEntry& file : *files) {
                std::string name = file.name;
                std::replace(name.begin(), name.end(), '\\', '/');
                if (name.rfind("properties/localized/", 0) != 0)
                    continue;
                std::map<std::string, std::wstring> rows;
                if (ReadStringTable(name, rows))
                    for (const auto& [id, text] : rows)
                        sTexts[id].push_back(text);
            }
        for (const Record& record : sRecords)
            if (record.kind == "Font") {
                const auto script = ReadPakFile(record.path);
                auto font = std::make_shared<GlyphTable>();
                if (script && font->LoadScript(Utf8ToUtf16(*script)))
                    sFonts[record.id] = font;
            }
    }
    static void TearDownTestSuite()
    {
        sTexts.clear();
        sFonts.clear();
    }

    static const Font& FontOf(const std::string& id)
    {
        static GlyphTable none;
        const auto found = sFonts.find(id);
        return found == sFonts.end() ? none : *found->second;
    }
    // The texts of an id in every table that holds it.
    static std::vector<std::wstring> TextsOf(const std::string& id)
    {
        const auto found = sTexts.find(id);
        return found == sTexts.end() ? std::vector<std::wstring>() : found->second;
    }
    // The frame a scene element draws: an image's size (scaled) or a filled rectangle's,
    // centred on its place.
    bool FrameOf(const XmlNode& node, Area& area) const
    {
        float width = 0.0f, height = 0.0f;
        if (node.name == "Image") {
            const std::string* id = node.Attribute("Path");
            const Record* record = id ? FindRecord("Image", *id) : nullptr;
            const ImageItem* drawn = record ? FindDrawnImage(record->path) : nullptr;
            if (!drawn)
                return false;
            const float scale = Number(node, {"scale"}, 1.0f);
            width = static_cast<float>(drawn->width) * Number(node, {"ScaleX", "scaleX"}, scale);
            height = static_cast<float>(drawn->height) * Number(node, {"ScaleY", "scaleY"}, scale);
        } else if (node.name == "FilledRect") {
            width = Number(node, {"width"}, 0.0f);
            height = Number(node, {"height"}, 0.0f);
        } else {
            return false;
        }
        const float x = Number(node, {"transx"}, 0.0f), y = Number(node, {"transy"}, 0.0f);
        area = {x - width / 2.0f, y - height / 2.0f, x + width / 2.0f, y + height / 2.0f};
        return width > 0.0f && height > 0.0f;
    }
    // Where a scene text element draws each text of its id, as the scene's text content places it:
    // centred on its x (or starting there when aligned left), its top at its y unless centred
    // or aligned to its foot.
    std::vector<std::pair<std::wstring, Area>> PlacesOf(const XmlNode& node) const
    {
        std::vector<std::pair<std::wstring, Area>> out;
        const std::string* source = node.Attribute("sText");
        if (!source || source->rfind("L#", 0) != 0)
            return out;
        const std::string* fontId = node.Attribute("sFont");
        const Font& font = FontOf(fontId ? *fontId : "FONT_DEFAULT");
        const float wrap = Number(node, {"WordWrap"}, 1024.0f);
        const float x = Number(node, {"transx"}, 0.0f), y = Number(node, {"transy"}, 0.0f);
        const std::string* align = node.Attribute("align");
        const std::string* valign = node.Attribute("valign");
        for (const std::wstring& text : TextsOf(source->substr(2))) {
            const TextBox box = LayOut(font, text, wrap);
            Area area;
            area.left = align && *align == "left" ? x : x - box.width / 2.0f;
            area.right = area.left + box.width;
            area.top = valign && *valign == "center" ? y - box.height / 2.0f
                       : valign && *valign == "top"  ? y - box.height
                                                     : y;
            area.bottom = area.top + box.height;
            out.push_back({text, area});
        }
        return out;
    }

    static std::map<std::string, std::vector<std::wstring>> sTexts;
    static std::map<std::string, std::shared_ptr<GlyphTable>> sFonts;
};

std::map<std::string, std::vector<std::wstring>> Texts::sTexts;
std::map<std::string, std::shared_ptr<GlyphTable>> Texts::sFonts;

std::string Narrow(const std::wstring& text)
{
    return Utf16ToUtf8(text);
}

std::string LowerText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

TEST_F(Texts, SceneTextsLieInsideThePanelDrawnBeforeThemAndNeverOnEachOther)
{
    ASSERT_FALSE(sTexts.empty());
    ASSERT_FALSE(sFonts.empty());
    int checked = 0;
    for (const auto* files : {&sDataFiles, &sMadeFiles})
        for (const PakWriterEntry& file : *files) {
            std::string name = file.name;
            std::replace(name.begin(), name.end(), '\\', '/');
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0 ||
                file.data.find("<scene>") == std::string::npos)
                continue;
            XmlNode top;
            ASSERT_TRUE(ReadXml(name, top)) << name;
            // Each clip's texts against the last panel drawn before them in that clip, and against
            // the other texts of the clip shown with them.
            std::vector<const XmlNode*> pending{&top};
            while (!pending.empty()) {
                const XmlNode* clip = pending.back();
                pending.pop_back();
                std::optional<Area> panel;
                std::vector<std::pair<std::string, Area>> placed;
                for (const XmlNode& child : clip->children) {
                    pending.push_back(&child);
                    Area frame;
                    if (FrameOf(child, frame))
                        panel = frame;
                    if (child.name != "text")
                        continue;
                    const std::string* textName = child.Attribute("name");
                    const std::string* visible = child.Attribute("visible");
                    const std::string where = name + " " + (textName ? *textName : std::string("?"));
                    for (const auto& [text, area] : PlacesOf(child)) {
                        ++checked;
                        // A text on a panel lies wholly on it; one beside a picture is not on it.
                        if (panel && panel->Overlaps(area)) {
                            EXPECT_TRUE(panel->Holds(area)) << where << ": \"" << Narrow(text) << "\" at "
                                                            << area.Describe() << " outside its panel "
                                                            << panel->Describe();
                        }
                        if (visible && *visible == "false")
                            continue;
                        for (const auto& [other, otherArea] : placed)
                            EXPECT_FALSE(area.Overlaps(otherArea))
                                << where << ": \"" << Narrow(text) << "\" at " << area.Describe() << " lies on "
                                << other << " at " << otherArea.Describe();
                        placed.push_back({textName ? *textName : "?", area});
                    }
                }
            }
        }
    EXPECT_GT(checked, 50) << "the scenes hold texts to check";
}

TEST_F(Texts, AMomentsWordsLieWholeOnADarkBandDrawnBeforeThem)
{
    // A moment is shown over the busy scene of its location: its plain light words are read on
    // a dark band of its own scene, not on whatever the location shows there.
    int moments = 0;
    for (const auto* files : {&sDataFiles, &sMadeFiles})
        for (const PakWriterEntry& file : *files) {
            std::string name = file.name;
            std::replace(name.begin(), name.end(), '\\', '/');
            if (name.rfind("properties/CryticMoments/", 0) != 0)
                continue;
            XmlNode top;
            ASSERT_TRUE(ReadXml(name, top)) << name;
            std::vector<const XmlNode*> pending{&top};
            while (!pending.empty()) {
                const XmlNode* clip = pending.back();
                pending.pop_back();
                const XmlNode* band = nullptr;
                for (const XmlNode& child : clip->children) {
                    pending.push_back(&child);
                    if (child.name == "FilledRect")
                        band = &child;
                    if (child.name != "text")
                        continue;
                    ++moments;
                    Area frame;
                    ASSERT_TRUE(band && FrameOf(*band, frame)) << name << ": no band under the words";
                    const std::string* colour = band->Attribute("color");
                    ASSERT_TRUE(colour) << name;
                    const auto argb = static_cast<std::uint32_t>(std::stoul(*colour, nullptr, 16));
                    EXPECT_GE(argb >> 24, 0xC0u) << name << ": the band shows the scene through it";
                    EXPECT_LE((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF), 150u)
                        << name << ": a light band under light words";
                    for (const auto& [text, area] : PlacesOf(child))
                        EXPECT_TRUE(frame.Holds(area)) << name << ": \"" << Narrow(text) << "\" at "
                                                       << area.Describe() << " off its band " << frame.Describe();
                }
            }
        }
    EXPECT_GT(moments, 5) << "the locations' moments hold words";
}

TEST_F(Texts, CaptionsFitTheButtonsTheGameLaysUnderThem)
{
    // A caption's clip in its scene and the image that sizes the button under it.
    const struct {
        const char* scene;
        std::vector<const char*> path;
        const char* button;
    } captions[] = {
        {"properties/ProfilesWidget.xml", {"root", "BUTTONS", "New", "Caption"}, "IMAGE_MM_PLAYER_BUTT"},
        {"properties/ProfilesWidget.xml", {"root", "BUTTONS", "Delete", "Caption"}, "IMAGE_MM_PLAYER_BUTT"},
        {"properties/ProfilesWidget.xml", {"root", "YESNO", "Text"}, "IMAGE_MM_PROFILES_BUTT"},
        {"properties/Menu.xml", {"root", "ExMin", "Caption"}, "IMAGE_GUI_MINIGAME_END_B"},
        {"properties/Menu.xml", {"root", "MinigameEndButt", "ButtonClip", "FinishText"}, "IMAGE_GUI_MINIGAME_END_B"},
        {"properties/Menu.xml", {"root", "MinigameEndButt", "ButtonClip", "SkipText"}, "IMAGE_GUI_MINIGAME_END_B"},
        {"properties/SceneTrophies1.xml", {"root", "ExitButton", "Caption"}, "IMAGE_TROP_CVBUTT"},
        {"properties/SceneTrophies1.xml", {"root", "ShowButton", "Caption"}, "IMAGE_TROP_CVBUTT"},
        {"properties/SceneTrophies2.xml", {"root", "ExitButton", "Caption"}, "IMAGE_TROP_CVBUTT"},
        {"properties/SceneTrophies2.xml", {"root", "ShowButton", "Caption"}, "IMAGE_TROP_CVBUTT"},
    };
    for (const auto& caption : captions) {
        XmlNode top;
        ASSERT_TRUE(ReadXml(caption.scene, top)) << caption.scene;
        const XmlNode* node = top.children.empty() ? nullptr : &top.children[0];
        for (const char* step : caption.path) {
            if (!node)
                break;
            const XmlNode* next = nullptr;
            for (const XmlNode& child : node->children) {
                const std::string* name = child.Attribute("name");
                if ((name && *name == step) || (!name && child.name == step))
                    next = &child;
            }
            node = next;
        }
        ASSERT_TRUE(node) << caption.scene << " " << caption.path.back();
        const Record* record = FindRecord("Image", caption.button);
        const ImageItem* image = record ? FindDrawnImage(record->path) : nullptr;
        ASSERT_TRUE(image) << caption.button;
        // The button centred where the caption's clip stands, its scale the one the scene
        // gives the panel of the same name, if any.
        const float x = Number(*node, {"transx"}, 0.0f), y = Number(*node, {"transy"}, 0.0f);
        float width = static_cast<float>(image->width), height = static_cast<float>(image->height);
        if (std::string(caption.button) == "IMAGE_MM_PROFILES_BUTT") {
            width *= 2.6f;
            height *= 1.2f;
        }
        const Area button{x - width / 2.0f, y - height / 2.0f, x + width / 2.0f, y + height / 2.0f};
        const auto places = PlacesOf(*node);
        ASSERT_FALSE(places.empty()) << caption.scene << " " << caption.path.back();
        for (const auto& [text, area] : places)
            EXPECT_TRUE(button.Holds(area)) << caption.scene << ": \"" << Narrow(text) << "\" at " << area.Describe()
                                            << " off its button " << button.Describe();
    }
}

TEST_F(Texts, EveryTextFitsTheTutorialFrameTheNarrowestOfThoseThatGrowWithTheirText)
{
    // Messages wrap at 600 pixels, tutorials at 400 in the hint font; a frame grows with its text,
    // so a text fits when no word is wider than the line and the frame stays well on the screen.
    const Font& font = FontOf("FONT_HINT_FONT");
    for (const auto& [id, texts] : sTexts)
        for (const std::wstring& text : texts) {
            const TextBox box = LayOut(font, text, 400.0f);
            EXPECT_LE(box.widestWordWidth, 400.0f) << id << ": \"" << Narrow(box.widestWord) << "\"";
            EXPECT_LE(box.lines, 8) << id;
        }
}

TEST_F(Texts, NamesNotesAndTrophiesFitWhereTheyAreShown)
{
    struct Width {
        const char* what;
        std::string font;
        std::vector<std::wstring> texts;
        float most;
    };
    std::vector<Width> widths = {
        // A player's name of ten of the widest letters in the name entry's box (360), the name
        // frame (300 with its rim) and the chooser's rows (the list, 384 x 1.4, with its rim).
        {"a name typed", "FONT_PLYER_NAME_TYPE", {L"WWWWWWWWWW"}, 280.0f},
        {"a name in the list", "FONT_PLAYER_NAME_CHOOSE", {L"WWWWWWWWWW"}, 500.0f},
        // The bookmarks (120).
        {"a bookmark", "FONT_NOTEBOOK_BOOKMARKS", {}, 110.0f},
        // The map's caption strip (300), between its two compasses.
        {"the map's caption", "FONT_NOTEBOOK_BOOKMARKS", {}, 230.0f},
        // A chapter's title, centred over the left page (450 of the book's 900).
        {"a chapter", "FONT_NOTEBOOK_TEXT", {}, 420.0f},
        // A trophy's name in the pop-up's panel (400) and in the list's row, before its points at 785.
        {"a trophy in the pop-up", "FONT_DEFAULT", {}, 360.0f},
        {"a trophy in the list", "FONT_TROPHY_LIST_FONT", {}, 480.0f},
        // Each line of a trophy's rule on its row, before the sign that it is earned or failed at 650.
        {"a line of a trophy's rule", "FONT_TROPHY_LIST_FONT", {}, 360.0f},
    };
    // The rule's lines stand from the row's line at 120 down to its bar at 155, as the row draws them.
    const Font& list = FontOf("FONT_TROPHY_LIST_FONT");
    for (const auto& [id, texts] : sTexts) {
        const auto add = [&, &texts = texts](std::size_t row) {
            widths[row].texts.insert(widths[row].texts.end(), texts.begin(), texts.end());
        };
        if (id == "NOTE_LETTERS" || id == "NOTE_NOTES")
            add(2);
        if (id == "NOTE_MAP_CONTEXT")
            add(3);
        if (id.rfind("NOTE_CHAPTER_NAME_", 0) == 0)
            add(4);
        const bool trophy = id.rfind("TROPHIES_", 0) == 0;
        const bool rule = id.size() > 5 && id.compare(id.size() - 5, 5, "_INFO") == 0;
        if (trophy && !rule) {
            add(5);
            add(6);
        }
        if (!trophy || !rule)
            continue;
        for (const std::wstring& text : texts) {
            std::wistringstream split(text);
            int lines = 0;
            for (std::wstring line; std::getline(split, line, L'\n'); ++lines)
                widths[7].texts.push_back(line);
            EXPECT_LE(120.0f + static_cast<float>(lines - 1) * list.GetLineSpacing() + list.GetDescent(), 155.0f)
                << id << ": " << lines << " lines";
        }
    }
    for (const Width& width : widths) {
        ASSERT_FALSE(width.texts.empty()) << width.what;
        for (const std::wstring& text : width.texts)
            EXPECT_LE(FontOf(width.font).StringWidth(text), width.most) << width.what << ": \"" << Narrow(text) << "\"";
    }

    // A note fills the left page from its top (164) to the sketch (488), 370 pixels wide.
    const Font& book = FontOf("FONT_NOTEBOOK_TEXT");
    for (const auto& [id, texts] : sTexts)
        for (const std::wstring& text : texts)
            EXPECT_LE(LayOut(book, text, 370.0f).height, 324.0f) << id;
}

TEST_F(DemoData, StringTablesHoldTheStartupTexts)
{
    std::map<std::string, std::wstring> rows;
    for (const char* path : kStringTables) {
        const std::size_t before = rows.size();
        ASSERT_TRUE(ReadStringTable(path, rows)) << path;
        EXPECT_GT(rows.size(), before) << path << " adds no text";
    }
    for (const char* id : {"TITLE_OF_THE_GAME", "COMMON_TROPHIES", "COMMON_QUESTION", "COMMON_MENU", "COMMON_NOTE",
                           "COMMON_MINIGAME_POINTER_CONTEXT"})
        EXPECT_FALSE(rows[id].empty()) << id;
    for (const auto& [id, text] : rows)
        EXPECT_FALSE(text.empty()) << id;
}

TEST_F(DemoData, StartupScriptsNameWhatTheDataHolds)
{
    // The splash list: each entry with all its numbers and an image to show.
    XmlNode splash;
    ASSERT_TRUE(ReadXml("Splashscreen.xml", splash));
    ASSERT_EQ(splash.children.size(), 1u);
    ASSERT_EQ(splash.children[0].name, "Splashscreens");
    const auto entries = splash.children[0].Children("Splashscreen");
    ASSERT_FALSE(entries.empty());
    for (const XmlNode* entry : entries) {
        for (const char* key : {"FadeIn", "Stay", "FadeOut"})
            EXPECT_TRUE(IsNumber(entry->Attribute(key))) << key;
        for (const char* key : {"PosX", "PosY", "R", "G", "B"})
            EXPECT_TRUE(IsInteger(entry->Attribute(key))) << key;
        const std::string* path = entry->Attribute("path");
        ASSERT_TRUE(path);
        EXPECT_TRUE(FindRecord("Image", *path) || ImageLib::LoadImage(*path)) << *path;
    }

    // The intro: frames whose images are in the intro's group, with fonts and texts that exist.
    std::map<std::string, std::wstring> strings;
    ASSERT_TRUE(ReadStringTable("properties/localized/Common.xml", strings));
    XmlNode intro;
    ASSERT_TRUE(ReadXml("properties/CutsceneMainMenu.xml", intro));
    ASSERT_EQ(intro.children.size(), 1u);
    ASSERT_EQ(intro.children[0].name, "cutscene");
    const auto frames = intro.children[0].Children("frame");
    ASSERT_FALSE(frames.empty());
    for (const XmlNode* frame : frames) {
        EXPECT_TRUE(IsNumber(frame->Attribute("time")));
        for (const XmlNode* image : frame->Children("image")) {
            const Record* r = image->Attribute("Path") ? FindRecord("Image", *image->Attribute("Path")) : nullptr;
            ASSERT_TRUE(r);
            EXPECT_EQ(r->group, "WowScreen") << r->id;
            // Shown between its fades, not gone as soon as it is in.
            EXPECT_TRUE(IsNumber(image->Attribute("time"))) << r->id;
        }
        for (const XmlNode* text : frame->Children("text")) {
            ASSERT_TRUE(text->Attribute("font") && text->Attribute("sText"));
            EXPECT_TRUE(IsNumber(text->Attribute("time"))) << *text->Attribute("sText");
            EXPECT_TRUE(FindRecord("Font", *text->Attribute("font"))) << *text->Attribute("font");
            EXPECT_TRUE(strings.count(*text->Attribute("sText"))) << *text->Attribute("sText");
        }
    }

    // The points table and the music set list are scenes with a root; every point is a number.
    for (const char* path : {"properties/PointsMap.xml", "properties/SetList.xml"}) {
        XmlNode scene;
        ASSERT_TRUE(ReadXml(path, scene)) << path;
        ASSERT_EQ(scene.children.size(), 1u) << path;
        EXPECT_EQ(scene.children[0].name, "scene") << path;
        EXPECT_EQ(scene.children[0].Children("root").size(), 1u) << path;
    }
    XmlNode points;
    ASSERT_TRUE(ReadXml("properties/PointsMap.xml", points));
    std::set<std::string> names;
    for (const XmlNode* variables : points.children[0].Children("variables"))
        for (const XmlNode* var : variables->Children("var")) {
            ASSERT_TRUE(var->Attribute("name"));
            EXPECT_TRUE(IsInteger(var->Attribute("value"))) << *var->Attribute("name");
            names.insert(*var->Attribute("name"));
        }
    for (const char* name :
         {"JUNIOR_ARCH_TROPHY", "EXPERIENCED_ARCH_TROPHY", "MASTER_ARCH_TROPHY", "TRAP_MASTER_TROPHY",
          "SLIDERS_MASTER_TROPHY", "LABIRYNTH_MASTER_TROPHY", "TUBE_DRAFTING_MASTER_TROPHY", "RIDDLE_MASTER_TROPHY",
          "SOUNDS_MASTER_TROPHY", "CRYSTAL_CANNOISSEUR_TROPHY", "FISH_EXPERT_TROPHY", "WHEEL_MASTER_TROPHY",
          "JUNIOR_TREASURE_HUNTER_TROPHY", "MASTER_TREASURE_HUNTER_TROPHY", "MAYA_JUNIOR_TROPHY", "MAYA_MASTER_TROPHY",
          "EAGLE_EYE_TROPHY", "RUNNER_TROPHY", "SPRINTER_TROPHY", "OBSERVABLE_REVEALED", "CHILD_TRACE_REVEALED",
          "COMBO_LENGTH", "COMBO_DIVIDER", "COMBO_POINTS", "CORRECT_ACTION_POINTS", "TWO_MATCHING_ELEMENTS",
          "HIDDEN_MATCHING_ELEMENTS"})
        EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(DemoData, ThePointsMapIsTheApplicationsPropertiesScene)
{
    BrioAppBase app;
    EXPECT_EQ(app.GetIntProperty("MASTER_ARCH_TROPHY"), 1) << "no properties scene yet";
    EXPECT_EQ(app.GetIntProperty("COMBO_LENGTH"), 1);
    app.LoadPropertiesScene("NoSuchScene");
    EXPECT_EQ(app.GetIntProperty("COMBO_LENGTH"), 1);
    app.LoadPropertiesScene("PointsMap");
    EXPECT_EQ(app.GetIntProperty("MASTER_ARCH_TROPHY"), 400);
    EXPECT_EQ(app.GetIntProperty("COMBO_LENGTH"), 0);
    EXPECT_EQ(app.GetIntProperty("NO_SUCH_PROPERTY"), -66);
}

// The clips of a scene file by their full path ("_root.Menu.button1"), with the element that
// makes each.
void CollectClips(const XmlNode& node, const std::string& path, std::map<std::string, const XmlNode*>& clips)
{
    for (const XmlNode& child : node.children) {
        const std::string* name = child.Attribute("name");
        if (!name)
            continue;
        const std::string full = path + "." + *name;
        clips[full] = &child;
        CollectClips(child, full, clips);
    }
}

// The named clips of a scene file's root, by path; the scene holds what the map points at.
void ReadRootClips(const char* file, XmlNode& scene, std::map<std::string, const XmlNode*>& clips)
{
    ASSERT_TRUE(ReadXml(file, scene)) << file;
    ASSERT_EQ(scene.children.size(), 1u) << file;
    const auto roots = scene.children[0].Children("root");
    ASSERT_EQ(roots.size(), 1u) << file;
    CollectClips(*roots[0], "_root", clips);
}

TEST_F(DemoData, TheHudsWheelsLieOnItsLowerPanelUnderTheInventorysItems)
{
    // Always drawn: anywhere else they would stand over the play area; on the panel, a wheel
    // under an item showed as part of it. The items' icons lie whole on the panel.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", scene, clips));
    // The inventory bar's anchor in a location's scene; an item's icon stands 24 below it.
    XmlNode location;
    std::map<std::string, const XmlNode*> anchors;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneA.xml", location, anchors));
    ASSERT_TRUE(anchors.count("_root.Inventory"));
    const std::string* anchorY = anchors["_root.Inventory"]->Attribute("transy");
    ASSERT_TRUE(anchorY);
    const float itemsBottom = std::stof(*anchorY) + 24.0f + kIconSize.height / 2.0f;
    const auto panelImage = std::find_if(sList.images.begin(), sList.images.end(),
                                         [](const ImageItem& i) { return i.label == "IMAGE_GUI_PANEL_E"; });
    ASSERT_NE(panelImage, sList.images.end());
    ASSERT_TRUE(clips.count("_root.E"));
    const std::string* panelY = clips["_root.E"]->Attribute("transy");
    ASSERT_TRUE(panelY);
    EXPECT_GE(std::stof(*anchorY) + 24.0f - kIconSize.height / 2.0f, std::stof(*panelY) - panelImage->height / 2.0f)
        << "an item's icon pokes above the panel";
    const auto wheelImage = std::find_if(sList.images.begin(), sList.images.end(),
                                         [](const ImageItem& i) { return i.label == "IMAGE_GUI_HUD_WHEEL"; });
    ASSERT_NE(wheelImage, sList.images.end());
    for (const char* path : {"_root.Wheel1_1", "_root.Wheel1_2", "_root.Wheel3_1", "_root.Wheel3_2"}) {
        ASSERT_TRUE(clips.count(path)) << path;
        const std::string* x = clips[path]->Attribute("transx");
        const std::string* y = clips[path]->Attribute("transy");
        ASSERT_TRUE(x && y) << path;
        const float top = std::stof(*y) - wheelImage->height / 2.0f;
        EXPECT_GE(top, itemsBottom) << path << " under an item's icon";
        EXPECT_LE(std::stof(*y) + wheelImage->height / 2.0f, 768.0f) << path;
        EXPECT_GE(std::stof(*x) - wheelImage->width / 2.0f, 0.0f) << path;
        EXPECT_LE(std::stof(*x) + wheelImage->width / 2.0f, 1024.0f) << path;
    }
}

TEST_F(DemoData, ThingsPlacedOnAScenesPointsStandClearAboveTheHudsPanel)
{
    // An object placed on a point of its scene, and what a clip draws over it, standing on the
    // HUD's panel looked as if it lay in the inventory, over its items. It keeps a margin above
    // the panel's top.
    constexpr float kMargin = 8.0f;
    XmlNode menu;
    std::map<std::string, const XmlNode*> hud;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", menu, hud));
    const auto panel = std::find_if(sList.images.begin(), sList.images.end(),
                                    [](const ImageItem& i) { return i.label == "IMAGE_GUI_PANEL_E"; });
    ASSERT_NE(panel, sList.images.end());
    ASSERT_TRUE(hud.count("_root.E"));
    const float panelTop = Number(*hud["_root.E"], {"transy"}, 0.0f) - panel->height / 2.0f;
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes)
            for (const ObjectDef& object : scene.objects) {
                if (!object.atPoint)
                    continue;
                const SizeDef size = object.size.width ? object.size : object.slot ? kSlotSize : kObjectSize;
                EXPECT_LE(object.y + size.height / 2.0f, panelTop - kMargin) << scene.id << " " << object.name;
                ++checked;
            }
    EXPECT_GT(checked, 50);
}

TEST_F(DemoData, TheTrapsStepPicturesPointTheWayTheirArrowsStep)
{
    // The four pictures beside the heroine show where a click steps: each is turned as its button
    // is (up, down, left, right), and the picture is an arrow, not a mark that reads as a cell to
    // step on.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneTrap.xml", scene, clips));
    const float turns[] = {0.0f, 180.0f, 90.0f, -90.0f};
    for (int i = 1; i <= 4; ++i) {
        const std::string path = "_root.Arrows." + std::to_string(i);
        ASSERT_TRUE(clips.count(path)) << path;
        EXPECT_FLOAT_EQ(Number(*clips[path], {"rotate"}, 0.0f), turns[i - 1]) << path;
        ASSERT_TRUE(clips[path]->Attribute("Path")) << path;
        const auto image = std::find_if(sList.images.begin(), sList.images.end(),
                                        [&](const ImageItem& item) { return item.label == *clips[path]->Attribute("Path"); });
        ASSERT_NE(image, sList.images.end()) << path;
        const auto picture = sList.pictures.find(image->picture);
        ASSERT_NE(picture, sList.pictures.end()) << image->picture;
        ASSERT_EQ(picture->second.size(), 1u) << image->picture;
        EXPECT_EQ(picture->second.front().kind, "arrow") << image->picture;
    }
}

namespace {

// The side of the trap's board in pixels and the largest number of cells a side of one of its
// stages holds: the smallest cells it draws.
void TrapBoardAndMostCells(const std::vector<PakWriterEntry>& files, float& boardSize, int& mostCells)
{
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneTrap.xml", scene, clips));
    boardSize = 0.0f;
    for (const XmlNode* variables : scene.children[0].Children("variables"))
        for (const XmlNode* var : variables->Children("var"))
            if (const std::string* name = var->Attribute("name"); name && *name == "BoardSize")
                boardSize = Number(*var, {"value"}, 0.0f);
    ASSERT_GT(boardSize, 0.0f);
    mostCells = 0;
    for (const PakWriterEntry& file : files) {
        std::string name = file.name;
        std::replace(name.begin(), name.end(), '\\', '/');
        if (name.rfind("properties/MinigameInstances/Trap/", 0) != 0)
            continue;
        XmlNode level;
        ASSERT_TRUE(ReadXml(name, level)) << name;
        ASSERT_FALSE(level.children.empty()) << name;
        mostCells = std::max(mostCells, static_cast<int>(Number(level.children[0], {"dimention"}, 0.0f)));
    }
    ASSERT_GT(mostCells, 0) << "no trap stages";
}

} // namespace

TEST_F(DemoData, EveryTrapPieceAndTheFlameAtAStatuesMouthStayInsideTheirOwnCell)
{
    // The board scales every piece by the cell's share of the red tile's width. A fire statue's
    // picture that blew its flame over the next cell hid a statue pushed there under the flame,
    // and the board draws later pieces over earlier ones: each piece stays inside its own cell.
    // The flame the game lights at the statue's mouth (144 / 2.5 picture pixels from the cell's
    // middle, scaled like the picture) burns all stage, drawn over the pieces: it too stays
    // inside the statue's cell on the smallest cells. The fireball burns until the game stops it
    // at the end of its flight.
    float boardSize = 0.0f;
    int mostCells = 0;
    ASSERT_NO_FATAL_FAILURE(TrapBoardAndMostCells(sDataFiles, boardSize, mostCells));
    const auto drawn = [&](const std::string& label) -> const ImageItem* {
        const Record* record = FindRecord("Image", label);
        return record ? FindDrawnImage(record->path) : nullptr;
    };
    const ImageItem* block = drawn("IMAGE_MINIGAME_TRAP_BLOCK_RED");
    ASSERT_TRUE(block && block->width > 0);
    const float tile = static_cast<float>(block->width);
    const struct {
        const char* image;
        int cels;
    } pieces[] = {{"IMAGE_MINIGAME_TRAP_STATUE_1", 1}, {"IMAGE_MINIGAME_TRAP_STATUE_2", 1},
                  {"IMAGE_MINIGAME_TRAP_STATUE_3", 1}, {"IMAGE_MINIGAME_TRAP_STATUE_4", 1},
                  {"IMAGE_MINIGAME_TRAP_STATUE_5", 1}, {"IMAGE_MINIGAME_TRAP_STEP_ANIM", 4},
                  {"IMAGE_MINIGAME_TRAP_PUSH_ANIM", 4}};
    for (const auto& piece : pieces) {
        const ImageItem* image = drawn(piece.image);
        ASSERT_TRUE(image) << piece.image;
        EXPECT_LE(static_cast<float>(image->width / piece.cels), tile)
            << piece.image << " is wider than the red tile, so it lies over the next cell";
        EXPECT_LE(static_cast<float>(image->height), tile)
            << piece.image << " is taller than the red tile, so it lies over the next cell";
    }

    const auto read = [&](const char* id, TNoxParticleSystemInfo& info) {
        const Record* record = FindRecord("Particle", id);
        ASSERT_TRUE(record) << id;
        const auto definition = ReadPakFile(record->path);
        ASSERT_TRUE(definition) << record->path;
        ASSERT_TRUE(ReadParticleSystemInfo(definition->data(), definition->size(), info)) << record->path;
    };
    TNoxParticleSystemInfo flame;
    ASSERT_NO_FATAL_FAILURE(read("PARTICLE_TRAP_FIRE_ON_FIGURE", flame));
    EXPECT_EQ(flame.fLifetime, -1.0f) << "the flame goes out during the stage";
    EXPECT_GT(flame.nEmission, 0);
    const std::optional<Spread> spread = SpreadOf("PARTICLE_TRAP_FIRE_ON_FIGURE");
    ASSERT_TRUE(spread);
    const float cell = boardSize / static_cast<float>(mostCells);
    const float mouth = cell / tile * 144.0f / 2.5f;
    EXPECT_LE(mouth + spread->Reach(), cell / 2.0f)
        << "on boards of " << mostCells << " cells the flame reaches " << mouth + spread->Reach()
        << " px from its statue's middle, over the next cell from " << cell / 2.0f;
    TNoxParticleSystemInfo fireball;
    ASSERT_NO_FATAL_FAILURE(read("PARTICLE_TRAP_FIRE_FIGURE", fireball));
    EXPECT_EQ(fireball.fLifetime, -1.0f) << "the fireball goes out in flight";
}

TEST_F(DemoData, EveryItemsIconLiesWholeInItsPlaceOnThePanelsStrip)
{
    // An item in the bar is its icon, centred 24 below the inventory's anchor in the middle of
    // its place (twelve of 60 pixels): what of its picture lay off the light strip of the HUD's
    // panel stood over the panel's rim or over the scene.
    XmlNode menu;
    std::map<std::string, const XmlNode*> hud;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", menu, hud));
    const auto panelItem = std::find_if(sList.images.begin(), sList.images.end(),
                                        [](const ImageItem& i) { return i.label == "IMAGE_GUI_PANEL_E"; });
    ASSERT_NE(panelItem, sList.images.end());
    ASSERT_TRUE(hud.count("_root.E"));
    const auto panel = ImageLib::LoadImage(panelItem->path);
    ASSERT_TRUE(panel) << panelItem->path;
    const float panelLeft = Number(*hud["_root.E"], {"transx"}, 0.0f) - panel->mWidth / 2.0f;
    const float panelTop = Number(*hud["_root.E"], {"transy"}, 0.0f) - panel->mHeight / 2.0f;
    const auto light = [&](int x, int y) {
        const std::uint32_t p = panel->mBits[std::size_t(y) * panel->mWidth + x];
        return int((p >> 16) & 0xff) + int((p >> 8) & 0xff) + int(p & 0xff);
    };
    // The strip: from the panel's middle, the run of pixels lighter than halfway between the
    // darkest and the lightest of the panel's middle column.
    const int midX = panel->mWidth / 2;
    const int midY = panel->mHeight / 2;
    int darkest = light(midX, 0);
    int lightest = darkest;
    for (int y = 0; y < panel->mHeight; ++y) {
        darkest = std::min(darkest, light(midX, y));
        lightest = std::max(lightest, light(midX, y));
    }
    const int halfway = (darkest + lightest) / 2;
    ASSERT_GT(light(midX, midY), halfway) << "the panel's middle is not its strip";
    int top = midY, bottom = midY, left = midX, right = midX;
    while (top > 0 && light(midX, top - 1) > halfway)
        --top;
    while (bottom + 1 < panel->mHeight && light(midX, bottom + 1) > halfway)
        ++bottom;
    while (left > 0 && light(left - 1, midY) > halfway)
        --left;
    while (right + 1 < panel->mWidth && light(right + 1, midY) > halfway)
        ++right;
    const float stripTop = panelTop + top;
    const float stripBottom = panelTop + bottom + 1;
    const float stripLeft = panelLeft + left;
    const float stripRight = panelLeft + right + 1;
    constexpr float kPlaceWidth = 60.0f;
    constexpr int kPlaces = 12;

    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    int checked = 0;
    for (const LocationDescription& location : locations) {
        for (const SceneDef& scene : location.scenes) {
            if (scene.hiddenObjects || scene.inventoryClip.empty())
                continue;
            XmlNode file;
            std::map<std::string, const XmlNode*> clips;
            ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene.file.c_str(), file, clips));
            const std::string anchorPath = "_root." + scene.inventoryClip;
            ASSERT_TRUE(clips.count(anchorPath)) << scene.file;
            const float anchorX = Number(*clips[anchorPath], {"transx"}, 0.0f);
            const float anchorY = Number(*clips[anchorPath], {"transy"}, 0.0f);
            EXPECT_GE(anchorX, stripLeft) << scene.file << ": the first place begins off the strip";
            EXPECT_LE(anchorX + kPlaces * kPlaceWidth, stripRight) << scene.file << ": the last place ends off the strip";
            for (const ItemDef& def : scene.items) {
                const std::string icon = IconImageId(ItemImageId(location, def.name));
                const auto item = std::find_if(sList.images.begin(), sList.images.end(),
                                               [&](const ImageItem& i) { return i.label == icon; });
                ASSERT_NE(item, sList.images.end()) << icon;
                const auto image = ImageLib::LoadImage(item->path);
                ASSERT_TRUE(image) << item->path;
                // What of the icon is drawn: the pixels that show.
                int drawnTop = image->mHeight, drawnBottom = -1, drawnLeft = image->mWidth, drawnRight = -1;
                for (int y = 0; y < image->mHeight; ++y)
                    for (int x = 0; x < image->mWidth; ++x)
                        if ((image->mBits[std::size_t(y) * image->mWidth + x] >> 24) > 0x20) {
                            drawnTop = std::min(drawnTop, y);
                            drawnBottom = std::max(drawnBottom, y);
                            drawnLeft = std::min(drawnLeft, x);
                            drawnRight = std::max(drawnRight, x);
                        }
                if (drawnBottom < 0)
                    continue;
                const float iconTop = anchorY + 24.0f - image->mHeight / 2.0f;
                const float iconLeft = anchorX + kPlaceWidth / 2.0f - image->mWidth / 2.0f;
                EXPECT_GE(iconTop + drawnTop, stripTop) << icon << " in " << scene.file << " pokes above the strip";
                EXPECT_LE(iconTop + drawnBottom + 1, stripBottom) << icon << " in " << scene.file << " hangs below the strip";
                EXPECT_GE(iconLeft + drawnLeft, anchorX) << icon << " reaches into the place on its left";
                EXPECT_LE(iconLeft + drawnRight + 1, anchorX + kPlaceWidth) << icon << " reaches into the place on its right";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(DemoData, TheCompassCaptionStandsOverTheCompass)
{
    // The caption says the compass is ready: in the panel's middle it lay over the hidden-object list.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", scene, clips));
    ASSERT_TRUE(clips.count("_root.HintText") && clips.count("_root.Compass"));
    const auto at = [&](const char* path, const char* axis) {
        const std::string* value = clips[path]->Attribute(axis);
        return value ? std::stof(*value) : -1.0f;
    };
    EXPECT_EQ(at("_root.HintText", "transx"), at("_root.Compass", "transx"));
    // Above the compass's glow and the panel, whose top is at 696.
    EXPECT_LE(at("_root.HintText", "transy"), 696.0f - 40.0f);
}

// A clip's place on the screen: its own translation and those of the clips that hold it.
std::pair<float, float> ScreenPlace(const std::map<std::string, const XmlNode*>& clips, const std::string& path)
{
    float x = 0.0f;
    float y = 0.0f;
    for (std::string at = path; at.find('.') != std::string::npos; at = at.substr(0, at.rfind('.'))) {
        const auto clip = clips.find(at);
        if (clip == clips.end())
            continue;
        x += Number(*clip->second, {"transx"}, 0.0f);
        y += Number(*clip->second, {"transy"}, 0.0f);
    }
    return {x, y};
}

TEST_F(Texts, EveryTutorialsFrameStandsClearBesideItsTargetAndItsArrowOnIt)
{
    // A tutorial step points at a target: its frame and mouse stand 120 pixels from it towards
    // the screen's centre, the arrow bobs along the line between them with its tip up to half
    // its length before the target, and the step's text stands in the message band at the top,
    // or lower when the target lies under it. The frame must lie on the screen, off the target,
    // off the text and off what the step's text names beside it; the arrow's tip on the target.
    const auto imageSize = [&](const std::string& label) {
        for (const ImageItem& item : sList.images)
            if (item.label == label)
                return std::make_pair(static_cast<float>(item.width), static_cast<float>(item.height));
        ADD_FAILURE() << label << " is not drawn";
        return std::make_pair(0.0f, 0.0f);
    };
    const auto defSize = [](const XmlNode& scene, const std::string& def) {
        for (const XmlNode* variables : scene.children[0].Children("variables"))
            for (const XmlNode* entry : variables->Children("struct"))
                if (const std::string* name = entry->Attribute("name"); name && *name == def)
                    return std::make_pair(Number(*entry, {"Width"}, 0.0f), Number(*entry, {"Height"}, 0.0f));
        ADD_FAILURE() << "no description " << def;
        return std::make_pair(0.0f, 0.0f);
    };
    const auto around = [](std::pair<float, float> centre, std::pair<float, float> size) {
        return Area{centre.first - size.first / 2.0f, centre.second - size.second / 2.0f,
                    centre.first + size.first / 2.0f, centre.second + size.second / 2.0f};
    };
    const std::pair<float, float> frame = imageSize("IMAGE_GUI_POINTING_FRAME");
    const float arrowTip = imageSize("IMAGE_ARROW").second / 2.0f;
    const Font& font = FontOf("FONT_HINT_FONT");
    // The message band: 800 pixels wide in the middle, at y 50, or moved down by the step.
    const auto messageBand = [&](const std::string& textId, float top) {
        float height = 0.0f;
        for (const std::wstring& text : TextsOf(textId))
            height = std::max(height, GetWordWrappedHeight(&font, text, 600.0f) + font.GetLineSpacing());
        EXPECT_GT(height, 0.0f) << textId;
        return Area{112.0f, top, 912.0f, top + height};
    };
    // A tutorial panel's text: 400 pixels wide, centred on (650, 250).
    const auto panelText = [&](const std::string& textId) {
        float height = 0.0f;
        for (const std::wstring& text : TextsOf(textId))
            height = std::max(height, GetWordWrappedHeight(&font, text, 400.0f) + font.GetLineSpacing());
        EXPECT_GT(height, 0.0f) << textId;
        return Area{446.0f, 250.0f - height / 2.0f, 854.0f, 250.0f + height / 2.0f};
    };
    // A close-up under a tutorial panel keeps the message where it is: the panel holds the text.
    // A plain message points at nothing: only its text must keep clear of what it names.
    enum class Pointer { kTutorialAt, kCloseUp, kCloseUpWithPanel, kMessage };
    struct Step {
        std::string what;
        Pointer pointer;
        std::pair<float, float> to;
        Area target;
        bool framed;
        std::string textId;
        std::vector<std::pair<std::string, Area>> keepClear;
        // What the frame alone must leave in sight: the scene's other pictures, which a stranger
        // takes for the thing the mouse in the frame clicks.
        std::vector<std::pair<std::string, Area>> frameClear = {};
    };
    std::vector<Step> steps;

    // The wheels: the reset step at (512, 365); the first wheel's close-up, on an upper arm, moves
    // the text under it, beside the rule.
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneWheels2D.xml", scene, clips));
        const auto table = ScreenPlace(clips, "_root.Table");
        const auto reset = ScreenPlace(clips, "_root.Table.ResetButton");
        std::vector<std::pair<std::string, Area>> rule;
        for (const auto& [text, area] : PlacesOf(*clips["_root.Rule"]))
            rule.push_back({"the rule", area});
        ASSERT_FALSE(rule.empty());
        // The four wheels stand at 45 degrees and every quarter turn after it, on arms as long
        // as the wheel's place on its arm; the reset step's frame beside none of them.
        ASSERT_TRUE(clips.count("_root.Table.Arm1.Wheel"));
        const float arm = -Number(*clips["_root.Table.Arm1.Wheel"], {"transy"}, 0.0f);
        const float armX = arm * std::sin(3.14159265f / 4.0f);
        const float armY = arm * std::cos(3.14159265f / 4.0f);
        std::vector<std::pair<std::string, Area>> besideReset = rule;
        for (const float sideX : {-1.0f, 1.0f})
            for (const float sideY : {-1.0f, 1.0f})
                besideReset.push_back({"the wheel at " + std::to_string(int(sideX)) + "," + std::to_string(int(sideY)),
                                       around({table.first + sideX * armX, table.second + sideY * armY},
                                              defSize(scene, "WheelButtonDef"))});
        steps.push_back({"the wheels' reset button", Pointer::kTutorialAt, {512.0f, 365.0f},
                         around(reset, defSize(scene, "ResetButtonDef")), true, "WHEELS2D_TUT_RESET", besideReset});
        for (const float side : {-1.0f, 1.0f}) {
            const std::pair<float, float> wheel(table.first + side * armX, table.second - armY);
            steps.push_back({side < 0.0f ? "the wheels' upper left wheel" : "the wheels' upper right wheel",
                             Pointer::kCloseUp, wheel, around(wheel, defSize(scene, "WheelButtonDef")), true,
                             "WHEELS2D_TUT_MOVE_WHEEL", rule});
        }
    }
    // The pipes: the reset step at its button's top left corner + (100, 30); the hint's step at
    // the HUD's hint button.
    std::pair<float, float> hintButton;
    {
        XmlNode menu;
        std::map<std::string, const XmlNode*> hud;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", menu, hud));
        ASSERT_TRUE(hud.count("_root.Hint"));
        hintButton = ScreenPlace(hud, "_root.Hint");
    }
    for (const char* file : {"properties/SceneA_Rotate.xml", "properties/SceneH_Rotate1.xml",
                             "properties/SceneI_Rotate.xml", "properties/SceneL_Rotate.xml"}) {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(file, scene, clips));
        const Area button = around(ScreenPlace(clips, "_root.ResetArea"), defSize(scene, "ResetAreaDef"));
        steps.push_back({std::string(file) + ": the reset button", Pointer::kTutorialAt,
                         {button.left + 100.0f, button.top + 30.0f}, button, true, "ROTATE_HINT_3", {}});
        // The text on the hint closes up on the HUD's hint button, beside the reset button and
        // the hinges, wherever a level places them: the board is scaled to 420 pixels high, and
        // hinge k stands L<level>_Hinge<k>Pos cell widths from the hinges' middle.
        std::vector<std::pair<std::string, Area>> besideHint{{"the reset button", button}};
        std::map<std::string, std::string> vars;
        std::map<std::string, float> heights;
        for (const XmlNode* variables : scene.children[0].Children("variables")) {
            for (const XmlNode* var : variables->Children("var"))
                vars[*var->Attribute("name")] = *var->Attribute("value");
            for (const XmlNode* level : variables->Children("struct"))
                heights[*level->Attribute("name")] = Number(*level, {"Height"}, 0.0f);
        }
        const auto [hingesX, hingesY] = ScreenPlace(clips, "_root.Rotate.Hinges");
        const std::pair<float, float> cell = imageSize("IMAGE_ROTATE_BASE");
        const std::pair<float, float> hinge = imageSize("IMAGE_ROTATE_RUST_HINGE");
        for (int level = 0; level < std::stoi(vars.at("Levels")); ++level) {
            const std::string prefix = "L" + std::to_string(level);
            ASSERT_GT(heights["Level" + std::to_string(level)], 0.0f) << file << " level " << level;
            const float scale = 420.0f / (cell.second * heights["Level" + std::to_string(level)]);
            for (int k = 1; k <= 3; ++k) {
                const auto pos = vars.find(prefix + "_Hinge" + std::to_string(k) + "Pos");
                const float cells = pos == vars.end() ? -1.0f : std::stof(pos->second);
                besideHint.push_back({"hinge " + std::to_string(k) + " of level " + std::to_string(level),
                                      around({hingesX + cells * cell.first * scale, hingesY},
                                             {hinge.first * scale, hinge.second * scale})});
            }
        }
        steps.push_back({std::string(file) + ": the hint button", Pointer::kCloseUp, hintButton,
                         around(hintButton, imageSize("IMAGE_GUI_COMPASS")), true, "ROTATE_HINT_6", besideHint});
    }
    // The symbol pairs: the first stage counter, while the next text shows.
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneHiddenMatchingElements.xml", scene, clips));
        const auto place = ScreenPlace(clips, "_root.StageCounter.1");
        steps.push_back({"the symbol pairs' stage counter", Pointer::kTutorialAt, place,
                         around(place, imageSize("IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_COUNTER_BASE")), true,
                         "HIDDEN_MATCH_EL_TUTORIAL_6",
                         {{"the second counter",
                           around(ScreenPlace(clips, "_root.StageCounter.2"),
                                  imageSize("IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_COUNTER_BASE"))}}});
    }
    // The melody: the first stalactite's close-up, twice; the frame must not stand on another.
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneH_Order.xml", scene, clips));
        std::vector<std::pair<std::string, Area>> others;
        for (int i = 2; i <= 8; ++i)
            others.push_back({"stalactite " + std::to_string(i),
                              around(ScreenPlace(clips, "_root.Stal" + std::to_string(i) + "Img"),
                                     imageSize("IMAGE_ORDER_STALACTITE" + std::to_string(i)))});
        const auto first = ScreenPlace(clips, "_root.Stal1");
        for (const char* text : {"ORDER_HINT_2", "ORDER_HINT_3"})
            steps.push_back({"the first stalactite", Pointer::kCloseUp, first, around(first, defSize(scene, "Stal1Def")),
                             true, text, others});
    }
    // The riddle chests: the close-up on a tile of the answer, beside the rule.
    for (const char* file : {"properties/SceneRiddle_D.xml", "properties/SceneRiddle_F.xml",
                             "properties/SceneRiddle_G.xml"}) {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(file, scene, clips));
        Area rule;
        ASSERT_TRUE(FrameOf(*clips["_root.Rule.RuleBack"], rule)) << file;
        const auto place = ScreenPlace(clips, "_root.Rule");
        rule = {rule.left + place.first, rule.top + place.second, rule.right + place.first, rule.bottom + place.second};
        for (int tooth = 2; tooth <= 8; ++tooth) {
            const auto at = ScreenPlace(clips, "_root.Teeth.t" + std::to_string(tooth));
            steps.push_back({std::string(file) + ": tile " + std::to_string(tooth), Pointer::kCloseUp, at,
                             around(at, {imageSize("IMAGE_DUNGEON_RIDDLE_TOOTH_01").first / 2.0f,
                                         imageSize("IMAGE_DUNGEON_RIDDLE_TOOTH_01").second}),
                             true, "ANCIENT_CHEST_TUTORIAL_2", {{"the rule", rule}}});
        }
    }
    // A location's close-ups under a tutorial panel: the camp's chest, then its excavations; the
    // mask hall's skeleton. Each beside the scene's other things.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    const std::tuple<const char*, const char*, const char*> closeUps[] = {
        {"properties/SceneA.xml", "Chest", "A_TUTORIAL_HINT_1"},
        {"properties/SceneA.xml", "Excavations", "A_TUTORIAL_HINT_2"},
        {"properties/SceneD2.xml", "Skeleton", "A_TUTORIAL_HINT_8"},
    };
    for (const auto& [file, name, text] : closeUps) {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(file, scene, clips));
        std::vector<std::pair<std::string, Area>> others;
        std::optional<Area> target;
        for (const LocationDescription& location : locations)
            for (const SceneDef& def : location.scenes) {
                if (def.file != file)
                    continue;
                for (const ObjectDef& object : def.objects) {
                    ASSERT_TRUE(clips.count(object.Path())) << object.Path();
                    const Area area = around(ScreenPlace(clips, object.Path()),
                                             object.size.width ? std::make_pair(static_cast<float>(object.size.width),
                                                                                static_cast<float>(object.size.height))
                                                               : defSize(scene, object.element));
                    if (object.name == name)
                        target = area;
                    else
                        others.push_back({object.name, area});
                }
            }
        ASSERT_TRUE(target) << file << ": " << name;
        ASSERT_FALSE(others.empty()) << file;
        steps.push_back({std::string(file) + ": " + name, Pointer::kCloseUpWithPanel,
                         {(target->left + target->right) / 2.0f, (target->top + target->bottom) / 2.0f}, *target, true,
                         text, others});
    }

    // The journal: the first map pin's close-up, then arrows without a frame at the map's first
    // part, whose chapter glows, and at the clasp.
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneNotebook.xml", scene, clips));
        const auto imageOf = [&](const std::string& path, const std::string& label) {
            return around(ScreenPlace(clips, path), imageSize(label));
        };
        const std::pair<std::string, Area> letters{"the letters' bookmark",
                                                   imageOf("_root.BookmarkLetters", "IMAGE_NOTEBOOK_BOOKMARK_LETTERS")};
        const std::pair<std::string, Area> notes{"the notes' bookmark",
                                                 imageOf("_root.BookmarkNotes", "IMAGE_NOTEBOOK_BOOKMARK_NOTES")};
        const Area firstPart = imageOf("_root.MAP_1", "IMAGE_NOTEBOOK_MAP_1");
        steps.push_back({"the journal's opening", Pointer::kMessage, {}, {}, false, "TUT_HINT_1", {letters, notes}});
        const auto pin = ScreenPlace(clips, "_root.ICON_A");
        steps.push_back({"the journal's first pin", Pointer::kCloseUp, pin, around(pin, defSize(scene, "MapButtonDef")),
                         false, "TUT_HINT_2", {{"the first part of the map", firstPart}}});
        steps.push_back({"the journal's glowing map part", Pointer::kTutorialAt, {700.0f, 230.0f}, firstPart, false,
                         "TUT_HINT_3", {letters, notes}});
        steps.push_back({"the journal's clasp", Pointer::kTutorialAt, {601.0f, 734.0f},
                         imageOf("_root.Exit3", "IMAGE_NOTEBOOK_CLASP"), false, "TUT_HINT_4",
                         {{"the cross", imageOf("_root.Exit2", "IMAGE_NOTEBOOK_EXIT")},
                          {"the left arrow", imageOf("_root.ArrowLeft", "IMAGE_NOTEBOOK_ARROW_LEFT")},
                          {"the right arrow", imageOf("_root.ArrowRight", "IMAGE_NOTEBOOK_ARROW_RIGHT")},
                          letters,
                          notes}});
    }
    // The first trophy's cup on the HUD, framed over the camp where a new game earns it: the
    // frame stands on none of the camp's pictures.
    {
        XmlNode menu;
        std::map<std::string, const XmlNode*> hud;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", menu, hud));
        ASSERT_TRUE(hud.count("_root.Reset"));
        const auto cup = ScreenPlace(hud, "_root.Reset");
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneA.xml", scene, clips));
        std::vector<std::pair<std::string, Area>> pictures;
        for (const auto& [path, clip] : clips) {
            const std::string* image = clip->Attribute("Path");
            const std::string* visible = clip->Attribute("visible");
            if (!image || (visible && *visible == "false") || path == "_root.Background")
                continue;
            // What of the picture shows: its pixels that are not see-through.
            const auto item = std::find_if(sList.images.begin(), sList.images.end(),
                                           [&](const ImageItem& i) { return i.label == *image; });
            ASSERT_NE(item, sList.images.end()) << *image;
            const auto bits = ImageLib::LoadImage(item->path);
            ASSERT_TRUE(bits) << item->path;
            Area drawn{float(bits->mWidth), float(bits->mHeight), 0.0f, 0.0f};
            for (int y = 0; y < bits->mHeight; ++y)
                for (int x = 0; x < bits->mWidth; ++x)
                    if ((bits->mBits[std::size_t(y) * bits->mWidth + x] >> 24) > 0x20)
                        drawn = {std::min(drawn.left, float(x)), std::min(drawn.top, float(y)),
                                 std::max(drawn.right, float(x + 1)), std::max(drawn.bottom, float(y + 1))};
            if (drawn.right <= drawn.left)
                continue;
            const float scale = Number(*clip, {"scale"}, 1.0f);
            const auto [x, y] = ScreenPlace(clips, path);
            const float left = x - scale * float(bits->mWidth) / 2.0f;
            const float top = y - scale * float(bits->mHeight) / 2.0f;
            pictures.push_back({path, Area{left + scale * drawn.left, top + scale * drawn.top,
                                           left + scale * drawn.right, top + scale * drawn.bottom}});
        }
        ASSERT_FALSE(pictures.empty());
        steps.push_back({"the first trophy's cup in the camp", Pointer::kCloseUp, cup,
                         around(cup, imageSize("IMAGE_GUI_HAT")), true, "COMMON_TROPHY_TUTORIAL", {}, pictures});
    }
    // The trap of H: the first stage's close-ups on the up ring and, one step up, on the right ring
    // beside the rock; the second stage's small figure and lever.
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneTrap.xml", scene, clips));
        float boardSize = 0.0f;
        for (const XmlNode* variables : scene.children[0].Children("variables"))
            for (const XmlNode* var : variables->Children("var"))
                if (const std::string* name = var->Attribute("name"); name && *name == "BoardSize")
                    boardSize = Number(*var, {"value"}, 0.0f);
        ASSERT_GT(boardSize, 0.0f);
        const auto board = ScreenPlace(clips, "_root.tremble.BoardBlocks");
        // A ring's button is 60 x 64, centred where its arrow clip stands beside the heroine.
        const auto ring = [&](std::pair<float, float> heroine, int arrow) {
            const XmlNode& clip = *clips["_root.Arrows." + std::to_string(arrow)];
            return around({heroine.first + Number(clip, {"transx"}, 0.0f),
                           heroine.second + Number(clip, {"transy"}, 0.0f)},
                          {60.0f, 64.0f});
        };
        const auto middle = [](const Area& area) {
            return std::make_pair((area.left + area.right) / 2.0f, (area.top + area.bottom) / 2.0f);
        };
        struct Stage {
            int size = 0;
            std::map<std::string, std::pair<int, int>> pieces; // row and column, from 1
        };
        const auto readStage = [&](int number, Stage& stage) {
            XmlNode file;
            const std::string path =
                "properties/MinigameInstances/Trap/TrapMinigameLevel_H_Stage_" + std::to_string(number) + ".xml";
            ASSERT_TRUE(ReadXml(path, file)) << path;
            ASSERT_EQ(file.children.size(), 1u) << path;
            stage.size = static_cast<int>(Number(file.children[0], {"dimention"}, 0.0f));
            ASSERT_GT(stage.size, 0) << path;
            for (const XmlNode& piece : file.children[0].children)
                stage.pieces[piece.name] = {static_cast<int>(Number(piece, {"row"}, 0.0f)),
                                            static_cast<int>(Number(piece, {"col"}, 0.0f))};
        };
        const auto cellOf = [&](const Stage& stage, int row, int column) {
            const float cell = boardSize / static_cast<float>(stage.size);
            return around({board.first - boardSize / 2.0f + cell * (static_cast<float>(column) - 0.5f),
                           board.second - boardSize / 2.0f + cell * (static_cast<float>(row) - 0.5f)},
                          {cell, cell});
        };
        Stage first;
        ASSERT_NO_FATAL_FAILURE(readStage(1, first));
        ASSERT_TRUE(first.pieces.count("Character") && first.pieces.count("FigureWithRock"));
        const auto [row, column] = first.pieces["Character"];
        const Area start = cellOf(first, row, column);
        std::vector<std::pair<std::string, Area>> beside{{"the heroine", start}};
        for (int arrow = 2; arrow <= 4; ++arrow)
            beside.push_back({"ring " + std::to_string(arrow), ring(middle(start), arrow)});
        steps.push_back({"the trap's up ring", Pointer::kCloseUp, middle(ring(middle(start), 1)),
                         ring(middle(start), 1), true, "TRAP_TUTORIAL_2", beside});
        // The close-up on the right ring stands where that ring is after her step up.
        const Area stepped = cellOf(first, row - 1, column);
        const auto [rockRow, rockColumn] = first.pieces["FigureWithRock"];
        ASSERT_EQ(rockRow, row - 1) << "the rock stands beside her after her step up";
        ASSERT_EQ(rockColumn, column + 1);
        beside = {{"the heroine", stepped}, {"the rock", cellOf(first, rockRow, rockColumn)}};
        for (int arrow = 1; arrow <= 3; ++arrow)
            beside.push_back({"ring " + std::to_string(arrow), ring(middle(stepped), arrow)});
        steps.push_back({"the trap's right ring", Pointer::kCloseUp, middle(ring(middle(stepped), 4)),
                         ring(middle(stepped), 4), true, "TRAP_TUTORIAL_3", beside});

        Stage second;
        ASSERT_NO_FATAL_FAILURE(readStage(2, second));
        ASSERT_EQ(second.pieces["FigureSmall"], std::make_pair(2, 2)) << "the figure the tutorial points at";
        const Area figure = cellOf(second, 2, 2);
        steps.push_back({"the trap's small figure", Pointer::kTutorialAt, middle(figure), figure, true,
                         "TRAP_TUTORIAL_6", {{"the fire it is pushed into", cellOf(second, 1, 2)}}});
        const auto lever = ScreenPlace(clips, "_root.tremble.Lever");
        steps.push_back({"the trap's lever", Pointer::kTutorialAt, lever,
                         around(lever, imageSize("IMAGE_MINIGAME_TRAP_LEVER")), true, "TRAP_TUTORIAL_8", {}});
    }
    // The sliding blocks: the first block's arrow that moves it, on the first board of each set
    // (a new player meets the tutorial on the first sliders of the location he starts from),
    // beside the board (its frame on no block, nor on a stage's counter); an arrow without a frame
    // at the reset button.
    for (const char* set : {"Zero", "First", "Second", "Third"}) {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneSlidersMinigame.xml", scene, clips));
        XmlNode level;
        const std::string path =
            std::string("properties/MinigameInstances/SlidersMinigameLevels/SlidersMinigameLevel_") + set + "_1.xml";
        ASSERT_TRUE(ReadXml(path, level)) << path;
        ASSERT_EQ(level.children.size(), 1u);
        const int side = static_cast<int>(Number(level.children[0], {"dimention"}, 0.0f));
        ASSERT_GT(side, 0);
        float boardSize = 0.0f;
        for (const XmlNode* variables : scene.children[0].Children("variables"))
            for (const XmlNode* var : variables->Children("var"))
                if (const std::string* name = var->Attribute("name"); name && *name == "BoardSize")
                    boardSize = Number(*var, {"value"}, 0.0f);
        ASSERT_GT(boardSize, 0.0f);
        const auto corner = ScreenPlace(clips, "_root.root2.Board");
        const float cell = boardSize / static_cast<float>(side);
        const Area board{corner.first, corner.second, corner.first + boardSize, corner.second + boardSize};
        // The cells the blocks fill, rows and columns from 1.
        std::set<std::pair<int, int>> filled;
        const auto blocks = level.children[0].Children("slider");
        ASSERT_FALSE(blocks.empty());
        const auto across = [](const XmlNode& block) {
            return block.Attribute("isHorizontal") && *block.Attribute("isHorizontal") == "true";
        };
        for (const XmlNode* block : blocks) {
            const int row = static_cast<int>(Number(*block, {"row"}, 0.0f));
            const int column = static_cast<int>(Number(*block, {"col"}, 0.0f));
            for (int k = 0; k < static_cast<int>(Number(*block, {"length"}, 0.0f)); ++k)
                filled.insert(across(*block) ? std::make_pair(row, column + k) : std::make_pair(row + k, column));
        }
        // The first block, in the file's order, with an end that has a free cell beyond it (the
        // backward end first); its arrow lies on that end.
        std::optional<std::pair<float, float>> arrow;
        for (std::size_t b = 0; b < blocks.size() && !arrow; ++b) {
            const XmlNode& block = *blocks[b];
            const int row = static_cast<int>(Number(block, {"row"}, 0.0f));
            const int column = static_cast<int>(Number(block, {"col"}, 0.0f));
            const int length = static_cast<int>(Number(block, {"length"}, 0.0f));
            for (const int direction : {-1, 1}) {
                const int end = direction < 0 ? 0 : length - 1;
                const std::pair<int, int> at =
                    across(block) ? std::make_pair(row, column + end) : std::make_pair(row + end, column);
                const std::pair<int, int> beyond = across(block) ? std::make_pair(at.first, at.second + direction)
                                                                 : std::make_pair(at.first + direction, at.second);
                if (beyond.first >= 1 && beyond.first <= side && beyond.second >= 1 && beyond.second <= side &&
                    !filled.count(beyond)) {
                    arrow = std::make_pair(corner.first + cell * (static_cast<float>(at.second) - 0.5f),
                                           corner.second + cell * (static_cast<float>(at.first) - 0.5f));
                    break;
                }
            }
        }
        ASSERT_TRUE(arrow) << "a block moves";
        std::vector<std::pair<std::string, Area>> beside{{"the board", board}};
        for (int counter = 1; counter <= 3; ++counter)
            beside.push_back({"counter " + std::to_string(counter),
                              around(ScreenPlace(clips, "_root.root2.StageCounter" + std::to_string(counter)),
                                     imageSize("IMAGE_MINIGAME_SLIDERS_COUNTER"))});
        steps.push_back({std::string(set) + ": the first moving block's arrow", Pointer::kCloseUp, *arrow,
                         around(*arrow, imageSize("IMAGE_MINIGAME_SLIDERS_ARROW")), true, "SLIDERS_TUT_MOVE_BLOCK",
                         beside});
        if (std::string(set) == "Zero") {
            const auto reset = ScreenPlace(clips, "_root.root2.ResetButton");
            steps.push_back({"the sliders' reset button", Pointer::kTutorialAt, {512.0f, 75.0f},
                             around(reset, imageSize("IMAGE_MINIGAME_SLIDERS_RESET")), false, "SLIDERS_TUT_RESET",
                             {}});
        }
    }
    // The pairs: the first pair of each set's first stage (the tutorial comes with the pairs a
    // new player meets first), tile by tile, beside the stage's other tiles and the slots.
    for (const char* set : {"First", "Second", "Third", "Fourth"}) {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneTwoMatchingMinigame.xml", scene, clips));
        XmlNode levels;
        std::map<std::string, const XmlNode*> tiles;
        const std::string levelFile = std::string("properties/MinigameInstances/TwoMatchingLevels/") + set + ".xml";
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(levelFile.c_str(), levels, tiles));
        const std::pair<float, float> tile = imageSize("IMAGE_MINIGAME_TWOMATCHING_SUPPORT");
        const XmlNode* stage = tiles["_root.Board.Stage1"];
        ASSERT_TRUE(stage);
        std::vector<std::pair<std::string, Area>> places;
        std::vector<std::string> symbols;
        for (const XmlNode& child : stage->children) {
            const std::string& name = *child.Attribute("name");
            places.push_back({name, around(ScreenPlace(tiles, "_root.Board.Stage1." + name), tile)});
            symbols.push_back(*child.Attribute("Path"));
        }
        std::vector<std::pair<std::string, Area>> slots;
        for (int slot = 1; slot <= 5; ++slot)
            slots.push_back({"slot " + std::to_string(slot),
                             around(ScreenPlace(clips, "_root.Slot" + std::to_string(slot)),
                                    imageSize("IMAGE_MINIGAME_TWOMATCHING_SLOT"))});
        // The first pair in the tiles' order, as the tutorial finds it.
        std::optional<std::pair<std::size_t, std::size_t>> pair;
        for (std::size_t i = 0; i < symbols.size() && !pair; ++i)
            for (std::size_t j = i + 1; j < symbols.size() && !pair; ++j)
                if (symbols[i] == symbols[j])
                    pair = std::make_pair(i, j);
        ASSERT_TRUE(pair) << "the first stage holds a pair";
        for (const auto& [shown, text] : {std::make_pair(pair->first, "TWOMATCHING_TUTORIAL_2"),
                                          std::make_pair(pair->second, "TWOMATCHING_TUTORIAL_3")}) {
            std::vector<std::pair<std::string, Area>> others = slots;
            for (std::size_t k = 0; k < places.size(); ++k)
                if (k != shown)
                    others.push_back(places[k]);
            const Area& at = places[shown].second;
            steps.push_back({std::string(set) + ": the pairs' " + places[shown].first, Pointer::kCloseUp,
                             {(at.left + at.right) / 2.0f, (at.top + at.bottom) / 2.0f}, at, true, text, others});
        }
    }

    // The labyrinth, on each level: the key step points at the first key (rows from the top,
    // columns from the left) while its message stands at the top; the pointer's step at the
    // tutorial's pointer. Neither frame may stand on a key: a stranger reads the mouse in it as
    // "click here". The maze is drawn at its own size, centred on "_root.Lab".
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneLabirynth.xml", scene, clips));
        const auto [labX, labY] = ScreenPlace(clips, "_root.Lab");
        const auto pointer = ScreenPlace(clips, "_root.ArrowTutorialPoint");
        const std::pair<float, float> key = imageSize("IMAGE_LAB_KEY");
        std::vector<LabyrinthLevel> levels;
        std::string error;
        ASSERT_TRUE(ParseLabyrinthLevels(ReadWhole(kDataFolder + "/" + kLabyrinthLevelsName), levels, error)) << error;
        for (const LabyrinthLevel& level : levels) {
            const float left = std::trunc(labX - static_cast<float>(level.rows.at(0).size()) * 20.0f);
            const float top = std::trunc(labY - static_cast<float>(level.rows.size()) * 20.0f);
            std::vector<std::pair<std::string, Area>> keys;
            std::vector<std::pair<float, float>> centres;
            for (std::size_t row = 0; row < level.rows.size(); ++row)
                for (std::size_t column = 0; column < level.rows[row].size(); ++column)
                    if (level.rows[row][column] == 'k') {
                        centres.emplace_back(left + 40.0f * static_cast<float>(column) + 20.0f,
                                             top + 40.0f * static_cast<float>(row) + 20.0f);
                        keys.push_back({"the key at " + std::to_string(column) + "," + std::to_string(row),
                                        around(centres.back(), key)});
                    }
            ASSERT_FALSE(keys.empty()) << level.path;
            const auto [keyX, keyY] = centres.front();
            EXPECT_FALSE(keyY < 250.0f && keyX > 200.0f && keyX < 800.0f)
                << level.path << ": the first key lies where its step's message would stand";
            steps.push_back({level.path + ": the labyrinth's first key", Pointer::kCloseUp, centres.front(),
                             keys.front().second, true, "LABIRYNTH_HINT_2",
                             std::vector<std::pair<std::string, Area>>(keys.begin() + 1, keys.end())});
            steps.push_back({level.path + ": the labyrinth's tutorial pointer", Pointer::kCloseUp, pointer,
                             around(pointer, defSize(scene, "ArrowTutorialPointDef")), true, "LABIRYNTH_HINT_3",
                             keys});
        }
    }

    const Area screen{0.0f, 0.0f, 1024.0f, 768.0f};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const auto [toX, toY] = step.to;
        const float fromX = toX < 512.0f ? toX + 120.0f : toX - 120.0f;
        const float fromY = toY < 384.0f ? toY + 120.0f : toY - 120.0f;
        const bool upperMiddle = step.pointer != Pointer::kMessage && toY < 250.0f && toX > 200.0f && toX < 800.0f;
        const float messageTop = !upperMiddle ? 50.0f : step.pointer == Pointer::kTutorialAt ? 350.0f : 400.0f;
        const Area message = step.pointer == Pointer::kCloseUpWithPanel ? panelText(step.textId)
                                                                          : messageBand(step.textId, messageTop);
        // A panel darkens the whole scene: only its frame must keep clear of the scene's things.
        if (step.pointer != Pointer::kCloseUpWithPanel) {
            for (const auto& [name, area] : step.keepClear)
                EXPECT_FALSE(message.Overlaps(area)) << "the text " << message.Describe() << " covers " << name;
        }
        if (step.framed) {
            const Area box = around({fromX, fromY}, frame);
            EXPECT_TRUE(screen.Holds(box)) << "the frame " << box.Describe() << " leaves the screen";
            EXPECT_FALSE(box.Overlaps(step.target)) << "the frame " << box.Describe() << " covers the target "
                                                   << step.target.Describe();
            EXPECT_FALSE(box.Overlaps(message)) << "the frame " << box.Describe() << " covers the text";
            for (const auto& [name, area] : step.keepClear)
                EXPECT_FALSE(box.Overlaps(area)) << "the frame " << box.Describe() << " covers " << name;
            for (const auto& [name, area] : step.frameClear)
                EXPECT_FALSE(box.Overlaps(area)) << "the frame " << box.Describe() << " covers " << name << " "
                                                 << area.Describe();
        }
        if (step.pointer == Pointer::kMessage)
            continue;
        // The tip's middle place and the target itself: the arrow points at the target.
        const float length = std::hypot(toX - fromX, toY - fromY);
        const float dx = (toX - fromX) / length, dy = (toY - fromY) / length;
        for (const float before : {0.0f, arrowTip / 2.0f}) {
            const Area tip{toX - before * dx, toY - before * dy, toX - before * dx, toY - before * dy};
            EXPECT_TRUE(step.target.Holds(tip)) << "the arrow's tip " << tip.Describe() << " off the target "
                                                << step.target.Describe();
        }
    }
}

TEST_F(DemoData, TheJournalsMapArrowPointsWellInsideTheFirstPartAndOnAtNoOther)
{
    // The journal's third tutorial step points at (700, 230) from 120 pixels towards the
    // screen's centre. The point lies a quarter of the first part's size or more inside it, and
    // the arrow's line, carried on past the point, crosses no other part of the map.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneNotebook.xml", scene, clips));
    float width = 0.0f, height = 0.0f;
    for (const ImageItem& item : sList.images)
        if (item.label == "IMAGE_NOTEBOOK_MAP_1") {
            width = static_cast<float>(item.width);
            height = static_cast<float>(item.height);
        }
    ASSERT_GT(width * height, 0.0f) << "IMAGE_NOTEBOOK_MAP_1 is not drawn";
    const auto part = [&](int chapter) {
        const auto [x, y] = ScreenPlace(clips, "_root.MAP_" + std::to_string(chapter));
        return Area{x - width / 2.0f, y - height / 2.0f, x + width / 2.0f, y + height / 2.0f};
    };
    const float toX = 700.0f, toY = 230.0f;
    const Area first = part(1);
    const Area inner{first.left + width / 4.0f, first.top + height / 4.0f, first.right - width / 4.0f,
                     first.bottom - height / 4.0f};
    EXPECT_TRUE(inner.Holds({toX, toY, toX, toY})) << "the point lies near the edge of " << first.Describe();
    const float fromX = toX + 120.0f * (toX < 512.0f ? 1.0f : -1.0f);
    const float fromY = toY + 120.0f * (toY < 384.0f ? 1.0f : -1.0f);
    const float length = std::hypot(toX - fromX, toY - fromY);
    for (int chapter = 2; chapter <= 8; ++chapter) {
        const Area other = part(chapter);
        for (float on = 0.0f; on <= 300.0f; on += 2.0f) {
            const float x = toX + on * (toX - fromX) / length, y = toY + on * (toY - fromY) / length;
            if (other.Holds({x, y, x, y})) {
                ADD_FAILURE() << "the arrow points on at chapter " << chapter << "'s part " << other.Describe();
                break;
            }
        }
    }
}

TEST_F(Texts, TheBalanceHangsAsItsPansLoadsWeighAndItsWordsSayHowInEveryState)
{
    // E2's balance in each state: its picture, what lies on the left pan (0 nothing, 1 the stone
    // chipped to the table's weight, 2 the whole rock) and the texts shown then. The right pan
    // holds 1 when the picture draws a stone on it. The beam (the picture's #8a6a40 line) must
    // tilt as the loads weigh, and no text calls the pans level while the beam is not.
    enum class Beam { kLevel, kLeftLow, kRightLow };
    struct State {
        const char* what;
        const char* picture;
        int left;
        std::vector<const char*> texts;
    };
    const State states[] = {
        {"the hook empty", "e-balance-empty", 0, {"E2_BALANCE_HINT"}},
        {"the scale pan hung", "e-balance-hung", 0, {"E2_SCALE_OK", "E2_BALANCE_HINT2"}},
        {"the rock on the pan", "e-balance-sunk", 2, {"E2_TOO_HEAVY", "E2_BALANCE_HINT2"}},
        {"the chipped stone on the pan", "e-balance-level", 1, {"E2_WEIGHT_OK"}},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.what);
        const auto found = sList.pictures.find(state.picture);
        ASSERT_NE(found, sList.pictures.end()) << state.picture;
        int right = 0;
        int beams = 0;
        Beam beam = Beam::kLevel;
        for (const PictureStep& step : found->second) {
            if (step.kind == "slab" && step.left >= 0.7f)
                right = 1;
            if (step.kind == "line" && !step.args.empty() && step.args[0] == "#8a6a40") {
                ++beams;
                const bool rising = std::find(step.args.begin(), step.args.end(), "rising") != step.args.end();
                beam = step.height < 0.01f ? Beam::kLevel : rising ? Beam::kLeftLow : Beam::kRightLow;
            }
        }
        ASSERT_EQ(beams, 1) << state.picture;
        const Beam weighed = state.left > right ? Beam::kLeftLow : state.left < right ? Beam::kRightLow : Beam::kLevel;
        EXPECT_EQ(beam, weighed) << state.picture << ": left pan " << state.left << ", right pan " << right;
        for (const char* id : state.texts) {
            const std::vector<std::wstring> texts = TextsOf(id);
            ASSERT_FALSE(texts.empty()) << id;
            for (const std::wstring& text : texts)
                EXPECT_TRUE(beam == Beam::kLevel || text.find(L"level") == std::wstring::npos)
                    << id << " says the pans hang level";
        }
    }
}

TEST_F(Texts, EveryTutorialPanelLeavesWhatItsTextNamesInSight)
{
    // A tutorial's panel stands with its text centred on (650, 250), 400 pixels wide in a frame
    // reaching 228 pixels each side; it is read over the board before its first step, so what
    // its text speaks of must show beside it, not under it.
    const Font& font = FontOf("FONT_HINT_FONT");
    const auto panel = [&](const std::string& textId) {
        float height = 0.0f;
        for (const std::wstring& text : TextsOf(textId))
            height = std::max(height, GetWordWrappedHeight(&font, text, 400.0f) + font.GetLineSpacing());
        EXPECT_GT(height, 0.0f) << textId;
        return Area{650.0f - 228.0f, 250.0f - height / 2.0f, 650.0f + 228.0f, 250.0f + height / 2.0f};
    };
    float tileSide = 0.0f;
    for (const ImageItem& item : sList.images)
        if (item.label == "IMAGE_MINIGAME_TWOMATCHING_SUPPORT")
            tileSide = static_cast<float>(item.width);
    ASSERT_GT(tileSide, 0.0f);
    // The pairs: "two of these tiles", every tile of each set's first stage.
    const Area pairsPanel = panel("TWOMATCHING_TUTORIAL_1");
    for (const char* set : {"First", "Second", "Third", "Fourth"}) {
        XmlNode levels;
        std::map<std::string, const XmlNode*> tiles;
        const std::string levelFile = std::string("properties/MinigameInstances/TwoMatchingLevels/") + set + ".xml";
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(levelFile.c_str(), levels, tiles));
        const XmlNode* stage = tiles["_root.Board.Stage1"];
        ASSERT_TRUE(stage) << levelFile;
        for (const XmlNode& child : stage->children) {
            const std::string& name = *child.Attribute("name");
            const auto [x, y] = ScreenPlace(tiles, "_root.Board.Stage1." + name);
            const Area tile{x - tileSide / 2.0f, y - tileSide / 2.0f, x + tileSide / 2.0f, y + tileSide / 2.0f};
            EXPECT_FALSE(pairsPanel.Overlaps(tile))
                << set << ": the panel " << pairsPanel.Describe() << " covers " << name << " " << tile.Describe();
        }
    }
}

TEST_F(DemoData, TheTutorialPortraitEndsAboveTheHudsPanel)
{
    // A tutorial draws the heroine at (100, screen height - her height - 55), under the HUD: what
    // of her picture reached below the panel's top stood over the HUD's edge.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", scene, clips));
    const ImageItem* panel = nullptr;
    const ImageItem* portrait = nullptr;
    for (const ImageItem& item : sList.images) {
        if (item.label == "IMAGE_GUI_PANEL_E")
            panel = &item;
        if (item.label == "IMAGE_GUI_MIRA_FULL")
            portrait = &item;
    }
    ASSERT_TRUE(panel && portrait && clips.count("_root.E"));
    const float panelTop = Number(*clips["_root.E"], {"transy"}, 0.0f) - panel->height / 2.0f;
    const auto image = ImageLib::LoadImage(portrait->path);
    ASSERT_TRUE(image) << portrait->path;
    const int top = 768 - image->mHeight - 55;
    int lowest = -1;
    for (int y = 0; y < image->mHeight; ++y)
        for (int x = 0; x < image->mWidth; ++x)
            if (image->mBits[std::size_t(y) * image->mWidth + x] >> 24 != 0)
                lowest = y;
    ASSERT_GE(lowest, 0) << "an empty portrait";
    EXPECT_LT(static_cast<float>(top + lowest), panelTop) << "the portrait's lowest drawn row on the screen";
}

TEST_F(DemoData, TheHintsSparklesLastTheirWholePathAndStayOnTheirSpot)
{
    // The sparkle's clip goes with its system: one of about a second left the spiral (about 6.3 s)
    // and the circling (about 6.6 s) bare, and a wide emitter spread it over several objects.
    const float circling = 6.0f * 2.0f * 3.14159265f * 35.0f / 200.0f;
    const float inventoryCircling = 3.0f * 2.0f * 3.14159265f * 35.0f / 100.0f;
    const struct {
        const char* id;
        float path;
    } hints[] = {
        {"PARTICLE_COMMON_HINT", 2.0f * 3.14159265f},
        {"PARTICLE_COMMON_HINT_PICK", 2.0f * 3.14159265f},
        {"PARTICLE_COMMON_HINT_ON_MINIGAME", circling},
        {"PARTICLE_COMMON_HINT_ON_INVENTORY", inventoryCircling},
    };
    constexpr float kWidestSpot = 12.0f;
    for (const auto& hint : hints) {
        const Record* record = FindRecord("Particle", hint.id);
        ASSERT_TRUE(record) << hint.id;
        const auto definition = ReadPakFile(record->path);
        ASSERT_TRUE(definition) << record->path;
        TNoxParticleSystemInfo info;
        ASSERT_TRUE(ReadParticleSystemInfo(definition->data(), definition->size(), info)) << record->path;
        EXPECT_GE(info.fLifetime, hint.path - 0.01f) << hint.id << " stops sparkling before its path ends";
        if (info.m_emiterShape != 0) {
            EXPECT_LE(info.m_shapeSizeA, kWidestSpot) << hint.id;
            EXPECT_LE(info.m_shapeSizeB, kWidestSpot) << hint.id;
        }
    }
}

TEST_F(DemoData, TheSparkleOnAGemOrAHoleStaysOnIt)
{
    // The memory board sparkles a gem now and then and glimmers the holes to fill; a cloud of
    // glows 60 pixels round swept over the gems lying side by side on the board's ledge and hid
    // them. The sparks stay within the gem they sparkle on, and their bright cores (half a
    // spark's radius) all together cover less than the gem, which shows through them.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    float gemSide = 0.0f;
    for (const LocationDescription& location : locations)
        for (const ImageDef& image : location.images)
            if (image.id == "IMAGE_ITEM1")
                gemSide = static_cast<float>(std::min(image.width, image.height));
    ASSERT_GT(gemSide, 0.0f) << "the memory board's first gem";
    for (const char* id : {"PARTICLE_JEWEL_SPARKLE", "PARTICLE_HOLE_HINT"}) {
        const std::optional<Spread> spread = SpreadOf(id);
        ASSERT_TRUE(spread) << id;
        EXPECT_LE(spread->Reach(), gemSide / 2.0f) << id << " reaches past the gem";
        const float core = spread->sparkRadius / 2.0f;
        EXPECT_LE(spread->sparks * 3.14159265f * core * core, gemSide * gemSide) << id << " covers the gem";
    }
}

TEST_F(DemoData, TheFinishButtonHidesUnderThePanelUntilItRisesWholeAboveIt)
{
    // The HUD draws the button before its lower panel (top at 696, to the screen's foot) and
    // raises it 54 px (360 px/s for 0.15 s) when a minigame may be finished or skipped.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", scene, clips));
    ASSERT_TRUE(clips.count("_root.MinigameEndButt"));
    const std::string* y = clips["_root.MinigameEndButt"]->Attribute("transy");
    ASSERT_TRUE(y);
    const auto image = std::find_if(sList.images.begin(), sList.images.end(),
                                    [](const ImageItem& i) { return i.label == "IMAGE_GUI_MINIGAME_END_B"; });
    ASSERT_NE(image, sList.images.end());
    constexpr float kPanelTop = 696.0f;
    constexpr float kRise = 360.0f * 0.15f;
    const float half = image->height / 2.0f;
    EXPECT_GE(std::stof(*y) - half, kPanelTop) << "nothing of it shows at rest";
    EXPECT_LE(std::stof(*y) - kRise + half, kPanelTop) << "risen, the whole of it shows";
}

TEST_F(DemoData, ThePanelsTurningBoardsHideWhatLiesUnderThePanel)
{
    // A change of the HUD's lower panel shows twelve boards side by side in its place, each a
    // strip of four frames played in turn: every frame covers its whole cell, or the scene and
    // the finish button waiting under the panel show between the boards.
    for (const char* label : {"IMAGE_GUI_PANEL_PIECE_EE", "IMAGE_GUI_PANEL_PIECE_ES", "IMAGE_GUI_PANEL_PIECE_SE"}) {
        SCOPED_TRACE(label);
        const auto item = std::find_if(sList.images.begin(), sList.images.end(),
                                       [&](const ImageItem& i) { return i.label == label; });
        ASSERT_NE(item, sList.images.end());
        const auto image = ImageLib::LoadImage(item->path);
        ASSERT_TRUE(image);
        const int frame = image->mWidth / 4;
        for (int f = 0; f < 4; ++f) {
            int open = 0;
            for (int y = 0; y < image->mHeight; ++y)
                for (int x = f * frame; x < (f + 1) * frame; ++x)
                    if ((image->mBits[std::size_t(y) * image->mWidth + std::size_t(x)] >> 24) < 250)
                        ++open;
            EXPECT_EQ(open, 0) << "pixels seen through in frame " << f;
        }
    }
}

const ImageItem* DrawnImage(const DrawList& list, const std::string& label)
{
    const auto item = std::find_if(list.images.begin(), list.images.end(),
                                   [&](const ImageItem& i) { return i.label == label; });
    return item == list.images.end() ? nullptr : &*item;
}

TEST_F(DemoData, TheMinigameBarShowsItsFillOnlyWhereItDrains)
{
    // The HUD always draws the bar's first 190 pixels and, full, stops 110 short of its width:
    // an empty bar must not look partly full, and the part that drains must be fill throughout.
    const ImageItem* item = DrawnImage(sList, "IMAGE_GUI_MG_PROGRESS");
    ASSERT_TRUE(item);
    const auto image = ImageLib::LoadImage(item->path);
    ASSERT_TRUE(image);
    constexpr int kAlwaysShown = 190;
    const int fullEnd = image->mWidth - 110;
    ASSERT_GT(fullEnd - kAlwaysShown, 100) << "too short a bar to see it drain";
    const auto red = [&](int x, int y) {
        const std::uint32_t p = image->mBits[std::size_t(y) * image->mWidth + std::size_t(x)];
        const int a = int(p >> 24), r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF);
        return a >= 128 && r >= 150 && r >= g + 60;
    };
    std::set<int> redColumnsShownWhenEmpty;
    for (int y = 0; y < image->mHeight; ++y)
        for (int x = 0; x < kAlwaysShown; ++x)
            if (red(x, y))
                redColumnsShownWhenEmpty.insert(x);
    EXPECT_TRUE(redColumnsShownWhenEmpty.empty()) << "first at x " << *redColumnsShownWhenEmpty.begin();
    std::set<int> emptyColumns;
    // Past the rounded ends.
    for (int x = kAlwaysShown + image->mHeight / 2; x < fullEnd - image->mHeight / 2; ++x)
        if (!red(x, image->mHeight / 2))
            emptyColumns.insert(x);
    EXPECT_TRUE(emptyColumns.empty()) << "the draining part has no fill from x " << *emptyColumns.begin();
}

TEST_F(DemoData, TheMinigameBarDrainsInsideATroughThePanelAlwaysShows)
{
    // The bar's picture is cut at its fill's end, so what frames the fill, full or drained,
    // must be drawn by the minigame panel under it: a trough darker than the panel round it,
    // under every pixel the fill can take, and no wider than the fill's reach plus its rim.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", scene, clips));
    ASSERT_TRUE(clips.count("_root.Progress") && clips.count("_root.S"));
    const ImageItem* barItem = DrawnImage(sList, "IMAGE_GUI_MG_PROGRESS");
    const ImageItem* panelItem = DrawnImage(sList, "IMAGE_GUI_PANEL_S");
    ASSERT_TRUE(barItem && panelItem);
    const auto bar = ImageLib::LoadImage(barItem->path);
    const auto panel = ImageLib::LoadImage(panelItem->path);
    ASSERT_TRUE(bar && panel);
    // Top-left corners on the screen: the images are drawn centred on their clips.
    const int barLeft = int(Number(*clips["_root.Progress"], {"transx"}, 0.0f)) - int(bar->mWidth) / 2;
    const int barTop = int(Number(*clips["_root.Progress"], {"transy"}, 0.0f)) - int(bar->mHeight) / 2;
    const int panelLeft = int(Number(*clips["_root.S"], {"transx"}, 0.0f)) - int(panel->mWidth) / 2;
    const int panelTop = int(Number(*clips["_root.S"], {"transy"}, 0.0f)) - int(panel->mHeight) / 2;
    const auto pixel = [](const auto& image, int x, int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= int(image->mWidth) || y >= int(image->mHeight))
            return 0;
        return image->mBits[std::size_t(y) * image->mWidth + std::size_t(x)];
    };
    const auto light = [](std::uint32_t p) { return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF); };
    const auto opaque = [](std::uint32_t p) { return (p >> 24) >= 128; };

    // Where the fill can be: from the always-drawn 190 pixels to 110 short of the width.
    constexpr int kAlwaysShown = 190;
    const int fullEnd = int(bar->mWidth) - 110;
    int fillTop = int(bar->mHeight);
    int fillBottom = -1;
    for (int y = 0; y < int(bar->mHeight); ++y)
        if (opaque(pixel(bar, (kAlwaysShown + fullEnd) / 2, y))) {
            fillTop = std::min(fillTop, y);
            fillBottom = std::max(fillBottom, y);
        }
    ASSERT_LE(fillTop, fillBottom) << "the bar's picture has no fill";

    // The panel's own face at a column: the darker of what lies just above and just below the
    // bar's picture.
    const auto face = [&](int px) {
        return std::min(light(pixel(panel, px, barTop - 2 - panelTop)),
                        light(pixel(panel, px, barTop + int(bar->mHeight) + 2 - panelTop)));
    };
    std::vector<std::string> faults;
    for (int x = barLeft + kAlwaysShown; x < barLeft + fullEnd; ++x) {
        const int px = x - panelLeft;
        for (int y = barTop + fillTop; y <= barTop + fillBottom; ++y) {
            const std::uint32_t under = pixel(panel, px, y - panelTop);
            if (!opaque(under) || light(under) + 60 > face(px)) {
                faults.push_back("no trough under the fill at " + std::to_string(x) + ", " + std::to_string(y));
                break;
            }
        }
    }
    // The trough ends with the fill's reach: beyond it lies the panel's face again.
    const int middle = barTop + (fillTop + fillBottom) / 2 - panelTop;
    for (const int x : {barLeft + kAlwaysShown - 12, barLeft + fullEnd + 12}) {
        const int px = x - panelLeft;
        if (light(pixel(panel, px, middle)) + 60 <= face(px))
            faults.push_back("the trough runs on past the fill's reach at " + std::to_string(x));
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << FaultLines(faults);
}

TEST_F(DemoData, EveryBoardsPiecesLieClearOfTheHudsPanelAndItsFinishButton)
{
    // A minigame shows the HUD's lower panel and, when its bar runs out, the finish button
    // risen over it: a wheel, tile, block or hinge under either is half hidden, and a click meant
    // for it reaches the HUD. Every stage of every board keeps its pieces clear of both.
    const auto imageSize = [&](const std::string& label) {
        const ImageItem* item = DrawnImage(sList, label);
        EXPECT_TRUE(item) << label << " is not drawn";
        return item ? std::make_pair(static_cast<float>(item->width), static_cast<float>(item->height))
                    : std::make_pair(0.0f, 0.0f);
    };
    const auto defSize = [](const XmlNode& scene, const std::string& def) {
        for (const XmlNode* variables : scene.children[0].Children("variables"))
            for (const XmlNode* entry : variables->Children("struct"))
                if (const std::string* name = entry->Attribute("name"); name && *name == def)
                    return std::make_pair(Number(*entry, {"Width"}, 0.0f), Number(*entry, {"Height"}, 0.0f));
        ADD_FAILURE() << "no description " << def;
        return std::make_pair(0.0f, 0.0f);
    };
    // A scene's "var" or "struct" of that name.
    const auto variable = [](const XmlNode& scene, const std::string& name) -> const XmlNode* {
        for (const XmlNode* variables : scene.children[0].Children("variables"))
            for (const XmlNode& entry : variables->children)
                if (const std::string* id = entry.Attribute("name"); id && *id == name)
                    return &entry;
        return nullptr;
    };
    const auto around = [](std::pair<float, float> centre, std::pair<float, float> size) {
        return Area{centre.first - size.first / 2.0f, centre.second - size.second / 2.0f,
                    centre.first + size.first / 2.0f, centre.second + size.second / 2.0f};
    };

    XmlNode menu;
    std::map<std::string, const XmlNode*> hud;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", menu, hud));
    ASSERT_TRUE(hud.count("_root.S") && hud.count("_root.MinigameEndButt"));
    const auto panelPlace = ScreenPlace(hud, "_root.S");
    const Area panel{0.0f, panelPlace.second - imageSize("IMAGE_GUI_PANEL_S").second / 2.0f, 1024.0f, 768.0f};
    // The button rises 54 px (360 px/s for 0.15 s) over the panel.
    auto [buttonX, buttonY] = ScreenPlace(hud, "_root.MinigameEndButt");
    const Area finish = around({buttonX, buttonY - 360.0f * 0.15f}, imageSize("IMAGE_GUI_MINIGAME_END_B"));

    std::vector<std::pair<std::string, Area>> pieces;

    // The wheels: every stage from four wheels to the most, each arm at its share of the circle.
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneWheels2D.xml", scene, clips));
        const XmlNode* most = variable(scene, "MaxWheels");
        ASSERT_TRUE(most);
        const int maxWheels = static_cast<int>(Number(*most, {"value"}, 0.0f));
        ASSERT_GE(maxWheels, 4);
        const auto table = ScreenPlace(clips, "_root.Table");
        const auto wheel = defSize(scene, "WheelButtonDef");
        for (int count = 4; count <= maxWheels; ++count)
            for (int arm = 1; arm <= count; ++arm) {
                const std::string path = "_root.Table.Arm" + std::to_string(arm) + ".Wheel";
                ASSERT_TRUE(clips.count(path)) << path;
                const float reach = -Number(*clips[path], {"transy"}, 0.0f);
                const float angle = 360.0f / static_cast<float>(count) * (static_cast<float>(arm) - 0.5f) *
                                    3.14159265f / 180.0f;
                pieces.push_back({std::to_string(count) + " wheels: wheel " + std::to_string(arm),
                                  around({table.first + reach * std::sin(angle), table.second - reach * std::cos(angle)},
                                         wheel)});
            }
        pieces.push_back({"the wheels' reset button",
                          around(ScreenPlace(clips, "_root.Table.ResetButton"), defSize(scene, "ResetButtonDef"))});
    }
    // The pipes: each level's grid, centred and scaled to 420 px high, and the hinges under it.
    for (const char* file : {"properties/SceneA_Rotate.xml", "properties/SceneH_Rotate1.xml",
                             "properties/SceneI_Rotate.xml", "properties/SceneL_Rotate.xml"}) {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(file, scene, clips));
        const auto board = ScreenPlace(clips, "_root.Rotate");
        const auto hinges = ScreenPlace(clips, "_root.Rotate.Hinges");
        const auto [cellW, cellH] = imageSize("IMAGE_ROTATE_BASE");
        const auto hinge = imageSize("IMAGE_ROTATE_HINGE");
        const XmlNode* levels = variable(scene, "Levels");
        ASSERT_TRUE(levels) << file;
        for (int level = 0; level < static_cast<int>(Number(*levels, {"value"}, 0.0f)); ++level) {
            const std::string prefix = "L" + std::to_string(level) + "_";
            const XmlNode* size = variable(scene, "Level" + std::to_string(level));
            ASSERT_TRUE(size) << file << " level " << level;
            const float columns = Number(*size, {"Width"}, 0.0f), rows = Number(*size, {"Height"}, 0.0f);
            ASSERT_GT(rows, 0.0f);
            const float scale = 420.0f / (cellH * rows);
            const std::string what = std::string(file) + " level " + std::to_string(level);
            pieces.push_back({what + ": the pipes", around(board, {columns * cellW * scale, 420.0f})});
            for (int k = 1; k <= 3; ++k) {
                const XmlNode* at = variable(scene, prefix + "Hinge" + std::to_string(k) + "Pos");
                ASSERT_TRUE(at) << what << " hinge " << k;
                pieces.push_back({what + ": hinge " + std::to_string(k),
                                  around({hinges.first + Number(*at, {"value"}, 0.0f) * cellW * scale, hinges.second},
                                         {hinge.first * scale, hinge.second * scale})});
            }
        }
        pieces.push_back({std::string(file) + ": the reset button",
                          around(ScreenPlace(clips, "_root.ResetArea"), defSize(scene, "ResetAreaDef"))});
    }
    // The sliding blocks: the board, the stage counters and the reset lever.
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneSlidersMinigame.xml", scene, clips));
        const XmlNode* boardSize = variable(scene, "BoardSize");
        ASSERT_TRUE(boardSize);
        const float side = Number(*boardSize, {"value"}, 0.0f);
        const auto corner = ScreenPlace(clips, "_root.root2.Board");
        pieces.push_back({"the sliders' board", Area{corner.first, corner.second, corner.first + side, corner.second + side}});
        for (int counter = 1; counter <= 3; ++counter)
            pieces.push_back({"the sliders' counter " + std::to_string(counter),
                              around(ScreenPlace(clips, "_root.root2.StageCounter" + std::to_string(counter)),
                                     imageSize("IMAGE_MINIGAME_SLIDERS_COUNTER"))});
        pieces.push_back({"the sliders' reset lever", around(ScreenPlace(clips, "_root.root2.ResetButton"),
                                                             defSize(scene, "ResetDef"))});
        // Each level's exit slot: the lock picture of its board's side, its top on the board's
        // bottom edge under the exit column (boards of 5 to 7 cells take their own lock unscaled).
        for (const char* set : {"Zero", "First", "Second", "Third", "Fourth"})
            for (int stage = 1; stage <= 3; ++stage) {
                const std::string file = std::string("properties/MinigameInstances/SlidersMinigameLevels/") +
                                         "SlidersMinigameLevel_" + set + "_" + std::to_string(stage) + ".xml";
                XmlNode level;
                ASSERT_TRUE(ReadXml(file, level)) << file;
                ASSERT_EQ(level.children.size(), 1u) << file;
                const int n = static_cast<int>(Number(level.children[0], {"dimention"}, 0.0f));
                const float exit = Number(level.children[0], {"exitPosition"}, 0.0f);
                ASSERT_TRUE(n >= 5 && n <= 7) << file << ": a board of " << n << " cells has no lock of its own";
                const auto lock = imageSize("IMAGE_MINIGAME_SLIDERS_KEY_LOCK_" + std::to_string(n));
                const float cell = side / static_cast<float>(n);
                pieces.push_back({file + ": the exit slot",
                                  around({corner.first + cell * (exit - 0.5f), corner.second + side + lock.second / 2.0f},
                                         lock)});
            }
    }
    // The pairs: every stage's tiles of every set, and the slots.
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneTwoMatchingMinigame.xml", scene, clips));
        for (int slot = 1; slot <= 5; ++slot)
            pieces.push_back({"the pairs' slot " + std::to_string(slot),
                              around(ScreenPlace(clips, "_root.Slot" + std::to_string(slot)),
                                     imageSize("IMAGE_MINIGAME_TWOMATCHING_SLOT"))});
        for (const char* set : {"First", "Second", "Third", "Fourth"}) {
            XmlNode levels;
            std::map<std::string, const XmlNode*> tiles;
            const std::string file = std::string("properties/MinigameInstances/TwoMatchingLevels/") + set + ".xml";
            ASSERT_NO_FATAL_FAILURE(ReadRootClips(file.c_str(), levels, tiles));
            int found = 0;
            for (const auto& [path, node] : tiles)
                if (path.rfind("_root.Board.Stage", 0) == 0 && std::count(path.begin(), path.end(), '.') == 3) {
                    pieces.push_back({file + ": " + path, around(ScreenPlace(tiles, path),
                                                                 imageSize("IMAGE_MINIGAME_TWOMATCHING_SUPPORT"))});
                    ++found;
                }
            EXPECT_GT(found, 0) << file;
        }
    }
    // The riddle chests' tiles, the melody's stalactites and the trap's board.
    for (const char* file : {"properties/SceneRiddle_D.xml", "properties/SceneRiddle_F.xml",
                             "properties/SceneRiddle_G.xml"}) {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(file, scene, clips));
        const auto tooth = imageSize("IMAGE_DUNGEON_RIDDLE_TOOTH_01");
        for (int k = 1; k <= 8; ++k)
            pieces.push_back({std::string(file) + ": tile " + std::to_string(k),
                              around(ScreenPlace(clips, "_root.Teeth.t" + std::to_string(k)),
                                     {tooth.first / 2.0f, tooth.second})});
    }
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneH_Order.xml", scene, clips));
        for (int k = 1; k <= 8; ++k)
            pieces.push_back({"stalactite " + std::to_string(k),
                              around(ScreenPlace(clips, "_root.Stal" + std::to_string(k) + "Img"),
                                     imageSize("IMAGE_ORDER_STALACTITE" + std::to_string(k)))});
    }
    {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneTrap.xml", scene, clips));
        const XmlNode* boardSize = variable(scene, "BoardSize");
        ASSERT_TRUE(boardSize);
        const float side = Number(*boardSize, {"value"}, 0.0f);
        pieces.push_back({"the trap's board", around(ScreenPlace(clips, "_root.tremble.BoardBlocks"), {side, side})});
    }

    for (const auto& [name, area] : pieces) {
        EXPECT_FALSE(area.Overlaps(panel)) << name << " " << area.Describe() << " lies under the panel from y "
                                           << panel.top;
        EXPECT_FALSE(area.Overlaps(finish)) << name << " " << area.Describe() << " lies under the finish button "
                                            << finish.Describe();
    }
}

TEST_F(Texts, TheLabyrinthsMazeLiesClearOfItsStartButtonAndTheHud)
{
    // The maze is drawn at its own size, its 80 x 80 cells centred on "_root.Lab"; each cell's tile
    // is drawn round the cell's centre moved by (-11, +11). A cell under the start button, the
    // HUD's "Hint" caption, its risen finish button or its panel is hidden, and a click meant for
    // an arrow there reaches the button instead.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneLabirynth.xml", scene, clips));
    const auto [labX, labY] = ScreenPlace(clips, "_root.Lab");

    std::vector<std::pair<std::string, Area>> covers;
    const ImageItem* start = DrawnImage(sList, "IMAGE_LAB_START");
    ASSERT_TRUE(start);
    const auto [startX, startY] = ScreenPlace(clips, "_root.StartButton");
    covers.push_back({"the start button", {startX - start->width / 2.0f, startY - start->height / 2.0f,
                                           startX + start->width / 2.0f, startY + start->height / 2.0f}});
    XmlNode menu;
    std::map<std::string, const XmlNode*> hud;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", menu, hud));
    ASSERT_TRUE(hud.count("_root.S") && hud.count("_root.MinigameEndButt") && hud.count("_root.HintText"));
    const ImageItem* panel = DrawnImage(sList, "IMAGE_GUI_PANEL_S");
    const ImageItem* finish = DrawnImage(sList, "IMAGE_GUI_MINIGAME_END_B");
    ASSERT_TRUE(panel && finish);
    covers.push_back({"the HUD's panel", {0.0f, ScreenPlace(hud, "_root.S").second - panel->height / 2.0f, 1024.0f, 768.0f}});
    // The finish button rises 54 px (360 px/s for 0.15 s) over the panel.
    const auto [finishX, finishY] = ScreenPlace(hud, "_root.MinigameEndButt");
    covers.push_back({"the risen finish button", {finishX - finish->width / 2.0f, finishY - 54.0f - finish->height / 2.0f,
                                                  finishX + finish->width / 2.0f, finishY - 54.0f + finish->height / 2.0f}});
    for (const auto& [text, area] : PlacesOf(*hud["_root.HintText"]))
        covers.push_back({"the caption \"" + Narrow(text) + "\"", area});

    std::vector<LabyrinthLevel> levels;
    std::string error;
    ASSERT_TRUE(ParseLabyrinthLevels(ReadWhole(kDataFolder + "/" + kLabyrinthLevelsName), levels, error)) << error;
    ASSERT_FALSE(levels.empty());
    constexpr float kCell = 80.0f, kShift = 11.0f;
    for (const LabyrinthLevel& level : levels) {
        const float width = static_cast<float>(level.rows.at(0).size() / 2) * kCell;
        const float height = static_cast<float>(level.rows.size() / 2) * kCell;
        const float left = labX - width / 2.0f, top = labY - height / 2.0f;
        const Area maze{left - kShift, top + kShift, left + width - kShift, top + height + kShift};
        EXPECT_TRUE((Area{0.0f, 0.0f, 1024.0f, 768.0f}.Holds(maze))) << level.path << " " << maze.Describe();
        for (const auto& [name, area] : covers)
            EXPECT_FALSE(maze.Overlaps(area)) << level.path << ": the maze " << maze.Describe() << " runs under "
                                              << name << " " << area.Describe();
    }
}

TEST_F(Texts, TheTrapsBoardNamesWhereToLeadTheHeroineClearOfWhatItShows)
{
    // Only the first visit of one set has a tutorial: every other board showed no word of where
    // the heroine must go. The trap's scene names the gold-framed column of its last tiles, on
    // the screen, clear of the board and of the arrows round a heroine on any cell of its edge,
    // of the lever and the gates, of the messages at the top and of the HUD.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneTrap.xml", scene, clips));
    float boardSize = 0.0f;
    int mostCells = 0;
    ASSERT_NO_FATAL_FAILURE(TrapBoardAndMostCells(sDataFiles, boardSize, mostCells));
    const auto around = [](std::pair<float, float> centre, const ImageItem* image, float scale = 1.0f) {
        const float w = image ? image->width * scale / 2.0f : 0.0f, h = image ? image->height * scale / 2.0f : 0.0f;
        return Area{centre.first - w, centre.second - h, centre.first + w, centre.second + h};
    };
    std::vector<std::pair<std::string, Area>> covers;
    // An arrow stands its clip's distance from the heroine's middle, pulsing up to 5 % larger;
    // the largest cells bring the outer arrows furthest from the board.
    const ImageItem* arrow = DrawnImage(sList, "IMAGE_MINIGAME_TRAP_ARROW");
    ASSERT_TRUE(arrow && clips.count("_root.Arrows.3"));
    const float arrowReach = std::abs(Number(*clips["_root.Arrows.3"], {"transx"}, 0.0f)) +
                             std::max(arrow->width, arrow->height) * 1.05f / 2.0f;
    const auto [boardX, boardY] = ScreenPlace(clips, "_root.tremble.BoardBlocks");
    float reach = 0.0f;
    for (int cells = 5; cells <= mostCells; ++cells)
        reach = std::max(reach, boardSize / 2.0f - boardSize / static_cast<float>(cells) / 2.0f + arrowReach);
    covers.push_back({"the board and its arrows", {boardX - reach, boardY - reach, boardX + reach, boardY + reach}});
    covers.push_back({"the lever", around(ScreenPlace(clips, "_root.tremble.LeverPicture"),
                                          DrawnImage(sList, "IMAGE_MINIGAME_TRAP_LEVER"))});
    for (const char* gate : {"1a", "1b", "2a", "2b", "3a", "3b"})
        covers.push_back({std::string("the gate end ") + gate,
                          around(ScreenPlace(clips, std::string("_root.tremble.stage_") + gate),
                                 DrawnImage(sList, "IMAGE_MINIGAME_TRAP_GATE"))});
    // A message stands 50 down in a band 800 wide, as tall as the trap's tallest and a line
    // (its help pages' texts and these words are no messages).
    const Font& hintFont = FontOf("FONT_HINT_FONT");
    float tallest = 0.0f;
    for (const auto& [id, texts] : sTexts)
        if (id.rfind("TRAP_", 0) == 0 && id.rfind("TRAP_HELP_", 0) != 0 && id != "TRAP_GOAL")
            for (const std::wstring& text : texts)
                tallest = std::max(tallest, GetWordWrappedHeight(&hintFont, text, 600.0f));
    covers.push_back({"the message band", {112.0f, 50.0f, 912.0f, 50.0f + tallest + hintFont.GetLineSpacing()}});
    XmlNode menu;
    std::map<std::string, const XmlNode*> hud;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", menu, hud));
    ASSERT_TRUE(hud.count("_root.S") && hud.count("_root.MinigameEndButt") && hud.count("_root.HintText") &&
                hud.count("_root.ExMin"));
    const ImageItem* panel = DrawnImage(sList, "IMAGE_GUI_PANEL_S");
    const ImageItem* button = DrawnImage(sList, "IMAGE_GUI_MINIGAME_END_B");
    ASSERT_TRUE(panel && button);
    covers.push_back({"the HUD's panel", {0.0f, ScreenPlace(hud, "_root.S").second - panel->height / 2.0f, 1024.0f, 768.0f}});
    // The finish button rises 54 px (360 px/s for 0.15 s) over the panel.
    const auto [finishX, finishY] = ScreenPlace(hud, "_root.MinigameEndButt");
    covers.push_back({"the risen finish button", around({finishX, finishY - 54.0f}, button)});
    covers.push_back({"the exit button", around(ScreenPlace(hud, "_root.ExMin"), button)});
    for (const auto& [text, area] : PlacesOf(*hud["_root.HintText"]))
        covers.push_back({"the caption \"" + Narrow(text) + "\"", area});

    int named = 0;
    for (const XmlNode* text : scene.children[0].Children("root")[0]->Children("text")) {
        for (const auto& [words, area] : PlacesOf(*text)) {
            if (LowerText(Narrow(words)).find("gold-framed column") == std::string::npos)
                continue;
            ++named;
            EXPECT_TRUE((Area{0.0f, 0.0f, 1024.0f, 768.0f}.Holds(area))) << Narrow(words) << " " << area.Describe();
            for (const auto& [name, cover] : covers)
                EXPECT_FALSE(area.Overlaps(cover)) << "\"" << Narrow(words) << "\" " << area.Describe() << " lies on "
                                                   << name << " " << cover.Describe();
        }
    }
    EXPECT_GT(named, 0) << "no words on the trap's board say where to lead the heroine";
}

TEST_F(Texts, TheMelodysCountersReadInTheOrderTheyDropAndTheirCaptionsStayAboveTheWater)
{
    // Counter n drops when the melody played with n stages left is repeated, so melody k drops
    // counter 4 - k. Read left to right, the counters go in the order they drop, each captioned
    // with the melody that drops it. A drop (0.5 s at 200 to 230 px/s) carries the counter's picture wholly
    // under the water drawn over it; its caption falls with it and must still show whole.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneH_Order.xml", scene, clips));
    float water = 0.0f;
    for (const XmlNode* variables : scene.children[0].Children("variables"))
        for (const XmlNode* var : variables->Children("var"))
            if (const std::string* name = var->Attribute("name"); name && *name == "WaterLevel")
                water = Number(*var, {"value"}, 0.0f);
    ASSERT_GT(water, 0.0f);
    const ImageItem* counter = DrawnImage(sList, "IMAGE_ORDER_COUNTER");
    ASSERT_TRUE(counter);
    constexpr float kShortestDrop = 200.0f * 0.5f, kLongestDrop = 230.0f * 0.5f;

    std::optional<float> leftNeighbour;
    for (int melody = 1; melody <= 3; ++melody) {
        const std::string path = "_root.Stal" + std::to_string(4 - melody) + "Bkg";
        ASSERT_TRUE(clips.count(path)) << path;
        const auto [x, y] = ScreenPlace(clips, path);
        if (leftNeighbour) {
            EXPECT_GT(x, *leftNeighbour) << path << " drops for melody " << melody
                                         << " and stands left of the counter of the melody before";
        }
        leftNeighbour = x;
        EXPECT_GE(y + kShortestDrop - static_cast<float>(counter->height) / 2.0f, water)
            << path << ": the dropped counter still shows over the water at y " << water;
        const auto labels = clips[path]->Children("text");
        ASSERT_EQ(labels.size(), 1u) << path << " has one caption";
        const std::string* source = labels[0]->Attribute("sText");
        EXPECT_TRUE(source && *source == "L#ORDER_COUNTER_" + std::to_string(melody))
            << path << " is captioned " << (source ? *source : "nothing") << ", not with melody " << melody;
        // "Melody 1" over a counter read as a button that would play it.
        for (const std::wstring& words : TextsOf("ORDER_COUNTER_" + std::to_string(melody))) {
            const std::string lower = LowerText(Narrow(words));
            EXPECT_TRUE(lower.find("drops") != std::string::npos &&
                        lower.find("melody " + std::to_string(melody)) != std::string::npos)
                << path << ": \"" << Narrow(words) << "\" does not say that melody " << melody << " drops it";
        }
        const auto places = PlacesOf(*labels[0]);
        ASSERT_FALSE(places.empty()) << path;
        for (const auto& [text, area] : places)
            EXPECT_LE(y + area.bottom + kLongestDrop, water)
                << path << ": \"" << Narrow(text) << "\" ends at y " << y + area.bottom + kLongestDrop
                << " after its drop, under the water from y " << water;
    }
}

TEST_F(Texts, TheTrapsHelpPagesShowTheButtonThatTurnsThem)
{
    // The help dialog turns a page of two with a button that draws nothing, 140 x 40 at (448, 640)
    // of the screen (a page at full size lies on the screen as its file places it); a click
    // anywhere else closes the help. Each page shows a frame with words naming the other page
    // exactly there, clear of its own panel.
    const Area button{448.0f, 640.0f, 588.0f, 680.0f};
    const struct {
        const char* file;
        const char* names;
    } pages[] = {{"properties/QuestionHints/Trap1.xml", "next page"}, {"properties/QuestionHints/Trap2.xml", "first page"}};
    for (const auto& page : pages) {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(page.file, scene, clips));
        int frames = 0;
        int captions = 0;
        for (const auto& [path, node] : clips) {
            const auto [x, y] = ScreenPlace(clips, path.substr(0, path.rfind('.')));
            Area frame;
            if (FrameOf(*node, frame)) {
                const Area placed{frame.left + x, frame.top + y, frame.right + x, frame.bottom + y};
                if (placed.Holds(button) && button.Holds(placed))
                    ++frames;
                else
                    EXPECT_FALSE(placed.Overlaps(button)) << page.file << " " << path << " " << placed.Describe()
                                                          << " covers part of the page button";
            }
            for (const auto& [text, area] : PlacesOf(*node)) {
                const Area placed{area.left + x, area.top + y, area.right + x, area.bottom + y};
                if (!placed.Overlaps(button))
                    continue;
                ++captions;
                EXPECT_TRUE(button.Holds(placed)) << page.file << ": \"" << Narrow(text) << "\" at "
                                                  << placed.Describe() << " off the page button";
                EXPECT_NE(LowerText(Narrow(text)).find(page.names), std::string::npos)
                    << page.file << ": \"" << Narrow(text) << "\" does not name the " << page.names;
            }
        }
        EXPECT_EQ(frames, 1) << page.file << ": no frame drawn over the page button";
        EXPECT_GT(captions, 0) << page.file << ": no words over the page button";
    }
}

TEST_F(Texts, TheMinigamesWordsTellWhatTheirScreensDoNotShow)
{
    // What players misread on the trap's board and at the melody, played without sound: each
    // text that speaks of it says what the screen does not show (a statue's rock drawn on one
    // side of it was read as stopping fire from that side alone).
    const std::vector<const char*> arrows = {"four arrows always"};
    const std::vector<const char*> fire = {"runs on unseen", "edge of the board", "side"};
    const std::vector<const char*> replays = {"wrong note", "again", "hint", "still to strike"};
    const struct {
        const char* id;
        std::vector<const char*> says;
        const char* why;
    } cases[] = {
        {"TRAP_TUTORIAL_2", arrows, "the four arrows stand round her at every step, toward the edge or a wall too"},
        {"TRAP_HELP_WALK", arrows, "the four arrows stand round her at every step, toward the edge or a wall too"},
        {"TRAP_TUTORIAL_4", fire,
         "the flame is drawn at a fire statue's mouth only, its fire burns its whole line, and a statue behind its "
         "rock stops it from any side, not only where the rock faces"},
        {"TRAP_HELP_FIRE", fire,
         "the flame is drawn at a fire statue's mouth only, its fire burns its whole line, and a statue behind its "
         "rock stops it from any side, not only where the rock faces"},
        {"TRAP_BAD_MOVE", {"whole line", "past its flame"}, "a step is refused as into fire where no flame is drawn"},
        {"ORDER_HINT_2", {"any other", "no note"},
         "the tutorial points at one stalactite; any strike starts the melody, and it is no note of it"},
        {"ORDER_HINT_4", replays, "a wrong note replays the melody and the hint its rest, seen only as dips"},
        {"ORDER_HELP_REPEAT", replays, "a wrong note replays the melody and the hint its rest, seen only as dips"},
    };
    for (const auto& rule : cases) {
        const std::vector<std::wstring> texts = TextsOf(rule.id);
        EXPECT_FALSE(texts.empty()) << rule.id;
        for (const std::wstring& text : texts) {
            const std::string lower = LowerText(Narrow(text));
            for (const char* words : rule.says)
                EXPECT_TRUE(lower.find(words) != std::string::npos)
                    << rule.id << " does not say \"" << words << "\" (" << rule.why << "): " << Narrow(text);
        }
    }
}

TEST_F(Texts, ARiddleTileIsDrawnWhereItTakesItsClick)
{
    // Tile k takes clicks on a button at the answer's place moved k tile widths right, as wide as
    // a tile less 4 and as high as the answer's font: a picture taller than that showed a tile
    // whose upper and lower parts took no click.
    const ImageItem* tooth = DrawnImage(sList, "IMAGE_DUNGEON_RIDDLE_TOOTH_01");
    ASSERT_TRUE(tooth);
    const float width = static_cast<float>(tooth->width) / 2.0f; // two cels
    const float height = FontOf("FONT_DUNGEON_RIDDLE_ANSWER").GetHeight();
    ASSERT_GT(height, 0.0f);
    for (const char* file : {"properties/SceneRiddle_D.xml", "properties/SceneRiddle_F.xml",
                             "properties/SceneRiddle_G.xml"}) {
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(file, scene, clips));
        const auto answer = ScreenPlace(clips, "_root.Answer");
        for (int k = 0; k < 8; ++k) {
            const auto [x, y] = ScreenPlace(clips, "_root.Teeth.t" + std::to_string(k + 1));
            const Area drawn{x - width / 2.0f, y - static_cast<float>(tooth->height) / 2.0f, x + width / 2.0f,
                             y + static_cast<float>(tooth->height) / 2.0f};
            const Area button{answer.first + static_cast<float>(k) * width, answer.second,
                              answer.first + static_cast<float>(k + 1) * width, answer.second + height};
            EXPECT_TRUE(button.Holds(drawn)) << file << " tile " << k + 1 << ": drawn " << drawn.Describe()
                                             << ", clicked " << button.Describe();
            EXPECT_GE(drawn.bottom - drawn.top, height - 2.0f) << file << " tile " << k + 1 << " drawn shorter";
        }
    }
}

TEST_F(DemoData, TheRiddleChestsShowThePrizeTheirLocationGives)
{
    // The opened chest shows its "ItemClip" picture: it must be the item the location then gives.
    struct Case {
        const char* image;
        const char* location;
        const char* item;
    };
    const Case cases[] = {
        {"IMAGE_DUNGEON_RIDDLE_ITEM_F", "F", "Oil"},
        {"IMAGE_DUNGEON_RIDDLE_ITEM_G", "G", "Crank"},
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    for (const Case& c : cases) {
        const ImageItem* prize = DrawnImage(sList, c.image);
        ASSERT_TRUE(prize) << c.image;
        std::string given;
        for (const LocationDescription& location : locations)
            if (location.id == c.location)
                for (const SceneDef& scene : location.scenes)
                    for (const ItemDef& item : scene.items)
                        if (item.name == c.item)
                            given = item.picture;
        ASSERT_FALSE(given.empty()) << c.location << " gives no " << c.item;
        EXPECT_EQ(prize->picture, given) << c.image;
    }
}

TEST_F(DemoData, ThePairsGlowShowsRoundAChosenTile)
{
    // The glow lies behind the chosen tile: only its part outside the tile shows, and that part
    // must be plain to see on every side.
    const ImageItem* glowItem = DrawnImage(sList, "IMAGE_MINIGAME_TWOMATCHING_GLOW1");
    const ImageItem* tileItem = DrawnImage(sList, "IMAGE_MINIGAME_TWOMATCHING_SUPPORT");
    ASSERT_TRUE(glowItem && tileItem);
    const auto glow = ImageLib::LoadImage(glowItem->path);
    ASSERT_TRUE(glow);
    const int margin = (glow->mWidth - tileItem->width) / 2;
    ASSERT_GT(margin, 4) << "the glow is no larger than the tile";
    const auto alpha = [&](int x, int y) {
        return int(glow->mBits[std::size_t(y) * glow->mWidth + std::size_t(x)] >> 24);
    };
    const int mid = glow->mWidth / 2;
    const std::pair<int, int> sides[] = {{mid, margin - 3}, {mid, glow->mHeight - margin + 2},
                                         {margin - 3, mid}, {glow->mWidth - margin + 2, mid}};
    for (const auto& [x, y] : sides)
        EXPECT_GE(alpha(x, y), 160) << "beside the tile at " << x << "," << y;
}

TEST_F(DemoData, AWheelShowsItsQuarterTurnThroughTheGlowOfAWheelThatStandsRight)
{
    // The wheels turn by quarter turns: a wheel must carry a mark that shows its turn, and the
    // glow drawn over a wheel that stands right must leave the wheel to be seen.
    const ImageItem* wheelItem = DrawnImage(sList, "IMAGE_WHEELS_WHEEL");
    const ImageItem* glowItem = DrawnImage(sList, "IMAGE_WHEELS_GOOD_GLOW");
    ASSERT_TRUE(wheelItem && glowItem);
    const auto wheel = ImageLib::LoadImage(wheelItem->path);
    const auto glow = ImageLib::LoadImage(glowItem->path);
    ASSERT_TRUE(wheel && glow);
    ASSERT_EQ(wheel->mWidth, wheel->mHeight);
    const int n = wheel->mWidth;
    const auto pixel = [&](int x, int y) { return wheel->mBits[std::size_t(y) * std::size_t(n) + std::size_t(x)]; };
    // A mark of a colour of its own (far redder than the wheel's wood) in one quarter only:
    // turned a quarter, the mark stands in another quarter.
    std::array<int, 4> marked{};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const std::uint32_t p = pixel(x, y);
            const int red = int((p >> 16) & 0xFF);
            const int green = int((p >> 8) & 0xFF);
            if ((p >> 24) > 128 && red - green > 80)
                ++marked[std::size_t((y < n / 2 ? 0 : 2) + (x < n / 2 ? 0 : 1))];
        }
    const auto most = std::max_element(marked.begin(), marked.end());
    EXPECT_GE(*most, n * n / 100) << "the wheel carries no mark of its turn";
    for (auto quarter = marked.begin(); quarter != marked.end(); ++quarter)
        if (quarter != most) {
            EXPECT_LT(*quarter * 4, *most) << "the mark is not in one quarter of the wheel";
        }

    // Over the wheel's inner part the glow is no more than a wash.
    const int g = glow->mWidth;
    const auto alpha = [&](int x, int y) { return int(glow->mBits[std::size_t(y) * std::size_t(g) + std::size_t(x)] >> 24); };
    for (const auto& [x, y] : {std::pair<int, int>{g / 2, g / 2}, {g / 2, g / 3}, {g / 3, g / 2}, {g * 2 / 3, g * 2 / 3}})
        EXPECT_LE(alpha(x, y), 128) << "the glow hides the wheel at " << x << "," << y;
}

TEST_F(DemoData, TheCentreWheelShowsEachStagesTargetInTheColourOfItsGlow)
{
    // The centre's wheel is drawn tinted with the stage's colour, the glows round it in that
    // colour itself: the tinted wheel must keep the colour's hue (a wooden wheel tinted cyan
    // showed dark green).
    const ImageItem* item = DrawnImage(sList, "IMAGE_WHEELS_CENTER_WHEEL");
    ASSERT_TRUE(item);
    const auto image = ImageLib::LoadImage(item->path);
    ASSERT_TRUE(image);
    double sum[3] = {0.0, 0.0, 0.0};
    int count = 0;
    const std::uint32_t* bits = image->mBits;
    for (std::size_t i = 0; i < std::size_t(image->mWidth) * image->mHeight; ++i) {
        if ((bits[i] >> 24) <= 128)
            continue;
        for (int c = 0; c < 3; ++c)
            sum[c] += double((bits[i] >> (16 - 8 * c)) & 0xFF);
        ++count;
    }
    ASSERT_GT(count, 0);
    const auto hue = [](double r, double g, double b) {
        const double high = std::max({r, g, b});
        const double low = std::min({r, g, b});
        if (high - low < 1e-6)
            return 0.0;
        double h = high == r ? (g - b) / (high - low) : high == g ? 2.0 + (b - r) / (high - low) : 4.0 + (r - g) / (high - low);
        return std::fmod(h * 60.0 + 360.0, 360.0);
    };
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneWheels2D.xml", scene, clips));
    for (int t = 1; t <= 4; ++t) {
        const auto wheel = clips.find("_root.Table.CenterWheel" + std::to_string(t));
        const auto glow = clips.find("_root.Table.CenterGlow" + std::to_string(t));
        ASSERT_TRUE(wheel != clips.end() && glow != clips.end()) << t;
        const std::string* wheelColour = wheel->second->Attribute("color");
        const std::string* glowColour = glow->second->Attribute("color");
        ASSERT_TRUE(wheelColour && glowColour) << t;
        EXPECT_EQ(*wheelColour, *glowColour) << t;
        const std::uint32_t tint = std::uint32_t(std::stoul(*wheelColour, nullptr, 16));
        double tinted[3];
        double own[3];
        for (int c = 0; c < 3; ++c) {
            own[c] = double((tint >> (16 - 8 * c)) & 0xFF);
            tinted[c] = sum[c] / count * own[c] / 255.0;
        }
        const double apart = std::fabs(hue(tinted[0], tinted[1], tinted[2]) - hue(own[0], own[1], own[2]));
        EXPECT_LT(std::min(apart, 360.0 - apart), 20.0) << "stage colour " << *wheelColour;
        EXPECT_GT(std::max({tinted[0], tinted[1], tinted[2]}), 0.6 * std::max({own[0], own[1], own[2]}))
            << "stage colour " << *wheelColour << " darkened";
    }
}

TEST_F(DemoData, TheLabyrinthsPictureModelsLieOffTheScreen)
{
    // The level draws copies of these pictures at the keys and the arrows; the models
    // themselves must not show as a stray key or arrow beside the maze.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneLabirynth.xml", scene, clips));
    const std::pair<const char*, const char*> models[] = {
        {"_root.FancyKey", "IMAGE_LAB_KEY"}, {"_root.FancyArrow", "IMAGE_LAB_ARROW"}};
    for (const auto& [clip, label] : models) {
        ASSERT_TRUE(clips.count(clip)) << clip;
        const ImageItem* image = DrawnImage(sList, label);
        ASSERT_TRUE(image) << label;
        const float x = Number(*clips[clip], {"transx"}, 0.0f);
        const float y = Number(*clips[clip], {"transy"}, 0.0f);
        const bool off = x + image->width / 2.0f <= 0.0f || y + image->height / 2.0f <= 0.0f ||
                         x - image->width / 2.0f >= 1024.0f || y - image->height / 2.0f >= 768.0f;
        EXPECT_TRUE(off) << clip << " shows at " << x << "," << y;
    }
}

TEST_F(DemoData, TheLabyrinthsGoalIsTheGateItsOwnTileDrawsAndNoOtherFloorIsOne)
{
    // The maze draws its cells' tiles and no picture of its own at the goal: a free quarter of a
    // tile that shows something (the gate) must be the goal's quarter of its cell wherever that
    // tile is used, and each level's goal must lie on such a quarter.
    const ImageItem* item = DrawnImage(sList, "IMAGE_LAB_TILESET");
    ASSERT_TRUE(item);
    const auto tiles = ImageLib::LoadImage(item->path);
    ASSERT_TRUE(tiles);
    constexpr int kFrames = 16;
    const int side = int(tiles->mWidth) / kFrames;
    ASSERT_EQ(int(tiles->mHeight), side);
    const int half = side / 2;
    std::set<std::pair<int, int>> gates; // (frame, quarter) of free quarters drawn on
    for (int frame = 0; frame < kFrames; ++frame)
        for (int quarter = 0; quarter < 4; ++quarter) {
            if (LabTileWall(frame, quarter))
                continue;
            int shown = 0;
            for (int y = 0; y < half; ++y)
                for (int x = 0; x < half; ++x) {
                    const int px = frame * side + (quarter % 2) * half + x;
                    const int py = (quarter / 2) * half + y;
                    shown += (tiles->mBits[std::size_t(py) * tiles->mWidth + std::size_t(px)] >> 24) >= 128;
                }
            if (shown * 4 >= half * half)
                gates.insert({frame, quarter});
        }

    std::vector<LabyrinthLevel> levels;
    std::string error;
    ASSERT_TRUE(ParseLabyrinthLevels(ReadWhole(kDataFolder + "/" + kLabyrinthLevelsName), levels, error)) << error;
    ASSERT_FALSE(levels.empty());
    std::vector<std::string> faults;
    for (const LabyrinthLevel& level : levels) {
        bool goalShown = false;
        for (std::size_t row = 0; row + 1 < level.rows.size(); row += 2)
            for (std::size_t column = 0; column + 1 < level.rows[row].size(); column += 2) {
                const auto at = [&](int quarter) { return level.rows[row + quarter / 2][column + quarter % 2]; };
                int frame = 0; // the first frame whose walls match, as the game picks it
                while (frame < kFrames && !(LabTileWall(frame, 0) == (at(0) == '#') &&
                                            LabTileWall(frame, 1) == (at(1) == '#') &&
                                            LabTileWall(frame, 2) == (at(2) == '#') &&
                                            LabTileWall(frame, 3) == (at(3) == '#')))
                    ++frame;
                for (int quarter = 0; quarter < 4; ++quarter) {
                    if (!gates.count({frame % kFrames, quarter}))
                        continue;
                    if (at(quarter) == 'G')
                        goalShown = true;
                    else
                        faults.push_back(level.path + ": a gate on the floor at half-cell " +
                                         std::to_string(column + quarter % 2) + ", " + std::to_string(row + quarter / 2));
                }
            }
        if (!goalShown)
            faults.push_back(level.path + ": its goal's tile shows no gate on it");
    }
    EXPECT_TRUE(faults.empty()) << FaultLines(faults);
}

TEST_F(DemoData, TheBoardsOfTheCrushedBarrelLieBeforeItApart)
{
    // Location I makes its three boards at these clips when the barrel is crushed; a clip with no
    // place put them at the screen's corner, one on another.
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneI1.xml", scene, clips));
    const auto at = [&](const std::string& path) -> std::optional<std::pair<float, float>> {
        const auto clip = clips.find(path);
        if (clip == clips.end())
            return std::nullopt;
        const std::string* x = clip->second->Attribute("transx");
        const std::string* y = clip->second->Attribute("transy");
        if (!x || !y)
            return std::nullopt;
        return std::make_pair(std::stof(*x), std::stof(*y));
    };
    const auto barrel = at("_root.Barrel");
    ASSERT_TRUE(barrel);
    constexpr float kPlayBottom = 696.0f;  // the HUD's panel
    std::vector<std::pair<float, float>> boards;
    for (const char* path : {"_root.Board1", "_root.Board2", "_root.Board3"}) {
        const auto board = at(path);
        ASSERT_TRUE(board) << path << " has no place";
        const float dx = board->first - barrel->first;
        const float dy = board->second - barrel->second;
        EXPECT_LE(std::hypot(dx, dy), 140.0f) << path << " beside the barrel";
        // Clear of the barrel's own rectangle, so that a click on a board takes the board.
        EXPECT_TRUE(std::abs(dx) >= (kObjectSize.width + kItemSize.width) / 2.0f ||
                    std::abs(dy) >= (kObjectSize.height + kItemSize.height) / 2.0f)
            << path;
        EXPECT_LE(board->second + kItemSize.height / 2.0f, kPlayBottom) << path;
        for (const auto& other : boards)
            EXPECT_TRUE(std::abs(board->first - other.first) >= kItemSize.width ||
                        std::abs(board->second - other.second) >= kItemSize.height)
                << path << " over another board";
        boards.push_back(*board);
    }
}

TEST_F(DemoData, EachPipesLevelOpensOneOfTheRustyHingesShown)
{
    // Every solved level opens one rusty hinge and the set closes after its last level: a hinge
    // more than the levels stays rusty on a door that has opened.
    for (const char* file : {"properties/SceneH_Rotate1.xml", "properties/SceneI_Rotate.xml",
                             "properties/SceneL_Rotate.xml"}) {
        SCOPED_TRACE(file);
        XmlNode scene;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(file, scene, clips));
        int levels = 1;
        for (const XmlNode* variables : scene.children[0].Children("variables"))
            for (const XmlNode* var : variables->Children("var"))
                if (const std::string* name = var->Attribute("name"); name && *name == "Levels")
                    levels = std::stoi(*var->Attribute("value"));
        int shown = 0;
        for (int k = 1; k <= 3; ++k) {
            const auto rust = clips.find("_root.Rotate.Hinges.RustHinge" + std::to_string(k));
            if (rust == clips.end())
                continue;
            const std::string* visible = rust->second->Attribute("visible");
            shown += !visible || *visible != "false" ? 1 : 0;
        }
        EXPECT_EQ(shown, levels);
    }
}

TEST_F(DemoData, WhatMovesOutOfSightEndsBehindAPictureDrawnOverIt)
{
    // A clip the game moves away for good (doors that rise, fragments that sink) ends under a
    // picture drawn after it, so that it does not hang in the air or in the water. The travel is
    // the game's: a speed times a time, from the least to the most it may be.
    struct Case {
        const char* scene;
        const char* path;
        float dx;
        float dyLeast;
        float dyMost;
    };
    const Case cases[] = {
        {"H1", "_root.Doors", 0.0f, -65.0f * 3.0f, -65.0f * 3.0f},
        {"H1", "_root.Fragment1", 0.0f, 200.0f * 0.6f, 230.0f * 0.6f},
        {"H1", "_root.Fragment2", 0.0f, 200.0f * 0.6f, 230.0f * 0.6f},
        {"H1", "_root.Fragment3", 0.0f, 200.0f * 0.6f, 230.0f * 0.6f},
        {"H1", "_root.Fragment4", 0.0f, 200.0f * 0.6f, 230.0f * 0.6f},
        {"D1", "_root.Gate", 0.0f, -155.0f, -155.0f},
        {"D2", "_root.Doors", 0.0f, 110.0f * 3.0f, 110.0f * 3.0f},
        // E's gate doors from the moment they have left their arch up to their end.
        {"E1", "_root.Gate1", 0.0f, -60.0f, -40.0f * 3.0f},
        {"E1", "_root.Gate2", 0.0f, -60.0f, -40.0f * 3.0f},
        {"E1", "_root.Gate3", 0.0f, -60.0f, -40.0f * 3.0f},
        {"J1", "_root.Gate1", 0.0f, -100.0f, -100.0f},
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SceneDef* holder = nullptr;
        const ClipDef* moving = nullptr;
        for (const LocationDescription& location : locations)
            for (const SceneDef& scene : location.scenes)
                if (scene.id == c.scene)
                    for (const ClipDef& clip : scene.clips)
                        if (clip.path == c.path) {
                            holder = &scene;
                            moving = &clip;
                        }
        ASSERT_TRUE(moving) << "no such clip in " << c.scene;
        XmlNode file;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(holder->file.c_str(), file, clips));
        std::map<std::string, int> order;
        for (const XmlNode& child : file.children[0].Children("root")[0]->children)
            if (const std::string* name = child.Attribute("name"))
                order.emplace("_root." + *name, static_cast<int>(order.size()));
        const auto rectOf = [&](const ClipDef& clip, float dx, float dy0, float dy1) {
            const auto [x, y] = ScreenPlace(clips, clip.path);
            const float w = static_cast<float>(clip.size.width) / 2.0f;
            const float h = static_cast<float>(clip.size.height) / 2.0f;
            return std::array<float, 4>{x + dx - w, y + std::min(dy0, dy1) - h, x + dx + w, y + std::max(dy0, dy1) + h};
        };
        ASSERT_TRUE(order.count(c.path));
        const std::array<float, 4> end = rectOf(*moving, c.dx, c.dyLeast, c.dyMost);
        bool covered = false;
        for (const ClipDef& clip : holder->clips) {
            const bool picture = clip.kind == ClipDef::Kind::Image && !clip.hidden && !clip.moved;
            if (!picture || !order.count(clip.path) || order[clip.path] <= order[c.path])
                continue;
            const std::array<float, 4> over = rectOf(clip, 0.0f, 0.0f, 0.0f);
            covered = covered || (over[0] <= end[0] && over[1] <= end[1] && over[2] >= end[2] && over[3] >= end[3]);
        }
        EXPECT_TRUE(covered) << "it ends at (" << end[0] << ", " << end[1] << ") - (" << end[2] << ", " << end[3]
                             << ") with no picture over it";
    }
}

TEST_F(DemoData, APieceSetBackShowsOnItsStatueAsThePieceItself)
{
    // The clip a placed piece fades in stands on the statue that takes the piece and shows that
    // piece, not a mark of some other shape.
    const std::pair<int, const char*> pieces[] = {
        {1, "J1Statute1"}, {2, "J1Statute3"}, {3, "J1Statute2"}, {4, "J1Statute3"}, {5, "J1Statute4"},
        {6, "J1Statute5"}, {7, "J1Statute6"}, {8, "J1Statute2"}, {9, "J1Statute7"}, {10, "J1Statute1"},
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    const SceneDef* hall = nullptr;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes)
            if (scene.id == "J1")
                hall = &scene;
    ASSERT_TRUE(hall);
    const auto emojis = [](const std::string& picture) {
        PictureSteps steps;
        std::string error;
        std::set<std::string> out;
        EXPECT_TRUE(ResolvePicture(picture, sList.pictures, steps, error)) << error;
        for (const PictureStep& step : steps)
            if (step.kind == "emoji" && !step.args.empty())
                out.insert(step.args[0]);
        return out;
    };
    for (const auto& [number, statue] : pieces) {
        const std::string name = "Piece" + std::to_string(number);
        const std::string end = "_root.PieceEnd" + std::to_string(number);
        SCOPED_TRACE(name);
        const auto item = std::find_if(hall->items.begin(), hall->items.end(),
                                       [&](const ItemDef& i) { return i.name == name; });
        const auto clip = std::find_if(hall->clips.begin(), hall->clips.end(),
                                       [&](const ClipDef& c) { return c.path == end; });
        ASSERT_NE(item, hall->items.end());
        ASSERT_NE(clip, hall->clips.end());
        EXPECT_EQ(clip->over, statue);
        const std::set<std::string> shown = emojis(clip->picture);
        const std::set<std::string> piece = emojis(item->picture);
        EXPECT_FALSE(shown.empty()) << clip->picture;
        EXPECT_TRUE(std::includes(piece.begin(), piece.end(), shown.begin(), shown.end()))
            << clip->picture << " is not " << item->picture;
    }
}

TEST_F(DemoData, MasksWithEmptySocketsShowNoGlowInThemFromTheStart)
{
    // A mask whose text speaks of empty eye sockets shows them empty: no glow over it is lit
    // before a stone goes in. A mask said to smoulder shows a glow from the start.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::map<std::string, std::string> texts;
    const SceneDef* masks = nullptr;
    for (const LocationDescription& location : locations) {
        for (const TextDef& text : location.texts)
            texts[text.id] = text.text;
        for (const SceneDef& scene : location.scenes)
            if (scene.id == "D2")
                masks = &scene;
    }
    ASSERT_TRUE(masks);
    int empty = 0;
    int smouldering = 0;
    for (const ObjectDef& object : masks->objects) {
        if (object.name.rfind("Face", 0) != 0)
            continue;
        SCOPED_TRACE(object.name);
        const std::string& hint = texts[object.hint];
        const bool sockets = hint.find("empty eye socket") != std::string::npos;
        const bool smoulders = hint.find("smoulder") != std::string::npos;
        ASSERT_NE(sockets, smoulders) << hint;
        int lit = 0;
        for (const ClipDef& clip : masks->clips)
            lit += clip.over == object.name && clip.kind == ClipDef::Kind::Fader && !clip.hidden ? 1 : 0;
        if (sockets) {
            ++empty;
            EXPECT_EQ(lit, 0) << hint;
        } else {
            ++smouldering;
            EXPECT_GT(lit, 0) << hint;
        }
    }
    EXPECT_GT(empty, 0);
    EXPECT_GT(smouldering, 0);
}

TEST_F(DemoData, EveryPairSetFillsEverySlotWithOnePairAStage)
{
    // The board asks to fill all its slots, one per stage: a set with fewer stages ended with
    // slots left empty.
    XmlNode board;
    ASSERT_TRUE(ReadXml("properties/SceneTwoMatchingMinigame.xml", board));
    int slots = 0;
    const std::function<void(const XmlNode&)> countSlots = [&](const XmlNode& node) {
        for (const XmlNode& child : node.children) {
            const std::string* name = child.Attribute("name");
            if (child.name == "clip" && name && name->rfind("Slot", 0) == 0 && IsDigits(name->substr(4)))
                ++slots;
            countSlots(child);
        }
    };
    countSlots(board);
    ASSERT_GT(slots, 0);
    for (const char* set : {"First", "Second", "Third", "Fourth"}) {
        const std::string path = std::string("properties/MinigameInstances/TwoMatchingLevels/") + set + ".xml";
        XmlNode top;
        ASSERT_TRUE(ReadXml(path, top)) << path;
        std::vector<const XmlNode*> stages;
        const std::function<void(const XmlNode&)> findStages = [&](const XmlNode& node) {
            for (const XmlNode& child : node.children) {
                const std::string* name = child.Attribute("name");
                if (child.name == "clip" && name && name->rfind("Stage", 0) == 0)
                    stages.push_back(&child);
                else
                    findStages(child);
            }
        };
        findStages(top);
        EXPECT_EQ(static_cast<int>(stages.size()), slots) << set;
        for (const XmlNode* stage : stages) {
            std::map<std::string, int> symbols;
            for (const XmlNode* tile : stage->Children("ImageEx"))
                if (const std::string* image = tile->Attribute("Path"))
                    ++symbols[*image];
            const auto pairs = std::count_if(symbols.begin(), symbols.end(), [](const auto& s) { return s.second == 2; });
            const auto others = std::count_if(symbols.begin(), symbols.end(), [](const auto& s) { return s.second != 1; });
            EXPECT_TRUE(pairs == 1 && others == 1) << set << " " << *stage->Attribute("name") << ": one pair";
        }
    }
}

TEST_F(DemoData, EveryClipTheGameDrawsIntoHasAPlace)
{
    // An empty clip the game hangs a particle, an item or a picture on draws at its own place; with
    // none (not laid out, not over a thing, not at a point, not inside a placed clip or object) that
    // is the screen's top-left corner. Only a clip the game moves itself may go without one.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> unplaced;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes) {
            std::set<std::string> placed;  // paths with a place of their own
            std::set<std::string> paths;   // everything the scene defines under _root
            for (const ObjectDef& object : scene.objects) {
                placed.insert(object.Path());
                paths.insert(object.Path());
            }
            for (const ItemDef& item : scene.items)
                if (item.lies) {
                    placed.insert(item.Path());
                    paths.insert(item.Path());
                }
            for (const PassageDef& passage : scene.passages)
                paths.insert("_root." + passage.name);
            for (const PointerDef& pointer : scene.pointers) {
                placed.insert("_root." + pointer.name);
                paths.insert("_root." + pointer.name);
            }
            for (const ClipDef& clip : scene.clips) {
                paths.insert(clip.path);
                if (clip.kind != ClipDef::Kind::Empty || clip.atPoint || !clip.over.empty() || clip.moved)
                    placed.insert(clip.path);
            }
            const auto inside = [](const std::string& path, const std::string& holder) {
                return path.size() > holder.size() && path.compare(0, holder.size(), holder) == 0 &&
                       path[holder.size()] == '.';
            };
            for (const ClipDef& clip : scene.clips) {
                if (clip.kind != ClipDef::Kind::Empty || placed.count(clip.path))
                    continue;
                // A holder of other things stays at the origin: they carry their own places.
                if (std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return inside(p, clip.path); }))
                    continue;
                if (std::any_of(placed.begin(), placed.end(), [&](const std::string& p) { return inside(clip.path, p); }))
                    continue;
                unplaced.push_back(location.source + " line " + std::to_string(clip.line) + ": " + clip.path);
            }
        }
    EXPECT_TRUE(unplaced.empty()) << "clips with no place, drawn at the screen's corner:" << FaultLines(unplaced);
}

TEST_F(DemoData, TheHudsTorchIsUnlitAndItsFlameStandsOnItsHead)
{
    // The torch picture paints no flame: the lit torch is its picture with location A's flame clip
    // over its head, one flame.
    const auto item = std::find_if(sList.images.begin(), sList.images.end(),
                                   [](const ImageItem& i) { return i.label == "IMAGE_GUI_TORCH"; });
    ASSERT_NE(item, sList.images.end());
    const auto image = ImageLib::LoadImage(item->path);
    ASSERT_TRUE(image);
    int headRow = -1;
    int fiery = 0;
    for (int y = 0; y < image->mHeight; ++y)
        for (int x = 0; x < image->mWidth; ++x) {
            const std::uint32_t p = image->mBits[std::size_t(y) * image->mWidth + x];
            const int a = int(p >> 24), r = int(p >> 16 & 0xFF), b = int(p & 0xFF);
            if (a < 128)
                continue;
            if (headRow < 0)
                headRow = y;
            if (r >= 200 && r >= b + 80)
                ++fiery;
        }
    EXPECT_EQ(fiery, 0) << "pixels of a painted flame";
    ASSERT_GE(headRow, 0);

    XmlNode hud;
    std::map<std::string, const XmlNode*> hudClips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/Menu.xml", hud, hudClips));
    XmlNode location;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneA.xml", location, clips));
    ASSERT_TRUE(hudClips.count("_root.Torch") && clips.count("_root.TorchClip.TorchParticle"));
    const auto coord = [](const XmlNode& node, const char* axis) {
        const std::string* value = node.Attribute(axis);
        return value ? std::stof(*value) : -1.0f;
    };
    const XmlNode& torch = *hudClips["_root.Torch"];
    const XmlNode& flame = *clips["_root.TorchClip.TorchParticle"];
    constexpr float kFlameSize = 28.0f;  // its line in A's description
    const float head = coord(torch, "transy") - item->height / 2.0f + static_cast<float>(headRow);
    const float flameTop = coord(flame, "transy") - kFlameSize / 2.0f;
    const float flameFoot = flameTop + kFlameSize;
    EXPECT_EQ(coord(flame, "transx"), coord(torch, "transx"));
    EXPECT_GT(flameFoot, head) << "the flame rises from the head, not above it";
    EXPECT_LE(flameFoot, head + kFlameSize / 2.0f) << "more than half the flame behind the torch";
    EXPECT_LT(flameTop, head);
}

// Where the scene file puts each clip, on the screen: its place and those of the clips holding it.
std::map<std::string, std::pair<float, float>> ScreenPlaces(const std::map<std::string, const XmlNode*>& clips)
{
    std::map<std::string, std::pair<float, float>> places;
    for (const auto& [path, node] : clips) {
        float x = 0.0f;
        float y = 0.0f;
        for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', dot + 1)) {
            const auto holder = clips.find(path.substr(0, path.find('.', dot + 1)));
            if (holder == clips.end())
                continue;
            if (const std::string* tx = holder->second->Attribute("transx"))
                x += std::stof(*tx);
            if (const std::string* ty = holder->second->Attribute("transy"))
                y += std::stof(*ty);
        }
        places[path] = {x, y};
    }
    return places;
}

TEST_F(DemoData, EveryDropPlaceLiesOnItsHolder)
{
    // What is put or dropped somewhere shows on the picture of what holds it: a thing the data lays
    // on a holder (an eye on its gate, a socket on its wall, a stone on its pedestal), an item or
    // an empty place the game shows on a thing, and what a slot of no holder takes (its own
    // picture holds it, where its shift puts the item) each lie on an opaque pixel of the
    // holder's picture; the memory board's holes lie on its picture, where it draws them.
    const auto picture = [&](const std::string& label) -> std::shared_ptr<ImageLib::Image> {
        const auto item = std::find_if(sList.images.begin(), sList.images.end(),
                                       [&](const ImageItem& i) { return i.label == label; });
        if (item == sList.images.end())
            return nullptr;
        return std::shared_ptr<ImageLib::Image>(ImageLib::LoadImage(item->path));
    };
    // The pixel at (x, y) of an image centred on (cx, cy); 0 outside it.
    const auto pixelAt = [](const ImageLib::Image& image, float cx, float cy, float x, float y) -> std::uint32_t {
        const int u = static_cast<int>(std::floor(x - (cx - image.mWidth / 2.0f)));
        const int v = static_cast<int>(std::floor(y - (cy - image.mHeight / 2.0f)));
        if (u < 0 || v < 0 || u >= image.mWidth || v >= image.mHeight)
            return 0;
        return image.mBits[std::size_t(v) * image.mWidth + std::size_t(u)];
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> faults;
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes) {
            if (scene.hiddenObjects)
                continue;
            XmlNode file;
            std::map<std::string, const XmlNode*> clips;
            ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene.file.c_str(), file, clips));
            const auto places = ScreenPlaces(clips);
            // The place at path, moved by (dx, dy), lies on the picture of holder (an object's
            // name or a clip's path); with a reach, a point down to reach pixels below it does (a
            // thing lifted to stand on its holder's top reaches it with its lower half).
            const auto liesOn = [&](const std::string& what, const std::string& path, const std::string& holder,
                                    float dx, float dy, float reach = 0.0f) {
                std::string holderPath = holder;
                std::string holderImage;
                for (const ObjectDef& object : scene.objects)
                    if (object.name == holder) {
                        holderPath = object.Path();
                        holderImage = ObjectImageId(scene, object);
                    }
                for (const ClipDef& clip : scene.clips)
                    if (clip.path == holder)
                        holderImage = clip.argument.empty() ? ClipImageId(scene, clip) : clip.argument;
                const auto image = picture(holderImage);
                if (!image || !places.count(holderPath) || !places.count(path)) {
                    faults.push_back(what + " lies on " + holder + ", which shows no picture");
                    return;
                }
                const auto [hx, hy] = places.at(holderPath);
                const auto [x, y] = places.at(path);
                bool on = false;
                for (float down = 0.0f; down <= reach && !on; down += 1.0f)
                    on = (pixelAt(*image, hx, hy, x + dx, y + dy + down) >> 24) >= 128;
                if (!on)
                    faults.push_back(what + " lies beside " + holder + "'s picture");
                ++checked;
            };
            const auto line = [&](int number, const std::string& name) {
                return location.source + " line " + std::to_string(number) + ": " + name;
            };
            for (const ObjectDef& object : scene.objects) {
                if (!object.on.empty())
                    liesOn(line(object.line, object.name), object.Path(), object.on, 0.0f, 0.0f);
                else if (object.slot)
                    liesOn(line(object.line, object.name) + "'s item", object.Path(), object.name, object.shiftX,
                           object.shiftY, object.shiftY < 0.0f ? object.size.height / 2.0f : 0.0f);
            }
            for (const ItemDef& item : scene.items)
                if (!item.over.empty())
                    liesOn(line(item.line, item.name), item.Path(), item.over, 0.0f, 0.0f);
            for (const ClipDef& clip : scene.clips)
                if (clip.kind == ClipDef::Kind::Empty && !clip.over.empty())
                    liesOn(line(clip.line, clip.path), clip.path, clip.over, 0.0f, 0.0f);
        }

    // The memory board: its holes, where the gems are put back, are drawn on its picture (a hole
    // darker than the stone round it), and each hole object lies on its hole as the board rests
    // on the floor after its fall, where the holes glimmer and the gems drop.
    const auto board = picture("IMAGE_BOARD_ITEM");
    ASSERT_TRUE(board);
    const float cx = board->mWidth / 2.0f;
    const float cy = board->mHeight / 2.0f;
    const auto brightness = [](std::uint32_t p) { return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF); };
    const std::uint32_t stone = pixelAt(*board, cx, cy, cx, cy);
    for (std::size_t j = 0; j < MemoBoardGame::kHoles.size(); ++j) {
        const float x = cx + static_cast<float>(MemoBoardGame::kHoles[j].mX);
        const float y = cy + static_cast<float>(MemoBoardGame::kHoles[j].mY);
        const std::uint32_t hole = pixelAt(*board, cx, cy, x, y);
        if ((hole >> 24) < 128 || brightness(hole) * 2 > brightness(stone))
            faults.push_back("the memory board draws no hole " + std::to_string(j) + " where its gem drops");
        ++checked;
    }
    XmlNode memo;
    std::map<std::string, const XmlNode*> memoClips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneMemo.xml", memo, memoClips));
    const auto memoPlaces = ScreenPlaces(memoClips);
    const float restY = MemoBoardGame::kFloorY - board->mHeight / 2.0f;
    // The board lands where it stood while the gems were shown: a board that rested lower after
    // its fall moved every hole away from where the player saw the gems. It stands clear of the
    // floor at first, or it would come to rest before it rose.
    if (restY <= MemoBoardGame::kBoardY || restY - MemoBoardGame::kBoardY > 4.0f)
        faults.push_back("the memory board rests " + std::to_string(restY - MemoBoardGame::kBoardY) +
                         " px below where it showed its gems");
    for (std::size_t j = 0; j < MemoBoardGame::kHoles.size(); ++j) {
        const std::string path = "_root.Hole" + std::to_string(j);
        ASSERT_TRUE(memoPlaces.count(path)) << path;
        const auto [x, y] = memoPlaces.at(path);
        if (std::abs(x - (MemoBoardGame::kBoardX + MemoBoardGame::kHoles[j].mX)) > 1.0f ||
            std::abs(y - (restY + MemoBoardGame::kHoles[j].mY)) > 1.0f)
            faults.push_back(path + " lies off its hole of the board at rest");
    }
    // A gem that lands on the floor beside the board at rest lies below every hole: it neither
    // hides a hole nor counts as put back on one.
    const auto gem = picture("IMAGE_ITEM1");
    ASSERT_TRUE(gem);
    for (std::size_t j = 0; j < MemoBoardGame::kHoles.size(); ++j)
        if (restY + static_cast<float>(MemoBoardGame::kHoles[j].mY) >= MemoBoardGame::kFloorY - gem->mHeight)
            faults.push_back("a gem on the floor covers hole " + std::to_string(j) + " of the board at rest");
    EXPECT_TRUE(faults.empty()) << "drop places off their holders:" << FaultLines(faults);
    EXPECT_GT(checked, 20);
}

TEST_F(Texts, TheHubsAmbientEffectsStayOffTheMessageBand)
{
    // A message stands in a band 800 pixels wide at the screen's top, 50 down, as tall as its
    // wrapped text and a line more. The hub of I starts its glints, blinks, smoke and flies at
    // its own places over and over, all the time a player reads there; the glints on the
    // ceiling sparkled over the band and its words. Each effect's spread from its place stays
    // off the band of the location's tallest text.
    const Font& font = FontOf("FONT_HINT_FONT");
    ASSERT_GT(font.GetLineSpacing(), 0.0f);
    // The places the hub fires its ambient effects at, and the effect of each.
    const std::map<std::string, std::string> hubEffects = {
        {"_root.Particle1", "PAR_MI_GREEN_CRYS_1"}, {"_root.Particle2", "PAR_MI_GREEN_CRYS_2"},
        {"_root.Particle3", "PAR_MI_GREEN_CRYS_3"}, {"_root.Particle4", "PAR_MI_GREEN_CRYS_5"},
        {"_root.Particle5", "PAR_MI_GREEN_CRYS_2"}, {"_root.Particle6", "PAR_MI_GREEN_CRYS_4"},
        {"_root.Particle7", "PAR_MI_GREEN_CRYS_5"}, {"_root.Particle8", "PAR_MI_EYE_BLINK"},
        {"_root.Particle9", "PAR_MI_EYE_SMALL_BLINK"}, {"_root.Particle10", "PAR_MI_SMOKE_1"},
        {"_root.Particle11", "PAR_MI_SMOKE_2"},        {"_root.Particle12", "PAR_MI_SMOKE_2"},
        {"_root.Particle13", "PAR_MI_SMOKE_3"},        {"_root.Particle14", "PAR_MI_SMOKE_3"},
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    const auto hub = std::find_if(locations.begin(), locations.end(),
                                  [](const LocationDescription& location) { return location.source == "locations/I.txt"; });
    ASSERT_NE(hub, locations.end());
    float tallest = 0.0f;
    for (const TextDef& text : hub->texts)
        for (const std::wstring& shown : TextsOf(text.id))
            tallest = std::max(tallest, GetWordWrappedHeight(&font, shown, 600.0f));
    const Area band{112.0f, 50.0f, 912.0f, 50.0f + tallest + font.GetLineSpacing()};
    const auto scene = std::find_if(hub->scenes.begin(), hub->scenes.end(),
                                    [](const SceneDef& each) { return each.id == "I1"; });
    ASSERT_NE(scene, hub->scenes.end());
    XmlNode file;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene->file.c_str(), file, clips));
    const auto places = ScreenPlaces(clips);
    for (const auto& [path, effect] : hubEffects) {
        SCOPED_TRACE(path + " " + effect);
        ASSERT_TRUE(places.count(path)) << "no such place";
        const std::optional<Spread> spread = SpreadOf(effect);
        ASSERT_TRUE(spread) << "no such effect";
        const auto [x, y] = places.at(path);
        const Area sparks{x - spread->left, y - spread->up, x + spread->right, y + spread->down};
        EXPECT_FALSE(sparks.Overlaps(band)) << "the sparks " << sparks.Describe() << " over the message band "
                                            << band.Describe();
    }
}

TEST_F(DemoData, EyesOpeningInTheDarkStandOnBareWall)
{
    // The halls of D open a pair of glowing eyes now and then at one of their places "Eyes1" to
    // "Eyes3"; eyes put on the tile box behind the door looked like a mark left on it. The eyes'
    // glow keeps off every thing of the hall a player clicks.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    int checked = 0;
    for (const LocationDescription& location : locations) {
        if (location.source != "locations/D.txt")
            continue;
        std::pair<float, float> glow{0.0f, 0.0f};
        for (const ImageDef& def : location.images)
            if (def.id == "IMAGE_MACRO_D_EYES" || def.id == "IMAGE_MACRO_D_EYES_2")
                glow = {std::max(glow.first, float(def.width)), std::max(glow.second, float(def.height))};
        ASSERT_GT(glow.first, 0.0f) << "the eyes' pictures";
        for (const SceneDef& scene : location.scenes) {
            XmlNode file;
            std::map<std::string, const XmlNode*> clips;
            ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene.file.c_str(), file, clips));
            const auto places = ScreenPlaces(clips);
            // The size of each description of the scene.
            std::map<std::string, std::pair<float, float>> sizes;
            for (const XmlNode* variables : file.children[0].Children("variables"))
                for (const XmlNode* entry : variables->Children("struct"))
                    if (const std::string* name = entry->Attribute("name"))
                        sizes[*name] = {Number(*entry, {"Width"}, 0.0f), Number(*entry, {"Height"}, 0.0f)};
            for (int n = 1; n <= 3; ++n) {
                // The places the game fills with the eyes' pictures are empty clips of their own.
                const std::string path = "_root.Eyes" + std::to_string(n);
                const bool place = std::any_of(scene.clips.begin(), scene.clips.end(), [&](const ClipDef& clip) {
                    return clip.path == path && clip.kind == ClipDef::Kind::Empty;
                });
                if (!place || !places.count(path))
                    continue;
                const auto [x, y] = places.at(path);
                const Area eyes{x - glow.first / 2.0f, y - glow.second / 2.0f, x + glow.first / 2.0f,
                                y + glow.second / 2.0f};
                for (const ObjectDef& object : scene.objects) {
                    const std::string element = object.element.empty() ? object.name + "Def" : object.element;
                    if (!places.count(object.Path()) || !sizes.count(element))
                        continue;
                    const auto [ox, oy] = places.at(object.Path());
                    const auto [w, h] = sizes.at(element);
                    const Area thing{ox - w / 2.0f, oy - h / 2.0f, ox + w / 2.0f, oy + h / 2.0f};
                    EXPECT_FALSE(eyes.Overlaps(thing)) << scene.id << " " << path << " " << eyes.Describe() << " on "
                                                       << object.name << " " << thing.Describe();
                }
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 6);
}

TEST_F(DemoData, AThingSetAtAPointLiesClearOfTheItemsLyingAbout)
{
    // Things set at a point of the screen stand outside the layout, which does not know of them:
    // a gold piece laid out on the small chest of F was drawn over it. An item lying about keeps
    // off every object set at a point in its scene.
    const auto imageSize = [&](const std::string& label) {
        for (const ImageItem& item : sList.images)
            if (item.label == label)
                return std::make_pair(static_cast<float>(item.width), static_cast<float>(item.height));
        return std::make_pair(0.0f, 0.0f);
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes) {
            if (scene.hiddenObjects)
                continue;
            XmlNode file;
            std::map<std::string, const XmlNode*> clips;
            ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene.file.c_str(), file, clips));
            const auto places = ScreenPlaces(clips);
            for (const ObjectDef& object : scene.objects) {
                if (!object.atPoint || !object.on.empty() || object.slot)
                    continue;
                const SizeDef size = object.size.width ? object.size : kObjectSize;
                const Area thing{object.x - size.width / 2.0f, object.y - size.height / 2.0f,
                                 object.x + size.width / 2.0f, object.y + size.height / 2.0f};
                for (const ItemDef& item : scene.items) {
                    if (!item.lies || !places.count(item.Path()))
                        continue;
                    const auto [x, y] = places.at(item.Path());
                    const auto [w, h] = imageSize(ItemImageId(location, item.name));
                    const Area lying{x - w / 2.0f, y - h / 2.0f, x + w / 2.0f, y + h / 2.0f};
                    EXPECT_FALSE(lying.Overlaps(thing)) << location.source << " " << scene.id << ": " << item.name << " "
                                                        << lying.Describe() << " on " << object.name << " "
                                                        << thing.Describe();
                    ++checked;
                }
            }
        }
    EXPECT_GT(checked, 0);
}

TEST_F(DemoData, WhatTheGameShowsOnAThingIsDrawnOverItsPictures)
{
    // A scene draws a clip's content before its children and later clips over earlier ones. A
    // slot draws what it holds as its clip's content, so its clip holds no picture of its own,
    // and its picture comes before it; a minigame's entry comes after every shown picture of the
    // object that opens it.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> faults;
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes) {
            if (scene.hiddenObjects)
                continue;
            XmlNode file;
            std::map<std::string, const XmlNode*> clips;
            ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene.file.c_str(), file, clips));
            // The draw order of the root's clips; a deeper clip draws with its top clip.
            std::map<std::string, int> order;
            const auto roots = file.children[0].Children("root");
            for (const XmlNode& child : roots[0]->children)
                if (const std::string* name = child.Attribute("name"))
                    order.emplace("_root." + *name, static_cast<int>(order.size()));
            const auto drawn = [&](const std::string& path) {
                const std::size_t dot = path.find('.', 6);
                const auto at = order.find(path.substr(0, dot));
                return at == order.end() ? -1 : at->second;
            };
            const auto line = [&](int number, const std::string& name) {
                return location.source + " line " + std::to_string(number) + ": " + name;
            };
            for (const ObjectDef& object : scene.objects) {
                if (!object.slot)
                    continue;
                const auto clip = clips.find(object.Path());
                if (clip == clips.end() || !clip->second->children.empty())
                    faults.push_back(line(object.line, object.name) + "'s clip holds a picture over its item");
                else if (drawn(object.Path() + "Picture") < 0 || drawn(object.Path() + "Picture") > drawn(object.Path()))
                    faults.push_back(line(object.line, object.name) + "'s picture comes after its item");
                ++checked;
            }
            for (const PointerDef& pointer : scene.pointers) {
                const std::string entry = "_root." + pointer.name;
                for (const ClipDef& clip : scene.clips) {
                    const bool picture = clip.kind == ClipDef::Kind::Image || clip.kind == ClipDef::Kind::Fader;
                    if (!picture || clip.hidden || pointer.object.empty() || clip.over != pointer.object)
                        continue;
                    if (drawn(clip.path) > drawn(entry))
                        faults.push_back(line(pointer.line, pointer.name) + " lies under " + clip.path);
                    ++checked;
                }
            }
        }
    EXPECT_TRUE(faults.empty()) << "things shown under the pictures that hold them:" << FaultLines(faults);
    EXPECT_GT(checked, 10);
}

TEST_F(DemoData, AMinigameEntryStandsOnItsObjectAndLeavesItsMiddleToIt)
{
    // A switched-on entry's own object takes every click of its area (64 x 104, across 104 x 64):
    // over its object's middle it took the clicks that use items on the object and the clicks
    // aimed at it. Its picture (64 x 64) still stands on the object.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> faults;
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes) {
            if (scene.pointers.empty())
                continue;
            XmlNode file;
            std::map<std::string, const XmlNode*> clips;
            ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene.file.c_str(), file, clips));
            for (const PointerDef& pointer : scene.pointers) {
                const auto object = std::find_if(scene.objects.begin(), scene.objects.end(),
                                                 [&](const ObjectDef& o) { return o.name == pointer.object; });
                if (object == scene.objects.end())
                    continue;
                const std::string what =
                    location.source + " line " + std::to_string(pointer.line) + ": " + pointer.name + " on " + object->name;
                const std::string entryPath = "_root." + pointer.name;
                if (!clips.count(entryPath) || !clips.count(object->Path())) {
                    faults.push_back(what + " is not in " + scene.file);
                    continue;
                }
                const auto [x, y] = ScreenPlace(clips, entryPath);
                const auto [middleX, middleY] = ScreenPlace(clips, object->Path());
                const bool across = pointer.direction == 1 || pointer.direction == 3;
                const float halfWidth = across ? 52.0f : 32.0f;
                const float halfHeight = across ? 32.0f : 52.0f;
                const Area area{x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
                const Area middle{middleX, middleY, middleX, middleY};
                if (area.Overlaps(Area{middleX - 0.5f, middleY - 0.5f, middleX + 0.5f, middleY + 0.5f}))
                    faults.push_back(what + ": the entry's area " + area.Describe() + " covers the object's middle " +
                                     middle.Describe());
                if (object->size.width) {
                    const float w = static_cast<float>(object->size.width) / 2.0f;
                    const float h = static_cast<float>(object->size.height) / 2.0f;
                    const Area body{middleX - w, middleY - h, middleX + w, middleY + h};
                    const Area picture{x - 32.0f, y - 32.0f, x + 32.0f, y + 32.0f};
                    if (!body.Overlaps(picture))
                        faults.push_back(what + ": the entry " + picture.Describe() + " stands off the object " +
                                         body.Describe());
                }
                ++checked;
            }
        }
    EXPECT_TRUE(faults.empty()) << "minigame entries:" << FaultLines(faults);
    EXPECT_GT(checked, 20);
}

TEST_F(DemoData, APictureThatFadesOutRevealsAnotherState)
{
    // A picture shown over a thing that fades out for good (a chest's lid, a padlock) uncovers
    // the thing's own picture: the same picture there would leave the thing looking unchanged.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> faults;
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes)
            for (const ClipDef& clip : scene.clips) {
                if (!clip.fadesOut || clip.over.empty())
                    continue;
                for (const ObjectDef& object : scene.objects)
                    if (object.name == clip.over && !object.hidden) {
                        if (!clip.picture.empty() && clip.picture == object.picture)
                            faults.push_back(location.source + " line " + std::to_string(clip.line) + ": " +
                                             clip.path + " fades out to the same picture of " + object.name);
                        ++checked;
                    }
            }
    EXPECT_TRUE(faults.empty()) << "things that look the same after they changed:" << FaultLines(faults);
    EXPECT_GT(checked, 0);
}

TEST_F(DemoData, TheMainMenuSceneHoldsWhatTheMenuAndItsFramesUse)
{
    XmlNode scene;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneMainMenu.xml", scene, clips));

    for (const char* path :
         {"_root.Menu", "_root.Menu.button1", "_root.Menu.button2", "_root.Menu.button3", "_root.Menu.NewGameImg",
          "_root.Menu.menu_glow", "_root.Menu.button1_glow", "_root.Menu.button2_glow", "_root.Menu.button3_glow",
          "_root.Menu.button4_glow", "_root.Menu.button5_glow", "_root.Menu.part_above", "_root.Bar",
          "_root.Bar.button4", "_root.Bar.button5", "_root.Frame1", "_root.Frame2", "_root.Frame3", "_root.YESNO",
          "_root.YESNO.YES_CLIP.YesBtn", "_root.YESNO.NO_CLIP.NoBtn", "_root.CreateProfileFrame",
          "_root.CreateProfileFrame.EditWidget", "_root.CreateProfileFrame.OKButtH",
          "_root.CreateProfileFrame.FailButtH", "_root.PlayerNameFrame", "_root.PlayerNameFrame.Button"})
        EXPECT_TRUE(clips.count(path)) << path;
    // Shown only when the menu asks: the question, the frames, the glows and the new-game sign.
    for (const char* path : {"_root.YESNO", "_root.CreateProfileFrame", "_root.PlayerNameFrame",
                             "_root.Menu.menu_glow", "_root.Menu.NewGameImg"})
        if (clips.count(path)) {
            const std::string* visible = clips[path]->Attribute("visible");
            EXPECT_TRUE(visible && *visible == "false") << path;
        }
    for (int i = 1; i <= 5; ++i) {
        const std::string glow = "_root.Menu.button" + std::to_string(i) + "_glow";
        if (clips.count(glow)) {
            EXPECT_EQ(clips[glow]->name, "InfFader") << glow;
        }
    }
    for (const char* name : {"_root.PlayerNameFrame.name", "_root.PlayerNameFrame.nameShadow"}) {
        ASSERT_TRUE(clips.count(name)) << name;
        EXPECT_EQ(clips[name]->name, "text") << name;
    }
    ASSERT_TRUE(clips.count("_root.Menu.part_above"));
    EXPECT_EQ(clips["_root.Menu.part_above"]->name, "particle");

    // Every picture, particle effect and text it names is in the data.
    std::map<std::string, std::wstring> strings;
    for (const char* table : {"properties/localized/Common.xml", "properties/localized/MainMenu.xml",
                              "properties/localized/CritMoments.xml"})
        ASSERT_TRUE(ReadStringTable(table, strings)) << table;
    for (const auto& [path, node] : clips) {
        const std::string* resource = node->Attribute("Path");
        if (node->name == "particle") {
            EXPECT_TRUE(resource && FindRecord("Particle", *resource)) << path;
        } else if (resource) {
            EXPECT_TRUE(FindRecord("Image", *resource)) << path << ": " << *resource;
        }
        if (node->name == "text") {
            const std::string* text = node->Attribute("sText");
            ASSERT_TRUE(text) << path;
            const std::string id = text->rfind("L#", 0) == 0 ? text->substr(2) : *text;
            EXPECT_TRUE(id.empty() || strings.count(id)) << path << ": " << id;
            if (const std::string* font = node->Attribute("sFont")) {
                EXPECT_TRUE(FindRecord("Font", *font)) << path << ": " << *font;
            }
        }
    }

    // The menu's play list names music the data holds.
    XmlNode setList;
    ASSERT_TRUE(ReadXml("properties/SetList.xml", setList));
    std::map<std::string, const XmlNode*> lists;
    CollectClips(*setList.children[0].Children("root")[0], "_root", lists);
    ASSERT_TRUE(lists.count("_root.TMenuScreen"));
    const auto songs = lists["_root.TMenuScreen"]->Children("clip");
    ASSERT_FALSE(songs.empty());
    for (const XmlNode* song : songs)
        EXPECT_TRUE(FindRecord("Music", *song->Attribute("name"))) << *song->Attribute("name");
}

namespace {

// The lower-case words of a text, in order.
std::vector<std::string> LowerWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// What a picture draws: the names it was given by and its steps, earlier pictures written out.
struct Drawn {
    std::set<std::string> names;
    PictureSteps steps;
};

void AddDrawn(const PictureTable& table, const std::string& picture, Drawn& drawn)
{
    if (picture.empty())
        return;
    drawn.names.insert(picture);
    PictureSteps steps;
    std::string error;
    if (ResolvePicture(picture, table, steps, error))
        drawn.steps.insert(drawn.steps.end(), steps.begin(), steps.end());
}

bool DrawsKind(const Drawn& drawn, const std::string& kind)
{
    return std::any_of(drawn.steps.begin(), drawn.steps.end(), [&](const PictureStep& s) { return s.kind == kind; });
}

bool DrawsNamed(const Drawn& drawn, const std::string& part)
{
    return std::any_of(drawn.names.begin(), drawn.names.end(),
                       [&](const std::string& name) { return name.find(part) != std::string::npos; });
}

bool DrawsCodePoint(const Drawn& drawn, std::uint32_t point)
{
    return PictureCodePoints(drawn.steps).count(point) != 0;
}

// Everything a scene draws: its background, objects, clips and the items lying in it.
Drawn SceneDrawn(const PictureTable& table, const SceneDef& scene)
{
    Drawn drawn;
    AddDrawn(table, scene.picture, drawn);
    for (const ObjectDef& object : scene.objects)
        AddDrawn(table, object.picture, drawn);
    for (const ClipDef& clip : scene.clips)
        AddDrawn(table, clip.picture, drawn);
    for (const ItemDef& item : scene.items)
        AddDrawn(table, item.picture, drawn);
    return drawn;
}

// Words naming a place or a thing a player looks for once a text has named it, and what
// shows it in a picture.
const std::vector<std::pair<std::set<std::string>, std::function<bool(const Drawn&)>>>& ThingWords()
{
    static const std::vector<std::pair<std::set<std::string>, std::function<bool(const Drawn&)>>> table = {
        {{"river", "water", "lake", "stream"}, [](const Drawn& d) { return DrawsKind(d, "water"); }},
        {{"daylight", "valley", "sky"}, [](const Drawn& d) { return DrawsKind(d, "hills") || DrawsKind(d, "rays"); }},
        {{"cave", "caves", "cavern"}, [](const Drawn& d) { return DrawsKind(d, "stal"); }},
        {{"statue", "statues"}, [](const Drawn& d) { return DrawsNamed(d, "statue") || DrawsCodePoint(d, 0x1F5FF); }},
        {{"mask", "masks"}, [](const Drawn& d) { return DrawsNamed(d, "mask") || DrawsCodePoint(d, 0x1F47A); }},
        {{"lava"}, [](const Drawn& d) { return DrawsNamed(d, "lava"); }},
        {{"jungle"}, [](const Drawn& d) { return DrawsCodePoint(d, 0x1F334); }},
    };
    return table;
}

// The hue (degrees), saturation and value (0..1) of a colour "#RRGGBB[AA]".
std::tuple<float, float, float> Hsv(const std::string& colour)
{
    const auto rgb = std::strtoul(colour.substr(1, 6).c_str(), nullptr, 16);
    const float r = float((rgb >> 16) & 0xFF) / 255.0f;
    const float g = float((rgb >> 8) & 0xFF) / 255.0f;
    const float b = float(rgb & 0xFF) / 255.0f;
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    const float span = high - low;
    float hue = 0.0f;
    if (span > 0.0f) {
        if (high == r)
            hue = 60.0f * std::fmod((g - b) / span + 6.0f, 6.0f);
        else if (high == g)
            hue = 60.0f * ((b - r) / span + 2.0f);
        else
            hue = 60.0f * ((r - g) / span + 4.0f);
    }
    return {hue, high > 0.0f ? span / high : 0.0f, high};
}

// What the body of a picture is made of, as far as its first coloured step shows: "wood" (a
// grained slab, or brown), "gold", "grey" (stone, iron, silver), "sand" (a greyish brown: stone),
// "other", or "" when it cannot tell.
std::string PictureMaterial(const PictureSteps& steps)
{
    static const std::set<std::string> body = {"slab", "plate",  "disc", "box", "gem",
                                               "column", "arch", "line", "emoji"};
    for (const PictureStep& step : steps) {
        if (!body.count(step.kind))
            continue;
        std::string colour;
        for (const std::string& arg : step.args)
            if (!arg.empty() && arg[0] == '#')
                colour = arg;
        if (step.kind == "emoji" && colour.empty())
            return "";  // the emoji's own colours
        if (colour.empty())
            continue;
        if (step.kind == "slab" && std::find(step.args.begin(), step.args.end(), "grain") != step.args.end())
            return "wood";
        const auto [hue, saturation, value] = Hsv(colour);
        if (saturation < 0.3f)
            return "grey";
        if (saturation < 0.45f)
            return "sand";
        if (hue >= 38.0f && hue <= 62.0f && value >= 0.6f)
            return "gold";
        if (hue >= 10.0f && hue < 45.0f && value < 0.6f)
            return "wood";
        return "other";
    }
    return "";
}

} // namespace

TEST_F(DemoData, ACutscenesCaptionNamesWhatTheSceneItLeadsIntoDraws)
{
    // A caption (and its story note in the journal) that names where the way leads ("onto the
    // river valley", "into a cave") is read as the promise of the next screen: the scene shown
    // after the cutscene draws what it names.
    const std::map<std::string, std::pair<std::string, std::string>> leadsInto = {
        {"Cutscene1", {"A", "A"}},  {"Cutscene3", {"E", "E1"}}, {"Cutscene4", {"F", "F1"}},
        {"Cutscene5", {"H", "H1"}}, {"Cutscene6", {"I", "I1"}}, {"Cutscene7", {"J", "J1"}},
        {"Cutscene8", {"K", "K2"}}, {"Cutscene9", {"L", "L1"}},
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    const auto sceneOf = [&](const std::string& locationId, const std::string& sceneId) -> const SceneDef* {
        for (const LocationDescription& location : locations)
            for (const SceneDef& scene : location.scenes)
                if (location.id == locationId && scene.id == sceneId)
                    return &scene;
        return nullptr;
    };
    std::vector<std::string> faults;
    int named = 0;
    for (const LocationDescription& location : locations)
        for (const CutsceneDef& cutscene : location.cutscenes) {
            const auto next = leadsInto.find(cutscene.name);
            if (next == leadsInto.end())
                continue;
            const SceneDef* scene = sceneOf(next->second.first, next->second.second);
            ASSERT_TRUE(scene) << cutscene.name << " leads into " << next->second.second;
            const Drawn drawn = SceneDrawn(sList.pictures, *scene);
            // Its frames' texts and its story notes ("CUTSCENE4_TEXT1" for "Cutscene4").
            std::string notes = cutscene.name;
            std::transform(notes.begin(), notes.end(), notes.begin(), [](char c) { return char(std::toupper(c)); });
            notes += "_TEXT";
            for (const TextDef& text : location.texts) {
                const bool own = std::count(cutscene.texts.begin(), cutscene.texts.end(), text.id) != 0 ||
                                 text.id.rfind(notes, 0) == 0;
                if (!own)
                    continue;
                // Where each clause says the way leads: the words after its last "onto", "into",
                // "towards" or "to".
                std::string clause;
                for (std::size_t i = 0; i <= text.text.size(); ++i) {
                    const char c = i < text.text.size() ? text.text[i] : '.';
                    if (c != '.' && c != ';' && c != ':') {
                        clause += c;
                        continue;
                    }
                    const std::vector<std::string> words = LowerWords(clause);
                    clause.clear();
                    std::size_t from = words.size();
                    for (std::size_t w = 0; w < words.size(); ++w)
                        if (words[w] == "onto" || words[w] == "into" || words[w] == "towards" || words[w] == "toward" ||
                            words[w] == "to")
                            from = w + 1;
                    for (std::size_t w = from; w < words.size(); ++w)
                        for (const auto& [names, shows] : ThingWords())
                            if (names.count(words[w])) {
                                ++named;
                                if (!shows(drawn))
                                    faults.push_back(location.source + " line " + std::to_string(text.line) + ": " +
                                                     text.id + " leads into \"" + words[w] + "\", which " +
                                                     scene->id + " does not draw");
                            }
                }
            }
        }
    EXPECT_TRUE(faults.empty()) << FaultLines(faults);
    EXPECT_GT(named, 3);
}

TEST_F(DemoData, AThingsTextGivesTheMaterialItsPictureShows)
{
    // "An iron key" drawn in gold, "a stone cabinet" drawn in grained wood: a thing's own text
    // opens with what it is made of, and its picture shows that material.
    const std::map<std::string, std::set<std::string>> materials = {
        {"iron", {"grey"}},  {"silver", {"grey"}},  {"steel", {"grey"}},   {"stone", {"grey", "sand"}},
        {"gold", {"gold"}},  {"golden", {"gold"}},  {"wooden", {"wood"}}, {"wood", {"wood"}},
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> faults;
    int checked = 0;
    for (const LocationDescription& location : locations) {
        if (location.id == "Test")
            continue;
        std::map<std::string, const TextDef*> texts;
        for (const TextDef& text : location.texts)
            texts[text.id] = &text;
        const auto check = [&](const std::string& textId, const std::string& picture, const std::string& what) {
            const auto text = texts.find(textId);
            if (textId.empty() || text == texts.end())
                return;
            // The material opens the text: "Iron key", "An iron key, ...", "A stone cabinet ...".
            const std::vector<std::string> words = LowerWords(text->second->text);
            std::size_t first = !words.empty() && (words[0] == "a" || words[0] == "an" || words[0] == "the") ? 1 : 0;
            const auto material = first < words.size() ? materials.find(words[first]) : materials.end();
            if (material == materials.end())
                return;
            PictureSteps steps;
            std::string error;
            ASSERT_TRUE(ResolvePicture(picture, sList.pictures, steps, error)) << what << ": " << error;
            const std::string shown = PictureMaterial(steps);
            if (shown.empty())
                return;
            ++checked;
            if (!material->second.count(shown))
                faults.push_back(location.source + " line " + std::to_string(text->second->line) + ": " + what +
                                 " is called " + material->first + " and drawn as " + shown + " (" + picture + ")");
        };
        for (const SceneDef& scene : location.scenes) {
            // A hidden object's picture is not drawn: what shows it is another thing's.
            for (const ObjectDef& object : scene.objects) {
                if (object.hidden)
                    continue;
                check(object.hint, object.picture, object.name);
                check(object.tip, object.picture, object.name);
            }
            for (const ItemDef& item : scene.items) {
                // An item's picture is given on its first line.
                std::string picture = item.picture;
                for (const SceneDef& other : location.scenes)
                    for (const ItemDef& first : other.items)
                        if (picture.empty() && first.name == item.name)
                            picture = first.picture;
                check(item.hint, picture, item.name);
                check(item.tip, picture, item.name);
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << FaultLines(faults);
    EXPECT_GT(checked, 10);
}

TEST_F(DemoData, TheStatesAThingIsShownInLookApart)
{
    // "Balance2", "Balance3", "Balance4": numbered pictures over one thing at one place are the
    // states the game shows it in, one after the other (a balance hung, sunk under a rock, level
    // again). Two of them drawn alike leave a change the texts tell of unseen.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> faults;
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes) {
            std::map<std::string, const ClipDef*> seen;  // stem, thing, place, size, picture
            for (const ClipDef& clip : scene.clips) {
                if (clip.kind != ClipDef::Kind::Image || clip.over.empty() || clip.picture.empty() ||
                    clip.onPoint || clip.atPoint)
                    continue;
                const std::size_t digits = clip.path.find_last_not_of("0123456789");
                if (digits == std::string::npos || digits + 1 == clip.path.size())
                    continue;
                const std::string key = clip.path.substr(0, digits + 1) + "|" + clip.over + "|" +
                                        std::to_string(clip.shiftX) + "," + std::to_string(clip.shiftY) + "|" +
                                        std::to_string(clip.size.width) + "x" + std::to_string(clip.size.height) +
                                        "|" + clip.picture;
                ++checked;
                const auto [other, added] = seen.emplace(key, &clip);
                if (!added)
                    faults.push_back(location.source + " line " + std::to_string(clip.line) + ": " + clip.path +
                                     " is drawn as " + other->second->path + " is, over " + clip.over);
            }
        }
    EXPECT_TRUE(faults.empty()) << "states that look the same:" << FaultLines(faults);
    EXPECT_GT(checked, 5);
}

TEST_F(DemoData, AThingsTextNamesOnlyLimbsItsPictureHas)
{
    // "One of its hands has broken off" said of a statue drawn as a bare stone head: a thing's
    // text that speaks of its hands, arms or belly is drawn with a body, not as a head alone.
    const std::set<std::string> limbs = {"hand", "hands", "arm", "arms", "belly", "legs", "feet"};
    const std::set<std::string> heads = {"1F5FF", "1F464"};  // a stone head, a bust
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> faults;
    int checked = 0;
    for (const LocationDescription& location : locations) {
        std::map<std::string, const TextDef*> texts;
        for (const TextDef& text : location.texts)
            texts[text.id] = &text;
        for (const SceneDef& scene : location.scenes)
            for (const ObjectDef& object : scene.objects) {
                const auto text = texts.find(object.hint);
                if (object.hidden || object.picture.empty() || text == texts.end())
                    continue;
                bool speaksOfLimbs = false;
                for (const std::string& word : LowerWords(text->second->text))
                    speaksOfLimbs = speaksOfLimbs || limbs.count(word);
                if (!speaksOfLimbs)
                    continue;
                PictureSteps steps;
                std::string error;
                ASSERT_TRUE(ResolvePicture(object.picture, sList.pictures, steps, error)) << object.name << ": " << error;
                ++checked;
                const bool headAlone = steps.size() == 1 && steps[0].kind == "emoji" && !steps[0].args.empty() &&
                                       heads.count(steps[0].args[0]);
                if (headAlone)
                    faults.push_back(location.source + " line " + std::to_string(text->second->line) + ": " +
                                     object.name + "'s text speaks of its limbs, but it is drawn as a head (" +
                                     object.picture + ")");
            }
    }
    EXPECT_TRUE(faults.empty()) << FaultLines(faults);
    EXPECT_GT(checked, 0);
}

TEST_F(DemoData, EveryJournalNoteOfALocationSaysSomethingOfItsOwn)
{
    // Notes made from one line for several numbers ("two statues that belong together (pair
    // 3)") fill the journal with lines that tell the player nothing apart: each note of a
    // location differs from the others in more than its numbers.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    for (const LocationDescription& location : locations) {
        std::map<std::string, std::string> seen;  // the text without its numbers, and its id
        for (const TextDef& text : location.texts) {
            if (text.id.find("NOTE") == std::string::npos)
                continue;
            std::string bare;
            for (const char c : text.text)
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    bare += c;
            const auto [other, added] = seen.emplace(bare, text.id);
            EXPECT_TRUE(added) << location.source << " line " << text.line << ": " << text.id << " says what "
                               << other->second << " says: " << text.text;
        }
    }
}

TEST_F(DemoData, AThingsTextPlacesItWhereItsSceneLaysItOut)
{
    // "The altar by the bridge", "a target above the bridge", "a pedestal before the doors": a
    // thing's own text that places it beside, before, above or below another thing of its scene
    // is read against the picture, so the scene lays the two out that way: one over or under the
    // other, or near it.
    constexpr float kNear = 120.0f;
    std::map<std::string, const ImageItem*> images;
    for (const ImageItem& item : sList.images)
        images[item.label] = &item;
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> faults;
    int checked = 0;
    for (const LocationDescription& location : locations) {
        std::map<std::string, const TextDef*> texts;
        for (const TextDef& text : location.texts)
            texts[text.id] = &text;
        for (const SceneDef& scene : location.scenes) {
            if (scene.hiddenObjects)
                continue;
            XmlNode file;
            std::map<std::string, const XmlNode*> clips;
            ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene.file.c_str(), file, clips));
            const auto places = ScreenPlaces(clips);
            // The rectangle an object's picture covers on the screen.
            const auto area = [&](const ObjectDef& object) -> std::optional<Area> {
                const auto place = places.find(object.Path());
                const auto image = images.find(ObjectImageId(scene, object));
                if (place == places.end() || image == images.end())
                    return std::nullopt;
                const float w = float(image->second->width) / 2.0f;
                const float h = float(image->second->height) / 2.0f;
                return Area{place->second.first - w, place->second.second - h, place->second.first + w,
                            place->second.second + h};
            };
            for (const ObjectDef& object : scene.objects) {
                const auto text = texts.find(object.hint);
                const auto own = area(object);
                if (text == texts.end() || !own)
                    continue;
                // The first sentence says where the thing itself is; later ones may place others.
                const std::string& whole = text->second->text;
                const std::vector<std::string> words = LowerWords(whole.substr(0, whole.find_first_of(".:;")));
                for (std::size_t w = 0; w + 2 < words.size(); ++w) {
                    const std::string& relation = words[w];
                    if (words[w + 1] != "the" ||
                        (relation != "above" && relation != "below" && relation != "under" && relation != "by" &&
                         relation != "beside" && relation != "before"))
                        continue;
                    // The thing named: another object of the scene whose name holds the word, or a
                    // picture of the scene named by it, drawn at its own size ("_root.Doors").
                    std::string noun = words[w + 2];
                    noun[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(noun[0])));
                    std::vector<std::pair<std::string, Area>> named;
                    for (const ObjectDef& other : scene.objects)
                        if (&other != &object && other.name.find(noun) != std::string::npos)
                            if (const auto there = area(other))
                                named.emplace_back(other.name, *there);
                    for (const ClipDef& clip : scene.clips) {
                        const std::string leaf = clip.path.substr(clip.path.rfind('.') + 1);
                        if (clip.kind != ClipDef::Kind::Image || clip.hidden || !clip.size.width ||
                            leaf != noun || !places.count(clip.path))
                            continue;
                        const auto [x, y] = places.at(clip.path);
                        const float w2 = float(clip.size.width) / 2.0f;
                        const float h2 = float(clip.size.height) / 2.0f;
                        named.emplace_back(clip.path, Area{x - w2, y - h2, x + w2, y + h2});
                    }
                    for (const auto& [otherName, there] : named) {
                        ++checked;
                        const bool across = own->left < there.right && there.left < own->right;
                        const float gapX = std::max({0.0f, there.left - own->right, own->left - there.right});
                        const float gapY = std::max({0.0f, there.top - own->bottom, own->top - there.bottom});
                        bool holds = true;
                        if (relation == "above")
                            holds = across && own->bottom <= there.top + 8.0f;
                        else if (relation == "below" || relation == "under")
                            holds = across && own->top >= there.bottom - 8.0f;
                        else
                            holds = gapX <= kNear && gapY <= kNear;
                        if (!holds)
                            faults.push_back(location.source + " line " + std::to_string(text->second->line) + ": " +
                                             object.name + " is \"" + relation + " the " + words[w + 2] +
                                             "\", but the scene lays it out apart from " + otherName);
                    }
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << FaultLines(faults);
    EXPECT_GT(checked, 0);
}

TEST_F(Texts, ThePairsTwinIsTurnedAsTheTutorialSaysOfIt)
{
    // "Its twin is here, though turned": the tutorial shows the first pair of each set's first
    // stage, and the second tile of it must show its symbol turned from the first's. A mirror
    // alone does not count: most symbols look the same mirrored.
    constexpr float kLeastTurn = 20.0f;
    bool saysTurned = false;
    for (const std::wstring& text : TextsOf("TWOMATCHING_TUTORIAL_3"))
        saysTurned = saysTurned || text.find(L"turned") != std::wstring::npos;
    if (!saysTurned)
        GTEST_SKIP() << "the twin's text says nothing of a turn";
    for (const char* set : {"First", "Second", "Third", "Fourth"}) {
        XmlNode levels;
        std::map<std::string, const XmlNode*> tiles;
        const std::string levelFile = std::string("properties/MinigameInstances/TwoMatchingLevels/") + set + ".xml";
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(levelFile.c_str(), levels, tiles));
        const XmlNode* stage = tiles["_root.Board.Stage1"];
        ASSERT_TRUE(stage) << levelFile;
        std::optional<std::pair<const XmlNode*, const XmlNode*>> pair;
        for (std::size_t i = 0; i < stage->children.size() && !pair; ++i)
            for (std::size_t j = i + 1; j < stage->children.size() && !pair; ++j)
                if (*stage->children[i].Attribute("Path") == *stage->children[j].Attribute("Path"))
                    pair = std::make_pair(&stage->children[i], &stage->children[j]);
        ASSERT_TRUE(pair) << set << ": the first stage holds a pair";
        const float turn = std::remainder(Number(*pair->second, {"rotate"}, 0.0f) - Number(*pair->first, {"rotate"}, 0.0f),
                                          360.0f);
        EXPECT_GE(std::fabs(turn), kLeastTurn) << set << ": " << *pair->second->Attribute("name")
                                               << " shows its symbol as " << *pair->first->Attribute("name") << " does";
    }
}

TEST_F(DemoData, AGateNamedByItsPlaceIsTheGateItsTextSpeaksOf)
{
    // "Footprints lead through the end gate", where the way on is the middle gate of three: a
    // text that names one of a row of gates by its place names the place, left to right, that
    // the scene gives the gate it speaks of. The way out of E's garden is the gate its root bars.
    struct Case {
        const char* location;
        const char* scene;
        const char* row;      // the gates' names start so
        const char* marker;   // the object that lies on the gate spoken of
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"E", "E1", "E1Gate", "E1Root", {"E1_ROOT_HINT", "E1_FOOTPRINTS_HINT", "E1_S_NOTE_TRACE"}},
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const auto location = std::find_if(locations.begin(), locations.end(),
                                           [&](const LocationDescription& l) { return l.id == c.location; });
        ASSERT_NE(location, locations.end());
        const auto scene = std::find_if(location->scenes.begin(), location->scenes.end(),
                                        [&](const SceneDef& s) { return s.id == c.scene; });
        ASSERT_NE(scene, location->scenes.end());
        XmlNode file;
        std::map<std::string, const XmlNode*> clips;
        ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene->file.c_str(), file, clips));
        const auto places = ScreenPlaces(clips);
        std::vector<std::pair<float, std::string>> row;
        std::string spokenOf;
        for (const ObjectDef& object : scene->objects) {
            if (object.name.rfind(c.row, 0) == 0) {
                ASSERT_TRUE(places.count(object.Path())) << object.Path();
                row.emplace_back(places.at(object.Path()).first, object.name);
            }
            if (object.name == c.marker)
                spokenOf = object.on;
        }
        ASSERT_EQ(row.size(), 3u);
        std::sort(row.begin(), row.end());
        const char* const placeWords[] = {"left", "middle", "right"};
        std::string place;
        for (std::size_t k = 0; k < row.size(); ++k)
            if (row[k].second == spokenOf)
                place = placeWords[k];
        ASSERT_FALSE(place.empty()) << c.marker << " lies on no gate of the row";
        for (const char* id : c.texts) {
            const auto text = std::find_if(location->texts.begin(), location->texts.end(),
                                           [&](const TextDef& t) { return t.id == id; });
            ASSERT_NE(text, location->texts.end()) << id;
            const std::vector<std::string> words = LowerWords(text->text);
            bool named = false;
            for (std::size_t w = 0; w + 1 < words.size(); ++w)
                named = named || (words[w] == place && words[w + 1] == "gate");
            EXPECT_TRUE(named) << id << " speaks of " << spokenOf << ", the " << place << " gate: " << text->text;
        }
    }
}

TEST_F(DemoData, AMomentsCloseUpShowsWhatItsSceneShowsAfterIt)
{
    // B's gate "wakes" in a close-up of an open arch, and the scene then shows it shut: a
    // moment's picture of a thing draws the thing as its scene goes on drawing it (the same
    // steps, wherever the close-up places them).
    const std::pair<const char*, const char*> cases[] = {
        {"B", "_root.Gate"},  // the door stays shut until the gate's blocks are won
    };
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    const auto sameStep = [](const PictureStep& a, const PictureStep& b) { return a.kind == b.kind && a.args == b.args; };
    for (const auto& [locationId, clipPath] : cases) {
        const std::string id = locationId;
        const auto location = std::find_if(locations.begin(), locations.end(),
                                           [&](const LocationDescription& l) { return l.id == id; });
        ASSERT_NE(location, locations.end()) << id;
        std::string thing;
        for (const SceneDef& scene : location->scenes)
            for (const ClipDef& clip : scene.clips)
                if (clip.path == clipPath)
                    thing = clip.picture;
        ASSERT_FALSE(thing.empty()) << id << ": " << clipPath;
        PictureSteps thingSteps;
        std::string error;
        ASSERT_TRUE(ResolvePicture(thing, sList.pictures, thingSteps, error)) << error;
        ASSERT_FALSE(location->moments.empty()) << id;
        for (const MomentsDef& moment : location->moments) {
            PictureSteps steps;
            ASSERT_TRUE(ResolvePicture(moment.picture, sList.pictures, steps, error)) << error;
            const bool draws = std::search(steps.begin(), steps.end(), thingSteps.begin(), thingSteps.end(),
                                           sameStep) != steps.end();
            EXPECT_TRUE(draws) << location->source << " line " << moment.line << ": " << moment.picture
                               << " does not draw " << thing << ", which " << clipPath << " shows after it";
        }
    }
}

TEST_F(DemoData, WhatLooksAliveOrOpenInAPictureAnswersAClick)
{
    // Strangers click a dark doorway in a background and a leopard peeking out, and nothing
    // answered them. A background's pyramid keeps its shrine sealed, and an animal that peeks
    // out stands on a thing whose text names it, with the garden's layout left as it was.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    int pyramids = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes) {
            PictureSteps steps;
            std::string error;
            if (scene.picture.empty() || !ResolvePicture(scene.picture, sList.pictures, steps, error))
                continue;
            for (const PictureStep& step : steps) {
                if (step.kind != "pyramid")
                    continue;
                ++pyramids;
                const std::string path = "images/locations/" + location.id + "/IMAGE_" + scene.id + "_BACKGROUND.jpg";
                const auto image = ImageLib::LoadImage(path);
                ASSERT_TRUE(image) << path;
                // The shrine's door: the middle of the pyramid, in the top fifth of its box.
                const int x = static_cast<int>((step.left + step.width * 0.5f) * float(image->mWidth));
                const int y = static_cast<int>((step.top + step.height * 0.152f) * float(image->mHeight));
                const std::uint32_t pixel = image->mBits[std::size_t(y) * image->mWidth + std::size_t(x)];
                const int brightest = std::max({int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)});
                EXPECT_GT(brightest, 60) << location.source << ": " << scene.id
                                         << "'s pyramid opens a dark doorway that nothing answers";
            }
        }
    EXPECT_GT(pyramids, 0);

    // The heads that peek out in E's garden.
    const auto e = std::find_if(locations.begin(), locations.end(), [](const LocationDescription& l) { return l.id == "E"; });
    ASSERT_NE(e, locations.end());
    std::map<std::string, std::string> texts;
    for (const TextDef& text : e->texts)
        texts[text.id] = text.text;
    XmlNode file;
    std::map<std::string, const XmlNode*> clips;
    ASSERT_NO_FATAL_FAILURE(ReadRootClips("properties/SceneE1.xml", file, clips));
    const auto places = ScreenPlaces(clips);
    struct Thing {
        std::string name;
        Area area;
        std::string text;
    };
    std::vector<Thing> things;
    for (const XmlNode* variables : file.children[0].Children("variables"))
        for (const XmlNode* def : variables->Children("struct")) {
            const std::string& name = *def->Attribute("name");
            const std::string* hint = def->Attribute("Hint");
            const auto place = places.find("_root." + name.substr(0, name.size() - 3));
            if (!hint || name.size() < 4 || name.compare(name.size() - 3, 3, "Def") != 0 || place == places.end())
                continue;
            const float w = Number(*def, {"Width"}, 0.0f) / 2.0f, h = Number(*def, {"Height"}, 0.0f) / 2.0f;
            things.push_back({name, Area{place->second.first - w, place->second.second - h, place->second.first + w,
                                         place->second.second + h},
                              texts[*hint]});
        }
    for (const char* head : {"_root.AnimalHead1", "_root.AnimalHead2"}) {
        ASSERT_TRUE(places.count(head)) << head;
        const auto [x, y] = places.at(head);
        const Area at{x, y, x, y};
        const auto under = std::find_if(things.begin(), things.end(), [&](const Thing& t) { return t.area.Holds(at); });
        ASSERT_NE(under, things.end()) << head << " peeks out where no thing takes a click";
        const std::vector<std::string> words = LowerWords(under->text);
        EXPECT_TRUE(std::count(words.begin(), words.end(), "leopards") || std::count(words.begin(), words.end(), "leopard"))
            << head << " peeks out of " << under->name << ", whose text does not name it: " << under->text;
    }
    // The garden's layout keeps its trees clear of the gatehouses drawn over the gates.
    for (const SceneDef& scene : e->scenes)
        for (const ClipDef& clip : scene.clips) {
            if (clip.path.rfind("_root.GateHousing", 0) != 0 || !places.count(clip.path))
                continue;
            const auto [x, y] = places.at(clip.path);
            const float w = static_cast<float>(clip.size.width) / 2.0f, h = static_cast<float>(clip.size.height) / 2.0f;
            const Area housing{x - w, y - h, x + w, y + h};
            for (const Thing& thing : things) {
                if (thing.name.rfind("E1Tree", 0) == 0) {
                    EXPECT_FALSE(thing.area.Overlaps(housing)) << thing.name << " stands behind " << clip.path;
                }
            }
        }
}

namespace {

// The text of a text id of a location; empty when it has none.
std::string TextOf(const LocationDescription& location, const std::string& id)
{
    for (const TextDef& text : location.texts)
        if (text.id == id)
            return text.text;
    return {};
}

const SceneDef* FindScene(const std::vector<LocationDescription>& locations, const std::string& sceneId,
                          const LocationDescription** holder = nullptr)
{
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes)
            if (scene.id == sceneId) {
                if (holder)
                    *holder = &location;
                return &scene;
            }
    return nullptr;
}

// The emoji a picture draws, in the order of its steps.
std::vector<std::string> EmojiRow(const PictureTable& table, const std::string& picture)
{
    PictureSteps steps;
    std::string error;
    std::vector<std::string> row;
    if (!ResolvePicture(picture, table, steps, error))
        return row;
    for (const PictureStep& step : steps)
        if (step.kind == "emoji" && !step.args.empty())
            row.push_back(LowerText(step.args[0]));
    return row;
}

bool HasWordStartingWith(const std::string& text, const std::string& stem)
{
    for (const std::string& word : LowerWords(text))
        if (word.rfind(stem, 0) == 0)
            return true;
    return false;
}

} // namespace

TEST_F(DemoData, AVesselIsDrawnBlueOnlyWhenItHoldsWater)
{
    // The empty bowl was drawn blue like the bowl of water, and a stranger took it for full: blue
    // reads as water, so an item called empty is drawn in another colour and one of water in blue.
    std::map<std::string, std::string> paths;
    for (const ImageItem& item : sList.images)
        paths[item.label] = item.path;
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    int empty = 0, water = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes)
            for (const ItemDef& item : scene.items) {
                const std::string tip = LowerText(TextOf(location, item.tip));
                const bool isEmpty = tip.rfind("empty ", 0) == 0, ofWater = tip.find(" of water") != std::string::npos;
                if (!isEmpty && !ofWater)
                    continue;
                const auto image = ImageLib::LoadImage(paths[ItemImageId(location, item.name)]);
                ASSERT_TRUE(image) << item.name;
                double red = 0.0, green = 0.0, blue = 0.0, seen = 0.0;
                for (std::size_t k = 0; k < std::size_t(image->mWidth) * image->mHeight; ++k) {
                    const std::uint32_t pixel = image->mBits[k];
                    if ((pixel >> 24) < 128)
                        continue;
                    red += double((pixel >> 16) & 0xFF);
                    green += double((pixel >> 8) & 0xFF);
                    blue += double(pixel & 0xFF);
                    seen += 1.0;
                }
                ASSERT_GT(seen, 0.0) << item.name;
                const bool blueMost = blue > red + 20.0 * seen && blue > green;
                EXPECT_EQ(blueMost, ofWater) << location.source << ": " << item.name << " (" << tip << ") is "
                                             << (blueMost ? "" : "not ") << "drawn blue";
                ++(isEmpty ? empty : water);
            }
    EXPECT_GT(empty, 0);
    EXPECT_GT(water, 0);
}

TEST_F(DemoData, ADoorThatSlidesOpenShowsNoLockOnIt)
{
    // A locker's door slid up over the open locker still showed its padlock, so the locker read
    // as shut. The doors the game slides aside to open them draw no lock of their own.
    const std::pair<const char*, const char*> doors[] = {
        {"F1", "_root.LockerDoor1"}, {"F1", "_root.LockerDoor2"}, {"K1", "_root.Door1"}, {"K1", "_root.Door2"}};
    const std::set<std::uint32_t> locks = {0x1F512, 0x1F510, 0x1F50F};
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    for (const auto& door : doors) {
        const char* const sceneId = door.first;
        const std::string path = door.second;
        const SceneDef* scene = FindScene(locations, sceneId);
        ASSERT_TRUE(scene) << sceneId;
        const auto clip = std::find_if(scene->clips.begin(), scene->clips.end(),
                                       [&](const ClipDef& c) { return c.path == path; });
        ASSERT_NE(clip, scene->clips.end()) << sceneId << " " << path;
        PictureSteps steps;
        std::string error;
        ASSERT_TRUE(ResolvePicture(clip->picture, sList.pictures, steps, error)) << path << ": " << error;
        for (const std::uint32_t point : PictureCodePoints(steps))
            EXPECT_FALSE(locks.count(point)) << sceneId << " " << path << " (" << clip->picture << ") draws a lock";
    }
}

TEST_F(DemoData, AThingsTextOnTheFloorLiesOnTheFloorItsSceneDraws)
{
    // "One of them drew on the floor" said of footprints laid out on the upright wall of the
    // hall: a thing whose own text puts it on or into the floor stands below the top of the
    // floor its scene's background draws (a slab across the whole width, down to the bottom).
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    std::vector<std::string> faults;
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const SceneDef& scene : location.scenes) {
            PictureSteps steps;
            std::string error;
            if (scene.hiddenObjects || !ResolvePicture(scene.picture, sList.pictures, steps, error))
                continue;
            std::optional<float> floorTop;
            for (const PictureStep& step : steps)
                if (step.kind == "slab" && step.left <= 0.0f && step.width >= 1.0f &&
                    std::abs(step.top + step.height - 1.0f) < 0.01f && step.top > 0.3f)
                    floorTop = step.top * 768.0f;
            if (!floorTop)
                continue;
            XmlNode file;
            std::map<std::string, const XmlNode*> clips;
            ASSERT_NO_FATAL_FAILURE(ReadRootClips(scene.file.c_str(), file, clips));
            const auto places = ScreenPlaces(clips);
            for (const ObjectDef& object : scene.objects) {
                const std::vector<std::string> words = LowerWords(TextOf(location, object.hint));
                bool onFloor = false;
                for (std::size_t w = 0; w + 2 < words.size(); ++w)
                    onFloor = onFloor || ((words[w] == "on" || words[w] == "into" || words[w] == "in") &&
                                          words[w + 1] == "the" && words[w + 2] == "floor");
                if (!onFloor || !places.count(object.Path()))
                    continue;
                ++checked;
                const float y = places.at(object.Path()).second;
                if (y < *floorTop)
                    faults.push_back(location.source + " line " + std::to_string(object.line) + ": " + object.name +
                                     " lies on the floor, but stands at y " + std::to_string(int(y)) +
                                     " on the wall (the floor begins at " + std::to_string(int(*floorTop)) + ")");
            }
        }
    EXPECT_TRUE(faults.empty()) << FaultLines(faults);
    EXPECT_GE(checked, 2);
}

TEST_F(DemoData, AMomentShowsTheFiguresOfAReliefAsTheReliefDoes)
{
    // The closing picture of the hall of statues showed a leopard where the relief on its wall
    // shows a snake. A moment's picture that draws two or more of the figures a relief of its
    // location draws draws that relief's row, the same figures in the same order.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const MomentsDef& moment : location.moments) {
            const std::vector<std::string> shown = EmojiRow(sList.pictures, moment.picture);
            for (const SceneDef& scene : location.scenes)
                for (const ObjectDef& object : scene.objects) {
                    if (object.name.find("Relief") == std::string::npos)
                        continue;
                    const std::vector<std::string> relief = EmojiRow(sList.pictures, object.picture);
                    const auto shared = std::count_if(shown.begin(), shown.end(), [&](const std::string& e) {
                        return std::find(relief.begin(), relief.end(), e) != relief.end();
                    });
                    if (shared < 2)
                        continue;
                    ++checked;
                    EXPECT_EQ(shown, relief) << location.source << " line " << moment.line << ": " << moment.picture
                                             << " against " << object.name << " (" << object.picture << ")";
                }
        }
    EXPECT_GT(checked, 0);
}

TEST_F(DemoData, AMomentShownWithAMessageHasNoWordsOfItsOwn)
{
    // The raft's moment of I comes in the same step as the message of the raft's last part, and
    // the two boxes of words stood on the screen at once. Such a moment shows its picture alone.
    const char* const withMessage[] = {"properties/CryticMoments/I.xml"};
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    for (const char* path : withMessage) {
        int found = 0;
        for (const LocationDescription& location : locations)
            for (const MomentsDef& moment : location.moments)
                if (moment.path == path) {
                    ++found;
                    EXPECT_TRUE(moment.text.empty()) << location.source << " line " << moment.line << ": " << moment.text;
                    EXPECT_FALSE(moment.picture.empty()) << path;
                }
        EXPECT_EQ(found, 1) << path;
    }
}

TEST_F(DemoData, ACutscenesWordsStayLongEnoughToRead)
{
    // The ending's first caption, some thirty words, was gone after its six seconds before a
    // stranger had read it. Each frame's words fit the frame's time at five words a second.
    constexpr float kWordsASecond = 5.0f;
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    int checked = 0;
    for (const LocationDescription& location : locations)
        for (const CutsceneDef& cutscene : location.cutscenes)
            for (const std::string& id : cutscene.texts) {
                const std::size_t words = LowerWords(TextOf(location, id)).size();
                ++checked;
                EXPECT_LE(static_cast<float>(words), kWordsASecond * cutscene.time)
                    << location.source << " line " << cutscene.line << ": " << id << " has " << words
                    << " words for a frame of " << cutscene.time << " s";
            }
    EXPECT_GT(checked, 8);
}

TEST_F(DemoData, WhatTheTextsAskOfAPlayerTheyTellWhereToFind)
{
    // Strangers stopped where a text set a condition or left a step out: the root "sawn off at
    // both ends" lay there to be picked up, the heavy stone and the barrel, the plank and the raft
    // said nothing of each other, the lever "pinned down until they are gathered" gave no word
    // while the search ran, the altar waited for heads that its own view cannot turn.
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    const auto objectText = [&](const std::string& sceneId, const std::string& name) {
        const LocationDescription* location = nullptr;
        const SceneDef* scene = FindScene(locations, sceneId, &location);
        std::string text;
        if (scene)
            for (const ObjectDef& object : scene->objects)
                if (object.name == name)
                    text = TextOf(*location, object.hint);
        return text;
    };
    const auto itemText = [&](const std::string& sceneId, const std::string& name) {
        const LocationDescription* location = nullptr;
        const SceneDef* scene = FindScene(locations, sceneId, &location);
        std::string text;
        if (scene)
            for (const ItemDef& item : scene->items)
                if (item.name == name)
                    text += TextOf(*location, item.hint) + " " + TextOf(*location, item.tip);
        return text;
    };

    // What the machete cuts free grows there.
    for (const auto& [sceneId, name] : {std::pair<const char*, const char*>{"I2", "Roots"}, {"I3", "RootTrigg"}}) {
        const std::string text = objectText(sceneId, name);
        EXPECT_TRUE(HasWordStartingWith(text, "grow"))
            << sceneId << " " << name << " is cut free, but its text does not say it grows there: " << text;
    }

    // Each step of the raft names the next: the item, or the thing it is used on, names the other.
    struct Step {
        const char* itemScene;
        const char* item;
        const char* itemWord;
        const char* objectScene;
        const char* object;
        const char* objectWord;
    };
    const Step steps[] = {
        {"I3", "Stone", "stone", "I1", "Barrel", "barrel"},
        {"I1", "Board", "board", "I2", "Bridge", "bridge"},
        {"I2", "LongPlank", "plank", "I3", "Island2", "raft"},
    };
    for (const Step& step : steps) {
        const std::string item = itemText(step.itemScene, step.item);
        const std::string object = objectText(step.objectScene, step.object);
        ASSERT_FALSE(item.empty()) << step.item;
        ASSERT_FALSE(object.empty()) << step.object;
        EXPECT_TRUE(HasWordStartingWith(item, step.objectWord) || HasWordStartingWith(object, step.itemWord))
            << step.item << " goes on " << step.object << ", and neither text names the other:\n  " << item
            << "\n  " << object;
    }

    // The lever the search frees: the search's start hint names it, and its own text, read when
    // it is taken, sets no condition.
    {
        const LocationDescription* g = nullptr;
        const SceneDef* g2 = FindScene(locations, "G2", &g);
        ASSERT_TRUE(g2);
        EXPECT_TRUE(HasWordStartingWith(TextOf(*g, g2->startHint), "lever")) << TextOf(*g, g2->startHint);
        EXPECT_FALSE(HasWordStartingWith(itemText("G2", "Lever"), "until")) << itemText("G2", "Lever");
    }

    // A text of the lava chamber that waits for the stone heads to face the target says which
    // altar turns them.
    for (const LocationDescription& location : locations) {
        if (location.id != "K")
            continue;
        int waiting = 0;
        for (const TextDef& text : location.texts) {
            const std::string lower = LowerText(text.text);
            if (lower.find("face the target") == std::string::npos)
                continue;
            ++waiting;
            EXPECT_NE(lower.find("altar across the chamber"), std::string::npos)
                << location.source << " line " << text.line << ": " << text.id << " " << text.text;
        }
        EXPECT_GT(waiting, 0);
    }
}

TEST_F(DemoData, TheJournalsWordsSendAClickToTheMapsPinsWhichTakeIt)
{
    // Strangers clicked the map's pictures after "Click a place" and nothing answered: only a
    // place's pin switches the chapter, and every text that teaches the map says so.
    std::map<std::string, std::wstring> strings;
    ASSERT_TRUE(ReadStringTable("properties/localized/Notebook.xml", strings));
    for (const char* id : {"NOTE_MAP_CONTEXT", "TUT_HINT_2"}) {
        ASSERT_TRUE(strings.count(id)) << id;
        const std::string text = Narrow(strings.at(id));
        EXPECT_TRUE(HasWordStartingWith(text, "pin")) << id << " sends a click to the map, not its pins: " << text;
    }
}

TEST_F(DemoData, ALocationTheMazeLeadsIntoSaysWhereItIsOnEntry)
{
    // From the second maze the game went on into the hall of figures with no word that a new
    // place began, and its stone rings and doors answered no click: the first view of a location
    // entered straight from a maze, without a cutscene, shows its start hint by itself, and the
    // hint names what sleeps there until its puzzle is solved.
    struct Case {
        const char* scene;
        std::vector<const char*> asleep;  // words of what takes no click at first
    };
    const Case cases[] = {{"K1", {"rings", "doors"}}};
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    for (const Case& c : cases) {
        const LocationDescription* location = nullptr;
        const SceneDef* scene = FindScene(locations, c.scene, &location);
        ASSERT_TRUE(scene) << c.scene;
        const std::string hint = TextOf(*location, scene->startHint);
        EXPECT_FALSE(hint.empty()) << c.scene;
        EXPECT_TRUE(scene->startHintAuto) << c.scene << "'s start hint waits for the help button";
        const std::vector<std::string> words = LowerWords(hint);
        for (const char* asleep : c.asleep)
            EXPECT_NE(std::find(words.begin(), words.end(), asleep), words.end()) << c.scene << ": " << hint;
    }
}

TEST_F(DemoData, AHeadTheWheelsTurnStaysUpright)
{
    // The small stone head of the lava chamber turns with the big ones when the wheels are won,
    // at the chamber's "Rotation" degrees a second for two seconds: sixty degrees laid it on its
    // side. The turn stays a turn of the head, not a fall.
    constexpr float kTurnSeconds = 2.0f;
    constexpr float kMostDegrees = 20.0f;
    std::vector<LocationDescription> locations;
    ASSERT_NO_FATAL_FAILURE(ReadLocations(locations));
    const SceneDef* k2 = FindScene(locations, "K2");
    ASSERT_TRUE(k2);
    const auto rotation = std::find_if(k2->vars.begin(), k2->vars.end(), [](const VarDef& v) { return v.name == "Rotation"; });
    ASSERT_NE(rotation, k2->vars.end()) << "without it the game turns the head at 30 degrees a second";
    EXPECT_LE(std::abs(std::stof(rotation->value)) * kTurnSeconds, kMostDegrees);
}

TEST(DrawList, ReadsEachKindOfItem)
{
    DrawList list;
    std::string error;
    ASSERT_TRUE(ParseDrawList("# comment\n\n"
                              "image IMAGE_A images/a.png 3x2 #10a0FF disc\n"
                              "image IMAGE_B images/b.jpg 1x1 #000000 box\n"
                              "image IMAGE_C images/c.png 96x44 #3a8a3a box words \"New player\"\n"
                              "image IMAGE_D images/d.png 64x64 #3a8a3a frame panel\n"
                              "image IMAGE_E images/e.png 32x32 #3a8a3a frame panel corner\n"
                              "font fonts/Text.txt sans 17 outline 1\n"
                              "font fonts/Book.txt serif-bold 18\n"
                              "sound SND_A sounds/a.wav 440 100\n",
                              list, error))
        << error;
    ASSERT_EQ(list.images.size(), 5u);
    EXPECT_EQ(list.images[0].label, "IMAGE_A");
    EXPECT_EQ(list.images[0].path, "images/a.png");
    EXPECT_EQ(list.images[0].width, 3);
    EXPECT_EQ(list.images[0].height, 2);
    EXPECT_EQ(list.images[0].rgb, 0x10A0FFu);
    EXPECT_EQ(list.images[0].shape, Shape::Disc);
    EXPECT_EQ(list.images[0].words, "");
    EXPECT_EQ(list.images[0].panel, Panel::None);
    EXPECT_EQ(list.images[2].words, "New player");
    EXPECT_EQ(list.images[3].panel, Panel::Whole);
    EXPECT_EQ(list.images[4].panel, Panel::Corner);
    ASSERT_EQ(list.fonts.size(), 2u);
    EXPECT_EQ(list.fonts[0].typeface, "sans");
    EXPECT_EQ(list.fonts[0].pixelSize, 17);
    EXPECT_EQ(list.fonts[0].outline, 1);
    EXPECT_EQ(list.fonts[1].typeface, "serif-bold");
    EXPECT_EQ(list.fonts[1].outline, 0);
    EXPECT_EQ(FontImagePath(list.fonts[0].path), "fonts/_Text.png");
    EXPECT_EQ(FontImageName(list.fonts[0].path), "Text.png");
    ASSERT_EQ(list.sounds.size(), 1u);
    EXPECT_EQ(list.sounds[0].frequency, 440);
    EXPECT_EQ(list.sounds[0].milliseconds, 100);
}

TEST(DrawList, RejectsBadLinesWithTheirNumber)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"image A a.png 0x4 #000000 box", "line 1: bad size '0x4'"},
        {"image A a.png 4x4 #00000 box", "line 1: bad colour '#00000'"},
        {"image A a.png 4x4 #000000 star", "line 1: unknown shape 'star'"},
        {"image A a.bmp 4x4 #000000 box", "line 1: an image is a .png or .jpg file: a.bmp"},
        {"image A a.jpg 4x4 #000000 disc", "line 1: a JPEG has no alpha, so it can only be a box: a.jpg"},
        {"image A ../a.png 4x4 #000000 box", "line 1: bad path '../a.png'"},
        {"image A a.png 4x4 #000000",
         "line 1: image <label> <path> <width>x<height> #RRGGBB <shape> [picture <picture> | words \"<text>\" | panel [edge|corner]]"},
        {"image A a.png 4x4 #000000 box Play", "line 1: after the shape: picture <picture>, words \"<text>\" or panel [edge|corner]"},
        {"image A a.png 4x4 #000000 box words Play", "line 1: after the shape: picture <picture>, words \"<text>\" or panel [edge|corner]"},
        // An image shows a picture or words, never both.
        {"image A a.png 4x4 #000000 box picture key words \"Key\"",
         "line 1: after the shape: picture <picture>, words \"<text>\" or panel [edge|corner]"},
        {"image A a.png 4x4 #000000 box words \"Key\" picture key",
         "line 1: after the shape: picture <picture>, words \"<text>\" or panel [edge|corner]"},
        {"image A a.png 4x4 #000000 box panel side", "line 1: a panel is whole, an edge or a corner, not 'side'"},
        // What a player reads is never a name from inside the game.
        {"image A a.png 4x4 #000000 box words \"IMAGE_MM_PLAY\"",
         "line 1: the words of a.png are an id or a file name: IMAGE_MM_PLAY"},
        {"image A a.png 4x4 #000000 box words \"images/a.png\"",
         "line 1: the words of a.png are an id or a file name: images/a.png"},
        {"image A a.png 4x4 #000000 box words \"Menu.xml\"",
         "line 1: the words of a.png are an id or a file name: Menu.xml"},
        {"image PLAY a.png 4x4 #000000 box\nimage B b.png 4x4 #000000 box words \"PLAY\"", "b.png shows the id PLAY"},
        {"\nimage A a.png 4x4 #000000 box\nimage B a.png 4x4 #000000 box", "line 3: path drawn twice: a.png"},
        {"image A f/_T.png 4x4 #000000 box\nfont f/T.txt sans 16", "line 2: path drawn twice: f/_T.png"},
        {"font f/T.txt 9", "line 1: font <path> <typeface> <pixel size 6-96> [outline <pixels 1-4>]"},
        {"font f/T.txt sans 120", "line 1: font <path> <typeface> <pixel size 6-96> [outline <pixels 1-4>]"},
        {"font f/T.txt sans 16 outline 9", "line 1: font <path> <typeface> <pixel size 6-96> [outline <pixels 1-4>]"},
        {"font f/T.txt mono 16", "line 1: a typeface is sans, sans-bold, serif or serif-bold, not 'mono'"},
        {"sound S s.ogg 440 100", "line 1: a sound is a .wav file: s.ogg"},
        {"drawing A a.png", "line 1: unknown item 'drawing'"},
    };
    for (const auto& c : cases) {
        DrawList list;
        std::string error;
        EXPECT_FALSE(ParseDrawList(c.text, list, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}
