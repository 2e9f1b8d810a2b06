/*
 * Reads wide-character XML through Boost's archive and checks class ids, class names, tracking
 * levels, versions, object ids and collection counts as they arrive. The constructor reads the
 * header, Boost's loaders then call the overridden steps, and Finish comes last to read the
 * closing tag. The steps share the parser's record of the latest tag, the book of classes, objects
 * and nested loads, and the element depth. An object made for a shared pointer waits in mUnclaimed
 * from the end of its pointer load until the next load_end.
 */
#include "framework/profiles/BoundedXmlWIArchive.h"

#include "framework/core/DataText.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/archive/detail/basic_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_xml_iarchive.ipp>
#include <boost/archive/impl/xml_wiarchive_impl.ipp>

namespace boost::archive {
// Boost defines these members in the .ipp files included above, so they exist for this archive
// type only where they are instantiated.
template class detail::archive_serializer_map<Brio::BoundedXmlWIArchive>;
template class basic_xml_iarchive<Brio::BoundedXmlWIArchive>;
template class xml_wiarchive_impl<Brio::BoundedXmlWIArchive>;
} // namespace boost::archive

namespace Brio {

namespace {
// The shortest text an item of a collection takes: "<item>" and "</item>".
constexpr std::size_t kMinItemChars = 13;
// Marks of an attribute the last start tag did not give.
constexpr int_least16_t kNoClassId = std::numeric_limits<int_least16_t>::min();
constexpr uint_least32_t kNoObjectId = std::numeric_limits<uint_least32_t>::max();
constexpr unsigned kNoVersion = std::numeric_limits<unsigned>::max();
} // namespace

WideTextBuf::WideTextBuf(const std::wstring& text)
{
    // The get area is never written through.
    wchar_t* begin = const_cast<wchar_t*>(text.data());
    // The whole text is the get area and nothing refills it, so reading past the last character
    // gives end of file. The buffer points into the caller's string and does not copy it.
    setg(begin, begin, begin + text.size());
}

detail::XmlArchiveInput::XmlArchiveInput(const std::wstring& text)
    : mBuffer(text), mStream(&mBuffer)
{
}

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
    // White space after the closing tag, such as a final newline, is skipped so that it does not
    // count as text.
    mStream >> std::ws;
    if (Remaining() != 0)
        Refuse("text after the archive's closing tag");
}

void BoundedXmlWIArchive::load_start(const char* name)
{
    // What the tag does not give keeps these marks, not the value of an earlier tag.
    if (name) {
        // These marks must be set before the tag is parsed, because the parser fills in only the
        // attributes it finds; the load_override methods below compare against them.
        gimpl->rv.class_id = kNoClassId;
        gimpl->rv.object_id = kNoObjectId;
        gimpl->rv.version = kNoVersion;
    }
    Impl::load_start(name);
    if (!name)
        return;
    // As for closing tags, the outermost element's name is not checked.
    if (++mDepth == 1 || (get_flags() & boost::archive::no_xml_tag_checking))
        return;
    if (!TagIs(name))
        Refuse(std::string("a start tag other than <") + name + ">");
}

bool BoundedXmlWIArchive::TagIs(const char* name) const
{
    const auto& seen = gimpl->rv.object_name;
    return seen.size() == std::strlen(name) && std::equal(seen.begin(), seen.end(), name);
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
        // The closing tag failed, so the shared pointer will not receive the object; it is
        // destroyed here and the error goes on.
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
    if (!TagIs(name))
        Refuse(std::string("a closing tag other than </") + name + ">");
}

void BoundedXmlWIArchive::register_basic_serializer(const Loader& loader)
{
    CheckInStep();
    // The book is told of the class before Boost registers it, and both see the same loaders in
    // the same order.
    mBook.RegisterClass(loader);
    basic_iarchive::register_basic_serializer(loader);
}

void BoundedXmlWIArchive::load_object(void* t, const Loader& loader)
{
    Book::FrameScope scope(mBook, mBook.ObjectFrame(loader));
    basic_iarchive::load_object(t, loader);
}

