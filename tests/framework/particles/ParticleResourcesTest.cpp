// Particle systems as the resource manager loads them: definition files, textures and sounds
// through the resource manager, sounds played through the sound manager, and the sprite batch
// a system draws.
#include "framework/particles/ParticleSystem.h"

#include "DefinitionFixtures.h"
#include "framework/core/StringUtils.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/ParticleManager.h"
#include "framework/particles/RandomFloat.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/SoundManager.h"
#include "support/RecordingRenderer.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace Brio;

namespace {

class TextureRenderer;

// Loads when its renderer knows the path.
class TextureImage : public BrioTest::SizedImage {
public:
    explicit TextureImage(TextureRenderer& renderer) : SizedImage(0, 0), mRenderer(renderer) {}
    bool IsLoaded() const override { return mLoaded; }
    bool LoadFromFile(const std::string& path, const std::string& alphaPath) override;

    TextureRenderer& mRenderer;
    bool mLoaded = false;
};

// A recording renderer whose images load from a table of known paths.
class TextureRenderer : public BrioTest::RecordingRenderer {
public:
    std::shared_ptr<Image> CreateImage() override { return std::make_shared<TextureImage>(*this); }

    // Images defined on the fly are loaded by their path without its extension.
    void Know(const std::string& path, int width, int height) { textures[RemoveExtension(path)] = {width, height}; }

    std::map<std::string, std::pair<int, int>> textures;  // path -> size
    std::vector<std::string> loads;                       // every path asked for
};

bool TextureImage::LoadFromFile(const std::string& path, const std::string&)
{
    mRenderer.loads.push_back(path);
    const auto it = mRenderer.textures.find(path);
    if (it == mRenderer.textures.end())
        return false;
    mWidth = it->second.first;
    mHeight = it->second.second;
    mLoaded = true;
    return true;
}

// A sound instance that writes what is done with it into its manager's log.
class LoggedInstance : public SoundInstance {
public:
    LoggedInstance(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
    void Release() override
    {
        mLog.push_back("release " + mName);
        mReleased = true;
    }
    void SetBaseVolume(float) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(float) override {}
    void SetVolume(float) override {}
    void SetPan(int) override {}
    float GetLength() override { return 1.0f; }
    bool Play(bool looping, bool) override
    {
        mLog.push_back("play " + mName + (looping ? " looping" : ""));
        return true;
    }
    void Stop() override { mLog.push_back("stop " + mName); }
    void Pause() override {}
    bool IsPlaying() override { return !mReleased; }
    bool IsReleased() override { return mReleased; }
    float GetVolume() override { return 1.0f; }
    void Update(float) override {}
    void SetFadeOutRate(float) override {}

    std::vector<std::string>& mLog;
    std::string mName;
    bool mReleased = false;
};

// Loads any sound under the next id; instances log into `log`.
class LoggedSounds : public BrioTest::NamedSounds {
public:
    std::shared_ptr<SoundInstance> GetSoundInstance(unsigned int id) override
    {
        const auto it = names.find(id);
        return it == names.end() ? nullptr : std::make_shared<LoggedInstance>(log, it->second);
    }

    std::vector<std::string> log;
};

class ParticleResourcesTest : public ::testing::Test {
protected:
    ParticleResourcesTest()
    {
        system->mRenderer = renderer;
        system->mSound = sounds;
        system->mResourceManager = resources;
    }

    // Writes a definition file into the temporary folder; returns its path.
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        return folder.Write(name, text);
    }

    // The path the system asks the resource manager for: the definition's folder and a
    // backslash, then the texture name.
    std::string TexturePath(const std::string& name) { return folder.Path() + "\\" + name; }

    BrioTest::ScopedTestSystem system;
    BrioTest::TempFolder folder;
    std::shared_ptr<TextureRenderer> renderer = std::make_shared<TextureRenderer>();
    std::shared_ptr<LoggedSounds> sounds = std::make_shared<LoggedSounds>();
    std::shared_ptr<ResourceManager> resources = std::make_shared<ResourceManager>();
};

} // namespace

TEST_F(ParticleResourcesTest, ManifestRecordsLoadTheirDefinitionTextureAndSounds)
{
    const std::string path = WriteFile("spark.xml", BrioTest::kVersion5Archive);
    renderer->Know(TexturePath("spark.png"), 16, 8);
    const std::string manifest = "<ResourceManifest><Resources id=\"Fx\"><Particle id=\"PARTICLE_SPARK\" path=\"" +
                                 path + "\"/></Resources></ResourceManifest>";
    ASSERT_TRUE(resources->ParseResourcesData("fx.xml", manifest)) << resources->GetErrorText();

    const std::shared_ptr<noxParticleSystem> spark = resources->GetParticle("PARTICLE_SPARK");
    ASSERT_TRUE(spark);
    EXPECT_EQ(spark->GetName(), "PARTICLE_SPARK");
    EXPECT_EQ(spark->GetFolder(), folder.Path() + "\\");
    EXPECT_EQ(spark->GetInfo().nEmission, 30.0f);
    EXPECT_EQ(spark->GetInfo().m_colorsActive, 3);
    ASSERT_NE(spark->GetTexture(), nullptr);
    EXPECT_EQ(spark->GetTexture()->GetWidth(), 16);
    EXPECT_EQ(spark->GetAge(), noxParticleSystem::kDead);  // a template never runs
    // The editor's absolute sound path is cut after its data folder; another stays whole.
    ASSERT_GE(spark->GetStartSoundId(), 0);
    ASSERT_GE(spark->GetEndSoundId(), 0);
    EXPECT_EQ(sounds->names[static_cast<unsigned>(spark->GetStartSoundId())], "sounds\\start.ogg");
    EXPECT_EQ(sounds->names[static_cast<unsigned>(spark->GetEndSoundId())], "sounds\\end.ogg");
}

