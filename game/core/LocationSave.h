#pragma once
// The game in progress: the ".locsave" file of the current profile, written and read by the
// location the player is in.
//
// The file is an envelope around a Boost binary archive of this build:
//
//   offset  size  field
//        0     4  "BLSV"
//        4     4  envelope version (1), little-endian
//        8     8  length of the archive in bytes, little-endian
//       16     4  CRC-32 (zlib) of the archive, little-endian
//       20     -  the archive: Boost's header, then the body
//
// The envelope is checked before the archive is read, so a cut or damaged file never reaches
// Boost; what Boost then reads is bounded by BoundedIArchive.
//
// The body, in order:
//   1. the screen's class tag (GamesBase::GetClassName)
//   2. the screen, as a polymorphic raw pointer (its own content is empty)
//   3. the screen again, as a shared pointer (a reference to 2)
//   4. the HUD, as a polymorphic shared pointer
//   5. the sub-view records                       LocationSaveParts::SaveSubViews
//   6. the current sub-view index (int)           LocationSaveParts::GetCurrentSubViewIndex
//   7. the base state: the GamesBase part, then
//        inventory and held item                  LocationSaveParts::SaveItemsPart
//        idle countdown, combo counters, flags,
//        first hidden-object list name            LocationSaveParts::SaveTakeUsePart
//        the hint list                            LocationSaveParts::SaveHintRules
//   8. the location's own fields                  LocationSaveParts::SaveOwnState
//   9. the HUD's own part                         TMenuIntereface::SaveState
//
// A load reads into the live screen: the tag must be the screen's class name (else nothing
// more is read and the screen keeps its state), then the screen's hidden-object lists are let
// go without a report (the loaded ones carry the timers on), the screen is cleared and
// everything is read, and the pointers the load recorded that refer to the archived screen and HUD are bound
// to the live ones. A file that does not read is refused with a message and moved aside under
// a new name beside the save, and the screen keeps the state it had: the load first saves it
// in memory, and reads that back when the file fails. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

namespace boost::archive {
class binary_oarchive;
} // namespace boost::archive

namespace Brio {

class BoundedIArchive;
class GamesBase;

// The parts of the body that the location's own classes write, each in its place of the body's
// order. A part a location does not have writes and reads nothing. A part that reads pointer
// fields through LoadStoredPtr/LoadStoredSPtr/LoadStoredWPtr (callbacks do) keeps those fields
// in place until the load returns: containers are sized before they are read into, never grown
// or compacted while the load runs.
class LocationSaveParts {
public:
    virtual ~LocationSaveParts() = default;

    // The live screen as a shared pointer: saved fields that hold the screen by shared
    // pointer are bound to it after a load.
    virtual boost::shared_ptr<GamesBase> GetSharedScreen() = 0;

    // Each non-null sub-view record in list order. The load reads them into the screen's own
    // records, which the screen's ClearScene has reset.
    virtual void SaveSubViews(boost::archive::binary_oarchive& /*ar*/) {}
    virtual void LoadSubViews(BoundedIArchive& /*ar*/) {}
    // -1 when none; the load hands over the index read, whatever it is.
    virtual int GetCurrentSubViewIndex() const { return -1; }
    virtual void SetCurrentSubViewByIndex(int /*index*/) {}

    // The inventory and the held item.
    virtual void SaveItemsPart(boost::archive::binary_oarchive& /*ar*/) {}
    virtual void LoadItemsPart(BoundedIArchive& /*ar*/) {}
    // The idle countdown, the four combo counters, the three flags and the name of the first
    // hidden-object list.
    virtual void SaveTakeUsePart(boost::archive::binary_oarchive& /*ar*/) {}
    virtual void LoadTakeUsePart(BoundedIArchive& /*ar*/) {}
    // The hint list; the load also rebuilds the action flags from it.
    virtual void SaveHintRules(boost::archive::binary_oarchive& /*ar*/) {}
    virtual void LoadHintRules(BoundedIArchive& /*ar*/) {}
    // The location's own fields.
    virtual void SaveOwnState(boost::archive::binary_oarchive& /*ar*/) {}
    virtual void LoadOwnState(BoundedIArchive& /*ar*/) {}

    // The last step of a load that read everything.
    virtual void OnStateLoaded() {}
    // A load failed and the state the screen had before it could not be put back (a part did
    // not write or read its own state): the location builds its fresh state again.
    virtual void RestartAfterFailedLoad() = 0;
};

// What became of reading a save file.
struct LocationLoadResult {
    enum Status {
        Missing, // no file: nothing read
        Read,    // read whole (a file of another class is read up to its tag only)
        Refused, // damaged, cut or foreign: refused with the message
    };
    Status status = Missing;
    std::string message;
    // Where the refused file was moved to; empty when it could not be moved.
    std::string keptAs;
};

class LocationSave {
public:
    static constexpr std::uint32_t kEnvelopeVersion = 1;
    static constexpr std::size_t kEnvelopeSize = 20;
    // Longer files are refused unread.
    static constexpr std::size_t kMaxFileSize = 256u << 20;

    // --- the envelope ---
    static std::string Seal(const std::string& archive);
    // The archive inside a file's bytes, its length and CRC checked; false with the reason.
    static bool Unseal(const std::string& file, const char*& archive, std::size_t& size, std::string& why);

    // --- the body ---
    static void SaveBody(GamesBase& screen, LocationSaveParts& parts, boost::archive::binary_oarchive& ar);
    // False for a file of another class (only the tag read). Raises ArchiveLoadError (or what
    // a part raises) for a file that does not read; ReadBytes then puts the screen's previous
    // state back.
    static bool LoadBody(GamesBase& screen, LocationSaveParts& parts, BoundedIArchive& ar);

    // --- the file ---
    // The screen's GamesBase::SaveGame through a temporary file renamed over path: a failure
    // at any moment leaves the previous file whole. False with the reason.
    static bool WriteFile(GamesBase& screen, const std::string& path, std::string& why);
    // GamesBase::LoadGame of the file at path; a refused file is moved aside (KeepAside).
    static LocationLoadResult ReadFile(GamesBase& screen, const std::string& path);
    // The same load of a file's bytes in memory; nothing is moved. The screen is the current
    // game (GamesBase::LoadLocationState makes it so). A refused file leaves the screen's state
    // as it was.
    static LocationLoadResult ReadBytes(GamesBase& screen, const std::string& bytes);
    // Moves the file to a name not yet taken beside it: path + ".damaged", else
    // ".damaged-2" ...; the new path, empty when it could not be moved.
    static std::string KeepAside(const std::string& path);
    // Removes the files KeepAside made of path (a deleted profile's refused saves); the number
    // removed.
    static int RemoveKeptAside(const std::string& path);
};

} // namespace Brio
