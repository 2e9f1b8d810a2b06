#pragma once

// The catalogue of the game's resources: records read from XML manifests (images, sounds,
// fonts, music files and particle systems), sorted into named groups, loaded group by group or
// on demand, and placed into shared atlas textures by atlas files.
//
// Threads: the main thread, the loading thread and the background loader use one manager.
// Every catalogue, group list, record field and the error state are guarded by one lock, which
// is never held while the manager calls the renderer, the sound manager, a font or a decoder,
// so a thread that holds the renderer's lock (a frame being drawn) can always use the manager,
// nor across the reading of a manifest, which takes it only to add each record it read.
// A record that another thread is loading is not waited for: its image object (perhaps not yet
// filled) is handed out, or the load counts as done by the other thread.

#include "framework/core/DataText.h"
#include "framework/core/ResourceLookup.h"
#include "framework/graphics/Renderer.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Brio {

class Font;
class SoundManager;
class XMLElement;
class XMLParser;
class noxParticleSystem;

enum AnimType : int {
    ANIM_NONE = 0,
    ANIM_ONCE = 1,
    ANIM_PINGPONG = 2,
    ANIM_LOOP = 3,
};

// Frame timing of an animated image; times are in the caller's units (hundredths of a second
// for the image renderables).
struct AnimInfo {
    int mType = ANIM_NONE;
    int mFrameDelay = 1;
    int mNumCels = 1;                 // frames in one cycle
    std::vector<int> mPerFrameDelay;  // empty: every frame lasts mFrameDelay
    std::vector<int> mFrameMap;       // cel of each frame; empty: frame i shows cel i
    int mTotalAnimTime = 0;           // length of one cycle

    // Extends the per-frame list with zeros up to frame first; a negative frame does nothing.
    void SetPerFrameDelay(int frame, int delay);
    // Fills the cel count, the ping-pong frame map, the per-frame delays and the total time.
    void Compute(int cels, int beginDelay, int endDelay, int pongDelay);
    // The cel shown at a time; a negative time counts as 0.
    int GetCel(int time) const;
};

// Thrown by the lookups that must find their resource; carries the recorded error text.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string text) : mText(std::move(text)) {}
    const char* what() const noexcept override { return mText.c_str(); }
    const std::string& GetText() const { return mText; }

    std::string mText;
};

class ResourceManager : public ResourceLookup {
public:
    enum ResType : int {
        ResType_Image = 0,
        ResType_Sound = 1,
        ResType_Font = 2,
        ResType_Music = 3,
        ResType_Particle = 4,
    };

    // One "Atlas" element: the texture its images share, made by the first one loaded.
    struct AtlasDesc {
        std::weak_ptr<ImageTexture> mTexture;
        int mWidth = 1;
        int mHeight = 1;
        int mImageCount = 0;  // atlas images that use it
    };

    // Where an image record lies in its atlas, until the record is loaded.
    struct AtlasInfo {
        int mX = 0;
        int mY = 0;
        bool mRotated = false;
        std::shared_ptr<AtlasDesc> mAtlas;
        std::string mSource;  // the atlas file and line that placed it, for messages
    };

    // A resource record. A music record is a plain one.
    class BaseRes {
    public:
        explicit BaseRes(int type) : mType(type) {}
        virtual ~BaseRes() = default;
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        // Lets go of the loaded object (nothing for a plain record).
        virtual void Release() {}

        int mType;
        std::string mId;     // default id prefix included
        std::string mGroup;  // group current when the record was defined
        std::string mPath;   // default path prefix included, as written

        // Load bookkeeping, under the manager's lock: a load of this record runs on some
        // thread; how many times the record was released (a load finishing after a release
        // keeps nothing).
        bool mLoading = false;
        unsigned mReleases = 0;
    };

    class ImageRes : public BaseRes, public ImageResourceRecord {
    public:
        ImageRes() : BaseRes(ResType_Image) {}
        void Release() override;

        int GetStoredWidth() const override { return mW; }
        int GetStoredHeight() const override { return mH; }
        float GetCelWidth() const override { return mCelWidth; }
        float GetCelHeight() const override { return mCelHeight; }
        const AnimInfo* GetAnimInfo() const override { return &mAnimInfo; }
        const std::string& GetId() const override { return mId; }
        int GetAnimCel(float time) const override;

        std::shared_ptr<Image> mImage;  // loaded, or prepared by an atlas and not yet loaded
        int mRows = 1;
        int mCols = 1;
        float mCelWidth = 1.0f;
        float mCelHeight = 1.0f;
        AnimInfo mAnimInfo;
        std::shared_ptr<AtlasInfo> mAtlasPlace;
        int mW = -1;  // nominal width reported by the image; -1: its real width
        int mH = -1;
        // The last load failed: lookups hand out nothing and do not retry until the record is
        // released or placed anew; a group load retries.
        bool mLoadFailed = false;
    };

