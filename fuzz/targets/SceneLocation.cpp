// A location read from scene files of its own: a room whose scene makes its items and
// hidden-object items through the location, and a hidden-object sub-game read from its scene,
// then saved, read back into a fresh location built from the same files, run and saved again.
// The input holds the files one after the other: the room "scenes/room.xml", then, after each
// line "<!--file-->", the sub-game "scenes/room_ho.xml" and the files they merge or include,
// "scenes/1.xml", "scenes/2.xml" ... A save that was written and does not read back is a fault.
#include "FuzzSupport.h"
#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/graphics/Font.h"
#include "framework/scene/MemoryFiles.h"
#include "framework/scene/Scene.h"
#include "game/core/GamesBase.h"
#include "game/core/HOSubgame.h"
#include "game/core/HiddenObjectsList.h"
#include "game/core/LocationSave.h"
#include "game/core/TakeUseGamesBase.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

constexpr std::string_view kNextFile = "\n<!--file-->\n";

// A HUD without a part of its own.
class FuzzHud : public Brio::TMenuIntereface {
public:
    void ChangePanelMode(int, boost::function<void()> onChanged) override
    {
        if (onChanged)
            onChanged();
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TMenuIntereface>(*this);
    }
};

class FuzzHudSpawner : public Brio::TMenuSpawner {
public:
    boost::shared_ptr<Brio::TMenuIntereface> Create(Brio::GamesBase&) override
    {
        return boost::make_shared<FuzzHud>();
    }
};

// The list font: fixed widths, draws nothing.
class ListFont : public Brio::Font {
public:
    ListFont()
    {
        mHeight = 20;
        mAscent = 15;
        mAscentPadding = 2;
    }
    bool Load(const std::string&) override { return true; }
    float CharWidth(wchar_t) const override { return 10.0f; }
    float StringWidth(const std::wstring& text) const override { return 10.0f * static_cast<float>(text.size()); }
    void DrawString(Brio::Graphics&, float, float, const Brio::BrioTransform2D&, const std::wstring&,
                    const Brio::Color&) override
    {
    }
};

// A location of a room and its hidden-object sub-game, as a location's scene builder makes it.
class SceneLocation : public Brio::TakeUseGamesBase {
public:
    const char* GetClassName() const override { return "SceneLocation"; }
    void ClearScene() override
    {
        TakeUseGamesBase::ClearScene();
        room.Reset();
        subgame.Reset();
    }
    void SaveOwnState(boost::archive::binary_oarchive& ar) override { subgame.SaveState(ar); }
    void LoadOwnState(Brio::BoundedIArchive& ar) override { subgame.LoadState(ar); }
    void RestartAfterFailedLoad() override
    {
        TakeUseGamesBase::RestartAfterFailedLoad();
        Build();
    }

    void Build()
    {
        if (mSubGames.empty())
            AddSubGames(&room, &subgame.GetSubGame(), nullptr, nullptr, nullptr);
        SetCurrentSubGame(&room);
        // The room's items and hidden-object items are made by the location as the file is read.
        room.scene->SetOwner(this);
        room.scene->LoadFile("scenes/room.xml");
        MakeActiveObject("_root", "Door", 100, 80, 40, 40, "TXT_DOOR", {});
        subgame.ReadElementList("scenes/room_ho.xml", GetSharedThis());
        SetCurrentSubGame(&room);
        subgame.OnSubGameChanged(&room);
        OnSceneReady(false);
    }

    sSubGame room;
    Brio::HOSubgame subgame;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::base_object<Brio::TakeUseGamesBase>(*this);
    }
};

const Brio::nsFunctionInfo::FunctionInfoTable gSceneLocationFunctions("SceneLocation", {});

void Prepare()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    static ListFont font;
    Brio::HiddenObjectsList::SetListFont(&font);
    Brio::SetMenuSpawner(std::make_shared<FuzzHudSpawner>());
}

std::shared_ptr<SceneLocation> BuiltLocation()
{
    Prepare();
    auto location = std::make_shared<SceneLocation>();
    location->Update();
    location->Build();
    return location;
}

// The location's save; empty when it is not written.
std::string SaveArchive(Brio::GamesBase& screen)
{
    try {
        return BrioFuzz::ArchiveBytes([&](boost::archive::binary_oarchive& ar) { screen.SaveGame(ar); });
    } catch (const std::exception&) {
        return std::string();
    }
}

