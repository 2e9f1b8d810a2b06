/*
 * Keeps the player's notebook: which locations are discovered or completed, and the notes
 * collected. The region and location tables are filled first, since flags and notes refer to them
 * by index. Changes go to memory and to the current player's profile together, and
 * ReloadFromProfile rebuilds the memory side from the profile. The list and collect queries fill
 * one shared name list or one shared content list and return a reference to it, so a result lasts
 * only until the next query of that kind.
 */
#include "game/core/NotebookInfo.h"

#include "framework/profiles/PlayerProfile.h"
#include "game/core/ProfileOperations.h"

namespace Brio {

namespace {

// Read back for a note name that the profile does not hold, which is how LoadNote finds the end of
// the notes.
const char* const kEmpty = "empty";

// The location's name is part of the key, so renaming a location cuts it off from flags already
// stored.
std::string DiscoveredKey(const std::string& location)
{
    return "NOTEBOOK_LOC_DISCOV_" + location;
}

std::string CompletedKey(const std::string& location)
{
    return "NOTEBOOK_LOC_COMPL_" + location;
}

std::string NoteKey(int index, const char* field)
{
    // Index 2 with "LOC" gives "NOTEBOOK_NOTE_2_LOC".
    return "NOTEBOOK_NOTE_" + std::to_string(index) + "_" + field;
}

} // namespace

// Appends, so a region's index is its place in the order of the calls.
void NotebookInfo::AddRegions(const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        mRegions.emplace_back(names[i]);
}

void NotebookInfo::AddLocations(const char* region, const char* const* names, int count)
{
    int index = FindRegion(region);
    // An unknown region gets the index one past the table: with 3 regions that is 3, which names
    // nothing until a fourth is added. Code that indexes mRegions therefore checks the range.
    if (index < 0)
        index = static_cast<int>(mRegions.size());
    for (int i = 0; i < count; ++i) {
        sLocation location;
        location.name = names[i];
        location.region = index;
        mLocations.push_back(location);
    }
}

void NotebookInfo::SetLocationDiscovered(const std::string& location)
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    const int index = FindLocation(location);
    // Without a profile or for an unknown name neither side changes, so memory does not run ahead
    // of the profile.
    if (!profile || index < 0)
        return;
    mLocations[index].discovered = true;
    mLocations[index].completed = false;
    profile->SetBool(DiscoveredKey(location), true);
}

void NotebookInfo::SetLocationCompleted(const std::string& location)
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    const int index = FindLocation(location);
    if (!profile || index < 0)
        return;
    // Leaves the discovered flag alone; the completed lists ask for both flags.
    mLocations[index].completed = true;
    profile->SetBool(CompletedKey(location), true);
}

bool NotebookInfo::AddNote(int type, const std::string& location, const std::string& name,
                           const std::wstring& content)
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    if (!profile)
        return false;
    // Names are unique over the whole notebook, not per location: a second note of the same name
    // is refused even with other content.
    for (const sNote& note : mNotes) {
        if (note.name == name)
            return false;
    }
    sNote note;
    note.type = type;
    note.location = FindLocation(location);
    note.name = name;
    note.content = content;
    mNotes.push_back(note);
    // The position in mNotes is also the number in the keys, so stored notes run from 0 without
    // gaps, as the reload expects.
    const int index = static_cast<int>(mNotes.size()) - 1;
    profile->SetInt(NoteKey(index, "TYPE"), note.type);
    // The location is stored as an index, so reordering the location table would move stored notes
    // to other locations.
    profile->SetInt(NoteKey(index, "LOC"), note.location);
    profile->SetNarrowString(NoteKey(index, "NAME"), note.name);
    profile->SetString(NoteKey(index, "CONTENT"), note.content);
    return true;
}

void NotebookInfo::ReloadFromProfile()
{
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    for (sLocation& location : mLocations) {
        // Without a profile both flags become false, and the notes stay empty below.
        location.discovered = profile && profile->GetBool(DiscoveredKey(location.name), false);
        location.completed = profile && profile->GetBool(CompletedKey(location.name), false);
    }
    mNotes.clear();
    if (!profile)
        return;
    sNote note;
    // Stops at the first number without a note; a successful load sets each field, so reusing one
    // sNote carries nothing over.
    for (int index = 0; LoadNote(index, note); ++index)
        mNotes.push_back(note);
}

bool NotebookInfo::LoadNote(int index, sNote& note) const
{
    // The profile is used without a test here; ReloadFromProfile has already returned if there is
    // none.
    const std::shared_ptr<PlayerProfile> profile = GetCurrentPlayerProfile();
    note.name = profile->GetNarrowString(NoteKey(index, "NAME"), kEmpty);
    if (note.name == kEmpty)
        return false;
    note.type = profile->GetInt(NoteKey(index, "TYPE"), 0);
    note.location = profile->GetInt(NoteKey(index, "LOC"), 0);
    // A profile written by hand or by another table may name no location of this one.
    if (note.location < 0 || note.location >= static_cast<int>(mLocations.size()))
        note.location = kNoLocation;
    note.content = profile->GetString(NoteKey(index, "CONTENT"), L"empty");
    return true;
}

