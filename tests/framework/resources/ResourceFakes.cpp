/*
 * Answers the resource manager in place of a real renderer and sound manager, and writes down what
 * it asks for. An image logs its calls in the renderer that made it, and a load succeeds, fails or
 * takes its size by that renderer's tables, which a test fills beforehand. ResourceSystem puts the
 * renderer, the sound recorder and a resource manager into one registry. The methods lock a mutex
 * around logs and tables, as loads may come from a loader thread.
 */
#include "ResourceFakes.h"

#include <algorithm>

namespace BrioTest {

std::shared_ptr<Brio::ImageTexture> RecordingImage::CreateTexture(int width, int height)
{
    mRenderer->Record("CreateTexture " + std::to_string(width) + "x" + std::to_string(height));
    // With false the texture reports no device texture, whereas that of a loaded image follows
    // mTexturesCreated.
    mTexture = std::make_shared<RecordingTexture>(width, height, false);
    return mTexture;
}

bool RecordingImage::SetTexture(const std::shared_ptr<Brio::ImageTexture>& texture)
{
    mRenderer->Record("SetTexture");
    mTexture = texture;
    // Taking over a shared texture is not a load: IsLoaded stays false until LoadFromFile
    // succeeds.
    mLoaded = false;
    return true;
}

bool RecordingImage::LoadFromFile(const std::string& path, const std::string& alphaPath)
{
    // Stands before the lock below because Record takes the same mutex, which is not recursive. A
    // load that then fails is in the log as well.
    mRenderer->Record("Load " + path + " " + alphaPath);
    std::pair<int, int> size(32, 32);
    {
        std::lock_guard<std::mutex> lock(mRenderer->mMutex);
        if (mRenderer->mBroken.count(path))
            return false;
        const auto it = mRenderer->mSizes.find(path);
        if (it != mRenderer->mSizes.end())
            size = it->second;
    }
    mWidth = size.first;
    mHeight = size.second;
    // An atlas image that has a texture keeps it, so the images of one atlas go on sharing the
    // same object.
    if (!mInAtlas || !mTexture)
        mTexture = std::make_shared<RecordingTexture>(mWidth, mHeight, mRenderer->mTexturesCreated);
    mName = path;
    mAlphaName = alphaPath;
    mLoaded = true;
    return true;
}

std::shared_ptr<Brio::Image> ImageRecordingRenderer::CreateImage()
{
    Record("CreateImage");
    return std::make_shared<RecordingImage>(this);
}

std::vector<std::string> ImageRecordingRenderer::Log() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLog;
}

int ImageRecordingRenderer::Count(const std::string& prefix) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(std::count_if(mLog.begin(), mLog.end(), [&](const std::string& entry) {
        return entry.compare(0, prefix.size(), prefix) == 0;
    }));
}

void ImageRecordingRenderer::Record(const std::string& entry)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLog.push_back(entry);
}

bool SoundRecorder::LoadSound(unsigned int id, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Comes before the check, so failed attempts are logged too.
    mLog.push_back("Load " + std::to_string(id) + " " + name);
    if (mBroken.count(name))
        return false;
    mLoaded[id] = name;
    return true;
}

void SoundRecorder::ReleaseSound(unsigned int id)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLog.push_back("Release " + std::to_string(id));
    mLoaded.erase(id);
}

int SoundRecorder::GetFreeSoundId()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Gives the lowest id not in use: with 0 and 2 taken it is 1, and with a capacity of 0 it is
    // -1.
    for (int id = 0; id < mCapacity; ++id)
        if (!mLoaded.count(static_cast<unsigned int>(id)))
            return id;
    return -1;
}

int SoundRecorder::GetNumSounds()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mLoaded.size());
}

ResourceSystem::ResourceSystem()
    : mRenderer(std::make_shared<ImageRecordingRenderer>()), mSound(std::make_shared<SoundRecorder>())
{
    mSystem->mRenderer = mRenderer;
    mSystem->mSound = mSound;
    mSystem->mResourceManager = std::make_shared<Brio::ResourceManager>();
}

std::vector<std::string> GroupIds(Brio::ResourceManager& resources, const std::string& group)
{
    std::vector<std::string> ids;
    for (Brio::ResourceManager::BaseRes* record : resources.StartLoadResources(group))
        ids.push_back(record->mId);
    return ids;
}

} // namespace BrioTest
