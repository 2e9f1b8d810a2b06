// Loading and releasing records, group loads, atlas files and the texture report.
#include "framework/resources/ResourceManager.h"

#include "framework/core/DataText.h"
#include "framework/core/OSServices.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/resources/SimpleFont.h"
#include "framework/files/XMLParser.h"
#include "framework/sound/SoundManager.h"
#include "platform/DisplayLoss.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace Brio {

namespace {

// An optional sign and decimal digits, nothing else, within the int range.
bool StrictDecimal(const char* text, int& out)
{
    // The sign is noted before the pointer moves past it, so a lone "-" or "+" is left with no
    // digits and fails the check below.
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (!*text)
        return false;
    long long value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        value = value * 10 + (*text - '0');
        // The bound is one above the largest int so that the digits of "-2147483648" still pass.
        // Testing after each digit also keeps the sum from overflowing, however long the text is.
        if (value > 2147483648LL)
            return false;
    }
    value = negative ? -value : value;
    // Only a positive 2147483648 can still be out of range here; the same digits with a minus sign
    // were negated and fit. On each failure out keeps its old value.
    if (value > 2147483647LL)
        return false;
    out = static_cast<int>(value);
    return true;
}

// No texture, and so no atlas, is larger on a side; the renderer may allow less.
constexpr int kLargestAtlasSide = 16384;

// Atlas files report only whether they were read; what broke, and what was passed over, goes to
// the error stream.
// The messages of the atlas file being read on this thread; each kind is said a bounded
// number of times.
thread_local MessageLimit* tAtlasMessages = nullptr;

