#include "framework/profiles/BoundedXmlWIArchive.h"

#include "framework/functioninfo/BoundedIArchive.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/detail/basic_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_xml_iarchive.ipp>
#include <boost/archive/impl/xml_wiarchive_impl.ipp>

namespace boost::archive {
template class detail::archive_serializer_map<Brio::BoundedXmlWIArchive>;
template class basic_xml_iarchive<Brio::BoundedXmlWIArchive>;
template class xml_wiarchive_impl<Brio::BoundedXmlWIArchive>;
} // namespace boost::archive

namespace Brio {

namespace {
// The shortest text an item of a collection takes: "<item>" and "</item>".
constexpr std::size_t kMinItemChars = 13;
} // namespace

WideTextBuf::WideTextBuf(const std::wstring& text)
{
    // The get area is never written through.
    wchar_t* begin = const_cast<wchar_t*>(text.data());
    setg(begin, begin, begin + text.size());
}

detail::XmlArchiveInput::XmlArchiveInput(const std::wstring& text)
    : mBuffer(text), mStream(&mBuffer)
{
}

// Pushes a frame for one object or pointer load. A load that ends in an exception leaves the
// archive out of step: Boost's own tables may then differ from the ones kept here.
class BoundedXmlWIArchive::FrameScope {
public:
    FrameScope(BoundedXmlWIArchive& archive, const Frame& frame)
        : mArchive(archive), mExceptions(std::uncaught_exceptions())
    {
        mArchive.mFrames.push_back(frame);
    }
    ~FrameScope()
    {
        mArchive.mFrames.pop_back();
        if (std::uncaught_exceptions() > mExceptions)
            mArchive.MarkOutOfStep("an earlier read of the archive failed");
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    BoundedXmlWIArchive& mArchive;
    int mExceptions;
};

// No header flag for the base: the header is read here, and the closing tag only by Finish,
// never by a destructor (which would end the program by throwing from there).
BoundedXmlWIArchive::BoundedXmlWIArchive(const std::wstring& text)
    : detail::XmlArchiveInput(text),
      Impl(mStream, boost::archive::no_header | boost::archive::no_codecvt)
{
    init();
    const unsigned version = static_cast<unsigned>(get_library_version());
    if (version > static_cast<unsigned>(boost::archive::BOOST_ARCHIVE_VERSION()))
        Refuse("an archive of a newer serialization library (" + std::to_string(version) + ")");
}

BoundedXmlWIArchive::~BoundedXmlWIArchive() = default;

void BoundedXmlWIArchive::Finish()
{
    CheckInStep();
    if (!gimpl->windup(mStream))
        Refuse("no closing tag after the archive's contents");
    mStream >> std::ws;
    if (Remaining() != 0)
        Refuse("text after the archive's closing tag");
}

void BoundedXmlWIArchive::load_start(const char* name)
{
    Impl::load_start(name);
    if (name)
        ++mDepth;
}

void BoundedXmlWIArchive::load_end(const char* name)
{
    // The first element to close after a pointer load is the pointer's own.
    void* const unclaimed = std::exchange(mUnclaimed, nullptr);
    const int unclaimedClass = std::exchange(mUnclaimedClass, -1);
    if (!name)
        return;
    try {
        CheckEndTag(name);
    } catch (...) {
        if (unclaimed != nullptr)
            DestroyUnclaimed(unclaimed, unclaimedClass);
        throw;
    }
}

void BoundedXmlWIArchive::CheckEndTag(const char* name)
{
    if (!gimpl->parse_end_tag(get_is()))
        Refuse("an element is not closed");
    // The outermost element's tag is not checked (as Boost does).
    if (mDepth == 0 || --mDepth == 0)
        return;
    if (get_flags() & boost::archive::no_xml_tag_checking)
        return;
    const auto& seen = gimpl->rv.object_name;
    if (seen.size() != std::strlen(name) || !std::equal(seen.begin(), seen.end(), name))
        Refuse(std::string("a closing tag other than </") + name + ">");
}

void BoundedXmlWIArchive::MarkOutOfStep(const std::string& cause)
{
    if (mOutOfStep.empty())
        mOutOfStep = cause.empty() ? std::string("out of step") : cause;
}

void BoundedXmlWIArchive::CheckInStep() const
{
    if (!mOutOfStep.empty())
        throw ArchiveLoadError("archive cannot be read on: " + mOutOfStep);
}

void BoundedXmlWIArchive::Refuse(const std::string& why)
{
    MarkOutOfStep(why);
    throw ArchiveLoadError("archive refused: " + why);
}

std::string BoundedXmlWIArchive::ClassName(int classIndex) const
{
    const TypeInfo& type = *mClasses[static_cast<std::size_t>(classIndex)].type;
    const char* key = type.get_key();
    return key != nullptr ? key : type.get_debug_info();
}

int BoundedXmlWIArchive::RegisterClass(const Loader& loader)
{
    const auto [it, added]
        = mClassIds.emplace(&loader.get_eti(), static_cast<int>(mClasses.size()));
    if (added)
        mClasses.push_back({&loader.get_eti(), &loader, loader.get_bpis_ptr()});
    return it->second;
}

BoundedXmlWIArchive::Frame& BoundedXmlWIArchive::CurrentFrame(const char* what)
{
    if (mFrames.empty() || mFrames.back().classIndex < 0)
        Refuse(std::string("a ") + what + " outside an object");
    return mFrames.back();
}

const BoundedXmlWIArchive::Loader& BoundedXmlWIArchive::CurrentClass(const char* what)
{
    const Frame& frame = CurrentFrame(what);
    return *mClasses[static_cast<std::size_t>(frame.classIndex)].loader;
}

void BoundedXmlWIArchive::register_basic_serializer(const Loader& loader)
{
    CheckInStep();
    RegisterClass(loader);
    basic_iarchive::register_basic_serializer(loader);
}

void BoundedXmlWIArchive::load_object(void* t, const Loader& loader)
{
    CheckInStep();
    Frame frame;
    frame.sharedPointer = mSharedPointerType != nullptr && loader.get_eti() == *mSharedPointerType;
    mSharedPointerType = nullptr;
    // The first object loaded inside a pointer load is the object it made, constructed by now.
    if (!mFrames.empty() && mFrames.back().pointer && mFrames.back().classIndex >= 0)
        mFrames.back().constructed = true;
    frame.classIndex = RegisterClass(loader);
    FrameScope scope(*this, frame);
    basic_iarchive::load_object(t, loader);
}

const BoundedXmlWIArchive::PointerLoader* BoundedXmlWIArchive::load_pointer(
    void*& t, const PointerLoader* loader, Finder finder)
{
    CheckInStep();
    Frame frame;
    frame.pointer = true;
    frame.owned = !mFrames.empty() && mFrames.back().sharedPointer;
    frame.staticLoader = loader;
    FrameScope scope(*this, frame);
    t = nullptr;
    const PointerLoader* made = nullptr;
    try {
        made = basic_iarchive::load_pointer(t, loader, finder);
    } catch (...) {
        DestroyUnfinished(t);
        throw;
    }
    const Frame& done = mFrames.back();
    const bool fresh = done.constructed && done.classIndex >= 0
                       && (done.objectIndex < 0
                           || !mObjects[static_cast<std::size_t>(done.objectIndex)].referenced);
    if (done.owned && fresh && t != nullptr) {
        mUnclaimed = t;
        mUnclaimedClass = done.classIndex;
    }
    return made;
}

void BoundedXmlWIArchive::DestroyUnclaimed(void* t, int classIndex)
{
    const PointerLoader* loader = mClasses[static_cast<std::size_t>(classIndex)].pointerLoader;
    if (loader != nullptr)
        loader->get_basic_serializer().destroy(t);
}

void BoundedXmlWIArchive::DestroyUnfinished(void*& t)
{
    const Frame& frame = mFrames.back();
    if (t == nullptr || !frame.constructed || frame.classIndex < 0)
        return;
    if (frame.objectIndex >= 0 && mObjects[static_cast<std::size_t>(frame.objectIndex)].referenced)
        return;
    const PointerLoader* loader
        = mClasses[static_cast<std::size_t>(frame.classIndex)].pointerLoader;
    if (loader != nullptr)
        loader->get_basic_serializer().destroy(t);
    t = nullptr;
}

void BoundedXmlWIArchive::load_override(boost::archive::class_id_type& t)
{
    CheckInStep();
    Impl::load_override(t);
    if (mFrames.empty() || !mFrames.back().pointer || mFrames.back().classRead)
        Refuse("a class id outside a pointer");
    Frame& frame = mFrames.back();
    frame.classRead = true;
    const int id = t;
    const int count = static_cast<int>(mClasses.size());
    if (id == -1)
        return; // the null pointer
    if (id < -1 || id > count)
        Refuse("class id " + std::to_string(id) + " where " + std::to_string(count)
               + " classes are known");
    if (id == count) {
        // A class met for the first time: Boost reads its name only for a polymorphic or
        // abstract pointer; otherwise the pointer's own class already has a number.
        if (frame.staticLoader != nullptr
            && !frame.staticLoader->get_basic_serializer().is_polymorphic())
            Refuse("a new class id for a pointer of a class that has one");
        frame.awaitingName = true;
        return;
    }
    if (mClasses[static_cast<std::size_t>(id)].pointerLoader == nullptr)
        Refuse("a pointer to class " + ClassName(id) + ", which is never loaded by pointer");
    frame.classIndex = id;
}

void BoundedXmlWIArchive::load_override(boost::archive::class_name_type& t)
{
    CheckInStep();
    if (mFrames.empty() || !mFrames.back().awaitingName)
        Refuse("a class name outside a pointer");
    const std::wstring& wide = gimpl->rv.class_name;
    std::string name;
    for (const wchar_t c : wide) {
        if (c <= L' ' || c > L'~')
            Refuse("a malformed class name");
        name.push_back(static_cast<char>(c));
    }
    if (name.empty() || name.size() >= BOOST_SERIALIZATION_MAX_KEY_SIZE)
        Refuse("a malformed class name");
    char* key = t;
    std::memcpy(key, name.c_str(), name.size() + 1);
    const TypeInfo* type = TypeInfo::find(key);
    if (type == nullptr)
        Refuse("the unknown class name \"" + name + "\"");
    const auto* loader = static_cast<const PointerLoader*>(
        boost::archive::detail::archive_serializer_map<BoundedXmlWIArchive>::find(*type));
    if (loader == nullptr)
        Refuse("class \"" + name + "\", which this archive cannot load by pointer");
    if (mClassIds.count(type) != 0)
        Refuse("a second class id for class \"" + name + "\"");
    Frame& frame = mFrames.back();
    frame.awaitingName = false;
    frame.classIndex = static_cast<int>(mClasses.size());
    mClassIds.emplace(type, frame.classIndex);
    mClasses.push_back({type, &loader->get_basic_serializer(), loader});
}

void BoundedXmlWIArchive::load_override(boost::archive::tracking_type& t)
{
    CheckInStep();
    Impl::load_override(t);
    const Loader& loader = CurrentClass("tracking level");
    if (t && !loader.tracking(get_flags()))
        Refuse("tracking of class " + ClassName(CurrentFrame("tracking level").classIndex)
               + ", which the program does not track");
}

void BoundedXmlWIArchive::load_override(boost::archive::version_type& t)
{
    CheckInStep();
    Impl::load_override(t);
    const Loader& loader = CurrentClass("class version");
    if (static_cast<unsigned>(t) > static_cast<unsigned>(loader.version()))
        Refuse("version " + std::to_string(static_cast<unsigned>(t)) + " of class "
               + ClassName(CurrentFrame("class version").classIndex)
               + ", newer than this program's");
}

void BoundedXmlWIArchive::load_override(boost::archive::object_id_type& t)
{
    CheckInStep();
    Impl::load_override(t);
    Frame& frame = CurrentFrame("object id");
    const std::size_t id = static_cast<unsigned>(t);
    if (id > mObjects.size())
        Refuse("object id " + std::to_string(id) + " where the next is "
               + std::to_string(mObjects.size()));
    if (id == mObjects.size()) {
        mObjects.push_back({frame.classIndex, frame.pointer});
        if (frame.pointer)
            frame.objectIndex = static_cast<int>(id);
        return;
    }
    // An object loaded in place whose id is known again is left as it is by Boost.
    if (!frame.pointer)
        return;
    const ObjectEntry& object = mObjects[id];
    if (object.classIndex != frame.classIndex)
        Refuse("object " + std::to_string(id) + " of class " + ClassName(object.classIndex)
               + " taken as class " + ClassName(frame.classIndex));
    if (frame.owned && !object.allocated)
        Refuse("a shared pointer to object " + std::to_string(id)
               + ", which lies inside another object");
    mObjects[id].referenced = true;
}

void BoundedXmlWIArchive::load(boost::serialization::collection_size_type& t)
{
    CheckInStep();
    std::size_t count = 0;
    Impl::load(count);
    if (count > Remaining() / kMinItemChars)
        Refuse("a collection of " + std::to_string(count) + " items in "
               + std::to_string(Remaining()) + " characters");
    t = boost::serialization::collection_size_type(count);
}

void BoundedXmlWIArchive::load(char*)
{
    Refuse("a text into a buffer of unknown size");
}

void BoundedXmlWIArchive::load(wchar_t*)
{
    Refuse("a text into a buffer of unknown size");
}

} // namespace Brio
