#pragma once
// The model behind the player's notebook: regions and locations with the locations the player
// discovered and completed, and the notes gathered. Everything it knows lives in named values
// of the current player profile, so it belongs to the player, not to the location save.

#include <string>
#include <vector>

namespace Brio {

class NotebookInfo {
public:
    // Bits of a note's type.
    static constexpr int kStoryNote = 1;
    static constexpr int kTraceNote = 2;
    static constexpr int kObservationNote = 4;
    // The location of a note whose location is not in the table.
    static constexpr int kNoLocation = -1;
    static constexpr const char* kNoLocationName = "none";

    struct sLocation {
        std::string name;
        int region = 0;  // index into the regions; their count when the region is unknown
        bool discovered = false;
        bool completed = false;
    };

    struct sNote {
        int type = 0;
        int location = kNoLocation;  // index into the locations, or kNoLocation
        std::string name;            // unique among the notes; a text id
        std::wstring content;
    };

    // Set-up.
    void AddRegions(const char* const* names, int count);
    void AddLocations(const char* region, const char* const* names, int count);

    // Play. Without a current profile these change nothing. Names not in the table change
    // nothing.
    void SetLocationDiscovered(const std::string& location);
    void SetLocationCompleted(const std::string& location);
    // False, and nothing written, when a note of that name exists or no profile is current.
    bool AddNote(int type, const std::string& location, const std::string& name, const std::wstring& content);
    // Flags and notes from the current profile; without one, all flags clear and no notes.
    void ReloadFromProfile();

    // Queries. Each refills the list it returns, so a result lasts until the next query.
    const std::vector<std::string>& ListDiscoveredRegions();
    const std::vector<std::string>& ListDiscoveredLocations();
    const std::vector<std::string>& ListCompletedLocations();
    const std::vector<std::string>& ListDiscoveredLocationsInRegion(const std::string& region);
    const std::vector<std::string>& ListCompletedLocationsInRegion(const std::string& region);
    const std::vector<std::wstring>& CollectNotesByType(int mask, std::vector<std::string>& names);
    const std::vector<std::wstring>& CollectNotes(const std::string& region, int mask,
                                                  std::vector<std::string>& names);
    const std::vector<std::wstring>& CollectNotesByLocation(const std::string& location, int mask,
                                                            std::vector<std::string>& names);
    // Empty when no location has the name.
    std::string GetRegionOfLocation(const std::string& location) const;
    // The newest note; "none" as its location when it has none. False without notes.
    bool GetLastNote(std::string& location, std::string& name, int& type) const;

    const std::vector<std::string>& GetRegions() const { return mRegions; }
    const std::vector<sLocation>& GetLocations() const { return mLocations; }
    const std::vector<sNote>& GetNotes() const { return mNotes; }

private:
    int FindRegion(const std::string& region) const;
    int FindLocation(const std::string& location) const;
    // The note of that profile index; false at the end of the list.
    bool LoadNote(int index, sNote& note) const;
    // Whether the location index names a location of the region index.
    bool InRegion(int location, int region) const;

    std::vector<std::string> mRegions;
    std::vector<sLocation> mLocations;
    std::vector<sNote> mNotes;
    std::vector<std::string> mNameList;
    std::vector<std::wstring> mContentList;
};

} // namespace Brio