// Takes file and line as plain values because PlaceAtlasImage reports without a parser at hand.
// With no AtlasMessages alive on this thread the text goes out without a limit.
void SayAtlas(const std::string& file, int line, const std::string& what)
{
    const std::string text = "Atlas file '" + DataText(file) + "', line " + std::to_string(line) + ": " + what;
    if (tAtlasMessages)
        tAtlasMessages->Say(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void AtlasError(const XMLParser& parser, const std::string& what)
{
    SayAtlas(parser.GetFileName(), parser.GetLineNumber(), what);
}

// Bounds the messages of one atlas file.
class AtlasMessages {
public:
    // Publishes the address of its own mLimit to the thread, which is why the object must not be
    // copied. The pointer it replaces is kept and put back by the destructor, so a nested read
    // gets a limit of its own.
    AtlasMessages() : mLimit("messages of the atlas file", 20), mOuter(tAtlasMessages) { tAtlasMessages = &mLimit; }
    ~AtlasMessages() { tAtlasMessages = mOuter; }
    AtlasMessages(const AtlasMessages&) = delete;
    AtlasMessages& operator=(const AtlasMessages&) = delete;

private:
    MessageLimit mLimit;
    MessageLimit* mOuter;
};

// An atlas side: the attribute (0 when absent) rounded up to a power of two, at least 1.
// False, said, when the text is no whole number or the side is larger than a texture can be.
bool AtlasSide(const XMLParser& parser, const XMLElement& element, const char* name, int& side)
{
    // The smaller of the fixed bound and the renderer's limit applies; without a renderer, or when
    // it reports no positive limit, the fixed bound stands alone.
    int largest = kLargestAtlasSide;
    if (const std::shared_ptr<Renderer> renderer = System::GetRenderer())
        if (renderer->GetMaxTextureSize() > 0)
            largest = std::min(largest, renderer->GetMaxTextureSize());
    int value = 0;
    const char* text = nullptr;
    if (element.GetAttribute(name, text) && (!StringToWholeNumber(text, value) || value > largest)) {
        AtlasError(parser, std::string("the atlas ") + name + "=\"" + DataText(text) + "\" is not a whole number up to " +
                               std::to_string(largest) + ", the largest texture side");
        return false;
    }
    // Doubling from 1 gives 1 for an absent attribute, 1024 for 600, and leaves 1024 as it is. The
    // value is at most 16384 here, so the shift cannot overflow.
    side = 1;
    while (side < value)
        side <<= 1;
    return true;
}

// The place is named only when the caller still holds one. Its mSource is the atlas file with the
// line of the Image element, so the message leads to the entry that asked for the image.
std::string ImageFailure(const std::string& path, const std::string& id,
                         const std::shared_ptr<ResourceManager::AtlasInfo>& place = nullptr)
{
    std::string text = FormatToString("Failed to load image: %s (id %s)", DataText(path).c_str(), DataText(id).c_str());
    if (place && !place->mSource.empty())
        text += FormatToString(" into its place X %d, Y %d in the atlas of %s", place->mX, place->mY,
                               place->mSource.c_str());
    return text;
}

} // namespace

// One "Image" element of an atlas file.
struct ResourceManager::AtlasImage {
    std::string path;
    int x = 0;
    int y = 0;
    bool rotated = false;
    // Holds one empty string when the element gave no usable ID; PlaceAtlasImage then looks the
    // image up by its path.
    std::vector<std::string> ids;
    // Taken when the start tag is read, since the parser has moved on to the element's end before
    // PlaceAtlasImage reports anything.
    std::string file;  // the atlas file and the element's line, for messages
    int line = 0;
};

// Puts an underscore before the extension: "a/b.png" becomes "a/b_.png". A dot counts only after
// the last separator, so "a.b/c" has no extension and becomes "a.b/c_".
std::string ResourceManager::CompanionPath(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        return path.substr(0, dot) + "_" + path.substr(dot);
    return path + "_";
}

// --- groups --------------------------------------------------------------------------------------

std::vector<ResourceManager::BaseRes*> ResourceManager::StartLoadResources(const std::string& group)
{
    // Begins a walk over the group that LoadNextResource continues on the same thread. The cursor
    // is stored under the thread's id, so each thread walks its own group, but the error state
    // cleared here belongs to the manager as a whole.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mError.clear();
    mHadError = false;
    mCurrentGroup = group;
    // An unknown group gets an empty list here, so its walk ends at the first step without an
    // error.
    mCurrentList = &mGroups[group];
    mCursors[std::this_thread::get_id()] = LoadCursor{mCurrentList, mCurrentList->begin()};
    return std::vector<BaseRes*>(mCurrentList->begin(), mCurrentList->end());
}

bool ResourceManager::LoadNextResource()
{
    // Loads at most one record per call and skips those that need no work. False means the end of
    // the list, an error or no walk begun on this thread, so the caller has to ask HadError which
    // it was.
    for (;;) {
        BaseRes* record = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(mLock);
            // An error stops the walk and leaves the cursor where it is; the next
            // StartLoadResources on this thread replaces it.
            if (mHadError)
                return false;
            const auto cursor = mCursors.find(std::this_thread::get_id());
            if (cursor == mCursors.end())
                return false;
            if (cursor->second.position == cursor->second.list->end()) {
                mCursors.erase(cursor);
                return false;
            }
            // The cursor moves on before the load, so a record that fails is not tried again by
            // this walk.
            record = *cursor->second.position++;
            // Loaded sounds and fonts, music and particles need nothing.
            if ((record->mType == ResType_Sound && static_cast<SoundRes*>(record)->mSoundId != -1) ||
                (record->mType == ResType_Font && static_cast<FontRes*>(record)->mFont) ||
                record->mType == ResType_Music || record->mType == ResType_Particle)
                continue;
        }
        // The lock is released by now: reading files under it would hold up every other thread
        // that needs a record. Music and particles were skipped above, so whatever is neither
        // image nor sound is treated as a font.
        switch (record->mType) {
        case ResType_Image:
            // An image that another thread is loading counts as success; that thread records the
            // failure if there is one.
            return LoadImageRecord(*static_cast<ImageRes*>(record), false) != LoadResult::Failed;
        case ResType_Sound:
            return LoadSound(static_cast<SoundRes*>(record));
        default:
            return LoadFont(static_cast<FontRes*>(record));
        }
    }
}

bool ResourceManager::LoadResources(const std::string& group)
{
    StartLoadResources(group);
    // A group loaded on the main thread crosses no main-loop pass.
    while (LoadNextResource())
        platform::ServeDisplayLoss();
    // The loop ends in the same way at the end of the list and after a failure; only the error
    // flag tells them apart.
    return !HadError();
}

void ResourceManager::DeleteResources(const std::string& group)
{
    // Declared before the lock so that it is destroyed after it: the images and fonts collected in
    // it die with mLock already released. An empty group name matches every record.
    KeepAlive keep;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (ResMap* map : {&mImages, &mSounds, &mFonts, &mMusic, &mParticles})
        for (auto& entry : *map)
            if (group.empty() || entry.second->mGroup == group)
                ReleaseRecord(*entry.second, keep);
}

