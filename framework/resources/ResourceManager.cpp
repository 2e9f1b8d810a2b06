// Records, manifests, lookups and records defined on the fly.
#include "framework/resources/ResourceManager.h"

#include "framework/core/DataText.h"
#include "framework/core/LookupObserver.h"
#include "framework/core/StringUtils.h"
#include "framework/graphics/Font.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/files/PakInterface.h"
#include "framework/files/XMLParser.h"
#include "framework/sound/SoundManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Brio {

namespace {

// atoi with the overflow of MSVC's: the value is held at the int range's ends.
int AtoI(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // The cap of INT_MAX + 1 is re-applied after each digit, so a text of any length cannot
        // overflow the long long. It leaves room for INT_MIN: "-2147483648" reaches 2147483648 and
        // is negated exactly, while "99999999999" is held at 2147483648 and comes back as INT_MAX.
        value = value * 10 + (*text - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The texts between commas read with atoi; an empty one gives 0.
std::vector<int> ParseIntList(const std::string& text)
{
    std::vector<int> list;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // For the last piece comma is npos, and substr cuts the huge count down to the rest of the
        // text. "1,,3" gives 1, 0, 3; "5," gives 5, 0; an empty text gives a single 0, not an
        // empty list.
        list.push_back(AtoI(text.substr(start, comma - start).c_str()));
        if (comma == std::string::npos)
            return list;
        start = comma + 1;
    }
}


// An animation's frame lists grow with its cels; more than this is no real image.
constexpr long long kMaxAnimCels = 65536;

} // namespace

// --- AnimInfo ----------------------------------------------------------------------------------

void AnimInfo::SetPerFrameDelay(int frame, int delay)
{
    // A negative index would become a huge size_t below. Compute relies on this test when it
    // passes cels - 1 for a cel count of zero.
    if (frame < 0)
        return;
    // Frames skipped over by the growth get 0, which Compute later replaces with mFrameDelay.
    if (static_cast<std::size_t>(frame) >= mPerFrameDelay.size())
        mPerFrameDelay.resize(static_cast<std::size_t>(frame) + 1, 0);
    mPerFrameDelay[static_cast<std::size_t>(frame)] = delay;
}

// Turns the attributes of a record into what GetCel needs. The frame map comes first, because it
// decides how many steps the animation has, and the delays and the total time are counted in
// steps. Pingpong with 4 cels and a frame delay of 10 gives the map 0,1,2,3,2,1, so 6 steps and a
// total time of 60.
void AnimInfo::Compute(int cels, int beginDelay, int endDelay, int pongDelay)
{
    // Together with the lower bound on mFrameDelay this keeps the total time at 1 or more, so
    // GetCel can take a remainder by it.
    mNumCels = cels > 0 ? cels : 1;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;
    // A pingpong map replaces one read from the manifest. The way back leaves out both end cels:
    // the last was just shown, and cel 0 comes next when the cycle starts again.
    if (mType == ANIM_PINGPONG && mNumCels > 1) {
        mFrameMap.clear();
        for (int i = 0; i < mNumCels; ++i)
            mFrameMap.push_back(i);
        for (int i = mNumCels - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    // From here on mNumCels is the number of steps in the map, which may be more or fewer than the
    // cels of the image.
    if (!mFrameMap.empty())
        mNumCels = static_cast<int>(mFrameMap.size());
    if (beginDelay > 0)
        SetPerFrameDelay(0, beginDelay);
    // This is the last step, not the last cel: in the pingpong of 4 cels it is step 5, which shows
    // cel 1.
    if (endDelay > 0)
        SetPerFrameDelay(mNumCels - 1, endDelay);
    // The turning point of a pingpong is the step that shows the last cel. The parameter is used
    // because mNumCels already holds the length of the map: 4 cels turn at step 3 of 6.
    if (pongDelay > 0 && mType == ANIM_PINGPONG)
        SetPerFrameDelay(cels - 1, pongDelay);
    if (!mPerFrameDelay.empty()) {
        // The list is cut or filled to one delay for each step, and entries below 1 take the
        // common delay. With 3 steps, a frame delay of 10 and the list "5,0", the delays become 5,
        // 10, 10 and the total 25.
        mPerFrameDelay.resize(static_cast<std::size_t>(mNumCels), 0);
        long long total = 0;
        for (int& delay : mPerFrameDelay) {
            if (delay < 1)
                delay = mFrameDelay;
            total += delay;
        }
        mTotalAnimTime = total > INT_MAX ? INT_MAX : static_cast<int>(total);
    } else {
        // The product is formed in long long since it can leave the int range: 65536 cels at a
        // delay of 100000 would take 6553600000, which is held at INT_MAX.
        const long long total = static_cast<long long>(mNumCels) * mFrameDelay;
        mTotalAnimTime = total > INT_MAX ? INT_MAX : static_cast<int>(total);
    }
}

// Maps a time, in the unit of the delays, to the cel to show. It finds the step first and then
// translates it through the frame map, if there is one. Apart from ANIM_ONCE, which stays on its
// last step, the time wraps round at the total.
int AnimInfo::GetCel(int time) const
{
    if (time < 0)
        time = 0;
    if (mType == ANIM_ONCE && time >= mTotalAnimTime)
        return mFrameMap.empty() ? mNumCels - 1 : mFrameMap.back();
    // Guards the remainders below against a divisor of zero. After Compute both values are at
    // least 1.
    if (mTotalAnimTime <= 0 || mNumCels <= 0)
        return 0;
    int r = time % mTotalAnimTime;
    int frame;
    if (!mPerFrameDelay.empty()) {
        frame = mNumCels - 1;
        for (int i = 0; i < static_cast<int>(mPerFrameDelay.size()); ++i) {
            // Takes the delays off the remaining time until it drops below zero; that step is the
            // current one. With delays 5, 10, 10 and time 32, r starts at 32 % 25 = 7, becomes 2
            // after step 0 and -8 after step 1, so the frame is 1.
            r -= mPerFrameDelay[static_cast<std::size_t>(i)];
            if (r < 0) {
                frame = i;
                break;
            }
        }
    } else {
        // With equal delays a division finds the step: 3 cels at a delay of 10 and time 57 give r
        // = 27 and frame 2.
        frame = (r / (mFrameDelay > 0 ? mFrameDelay : 1)) % mNumCels;
    }
    if (mFrameMap.empty())
        return frame;
    return frame < static_cast<int>(mFrameMap.size()) ? mFrameMap[static_cast<std::size_t>(frame)] : 0;
}

// --- records -------------------------------------------------------------------------------------

void ResourceManager::ImageRes::Release()
{
    // Drops the record's own reference. An image that was handed out as a shared_ptr lives on with
    // its holder, and the record stays defined.
    mImage.reset();
    mAtlasPlace.reset();
}

int ResourceManager::ImageRes::GetAnimCel(float time) const
{
    // Converting a float outside the int range is undefined, so both ends are tested before the
    // cast. INT_MAX as a float rounds up to 2147483648, hence >= and not >. Negative times and NaN
    // fail both tests and leave 0.
    int t = 0;
    if (time >= static_cast<float>(INT_MAX))
        t = INT_MAX;
    else if (time > 0.0f)
        t = static_cast<int>(time);
    return mAnimInfo.GetCel(t);
}

void ResourceManager::SoundRes::Release()
{
    // The record does not keep the sound manager alive. If that has gone first, lock() yields null
    // and there is nothing left to hand the id back to.
    if (mSoundId >= 0) {
        if (const std::shared_ptr<SoundManager> sound = mSoundManager.lock())
            sound->ReleaseSound(static_cast<unsigned int>(mSoundId));
    }
    // -1 stands for no sound, so a second Release does nothing, and DefineSoundOnTheFly takes it
    // as the sign that a load is needed.
    mSoundId = -1;
    mSoundManager.reset();
}

// --- the manager ---------------------------------------------------------------------------------

ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager()
{
    // Runs while the maps are still whole, so that loaded sounds give their ids back to the sound
    // manager if it still exists.
    for (ResMap* map : {&mImages, &mSounds, &mFonts, &mMusic, &mParticles})
        for (auto& entry : *map)
            entry.second->Release();
}

std::string ResourceManager::GetErrorText() const
{
    // The text is returned as a copy made under the lock, so a failure on another thread cannot
    // change it in the caller's hands.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mError;
}

bool ResourceManager::HadError() const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return mHadError;
}

void ResourceManager::Fail(const std::string& text)
{
    FailLocked(text);
}

// The state of one pass over a manifest, kept on the stack of the reading thread. It starts with
// copies of the manager's group, list, path and prefix, so parsing can change them without holding
// the lock; ReadManifest writes the path and prefix back at the end. DefineOnTheFly uses an empty
// one that is not registered in mReadings.
struct ResourceManager::ManifestReading {
    XMLParser* parser = nullptr;  // null for a record defined on the fly
    std::string group;
    ResList* list = nullptr;
    std::string defaultPath;
    std::string idPrefix;
    std::vector<ParticleRes*> particles;
    MessageLimit warnings{"warnings of the resource list", 20};
    // Set by a failure on the reading's thread: another thread that clears the error state
    // while the manifest is read does not make its failure a success.
    bool failed = false;
};

void ResourceManager::Warn(ManifestReading& reading, const std::string& text)
{
    if (!reading.parser)
        return;
    reading.warnings.Say("Resource list '" + DataText(reading.parser->GetFileName()) + "', line " +
                         std::to_string(reading.parser->GetLineNumber()) + ": " + text);
}

// The fallback serves a missing attribute, not a malformed one: rows="3x" gives 3 and rows="abc"
// gives 0, in both cases whatever the value of absent.
int ResourceManager::IntAttribute(ManifestReading& reading, const XMLElement& element, const char* name, int absent)
{
    const char* text = nullptr;
    if (!element.GetAttribute(name, text))
        return absent;
    const int value = AtoI(text);
    int whole = 0;
    if (!StringToWholeNumber(text, whole))
        Warn(reading, DataText(element.GetName()) + " attribute " + name + "=\"" + DataText(text) +
                          "\" is not a whole number; " + std::to_string(value) + " is used");
    return value;
}

std::vector<int> ResourceManager::IntListAttribute(ManifestReading& reading, const XMLElement& element,
                                                   const char* name)
{
    const char* text = nullptr;
    // A missing attribute gives an empty list, which Compute takes as no map or no delays of its
    // own. An attribute that is present but empty gives one 0: framemap="" makes an animation of a
    // single step.
    if (!element.GetAttribute(name, text))
        return {};
    std::vector<int> list = ParseIntList(text);
    int whole = 0;
    for (const std::string& piece : SplitString(text, ","))
        if (!StringToWholeNumber(piece, whole)) {
            Warn(reading, DataText(element.GetName()) + " attribute " + name + "=\"" + DataText(text) +
                              "\" holds more than whole numbers; the leading digits of each piece are used");
            break;
        }
    return list;
}

std::string ResourceManager::FailLocked(const std::string& text)
{
    // The mutex is recursive, so this can be called with or without the lock held. The newest
    // failure replaces the text of the one before it, while mHadError stays set.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mError = text;
    const auto reading = mReadings.find(std::this_thread::get_id());
    if (reading != mReadings.end()) {
        reading->second->failed = true;
        if (const XMLParser* parser = reading->second->parser) {
            const int line = parser->GetLineNumber();
            if (line > 0)
                mError += " on Line " + std::to_string(line);
            if (!parser->GetFileName().empty())
                mError += " in File '" + DataText(parser->GetFileName()) + "'";
        }
    }
    mHadError = true;
    return mError;
}

void ResourceManager::Throw(const std::string& text)
{
    // The exception carries the text returned by FailLocked instead of reading mError again, which
    // another thread may have replaced by then.
    throw ResourceManagerException(FailLocked(text));
}

// --- manifests -----------------------------------------------------------------------------------

bool ResourceManager::ParseResourcesFile(const std::string& path)
{
    XMLParser parser;
    const bool opened = parser.OpenFile(path);
    return ReadManifest(parser, opened, path);
}

bool ResourceManager::ParseResourcesData(const std::string& name, const std::string& bytes)
{
    XMLParser parser;
    const bool opened = parser.OpenMemory(name, bytes.data(), bytes.size());
    return ReadManifest(parser, opened, name);
}

// The common path of both manifest sources: copy the defaults and register the reading, parse,
// store the defaults, then load the particle files. The lock is held just for the short steps in
// between, so lookups on other threads can go on while the manifest is parsed; PublishRecord takes
// it for one record at a time.
bool ResourceManager::ReadManifest(XMLParser& parser, bool opened, const std::string& path)
{
    ManifestReading reading;
    reading.parser = &parser;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        reading.group = mCurrentGroup;
        reading.list = mCurrentList;
        reading.defaultPath = mDefaultPath;
        reading.idPrefix = mDefaultIdPrefix;
        mReadings[std::this_thread::get_id()] = &reading;
    }
    // Registered until the reading ends, even by an exception.
    struct Registration {
        ResourceManager& manager;
        ~Registration()
        {
            std::lock_guard<std::recursive_mutex> lock(manager.mLock);
            manager.mReadings.erase(std::this_thread::get_id());
        }
    } registration{*this};
    // The result is not used here, since the particle files loaded below can still fail. The final
    // return looks at both.
    ParseManifest(reading, opened, path);
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // The particle systems' failures name no line of the manifest.
        reading.parser = nullptr;
        // Stored after a failed parse too. Defaults set by one manifest therefore hold at the
        // start of the next.
        mDefaultPath = reading.defaultPath;
        mDefaultIdPrefix = reading.idPrefix;
    }
    reading.warnings.Finish();
    // Also runs after a failed parse, for the particle records published before the failure. The
    // reading is still registered at this point, so a failure here sets reading.failed.
    LoadParticleSystems(reading.particles);
    // HadError also counts an error that was set before this manifest and not cleared since: such
    // a reading returns false even if it met no problem of its own.
    return !reading.failed && !HadError();
}

