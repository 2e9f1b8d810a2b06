#pragma once
// The callback record of a save, as written into a Boost binary archive:
//
//   absent flag   1 byte: 0 = a record follows, any other value = no callback (1 is written)
//   name          uint32 length, then the bytes, no terminator
//   form code     int32 (eFormCode)
//   bound size    int32: the declared sum of the bound items (kRawObjectSize, kSharedObjectSize
//                 and BoundValue<T>::kSize), not the count of bytes that follow
//   object        codes 2 and 4: the raw pointer; 3 and 5: the shared pointer, each through
//                 the archive's pointer serialization
//   values        codes 1, 4 and 5: the bound argument values in parameter order
//
// Lengths and sizes are fixed-width here whatever the platform's own sizes: the format's
// sizes are constants of the format.

#include <cstdint>
#include <string>
#include <type_traits>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/weak_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/functioninfo/StoredPtr.h"

namespace Brio::nsFunctionInfo {

using OArchive = boost::archive::binary_oarchive;
using IArchive = BoundedIArchive;

// How the function sits in the saved callback.
enum eFormCode : std::int32_t {
    kFreeAtCall = 0,       // free function, arguments at call
    kFreeBound = 1,        // free function, every argument bound
    kRawAtCall = 2,        // member on a raw object, arguments at call
    kSharedAtCall = 3,     // member on a shared object, arguments at call
    kRawBound = 4,         // member on a raw object, every argument bound
    kSharedBound = 5,      // member on a shared object, every argument bound
};

// Declared sizes of the bound object.
constexpr std::int32_t kRawObjectSize = 4;
constexpr std::int32_t kSharedObjectSize = 8;

// Texts of the record: uint32 length, then the bytes. A length beyond what the archive holds
// is refused before anything is allocated.
void SaveRecordString(OArchive& ar, const std::string& text);
void LoadRecordString(IArchive& ar, std::string& text);

// The name, the form code and the bound size.
void SaveRecordHeader(OArchive& ar, const std::string& name, std::int32_t code,
                      std::int32_t boundSize);
// The form code and the bound size; each stays -1 when the archive fails before it.
void LoadFormCode(IArchive& ar, std::int32_t& code, std::int32_t& boundSize);

template <class>
inline constexpr bool kNotBindable = false;

// The declared size and the encoding of one bound argument value. Only the types below can
// be bound into a saved callback; a registered function whose parameters are other values
// does not compile.
template <class T>
struct BoundValue {
    static_assert(kNotBindable<T>, "this type cannot be bound into a saved callback");
};

template <>
struct BoundValue<bool> {
    static constexpr std::int32_t kSize = 1;
    static void Save(OArchive& ar, const bool& value) {
        const unsigned char byte = value ? 1 : 0;
        ar << byte;
    }
    static void Load(IArchive& ar, bool& value) {
        unsigned char byte = 0;
        ar >> byte;
        value = byte != 0;
    }
};

template <>
struct BoundValue<int> {
    static constexpr std::int32_t kSize = 4;
    static void Save(OArchive& ar, const int& value) {
        const std::int32_t word = value;
        ar << word;
    }
    static void Load(IArchive& ar, int& value) {
        std::int32_t word = 0;
        ar >> word;
        value = word;
    }
};

template <>
struct BoundValue<float> {
    static_assert(sizeof(float) == 4, "float must be IEEE single precision");
    static constexpr std::int32_t kSize = 4;
    static void Save(OArchive& ar, const float& value) { ar << value; }
    static void Load(IArchive& ar, float& value) { ar >> value; }
};

template <>
struct BoundValue<std::string> {
    static constexpr std::int32_t kSize = 28;
    static void Save(OArchive& ar, const std::string& value) { SaveRecordString(ar, value); }
    static void Load(IArchive& ar, std::string& value) { LoadRecordString(ar, value); }
};

// Pointers go through the archive's pointer serialization; each one read is recorded for the
// load's fix-ups.
template <class T>
struct BoundValue<T*> {
    static constexpr std::int32_t kSize = kRawObjectSize;
    static void Save(OArchive& ar, T* const& value) { ar << value; }
    static void Load(IArchive& ar, T*& value) { LoadStoredPtr<T>(ar, value); }
};

template <class T>
struct BoundValue<boost::shared_ptr<T>> {
    static constexpr std::int32_t kSize = kSharedObjectSize;
    static void Save(OArchive& ar, const boost::shared_ptr<T>& value) { ar << value; }
    static void Load(IArchive& ar, boost::shared_ptr<T>& value) { LoadStoredSPtr<T>(ar, value); }
};

template <class T>
struct BoundValue<boost::weak_ptr<T>> {
    static constexpr std::int32_t kSize = kSharedObjectSize;
    static void Save(OArchive& ar, const boost::weak_ptr<T>& value) { ar << value; }
    static void Load(IArchive& ar, boost::weak_ptr<T>& value) { LoadStoredWPtr<T>(ar, value); }
};

// Declared size of a list of bound values.
template <class... A>
inline constexpr std::int32_t kBoundValuesSize = (0 + ... + BoundValue<A>::kSize);

// Whether loading the object bound into a callback of a member of T records a fix-up for it.
// True for every class but those that specialise it to false.
template <class T>
struct RecordsBoundObject : std::true_type {};

}  // namespace Brio::nsFunctionInfo
