// A pair-matching level file as the minigame reads it: the text read as a scene, its board read
// as stages and tiles, and every stage's pair searched; the pair found must match and be the
// lowest one. Every image id names a 64 x 64 picture, so the tiles carry the names the file
// gives them.
#include "FuzzSupport.h"
#include "framework/core/System.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/MemoryFiles.h"
#include "framework/scene/Scene.h"
#include "game/minigames/pairs/TwoMatchingMinigame.h"
#include "support/NullRenderer.h"
#include "support/ServiceFakes.h"

#include <memory>

namespace {

using Brio::TwoMatchingMinigame;

// Keeps a size and no pixels, so a picture can be loaded without a file or a graphics device.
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
    // The null pixel pointer does no harm, because CreateFromPixels looks at the size alone.
    bool LoadFromFile(const std::string&, const std::string&) override { return CreateFromPixels(64, 64, nullptr); }
};

class FuzzRenderer : public BrioTest::NullRenderer {
public:
    std::shared_ptr<Brio::Image> CreateImage() override { return std::make_shared<FuzzImage>(); }
};

// The registry's renderer, made once; each input gets a fresh resource manager.
BrioTest::TestSystem& World()
{
    // The lambda runs on the first call only. The shared pointer it allocates is never deleted, so
    // the system outlives the static objects destroyed at exit and the raw pointer returned here
    // stays valid.
    static BrioTest::TestSystem* system = [] {
        const auto made = std::make_shared<BrioTest::TestSystem>();
        made->mRenderer = std::make_shared<FuzzRenderer>();
        Brio::gSystem = made;
        static const auto* kept = new std::shared_ptr<BrioTest::TestSystem>(made);
        (void)kept;
        return made.get();
    }();
    return *system;
}

const char* const kSets[] = {"First", "Second", "Third", "Fourth"};

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    std::vector<Seed> seeds;
    for (const char* set : kSets)
        seeds.push_back({std::string(set) + ".xml",
                         ReadSourceFile("data/properties/MinigameInstances/TwoMatchingLevels/" + std::string(set) +
                                        ".xml")});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrioTest::TestSystem& world = World();
    // Replaced before the scene loads, so that resources from one input cannot affect the next.
    world.mResourceManager = std::make_shared<Brio::ResourceManager>();
    BrioTest::MemoryFiles files;
    files.Add("levels/fuzz.xml", std::string(reinterpret_cast<const char*>(data), size));
    const auto scene = Brio::Scene::Create();
    if (!scene->LoadFile("levels/fuzz.xml"))
        return 0;
    const std::vector<TwoMatchingMinigame::sMatchLevel> levels = TwoMatchingMinigame::ReadLevels(*scene);
    for (const TwoMatchingMinigame::sMatchLevel& level : levels) {
        for (const TwoMatchingMinigame::sMatchElement& element : level.elements) {
            TwoMatchingMinigame::ImageScaledDown(element.rotation);
            // Elements fresh from the file must have kind 0.
            if (element.kind != 0)
                __builtin_trap();
        }
        int first = -1;
        int second = -1;
        if (!TwoMatchingMinigame::FindPairIn(level.elements, first, second))
            continue;
        // The range tests come first and short-circuit, so Matches is never given an index outside
        // the list. With six elements the pair (1, 4) passes on to Matches, while (4, 1) and (2,
        // 6) trap at once.
        if (first < 0 || second <= first || second >= static_cast<int>(level.elements.size()) ||
            !TwoMatchingMinigame::Matches(level.elements[static_cast<std::size_t>(first)],
                                          level.elements[static_cast<std::size_t>(second)]))
            __builtin_trap();
        // Looks for an earlier partner between the two: for the pair (1, 4), elements 2 and 3 are
        // compared with element 1, and a match with either traps because the search should have
        // stopped there. Element 0 comes before the first and cannot trap.
        for (int j = 0; j < second; ++j)
            if (j != first && TwoMatchingMinigame::Matches(level.elements[static_cast<std::size_t>(first)],
                                                           level.elements[static_cast<std::size_t>(j)]) &&
                j > first)
                __builtin_trap();
    }
    return 0;
}