bool ResourceManager::ParseManifest(ManifestReading& reading, bool opened, const std::string& path)
{
    if (!opened) {
        reading.parser = nullptr;  // no line of it to name
        FailLocked("Resource file not found: " + path);
        return false;
    }
    XMLParser& parser = *reading.parser;
    // Every byte is text: a NUL would cut a name or value short without a word.
    parser.RequireUtf8Text();
    XMLElement element(false);
    bool found = false;
    // Skips whatever precedes the first start tag; that tag alone decides whether this is a
    // manifest.
    while (!parser.HasFailed() && parser.NextElement(element)) {
        if (element.GetType() == XMLElement::ELEMENT_START) {
            found = std::strcmp(element.GetName(), "ResourceManifest") == 0;
            break;
        }
    }
    if (!found && !parser.HasFailed())
        FailLocked("Expecting ResourceManifest tag");
    else if (found)
        ParseManifestBody(reading);
    // Parser errors are reported here for the whole parse. The functions below just return when
    // the parser has failed, so they add no message of their own in that case.
    if (parser.HasFailed()) {
        const std::string text = parser.GetErrorText();
        FailLocked(text.empty() ? "XML syntax error" : "XML syntax error: " + text);
    }
    return !HadError();
}

void ResourceManager::ParseManifestBody(ManifestReading& reading)
{
    XMLParser& parser = *reading.parser;
    XMLElement element(false);
    bool closed = false;
    while (parser.NextElement(element)) {
        if (ReadingStopped())
            return;
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START: {
            if (std::strcmp(element.GetName(), "Resources") != 0) {
                FailLocked("Invalid Section '" + DataText(element.GetName()) + "'");
                return;
            }
            const char* id = nullptr;
            if (element.GetAttribute("id", id)) {
                // Opens the group, or adds to it if it exists, and makes it current for the
                // manager as well. A later section without an id, even in the next manifest,
                // continues this group.
                std::lock_guard<std::recursive_mutex> lock(mLock);
                mCurrentGroup = id;
                mCurrentList = &mGroups[mCurrentGroup];
                reading.group = mCurrentGroup;
                reading.list = mCurrentList;
            }
            if (reading.group.empty()) {
                FailLocked("No id specified in section Resources.");
                return;
            }
            if (!id)
                Warn(reading, "a Resources section without an id adds to the group \"" + DataText(reading.group) +
                                  "\" before it");
            if (!ParseResourcesSection(reading))
                return;
            // The end tag of ResourceManifest has to come after the last section, so one seen
            // before this section no longer counts.
            closed = false;
            break;
        }
        case XMLElement::ELEMENT_TEXT:
            FailLocked("Element Not Expected ''");
            return;
        default:
            closed = closed || element.NameIs("ResourceManifest");
            break;
        }
    }
    // A file cut between two sections would lose the later ones without a word.
    if (!closed && !parser.HasFailed())
        FailLocked("The file ends before the end tag of ResourceManifest.");
}

