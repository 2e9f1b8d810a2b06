// What a clear of locations A and D keeps: the progress their saves carry that outlives the
// scene it was made in. Each location reads its own part of a save with that progress set, is
// cleared, and still holds it.

#include "framework/functioninfo/BoundedIArchive.h"

#include "game/core/HOSubgame.h"
#include "game/locations/a/TLocationA.h"
#include "game/locations/d/TLocationD.h"

#include <boost/archive/binary_oarchive.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

template <class Location>
std::string OwnStateClear(Location& location)
{
    std::ostringstream out;
    {
        boost::archive::binary_oarchive ar(out, boost::archive::no_header);
        location.SaveOwnState(ar);
    }
    return out.str();
}

template <class Location>
void LoadOwnState(Location& location, const std::string& bytes)
{
    Brio::BoundedIArchive in(bytes.data(), bytes.size(), boost::archive::no_header);
    location.LoadOwnState(in);
}

} // namespace

// The hidden-object search once done stays done; its flag is the last field before the search's
// own state.
TEST(LocationAClear, KeepsTheHiddenObjectsDone)
{
    Brio::TLocationA location;
    std::string bytes = OwnStateClear(location);
    std::ostringstream search;
    {
        boost::archive::binary_oarchive ar(search, boost::archive::no_header);
        Brio::HOSubgame().SaveState(ar);
    }
    ASSERT_GT(bytes.size(), search.str().size());
    const std::size_t hoDone = bytes.size() - search.str().size() - 1;
    ASSERT_EQ(bytes[hoDone], 0);
    bytes[hoDone] = 1;
    LoadOwnState(location, bytes);
    ASSERT_TRUE(location.IsHoDone());

    location.ClearScene();
    EXPECT_TRUE(location.IsHoDone());
}

// The progress flags and counters (the first thirteen bytes and four ints of the save) stay; the
// build starts them itself.
TEST(LocationDClear, KeepsTheProgressFlagsAndCounters)
{
    Brio::TLocationD location;
    std::string bytes = OwnStateClear(location);
    ASSERT_GT(bytes.size(), 13u + 16u);
    for (std::size_t flag = 0; flag < 13; ++flag)
        bytes[flag] = 1;
    const std::int32_t counters[4] = {3, 2, 5, 4};
    std::memcpy(&bytes[13], counters, sizeof counters);
    LoadOwnState(location, bytes);

    location.ClearScene();
    EXPECT_TRUE(location.IsWheelsGameReady());
    EXPECT_TRUE(location.IsScratchOpened());
    EXPECT_TRUE(location.IsGateOpened());
    for (int subScene = 0; subScene < 3; ++subScene)
        EXPECT_TRUE(location.IsSubSceneUnvisited(subScene)) << subScene;
    for (int axis = 1; axis <= Brio::TLocationD::kAxes; ++axis)
        EXPECT_TRUE(location.AxisHasWheel(axis)) << axis;
    EXPECT_EQ(location.GetRubiesFromFire(), 3);
    EXPECT_EQ(location.GetWheelsOnAxes(), 2);
    EXPECT_EQ(location.GetButtonsPressed(), 5);
    EXPECT_EQ(location.GetWheelsPicked(), 4);
    EXPECT_EQ(location.GetCurrentSubGame(), &location.SubGameD1());
}
