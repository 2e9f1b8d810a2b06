// The notebook: its profile keys in a real profile file, reloading, the queries, and a
// notebook without a current profile.
#include "CoreTestSupport.h"

#include "framework/profiles/PlayerProfile.h"
#include "game/core/NotebookInfo.h"
#include "game/core/ProfileOperations.h"

using namespace BrioTest;
using Brio::NotebookInfo;

namespace {

using Names = std::vector<std::string>;

// Drives a notebook through a small fixed table of regions and locations and checks it against the
// current player's profile. The fixture fills the table first and then hands the notebook to the
// app, because selecting or dropping a profile acts on whichever notebook the app points to.
// Setters write to the profile held in memory, a save puts that profile in its file, and a reload
// or a newly selected profile brings the state back into a notebook. Locations are stored by their
// position in the table, so two notebooks agree on a profile only if they were filled in the same
// order.
class NotebookTest : public CoreTest {
protected:
    NotebookTest()
    {
        Fill(notebook);
        app.notebook = &notebook;
    }

    // Static and separate from the constructor so that a second notebook can get the identical
    // table. Positions run across regions in the order added: A is 0, B 1, C 2, D1 3 and E1 4.
    // Inserting or reordering a location here shifts the numbers the tests expect.
    static void Fill(NotebookInfo& book)
    {
        const char* const regions[] = {"1", "2", "3"};
        const char* const first[] = {"A", "B"};
        const char* const second[] = {"C", "D1"};
        const char* const third[] = {"E1"};
        book.AddRegions(regions, 3);
        book.AddLocations("1", first, 2);
        book.AddLocations("2", second, 2);
        book.AddLocations("3", third, 1);
    }

    // The current player as a fresh manager reads it from its file.
    std::shared_ptr<Brio::PlayerProfile> StoredPlayer()
    {
        // A separate manager reads the file, so values that exist only in the memory of the
        // current profile cannot satisfy a test. The check on loading does not end the test, so
        // the result may be null and callers must assert it.
        Brio::ProfileManager reader(folder.Path() + "/");
        std::shared_ptr<Brio::PlayerProfile> stored;
        EXPECT_TRUE(reader.LoadProfileByName(stored, L"Anna"));
        return stored;
    }

    NotebookInfo notebook;
};

} // namespace

TEST_F(NotebookTest, DiscoveriesAndNotesLiveInTheProfileFile)
{
    notebook.SetLocationDiscovered("A");
    // This name is not in the table, so the call must leave no key behind. The check below counts
    // keys, since reading a bool with a default of false could not tell a missing key from a
    // stored false.
    notebook.SetLocationDiscovered("Nowhere");
    notebook.SetLocationCompleted("C");
    EXPECT_TRUE(notebook.AddNote(NotebookInfo::kTraceNote, "C", "TRACE_BOOT", L"A boot print \u0142"));
    // An unknown location does not stop a note from being added, unlike a discovery. Only its
    // location is lost.
    EXPECT_TRUE(notebook.AddNote(NotebookInfo::kObservationNote, "Nowhere", "OBS_MOON", L"The moon"));
    ASSERT_TRUE(Brio::SaveCurrentProfile());

    const std::shared_ptr<Brio::PlayerProfile> stored = StoredPlayer();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->GetBool("NOTEBOOK_LOC_DISCOV_A", false));
    EXPECT_FALSE(stored->GetBool("NOTEBOOK_LOC_DISCOV_B", false));
    EXPECT_TRUE(stored->GetBool("NOTEBOOK_LOC_COMPL_C", false));
    EXPECT_EQ(stored->m_Vars.count("NOTEBOOK_LOC_DISCOV_Nowhere"), 0u);
    EXPECT_EQ(stored->GetInt("NOTEBOOK_NOTE_0_TYPE", 0), 2);
    // C is the third location in the table, after A and B, so its stored position is 2. The
    // default of 0 would mean A and so cannot pass by accident.
    EXPECT_EQ(stored->GetInt("NOTEBOOK_NOTE_0_LOC", 0), 2);
    EXPECT_EQ(stored->GetNarrowString("NOTEBOOK_NOTE_0_NAME", ""), "TRACE_BOOT");
    EXPECT_EQ(stored->GetString("NOTEBOOK_NOTE_0_CONTENT", L""), L"A boot print \u0142");
    EXPECT_EQ(stored->GetInt("NOTEBOOK_NOTE_1_LOC", 0), NotebookInfo::kNoLocation)
        << "a location outside the table is stored as none";

    // Another notebook with the same table, filled when the player is selected.
    NotebookInfo restored;
    Fill(restored);
    // The app must point to the filled notebook before the player is selected, since selecting is
    // what loads the profile into it.
    app.notebook = &restored;
    ASSERT_TRUE(Brio::SelectPlayerProfile(L"Anna"));
    ASSERT_EQ(restored.GetNotes().size(), 2u);
    EXPECT_TRUE(restored.GetLocations()[0].discovered);
    // C was completed but never discovered, and the two flags are restored independently.
    EXPECT_FALSE(restored.GetLocations()[2].discovered);
    EXPECT_TRUE(restored.GetLocations()[2].completed);
    std::string location;
    std::string name;
    int type = 0;
    ASSERT_TRUE(restored.GetLastNote(location, name, type));
    EXPECT_EQ(location, "none");
    EXPECT_EQ(name, "OBS_MOON");
    EXPECT_EQ(type, 4);
}