// Without a stop check reading goes on to the end. A stop is recorded as a failure, so a manifest
// read in part is not taken for a complete one.
bool ResourceManager::ReadingStopped()
{
    if (!mStopCheck || !mStopCheck())
        return false;
    FailLocked("The reading was stopped: the program is ending.");
    return true;
}

bool ResourceManager::SectionCut(const XMLParser& parser)
{
    // A parser error is left for ParseManifest to report. This message covers input that simply
    // ends, which the parser does not count as an error. The result is false in both cases, so
    // callers can return it directly.
    if (!parser.HasFailed())
        FailLocked("The file ends inside a Resources section.");
    return false;
}

// Reads one section and returns true only on its own end tag. Each resource element has to be
// followed directly by its end tag, so text or nested elements stop the manifest with an error.
bool ResourceManager::ParseResourcesSection(ManifestReading& reading)
{
    XMLParser& parser = *reading.parser;
    XMLElement element(false);
    for (;;) {
        if (!parser.NextElement(element))
            return SectionCut(parser);
        if (ReadingStopped())
            return false;
        switch (element.GetType()) {
        case XMLElement::ELEMENT_START: {
            // Copied, because the next NextElement call reuses element for the end tag, which is
            // then compared with this name.
            const std::string name = element.GetName();
            bool ok;
            if (name == "Image")
                ok = ParseImageResource(reading, element);
            else if (name == "Sound")
                ok = ParseSoundResource(reading, element);
            else if (name == "Font")
                ok = ParseFontResource(reading, element);
            else if (name == "SetDefaults")
                ok = ParseSetDefaults(reading, element);
            else if (name == "Music")
                ok = ParseMusicResource(reading, element);
            else if (name == "Particle")
                ok = ParseParticleResource(reading, element);
            else {
                FailLocked("Invalid Section '" + DataText(name) + "'");
                return false;
            }
            if (!ok)
                return false;
            if (!parser.NextElement(element))
                return SectionCut(parser);
            if (element.GetType() != XMLElement::ELEMENT_END) {
                FailLocked("Unexpected element found.");
                return false;
            }
            if (!element.NameIs(name.c_str())) {
                FailLocked("Element '" + DataText(name) + "' is closed by the end tag of '" + DataText(element.GetName()) +
                           "'.");
                return false;
            }
            break;
        }
        case XMLElement::ELEMENT_TEXT:
            FailLocked("Element Not Expected ''");
            return false;
        default:
            // A stray end tag would end the section early and lose the rest of it.
            if (!element.NameIs("Resources")) {
                FailLocked("Section Resources is closed by the end tag of '" + DataText(element.GetName()) + "'.");
                return false;
            }
            return true;
        }
    }
}

