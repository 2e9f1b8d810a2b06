#include "framework/functioninfo/BoundedIArchive.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/detail/basic_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/serialization/void_cast.hpp>

namespace boost::archive {
template class detail::archive_serializer_map<Brio::BoundedIArchive>;
template class basic_binary_iarchive<Brio::BoundedIArchive>;
template class basic_binary_iprimitive<Brio::BoundedIArchive, char, std::char_traits<char>>;
}  // namespace boost::archive

namespace Brio {

// --- ArchiveLoadError ---------------------------------------------------------------------

ArchiveLoadError::ArchiveLoadError(std::string message)
    : boost::archive::archive_exception(other_exception),
      mMessage(std::make_shared<const std::string>(std::move(message))) {}

const char* ArchiveLoadError::what() const noexcept {
    return mMessage->c_str();
}

// --- BoundedStreamBuf ---------------------------------------------------------------------

BoundedStreamBuf::BoundedStreamBuf(const void* data, std::size_t size) {
    // The get area is never written through.
    char* begin = static_cast<char*>(const_cast<void*>(data));
    setg(begin, begin, begin + size);
}

BoundedStreamBuf::BoundedStreamBuf(std::streambuf& source, std::size_t size)
    : mSource(&source), mLeftInSource(size) {}

std::size_t BoundedStreamBuf::Remaining() const {
    return mLeftInSource + static_cast<std::size_t>(egptr() - gptr());
}

BoundedStreamBuf::int_type BoundedStreamBuf::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (mSource == nullptr || mLeftInSource == 0) {
        return traits_type::eof();
    }
    constexpr std::size_t kChunk = 16 * 1024;
    if (!mBuffer) {
        mBuffer = std::make_unique<char[]>(kChunk);
    }
    const std::streamsize got = mSource->sgetn(
        mBuffer.get(), static_cast<std::streamsize>(std::min(kChunk, mLeftInSource)));
    if (got <= 0) {
        mLeftInSource = 0;
        return traits_type::eof();
    }
    mLeftInSource -= static_cast<std::size_t>(got);
    setg(mBuffer.get(), mBuffer.get(), mBuffer.get() + got);
    return traits_type::to_int_type(*gptr());
}

// --- BoundedIArchive ----------------------------------------------------------------------

