#pragma once
// Saving and loading a stored callback by the registered name of the function it binds.
//
// Save: a callback is written as its record (CallbackRecord.h); an empty one as the absent
// flag alone. A non-empty callback that no entry matches is reported on standard output with
// "Saving boost::function failed - There is no function info\n", written as absent, counted
// (GetUnmatchedCallbackCount) and answered with false, so that the save can tell it lost one.
//
// Load: an absent record empties the callback. A record that cannot be rebuilt (a name no
// entry has, or a record the entry refuses) leaves the callback as it was and throws
// CallbackRecordError: the rest of the record stays unread, so nothing after it in the
// archive can be read in step. An unknown name is first reported on standard output with
// "Loading boost::function failed - Can't find function info named '%s'\n".
//
// An entry whose member takes a reference parameter throws the int 0 when handed a callback
// without parameters, on save as on load; a save of this program never hands it one.

#include <cstddef>
#include <stdexcept>
#include <string>

#include <boost/function.hpp>

#include "framework/functioninfo/CallbackRecord.h"
#include "framework/functioninfo/FunctionInfo.h"

namespace Brio {

// A callback record that cannot be loaded: the load of the archive cannot go on.
class CallbackRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How many non-empty callbacks were saved as absent because no entry matched them, since the
// start or the last reset.
std::size_t GetUnmatchedCallbackCount();
void ResetUnmatchedCallbackCount();

namespace nsFunctionInfo {
void ReportUnmatchedCallback();
[[noreturn]] void ReportUnknownName(const std::string& name);
[[noreturn]] void ThrowRefusedRecord(const std::string& name);
[[noreturn]] void ThrowSaveFailed(const std::string& name);
}  // namespace nsFunctionInfo

template <class Sig>
bool SaveFunctionByName(boost::archive::binary_oarchive& ar, const boost::function<Sig>& function) {
    const nsFunctionInfo::cFunctionInfoBase* entry = nullptr;
    if (!function.empty()) {
        entry = FindFunctionInfoFor(GetBoundFunctionKey(function));
        if (entry == nullptr) {
            nsFunctionInfo::ReportUnmatchedCallback();
        }
    }
    const unsigned char absent = entry == nullptr ? 1 : 0;
    ar << absent;
    if (entry == nullptr) {
        return function.empty();
    }
    // Saving reads the callback only.
    nsFunctionInfo::FunWrapperFor<Sig> wrapper(const_cast<boost::function<Sig>*>(&function));
    if (!entry->SaveFunction(ar, wrapper)) {
        nsFunctionInfo::ThrowSaveFailed(entry->GetName());
    }
    return true;
}

template <class Sig>
bool LoadFunctionByName(boost::archive::binary_iarchive& ar, boost::function<Sig>& function) {
    unsigned char absent = 1;
    ar >> absent;
    if (absent != 0) {
        function.clear();
        return true;
    }
    std::string name;
    nsFunctionInfo::LoadRecordString(ar, name);
    const nsFunctionInfo::cFunctionInfoBase* entry = FindFunctionInfoByName(name);
    if (entry == nullptr) {
        nsFunctionInfo::ReportUnknownName(name);
    }
    nsFunctionInfo::FunWrapperFor<Sig> wrapper(&function);
    if (!entry->LoadFunction(ar, wrapper)) {
        nsFunctionInfo::ThrowRefusedRecord(name);
    }
    return true;
}

// The entry points that the state-saving code calls.
template <class Sig>
bool SaveBoostFunction(boost::archive::binary_oarchive& ar, const boost::function<Sig>& function) {
    return SaveFunctionByName(ar, function);
}

template <class Sig>
bool LoadBoostFunction(boost::archive::binary_iarchive& ar, boost::function<Sig>& function) {
    return LoadFunctionByName(ar, function);
}

}  // namespace Brio
