#pragma once
// The binary input archive that saves and callback records are read through.
//
// Boost's binary archive trusts its input: a class id from the file indexes its class table
// unchecked, a length is allocated before its bytes are read, and an object id hands a pointer
// whatever object was loaded under that id. This archive reads the same format (the Boost
// binary archive of this build) and checks each of those before Boost acts on it:
//   - lengths and counts (texts, class names, collections, arrays) against the bytes left;
//   - class ids against the classes already met in the archive; a class name against the
//     classes the program exports and can load through a pointer in this archive;
//   - tracking levels and class versions against what the program declares for the class;
//   - object ids: a new object takes the next id; an earlier id is accepted for a pointer only
//     when that object has the pointer's class, and for a shared pointer only when the load
//     itself allocated the object;
//   - the class of the object a pointer reads against the pointer's own class;
//   - the nesting of objects and pointers inside one another (kMaxDepth loads), which Boost
//     loads by recursion.
// What it refuses raises ArchiveLoadError before anything is allocated or constructed for it.
// After any refusal or failed read inside an object the archive is out of step, and every
// later read raises ArchiveLoadError with the first cause.
//
// Nothing a failed load made is left behind: an object whose pointer load fails is destroyed
// at once, and when the archive goes out of step or is destroyed by an exception, it destroys
// every object it made for a raw pointer that no shared pointer of the archive took over.
// RefuseUnowned refuses a load that read whole but left such an object.
//
// A reader that meets a record it can neither use nor skip calls MarkOutOfStep: the load that
// goes on then stops at its next read of the archive, never reading the rest of that record as
// something else; CheckInStep tells a load that read nothing more.
//
// Classes read through a pointer must be exported (BOOST_CLASS_EXPORT_IMPLEMENT or
// BOOST_CLASS_EXPORT) in a file that includes this header before the export, so that their
// pointer loaders exist for this archive.

#include <cstddef>
#include <exception>
#include <istream>
#include <map>
#include <memory>
#include <set>
#include <streambuf>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/serialization/array_optimization.hpp>
#include <boost/serialization/array_wrapper.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/extended_type_info.hpp>
#include <boost/serialization/singleton.hpp>
#include <boost/serialization/type_info_implementation.hpp>
#include <boost/shared_ptr.hpp>

#include "framework/functioninfo/BoundedArchiveBook.h"

namespace Brio {

// A read-only stream buffer that hands out at most a known number of bytes: a byte range in
// memory, or the next bytes of another stream buffer.
class BoundedStreamBuf : public std::streambuf {
public:
    BoundedStreamBuf(const void* data, std::size_t size);
    BoundedStreamBuf(std::streambuf& source, std::size_t size);