// Needs mLock held by the caller, and a keep that outlives that lock. The record itself stays in
// its map and can be loaded again.
void ResourceManager::ReleaseRecord(BaseRes& record, KeepAlive& keep)
{
    // Images and fonts die outside the lock: their textures take the renderer's lock.
    if (record.mType == ResType_Image) {
        auto& image = static_cast<ImageRes&>(record);
        keep.push_back(image.mImage);
        image.mLoadFailed = false;
    } else if (record.mType == ResType_Font) {
        keep.push_back(static_cast<FontRes&>(record).mFont);
    }
    record.Release();
    // LoadSound and LoadFont compare this count before and after their unlocked work; a change
    // tells them that the result is no longer wanted by the record.
    ++record.mReleases;
}

// --- images --------------------------------------------------------------------------------------

ResourceManager::LoadResult ResourceManager::LoadImageRecord(ImageRes& record, bool flag)
{
    // Works in three stages: it claims the image object under mLock, fills it from the file
    // without that lock, and stores the outcome under the lock again. The claim is the entry in
    // mImagesInFlight, which keeps two threads from filling one object.
    const std::shared_ptr<Renderer> renderer = System::GetRenderer();
    std::shared_ptr<Image> fresh;  // made outside the lock for a record without an image
    std::shared_ptr<Image> image;
    std::shared_ptr<AtlasInfo> place;
    std::string path;
    std::string id;
    bool created = false;  // a new image object is loaded whatever it says of itself
    for (;;) {
        std::unique_lock<std::recursive_mutex> lock(mLock);
        image = record.mImage;
        if (!image) {
            if (!fresh) {
                // The image object is created without mLock, after which the loop starts over,
                // because another thread may have given the record an image in the meantime. In
                // that case the fresh object is not used and goes at return.
                lock.unlock();
                fresh = renderer ? renderer->CreateImage() : nullptr;
                if (fresh)
                    continue;
                // Taken again because the record and the error state may only be changed under the
                // lock.
                lock.lock();
                record.mLoadFailed = true;
                FailLocked(ImageFailure(record.mPath, record.mId));
                return LoadResult::Failed;
            }
            record.mImage = fresh;
            image = fresh;
            created = true;
        }
        // An image is named by its resource id.
        image->mName = record.mId;
        // The claim is by image object and not by record, since PlaceAtlasImage can give several
        // records the same object.
        if (mImagesInFlight.count(image.get()))
            return LoadResult::ElsewhereInProgress;
        // The object may have been loaded through another record that shares it. This record still
        // needs its own cel sizes, so the finishing step runs here too.
        if (!created && image->IsLoaded()) {
            FinishImageLoad(record, *image);
            return LoadResult::Loaded;
        }
        mImagesInFlight.insert(image.get());
        // Copies for the unlocked part below. Holding the place by shared pointer keeps it alive
        // even if an atlas file gives the record another place during the load.
        place = record.mAtlasPlace;
        path = record.mPath;
        id = record.mId;
        break;
    }

    if (place && place->mAtlas) {
        // One texture per atlas: whoever comes first makes it, the others share it.
        RendererLock rendererLock(renderer.get());
        // The order of locks is renderer, mAtlasLock, mLock. Asking for the renderer's lock while
        // holding mLock would reverse it and could deadlock with a thread that is in this block.
        std::lock_guard<std::mutex> atlasLock(mAtlasLock);
        image->SetAtlasPlacement(place->mX, place->mY, place->mRotated);
        std::shared_ptr<ImageTexture> texture;
        int width, height, count;
        {
            std::lock_guard<std::recursive_mutex> lock(mLock);
            // The atlas refers to its texture weakly, so the texture lives only as long as
            // something else holds it. If it has gone, this image makes a new one at the atlas's
            // size.
            texture = place->mAtlas->mTexture.lock();
            width = place->mAtlas->mWidth;
            height = place->mAtlas->mHeight;
            count = place->mAtlas->mImageCount;
        }
        if (texture) {
            image->SetTexture(texture);
        } else if ((texture = image->CreateTexture(width, height))) {
            {
                std::lock_guard<std::recursive_mutex> lock(mLock);
                place->mAtlas->mTexture = texture;
            }
            // The number of images placed in the atlas, which DumpTextureInfo prints as the total
            // beside the texture's use count.
            texture->SetUserValue(count);
        }
    }
    const bool loaded = image->LoadFromFile(path, flag ? path : CompanionPath(path));

    // Declared before the lock, as in DeleteResources, so that a failed image dies after the lock
    // is released.
    KeepAlive keep;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Must happen on success and on failure alike; an entry left behind would make each later load
    // of this object report that it is in progress elsewhere.
    mImagesInFlight.erase(image.get());
    if (!loaded) {
        DropFailedImage(image, keep);
        // Set here as well as in DropFailedImage, because a record released during the load no
        // longer holds the image and is not found there.
        record.mLoadFailed = true;
        FailLocked(ImageFailure(path, id, place));
        return LoadResult::Failed;
    }
    // The record may have been released or given another image during the load. It is then left
    // alone, and the result is still Loaded because the file did read.
    if (record.mImage == image)
        FinishImageLoad(record, *image);
    return LoadResult::Loaded;
}