// Pushes a frame for one object or pointer load. A load that ends in an exception leaves the
// archive out of step: Boost's own tables may then differ from the ones kept here.
class BoundedIArchive::FrameScope {
public:
    FrameScope(BoundedIArchive& archive, const Frame& frame)
        : mArchive(archive), mExceptions(std::uncaught_exceptions()) {
        if (mArchive.mFrames.size() >= kMaxDepth) {
            mArchive.Refuse("objects nested deeper than " + std::to_string(kMaxDepth) + " loads");
        }
        mArchive.mFrames.push_back(frame);
    }
    ~FrameScope() {
        mArchive.mFrames.pop_back();
        if (std::uncaught_exceptions() > mExceptions) {
            mArchive.MarkOutOfStep("an earlier read of the archive failed");
        }
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    BoundedIArchive& mArchive;
    int mExceptions;
};

BoundedIArchive::BoundedIArchive(const void* data, std::size_t size, unsigned int flags)
    : detail::BoundedArchiveInput(data, size),
      Impl(mInput, flags | boost::archive::no_codecvt) {
    Start(flags);
}

BoundedIArchive::BoundedIArchive(std::istream& in, std::size_t size, unsigned int flags)
    : detail::BoundedArchiveInput(*in.rdbuf(), size),
      Impl(mInput, flags | boost::archive::no_codecvt) {
    Start(flags);
}

BoundedIArchive::~BoundedIArchive() {
    if (IsInStep() && std::uncaught_exceptions() <= mExceptions) {
        return;  // the program holds what a whole load made
    }
    for (const MadeObject& object : mMade) {
        if (!IsOwned(object)) {
            mClasses[static_cast<std::size_t>(object.classIndex)].loader->destroy(object.address);
        }
    }
}

bool BoundedIArchive::IsOwned(const MadeObject& object) const {
    return object.objectIndex >= 0 && mObjects[static_cast<std::size_t>(object.objectIndex)].adopted;
}

void BoundedIArchive::RefuseUnowned() {
    CheckInStep();
    for (const MadeObject& object : mMade) {
        if (!IsOwned(object)) {
            Refuse("an object of class " + ClassName(object.classIndex) +
                   " that only a raw pointer holds");
        }
    }
}

void BoundedIArchive::Start(unsigned int flags) {
    init(flags);
    // Older formats read their ids and lengths by other paths than the checked ones.
    if (get_library_version() != boost::archive::BOOST_ARCHIVE_VERSION()) {
        Refuse("an archive of another serialization library version (" +
               std::to_string(static_cast<unsigned>(get_library_version())) + ")");
    }
}

void BoundedIArchive::MarkOutOfStep(const std::string& cause) {
    if (mOutOfStep.empty()) {
        mOutOfStep = cause.empty() ? std::string("out of step") : cause;
    }
}

void BoundedIArchive::CheckInStep() const {
    if (!mOutOfStep.empty()) {
        throw ArchiveLoadError("archive cannot be read on: " + mOutOfStep);
    }
}

void BoundedIArchive::Refuse(const std::string& why) {
    MarkOutOfStep(why);
    throw ArchiveLoadError("archive refused: " + why);
}

std::string BoundedIArchive::ClassName(int classIndex) const {
    const TypeInfo& type = *mClasses[static_cast<std::size_t>(classIndex)].type;
    const char* key = type.get_key();
    return key != nullptr ? key : type.get_debug_info();
}

int BoundedIArchive::RegisterClass(const Loader& loader) {
    const auto [it, added] =
        mClassIds.emplace(&loader.get_eti(), static_cast<int>(mClasses.size()));
    if (added) {
        mClasses.push_back({&loader.get_eti(), &loader, loader.get_bpis_ptr()});
    }
    return it->second;
}

BoundedIArchive::Frame& BoundedIArchive::CurrentFrame(const char* what) {
    if (mFrames.empty() || mFrames.back().classIndex < 0) {
        Refuse(std::string("a ") + what + " outside an object");
    }
    return mFrames.back();
}

const BoundedIArchive::Loader& BoundedIArchive::CurrentClass(const char* what) {
    const Frame& frame = CurrentFrame(what);
    return *mClasses[static_cast<std::size_t>(frame.classIndex)].loader;
}

void BoundedIArchive::register_basic_serializer(const Loader& loader) {
    CheckInStep();
    RegisterClass(loader);
    basic_iarchive::register_basic_serializer(loader);
}

void BoundedIArchive::load_object(void* t, const Loader& loader) {
    CheckInStep();
    Frame frame;
    frame.sharedPointer = mSharedPointerType != nullptr && loader.get_eti() == *mSharedPointerType;
    mSharedPointerType = nullptr;
    // The first object loaded inside a pointer load is the object it made, constructed by now.
    if (!mFrames.empty() && mFrames.back().pointer && mFrames.back().classIndex >= 0) {
        mFrames.back().constructed = true;
    }
    // Boost numbers the class of every object it loads in place; for the object of a pointer
    // being loaded the class already has its number.
    frame.classIndex = RegisterClass(loader);
    FrameScope scope(*this, frame);
    try {
        basic_iarchive::load_object(t, loader);
    } catch (...) {
        // A shared pointer that failed after its pointer was read never took the object.
        const Frame& failed = mFrames.back();
        if (failed.taken.address != nullptr) {
            if (failed.takenNew) {
                mMade.push_back(failed.taken);
            } else if (failed.takenAdoptedHere) {
                mObjects[static_cast<std::size_t>(failed.taken.objectIndex)].adopted = false;
            }
        }
        throw;
    }
}

const BoundedIArchive::PointerLoader* BoundedIArchive::load_pointer(void*& t,
                                                                   const PointerLoader* loader,
                                                                   Finder finder) {
    CheckInStep();
    Frame frame;
    frame.pointer = true;
    frame.owned = !mFrames.empty() && mFrames.back().sharedPointer;
    frame.staticLoader = loader;
    FrameScope scope(*this, frame);
    // Boost stores the object it allocates in t before it loads it, and forgets it when the
    // load fails: the object goes here, unless a shared pointer inside it took it over.
    t = nullptr;
    const TypeInfo* pointerType = mPointerType;
    mPointerType = nullptr;
    try {
        const PointerLoader* result = basic_iarchive::load_pointer(t, loader, finder);
        // Boost casts the object to the pointer's class after this returns, and fails there
        // for a class that is not one; the object is still ours to destroy here.
        if (t != nullptr && pointerType != nullptr && result != nullptr &&
            boost::serialization::void_upcast(result->get_eti(), *pointerType, t) == nullptr) {
            Refuse("an object of class " + ClassName(mFrames.back().classIndex) +
                   " for a pointer of another class");
        }
        const Frame& done = mFrames.back();
        if (t != nullptr && done.owned) {
            Frame& shared = mFrames[mFrames.size() - 2];
            shared.taken = {t, done.classIndex, done.objectIndex};
            shared.takenNew = !done.existing;
            shared.takenAdoptedHere = done.adoptedHere;
        } else if (t != nullptr && !done.existing) {
            mMade.push_back({t, done.classIndex, done.objectIndex});
        }
        return result;
    } catch (...) {
        const Frame& failed = mFrames.back();
        if (failed.adoptedHere) {
            // The shared pointer never got it.
            mObjects[static_cast<std::size_t>(failed.objectIndex)].adopted = false;
        }
        const bool adopted = failed.existing || (failed.objectIndex >= 0 &&
                             mObjects[static_cast<std::size_t>(failed.objectIndex)].adopted);
        if (t != nullptr && failed.constructed && !adopted) {
            mClasses[static_cast<std::size_t>(failed.classIndex)].loader->destroy(t);
        }
        t = nullptr;
        throw;
    }
}

void BoundedIArchive::load(boost::archive::class_id_type& t) {
    ReadBytes(&t, sizeof t);
    if (mFrames.empty() || !mFrames.back().pointer || mFrames.back().classRead) {
        Refuse("a class id outside a pointer");
    }
    Frame& frame = mFrames.back();
    frame.classRead = true;
    const int id = t;
    const int count = static_cast<int>(mClasses.size());
    if (id == -1) {
        return;  // the null pointer
    }
    if (id < -1 || id > count) {
        Refuse("class id " + std::to_string(id) + " where " + std::to_string(count) +
               " classes are known");
    }
    if (id == count) {
        // A class met for the first time: Boost reads its name only for a polymorphic or
        // abstract pointer; otherwise the pointer's own class already has a number.
        if (frame.staticLoader != nullptr &&
            !frame.staticLoader->get_basic_serializer().is_polymorphic()) {
            Refuse("a new class id for a pointer of a class that has one");
        }
        frame.awaitingName = true;
        return;
    }
    if (mClasses[static_cast<std::size_t>(id)].pointerLoader == nullptr) {
        Refuse("a pointer to class " + ClassName(id) + ", which is never loaded by pointer");
    }
    frame.classIndex = id;
}

void BoundedIArchive::load_override(boost::archive::class_name_type& t) {
    if (mFrames.empty() || !mFrames.back().awaitingName) {
        Refuse("a class name outside a pointer");
    }
    std::string name;
    load(name);
    if (name.empty() || name.size() >= BOOST_SERIALIZATION_MAX_KEY_SIZE ||
        name.find('\0') != std::string::npos) {
        Refuse("a malformed class name");
    }
    char* key = t;
    std::memcpy(key, name.c_str(), name.size() + 1);
    const TypeInfo* type = TypeInfo::find(key);
    if (type == nullptr) {
        Refuse("the unknown class name \"" + name + "\"");
    }
    const auto* loader = static_cast<const PointerLoader*>(
        boost::archive::detail::archive_serializer_map<BoundedIArchive>::find(*type));
    if (loader == nullptr) {
        Refuse("class \"" + name + "\", which this archive cannot load by pointer");
    }
    if (mClassIds.count(type) != 0) {
        Refuse("a second class id for class \"" + name + "\"");
    }
    Frame& frame = mFrames.back();
    frame.awaitingName = false;
    frame.classIndex = static_cast<int>(mClasses.size());
    mClassIds.emplace(type, frame.classIndex);
    mClasses.push_back({type, &loader->get_basic_serializer(), loader});
}

void BoundedIArchive::load(boost::archive::tracking_type& t) {
    unsigned char level = 0;
    ReadBytes(&level, 1);
    if (level > 1) {
        Refuse("tracking level " + std::to_string(level));
    }
    t = boost::archive::tracking_type(level != 0);
    const Loader& loader = CurrentClass("tracking level");
    if (t && !loader.tracking(get_flags())) {
        Refuse("tracking of class " + ClassName(CurrentFrame("tracking level").classIndex) +
               ", which the program does not track");
    }
}

void BoundedIArchive::load(boost::archive::version_type& t) {
    ReadBytes(&t, sizeof t);
    const Loader& loader = CurrentClass("class version");
    if (static_cast<unsigned>(t) > static_cast<unsigned>(loader.version())) {
        Refuse("version " + std::to_string(static_cast<unsigned>(t)) + " of class " +
               ClassName(CurrentFrame("class version").classIndex) + ", newer than this program's");
    }
}

void BoundedIArchive::load(boost::archive::object_id_type& t) {
    ReadBytes(&t, sizeof t);
    Frame& frame = CurrentFrame("object id");
    const std::size_t id = static_cast<unsigned>(t);
    if (id > mObjects.size()) {
        Refuse("object id " + std::to_string(id) + " where the next is " +
               std::to_string(mObjects.size()));
    }
    if (id == mObjects.size()) {
        mObjects.push_back({frame.classIndex, frame.pointer, false});
        if (frame.pointer)
            frame.objectIndex = static_cast<int>(id);
        return;
    }
    // An object loaded in place whose id is known again is left as it is by Boost.
    if (!frame.pointer) {
        return;
    }
    frame.existing = true;
    frame.objectIndex = static_cast<int>(id);
    const ObjectEntry& object = mObjects[id];
    if (object.classIndex != frame.classIndex) {
        Refuse("object " + std::to_string(id) + " of class " + ClassName(object.classIndex) +
               " taken as class " + ClassName(frame.classIndex));
    }
    if (frame.owned && !object.allocated) {
        Refuse("a shared pointer to object " + std::to_string(id) +
               ", which lies inside another object");
    }
    if (frame.owned && !mObjects[id].adopted) {
        mObjects[id].adopted = true;
        frame.adoptedHere = true;
    }
}

void BoundedIArchive::load(boost::serialization::collection_size_type& t) {
    ReadBytes(&t, sizeof t);
    if (static_cast<std::size_t>(t) > Remaining()) {
        Refuse("a collection of " + std::to_string(static_cast<std::size_t>(t)) +
               " items in " + std::to_string(Remaining()) + " bytes");
    }
}

void BoundedIArchive::load(bool& t) {
    unsigned char byte = 0;
    ReadBytes(&byte, 1);
    if (byte > 1) {
        Refuse("a bool of value " + std::to_string(byte));
    }
    t = byte != 0;
}

void BoundedIArchive::load(std::string& s) {
    std::size_t length = 0;
    ReadBytes(&length, sizeof length);
    if (length > Remaining()) {
        Refuse("a text of " + std::to_string(length) + " bytes in " +
               std::to_string(Remaining()));
    }
    s.resize(length);
    if (length != 0) {
        ReadBytes(&s[0], length);
    }
}

void BoundedIArchive::load(std::wstring& s) {
    std::size_t length = 0;
    ReadBytes(&length, sizeof length);
    if (length > Remaining() / sizeof(wchar_t)) {
        Refuse("a wide text of " + std::to_string(length) + " characters in " +
               std::to_string(Remaining()) + " bytes");
    }
    s.resize(length);
    if (length != 0) {
        ReadBytes(&s[0], length * sizeof(wchar_t));
    }
}

void BoundedIArchive::load(char*) {
    Refuse("a text into a buffer of unknown size");
}

void BoundedIArchive::load(wchar_t*) {
    Refuse("a text into a buffer of unknown size");
}

void BoundedIArchive::ReadBytes(void* address, std::size_t count) {
    CheckInStep();
    if (count > Remaining()) {
        Refuse(std::to_string(count) + " bytes where " + std::to_string(Remaining()) + " are left");
    }
    try {
        Primitive::load_binary(address, count);
    } catch (...) {
        MarkOutOfStep("the archive ended early");
        throw;
    }
}

}  // namespace Brio
