/*
 * Reports callbacks that could not be saved or loaded by name, for the templates in the header.
 * Both save reports raise one shared counter, while the load ones leave it alone and mark the
 * archive out of step.
 */
#include "framework/functioninfo/FunctionByName.h"

#include "framework/core/DataText.h"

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

void ReportNullObject(const std::string& name) {
    ReportError("Saving boost::function failed - '%s' is bound to no object\n", name.c_str());
    ++gUnmatchedCallbacks;
}

void ReportUnknownName(BoundedIArchive& ar, const std::string& name) {
    ReportError("Loading boost::function failed - Can't find function info named '%s'\n",
                DataText(name).c_str());
    ar.MarkOutOfStep("the callback record of \"" + DataText(name) + "\", which no function is registered as");
}

void MarkRecordRefused(BoundedIArchive& ar, const std::string& name) {
    // If the archive is already out of step, its first cause stays and this one is dropped.
    ar.MarkOutOfStep("the callback record of \"" + DataText(name) +
                     "\", whose form or signature its entry refused");
}

void ThrowSaveFailed(const std::string& name) {
    // The flag announcing a record is already written by then, so returning quietly would leave an
    // archive that promises a record it lacks.
    throw std::logic_error("callback record: \"" + name +
                           "\" matched a callback but could not write it");
}

}  // namespace nsFunctionInfo

}  // namespace Brio