    // Bytes not read yet (at most: a source stream may end sooner).
    std::size_t Remaining() const;

protected:
    int_type underflow() override;

private:
    std::streambuf* mSource = nullptr;
    std::size_t mLeftInSource = 0;
    std::unique_ptr<char[]> mBuffer;
};

namespace detail {
// Holds the stream buffer so that it is built before the archive that reads it.
struct BoundedArchiveInput {
    template <class... A>
    explicit BoundedArchiveInput(A&&... args) : mInput(std::forward<A>(args)...) {}
    BoundedStreamBuf mInput;
};
}  // namespace detail

class BoundedIArchive
    : private detail::BoundedArchiveInput,
      public boost::archive::binary_iarchive_impl<BoundedIArchive, char, std::char_traits<char>> {
    using Impl = boost::archive::binary_iarchive_impl<BoundedIArchive, char, std::char_traits<char>>;
    using Primitive =
        boost::archive::basic_binary_iprimitive<BoundedIArchive, char, std::char_traits<char>>;
    using TypeInfo = boost::serialization::extended_type_info;
    using Loader = boost::archive::detail::basic_iserializer;
    using PointerLoader = boost::archive::detail::basic_pointer_iserializer;
    using Finder = const PointerLoader* (*)(const TypeInfo&);

public:
    // Object and pointer loads open inside one another at most. Each takes up to 2 KB of the
    // stack in a sanitizer build; a scene tree takes about eight per level.
    static constexpr std::size_t kMaxDepth = 1024;

    // Reads size bytes at data, which must stay valid while the archive is used. flags are
    // Boost's archive flags (boost::archive::no_header for an archive without its header).
    BoundedIArchive(const void* data, std::size_t size, unsigned int flags = 0);
    // Reads at most the next size bytes of in.
    BoundedIArchive(std::istream& in, std::size_t size, unsigned int flags = 0);
    ~BoundedIArchive();

    BoundedIArchive(const BoundedIArchive&) = delete;
    BoundedIArchive& operator=(const BoundedIArchive&) = delete;

    std::size_t Remaining() const { return mInput.Remaining(); }

    // Every later read raises ArchiveLoadError with this cause (the first one given is kept).
    void MarkOutOfStep(const std::string& cause) { mBook.MarkOutOfStep(cause); }
    bool IsInStep() const { return mBook.IsInStep(); }
    // Raises ArchiveLoadError when the archive is out of step.
    void CheckInStep() const { mBook.CheckInStep(); }
    // Marks the archive out of step and raises ArchiveLoadError: for readers that find what
    // they read unusable.
    [[noreturn]] void Refuse(const std::string& why) { mBook.Refuse(why); }
    // Refuses the load when an object the archive made for a raw pointer is held by no shared
    // pointer of the archive: nothing else would ever free it.
    void RefuseUnowned();

    // State a reader keeps for the length of this archive, one T per archive, made empty on
    // first use (what a reader has already checked of objects the archive shares, say).
    template <class T>
    T& ReaderState() {
        std::shared_ptr<void>& state = mReaderStates[std::type_index(typeid(T))];
        if (!state) {
            state = std::make_shared<T>();
        }
        return *static_cast<T*>(state.get());
    }

    // --- what Boost's loaders call on the archive ---------------------------------------------

    void load_object(void* t, const Loader& loader);
    const PointerLoader* load_pointer(void*& t, const PointerLoader* loader, Finder finder);
    void register_basic_serializer(const Loader& loader);

    template <class T>
    void load_override(T& t) {
        using Value = std::remove_cv_t<T>;
        if constexpr (std::is_pointer_v<Value> && std::is_class_v<std::remove_pointer_t<Value>>) {
            // The next pointer loaded has this class.
            mPointerType = &boost::serialization::singleton<
                typename boost::serialization::type_info_implementation<
                    std::remove_cv_t<std::remove_pointer_t<Value>>>::type>::get_const_instance();
        }
        if constexpr (IsSharedPointer<Value>::value) {
            // The next object loaded is this shared pointer; the pointer it reads is owned.
            mBook.ExpectSharedPointer(boost::serialization::singleton<
                typename boost::serialization::type_info_implementation<Value>::type>::
                get_const_instance());
        }
        Impl::load_override(t);
    }
    void load_override(boost::archive::class_name_type& t);

    template <class T>
    void load(T& t) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_class_v<T>);
        ReadBytes(&t, sizeof(T));
    }
    void load(bool& t);
    void load(std::string& s);
    void load(std::wstring& s);
    void load(char* s);
    void load(wchar_t* s);
    void load(boost::archive::class_id_type& t);
    void load(boost::archive::object_id_type& t);
    void load(boost::archive::tracking_type& t);
    void load(boost::archive::version_type& t);
    void load(boost::serialization::collection_size_type& t);

    template <class V>
    void load_array(boost::serialization::array_wrapper<V>& a, unsigned int) {
        if (a.count() > Remaining() / sizeof(V)) {
            Refuse("an array longer than the archive");
        }
        ReadBytes(a.address(), a.count() * sizeof(V));
    }
    void load_binary(void* address, std::size_t count) { ReadBytes(address, count); }

private:
    template <class T>
    struct IsSharedPointer : std::false_type {};
    template <class T>
    struct IsSharedPointer<boost::shared_ptr<T>> : std::true_type {};
    template <class T>
    struct IsSharedPointer<std::shared_ptr<T>> : std::true_type {};

    // An object a pointer load made.
    struct MadeObject {
        void* address;
        int classIndex;
        int objectIndex;  // -1: untracked, never taken over
    };
    struct Frame : ArchiveFrame {
        bool adoptedHere = false;  // pointer frame: the first shared pointer to take it
        // Shared-pointer frame: what its pointer read. Boost hands it to the shared pointer
        // only after the pointer's load returns; a failure in between leaves it unowned.
        MadeObject taken{nullptr, -1, -1};
        bool takenNew = false;
        bool takenAdoptedHere = false;
    };
    using Book = BoundedArchiveBook<Frame>;

    void Start(unsigned int flags);
    // Every read of the archive comes here: a short one leaves the archive out of step.
    void ReadBytes(void* address, std::size_t count);
    bool IsOwned(const MadeObject& object) const;

    Book mBook{kMaxDepth};
    // Objects a shared pointer read took over after they were loaded.
    std::set<int> mAdopted;
    std::vector<MadeObject> mMade;
    const TypeInfo* mPointerType = nullptr;
    std::map<std::type_index, std::shared_ptr<void>> mReaderStates;
    int mExceptions = std::uncaught_exceptions();  // at construction
};

}  // namespace Brio

BOOST_SERIALIZATION_REGISTER_ARCHIVE(Brio::BoundedIArchive)
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(Brio::BoundedIArchive)