bool ResourceManager::PrepareRecord(ManifestReading& reading, BaseRes& record, const XMLElement& element)
{
    const char* path = nullptr;
    if (!element.GetAttribute("path", path)) {
        FailLocked("No path specified.");
        return false;
    }
    // The parts are joined as they stand; ParseSetDefaults has put the slash at the end of the
    // default path. With default path "images/" and prefix "IMG_", path="ui/ok" id="OK" gives the
    // path "images/ui/ok" and the id "IMG_OK".
    record.mPath = reading.defaultPath + path;
    const char* id = nullptr;
    record.mId = reading.idPrefix + (element.GetAttribute("id", id) ? std::string(id) : GetFileName(record.mPath, true));
    if (!id)
        Warn(reading, DataText(element.GetName()) + " \"" + DataText(path) + "\" has no id; it is named \"" +
                          DataText(record.mId) + "\" after its path");
    record.mGroup = reading.group;
    return true;
}

bool ResourceManager::PublishRecord(ManifestReading& reading, std::unique_ptr<BaseRes> record, ResMap& map)
{
    // One lock covers the map, the path index and the group list, so a lookup on another thread
    // does not find a record that is entered in part.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Taken before the move, since the entries below need the address. After a failed emplace it
    // must not be used: the duplicate record may already be destroyed.
    BaseRes* added = record.get();
    if (!map.emplace(added->mId, std::move(record)).second) {
        FailLocked("Resource already defined.");
        return false;
    }
    if (&map == &mImages) {
        std::vector<ImageRes*>& samePath = mImagesByPath[PathKey(added->mPath)];
        // Keeps the records of one path sorted by id, so the choice in FindImageRes does not
        // depend on the order of the manifests: "B" followed by "A" is stored as A, B.
        const auto place = std::upper_bound(samePath.begin(), samePath.end(), added->mId,
                                            [](const std::string& id, const ImageRes* other) { return id < other->mId; });
        samePath.insert(place, static_cast<ImageRes*>(added));
    }
    if (reading.list) {
        // Fonts go to the front, the latest first, and other records follow in the order of their
        // definition. Records defined on the fly have no list and skip this.
        if (added->mType == ResType_Font)
            reading.list->push_front(added);
        else
            reading.list->push_back(added);
    }
    return true;
}

