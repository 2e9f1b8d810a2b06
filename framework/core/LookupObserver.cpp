/*
 * Passes failed lookups to one process-wide observer, unless the thread that missed is inside an
 * optional lookup. The observer pointer is shared by all threads, while the optional depth belongs
 * to each thread alone.
 */
#include "framework/core/LookupObserver.h"

#include <atomic>

namespace Brio {

namespace {

std::atomic<ILookupObserver*> gObserver{nullptr};
// A depth rather than a flag, so the end of an inner OptionalLookup does not switch reporting back
// on inside an outer one.
thread_local int tOptionalDepth = 0;

} // namespace

const char* LookupKindName(LookupKind kind)
{
    switch (kind) {
    case LookupKind::Clip: return "clip";
    case LookupKind::LibraryElement: return "library";
    case LookupKind::SceneVariable: return "var";
    case LookupKind::Resource: return "resource";
    case LookupKind::String: return "string";
    case LookupKind::File: return "file";
    }
    return "?";
}

void SetLookupObserver(ILookupObserver* observer)
{
    gObserver.store(observer, std::memory_order_release);
}

namespace detail {

bool LookupObserved()
{
    return gObserver.load(std::memory_order_acquire) != nullptr && tOptionalDepth == 0;
}

void TellLookupFailed(LookupKind kind, std::string_view name, std::string_view where)
{
    // Loaded afresh, because the observer may have been removed since LookupObserved was asked.
    if (ILookupObserver* observer = gObserver.load(std::memory_order_acquire))
        observer->OnLookupFailed(kind, std::string(name), std::string(where));
}

} // namespace detail

OptionalLookup::OptionalLookup()
{
    ++tOptionalDepth;
}

OptionalLookup::~OptionalLookup()
{
    --tOptionalDepth;
}

} // namespace Brio
