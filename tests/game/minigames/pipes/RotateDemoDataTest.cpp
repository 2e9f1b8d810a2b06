// The demo level sets of the rotating pipes as the game reads them from the built Game.pak:
// every level described, its hint numbers running along one path from the start to the end,
// solved by turning the pieces of that path whatever the random pieces and turns, and the
// scenes holding the clips and resources the minigame names.
#include "PipesTestSupport.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/app/BrioAppBase.h"
#include "framework/core/Random.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PropertiesParser.h"
#include "framework/scene/ObjectDesc.h"
#include "framework/resources/ResourceManager.h"
#include "game/minigames/common/MinigameRandom.h"
#include "support/OffscreenRenderer.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace BrioTest;
using namespace Brio;

namespace {

// A scene file and the number of levels it has to declare. The first test compares that number
// with what the reader finds; the solving test uses it as its loop bound.
struct DemoSet {
    const char* file;
    int levels;
};

// The three scene tests run over this list, so a set added here is checked for its description,
// its solution and its clips and resources.
const DemoSet kSets[] = {
    {"properties/SceneA_Rotate.xml", 2},
    {"properties/SceneL_Rotate.xml", 3},
};

class RotateDemoData : public ::testing::Test {
protected:
    // gtest calls this once before the first test of the suite, so the archive is mounted a single
    // time and the result kept in a static for all the tests.
    static void SetUpTestSuite()
    {
        // The interface is tested for null before it is used; either failure leaves sMounted
        // false.
        sMounted = GetPakInterface() && GetPakInterface()->MountArchive(BRIO_GAME_PAK, "");
    }
    // A fatal failure in SetUp keeps the test body from running, so a missing archive is reported
    // by its path and not as a row of missing scenes.
    void SetUp() override { ASSERT_TRUE(sMounted) << BRIO_GAME_PAK; }

    // The scene, and what its reader reported (the resources it did not find).
    static boost::shared_ptr<Scene> Load(const char* file, std::string* reported = nullptr)
    {
        ::testing::internal::CaptureStderr();
        const auto scene = Scene::Create();
        const bool loaded = scene->LoadFile(file);
        // The capture has to end on every path: gtest allows one stderr capture at a time, and the
        // next Load starts another.
        const std::string text = ::testing::internal::GetCapturedStderr();
        // A check that does not stop the function, because gtest's fatal assertions work only in
        // functions returning void. The caller gets the scene even after a failed load.
        EXPECT_TRUE(loaded) << file << ": " << scene->GetLoadMessage();
        if (reported)
            *reported = text;
        return scene;
    }

    static bool sMounted;
};

// False until the suite's set-up has mounted the archive.
bool RotateDemoData::sMounted = false;

} // namespace

TEST_F(RotateDemoData, EveryLevelIsDescribedWithItsHintAlongOnePathUnderItsHinge)
{
    for (const DemoSet& set : kSets) {
        SCOPED_TRACE(set.file);
        const auto scene = Load(set.file);
        const RotateLevelReader reader(*scene, set.file);
        int count = 0;
        std::string error;
        // Fatal, since the loop below runs up to the count that was read.
        ASSERT_TRUE(reader.ReadLevelCount(count, error)) << error;
        EXPECT_EQ(count, set.levels);
        for (int index = 0; index < count; ++index) {
            SCOPED_TRACE("level " + std::to_string(index));
            sPipeGrid grid;
            PipeHintMap hints;
            std::string refusal;
            ASSERT_TRUE(reader.LoadLevel(index, grid, hints, &refusal)) << refusal;
            std::string fault;
            // HintPath returns an empty path and fills fault when the first or last hint is not
            // the cell a point faces, or when two hints in sequence are not neighbours.
            const std::vector<Joint> path = HintPath(grid, hints, fault);
            ASSERT_FALSE(path.empty()) << fault;
            // The path's pieces are given, so no random kind can break it, and each can join
            // its two sides.
            for (const Joint& joint : path) {
                // The grid has been loaded but not built, so the kind is what the scene gives,
                // before any random choice.
                const int kind = grid.GetKind(joint.at.first, joint.at.second);
                EXPECT_EQ(kind, joint.out == sPipeCell::Opposite(joint.in) ? kPipeStraight : kPipeCorner)
                    << joint.at.first << ", " << joint.at.second;
            }
            // The start lies under the spout, above the middle column; the end below the column
            // of the hinge this level opens, where the outlet stands; the hinges apart.
            const int middle = (grid.GetWidth() - 1) / 2;
            EXPECT_EQ(grid.GetStartPlace(), (sPipePoint{kPipeDown, 0, middle}));
            EXPECT_EQ(grid.GetEndPlace().direction, kPipeUp);
            // A hinge position is a column offset from the middle, so it can be negative: with the
            // middle at 3 and the end at column 1 it is -2. Level 0 opens hinge 1, hence index +
            // 1.
            EXPECT_EQ(grid.GetEndPlace().column - middle, reader.ReadHingePosition(index, index + 1));
            const int hinges[] = {reader.ReadHingePosition(index, 1), reader.ReadHingePosition(index, 2),
                                  reader.ReadHingePosition(index, 3)};
            // Strictly rising, so the hinges run from left to right and no two share a column.
            EXPECT_TRUE(hinges[0] < hinges[1] && hinges[1] < hinges[2]);
        }
        // A finished set opened again plays the built-in level.
        sPipeGrid grid;
        PipeHintMap hints;
        std::string refusal;
        // Levels count from 0, so count is one past the last. LoadLevel returns false but still
        // fills the grid, and the empty refusal tells this case from a level with faulty data.
        EXPECT_FALSE(reader.LoadLevel(count, grid, hints, &refusal));
        EXPECT_EQ(refusal, "");
        // The built-in level starts left of the third row, unlike the sets' own levels, which
        // start above the middle column. That shows which level was loaded.
        EXPECT_EQ(grid.GetStartPlace(), (sPipePoint{kPipeRight, 2, 0}));
        EXPECT_FLOAT_EQ(reader.ReadHintDelay(), 0.1f);
        EXPECT_EQ(reader.ReadHintParticle(), "PARTICLE_ROT_HINT");
    }
}

