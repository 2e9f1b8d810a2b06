#pragma once

// A resource manager over files held in memory and a renderer whose images load from a table
// of known pictures: enough to read scene files that name images, fonts and particle effects.

#include "MemoryFiles.h"

#include "framework/particles/ParticleSystemInfo.h"
#include "framework/resources/ResourceManager.h"
#include "support/RecordingRenderer.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

namespace BrioTest {

// Paths compare without letter case, separator kind or extension.
inline std::string PictureKey(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    for (char& c : path)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

class PictureRenderer;

// Loads when its renderer knows the path; made from pixels, it takes their size.
class PictureImage : public SizedImage {
public:
    explicit PictureImage(PictureRenderer& renderer) : SizedImage(0, 0), mRenderer(renderer) {}
    bool IsLoaded() const override { return mLoaded; }
    bool LoadFromFile(const std::string& path, const std::string& alphaPath) override;
    bool CreateFromPixels(int width, int height, const std::uint32_t*) override
    {
        mWidth = width;
        mHeight = height;
        mLoaded = true;
        return true;
    }

    PictureRenderer& mRenderer;
    bool mLoaded = false;
};

class PictureRenderer : public RecordingRenderer {
public:
    std::shared_ptr<Brio::Image> CreateImage() override { return std::make_shared<PictureImage>(*this); }
    void Know(const std::string& path, int width, int height) { pictures[PictureKey(path)] = {width, height}; }

    std::map<std::string, std::pair<int, int>> pictures;
};

inline bool PictureImage::LoadFromFile(const std::string& path, const std::string&)
{
    const auto it = mRenderer.pictures.find(PictureKey(path));
    if (it == mRenderer.pictures.end())
        return false;
    mWidth = it->second.first;
    mHeight = it->second.second;
    mLoaded = true;
    return true;
}

// Two glyphs in an 8 x 5 sheet; ascent 5, line spacing 6.
constexpr const char* kFontScript =
    "Define CharList\n('A', 'B')\n"
    "Define WidthList\n(4, 4)\n"
    "Define RectList\n((0,0,3,5),(3,0,3,5))\n"
    "Define OffsetList\n((0,0),(0,0))\n"
    "CreateLayer               Main;\n"
    "LayerSetImage 'sheet.png';\n"
    "LayerSetAscent Main 5;\nLayerSetAscentPadding Main 0;\nLineSpacingOffset Main 1;\nLayerSetPointSize Main 5;\n";

// The registry with the picture renderer and a resource manager that has read the manifest's
// group "Scene"; the files named by the manifest are served from memory.
class SceneResources {
public:
    // The body of a Resources element, and the pictures the renderer knows besides the
    // font's sheet and the particle texture.
    SceneResources(const std::string& records, const std::map<std::string, std::pair<int, int>>& pictures)
    {
        system->mRenderer = renderer;
        system->mResourceManager = resources;
        for (const auto& [path, size] : pictures)
            renderer->Know(path, size.first, size.second);
        renderer->Know("fonts/_sheet.png", 8, 5);
        renderer->Know("fx/spark.png", 4, 4);
        files.Add("fonts/main.txt", kFontScript);
        Brio::TNoxParticleSystemInfo spark;
        spark.mTextureName = "spark.png";
        spark.nEmission = 10.0f;
        spark.fLifetime = -1.0f;
        files.Add("fx/spark.xml", Brio::WriteParticleSystemInfo(spark));
        EXPECT_TRUE(resources->ParseResourcesData("resources.xml", "<ResourceManifest><Resources id=\"Scene\">" +
                                                                       records + "</Resources></ResourceManifest>"))
            << resources->GetErrorText();
        EXPECT_TRUE(resources->LoadResources("Scene")) << resources->GetErrorText();
    }

    ScopedTestSystem system;
    MemoryFiles files;
    std::shared_ptr<PictureRenderer> renderer = std::make_shared<PictureRenderer>();
    std::shared_ptr<Brio::ResourceManager> resources = std::make_shared<Brio::ResourceManager>();
};

} // namespace BrioTest
