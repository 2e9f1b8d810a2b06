#include "Segments.h"

#include "support/game/LocationPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>

namespace BrioTest {

namespace {

std::map<std::string, Segment>& Registry()
{
    static std::map<std::string, Segment> segments;
    return segments;
}

} // namespace

bool RegisterSegment(Segment segment)
{
    const std::string name = segment.className;
    return Registry().emplace(name, std::move(segment)).second;
}

std::vector<Segment> ChainSegments()
{
    // C's class is the memory board's.
    static const char* const kOrder[] = {"TLocationA", "TLocationB", "TMemoBoard", "TLocationD",
                                         "TLocationE", "TLocationF", "TLocationG", "TLocationH",
                                         "TLocationI", "TLocationJ", "TLocationK", "TLocationL"};
    const auto rank = [](const std::string& name) {
        return std::find(std::begin(kOrder), std::end(kOrder), name) - std::begin(kOrder);
    };
    std::vector<Segment> segments;
    for (const auto& [name, segment] : Registry())
        segments.push_back(segment);
    std::stable_sort(segments.begin(), segments.end(),
                     [&](const Segment& a, const Segment& b) { return rank(a.className) < rank(b.className); });
    return segments;
}

const Segment& FindSegment(const std::string& className)
{
    const auto found = Registry().find(className);
    if (found == Registry().end())
        throw std::runtime_error("no segment plays " + className);
    return found->second;
}

SegmentHooks StandaloneHooks(PlayDriver& game, const Segment& segment, std::vector<std::uint64_t>& frames)
{
    SegmentHooks hooks;
    hooks.checkpoint = [&game, &frames](const std::string&) {
        game.Step();
        frames.push_back(game.GetFrameChecksums().back());
    };
    hooks.middle = [&game, &segment] {
        const std::string before = segment.dump(game);
        LeaveThroughExit(game);
        ClickPlay(game);
        WaitForLocationBuilt(game, segment.className);
        EXPECT_EQ(segment.dump(game), before) << segment.className << " continued from its save";
    };
    hooks.beforeFinalAction = [] {};
    return hooks;
}

std::vector<std::uint64_t> PlaySegmentAlone(PlayDriver& game, const std::string& className)
{
    const Segment& segment = FindSegment(className);
    StartToMenu(game);
    ClickPlay(game);
    std::vector<std::uint64_t> frames;
    segment.play(game, StandaloneHooks(game, segment, frames));
    return frames;
}

} // namespace BrioTest
