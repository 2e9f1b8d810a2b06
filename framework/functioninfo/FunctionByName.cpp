#include "framework/functioninfo/FunctionByName.h"

namespace Brio {

namespace {
std::size_t gUnmatchedCallbacks = 0;
}  // namespace

std::size_t GetUnmatchedCallbackCount() {
    return gUnmatchedCallbacks;
}

void ResetUnmatchedCallbackCount() {
    gUnmatchedCallbacks = 0;
}

namespace nsFunctionInfo {

void ReportUnmatchedCallback() {
    ReportError("Saving boost::function failed - There is no function info\n");
    ++gUnmatchedCallbacks;
}

void ReportUnknownName(const std::string& name) {
    ReportError("Loading boost::function failed - Can't find function info named '%s'\n",
                name.c_str());
    throw CallbackRecordError("callback record: no function is registered as \"" + name + "\"");
}

void ThrowRefusedRecord(const std::string& name) {
    throw CallbackRecordError("callback record: the record of \"" + name +
                              "\" does not fit the callback it is loaded into");
}

void ThrowSaveFailed(const std::string& name) {
    throw std::logic_error("callback record: \"" + name +
                           "\" matched a callback but could not write it");
}

}  // namespace nsFunctionInfo

}  // namespace Brio
