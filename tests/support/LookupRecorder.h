#pragma once

// Records the lookups that found nothing while it is installed (framework/core/LookupObserver.h):
// each missed name once, with the file it was looked up in first and how often it was missed.
// The scripted runs ask it for the names the data lacks; a test names the misses it expects,
// each with its reason, and gets the rest.

#include "framework/core/LookupObserver.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace BrioTest {

struct MissedLookup {
    Brio::LookupKind kind = Brio::LookupKind::File;
    std::string name;
    std::string where;  // the first file it was looked up in, when there is one
    int count = 0;
};

// A miss that is no fault. The name may hold '*', which stands for any run of characters.
struct ExpectedMiss {
    Brio::LookupKind kind = Brio::LookupKind::File;
    std::string name;
    std::string reason;
};

// "clip", "library", "var", "resource", "string" or "file" (LookupKindName) as a kind.
bool ParseLookupKind(const std::string& word, Brio::LookupKind& kind);

// Whether the expected miss covers the missed name of its kind.
bool Covers(const ExpectedMiss& expected, Brio::LookupKind kind, const std::string& name);

class LookupRecorder : public Brio::ILookupObserver {
public:
    // Installed from construction to destruction or Uninstall; one at a time.
    LookupRecorder();
    ~LookupRecorder() override;
    // Stops recording; what was recorded stays.
    void Uninstall();
    LookupRecorder(const LookupRecorder&) = delete;
    LookupRecorder& operator=(const LookupRecorder&) = delete;

    void OnLookupFailed(Brio::LookupKind kind, const std::string& name, const std::string& where) override;

    // In the order they were first missed.
    std::vector<MissedLookup> Misses() const;
    // The misses no expected miss covers.
    std::vector<MissedLookup> Unexpected(const std::vector<ExpectedMiss>& expected) const;
    bool Missed(Brio::LookupKind kind, const std::string& name) const;
    void Clear();

    // One line a miss: "var ListColSize (properties\SceneX.xml) x2"; "none" for none.
    static std::string Describe(const std::vector<MissedLookup>& misses);

private:
    bool mInstalled = false;
    mutable std::mutex mLock;
    std::vector<MissedLookup> mMisses;
    std::map<std::pair<Brio::LookupKind, std::string>, std::size_t> mIndex;
};

} // namespace BrioTest
