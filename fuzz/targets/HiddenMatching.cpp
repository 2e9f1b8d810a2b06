// The hidden matching symbols' levels file from the input, read into the run-wide table (reset
// for each input); then the screen sets up each stage the table gives, over a small resource
// list of its pictures, sounds and particles, and draws it once. A stage's board must hold its
// positions' pairs inside the table's sides.
#include "FuzzSupport.h"
#include "game/minigames/hiddenmatching/HiddenMatchingLevelCases.h"

#include "framework/core/System.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/ParticleSystemInfo.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/MemoryFiles.h"
#include "game/minigames/hiddenmatching/HiddenMatchingElements.h"
#include "support/NullRenderer.h"
#include "support/ServiceFakes.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

using Brio::HiddenMatchingElements;

// Every picture loads at 64 x 64.
class FuzzImage : public Brio::Image {
public:
    bool Apply(int) override { return false; }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(int width, int height, const std::uint32_t*) override
    {
        mWidth = width;
        mHeight = height;
        return true;
    }
    bool IsLoaded() const override { return mWidth > 1; }
    bool LoadFromFile(const std::string&, const std::string&) override { return CreateFromPixels(64, 64, nullptr); }
};

class FuzzRenderer : public BrioTest::NullRenderer {
public:
    std::shared_ptr<Brio::Image> CreateImage() override { return std::make_shared<FuzzImage>(); }
};

// Every sound loads; nothing plays.
class FuzzSound : public BrioTest::FakeSound {
public:
    bool LoadSound(unsigned int, const std::string&) override { return true; }
    int GetFreeSoundId() override { return mNext++; }

private:
    int mNext = 0;
};

const char* const kFuzzScene = R"(<scene><root><clip name="Board"/><clip name="StageCounter">
<clip name="1"><ImageEx name="image" Path="IMAGE_HME_COUNTER" visible="false"/><clip name="particle"/></clip>
<clip name="2"><ImageEx name="image" Path="IMAGE_HME_COUNTER" visible="false"/><clip name="particle"/></clip>
</clip><clip name="Menu"/></root></scene>)";

std::string Manifest()
{
    std::string records = "<Image id=\"IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_GOLDEN_PLATE\" path=\"images/plate\" "
                          "cols=\"4\" anim=\"once\" framedelay=\"12\"/>"
                          "<Image id=\"IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_BACKGROUND_HOLE\" path=\"images/hole\"/>"
                          "<Image id=\"IMAGE_MINIGAME_HIDDENMATCHINGELEMENTS_FACE\" path=\"images/face\"/>"
                          "<Image id=\"IMAGE_HME_COUNTER\" path=\"images/counter\"/>";
    for (int kind = 0; kind < HiddenMatchingElements::kKinds; ++kind)
        records += "<Image id=\"" + HiddenMatchingElements::SymbolImageId(kind) + "\" path=\"images/symbol\"/>";
    for (const char* sound : {"SND_COMMON_MG_START", "SND_COMMON_MG_FINISH", "SOUND_HIDDEN_EL_CHEST_NEW_STAGE",
                              "SOUND_HIDDEN_EL_CHEST_STAGE_FINISH"})
        records += "<Sound id=\"" + std::string(sound) + "\" path=\"sounds/tone\"/>";
    for (const char* particle : {"PARTICLE_HIDDEN_EL_CHEST_MATCH", "PARTICLE_HIDDEN_EL_CHEST_POINTS",
                                 "PARTICLE_HIDDEN_EL_CHEST_COUNTER", "PARTICLE_9NC"})
        records += "<Particle id=\"" + std::string(particle) + "\" path=\"fx/spark.xml\"/>";
    return "<ResourceManifest><Resources id=\"Hme\">" + records + "</Resources></ResourceManifest>";
}

// The registry's renderer and sound manager, the files and the resources, made once: the
// levels file is the only thing each input changes.
BrioTest::MemoryFiles& World()
{
    static BrioTest::MemoryFiles* files = [] {
        auto* made = new BrioTest::MemoryFiles;
        Brio::TNoxParticleSystemInfo spark;
        spark.mTextureName = "spark.png";
        spark.nEmission = 10.0f;
        spark.fLifetime = 0.25f;
        made->Add("fx/spark.xml", Brio::WriteParticleSystemInfo(spark));
        made->Add(HiddenMatchingElements::kSceneFile, kFuzzScene);
        const auto system = std::make_shared<BrioTest::TestSystem>();
        system->mRenderer = std::make_shared<FuzzRenderer>();
        system->mSound = std::make_shared<FuzzSound>();
        const auto resources = std::make_shared<Brio::ResourceManager>();
        system->mResourceManager = resources;
        Brio::gSystem = system;
        // Never destroyed: the fakes write to a log that goes before the registry at exit.
        static const auto* kept = new std::shared_ptr<BrioTest::TestSystem>(system);
        (void)kept;
        resources->ParseResourcesData("hme.xml", Manifest());
        resources->LoadResources("Hme");
        return made;
    }();
    return *files;
}

// The stage set up holds the pairs of its positions, inside the screen's sides.
void CheckStage(const HiddenMatchingElements& game)
{
    const int positions = Brio::HiddenMatchingPositionCount(game.GetColumns(), game.GetRows());
    if (game.GetColumns() > Brio::HiddenMatchingLevelTable::kMaxSide ||
        game.GetRows() > Brio::HiddenMatchingLevelTable::kMaxSide ||
        static_cast<int>(game.GetCells().size()) != positions / 2 * 2)
        __builtin_trap();
    for (const HiddenMatchingElements::CellPtr& cell : game.GetCells()) {
        const Brio::BrioVector2 at = game.CellPosition(cell->column, cell->row);
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || cell->kind < 0 ||
            cell->kind >= HiddenMatchingElements::kKinds)
            __builtin_trap();
    }
}

void DrawStage(HiddenMatchingElements& game)
{
    CheckStage(game);
    Brio::Graphics g;
    game.Draw(g);
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Seed> seeds = {
        {"LevelsDefinition.xml",
         ReadSourceFile("data/properties/MinigameInstances/HiddenMatchingElements/LevelsDefinition.xml")}};
    for (const BrioTest::HiddenMatchingLevelCase& c : BrioTest::kHiddenMatchingLevelCases)
        seeds.push_back({std::string(c.name) + ".xml", c.xml});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrioTest::MemoryFiles& files = World();
    files.Add(Brio::kHiddenMatchingLevelsFile, std::string(reinterpret_cast<const char*>(data), size));
    HiddenMatchingElements::ResetLevelTable();
    {
        HiddenMatchingElements game(nullptr, nullptr);
        // The first stage; an empty one ends at once.
        game.BuildScene();
        if (game.GetStage() == 0) {
            DrawStage(game);
            game.FinishStage();
        }
        // The second stage comes once the first board has dropped out.
        game.UpdateTime(HiddenMatchingElements::kDropTime + 0.1f);
        DrawStage(game);
        game.RequestHint();
        game.SkipMinigame();
        game.UpdateTime(HiddenMatchingElements::kSkipWinDelay + HiddenMatchingElements::kDropTime + 0.1f);
    }
    HiddenMatchingElements::ResetLevelTable();
    return 0;
}