bool ResourceManager::ParseImageResource(ManifestReading& reading, const XMLElement& element)
{
    auto record = std::make_unique<ImageRes>();
    if (!PrepareRecord(reading, *record, element))
        return false;
    record->mRows = IntAttribute(reading, element, "rows", 1);
    record->mCols = IntAttribute(reading, element, "cols", 1);
    record->mW = IntAttribute(reading, element, "W", -1);
    record->mH = IntAttribute(reading, element, "H", -1);

    AnimInfo& anim = record->mAnimInfo;
    const char* type = nullptr;
    if (element.GetAttribute("anim", type)) {
        if (std::strcmp(type, "none") == 0)
            anim.mType = ANIM_NONE;
        else if (std::strcmp(type, "once") == 0)
            anim.mType = ANIM_ONCE;
        else if (std::strcmp(type, "loop") == 0)
            anim.mType = ANIM_LOOP;
        else if (std::strcmp(type, "pingpong") == 0)
            anim.mType = ANIM_PINGPONG;
        else {
            // The record is defined all the same, without its animation.
            if (PublishRecord(reading, std::move(record), mImages))
                FailLocked("Invalid animation type.");
            return false;
        }
    }
    // The delay and frame map attributes are not read for an image without animation, and Compute
    // is not run.
    if (anim.mType == ANIM_NONE)
        return PublishRecord(reading, std::move(record), mImages);

    // Two ints can multiply to more than an int holds, so the product is formed in long long
    // before the limit is tested: 256 x 256 = 65536 passes, 257 x 256 = 65792 does not. A product
    // of zero passes too, and Compute counts it as one cel.
    const long long cels = static_cast<long long>(record->mRows) * record->mCols;
    if (cels > kMaxAnimCels) {
        // The failure is reported only if publishing succeeded. Otherwise it would overwrite the
        // message about the duplicate id.
        if (PublishRecord(reading, std::move(record), mImages))
            FailLocked("Too many animation cels.");
        return false;
    }
    anim.mFrameDelay = IntAttribute(reading, element, "framedelay", 1);
    const int beginDelay = IntAttribute(reading, element, "begindelay", 0);
    const int endDelay = IntAttribute(reading, element, "enddelay", 0);
    const int pongDelay = IntAttribute(reading, element, "pongdelay", 0);
    anim.mPerFrameDelay = IntListAttribute(reading, element, "perframedelay");
    anim.mFrameMap = IntListAttribute(reading, element, "framemap");
    // Needs the type, the common delay and both lists in place. The begin, end and pong delays
    // overwrite entries of perframedelay. Publishing comes last, so no lookup sees an animation
    // without its times.
    anim.Compute(static_cast<int>(cels), beginDelay, endDelay, pongDelay);
    return PublishRecord(reading, std::move(record), mImages);
}

