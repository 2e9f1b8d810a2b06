/*
 * Reads the location descriptions under the source folder's data once and answers lookups from
 * that list. DescribedLocation searches it by class name, and ExpectedMisses turns a description's
 * expect entries into the form the lookup checks use. Failures are thrown as runtime_error.
 */
#include "support/game/LocationDescriptions.h"

#include "tools/datagen/LocationData.h"

#include <stdexcept>
#include "support/SourceDir.h"

namespace BrioTest {

const std::vector<Brio::DataGen::LocationDescription>& DescribedLocations()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // If the lambda throws, the static stays uninitialised and the next call reads the data again.
    static const std::vector<Brio::DataGen::LocationDescription> locations = [] {
        std::vector<Brio::PakWriterEntry> data;
        std::vector<Brio::DataGen::LocationDescription> read;
        std::string error;
        if (!Brio::CollectPakFolder(std::string(BrioTest::SourceDir()) + "/data", data, &error) ||
            !Brio::DataGen::ReadLocationDescriptions(data, read, error))
            throw std::runtime_error("the location descriptions do not read: " + error);
        return read;
    }();
    return locations;
}

const Brio::DataGen::LocationDescription& DescribedLocation(const std::string& className)
{
    for (const Brio::DataGen::LocationDescription& location : DescribedLocations())
        if (location.className == className)
            return location;
    throw std::runtime_error("no description of " + className + " in data/locations");
}

std::vector<ExpectedMiss> ExpectedMisses(const Brio::DataGen::LocationDescription& location)
{
    std::vector<ExpectedMiss> misses;
    for (const Brio::DataGen::ExpectDef& expect : location.expects) {
        ExpectedMiss miss;
        // An unknown kind throws with the description's source, so a misspelt entry can't silently
        // excuse nothing.
        if (!ParseLookupKind(expect.kind, miss.kind))
            throw std::runtime_error(location.source + ": no lookup kind " + expect.kind);
        miss.name = expect.name;
        miss.reason = expect.reason;
        misses.push_back(std::move(miss));
    }
    return misses;
}

} // namespace BrioTest
