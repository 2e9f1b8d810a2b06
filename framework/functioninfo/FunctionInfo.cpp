#include "framework/functioninfo/FunctionInfo.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace Brio {

namespace {

// Created by the first entry and never destroyed, so that entries destroyed at exit, in
// whatever order, can always leave it.
std::vector<nsFunctionInfo::cFunctionInfoBase*>& EntryList() {
    static auto* list = new std::vector<nsFunctionInfo::cFunctionInfoBase*>();
    return *list;
}

}  // namespace

namespace nsFunctionInfo {

cFunctionInfoBase::cFunctionInfoBase(std::string name) : mName(std::move(name)) {
    // Entries are made during static initialisation, where nothing may throw.
    if (FindFunctionInfoByName(mName) != nullptr) {
        std::fprintf(stderr, "function registry: \"%s\" is registered twice; the first is used\n",
                     mName.c_str());
    }
    EntryList().push_back(this);
}

cFunctionInfoBase::~cFunctionInfoBase() {
    auto& list = EntryList();
    const auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace nsFunctionInfo

const std::vector<nsFunctionInfo::cFunctionInfoBase*>& FunctionInfoList() {
    return EntryList();
}

nsFunctionInfo::cFunctionInfoBase* FindFunctionInfoByName(const std::string& name) {
    for (auto* entry : EntryList()) {
        if (entry->GetName() == name) {
            return entry;
        }
    }
    return nullptr;
}

nsFunctionInfo::cFunctionInfoBase* FindFunctionInfoFor(const nsFunctionInfo::BoundFunctionKey& key) {
    for (auto* entry : EntryList()) {
        if (entry->MatchesFunction(key)) {
            return entry;
        }
    }
    return nullptr;
}

int ReportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
    return result;
}

}  // namespace Brio