bool ResourceManager::ParseSoundResource(ManifestReading& reading, const XMLElement& element)
{
    auto record = std::make_unique<SoundRes>();
    // The order of the && matters: a record without a path is dropped before it can reach the map.
    return PrepareRecord(reading, *record, element) && PublishRecord(reading, std::move(record), mSounds);
}

bool ResourceManager::ParseFontResource(ManifestReading& reading, const XMLElement& element)
{
    auto record = std::make_unique<FontRes>();
    if (!PrepareRecord(reading, *record, element))
        return false;
    const char* text = nullptr;
    // An attribute that is absent leaves the field as FontRes set it.
    if (element.GetAttribute("corScaleX", text))
        StringToFloat(text, record->mScaleX, 1.0f);
    if (element.GetAttribute("corScaleY", text))
        StringToFloat(text, record->mScaleY, 1.0f);
    if (element.GetAttribute("upper", text))
        StringToBool(text, record->mUpper, false);
    if (element.GetAttribute("filtering", text))
        StringToBool(text, record->mFiltering, false);
    return PublishRecord(reading, std::move(record), mFonts);
}

bool ResourceManager::ParseMusicResource(ManifestReading& reading, const XMLElement& element)
{
    // Music needs no type of its own: GetMusicThrow hands out just the path.
    auto record = std::make_unique<BaseRes>(ResType_Music);
    return PrepareRecord(reading, *record, element) && PublishRecord(reading, std::move(record), mMusic);
}

bool ResourceManager::ParseParticleResource(ManifestReading& reading, const XMLElement& element)
{
    auto owned = std::make_unique<ParticleRes>();
    // The map takes ownership in PublishRecord, so the raw pointer is kept for the queue. Only
    // published records are queued; their files are read after the manifest has been parsed.
    ParticleRes* record = owned.get();
    if (!PrepareRecord(reading, *record, element) || !PublishRecord(reading, std::move(owned), mParticles))
        return false;
    reading.particles.push_back(record);
    return true;
}

void ResourceManager::LoadParticleSystems(const std::vector<ParticleRes*>& records)
{
    // Records stay until the manager goes, so they can be reached without the lock; the system
    // is stored once loaded, so no lookup sees it half loaded.
    MessageLimit unread("particle files not read");
    for (ParticleRes* record : records) {
        // A program that is ending stops between two records; those left keep no system.
        if (ReadingStopped())
            return;
        std::string id, path;
        {
            // Id and path are copied so that the file can be read without the lock, and lookups on
            // other threads need not wait for the disk.
            std::lock_guard<std::recursive_mutex> lock(mLock);
            id = record->mId;
            path = record->mPath;
        }
        auto system = std::make_shared<noxParticleSystem>();
        system->SetName(id);
        std::string problem;
        const bool loaded = system->LoadFromFile(path, &problem);
        {
            std::lock_guard<std::recursive_mutex> lock(mLock);
            record->mParticleSystem = std::move(system);
        }
        // A failure is recorded, which makes ReadManifest return false, but the loop goes on with
        // the next record.
        if (!loaded) {
            unread.Say("Particle file " + DataText(path) + " is not read: " + problem);
            FailLocked("Particle file not found");  // the template keeps the default definition
        }
    }
}

bool ResourceManager::ParseSetDefaults(ManifestReading& reading, const XMLElement& element)
{
    const char* text = nullptr;
    if (element.GetAttribute("path", text)) {
        // "images" and "images/" both become "images/". The new default holds for the elements
        // that follow, not for records already prepared.
        reading.defaultPath = RemoveTrailingSlash(text);
        if (!reading.defaultPath.empty())
            reading.defaultPath += '/';
    }
    // No separator is put between prefix and id, so the prefix "ui/" turns the id "OK" into
    // "uiOK".
    if (element.GetAttribute("idprefix", text))
        reading.idPrefix = RemoveTrailingSlash(text);
    return true;
}

// --- lookups -------------------------------------------------------------------------------------

ResourceManager::BaseRes* ResourceManager::FindRecord(const ResMap& map, const std::string& id) const
{
    // Compares the id exactly and takes no lock itself, so the caller has to hold mLock.
    const auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
}

ResourceManager::ImageRes* ResourceManager::FindImageRes(const std::string& id) const
{
    if (id.empty())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (BaseRes* exact = FindRecord(mImages, id))
        return static_cast<ImageRes*>(exact);
    // No record has this id, so it is tried as a path, without its extension: "images/a.png" finds
    // a record whose path is "images/a".
    const auto found = mImagesByPath.find(PathKey(RemoveExtension(id)));
    if (found == mImagesByPath.end())
        return nullptr;
    // Several records may share a path. One whose image is already loaded is preferred, which
    // spares a second load; failing that, the one with the smallest id is taken. front() has
    // something to return because PublishRecord creates a path entry together with its first
    // record.
    for (ImageRes* record : found->second)
        if (record->mImage)
            return record;
    return found->second.front();
}

