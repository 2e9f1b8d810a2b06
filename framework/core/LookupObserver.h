#pragma once

// Lookups by name that find nothing: a clip or library element of a scene, a scene variable, a
// resource id, a string id, a data file. The code that looks a name up goes on with its
// default, as it always did; an observer, when one is installed, is told of each miss, so a
// test run can list every name the data lacks. Without one, reporting costs one load.
//
// A lookup that is allowed to miss by design (a probe for an optional file, a search through
// candidates) runs inside an OptionalLookup, and its misses are not reported.

#include <string>
#include <string_view>

namespace Brio {

enum class LookupKind {
    Clip,            // a "_root" path of a scene
    LibraryElement,  // a "_library" path of a scene
    SceneVariable,
    Resource,        // an image, sound, font, music or particle id
    String,          // a localized text id
    File,            // a data file
};

// "clip", "library", "var", "resource", "string", "file".
const char* LookupKindName(LookupKind kind);

class ILookupObserver {
public:
    virtual ~ILookupObserver() = default;
    // name: what was looked up; where: the file it was looked up in, when there is one. Called
    // on the thread that looked, which may be a loading thread.
    virtual void OnLookupFailed(LookupKind kind, const std::string& name, const std::string& where) = 0;
};

// Installs the observer, which must outlive its installation; null puts back the default,
// which does nothing.
void SetLookupObserver(ILookupObserver* observer);

namespace detail {
bool LookupObserved();
void TellLookupFailed(LookupKind kind, std::string_view name, std::string_view where);
} // namespace detail

// Whether a miss on this thread now would be told: an observer is installed and no
// OptionalLookup lives on the thread. For work done only to find out whether a lookup missed.
inline bool LookupsObserved()
{
    return detail::LookupObserved();
}

// Tells the observer of a miss; nothing for an empty name or inside an OptionalLookup of the
// calling thread.
inline void ReportFailedLookup(LookupKind kind, std::string_view name, std::string_view where = {})
{
    if (detail::LookupObserved() && !name.empty())
        detail::TellLookupFailed(kind, name, where);
}

// While one lives on a thread, the lookups of that thread may miss unreported.
class OptionalLookup {
public:
    OptionalLookup();
    ~OptionalLookup();
    OptionalLookup(const OptionalLookup&) = delete;
    OptionalLookup& operator=(const OptionalLookup&) = delete;
};

} // namespace Brio