TEST_F(ParticleResourcesTest, MissingAndMalformedDefinitionsAreReported)
{
    const std::string broken = WriteFile("broken.xml", std::string(BrioTest::kVersion5Archive).substr(0, 300));
    for (const std::string& path : {folder.Path() + "/missing.xml", broken}) {
        SCOPED_TRACE(path);
        ResourceManager manager;
        const std::string manifest = "<ResourceManifest><Resources id=\"Fx\"><Particle id=\"PARTICLE_X\" path=\"" + path +
                                     "\"/><Sound id=\"SOUND_AFTER\" path=\"after.ogg\"/></Resources></ResourceManifest>";
        EXPECT_FALSE(manager.ParseResourcesData("fx.xml", manifest));
        EXPECT_EQ(manager.GetErrorText(), "Particle file not found");
        // The record keeps a template with the default definition; the manifest was read on.
        const std::shared_ptr<noxParticleSystem> templ = manager.GetParticle("PARTICLE_X");
        ASSERT_TRUE(templ);
        EXPECT_EQ(templ->GetInfo().nEmission, 0.0f);
        EXPECT_EQ(templ->GetInfo().mTextureName, "");
        EXPECT_EQ(templ->GetTexture(), nullptr);
        EXPECT_EQ(templ->GetStartSoundId(), -1);
        EXPECT_NO_THROW(manager.GetSoundThrow("SOUND_AFTER"));
    }
}

TEST_F(ParticleResourcesTest, TextureNamedFromTheWorkingFolder)
{
    // Not found beside the definition: the name is taken from the working folder and kept
    // relative to the definition's folder.
    TNoxParticleSystemInfo info = BrioTest::FullDefinition();
    info.mTextureName = "shared/glow.png";
    const std::string path = WriteFile("glow.xml", WriteParticleSystemInfo(info));
    const std::string base = ResolveAgainstCurrentDir(folder.Path() + "\\");
    const std::string relative = GetRelativePath(base, ResolveAgainstCurrentDir(info.mTextureName));
    renderer->Know(base + relative, 4, 4);

    noxParticleSystem system;
    EXPECT_TRUE(system.LoadFromFile(path));
    ASSERT_NE(system.GetTexture(), nullptr);
    EXPECT_EQ(renderer->loads.front(), RemoveExtension(TexturePath("shared/glow.png")));
    EXPECT_EQ(renderer->loads.back(), RemoveExtension(base + relative));
    EXPECT_EQ(system.GetInfo().mTextureName, relative);
}

TEST_F(ParticleResourcesTest, StartEndAndPausedSounds)
{
    TNoxParticleSystemInfo info;
    info.fLifetime = 0.15f;  // ends in the fifth step
    info.m_soundStartPath = "fire.ogg";
    info.m_soundEndPath = "puff.ogg";
    info.m_loopedSound = true;
    info.m_delaySoundStart = 0.09f;  // starts in the third step
    const std::string path = WriteFile("fire.xml", WriteParticleSystemInfo(info));
    noxParticleSystem templ;
    templ.LoadFromFile(path);

    {
        noxParticleSystem fire(templ);
        fire.Fire();
        fire.UpdateFixedStep(2 * noxParticleSystem::kStep);
        EXPECT_TRUE(sounds->log.empty());
        fire.UpdateFixedStep(noxParticleSystem::kStep);
        EXPECT_EQ(sounds->log, std::vector<std::string>{"play fire.ogg looping"});
        fire.SetPaused(true);
        fire.SetPaused(false);
        fire.UpdateFixedStep(2 * noxParticleSystem::kStep);
        EXPECT_EQ(sounds->log, (std::vector<std::string>{"play fire.ogg looping", "stop fire.ogg",
                                                         "play fire.ogg looping", "play puff.ogg"}));
        sounds->log.clear();
    }
    // Nothing else would end the looping sound of a system that is gone.
    EXPECT_EQ(sounds->log, std::vector<std::string>{"release fire.ogg"});
}