void ResourceManager::DropFailedImage(const std::shared_ptr<Image>& image, KeepAlive& keep)
{
    // Goes through all image records, not just the one being loaded, because records that share
    // the failed object must let go of it too. The caller holds mLock, and keep delays the
    // object's destruction until after it.
    for (auto& entry : mImages) {
        auto& record = static_cast<ImageRes&>(*entry.second);
        if (record.mImage != image)
            continue;
        keep.push_back(record.mImage);
        record.Release();
        record.mLoadFailed = true;
    }
}

void ResourceManager::FinishImageLoad(ImageRes& record, Image& image)
{
    // A place serves one load. After a release the record loads as a single image unless an atlas
    // file places it again.
    record.mAtlasPlace.reset();
    image.SetResourceRecord(&record);
    // An image 256 wide with 4 columns gets cels 64 wide. A count of 0 or less is taken as 1,
    // which avoids a division by zero.
    record.mCelWidth = image.GetWidthF() / static_cast<float>(std::max(1, record.mCols));
    record.mCelHeight = image.GetHeightF() / static_cast<float>(std::max(1, record.mRows));
    record.mLoadFailed = false;
}

bool ResourceManager::LoadImage(ImageRes* record, bool flag)
{
    // True also while another thread is still loading the image, so it does not promise that the
    // pixels are there yet.
    return record && LoadImageRecord(*record, flag) != LoadResult::Failed;
}

std::shared_ptr<Image> ResourceManager::LoadImageIfNeeded(ImageRes* record, bool flag)
{
    if (!record)
        return nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        const std::shared_ptr<Image>& image = record->mImage;
        // An object in flight is not taken as ready whatever it says of itself; it goes on to
        // LoadImageRecord, which reports it as in progress.
        if (image && !mImagesInFlight.count(image.get()) && image->IsLoaded()) {
            record->mAtlasPlace.reset();
            return image;
        }
    }
    if (LoadImageRecord(*record, flag) == LoadResult::Failed)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Read again under the lock: the result is null if the record was released in between, and may
    // be an image that another thread is still filling.
    return record->mImage;
}

// --- sounds and fonts ----------------------------------------------------------------------------

bool ResourceManager::LoadSound(SoundRes* record)
{
    if (!record)
        return false;
    std::string path;
    unsigned releases;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // True covers a load running on another thread, so a caller cannot conclude from it that
        // the sound id is set already.
        if (record->mLoading || record->mSoundId >= 0)
            return true;
        record->mLoading = true;
        path = record->mPath;
        // Remembered to notice a release during the unlocked load. If it is 3 here and
        // DeleteResources makes it 4, the loaded sound is given back instead of being stored.
        releases = record->mReleases;
    }
    const std::shared_ptr<SoundManager> sound = System::GetSoundManager();
    int id = -1;
    bool loaded = false;
    {
        // A free id stays free until its sound is loaded: one load at a time.
        std::lock_guard<std::mutex> soundLock(mSoundLoadLock);
        // Without a sound manager the id stays -1, so the test on the next line also guards the
        // null pointer.
        id = sound ? sound->GetFreeSoundId() : -1;
        loaded = id >= 0 && sound->LoadSound(static_cast<unsigned int>(id), path);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // Cleared before the outcome is looked at; otherwise a failed record would count as
        // loading from then on and never be tried again.
        record->mLoading = false;
        if (!loaded) {
            FailLocked(FormatToString(id < 0 ? "Failed to load sound: %s (no free sound id)"
                                             : "Failed to load sound: %s",
                                      DataText(path).c_str()));
            return false;
        }
        if (record->mReleases == releases) {
            record->mSoundId = id;
            // Stored with the id because the id means something only to the manager that handed it
            // out.
            record->mSoundManager = sound;
            return true;
        }
    }
    // Released while it loaded.
    sound->ReleaseSound(static_cast<unsigned int>(id));
    // The load itself worked, so this is no error, though the record stays without a sound.
    return true;
}

