/*
 * Feeds Boost's loaders from a byte-limited stream buffer and tracks who owns each object they
 * allocate. Boost enters through load_object and load_pointer, which each open a frame in mBook;
 * the load overloads for ids and lengths then check what they read against it, taking their bytes
 * through ReadBytes. A finished pointer load puts a new raw object in mMade or hands a shared one
 * to the enclosing frame's taken. mAdopted names the objects that shared pointers took over later,
 * and the destructor uses both to decide what to destroy after a failure.
 */
#include "framework/functioninfo/BoundedIArchive.h"

#include <algorithm>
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
// Boost's library has these templates built for its own archives only, so a custom archive must
// instantiate them once or fail to link.
template class detail::archive_serializer_map<Brio::BoundedIArchive>;
template class basic_binary_iarchive<Brio::BoundedIArchive>;
template class basic_binary_iprimitive<Brio::BoundedIArchive, char, std::char_traits<char>>;
}  // namespace boost::archive

namespace Brio {

// --- BoundedStreamBuf ---------------------------------------------------------------------

BoundedStreamBuf::BoundedStreamBuf(const void* data, std::size_t size) {
    // The get area is never written through.
    char* begin = static_cast<char*>(const_cast<void*>(data));
    // The whole range is the get area and mSource stays null, so underflow reports the end once it
    // is used up.
    setg(begin, begin, begin + size);
}

BoundedStreamBuf::BoundedStreamBuf(std::streambuf& source, std::size_t size)
    : mSource(&source), mLeftInSource(size) {}

std::size_t BoundedStreamBuf::Remaining() const {
    // Buffered bytes count too: of 20000 source bytes, the first fill moves 16384 to the buffer
    // and leaves 3616, and the sum is still 20000.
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
    // The request is capped by the limit, so bytes of the source beyond it stay there for whoever
    // reads next.
    const std::streamsize got = mSource->sgetn(
        mBuffer.get(), static_cast<std::streamsize>(std::min(kChunk, mLeftInSource)));
    if (got <= 0) {
        // The source ended before its promised size; dropping the rest keeps Remaining from
        // vouching for bytes that will never come.
        mLeftInSource = 0;
        return traits_type::eof();
    }
    mLeftInSource -= static_cast<std::size_t>(got);
    setg(mBuffer.get(), mBuffer.get(), mBuffer.get() + got);
    return traits_type::to_int_type(*gptr());
}

// --- BoundedIArchive ----------------------------------------------------------------------

BoundedIArchive::BoundedIArchive(const void* data, std::size_t size, unsigned int flags)
    : detail::BoundedArchiveInput(data, size),
      Impl(mInput, flags | boost::archive::no_codecvt) {
    // The header is read here and not by the base constructor because its loads use mBook, which
    // is built after the bases.
    Start(flags);
}

BoundedIArchive::BoundedIArchive(std::istream& in, std::size_t size, unsigned int flags)
    : detail::BoundedArchiveInput(*in.rdbuf(), size),
      Impl(mInput, flags | boost::archive::no_codecvt) {
    Start(flags);
}

BoundedIArchive::~BoundedIArchive() {
    // Comparing with the count at construction lets an archive used during unwinding still finish
    // normally: built with one exception in flight and destroyed with one, it keeps its objects.
    if (IsInStep() && std::uncaught_exceptions() <= mExceptions) {
        return;  // the program holds what a whole load made
    }
    for (const MadeObject& object : mMade) {
        if (!IsOwned(object)) {
            // The address is untyped, so only the loader of the object's own class can run the
            // right destructor.
            mBook.Class(object.classIndex).loader->destroy(object.address);
        }
    }
}

bool BoundedIArchive::IsOwned(const MadeObject& object) const {
    return mAdopted.count(object.objectIndex) != 0;
}

void BoundedIArchive::RefuseUnowned() {
    // An earlier failure is raised first, with its own cause, before ownership is judged.
    CheckInStep();
    for (const MadeObject& object : mMade) {
        if (!IsOwned(object)) {
            Refuse("an object of class " + mBook.ClassName(object.classIndex) +
                   " that only a raw pointer holds");
        }
    }
}

void BoundedIArchive::Start(unsigned int flags) {
    // With no_header nothing is read, and the version keeps Boost's default, the current one, so
    // the test below passes.
    init(flags);
    // Older formats read their ids and lengths by other paths than the checked ones.
    if (get_library_version() != boost::archive::BOOST_ARCHIVE_VERSION()) {
        Refuse("an archive of another serialization library version (" +
               std::to_string(static_cast<unsigned>(get_library_version())) + ")");
    }
}

void BoundedIArchive::register_basic_serializer(const Loader& loader) {
    CheckInStep();
    mBook.RegisterClass(loader);
    basic_iarchive::register_basic_serializer(loader);
}

void BoundedIArchive::load_object(void* t, const Loader& loader) {
    // Declared outside the try block, so the frame is still on top of the book when the handler
    // reads it.
    Book::FrameScope scope(mBook, mBook.ObjectFrame(loader));
    try {
        basic_iarchive::load_object(t, loader);
    } catch (...) {
        // A shared pointer that failed after its pointer was read never took the object.
        const Frame& failed = mBook.Top();
        if (failed.taken.address != nullptr) {
            // A new object was left out of mMade because a shared pointer was due to hold it;
            // listing it now lets the destructor free it.
            if (failed.takenNew) {
                mMade.push_back(failed.taken);
            } else if (failed.takenAdoptedHere) {
                // The object came from an earlier raw pointer and is already in mMade; undoing the
                // adoption makes it unowned again.
                mAdopted.erase(failed.taken.objectIndex);
            }
        }
        throw;
    }
}

const BoundedIArchive::PointerLoader* BoundedIArchive::load_pointer(void*& t,
                                                                   const PointerLoader* loader,
                                                                   Finder finder) {
    Book::FrameScope scope(mBook, mBook.PointerFrame(loader));
    // Boost stores the object it allocates in t before it loads it, and forgets it when the
    // load fails: the object goes here, unless a shared pointer inside it took it over.
    t = nullptr;
    const TypeInfo* pointerType = mPointerType;
    // Cleared before the nested loads start, so that none of them is checked against this
    // pointer's class.
    mPointerType = nullptr;
    try {
        // A null pointer in the archive leaves t null, which skips the class check and the
        // bookkeeping after it.
        const PointerLoader* result = basic_iarchive::load_pointer(t, loader, finder);
        // Boost casts the object to the pointer's class after this returns, and fails there
        // for a class that is not one; the object is still ours to destroy here.
        if (t != nullptr && pointerType != nullptr && result != nullptr &&
            boost::serialization::void_upcast(result->get_eti(), *pointerType, t) == nullptr) {
            // Raised inside the try block, so the handler below also disposes of the mismatched
            // object.
            Refuse("an object of class " + mBook.ClassName(mBook.Top().classIndex) +
                   " for a pointer of another class");
        }
        const Frame& done = mBook.Top();
        if (t != nullptr && done.owned) {
            // The enclosing frame belongs to the shared pointer, which receives the object only
            // after this returns; load_object there handles a failure in between.
            Frame& shared = mBook.Outer();
            shared.taken = {t, done.classIndex, done.objectIndex};
            shared.takenNew = !done.existing;
            shared.takenAdoptedHere = done.adoptedHere;
        } else if (t != nullptr && !done.existing) {
            // An existing object is not added again, which would have it destroyed twice.
            mMade.push_back({t, done.classIndex, done.objectIndex});
        }
        return result;
    } catch (...) {
        const Frame& failed = mBook.Top();
        if (failed.adoptedHere) {
            // The shared pointer never got it.
            mAdopted.erase(failed.objectIndex);
        }
        // A shared pointer nested in the object's own load may have adopted it, and will then free
        // it itself.
        const bool adopted = failed.existing || mAdopted.count(failed.objectIndex) != 0;
        // t is set before the object is constructed, and a destructor must not run on raw memory.
        if (t != nullptr && failed.constructed && !adopted) {
            mBook.Class(failed.classIndex).loader->destroy(t);
        }
        t = nullptr;
        throw;
    }
}

void BoundedIArchive::load(boost::archive::class_id_type& t) {
    ReadBytes(&t, sizeof t);
    mBook.CheckClassId(t);
}

void BoundedIArchive::load_override(boost::archive::class_name_type& t) {
    mBook.ExpectClassName();
    std::string name;
    load(name);
    // Boost handles class names as C strings, where an embedded zero would cut the name short of
    // the text read.
    if (name.find('\0') != std::string::npos) {
        Refuse("a malformed class name");
    }
    mBook.TakeClassName(name, t,
                        &boost::archive::detail::archive_serializer_map<BoundedIArchive>::find);
}

void BoundedIArchive::load(boost::archive::tracking_type& t) {
    unsigned char level = 0;
    ReadBytes(&level, 1);
    // Converting to bool would quietly turn a level of 2 into true, so the raw byte is tested
    // first.
    if (level > 1) {
        Refuse("tracking level " + std::to_string(level));
    }
    t = boost::archive::tracking_type(level != 0);
    mBook.CheckTracking(t, get_flags());
}

void BoundedIArchive::load(boost::archive::version_type& t) {
    ReadBytes(&t, sizeof t);
    mBook.CheckVersion(static_cast<unsigned>(t));
}

void BoundedIArchive::load(boost::archive::object_id_type& t) {
    ReadBytes(&t, sizeof t);
    Frame& frame = mBook.CheckObjectId(static_cast<unsigned>(t));
    // Only the first shared pointer to reach an earlier object gets true from insert, so only its
    // failure undoes the adoption. If a raw pointer made object 5 and two shared pointers then
    // read id 5, the second one failing leaves 5 adopted.
    if (frame.existing && frame.owned && mAdopted.insert(frame.objectIndex).second) {
        frame.adoptedHere = true;
    }
}

void BoundedIArchive::load(boost::serialization::collection_size_type& t) {
    ReadBytes(&t, sizeof t);
    // Counts each item as at least one byte: 10 items with 4 bytes left are refused.
    if (static_cast<std::size_t>(t) > Remaining()) {
        Refuse("a collection of " + std::to_string(static_cast<std::size_t>(t)) +
               " items in " + std::to_string(Remaining()) + " bytes");
    }
}

void BoundedIArchive::load(bool& t) {
    unsigned char byte = 0;
    // Read as a byte because a bool holding anything but 0 or 1 is undefined behaviour.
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
    // Dividing avoids overflow in the product: with 10 bytes left and 4-byte characters the limit
    // is 2, so 3 are refused.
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
    // For a stream source Remaining is an upper bound, so a read can pass this test and still come
    // up short below.
    if (count > Remaining()) {
        Refuse(std::to_string(count) + " bytes where " + std::to_string(Remaining()) + " are left");
    }
    try {
        Primitive::load_binary(address, count);
    } catch (...) {
        // Boost's own exception goes on to the caller; later reads raise this cause instead.
        MarkOutOfStep("the archive ended early");
        throw;
    }
}

}  // namespace Brio
