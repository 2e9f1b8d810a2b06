#pragma once

// What the trophy tests share: the game core's world (a current player "Anna" with a real
// profile manager in a scratch folder, the fake application) with the location classes of
// game/LocationList.h set, thresholds files served from memory, and readers of a trophy's
// counters whatever its kind.

#include "game/core/CoreTestSupport.h"
#include "framework/scene/MemoryFiles.h"

#include "framework/profiles/PlayerProfile.h"
#include "game/trophies/TrophyBase.h"
#include "game/trophies/TrophyTable.h"
#include "game/trophies/Trophies.h"

#include <memory>
#include <string>

namespace BrioTest {

// A trophy's counters and state; -1 for a counter its class has not.
struct TrophyState {
    int total = 0;
    float sum = 0.0f;
    bool finished = false;
    bool failed = false;
    int occurs = -1;
    bool stageFailed = false;
};
TrophyState StateOf(const Brio::TrophyBase& trophy);
std::string Describe(const TrophyState& state);

// The count to reach, the time limit and the occurrences of any kind; -1 (or -1 s) where the
// class has none.
int RequiredOf(const Brio::TrophyBase& trophy);
float SecondsOf(const Brio::TrophyBase& trophy);
int OccursOf(const Brio::TrophyBase& trophy);

// Every member of the trophy, its class first, as one line.
std::string AllFields(const Brio::TrophyBase& trophy);

// The trophy of the id in the profile's list; null when it holds none.
Brio::TrophyBase* TrophyOf(const Brio::PlayerProfile& profile, int id);

// Which member a threshold variable sets.
enum class Member { Required, Seconds, Occurs };

struct Threshold {
    const char* variable;
    int id;
    Member member;
    float byDefault;
};

// Every variable of the thresholds file, with the trophy it sets and its default.
extern const Threshold kThresholds[30];

// The member's value of the trophy, as a float.
float ValueOf(const Brio::TrophyBase& trophy, Member member);

class TrophyTest : public CoreTest {
protected:
    TrophyTest();
    ~TrophyTest() override;

    // The thresholds file with these variables ("<var .../>" lines), or with this whole text.
    void ThresholdVariables(const std::string& vars);
    void ThresholdsFile(const std::string& text) { files.Add("properties/Trophies.xml", text); }

    MemoryFiles files;
};

} // namespace BrioTest
