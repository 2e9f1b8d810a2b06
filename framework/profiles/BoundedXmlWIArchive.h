#pragma once
// The wide-character XML input archive that profiles are read through.
//
// Boost's XML archive trusts what the file says: a class id indexes its class table
// unchecked, a class name may name a class that cannot be made (the abstract trophy base), a
// collection's count is reserved before its items are read, and an object id hands a pointer
// whatever object was loaded under that id. This archive reads the same format and checks
// each of those before Boost acts on it:
//   - collection counts against the characters left (an item takes at least its two tags);
//   - class ids against the classes already met; a class name against the classes the
//     program exports and can load through a pointer in this archive;
//   - tracking levels and class versions against what the program declares for the class;
//   - object ids: a new object takes the next id; an earlier id is accepted for a pointer
//     only when that object has the pointer's class, and for a shared pointer only when the
//     load itself allocated the object;
//   - the archive's library version against this program's.
// What it refuses raises ArchiveLoadError (framework/functioninfo/BoundedArchiveBook.h); every
// later read raises it too. An object that a pointer load made and could not finish, or made
// for a shared pointer whose element then does not close, is destroyed again (Boost would leak
// it), unless something already refers to it.
//
// Classes read through a pointer must be exported (BOOST_CLASS_EXPORT_IMPLEMENT) in a file
// that includes this header before the export, so that their loaders exist for this archive.

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/serialization/extended_type_info.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/singleton.hpp>
#include <boost/serialization/type_info_implementation.hpp>
#include <boost/shared_ptr.hpp>

#include "framework/functioninfo/BoundedArchiveBook.h"

#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>
#include <type_traits>

namespace Brio {

// A read-only wide stream buffer over text held by the caller.
class WideTextBuf : public std::wstreambuf {
public:
    explicit WideTextBuf(const std::wstring& text);
    std::size_t Remaining() const { return static_cast<std::size_t>(egptr() - gptr()); }
};

namespace detail {
// Holds the stream so that it is built before the archive that reads it.
struct XmlArchiveInput {
    explicit XmlArchiveInput(const std::wstring& text);
    WideTextBuf mBuffer;
    std::wistream mStream;
};
} // namespace detail

class BoundedXmlWIArchive
    : private detail::XmlArchiveInput,
      public boost::archive::xml_wiarchive_impl<BoundedXmlWIArchive> {
    using Impl = boost::archive::xml_wiarchive_impl<BoundedXmlWIArchive>;
    using TypeInfo = boost::serialization::extended_type_info;
    using Loader = boost::archive::detail::basic_iserializer;
    using PointerLoader = boost::archive::detail::basic_pointer_iserializer;
    using Finder = const PointerLoader* (*)(const TypeInfo&);

public:
    // Reads the archive header of text, which must stay valid while the archive is used.
    explicit BoundedXmlWIArchive(const std::wstring& text);
    ~BoundedXmlWIArchive() override;

    BoundedXmlWIArchive(const BoundedXmlWIArchive&) = delete;
    BoundedXmlWIArchive& operator=(const BoundedXmlWIArchive&) = delete;

    // Characters not read yet.
    std::size_t Remaining() const { return mBuffer.Remaining(); }

    // Reads the archive's closing tag; raises ArchiveLoadError when anything else follows
    // what was read.
    void Finish();

    [[noreturn]] void Refuse(const std::string& why) { mBook.Refuse(why); }
    void CheckInStep() const { mBook.CheckInStep(); }

    // --- what Boost's loaders call on the archive ---------------------------------------------

    void load_object(void* t, const Loader& loader);
    const PointerLoader* load_pointer(void*& t, const PointerLoader* loader, Finder finder);
    void register_basic_serializer(const Loader& loader);

    template <class T>
    void load_override(T& t)
    {
        CheckInStep();
        using Pointer = typename SharedPointerNvp<std::remove_cv_t<T>>::type;
        if constexpr (!std::is_void_v<Pointer>) {
            // The next object loaded is this shared pointer; the pointer it reads is owned.
            mBook.ExpectSharedPointer(boost::serialization::singleton<
                typename boost::serialization::type_info_implementation<Pointer>::type>::
                get_const_instance());
        }
        Impl::load_override(t);
    }
    void load_override(boost::archive::class_id_type& t);
    void load_override(boost::archive::class_id_optional_type&) {}
    void load_override(boost::archive::object_id_type& t);
    void load_override(boost::archive::version_type& t);
    void load_override(boost::archive::tracking_type& t);
    void load_override(boost::archive::class_name_type& t);

    template <class T>
    void load(T& t)
    {
        CheckInStep();
        Impl::load(t);
    }
    void load(boost::serialization::collection_size_type& t);
    void load(char* s);
    void load(wchar_t* s);

    // Element tags, each checked against the element's name, the outermost aside (as Boost
    // does). Boost checks no start tag, and its closing-tag check reads past the expected name
    // when the file's tag is longer; these compare lengths first.
    void load_start(const char* name);
    void load_end(const char* name);

private:
    // Elements opened and not closed yet.
    unsigned mDepth = 0;

    // The shared pointer type of an element that holds one; void for any other.
    template <class T>
    struct SharedPointerNvp {
        using type = void;
    };
    template <class T>
    struct SharedPointerNvp<boost::serialization::nvp<boost::shared_ptr<T>>> {
        using type = boost::shared_ptr<T>;
    };
    template <class T>
    struct SharedPointerNvp<boost::serialization::nvp<std::shared_ptr<T>>> {
        using type = std::shared_ptr<T>;
    };

    using Book = BoundedArchiveBook<ArchiveFrame>;
    using Frame = ArchiveFrame;

    void CheckEndTag(const char* name);
    // The start tag just read lacks an attribute the load needs.
    [[noreturn]] void RefuseMissing(const char* attribute);
    // The tag just parsed has the name.
    bool TagIs(const char* name) const;
    // Destroys the object of the innermost pointer load, which failed, when nothing holds it.
    void DestroyUnfinished(void*& t);
    // Destroys the object a shared pointer's load made when the pointer's element then does not
    // close: the shared pointer never takes it over.
    void DestroyUnclaimed(void* t, int classIndex);

    Book mBook;
    // The object the last pointer load made for a shared pointer, until its element closes.
    void* mUnclaimed = nullptr;
    int mUnclaimedClass = -1;
};

} // namespace Brio

BOOST_SERIALIZATION_REGISTER_ARCHIVE(Brio::BoundedXmlWIArchive)