bool ResourceManager::LoadFont(FontRes* record)
{
    if (!record)
        return false;
    // Filled privately and handed to the record only when complete, so no other thread sees a
    // half-loaded font. As it is declared before the last lock, an unwanted font dies after that
    // lock is released.
    auto font = std::make_shared<SimpleFont>();
    std::string path;
    unsigned releases;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (record->mLoading || record->mFont)
            return true;
        record->mLoading = true;
        path = record->mPath;
        releases = record->mReleases;
        // The settings are copied while the record is locked and are in place before Load runs.
        font->SetScale(record->mScaleX, record->mScaleY);
        font->SetUpperCase(record->mUpper);
        font->SetFiltering(record->mFiltering);
    }
    const bool loaded = font->Load(path);
    if (loaded)
        font->SetName(path);
    std::lock_guard<std::recursive_mutex> lock(mLock);
    record->mLoading = false;
    if (!loaded) {
        const std::string& why = font->GetLoadError();
        FailLocked(FormatToString("Failed to load font: %s", DataText(path).c_str()) + (why.empty() ? "" : " (" + why + ")"));
        return false;
    }
    // If the record was released during the load, the font is dropped and the call still returns
    // true.
    if (record->mReleases == releases)
        record->mFont = font;
    return true;
}

// --- atlas files ---------------------------------------------------------------------------------

bool ResourceManager::LoadAtlasSet(const std::string& path)
{
    XMLParser parser;
    const bool opened = parser.OpenFile(path);
    return LoadAtlas(parser, opened, path);
}

bool ResourceManager::LoadAtlasSetData(const std::string& name, const std::string& bytes)
{
    XMLParser parser;
    const bool opened = parser.OpenMemory(name, bytes.data(), bytes.size());
    return LoadAtlas(parser, opened, name);
}

bool ResourceManager::LoadAtlas(XMLParser& parser, bool opened, const std::string& path)
{
    // Both ways of opening an atlas set end here, so a failed open is reported in one place. This
    // message comes before the limit is set up and is not counted by it.
    if (!opened) {
        std::fprintf(stderr, "Atlas file '%s' cannot be opened\n", DataText(path).c_str());
        return false;
    }
    // Has to live until the function returns, since the functions called below report through the
    // pointer it sets.
    const AtlasMessages messages;
    if (!parser.RequireUtf8Text()) {
        AtlasError(parser, "XML syntax error: " + parser.GetErrorText());
        return false;
    }
    XMLElement element(false);
    if (!parser.NextElement(element) || element.GetType() != XMLElement::ELEMENT_START ||
        std::strcmp(element.GetName(), "AtlasSet") != 0) {
        AtlasError(parser, "the first tag is not AtlasSet");
        return false;
    }
    // Images are placed as soon as their elements are read, so a set that fails halfway leaves the
    // earlier ones in their places.
    if (!ParseAtlasSet(parser))
        return false;
    // The set is complete by now, so further elements are only reported, once, and do not change
    // the result.
    while (parser.NextElement(element))
        if (element.GetType() == XMLElement::ELEMENT_START) {
            AtlasError(parser, std::string("the file goes on after its AtlasSet ended: '") + DataText(element.GetName()) +
                                   "' and what follows it are not read");
            break;
        }
    return true;
}