TEST_F(NotebookTest, ANoteIsAddedOnce)
{
    EXPECT_TRUE(notebook.AddNote(1, "A", "LETTER", L"first"));
    // The name alone decides what counts as a duplicate: another location and another text do not
    // make it a new note. The first text stays, and no keys for a second note are written.
    EXPECT_FALSE(notebook.AddNote(1, "B", "LETTER", L"second"));
    EXPECT_EQ(notebook.GetNotes().size(), 1u);
    EXPECT_EQ(player->GetString("NOTEBOOK_NOTE_0_CONTENT", L""), L"first");
    EXPECT_EQ(player->m_Vars.count("NOTEBOOK_NOTE_1_NAME"), 0u);
}

TEST_F(NotebookTest, TheNoteListEndsAtTheFirstGapAndBadLocationsReadAsNone)
{
    // Indexes 0, 1 and 3 leave a gap at 2, so reading stops there and N3 is never seen. Note 0
    // gets position 4, the last valid one (E1), and note 1 gets 57, far outside the five
    // locations.
    for (int index : {0, 1, 3}) {
        const std::string key = "NOTEBOOK_NOTE_" + std::to_string(index);
        player->SetNarrowString(key + "_NAME", "N" + std::to_string(index));
        player->SetInt(key + "_LOC", index == 1 ? 57 : 4);
    }
    // The keys were written straight into the profile, so the notebook knows nothing of them until
    // it reloads.
    notebook.ReloadFromProfile();
    ASSERT_EQ(notebook.GetNotes().size(), 2u);
    EXPECT_EQ(notebook.GetNotes()[0].location, 4);
    EXPECT_EQ(notebook.GetNotes()[0].content, L"empty");
    EXPECT_EQ(notebook.GetNotes()[1].location, NotebookInfo::kNoLocation);
    std::string location;
    std::string name;
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int type = -1;
    ASSERT_TRUE(notebook.GetLastNote(location, name, type));
    EXPECT_EQ(location, "none");
    EXPECT_EQ(type, 0);
    Names names;
    // Note 0 lies in E1, which is in region 3, but a type of 0 shares no bit with the mask 0xFF,
    // so it is filtered out.
    EXPECT_EQ(notebook.CollectNotes("3", 0xFF, names).size(), 0u) << "types default to 0";
}

