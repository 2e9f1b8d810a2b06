#pragma once
// The registry of named functions.
//
// Every function that a saved callback may call has one entry, registered under a name such
// as "TLocationE::mGotoE3" (class, two colons, member). A stored callback is written into a
// save as that name plus its binding form, and rebuilt from them on load (FunctionByName.h).
// This header holds the entry base, the process-wide entry list and its two lookups, and the
// wrapper through which a callback of any signature reaches an entry.

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/function.hpp>

#include "framework/core/StringUtils.h"

namespace boost::archive {
class binary_oarchive;
}  // namespace boost::archive

namespace Brio {

class BoundedIArchive;

namespace nsFunctionInfo {

// Fills the unused argument places of a wrapper.
struct TNone {};

// Handle through which one callback is handed to an entry for one save or load.
class sFunWrapper {
public:
    virtual ~sFunWrapper() = default;
};

template <class R, class A1, class A2, class A3, class A4, class A5>
struct WrapperSignature {
    using type = R(A1, A2, A3, A4, A5);
};
template <class R, class A1, class A2, class A3, class A4>
struct WrapperSignature<R, A1, A2, A3, A4, TNone> {
    using type = R(A1, A2, A3, A4);
};
template <class R, class A1, class A2, class A3>
struct WrapperSignature<R, A1, A2, A3, TNone, TNone> {
    using type = R(A1, A2, A3);
};
template <class R, class A1, class A2>
struct WrapperSignature<R, A1, A2, TNone, TNone, TNone> {
    using type = R(A1, A2);
};
template <class R, class A1>
struct WrapperSignature<R, A1, TNone, TNone, TNone, TNone> {
    using type = R(A1);
};
template <class R>
struct WrapperSignature<R, TNone, TNone, TNone, TNone, TNone> {
    using type = R();
};

// The wrapper of a callback of signature R(A1, ...); places beyond the signature are TNone.
// It points at the caller's callback and does not own it.
template <class R, class A1 = TNone, class A2 = TNone, class A3 = TNone, class A4 = TNone,
          class A5 = TNone>
class sFunWrapperImpl : public sFunWrapper {
public:
    using Signature = typename WrapperSignature<R, A1, A2, A3, A4, A5>::type;
    using Function = boost::function<Signature>;

    explicit sFunWrapperImpl(Function* function) : mpFunction(function) {}

    Function* mpFunction;
};

template <class Sig>
struct FunWrapperOf;
template <class R, class... A>
struct FunWrapperOf<R(A...)> {
    static_assert(sizeof...(A) <= 5, "saved callbacks take at most five arguments");
    using type = sFunWrapperImpl<R, A...>;
};

// The wrapper type of a callback signature, e.g. FunWrapperFor<void(float)>.
template <class Sig>
using FunWrapperFor = typename FunWrapperOf<Sig>::type;

// What identifies a stored callback: the type of the functor it holds (which names the
// binding form), the callback's own signature, and the callback itself, through which an
// entry reaches the functor to compare the bound function.
struct BoundFunctionKey {
    const std::type_info* targetType;
    const std::type_info* signature;
    const boost::function_base* function;
};

// A registry entry: a registered name and the save, load and match operations of one
// function. Entries are static objects; constructing one appends it to the entry list and
// destroying it removes it. A name registered twice is reported on standard error and both
// entries stay: the lookup by name finds the first registered.
class cFunctionInfoBase {
public:
    explicit cFunctionInfoBase(std::string name);
    cFunctionInfoBase(const cFunctionInfoBase&) = delete;
    cFunctionInfoBase& operator=(const cFunctionInfoBase&) = delete;
    virtual ~cFunctionInfoBase();

    const std::string& GetName() const { return mName; }

    // Writes the record of the wrapped callback after its absent flag: the name, the form
    // code, the bound size, the object and the bound values.
    virtual bool SaveFunction(boost::archive::binary_oarchive& ar, sFunWrapper& wrapper) const = 0;
    // Reads the rest of a record whose name named this entry and rebuilds the callback. A
    // record it refuses returns false; one it stops reading in the middle of also leaves the
    // archive out of step.
    virtual bool LoadFunction(BoundedIArchive& ar, sFunWrapper& wrapper) const = 0;
    // Whether the callback holds this entry's function in one of its binding forms.
    virtual bool MatchesFunction(const BoundFunctionKey& key) const = 0;
    // Whether a callback this entry matches is bound to an object (a free function always is).
    virtual bool HasObject(const BoundFunctionKey& key) const = 0;

private:
    std::string mName;
};

}  // namespace nsFunctionInfo

// Every live entry, in registration order.
const std::vector<nsFunctionInfo::cFunctionInfoBase*>& FunctionInfoList();

// The first entry whose name has exactly these bytes; null when none has.
nsFunctionInfo::cFunctionInfoBase* FindFunctionInfoByName(const std::string& name);

// The first entry, in registration order, that matches the callback; null when none does.
nsFunctionInfo::cFunctionInfoBase* FindFunctionInfoFor(const nsFunctionInfo::BoundFunctionKey& key);

// The key of a non-empty callback.
template <class Sig>
nsFunctionInfo::BoundFunctionKey GetBoundFunctionKey(const boost::function<Sig>& function) {
    return {&function.target_type(), &typeid(Sig), &function};
}

// Formats like printf and writes the text to standard output; returns what printf returns.
int ReportError(const char* format, ...) BRIO_PRINTF_FORMAT(1, 2);

}  // namespace Brio