// The save reads back into a location built from the same files.
void ReadBack(const std::string& archive)
{
    const auto location = BuiltLocation();
    const Brio::LocationLoadResult result = Brio::LocationSave::ReadBytes(*location, Brio::LocationSave::Seal(archive));
    if (result.status != Brio::LocationLoadResult::Read) {
        std::fprintf(stderr, "a written save does not read back: %s\n", result.message.c_str());
        std::abort();
    }
    location->UpdateTime(0.5f);
    SaveArchive(*location);
}

std::string Files(const std::vector<std::string>& files)
{
    std::string input;
    for (const std::string& file : files)
        input += (input.empty() ? "" : std::string(kNextFile)) + file;
    return input;
}

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string Nested(int levels, const std::string& inner = "")
{
    return Repeat("<clip name=\"c\">", levels) + inner + Repeat("</clip>", levels);
}

// A hidden-object scene of three elements with the sub-game's clips.
std::string SubGameScene(const std::string& count, const std::string& more = "")
{
    return "<scene><variables><var name=\"ElementsCount\" value=\"" + count +
           "\"/>"
           "<var name=\"Element1Type\" value=\"shell\"/><var name=\"Element1Name\" value=\"HO_SHELL\"/>"
           "<var name=\"Element2Type\" value=\"shell\"/><var name=\"Element2Name\" value=\"HO_SHELL\"/>"
           "<var name=\"Element3Type\" value=\"key\"/><var name=\"Element3Name\" value=\"HO_KEY\"/>"
           "<var name=\"LocationStartHint\" value=\"HO_START\"/></variables>"
           "<library><clip name=\"Element1Def\"/><clip name=\"Element2Def\"/><clip name=\"Element3Def\"/></library>"
           "<root><clip name=\"Menu\"/><clip name=\"Items\"/><clip name=\"List\"/>" +
           more + "</root></scene>";
}

} // namespace

BOOST_CLASS_EXPORT_GUID(FuzzHud, "FuzzHud")
BOOST_CLASS_EXPORT_GUID(SceneLocation, "SceneLocation")

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    const std::string room = "<scene><variables><merge scene=\"scenes/1.xml\"/></variables>"
                             "<library><include name=\"scenes/2.xml\"/></library><root>"
                             "<clip name=\"Door\"/><clip name=\"Shelf\" transx=\"40\" color=\"0x80FFFFFF\">"
                             "<HoItem name=\"Cup\" InvNameID=\"INV_CUP\" HoList=\"List1\" bEnabled=\"true\"/>"
                             "<item name=\"Key\" def=\"KeyDef\" type=\"Key\"/></clip>"
                             "<import id=\"Frame\" name=\"frame\"/><merge scene=\"scenes/1.xml\"/></root></scene>";
    const std::string merged = "<scene><variables><struct name=\"KeyDef\" Width=\"20\" Height=\"10\"/></variables>"
                               "<root><clip name=\"Window\"/></root></scene>";
    const std::string library = "<library><clip name=\"Frame\"><clip name=\"Glass\"/></clip></library>";
    const int deep = Brio::kMaxClipTreeDepth;
    return {
        {"room and sub-game", Files({room, SubGameScene("3"), merged, library})},
        {"deepest", Files({"<scene><root><clip name=\"Door\"/>" + Nested(deep) + "</root><library>" + Nested(deep) +
                               "</library></scene>",
                           SubGameScene("3", Nested(deep - 1))})},
        {"deepest through an import",
         Files({"<scene><library><clip name=\"T\">" + Nested(deep - 30) + "</clip></library><root><clip name=\"d\">" +
                    Nested(28, "<import id=\"T\" name=\"t\"/>") + "</clip></root></scene>",
                SubGameScene("3")})},
        {"too deep", Files({"<scene><root>" + Nested(deep + 1) + "</root></scene>", SubGameScene("3")})},
        {"huge element count", Files({room, SubGameScene("2147483647"), merged, library})},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrioTest::MemoryFiles files;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int file = 0; start <= input.size(); ++file) {
        const std::size_t end = std::min(input.find(kNextFile, start), input.size());
        const std::string name = file == 0   ? "scenes/room.xml"
                                 : file == 1 ? "scenes/room_ho.xml"
                                             : "scenes/" + std::to_string(file - 1) + ".xml";
        files.Add(name, std::string(input.substr(start, end - start)));
        start = end + kNextFile.size();
    }
    std::string archive;
    {
        const auto location = BuiltLocation();
        location->UpdateTime(0.5f);
        archive = SaveArchive(*location);
    }
    if (!archive.empty())
        ReadBack(archive);
    Brio::GamesBase::TrophyNotices().clear();
    return 0;
}