const BoundedXmlWIArchive::PointerLoader* BoundedXmlWIArchive::load_pointer(
    void*& t, const PointerLoader* loader, Finder finder)
{
    Book::FrameScope scope(mBook, mBook.PointerFrame(loader));
    // With null as the start value, a load that fails before allocating leaves DestroyUnfinished
    // nothing to destroy.
    t = nullptr;
    const PointerLoader* made = nullptr;
    try {
        made = basic_iarchive::load_pointer(t, loader, finder);
    } catch (...) {
        DestroyUnfinished(t);
        throw;
    }
    const Frame& done = mBook.Top();
    // The object is fresh when this load constructed it and no other pointer refers to it. A
    // negative object index means there is no object entry to ask, so construction alone decides.
    const bool fresh = done.constructed && done.classIndex >= 0
                       && (done.objectIndex < 0 || !mBook.Object(done.objectIndex).referenced);
    if (done.owned && fresh && t != nullptr) {
        // Kept for load_end: the shared pointer takes the object over only after the pointer's
        // element has closed.
        mUnclaimed = t;
        mUnclaimedClass = done.classIndex;
    }
    return made;
}

void BoundedXmlWIArchive::DestroyUnclaimed(void* t, int classIndex)
{
    const PointerLoader* loader = mBook.Class(classIndex).pointerLoader;
    if (loader != nullptr)
        loader->get_basic_serializer().destroy(t);
}

void BoundedXmlWIArchive::DestroyUnfinished(void*& t)
{
    const Frame& frame = mBook.Top();
    if (t == nullptr || !frame.constructed || frame.classIndex < 0)
        return;
    // Something loaded earlier already points at the object, so destroying it would leave that
    // pointer dangling.
    if (frame.objectIndex >= 0 && mBook.Object(frame.objectIndex).referenced)
        return;
    const PointerLoader* loader = mBook.Class(frame.classIndex).pointerLoader;
    if (loader != nullptr)
        loader->get_basic_serializer().destroy(t);
    // t is the caller's own pointer, so it is cleared to keep it from naming a destroyed object.
    t = nullptr;
}

void BoundedXmlWIArchive::RefuseMissing(const char* attribute)
{
    Refuse("the element <" + DataText(gimpl->rv.object_name) + "> lacks its " + attribute);
}

void BoundedXmlWIArchive::load_override(boost::archive::class_id_type& t)
{
    CheckInStep();
    // Without this test the mark itself would be loaded as if the file had given it as a class id.
    if (gimpl->rv.class_id == kNoClassId)
        RefuseMissing("class id");
    Impl::load_override(t);
    mBook.CheckClassId(t);
}

void BoundedXmlWIArchive::load_override(boost::archive::class_name_type& t)
{
    CheckInStep();
    mBook.ExpectClassName();
    std::string name;
    for (const wchar_t c : gimpl->rv.class_name) {
        // Only visible ASCII from '!' to '~' passes, so the cast to char below loses nothing; a
        // space is refused too.
        if (c <= L' ' || c > L'~')
            Refuse("a malformed class name");
        name.push_back(static_cast<char>(c));
    }
    // The lookup passed along is the map of classes registered for this archive type, so a name is
    // resolved among those.
    mBook.TakeClassName(
        name, t, &boost::archive::detail::archive_serializer_map<BoundedXmlWIArchive>::find);
}

void BoundedXmlWIArchive::load_override(boost::archive::tracking_type& t)
{
    CheckInStep();
    // A tag gives its class's tracking level and version together.
    if (gimpl->rv.version == kNoVersion)
        RefuseMissing("version");
    Impl::load_override(t);
    mBook.CheckTracking(t, get_flags());
}

void BoundedXmlWIArchive::load_override(boost::archive::version_type& t)
{
    CheckInStep();
    if (gimpl->rv.version == kNoVersion)
        RefuseMissing("version");
    Impl::load_override(t);
    mBook.CheckVersion(static_cast<unsigned>(t));
}

void BoundedXmlWIArchive::load_override(boost::archive::object_id_type& t)
{
    CheckInStep();
    if (gimpl->rv.object_id == kNoObjectId)
        RefuseMissing("object id");
    Impl::load_override(t);
    mBook.CheckObjectId(static_cast<unsigned>(t));
}

void BoundedXmlWIArchive::load(boost::serialization::collection_size_type& t)
{
    CheckInStep();
    std::size_t count = 0;
    Impl::load(count);
    // Dividing avoids the overflow that multiplying a huge count could cause. With 1300 characters
    // left, 100 items pass and 101 are refused; with 5 left, only an empty collection passes.
    if (count > Remaining() / kMinItemChars)
        Refuse("a collection of " + std::to_string(count) + " items in "
               + std::to_string(Remaining()) + " characters");
    t = boost::serialization::collection_size_type(count);
}

void BoundedXmlWIArchive::load(char*)
{
    // The pointer carries no length to check the text against, so such a load is refused whatever
    // the text holds.
    Refuse("a text into a buffer of unknown size");
}

void BoundedXmlWIArchive::load(wchar_t*)
{
    Refuse("a text into a buffer of unknown size");
}

} // namespace Brio
