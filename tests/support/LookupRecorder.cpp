/*
 * Keeps one entry for each pair of kind and name that a lookup failed to find, and compares the
 * entries with expected misses. OnLookupFailed fills mMisses in order of first miss, while mIndex
 * maps each pair to its position there; mLock guards both. Installation is tracked twice:
 * gInstalled for the whole program, mInstalled for this recorder.
 */
#include "support/LookupRecorder.h"

#include <stdexcept>

namespace BrioTest {

namespace {

const Brio::LookupKind kKinds[] = {
    Brio::LookupKind::Clip,     Brio::LookupKind::LibraryElement, Brio::LookupKind::SceneVariable,
    Brio::LookupKind::Resource, Brio::LookupKind::String,         Brio::LookupKind::File,
};

// '*' matches any run of characters, also an empty one.
bool Matches(const char* pattern, const char* text)
{
    for (; *pattern != '\0'; ++pattern, ++text) {
        if (*pattern == '*') {
            // Tries the rest of the pattern at each remaining position, the end included: for
            // "a*c" and "abc", "c" fails at "bc" and then matches at "c".
            for (const char* rest = text;; ++rest) {
                if (Matches(pattern + 1, rest))
                    return true;
                if (*rest == '\0')
                    return false;
            }
        }
        // A text that ends early stops here too, since its terminator differs from the pattern's
        // character.
        if (*text != *pattern)
            return false;
    }
    return *text == '\0';
}

bool gInstalled = false;

} // namespace

bool ParseLookupKind(const std::string& word, Brio::LookupKind& kind)
{
    for (const Brio::LookupKind candidate : kKinds) {
        if (word == Brio::LookupKindName(candidate)) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

bool Covers(const ExpectedMiss& expected, Brio::LookupKind kind, const std::string& name)
{
    return expected.kind == kind && Matches(expected.name.c_str(), name.c_str());
}

LookupRecorder::LookupRecorder()
{
    // Thrown before anything is set, so the recorder already installed keeps its place.
    if (gInstalled)
        throw std::logic_error("a lookup recorder is installed already");
    gInstalled = true;
    mInstalled = true;
    Brio::SetLookupObserver(this);
}

LookupRecorder::~LookupRecorder()
{
    Uninstall();
}

void LookupRecorder::Uninstall()
{
    // Makes a second call harmless, as when the destructor follows an explicit Uninstall; it must
    // not remove a recorder installed since.
    if (!mInstalled)
        return;
    Brio::SetLookupObserver(nullptr);
    mInstalled = false;
    gInstalled = false;
}

void LookupRecorder::OnLookupFailed(Brio::LookupKind kind, const std::string& name, const std::string& where)
{
    const std::lock_guard<std::mutex> lock(mLock);
    // A new pair gets the position its entry is about to take; a known pair keeps its old one, and
    // emplace returns that.
    const auto [at, added] = mIndex.emplace(std::make_pair(kind, name), mMisses.size());
    if (added)
        mMisses.push_back(MissedLookup{kind, name, where, 0});
    MissedLookup& miss = mMisses[at->second];
    ++miss.count;
    // A miss first reported without a file takes the first file named later.
    if (miss.where.empty())
        miss.where = where;
}

std::vector<MissedLookup> LookupRecorder::Misses() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mMisses;
}

std::vector<MissedLookup> LookupRecorder::Unexpected(const std::vector<ExpectedMiss>& expected) const
{
    std::vector<MissedLookup> out;
    // Misses() returns a copy and releases the lock, so the matching runs without holding it.
    for (const MissedLookup& miss : Misses()) {
        bool covered = false;
        for (const ExpectedMiss& e : expected)
            covered = covered || Covers(e, miss.kind, miss.name);
        if (!covered)
            out.push_back(miss);
    }
    return out;
}

bool LookupRecorder::Missed(Brio::LookupKind kind, const std::string& name) const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mIndex.count(std::make_pair(kind, name)) != 0;
}

void LookupRecorder::Clear()
{
    // Both go under one lock, since positions left in mIndex would point past the emptied list.
    const std::lock_guard<std::mutex> lock(mLock);
    mMisses.clear();
    mIndex.clear();
}

std::string LookupRecorder::Describe(const std::vector<MissedLookup>& misses)
{
    if (misses.empty())
        return "none";
    std::string text;
    for (const MissedLookup& miss : misses) {
        text += std::string(Brio::LookupKindName(miss.kind)) + " " + miss.name;
        if (!miss.where.empty())
            text += " (" + miss.where + ")";
        if (miss.count > 1)
            text += " x" + std::to_string(miss.count);
        text += "\n";
    }
    return text;
}

} // namespace BrioTest