bool ResourceManager::ParseAtlasSet(XMLParser& parser)
{
    XMLElement element(false);
    for (;;) {
        // No further element means either broken XML or the end of the input; HasFailed decides
        // which message fits. Both are errors, because the end tag has not been seen.
        if (!parser.NextElement(element)) {
            AtlasError(parser, parser.HasFailed() ? "XML syntax error: " + parser.GetErrorText() : "AtlasSet is not closed");
            return false;
        }
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START:
            // Stricter than ParseAtlas, which passes over an unknown element: here it ends the
            // reading of the whole file.
            if (std::strcmp(element.GetName(), "Atlas") != 0) {
                AtlasError(parser, std::string("unexpected '") + DataText(element.GetName()) + "' in AtlasSet");
                return false;
            }
            if (!ParseAtlas(parser, element))
                return false;
            break;
        case XMLElement::ELEMENT_END:
            if (!element.NameIs("AtlasSet"))
                AtlasError(parser, std::string("the end tag of '") + DataText(element.GetName()) + "' ends the AtlasSet");
            return true;
        // Text directly inside AtlasSet is ignored, whereas inside Atlas or Image it is an error.
        default:
            break;
        }
    }
}

bool ResourceManager::ParseAtlas(XMLParser& parser, const XMLElement& atlasElement)
{
    // One description shared by the places of all images in this element. After the parse it lives
    // as long as a place refers to it.
    auto atlas = std::make_shared<AtlasDesc>();
    if (!AtlasSide(parser, atlasElement, "width", atlas->mWidth) ||
        !AtlasSide(parser, atlasElement, "height", atlas->mHeight))
        return false;
    XMLElement element(false);
    for (;;) {
        if (!parser.NextElement(element)) {
            AtlasError(parser, parser.HasFailed() ? "XML syntax error: " + parser.GetErrorText() : "Atlas is not closed");
            return false;
        }
        // The program is ending: nothing printed, the error says why the set is not whole.
        if (ReadingStopped())
            return false;
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START:
            if (std::strcmp(element.GetName(), "Image") != 0)
                AtlasError(parser, std::string("an element '") + DataText(element.GetName()) + "' in Atlas is passed over");
            else if (!ParseAtlasImage(parser, element, atlas))
                return false;
            break;
        case XMLElement::ELEMENT_TEXT:
            AtlasError(parser, "text inside Atlas");
            return false;
        default:
            if (!element.NameIs("Atlas"))
                AtlasError(parser, std::string("the end tag of '") + DataText(element.GetName()) + "' ends the Atlas");
            return true;
        }
    }
}

bool ResourceManager::ParseAtlasImage(XMLParser& parser, const XMLElement& imageElement,
                                      const std::shared_ptr<AtlasDesc>& atlas)
{
    const char* path = nullptr;
    const char* x = nullptr;
    const char* y = nullptr;
    if (!imageElement.GetAttribute("path", path) || !imageElement.GetAttribute("X", x) ||
        !imageElement.GetAttribute("Y", y)) {
        AtlasError(parser, std::string("Image '") + DataText(path) + "' needs path, X and Y");
        return false;
    }
    AtlasImage entry;
    entry.path = path;
    entry.file = parser.GetFileName();
    entry.line = parser.GetLineNumber();
    // Both accept a sign, so "-3" is a valid position, while "3.5" or "3 " rejects the file.
    if (!StrictDecimal(x, entry.x) || !StrictDecimal(y, entry.y)) {
        AtlasError(parser, "Image '" + DataText(entry.path) + "': X and Y must be whole numbers");
        return false;
    }
    const char* rotated = nullptr;
    if (imageElement.GetAttribute("rot", rotated))
        StringToBool(rotated, entry.rotated, false);

    XMLElement element(false);
    for (;;) {
        if (!parser.NextElement(element)) {
            AtlasError(parser, parser.HasFailed() ? "XML syntax error: " + parser.GetErrorText()
                                                  : "Image '" + DataText(entry.path) + "' is not closed");
            return false;
        }
        const int type = element.GetType();
        if (type == XMLElement::ELEMENT_END) {
            if (!element.NameIs("Image"))
                AtlasError(parser, std::string("the end tag of '") + DataText(element.GetName()) + "' ends Image '" +
                                       DataText(entry.path) + "'");
            break;
        }
        if (type == XMLElement::ELEMENT_TEXT) {
            AtlasError(parser, "text inside Image '" + DataText(entry.path) + "'");
            return false;
        }
        if (std::strcmp(element.GetName(), "ID") != 0) {
            AtlasError(parser, std::string("an element '") + DataText(element.GetName()) + "' in Image '" + DataText(entry.path) +
                                   "' is passed over");
            continue;
        }
        const char* id = nullptr;
        if (element.GetAttribute("id", id))
            entry.ids.push_back(id);
        else
            AtlasError(parser, "an ID of Image '" + DataText(entry.path) + "' has no id and is passed over");
        // Each ID must be followed directly by an end tag, even one that was passed over for
        // lacking its id. Text or a child element inside it makes the file fail.
        if (!parser.NextElement(element) || element.GetType() != XMLElement::ELEMENT_END) {
            AtlasError(parser, "ID '" + DataText(id) + "' of Image '" + DataText(entry.path) +
                                   "' holds more than its end tag");
            return false;
        }
    }
    // Also reached when all the ID elements lacked an id. The empty string makes PlaceAtlasImage
    // run once and search by path.
    if (entry.ids.empty())
        entry.ids.emplace_back();
    PlaceAtlasImage(entry, atlas);
    return true;
}