bool ResourceManager::HasImage(const std::string& id) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Tests for a record with exactly this id. It loads nothing, tries no path, and says nothing
    // about whether the image is loaded.
    return FindRecord(mImages, id) != nullptr;
}

std::shared_ptr<Image> ResourceManager::GetImageShared(const std::string& id, bool flag)
{
    if (id.empty())
        return nullptr;
    ImageRes* record = FindImageRes(id);
    if (!record) {
        // An id no record has may be a path of its own.
        {
            const OptionalLookup asPath;
            record = DefineAndLoadImage(id, flag);
        }
        if (!record) {
            ReportFailedLookup(LookupKind::Resource, id);
            return nullptr;
        }
    } else {
        LoadOnDemand(*record, flag);
    }
    // The result can still be null for a record that exists but whose image could not be loaded.
    // That case is not reported as a failed lookup.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return record->mImage;
}

void ResourceManager::LoadOnDemand(ImageRes& record, bool flag)
{
    {
        // An image whose load has failed is not tried again at each lookup. The lock is given up
        // before the load starts.
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (record.mLoadFailed)
            return;
    }
    LoadImageIfNeeded(&record, flag);
}

// The pointer owns nothing. It is valid as long as the record or another holder keeps the image,
// so a caller that needs it beyond a release should use GetImageShared.
Image* ResourceManager::GetImage(const std::string& id)
{
    return GetImageShared(id, false).get();
}

Image* ResourceManager::GetImageThrow(const std::string& id)
{
    // Null covers an unknown id as well as a known record whose image did not load, so both throw.
    Image* image = GetImage(id);
    if (!image)
        Throw(FormatToString("Image resource not found: %s", DataText(id).c_str()));
    return image;
}

// Gets an image without leaving it in the manager, unless the id names a record exactly. A record
// found by path or defined just now gives up its image at the end, and the returned shared_ptr
// then carries it.
std::shared_ptr<Image> ResourceManager::GetImageOnce(const std::string& id)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (BaseRes* exact = FindRecord(mImages, id)) {
            if (auto* record = static_cast<ImageRes*>(exact); record->mImage)
                return record->mImage;
        }
    }
    ImageRes* record = FindImageRes(id);
    const bool definedNow = record == nullptr;
    if (definedNow) {
        {
            const OptionalLookup asPath;
            record = DefineAndLoadImage(id, false);
        }
        if (!record) {
            ReportFailedLookup(LookupKind::Resource, id);
            return nullptr;
        }
    } else {
        LoadOnDemand(*record, false);
    }
    std::shared_ptr<Image> image;
    // Declared before the lock and so destroyed after it: whatever ReleaseRecord leaves in it is
    // let go once the mutex is free.
    KeepAlive keep;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Has to come before ReleaseRecord, which may empty the record's pointer.
    image = record->mImage;
    if (definedNow || record->mId != id)
        ReleaseRecord(*record, keep);
    return image;
}

int ResourceManager::GetSoundId(const std::string& id)
{
    {
        // A known record returns its id as it is, which is -1 if the sound is not loaded; nothing
        // is loaded here.
        std::lock_guard<std::recursive_mutex> lock(mLock);
        if (BaseRes* record = FindRecord(mSounds, id))
            return static_cast<SoundRes*>(record)->mSoundId;
    }
    if (id.empty())
        return -1;
    // An id no record has may be the path of a sound file, to which the sound manager adds the
    // extension.
    bool isFile = !LookupsObserved();
    // The files are probed just to decide whether the lookup is reported as failed, so without an
    // observer this is skipped. The first extension that opens ends the search.
    if (!isFile) {
        const OptionalLookup asPath;
        for (const char* extension : {".ogg", ".wav", ".au"}) {
            if (PakFile* file = PakFOpen((id + extension).c_str(), "rb")) {
                PakFClose(file);
                isFile = true;
                break;
            }
        }
    }
    if (!isFile)
        ReportFailedLookup(LookupKind::Resource, id);
    // Done whether or not a file was found. The new record stays defined, so the next call with
    // this id ends at the first lookup and is not reported again.
    const OptionalLookup asPath;
    return DefineSoundOnTheFly(id);
}

int ResourceManager::GetSoundThrow(const std::string& id)
{
    // Throw takes the lock again, which the recursive mutex allows, and the guard frees it as the
    // exception leaves. Unlike GetSoundId, this defines nothing on the fly.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    BaseRes* record = FindRecord(mSounds, id);
    if (!record) {
        ReportFailedLookup(LookupKind::Resource, id);
        Throw(FormatToString("Sound resource not found: %s", DataText(id).c_str()));
    }
    return static_cast<SoundRes*>(record)->mSoundId;
}