    class SoundRes : public BaseRes {
    public:
        SoundRes() : BaseRes(ResType_Sound) {}
        void Release() override;

        int mSoundId = -1;  // -1: not loaded
        std::weak_ptr<SoundManager> mSoundManager;  // the one that holds the id
    };

    class FontRes : public BaseRes {
    public:
        FontRes() : BaseRes(ResType_Font) {}
        void Release() override { mFont.reset(); }

        std::shared_ptr<Font> mFont;
        float mScaleX = 1.0f;  // "corScaleX"
        float mScaleY = 1.0f;  // "corScaleY"
        bool mUpper = false;
        bool mFiltering = false;
    };

    class ParticleRes : public BaseRes {
    public:
        ParticleRes() : BaseRes(ResType_Particle) {}

        std::shared_ptr<noxParticleSystem> mParticleSystem;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::list<BaseRes*>;

    ResourceManager();
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // --- manifests ---
    // Reads one manifest; true when no error is recorded afterwards.
    bool ParseResourcesFile(const std::string& path);
    // The same for a manifest held in memory; name stands for its file in messages.
    bool ParseResourcesData(const std::string& name, const std::string& bytes);
    std::string GetErrorText() const;
    bool HadError() const;
    // Records an error; while a manifest is read, its line and file are appended.
    void Fail(const std::string& text);
    // Asked between the sections and records of a manifest and the images of an atlas, on the
    // thread that reads: true ends the reading there with an error, as when the program is
    // ending. Set before any reading starts.
    void SetStopCheck(std::function<bool()> check) { mStopCheck = std::move(check); }

    // --- lookups ---
    // The image of an id (or of a path), loaded on demand; flag: the image's own file
    // supplies its alpha (fonts). Empty for an empty id or an image that fails to load.
    std::shared_ptr<Image> GetImageShared(const std::string& id, bool flag = false);
    Image* GetImage(const std::string& id);
    Image* GetImageThrow(const std::string& id);
    // For images shown once: a record found by path or defined now keeps no reference.
    std::shared_ptr<Image> GetImageOnce(const std::string& id);
    bool HasImage(const std::string& id) const;
    // By id, else by path (extension removed, letter case and separators ignored).
    ImageRes* FindImageRes(const std::string& id) const;
    // The sound id of the record (-1 when not loaded); an unknown id is defined and loaded.
    int GetSoundId(const std::string& id);
    int GetSoundThrow(const std::string& id);
    // ResourceLookup: GetImage and GetSoundId.
    Image* LookUpImage(const std::string& id) override { return GetImage(id); }
    int LookUpSoundId(const std::string& id) override { return GetSoundId(id); }
    std::shared_ptr<Font> GetFont(const std::string& id) const;
    std::shared_ptr<Font> GetFontThrow(const std::string& id);
    std::shared_ptr<Font> GetFontByPath(const std::string& path) const;
    std::string GetMusicThrow(const std::string& id);
    std::shared_ptr<noxParticleSystem> GetParticle(const std::string& id) const;
    std::shared_ptr<noxParticleSystem> GetParticleThrow(const std::string& id);
    // Image, sound and font records of the group.
    int GetNumResources(const std::string& group) const;

    // --- records defined on the fly ---
    ImageRes* DefineImageOnTheFly(const std::string& name);
    ImageRes* DefineAndLoadImage(const std::string& name, bool flag);
    int DefineSoundOnTheFly(const std::string& name);

    // --- loading ---
    // Clears the error, makes the group current for the calling thread's LoadNextResource
    // and returns its records.
    std::vector<BaseRes*> StartLoadResources(const std::string& group);
    // Loads the next record of the calling thread's current group that needs loading.
    bool LoadNextResource();
    bool LoadResources(const std::string& group);
    // Releases the loaded objects of the group's records (of every record for "").
    void DeleteResources(const std::string& group);
    bool LoadImage(ImageRes* record, bool flag);
    bool LoadSound(SoundRes* record);
    bool LoadFont(FontRes* record);
    std::shared_ptr<Image> LoadImageIfNeeded(ImageRes* record, bool flag);

    // --- atlases and reports ---
    bool LoadAtlasSet(const std::string& path);
    // The same for an atlas file held in memory; name stands for its file in messages.
    bool LoadAtlasSetData(const std::string& name, const std::string& bytes);
    // Makes the folder (its name ends with a separator) for the texture bitmaps.
    void DumpTextureBitmaps(const std::string& folder);
    // Writes the texture report; nothing for a null file.
    void DumpTextureInfo(FILE* file);

    // The companion (alpha) file of an image path: '_' before the extension.
    static std::string CompanionPath(const std::string& path);

private:
    enum class LoadResult { Loaded, ElsewhereInProgress, Failed };
    using KeepAlive = std::vector<std::shared_ptr<void>>;
    struct LoadCursor {
        ResList* list = nullptr;
        ResList::iterator position;
    };
    struct AtlasImage;