// Finds or defines a record for each id, then gives each a place in the atlas and, where it has
// none, a shared image object. Nothing is loaded here: LoadImageRecord uses the place when the
// image is first needed. Without a renderer to create an image object nothing is placed.
void ResourceManager::PlaceAtlasImage(const AtlasImage& entry, const std::shared_ptr<AtlasDesc>& atlas)
{
    const std::shared_ptr<Renderer> renderer = System::GetRenderer();
    // Both outlive the lock: an object made here and not used goes after it is released.
    const std::shared_ptr<Image> created = renderer ? renderer->CreateImage() : nullptr;
    if (!created)
        return;
    std::shared_ptr<Image> image = created;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    std::vector<ImageRes*> records;
    for (const std::string& id : entry.ids) {
        ImageRes* record = nullptr;
        if (id.empty()) {
            // Several records may have the same path; without an id the first of them stands for
            // the image.
            const auto samePath = mImagesByPath.find(PathKey(entry.path));
            if (samePath != mImagesByPath.end())
                record = samePath->second.front();
        } else if (BaseRes* found = FindRecord(mImages, id); found && PathsEqual(found->mPath, entry.path)) {
            record = static_cast<ImageRes*>(found);
        }
        if (!record) {
            // An id the resource lists give another path, or none, is no place for that image.
            if (!id.empty())
                SayAtlas(entry.file, entry.line,
                         "no image of the resource lists has the id " + DataText(id) + " and the path " +
                             DataText(entry.path) + "; the image is placed under its path alone");
            record = DefineImageOnTheFly(entry.path);
        }
        if (record)
            records.push_back(record);
    }
    // An image object a record already has stays its own: contents hold it by a plain pointer
    // that lives as long as the record keeps the object (an atlas file is read again each time
    // its screen opens, one such screen above another included). Records without one take the
    // first object the others have, else the new one.
    for (const ImageRes* record : records)
        if (record->mImage) {
            image = record->mImage;
            break;
        }
    bool first = true;
    for (ImageRes* record : records) {
        if (record->mAtlasPlace && record->mAtlasPlace->mAtlas)
            --record->mAtlasPlace->mAtlas->mImageCount;
        // The element counts once however many ids it has, since it takes up one spot in the
        // texture: three ids add 1.
        if (first) {
            ++atlas->mImageCount;
            first = false;
        }
        // Each placing makes a new object instead of changing the old one, because LoadImageRecord
        // may be reading the old place at this moment without holding mLock.
        auto place = std::make_shared<AtlasInfo>();
        place->mX = entry.x;
        place->mY = entry.y;
        place->mRotated = entry.rotated;
        place->mAtlas = atlas;
        place->mSource = entry.file + ", line " + std::to_string(entry.line);
        record->mAtlasPlace = place;
        if (!record->mImage)
            record->mImage = image;
        // A failure under the former place says nothing about the new one.
        record->mLoadFailed = false;
    }
}

// --- debug dumps ---------------------------------------------------------------------------------

