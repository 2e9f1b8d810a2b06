// Where each location's build switches its music and sets its level numbers (the observations
// and traces its statistics record counts): G both before its clear, H, I, J and L once their
// scene is ready, next to the end of the build, the music just before the numbers. Each location
// is built on the core's fakes while a probe notes what the player's current record holds at the
// clear, when the HUD is built and when a music play list is chosen.

#include "framework/functioninfo/BoundedIArchive.h"
#include "framework/sound/MusicInterface.h"

#include "framework/widgets/WidgetManager.h"
#include "game/core/CoreTestSupport.h"
#include "game/core/MenuInterface.h"
#include "game/locations/g/TLocationG.h"
#include "game/locations/h/TLocationH.h"
#include "game/locations/i/TLocationI.h"
#include "game/locations/j/TLocationJ.h"
#include "game/locations/l/TLocationL.h"

#include <boost/make_shared.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Note = std::function<void(const std::string&)>;

// The location, noting each clear before it runs.
template <class Location>
class ProbedLocation : public Location {
public:
    explicit ProbedLocation(Note note) : mNote(std::move(note)) {}
    void ClearScene() override
    {
        mNote("clear");
        Location::ClearScene();
    }

private:
    Note mNote;
};

// The recording HUD, noting each build.
class ProbedHud : public BrioTest::RecordingHud {
public:
    ProbedHud(BrioTest::GameLog& log, Note note) : RecordingHud(log), mNote(std::move(note)) {}
    void Build() override
    {
        mNote("hud");
        RecordingHud::Build();
    }

private:
    Note mNote;
};

// The music, noting each play list chosen.
class ProbedMusic : public Brio::MusicInterface {
public:
    explicit ProbedMusic(Note note) : mNote(std::move(note)) {}
    void SelectPlayList(const std::string& name) override { mNote("music " + name); }

private:
    Note mNote;
};

class ProbedSpawner : public Brio::TMenuSpawner {
public:
    ProbedSpawner(BrioTest::GameLog& log, Note note) : mLog(log), mNote(std::move(note)) {}
    boost::shared_ptr<Brio::TMenuIntereface> Create(Brio::GamesBase&) override
    {
        return boost::make_shared<ProbedHud>(mLog, mNote);
    }

private:
    BrioTest::GameLog& mLog;
    Note mNote;
};

class LocationLevelParams : public BrioTest::CoreTest {
protected:
    LocationLevelParams()
    {
        Brio::SetMenuSpawner(std::make_shared<ProbedSpawner>(app.log, [this](const std::string& what) { Note(what); }));
        system->mMusic = std::make_shared<ProbedMusic>([this](const std::string& what) { Note(what); });
        // L builds at once, without its first cutscene.
        player->SetBool("CutsceneL_completed", true);
    }
    ~LocationLevelParams() override { Brio::SetMenuSpawner(app.spawner); }

    // "what observations traces" with the current record's numbers.
    void Note(const std::string& what)
    {
        const Brio::sLevelInfo* record = CurrentStatsRecord();
        notes.push_back(what + (record ? " " + std::to_string(record->iObservablesTotal) + " " +
                                             std::to_string(record->iTracesTotal)
                                       : " none"));
    }

    // The location entered and built on its first update, its record holding -1 and -1 before
    // the build; the notes of the build and the numbers at its end.
    template <class Location>
    std::vector<std::string> Build()
    {
        notes.clear();
        Brio::WidgetManager manager(nullptr);
        auto location = std::make_shared<ProbedLocation<Location>>([this](const std::string& what) { Note(what); });
        manager.AddWidget(location.get());
        Brio::sLevelInfo* record = StatsRecord(*location);
        EXPECT_TRUE(record);
        if (record) {
            record->iObservablesTotal = -1;
            record->iTracesTotal = -1;
        }
        notes.clear();
        location->UpdateTime(0.0f);
        EXPECT_TRUE(location->IsSceneReady());
        Note("end");
        manager.RemoveWidget(location.get());
        return notes;
    }

    std::vector<std::string> notes;
};

using testing::ElementsAre;

TEST_F(LocationLevelParams, EachLocationSetsItsMusicAndNumbersAtTheirOwnStepsOfTheBuild)
{
    // G switches its music, then sets its numbers, before its clear; the others clear first and
    // switch the music, then set the numbers, once the scene is ready and the HUD built.
    EXPECT_THAT(Build<Brio::TLocationG>(), ElementsAre("music TLocationG -1 -1", "clear 2 1", "hud 2 1", "end 2 1"))
        << "G";
    EXPECT_THAT(Build<Brio::TLocationH>(),
                ElementsAre("clear -1 -1", "hud -1 -1", "music TLocationH -1 -1", "end 2 1"))
        << "H";
    EXPECT_THAT(Build<Brio::TLocationI>(),
                ElementsAre("clear -1 -1", "hud -1 -1", "music TLocationI -1 -1", "end 1 1"))
        << "I";
    EXPECT_THAT(Build<Brio::TLocationJ>(),
                ElementsAre("clear -1 -1", "hud -1 -1", "music TLocationJ -1 -1", "end 7 1"))
        << "J";
    EXPECT_THAT(Build<Brio::TLocationL>(),
                ElementsAre("clear -1 -1", "hud -1 -1", "music TLocationL -1 -1", "end 0 0"))
        << "L";
}

} // namespace