TEST_F(RotateDemoData, EveryLevelIsSolvedByTurningThePiecesAlongItsHint)
{
    for (const DemoSet& set : kSets) {
        const auto scene = Load(set.file);
        const RotateLevelReader reader(*scene, set.file);
        for (int index = 0; index < set.levels; ++index) {
            int alreadySolved = 0;
            // Each seed gives another choice of random pieces and start turns for the same level,
            // while the hint cells stay the same.
            for (unsigned seed = 1; seed <= 25; ++seed) {
                SCOPED_TRACE(std::string(set.file) + " level " + std::to_string(index) + " seed " +
                             std::to_string(seed));
                // Both generators are seeded before the level is loaded and built: one picks the
                // random kinds, the other the start turns. A failing seed named in the trace can
                // then be repeated.
                SRand(seed);
                SeedMinigameRand(seed);
                sPipeGrid grid;
                PipeHintMap hints;
                ASSERT_TRUE(reader.LoadLevel(index, grid, hints));
                grid.Build();
                // Counts the boards on which the oil arrives before any click; true adds 1.
                alreadySolved += grid.CheckFlow();
                std::string fault;
                const std::vector<Joint> path = HintPath(grid, hints, fault);
                ASSERT_FALSE(path.empty()) << fault;
                // The clicks a player makes, planned from the pieces' ends, in hint order.
                for (const Joint& joint : path) {
                    sPipeCell& cell = grid.GetCell(joint.at.first, joint.at.second);
                    // Between 0 and 3 clicks, worked out on a copy of the cell. A piece that
                    // already joins its two sides gets none.
                    const std::optional<int> clicks = TurnsToJoin(cell, joint.in, joint.out);
                    ASSERT_TRUE(clicks);
                    for (int k = 0; k < *clicks; ++k)
                        cell.Turn();
                }
                EXPECT_TRUE(grid.CheckFlow());
                // Besides arriving, the oil must reach the end from the last cell of the hint
                // path.
                EXPECT_EQ(grid.GetEnd().cameFrom, &grid.GetCell(path.back().at.first, path.back().at.second));
            }
            // At most 2 of the 25 seeds may give a board that is solved from the start.
            EXPECT_LT(alreadySolved, 3) << "the start turns leave the level to be solved";
        }
    }
}