std::vector<ResourceManager::ImageRes*> ResourceManager::ImageRecordsInGroups() const
{
    // The caller must hold mLock. A record listed more than once is taken the first time only, and
    // records without an image object are left out.
    std::vector<ImageRes*> records;
    std::set<const BaseRes*> seen;
    for (const auto& group : mGroups)
        for (BaseRes* record : group.second)
            if (record->mType == ResType_Image && static_cast<ImageRes*>(record)->mImage &&
                seen.insert(record).second)
                records.push_back(static_cast<ImageRes*>(record));
    return records;
}

void ResourceManager::DumpTextureBitmaps(const std::string& folder)
{
    // The folder is made; the renderer's textures have no file-saving operation, so no
    // "Texture%03d.bmp" file is written into it.
    MakeDir(folder.c_str());
}

void ResourceManager::DumpTextureInfo(FILE* file)
{
    if (!file)
        return;
    struct Entry {
        std::string id;
        std::string path;
        std::shared_ptr<Image> image;
        std::shared_ptr<AtlasInfo> place;
        std::shared_ptr<ImageTexture> atlasTexture;
    };
    // Filled under mLock and then used without it, so that the renderer's lock is never requested
    // while mLock is held. The shared pointers keep images and textures alive if their records are
    // released during the dump.
    std::vector<Entry> entries;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        for (ImageRes* record : ImageRecordsInGroups()) {
            Entry entry{record->mId, record->mPath, record->mImage, record->mAtlasPlace, nullptr};
            if (entry.place && entry.place->mAtlas)
                entry.atlasTexture = entry.place->mAtlas->mTexture.lock();
            entries.push_back(std::move(entry));
        }
    }

    // Images change their pixels only under the renderer's lock.
    RendererLock rendererLock(System::GetRenderer().get());
    std::fprintf(file, "\n--== TEXTURES ==--\n");
    std::vector<std::shared_ptr<ImageTexture>> textures;
    // Holds plain pointers into entries, which is sound because that vector no longer grows at
    // this point.
    std::map<const ImageTexture*, std::vector<const Entry*>> members;
    for (const Entry& entry : entries) {
        std::shared_ptr<ImageTexture> texture = entry.image->GetTexture();
        if (!texture) {
            std::fprintf(file, "WARNING : Image doesn't have a texture: %s : %s\n", entry.id.c_str(),
                         entry.path.c_str());
            // An image without a texture of its own is listed under its atlas's texture if that
            // exists, and otherwise only in the warning.
            texture = entry.atlasTexture;
            if (!texture)
                continue;
        }
        std::vector<const Entry*>& list = members[texture.get()];
        // A texture joins the list with its first image, so one shared by a whole atlas is printed
        // and added to the total once.
        if (list.empty())
            textures.push_back(texture);
        list.push_back(&entry);
    }
    std::sort(textures.begin(), textures.end(),
              [](const std::shared_ptr<ImageTexture>& a, const std::shared_ptr<ImageTexture>& b) {
                  // Largest first. Textures of equal size are ordered by address, through
                  // std::less because a plain comparison of unrelated pointers has no guaranteed
                  // order.
                  if (a->GetSizeBytes() != b->GetSizeBytes())
                      return a->GetSizeBytes() > b->GetSizeBytes();
                  return std::less<const ImageTexture*>()(a.get(), b.get());
              });

    long long total = 0;
    int number = 1;
    for (const std::shared_ptr<ImageTexture>& texture : textures) {
        std::fprintf(file, "Texture %d size: %dkb width: %d height: %d", number++,
                     texture->GetSizeBytes() / 1024, texture->GetWidth(), texture->GetHeight());
        if (!texture->IsCreated())
            std::fprintf(file, " : NOT CREATED ; loaded/total images cnt: %d/%d", texture->GetUseCount(),
                         texture->GetUserValue());
        std::fprintf(file, "\n");
        for (const Entry* entry : members[texture.get()])
            std::fprintf(file, "\tImage: %s : %s%s%s\n", entry->id.c_str(), entry->path.c_str(),
                         entry->place ? " : in ATLAS" : " : SINGLE",
                         entry->image->IsLoaded() ? "" : " : NOT INITIALIZED");
        // Summed in bytes and divided only at the end: two textures of 1536 bytes print as 1kb
        // each but as 3kb in total.
        total += texture->GetSizeBytes();
    }
    std::fprintf(file, "\n\nTotal texture mem usage: %lldkb", total / 1024);
}

} // namespace Brio