std::shared_ptr<Font> ResourceManager::GetFont(const std::string& id) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    BaseRes* record = FindRecord(mFonts, id);
    if (!record) {
        ReportFailedLookup(LookupKind::Resource, id);
        return nullptr;
    }
    // Lookups do not load fonts: the result is null for a record whose font is not there yet.
    return static_cast<FontRes*>(record)->mFont;
}

std::shared_ptr<Font> ResourceManager::GetFontThrow(const std::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    BaseRes* record = FindRecord(mFonts, id);
    // An unknown id throws, but a known record without a loaded font still returns null.
    if (!record) {
        ReportFailedLookup(LookupKind::Resource, id);
        Throw(FormatToString("Font resource not found: %s", DataText(id).c_str()));
    }
    return static_cast<FontRes*>(record)->mFont;
}

std::shared_ptr<Font> ResourceManager::GetFontByPath(const std::string& path) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Searches the records one by one and compares the path exactly as text. The first match in
    // map order decides, even if its font is null, and a miss is not reported.
    for (const auto& entry : mFonts)
        if (entry.second->mPath == path)
            return static_cast<FontRes*>(entry.second.get())->mFont;
    return nullptr;
}

std::string ResourceManager::GetMusicThrow(const std::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    BaseRes* record = FindRecord(mMusic, id);
    if (!record) {
        ReportFailedLookup(LookupKind::Resource, id);
        Throw(FormatToString("Music resource not found: %s", DataText(id).c_str()));
    }
    return record->mPath;
}

std::shared_ptr<noxParticleSystem> ResourceManager::GetParticle(const std::string& id) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    BaseRes* record = FindRecord(mParticles, id);
    if (!record) {
        ReportFailedLookup(LookupKind::Resource, id);
        return nullptr;
    }
    // The system is stored by LoadParticleSystems after the manifest has been parsed, so a lookup
    // between definition and loading does not get it yet.
    return static_cast<ParticleRes*>(record)->mParticleSystem;
}

std::shared_ptr<noxParticleSystem> ResourceManager::GetParticleThrow(const std::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    BaseRes* record = FindRecord(mParticles, id);
    if (!record) {
        ReportFailedLookup(LookupKind::Resource, id);
        Throw(FormatToString("Particle resource not found: %s", DataText(id).c_str()));
    }
    return static_cast<ParticleRes*>(record)->mParticleSystem;
}

int ResourceManager::GetNumResources(const std::string& group) const
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    int count = 0;
    // Music and particle records are left out of the count. Images and sounds defined on the fly
    // have an empty group and are counted under "".
    for (const ResMap* map : {&mImages, &mSounds, &mFonts})
        for (const auto& entry : *map)
            if (entry.second->mGroup == group)
                ++count;
    return count;
}

// --- records defined on the fly ------------------------------------------------------------------

ResourceManager::BaseRes* ResourceManager::DefineOnTheFly(const std::string& path, const std::string& id,
                                                          bool image)
{
    // Builds the element a manifest would hold and sends it through the same parsing functions, so
    // both kinds of record get the same defaults. The lock is held until the record has been
    // looked up again.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Defined outside any group, list and prefix: a group load that another thread runs does
    // not take the record, so a file missing here does not fail that group.
    ManifestReading reading;
    XMLElement element(false);
    element.SetAttribute("path", path.c_str());
    element.SetAttribute("id", id.c_str());
    if (image)
        ParseImageResource(reading, element);
    else
        ParseSoundResource(reading, element);
    // If the id was already taken, PublishRecord has recorded an error and this finds the earlier
    // record. With no prefix in the reading, the id in the map equals the one passed in.
    return FindRecord(image ? mImages : mSounds, id);
}

ResourceManager::ImageRes* ResourceManager::DefineImageOnTheFly(const std::string& name)
{
    // The path without its extension serves as id too: "images/a.png" defines "images/a", and a
    // later lookup with either form finds that record.
    const std::string path = RemoveExtension(name);
    return static_cast<ImageRes*>(DefineOnTheFly(path, path, true));
}

ResourceManager::ImageRes* ResourceManager::DefineAndLoadImage(const std::string& name, bool flag)
{
    ImageRes* record = DefineImageOnTheFly(name);
    if (!record)
        return nullptr;
    LoadImage(record, flag);
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // After a failed load the caller gets null, but the record stays defined. A later lookup finds
    // it and goes through LoadOnDemand instead of defining it again.
    return record->mImage ? record : nullptr;
}

int ResourceManager::DefineSoundOnTheFly(const std::string& name)
{
    auto* record = static_cast<SoundRes*>(DefineOnTheFly(name, name, false));
    if (!record)
        return -1;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        // The record may be an earlier one with the same id whose sound is already loaded; loading
        // it again is avoided.
        if (record->mSoundId != -1)
            return record->mSoundId;
    }
    LoadSound(record);
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return record->mSoundId;
}

} // namespace Brio
