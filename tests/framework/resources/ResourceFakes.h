#pragma once

// A renderer whose images and textures record what the resource manager does with them, a
// sound manager that records its loads, a registry holding them with a resource manager, and
// the lookup of an image record.

#include "framework/resources/ResourceManager.h"
#include "framework/sound/SoundManager.h"
#include "support/NullRenderer.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace BrioTest {

class ImageRecordingRenderer;

class RecordingTexture : public Brio::ImageTexture {
public:
    RecordingTexture(int width, int height, bool created)
    {
        mWidth = width;
        mHeight = height;
        mSizeBytes = width * height * 4;
        mCreated = created;
    }
    bool IsCreated() const override { return mCreated; }
    bool Realize() override { return true; }

    bool mCreated;
};

// Loads take their size from the renderer's table; a path the renderer calls broken fails.
class RecordingImage : public Brio::Image {
public:
    explicit RecordingImage(ImageRecordingRenderer* renderer) : mRenderer(renderer) {}

    bool Apply(int) override { return false; }
    std::shared_ptr<Brio::ImageTexture> CreateTexture(int width, int height) override;
    std::shared_ptr<Brio::ImageTexture> GetTexture() override { return mTexture; }
    bool SetTexture(const std::shared_ptr<Brio::ImageTexture>& texture) override;
    bool IsLoaded() const override { return mLoaded; }
    bool LoadFromFile(const std::string& path, const std::string& alphaPath) override;
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(int, int, const std::uint32_t*) override { return false; }
    bool HasTexture() const override { return mTexture != nullptr; }

    ImageRecordingRenderer* mRenderer;
    std::shared_ptr<Brio::ImageTexture> mTexture;
    bool mLoaded = false;
};

class ImageRecordingRenderer : public NullRenderer {
public:
    std::shared_ptr<Brio::Image> CreateImage() override;

    // What happened, in order: "CreateImage", "Load <path> <alpha path>",
    // "CreateTexture <w>x<h>", "SetTexture".
    std::vector<std::string> Log() const;
    int Count(const std::string& prefix) const;
    void Record(const std::string& entry);

    mutable std::mutex mMutex;
    std::vector<std::string> mLog;
    std::map<std::string, std::pair<int, int>> mSizes;  // by path; 32 x 32 otherwise
    std::set<std::string> mBroken;
    bool mTexturesCreated = true;  // textures of loaded images report a device texture
};

class SoundRecorder : public Brio::SoundManager {
public:
    bool Init() override { return true; }
    bool IsInitialized() override { return true; }
    int FindOrLoadSound(const std::string&) override { return -1; }
    bool LoadSound(unsigned int id, const std::string& name) override;
    void ReleaseSound(unsigned int id) override;
    void SetVolume(float) override {}
    bool SetBaseVolume(unsigned int, float) override { return true; }
    bool SetBasePan(unsigned int, int) override { return true; }
    std::shared_ptr<Brio::SoundInstance> GetSoundInstance(unsigned int) override { return nullptr; }
    float GetSoundLength(unsigned int) override { return 0.0f; }
    void ReleaseAllSounds() override {}
    void ReleaseAllInstances() override {}
    float GetMasterVolume() override { return 1.0f; }
    void SetMasterVolume(float) override {}
    void StopAllSounds() override {}
    int GetFreeSoundId() override;
    int GetNumSounds() override;
    void Update(float) override {}

    std::mutex mMutex;
    std::map<unsigned int, std::string> mLoaded;  // id -> name
    std::vector<std::string> mLog;                 // "Load <id> <name>", "Release <id>"
    std::set<std::string> mBroken;
    int mCapacity = 256;
};

// A registry with a recording renderer, a recording sound manager and a resource manager.
class ResourceSystem {
public:
    ResourceSystem();
    Brio::ResourceManager& Resources() { return *mSystem->mResourceManager; }

    ScopedTestSystem mSystem;
    std::shared_ptr<ImageRecordingRenderer> mRenderer;
    std::shared_ptr<SoundRecorder> mSound;
};

// The records of a group list, as "id" entries in list order.
std::vector<std::string> GroupIds(Brio::ResourceManager& resources, const std::string& group);

// The image record of `id`, or a blank one (and a failure) when the manifest has none.
inline Brio::ResourceManager::ImageRes& ImageRecord(Brio::ResourceManager& resources, const std::string& id)
{
    Brio::ResourceManager::ImageRes* record = resources.FindImageRes(id);
    EXPECT_NE(record, nullptr) << id;
    static Brio::ResourceManager::ImageRes none;
    return record ? *record : none;
}

} // namespace BrioTest