    // One manifest being read: its reader, the group and defaults in force and what it defined.
    // A reading holds the manager's lock only to publish a record, never across the parse.
    struct ManifestReading;

    // Reads one manifest on the calling thread without holding the lock across the parse.
    bool ReadManifest(XMLParser& parser, bool opened, const std::string& path);
    bool ParseManifest(ManifestReading& reading, bool opened, const std::string& path);
    void ParseManifestBody(ManifestReading& reading);
    bool ParseResourcesSection(ManifestReading& reading);
    // Fills the path, id and group of a record from its element; false, recorded, without a path.
    bool PrepareRecord(ManifestReading& reading, BaseRes& record, const XMLElement& element);
    // Adds a filled record to its map, path index and the reading's group list, under the lock;
    // false, recorded, when its id is taken.
    bool PublishRecord(ManifestReading& reading, std::unique_ptr<BaseRes> record, ResMap& map);
    bool ParseImageResource(ManifestReading& reading, const XMLElement& element);
    bool ParseSoundResource(ManifestReading& reading, const XMLElement& element);
    bool ParseFontResource(ManifestReading& reading, const XMLElement& element);
    bool ParseMusicResource(ManifestReading& reading, const XMLElement& element);
    bool ParseParticleResource(ManifestReading& reading, const XMLElement& element);
    // Makes and loads the particle systems of the records a manifest defined, after the manifest
    // is read: loading reaches the renderer and the sound manager, which the manager's lock must
    // not be held around.
    void LoadParticleSystems(const std::vector<ParticleRes*>& records);
    bool ParseSetDefaults(ManifestReading& reading, const XMLElement& element);
    // Defines one record of a kind as an element with only a path and an id would.
    BaseRes* DefineOnTheFly(const std::string& path, const std::string& id, bool image);

    std::string FailLocked(const std::string& text);
    // What a manifest being read holds that the reader takes another way (an element without
    // an id, a number that is not one): its file and line go to the error stream.
    static void Warn(ManifestReading& reading, const std::string& text);
    // Integer attributes as atoi reads them; a text that is no whole number is reported.
    static int IntAttribute(ManifestReading& reading, const XMLElement& element, const char* name, int absent);
    static std::vector<int> IntListAttribute(ManifestReading& reading, const XMLElement& element, const char* name);
    // Records that the input ended inside a section (unless the reader failed); false.
    bool SectionCut(const XMLParser& parser);
    // True, with the error recorded, when the stop check asks the reading to end.
    bool ReadingStopped();
    [[noreturn]] void Throw(const std::string& text);
    BaseRes* FindRecord(const ResMap& map, const std::string& id) const;

    LoadResult LoadImageRecord(ImageRes& record, bool flag);
    // A lookup's load: a record whose last load failed is not tried again.
    void LoadOnDemand(ImageRes& record, bool flag);
    // Drops a failed image object from every record that holds it.
    void DropFailedImage(const std::shared_ptr<Image>& image, KeepAlive& keep);
    void FinishImageLoad(ImageRes& record, Image& image);
    void ReleaseRecord(BaseRes& record, KeepAlive& keep);

    bool LoadAtlas(XMLParser& parser, bool opened, const std::string& path);
    bool ParseAtlasSet(XMLParser& parser);
    bool ParseAtlas(XMLParser& parser, const XMLElement& element);
    bool ParseAtlasImage(XMLParser& parser, const XMLElement& element,
                         const std::shared_ptr<AtlasDesc>& atlas);
    void PlaceAtlasImage(const AtlasImage& entry, const std::shared_ptr<AtlasDesc>& atlas);
    // Image records with an image object, over all group lists, each once.
    std::vector<ImageRes*> ImageRecordsInGroups() const;

    mutable std::recursive_mutex mLock;
    ResMap mImages;
    // The image records of each path (PathKey), in the order of their ids as mImages holds them.
    std::unordered_map<std::string, std::vector<ImageRes*>> mImagesByPath;
    ResMap mSounds;
    ResMap mFonts;
    ResMap mMusic;
    ResMap mParticles;
    // The manifest each thread reads now: a failure on that thread is the reading's, and names
    // the file and line.
    std::map<std::thread::id, ManifestReading*> mReadings;
    std::function<bool()> mStopCheck;
    std::string mError;
    bool mHadError = false;
    // The group a section without an id adds to, and the defaults the next manifest starts with.
    std::string mCurrentGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    std::map<std::string, ResList> mGroups;
    ResList* mCurrentList = nullptr;
    // Each thread walks its own group with LoadNextResource.
    std::map<std::thread::id, LoadCursor> mCursors;
    // Image objects whose pixels a thread is loading now.
    std::set<const Image*> mImagesInFlight;

    // Makes sound ids and loads into them one load at a time.
    std::mutex mSoundLoadLock;
    // Makes one texture per atlas; taken after the renderer's lock.
    std::mutex mAtlasLock;
};

} // namespace Brio