TEST_F(NotebookTest, Queries)
{
    notebook.SetLocationDiscovered("A");
    notebook.SetLocationDiscovered("C");
    // Discovered last on purpose: the lists follow the table, not the order of discovery. B must
    // also be discovered before it is completed, because discovering clears the completed flag.
    notebook.SetLocationDiscovered("B");
    notebook.SetLocationCompleted("B");
    notebook.SetLocationCompleted("D1");  // completed but never discovered
    notebook.AddNote(1, "A", "STORY", L"s");
    notebook.AddNote(2, "C", "TRACE", L"t");
    notebook.AddNote(4, "B", "OBS", L"o");

    EXPECT_EQ(notebook.ListDiscoveredRegions(), (Names{"1", "2"})) << "table order, each region once";
    EXPECT_EQ(notebook.ListDiscoveredLocations(), (Names{"A", "B", "C"}));
    // D1 is missing because a location has to be both discovered and completed to be listed here.
    EXPECT_EQ(notebook.ListCompletedLocations(), (Names{"B"}));
    EXPECT_EQ(notebook.ListDiscoveredLocationsInRegion("2"), (Names{"C"}));
    EXPECT_EQ(notebook.ListCompletedLocationsInRegion("2"), Names{});
    EXPECT_EQ(notebook.ListDiscoveredLocationsInRegion("9"), Names{});
    EXPECT_EQ(notebook.GetRegionOfLocation("D1"), "2");
    EXPECT_EQ(notebook.GetRegionOfLocation("X"), "");

    Names names;
    // The types are bits and the argument is a mask: 6 is 2 + 4, which takes the notes of types 2
    // and 4 and skips STORY, whose type is 1.
    EXPECT_EQ(notebook.CollectNotesByType(6, names), (std::vector<std::wstring>{L"t", L"o"}));
    EXPECT_EQ(names, (Names{"TRACE", "OBS"}));
    // Region 1 holds A and B, so the mask 7 lets all three types through but the note at C still
    // drops out.
    EXPECT_EQ(notebook.CollectNotes("1", 7, names), (std::vector<std::wstring>{L"s", L"o"}));
    EXPECT_EQ(names, (Names{"STORY", "OBS"}));
    EXPECT_EQ(notebook.CollectNotesByLocation("C", 2, names), std::vector<std::wstring>{L"t"});
    // The names still hold TRACE from the call before, so this also shows that a query without
    // results clears them.
    EXPECT_TRUE(notebook.CollectNotesByLocation("X", 7, names).empty());
    EXPECT_TRUE(names.empty());

    // Each query refills the list the previous one returned.
    const Names& regions = notebook.ListDiscoveredRegions();
    notebook.ListCompletedLocations();
    // The reference was taken when the list held 1 and 2. A caller that needs two results at once
    // must copy the first.
    EXPECT_EQ(regions, (Names{"B"}));

    // Discovering again clears the completed flag in memory only.
    notebook.SetLocationDiscovered("B");
    EXPECT_EQ(notebook.ListCompletedLocations(), Names{});
    // The profile still has the completed key for B, so the reload sets the flag again.
    notebook.ReloadFromProfile();
    EXPECT_EQ(notebook.ListCompletedLocations(), (Names{"B"}));
}

TEST_F(NotebookTest, DroppingTheCurrentProfileEmptiesTheNotebookSafely)
{
    notebook.SetLocationDiscovered("A");
    notebook.AddNote(1, "A", "STORY", L"s");
    Brio::SetCurrentPlayerProfile(nullptr);
    EXPECT_TRUE(notebook.ListDiscoveredLocations().empty());
    EXPECT_TRUE(notebook.GetNotes().empty());

    notebook.SetLocationDiscovered("A");
    // OTHER is a new name, so the refusal comes from having no profile and not from the check for
    // duplicates.
    EXPECT_FALSE(notebook.AddNote(1, "A", "OTHER", L"x"));
    EXPECT_TRUE(notebook.ListDiscoveredLocations().empty());
}