TEST_F(RotateDemoData, TheScenesHoldTheClipsAndFindTheResourcesTheMinigameNames)
{
    ScopedTestSystem system;
    // The fakes are put in first; the real renderer and resource manager set below then take their
    // places, since images and textures are really loaded here.
    FillWithFakes(*system);
    const std::shared_ptr<D3D9Renderer> renderer = OffscreenRenderer(1024, 768);
    ASSERT_NE(renderer, nullptr);
    system->mRenderer = renderer;
    const auto resources = std::make_shared<ResourceManager>();
    system->mResourceManager = resources;
    // The lists have to be parsed before any image, particle or scene below is looked up by name.
    for (const char* manifest : {"properties/MiraVost_res.xml", "properties/MiraVost_res_sounds.xml"})
        ASSERT_TRUE(resources->ParseResourcesFile(manifest)) << resources->GetErrorText();

    for (const char* image : {"IMAGE_ROTATE_PIPE1", "IMAGE_ROTATE_PIPE2", "IMAGE_ROTATE_BASE", "IMAGE_ROTATE_WHEEL"}) {
        // The record shows that the list names the image and in which group; GetImage further down
        // shows that the picture itself can be had.
        const ResourceManager::ImageRes* record = resources->FindImageRes(image);
        ASSERT_NE(record, nullptr) << image;
        EXPECT_EQ(record->mGroup, "RotateGame") << image;
        EXPECT_NE(resources->GetImage(image), nullptr) << image;
    }
    // The cells are square, and the corner piece's box covers the cell its button reacts on.
    Image* base = resources->GetImage("IMAGE_ROTATE_BASE");
    Image* corner = resources->GetImage("IMAGE_ROTATE_PIPE1");
    ASSERT_TRUE(base && corner);
    EXPECT_EQ(base->GetCelWidth(), base->GetCelHeight());
    EXPECT_EQ(corner->GetCelWidth(), base->GetCelWidth());
    EXPECT_EQ(corner->GetCelHeight(), base->GetCelHeight());
    for (const char* particle : {"PARTICLE_ROT_RESET", "PARTICLE_ROT_HINT"}) {
        // Inside this loop system is the particle system and hides the test system of the same
        // name.
        const std::shared_ptr<noxParticleSystem> system = resources->GetParticle(particle);
        ASSERT_NE(system, nullptr) << particle;
        EXPECT_NE(system->GetTexture(), nullptr) << particle;
    }
    // Asked only after the images and particles were fetched, so it covers more than the parsing
    // of the lists.
    EXPECT_FALSE(resources->HadError()) << resources->GetErrorText();

    std::vector<std::string> clips = {"_root.Rotate.Pipes", "_root.Rotate.Hinges",   "_root.Rotate.FinalTubes",
                                      "_root.Rotate.Out.OilAnim", "_root.Rotate.Out.Oil", "_root.Rotate.Spout",
                                      "_root.Rotate.OilAnim", "_root.Rotate.Oil",    "_root.ResetArea",
                                      "_root.Menu"};
    // Hinges and final tubes are numbered from 1 to 3. Each number adds three hinge clips and two
    // tube clips, 15 in all, to the ten names above.
    for (int k = 1; k <= 3; ++k) {
        for (const char* hinge : {"Hinge", "RustHinge", "GlowHinge"})
            clips.push_back("_root.Rotate.Hinges." + std::string(hinge) + std::to_string(k));
        for (const char* tube : {"Base", "Tube"})
            clips.push_back("_root.Rotate.FinalTubes." + std::string(tube) + std::to_string(k));
    }
    for (const DemoSet& set : kSets) {
        SCOPED_TRACE(set.file);
        std::string reported;
        const auto scene = Load(set.file, &reported);
        // The captions' fonts come with the start's common groups, which this test does not load.
        std::string missing;
        // Goes through the report line by line and drops only the lines about fonts, so any other
        // resource that was not found fails the check with its own line.
        std::istringstream lines(reported);
        for (std::string line; std::getline(lines, line);)
            if (line.find(": font '") == std::string::npos)
                missing += line + "\n";
        EXPECT_EQ(missing, "") << "every resource the scene names is in the lists";
        for (const std::string& clip : clips)
            EXPECT_TRUE(scene->GetClip(clip)) << clip;
        // Read against a fresh description as the default; the width and height must be above 0
        // for the area to cover anything.
        sActiveObjectDesc reset;
        EXPECT_TRUE(scene->ReadActiveObjectDesc("ResetAreaDef", reset, sActiveObjectDesc()));
        EXPECT_GT(reset.mWidth, 0);
        EXPECT_GT(reset.mHeight, 0);
    }

    // The help page (its font comes with the common groups of the start).
    const auto help = Load("properties/QuestionHints/Rotate.xml");
    ASSERT_TRUE(help->GetClip("_root.Page"));
    // One panel, one title and three lines make the five children.
    EXPECT_EQ(help->GetClip("_root.Page")->GetChildCount(), 5) << "its panel, its title and three lines";
    resources->DeleteResources("");
}

TEST_F(RotateDemoData, TheTutorialAndHelpTextsAreThere)
{
    BrioAppBase app;
    // The parser is given the app and puts the strings it reads there, which is why they are
    // looked up through app afterwards.
    PropertiesParser parser(&app);
    ASSERT_TRUE(parser.ParsePropertiesFile("properties\\localized\\Rotate.xml")) << parser.GetErrorText();
    // The ids are checked by name and not as an unbroken run: the hints listed go from 4 to 6.
    for (const char* id : {"ROTATE_HINT_1", "ROTATE_HINT_2", "ROTATE_HINT_3", "ROTATE_HINT_4", "ROTATE_HINT_6",
                           "ROTATE_HINT_7", "ROTATE_HELP_TITLE", "ROTATE_HELP_TURN", "ROTATE_HELP_PATH",
                           "ROTATE_HELP_RESET"}) {
        // Looked up with find, so an id that is absent fails separately from one whose text is
        // empty.
        const auto text = app.GetStrings().find(id);
        ASSERT_NE(text, app.GetStrings().end()) << id;
        EXPECT_FALSE(text->second.empty()) << id;
    }
}
