// The demo data's manifests, atlases, images and fonts read through the resource manager, the
// renderer on an off-screen device, the image decoders and the bitmap fonts.
#include "ResourceFakes.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/graphics/Font.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "support/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Brio;

namespace {

// Parsed before any group is loaded, because the group names used below have to be defined first.
const char* const kManifests[] = {
    "properties/MiraVost_res.xml",        "properties/MiraVost_res_fonts.xml", "properties/MiraVost_res_mgBackgr.xml",
    "properties/MiraVost_res_sounds.xml", "properties/2DGame_res2.xml",
};
const char* const kAtlases[] = {
    "properties/atlases/TitleScreen_atlas.xml", "properties/atlases/WowScreen_atlas.xml",
    "properties/atlases/Common_atlas_1.xml", "properties/atlases/Common_atlas_2.xml",
};

} // namespace

// Runs the real chain of archive, manifests, atlases and groups, with only the sound replaced by a
// recorder and the device kept off-screen.
TEST(DemoDataResources, TheDemoGroupsLoadFromGamePak)
{
    // The files are read out of this archive, so it has to be mounted before the first manifest is
    // parsed.
    ASSERT_TRUE(GetPakInterface()->MountArchive(BRIO_GAME_PAK, ""));
    BrioTest::ScopedTestSystem system;
    const std::shared_ptr<D3D9Renderer> renderer = BrioTest::OffscreenRenderer(64, 64);
    ASSERT_NE(renderer, nullptr);
    // Renderer, sound and resource manager are all put into the test system before the first
    // manifest is parsed.
    system->mRenderer = renderer;
    system->mSound = std::make_shared<BrioTest::SoundRecorder>();
    auto resources = std::make_shared<ResourceManager>();
    system->mResourceManager = resources;

    for (const char* manifest : kManifests)
        EXPECT_TRUE(resources->ParseResourcesFile(manifest)) << resources->GetErrorText();
    for (const char* atlas : kAtlases)
        EXPECT_TRUE(resources->LoadAtlasSet(atlas)) << atlas;
    for (const char* group : {"TitleScreen", "WowScreen", "CommonGame1", "CommonGame2"})
        EXPECT_TRUE(resources->LoadResources(group)) << group << ": " << resources->GetErrorText();

    Image* bar = resources->GetImage("IMAGE_TITLE_LOADING_SCREEN_LOAD_BAR");
    Image* border = resources->GetImage("IMAGE_TITLE_LOADING_SCREEN_LOAD_BAR_BORDER");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(border, nullptr);
    EXPECT_TRUE(bar->IsLoaded());
    EXPECT_TRUE(bar->mInAtlas);
    // Two image ids with one texture show that both were cut from the same atlas and not loaded
    // separately.
    EXPECT_EQ(bar->GetTexture(), border->GetTexture());
    const std::shared_ptr<Font> font = resources->GetFont("FONT_DEFAULT");
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->GetHeight(), 0.0f);

    // A temporary file takes the report. Its write position being above 0 proves that something
    // was written, without fixing the wording.
    std::FILE* report = std::tmpfile();
    resources->DumpTextureInfo(report);
    EXPECT_GT(std::ftell(report), 0);
    std::fclose(report);
    // Resources are deleted while the renderer and the test system are still in place.
    resources->DeleteResources("");
}
