// The trophies' thresholds file: the input is served as "properties\Trophies.xml", the trophy
// table reads it into a fresh profile, and the profile is written, read back and written again;
// both files must be the same and hold the nineteen trophies.
#include "FuzzSupport.h"
#include "framework/profiles/PlayerProfile.h"
#include "framework/profiles/ProfileManager.h"
#include "framework/scene/MemoryFiles.h"
#include "game/trophies/TrophyTable.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// The folder keeps its closing slash, because the comparison at the end appends the profile file
// names straight to it. Creating a folder that already exists is no error.
std::string TrophiesUserFolder()
{
    const std::string folder = BrioFuzz::ScratchFolder() + "user/";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string Variables(const std::string& vars)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<scene>\n<variables>\n" + vars + "</variables>\n<root/>\n</scene>\n";
}

// Aborting makes the failed check a crash the fuzzer keeps, with the message on standard error. As
// it never returns, callers need no way out after it.
[[noreturn]] void TrophiesFault(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    // Two refused values lie just past a type's range: 2147483648 is one above the largest 32-bit
    // int, and 1e39 is beyond the largest float. The cut file skips Variables so that its tags
    // stay open.
    return {
        {"demo.xml", ReadSourceFile("data/properties/Trophies.xml")},
        {"some.xml", Variables("<var name=\"TROPHIES_ARCH1\" value=\"3\"/>\n"
                               "<var name=\"TROPHIES_TUBE_TIME\" value=\"45.5\"/>\n"
                               "<var name=\"TROPHIES_FISH_OCCURS\" value=\"20\"/>\n")},
        {"refused.xml", Variables("<var name=\"TROPHIES_MAYA2\" value=\"0\"/>\n"
                                  "<var name=\"TROPHIES_RUNNER_TIME\" value=\"-1\"/>\n"
                                  "<var name=\"TROPHIES_HUNTER1\" value=\"nan\"/>\n"
                                  "<var name=\"TROPHIES_WHEEL_TIME\" value=\"1e39\"/>\n"
                                  "<var name=\"TROPHIES_EAGLE\" value=\"2147483648\"/>\n"
                                  "<var name=\"TROPHIES_SOUNDS\" value=\"many\"/>\n")},
        {"cut.xml", "<scene>\n<variables>\n<var name=\"TROPHIES_ARCH2\" value=\"5\"/>\n"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Made once for the process; later inputs save over the same two profile files.
    static const std::string folder = TrophiesUserFolder();
    BrioTest::MemoryFiles files;
    // The file has to be in place before TrophyTable runs, as that is when it is read.
    files.Add(Brio::kTrophyThresholdsFile, std::string(reinterpret_cast<const char*>(data), size));

    Brio::ProfileManager manager(folder);
    const auto profile = std::make_shared<Brio::PlayerProfile>();
    Brio::TrophyTable(profile);
    // The count must hold whatever the input was, even a file that is refused or cut short.
    if (profile->mTrophies.size() != static_cast<std::size_t>(Brio::kTrophyCount))
        TrophiesFault("the table did not give nineteen trophies");
    if (!manager.SaveProfileAs(profile, "Profile_01"))
        TrophiesFault("the profile was not written");
    std::shared_ptr<Brio::PlayerProfile> loaded;
    if (!manager.LoadProfile(loaded, "Profile_01"))
        TrophiesFault("the profile written does not read back");
    // A second name keeps the first file for the comparison; a value that reading lost or changed
    // would show as a difference between the two.
    if (!manager.SaveProfileAs(loaded, "Profile_02"))
        TrophiesFault("the profile read back was not written");
    if (BrioTest::ReadWhole(folder + "Profile_01.xml") != BrioTest::ReadWhole(folder + "Profile_02.xml"))
        TrophiesFault("the profile read back differs from the one written");
    return 0;
}