TEST_F(ParticleResourcesTest, DrawsItsParticlesAsOneSpriteBatch)
{
    TNoxParticleSystemInfo info;
    info.mTextureName = "dot.png";
    info.fLifetime = -1.0f;
    info.nEmission = 30.0f;
    info.fParticleLifeMin = info.fParticleLifeMax = 1.0f;
    info.fSizeStart = info.fSizeEnd = 2.0f;
    info.fSpinStart = info.fSpinEnd = 1.5f;
    info.m_colors[0] = info.m_colors[1] = {1.0f, 0.5f, 0.25f, 1.0f};
    info.mbAdditiveBlend = true;
    renderer->Know(TexturePath("dot.png"), 40, 20);
    const std::string path = WriteFile("dot.xml", WriteParticleSystemInfo(info));
    noxParticleSystem templ;
    ASSERT_TRUE(templ.LoadFromFile(path));

    Graphics g;
    noxParticleSystem unfired(templ);
    unfired.Render(g);
    EXPECT_TRUE(renderer->draws.empty());

    noxParticleSystem system(templ);
    SeedRandomFloat(99);
    system.FireAt(100.0f, 50.0f);
    for (int i = 0; i < 3; ++i)
        system.UpdateFixedStep(noxParticleSystem::kStep);
    ASSERT_EQ(system.GetParticleCount(), 4);
    system.SetTintBytes(255, 255, 255, 128);  // the effective alpha is (128 / 255)^2

    g.SetColor(Color(1, 2, 3, 4));
    renderer->ClearLog();
    system.Render(g);
    EXPECT_EQ(renderer->DrawLog(), std::vector<std::string>{"batchT 4"});
    // Additive while drawing, then the context's blending again.
    EXPECT_EQ(renderer->log.front(), "blend 4,1");
    EXPECT_EQ(renderer->log.back(), "blend 4,5");
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
    EXPECT_FALSE(g.GetTintImages());

    const std::vector<SpriteItemTransformed> sprites = renderer->draws.front().spritesT;
    ASSERT_EQ(sprites.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const noxParticleSystem::Particle& p = system.GetParticle(i);
        const SpriteItemTransformed& s = sprites[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.mWidth, 40.0f);
        EXPECT_EQ(s.mHeight, 20.0f);
        EXPECT_EQ(s.mSource.mWidth, 1.0f);
        EXPECT_EQ(s.mSource.mHeight, 1.0f);
        // alpha 255 x (128/255)^2 = 64.25, red 255, green 127.5, blue 63.75, each truncated.
        EXPECT_EQ(s.mColor, 0x40FF7F3Fu);
        // Turned by spin x age, scaled by the size, placed at the emitter plus the location.
        const float angle = 1.5f * p.mAge;
        EXPECT_NEAR(s.mMatrix.m00, 2.0f * std::cos(angle), 1e-5f);
        EXPECT_NEAR(s.mMatrix.m01, 2.0f * std::sin(angle), 1e-5f);
        EXPECT_NEAR(s.mMatrix.m10, -2.0f * std::sin(angle), 1e-5f);
        EXPECT_NEAR(s.mMatrix.m20, 100.0f + p.mLocation.x, 1e-4f);
        EXPECT_NEAR(s.mMatrix.m21, 50.0f + p.mLocation.y, 1e-4f);
    }

    // The context's translation moves every sprite.
    renderer->ClearLog();
    g.SetTranslation(7.0f, 0.0f);
    system.Render(g);
    ASSERT_EQ(renderer->draws.size(), 1u);
    EXPECT_NEAR(renderer->draws.front().spritesT[0].mMatrix.m20, sprites[0].mMatrix.m20 + 7.0f, 1e-4f);
}

TEST_F(ParticleResourcesTest, ManagerDrawsItsShownSystemsInOrder)
{
    TNoxParticleSystemInfo info;
    info.mTextureName = "dot.png";
    info.fLifetime = -1.0f;
    info.fParticleLifeMin = info.fParticleLifeMax = 1.0f;
    info.m_colors[0] = info.m_colors[1] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer->Know(TexturePath("dot.png"), 8, 8);
    auto templ = std::make_shared<noxParticleSystem>();
    ASSERT_TRUE(templ->LoadFromFile(WriteFile("dot.xml", WriteParticleSystemInfo(info))));

    noxParticleManager manager;
    const auto first = manager.SpawnPS(templ, 10.0f, 0.0f);
    const auto hidden = manager.SpawnPS(templ, 20.0f, 0.0f);
    const auto last = manager.SpawnPS(templ, 30.0f, 0.0f);
    manager.SetSystemHidden(hidden, true);
    manager.Update(noxParticleSystem::kStep);  // one particle each, the hidden one's too
    EXPECT_EQ(hidden->GetParticleCount(), 1);

    Graphics g;
    renderer->ClearLog();
    manager.Render(g);
    ASSERT_EQ(renderer->DrawLog(), (std::vector<std::string>{"batchT 1", "batchT 1"}));
    EXPECT_NEAR(renderer->draws[0].spritesT[0].mMatrix.m20, 10.0f + first->GetParticle(0).mLocation.x, 1e-4f);
    EXPECT_NEAR(renderer->draws[1].spritesT[0].mMatrix.m20, 30.0f + last->GetParticle(0).mLocation.x, 1e-4f);

    manager.SetSystemHidden(hidden, false);
    renderer->ClearLog();
    manager.Render(g);
    EXPECT_EQ(renderer->DrawLog().size(), 3u);
}
