#pragma once

// The locations' descriptions of data/locations, read and checked as the demo-data builder reads
// them: the scripted runs take the names of a location's scenes, objects and items from there,
// and the lookups its run may miss (its "expect" lines).

#include "support/LookupRecorder.h"
#include "tools/datagen/LocationDescription.h"

#include <string>
#include <vector>

namespace BrioTest {

// Every description; a description that does not read fails the caller with the reason.
const std::vector<Brio::DataGen::LocationDescription>& DescribedLocations();
// The description of the location class ("TLocationTest").
const Brio::DataGen::LocationDescription& DescribedLocation(const std::string& className);

// The misses the description expects, each with its reason.
std::vector<ExpectedMiss> ExpectedMisses(const Brio::DataGen::LocationDescription& location);

} // namespace BrioTest