const std::vector<std::string>& NotebookInfo::ListDiscoveredRegions()
{
    mNameList.clear();
    for (const sLocation& location : mLocations) {
        if (!location.discovered || location.region < 0 || location.region >= static_cast<int>(mRegions.size()))
            continue;
        const std::string& region = mRegions[location.region];
        // Compares only with the last name added, so locations of one region should stand together
        // in the table: regions A, A, B give A, B, but A, B, A gives A twice.
        if (mNameList.empty() || mNameList.back() != region)
            mNameList.push_back(region);
    }
    return mNameList;
}

const std::vector<std::string>& NotebookInfo::ListDiscoveredLocations()
{
    mNameList.clear();
    for (const sLocation& location : mLocations) {
        if (location.discovered)
            mNameList.push_back(location.name);
    }
    return mNameList;
}

const std::vector<std::string>& NotebookInfo::ListCompletedLocations()
{
    mNameList.clear();
    for (const sLocation& location : mLocations) {
        // A location completed but never discovered stays out of the list.
        if (location.discovered && location.completed)
            mNameList.push_back(location.name);
    }
    return mNameList;
}

const std::vector<std::string>& NotebookInfo::ListDiscoveredLocationsInRegion(const std::string& region)
{
    // Looked up before the clear, so the argument may be a name taken from the list an earlier
    // query returned.
    const int index = FindRegion(region);
    mNameList.clear();
    for (const sLocation& location : mLocations) {
        if (location.discovered && index >= 0 && location.region == index)
            mNameList.push_back(location.name);
    }
    return mNameList;
}

const std::vector<std::string>& NotebookInfo::ListCompletedLocationsInRegion(const std::string& region)
{
    const int index = FindRegion(region);
    mNameList.clear();
    for (const sLocation& location : mLocations) {
        if (location.discovered && location.completed && index >= 0 && location.region == index)
            mNameList.push_back(location.name);
    }
    return mNameList;
}

const std::vector<std::wstring>& NotebookInfo::CollectNotesByType(int mask, std::vector<std::string>& names)
{
    mContentList.clear();
    names.clear();
    for (const sNote& note : mNotes) {
        // Types are matched as bits: type 2 passes mask 6 but not mask 5, and type 0 passes no
        // mask.
        if ((note.type & mask) == 0)
            continue;
        // Content and name are added in step, so the same index in both lists means the same note.
        mContentList.push_back(note.content);
        names.push_back(note.name);
    }
    return mContentList;
}

const std::vector<std::wstring>& NotebookInfo::CollectNotes(const std::string& region, int mask,
                                                            std::vector<std::string>& names)
{
    // Resolved before names is cleared, in case the region text comes from that vector. An unknown
    // region gives two empty lists.
    const int index = FindRegion(region);
    mContentList.clear();
    names.clear();
    for (const sNote& note : mNotes) {
        if ((note.type & mask) != 0 && index >= 0 && InRegion(note.location, index)) {
            mContentList.push_back(note.content);
            names.push_back(note.name);
        }
    }
    return mContentList;
}

const std::vector<std::wstring>& NotebookInfo::CollectNotesByLocation(const std::string& location, int mask,
                                                                      std::vector<std::string>& names)
{
    const int index = FindLocation(location);
    mContentList.clear();
    names.clear();
    for (const sNote& note : mNotes) {
        // Testing the index keeps an unknown location from matching notes that have no location.
        if ((note.type & mask) != 0 && index >= 0 && note.location == index) {
            mContentList.push_back(note.content);
            names.push_back(note.name);
        }
    }
    return mContentList;
}

std::string NotebookInfo::GetRegionOfLocation(const std::string& location) const
{
    const int index = FindLocation(location);
    // An unknown location and one whose region index is out of range both give an empty string.
    if (index < 0)
        return std::string();
    const int region = mLocations[index].region;
    return region >= 0 && region < static_cast<int>(mRegions.size()) ? mRegions[region] : std::string();
}

bool NotebookInfo::GetLastNote(std::string& location, std::string& name, int& type) const
{
    // The three outputs stay untouched when there is no note.
    if (mNotes.empty())
        return false;
    // Notes are only appended, and a reload keeps their order, so the last one is the newest.
    const sNote& note = mNotes.back();
    location = note.location == kNoLocation ? kNoLocationName : mLocations[note.location].name;
    name = note.name;
    type = note.type;
    return true;
}

int NotebookInfo::FindRegion(const std::string& region) const
{
    for (std::size_t i = 0; i < mRegions.size(); ++i) {
        if (mRegions[i] == region)
            return static_cast<int>(i);
    }
    return -1;
}

int NotebookInfo::FindLocation(const std::string& location) const
{
    for (std::size_t i = 0; i < mLocations.size(); ++i) {
        // The first match wins if a name was added twice, so flags set by name reach only that
        // entry.
        if (mLocations[i].name == location)
            return static_cast<int>(i);
    }
    return kNoLocation;
}

bool NotebookInfo::InRegion(int location, int region) const
{
    // The location must be kNoLocation or a valid index; AddNote gets it from FindLocation and
    // LoadNote checks the range.
    return location != kNoLocation && mLocations[location].region == region;
}

} // namespace Brio
