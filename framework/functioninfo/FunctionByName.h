#pragma once
// Saving and loading a stored callback by the registered name of the function it binds.
//
// Save: a callback is written as its record (CallbackRecord.h); an empty one as the absent
// flag alone. A non-empty callback that cannot be rebuilt is written as absent too, counted
// (GetUnmatchedCallbackCount) and reported on standard output: one that no entry matches with
// "Saving boost::function failed - There is no function info\n", one bound to a null object
// (calling it would call a member on null) with its name. The save goes on: the result is true.
//
// Load: an absent record empties the callback. A record that cannot be rebuilt returns false
// and leaves the callback as it was: a name no entry has (reported on standard output with
// "Loading boost::function failed - Can't find function info named '%s'\n"), a form code or
// bound size the entry refuses, a record of another signature, or a record whose object is
// null. The rest of such a record cannot be skipped (pointer records have no fixed size), so
// except for the null object, whose record was read whole, the archive is marked out of step:
// a caller that only looks at the result goes on, and the load stops with ArchiveLoadError at
// its next read of the archive (or at BoundedIArchive::CheckInStep). A read error inside the
// record raises the archive's exception and also leaves the callback as it was.

#include <cstddef>
#include <string>

#include <boost/function.hpp>

#include "framework/functioninfo/CallbackRecord.h"
#include "framework/functioninfo/FunctionInfo.h"

namespace Brio {

// How many non-empty callbacks were saved as absent (no entry matched them, or they were bound
// to a null object), since the start or the last reset.
std::size_t GetUnmatchedCallbackCount();
void ResetUnmatchedCallbackCount();

namespace nsFunctionInfo {
void ReportUnmatchedCallback();
void ReportNullObject(const std::string& name);
void ReportUnknownName(BoundedIArchive& ar, const std::string& name);
void MarkRecordRefused(BoundedIArchive& ar, const std::string& name);
[[noreturn]] void ThrowSaveFailed(const std::string& name);
}  // namespace nsFunctionInfo

template <class Sig>
bool SaveFunctionByName(boost::archive::binary_oarchive& ar, const boost::function<Sig>& function) {
    const nsFunctionInfo::cFunctionInfoBase* entry = nullptr;
    if (!function.empty()) {
        const auto key = GetBoundFunctionKey(function);
        entry = FindFunctionInfoFor(key);
        if (entry == nullptr) {
            nsFunctionInfo::ReportUnmatchedCallback();
        } else if (!entry->HasObject(key)) {
            nsFunctionInfo::ReportNullObject(entry->GetName());
            entry = nullptr;
        }
    }
    const unsigned char absent = entry == nullptr ? 1 : 0;
    ar << absent;
    if (entry == nullptr) {
        return true;
    }
    // Saving reads the callback only.
    nsFunctionInfo::FunWrapperFor<Sig> wrapper(const_cast<boost::function<Sig>*>(&function));
    if (!entry->SaveFunction(ar, wrapper)) {
        nsFunctionInfo::ThrowSaveFailed(entry->GetName());
    }
    return true;
}

template <class Sig>
bool LoadFunctionByName(BoundedIArchive& ar, boost::function<Sig>& function) {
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
        nsFunctionInfo::ReportUnknownName(ar, name);
        return false;
    }
    // The entry rebuilds the callback in place; a refused or broken record puts the previous
    // one back and forgets the fix-ups made for the discarded one.
    const boost::function<Sig> previous = function;
    const std::size_t records = StoredPtrFixups().size();
    nsFunctionInfo::FunWrapperFor<Sig> wrapper(&function);
    bool loaded = false;
    try {
        loaded = entry->LoadFunction(ar, wrapper);
    } catch (...) {
        function = previous;
        TruncateStoredPtrs(records);
        throw;
    }
    if (!loaded) {
        // The entry stopped inside the record.
        nsFunctionInfo::MarkRecordRefused(ar, name);
    } else if (!entry->HasObject(GetBoundFunctionKey(function))) {
        // Read whole, but calling it would call a member on null.
        loaded = false;
    }
    if (!loaded) {
        function = previous;
        TruncateStoredPtrs(records);
    }
    return loaded;
}

// The entry points that the state-saving code calls.
template <class Sig>
bool SaveBoostFunction(boost::archive::binary_oarchive& ar, const boost::function<Sig>& function) {
    return SaveFunctionByName(ar, function);
}

template <class Sig>
bool LoadBoostFunction(BoundedIArchive& ar, boost::function<Sig>& function) {
    return LoadFunctionByName(ar, function);
}

}  // namespace Brio
