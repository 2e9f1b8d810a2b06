/*
 * Builds the game's trophies from a fixed table and puts the missing ones into a player profile.
 * For each id the profile lacks, TrophyTable asks the row's factory for a trophy, giving it the
 * points from the application and the thresholds read from a scene file, then fills in texts, icon
 * and id before handing it over. Values that are missing or out of range are replaced by defaults,
 * so a bad file does not stop the table. RebuildUnfinishedTrophies first removes what was not
 * earned and then runs the same path to create it anew.
 */
#include "game/trophies/TrophyTable.h"

#include "framework/profiles/PlayerProfile.h"
#include "framework/scene/Scene.h"
#include "game/core/GameServices.h"
#include "game/trophies/Trophies.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace Brio {

namespace {

using TrophyPtr = std::shared_ptr<TrophyBase>;

// Returned by the application for a property its points table lacks.
constexpr int kMissingPoints = -66;

void ReportTrophyTable(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

// The thresholds file as scene variables; none when it cannot be read.
class TrophyThresholds {
public:
    TrophyThresholds() : mScene(Scene::Create())
    {
        if (mScene->LoadFile(kTrophyThresholdsFile))
            return;
        // Read while the failed scene is still held, because the scene is replaced below.
        const std::string& why = mScene->GetLoadMessage();
        ReportTrophyTable(std::string("Trophy thresholds \"") + kTrophyThresholdsFile + "\": " +
                          (why.empty() ? std::string("no scene read") : why) + "; every threshold takes its default");
        // A fresh scene drops whatever the failed load may have left, so the lookups find no
        // half-read values.
        mScene = Scene::Create();
    }

    // A count of at least 1.
    int Count(const char* name, int def) const
    {
        // A value the file sets to 0 or less is refused with a message and the default returned; 1
        // is the smallest count accepted. A variable that is not found passes without a message.
        int value = def;
        if (!mScene->QueryVarInt(name, value, def) || value >= 1)
            return value;
        Refuse(name, "a count of 1 or more", std::to_string(def));
        return def;
    }

    // Seconds, at least 0; beyond the float range the largest float.
    float Seconds(const char* name, float def) const
    {
        float value = def;
        if (!mScene->QueryVarFloat(name, value, def))
            return value;
        // NaN fails this comparison and is refused like a negative time. Infinity passes it and is
        // cut to FLT_MAX, so the result is finite as long as the default is.
        if (value >= 0.0f)
            return std::fmin(value, FLT_MAX);
        // Room enough for %g, which writes 120 as "120" and FLT_MAX as "3.40282e+38".
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "%g", static_cast<double>(def));
        Refuse(name, "a time of 0 or more", fallback);
        return def;
    }

private:
    void Refuse(const char* name, const char* wanted, const std::string& def) const
    {
        // The message quotes the variable's text as the scene holds it, so the reader sees what
        // was written and not the converted number.
        const sVar* var = mScene->FindVar(name);
        ReportTrophyTable(std::string("Trophy thresholds \"") + kTrophyThresholdsFile + "\": " + name + " is \"" +
                          (var ? var->mValue : std::string()) + "\", not " + wanted + "; the default " + def +
                          " is taken");
    }

    boost::shared_ptr<Scene> mScene;
};

// Two fallbacks differ on purpose of the caller's contract: without an application the trophy is
// worth 1 point, while a property the application lacks gives 0 and a message. A property whose
// real value equals kMissingPoints would be taken for a missing one.
int TrophyPoints(const char* property)
{
    IGameApp* app = GetGameApp();
    if (app == nullptr)
        return 1;
    const int points = app->GetIntProperty(property);
    if (points != kMissingPoints)
        return points;
    ReportTrophyTable(std::string("The points table has no \"") + property + "\": the trophy gives 0 points");
    return 0;
}

// One line of the table: the text ids, the points property, the icon id and the factory. The
// factory is a plain function pointer, so the lambdas cannot capture and get all they need as
// arguments. It is called only when the trophy has to be made.
struct TrophyRow {
    const char* name;
    const char* points;
    const char* description;
    const char* icon;
    TrophyPtr (*make)(const TrophyThresholds& t, int points, const char* name);
};

// The table, in id order.
const TrophyRow kTrophyRows[kTrophyCount] = {
    {"TROPHIES_ARCH1", "JUNIOR_ARCH_TROPHY", "TROPHIES_ARCH1_INFO", "IMAGE_TROP_ARCH1",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         // The same class serves three rows that differ in their threshold. The row's position is
         // the trophy's id, which is saved with the trophy, so a row inserted or moved here would
         // make saved ids point to other rows.
         return std::make_shared<ArchTrophy>(points, name, t.Count("TROPHIES_ARCH1", 7));
     }},
    {"TROPHIES_ARCH2", "EXPERIENCED_ARCH_TROPHY", "TROPHIES_ARCH2_INFO", "IMAGE_TROP_ARCH2",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<ArchTrophy>(points, name, t.Count("TROPHIES_ARCH2", 14));
     }},
    {"TROPHIES_ARCH3", "MASTER_ARCH_TROPHY", "TROPHIES_ARCH3_INFO", "IMAGE_TROP_ARCH3",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<ArchTrophy>(points, name, t.Count("TROPHIES_ARCH3", 30));
     }},
    {"TROPHIES_TRAP", "TRAP_MASTER_TROPHY", "TROPHIES_TRAP_INFO", "IMAGE_TROP_TRAP",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<AAFATrophy>(points, name, t.Count("TROPHIES_TRAP", 2), "TrapMiniGame");
     }},
    {"TROPHIES_SLIDERS", "SLIDERS_MASTER_TROPHY", "TROPHIES_SLIDERS_INFO", "IMAGE_TROP_SLIDERS",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<SlidersTrophy>(points, name, t.Count("TROPHIES_SLIDERS", 3));
     }},
    {"TROPHIES_LABIRYNTH", "LABIRYNTH_MASTER_TROPHY", "TROPHIES_LAB_INFO", "IMAGE_TROP_LABIRYNTH",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         // Each of the three variables falls back by itself, so a file may set the time and leave
         // both counts at 2. C++ does not fix the order in which arguments are evaluated, so
         // messages about several bad values may come in any order.
         return std::make_shared<EMUTTrophy>(points, name, t.Seconds("TROPHIES_LABIRYNTH_TIME", 120.0f),
                                             t.Count("TROPHIES_LABIRYNTH_COUNT", 2),
                                             t.Count("TROPHIES_LABIRYNTH_OCCURS", 2), "TLabirynth");
     }},
    {"TROPHIES_TUBE", "TUBE_DRAFTING_MASTER_TROPHY", "TROPHIES_TUBE_INFO", "IMAGE_TROP_TUBE",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         // The default is the largest float, the same value Seconds cuts to, so no finite time
         // lies above it unless the file sets a lower limit.
         return std::make_shared<EMUTTrophy>(points, name, t.Seconds("TROPHIES_TUBE_TIME", FLT_MAX),
                                             t.Count("TROPHIES_TUBE_COUNT", 1), t.Count("TROPHIES_TUBE_OCCURS", 3),
                                             "TRotateGame");
     }},
    {"TROPHIES_RIDDLE", "RIDDLE_MASTER_TROPHY", "TROPHIES_RIDDLE_INFO", "IMAGE_TROP_RIDDLE",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<ELUTTrophy>(points, name, t.Seconds("TROPHIES_RIDDLE_TIME", 80.0f),
                                             t.Count("TROPHIES_RIDDLE_COUNT", 12),
                                             t.Count("TROPHIES_RIDDLE_OCCURS", 12), "TRiddleGame");
     }},
    {"TROPHIES_SOUNDS", "SOUNDS_MASTER_TROPHY", "TROPHIES_SOUNDS_INFO", "IMAGE_TROP_SOUNDS",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<NoMistakeTrophy>(points, name, t.Count("TROPHIES_SOUNDS", 11), "TH1OrderGame");
     }},
    {"TROPHIES_CRYS", "CRYSTAL_CANNOISSEUR_TROPHY", "TROPHIES_CRYS_INFO", "IMAGE_TROP_CRYST",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<NoMistakeTrophy>(points, name, t.Count("TROPHIES_CRYS", 3), "TMemoBoard");
     }},
    {"TROPHIES_FISH", "FISH_EXPERT_TROPHY", "TROPHIES_FISH_INFO", "IMAGE_TROP_FISH",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<FishTrophy>(points, name, t.Count("TROPHIES_FISH", 8),
                                             t.Count("TROPHIES_FISH_OCCURS", 16));
     }},
    {"TROPHIES_WHEEL", "WHEEL_MASTER_TROPHY", "TROPHIES_WHEEL_INFO", "IMAGE_TROP_WHEEL",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<AMUTTrophy>(points, name, t.Seconds("TROPHIES_WHEEL_TIME", 300.0f),
                                             t.Count("TROPHIES_WHEEL_COUNT", 1), "TMinigameWheels2D");
     }},
    {"TROPHIES_HUNTER1", "JUNIOR_TREASURE_HUNTER_TROPHY", "TROPHIES_HUNTER1_INFO", "IMAGE_TROP_HUNTER1",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         // Here the variable named like the trophy itself is a time in seconds; in the other rows
         // that use the bare name it is a count.
         return std::make_shared<HoUnderTimeTrophy>(points, name, t.Seconds("TROPHIES_HUNTER1", 60.0f));
     }},
    {"TROPHIES_HUNTER2", "MASTER_TREASURE_HUNTER_TROPHY", "TROPHIES_HUNTER2_INFO", "IMAGE_TROP_HUNTER2",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<AllHoUnderTimeTrophy>(points, name, t.Seconds("TROPHIES_HUNTER2_TIME", 300.0f),
                                                       t.Count("TROPHIES_HUNTER2_COUNT", 3));
     }},
    {"TROPHIES_MAYA1", "MAYA_JUNIOR_TROPHY", "TROPHIES_MAYA1_INFO", "IMAGE_TROP_MAYA1",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         // This row and the next share a class and differ in the count, 10 against 40 by default.
         return std::make_shared<MayaTrophy>(points, name, t.Count("TROPHIES_MAYA1", 10));
     }},
    {"TROPHIES_MAYA2", "MAYA_MASTER_TROPHY", "TROPHIES_MAYA2_INFO", "IMAGE_TROP_MAYA2",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<MayaTrophy>(points, name, t.Count("TROPHIES_MAYA2", 40));
     }},
    {"TROPHIES_EAGLE", "EAGLE_EYE_TROPHY", "TROPHIES_EAGLE_INFO", "IMAGE_TROP_EAGLE",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<TracesTrophy>(points, name, t.Count("TROPHIES_EAGLE", 4));
     }},
    {"TROPHIES_RUNNER", "RUNNER_TROPHY", "TROPHIES_RUNNER_INFO", "IMAGE_TROP_RUNNER",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         // Two rows use this class as well, by default with 120 seconds and a count of 2, then 300
         // seconds and a count of 5.
         return std::make_shared<SpeedTrophy>(points, name, t.Seconds("TROPHIES_RUNNER_TIME", 120.0f),
                                              t.Count("TROPHIES_RUNNER_COUNT", 2));
     }},
    {"TROPHIES_SPRINTER", "SPRINTER_TROPHY", "TROPHIES_SPRINTER_INFO", "IMAGE_TROP_SPRINTER",
     [](const TrophyThresholds& t, int points, const char* name) -> TrophyPtr {
         return std::make_shared<SpeedTrophy>(points, name, t.Seconds("TROPHIES_SPRINTER_TIME", 300.0f),
                                              t.Count("TROPHIES_SPRINTER_COUNT", 5));
     }},
};

} // namespace

void TrophyTable(const std::shared_ptr<PlayerProfile>& profile)
{
    if (!profile)
        return;
    // The file is read once per call, before the loop, even when the profile turns out to hold
    // every trophy. Changed thresholds reach newly made trophies only; those already in the
    // profile keep the values they were made or saved with.
    const TrophyThresholds thresholds;
    for (int id = 0; id < kTrophyCount; ++id) {
        // A trophy the profile holds stays; its row is not read again.
        if (profile->FindTrophy(id) != -1)
            continue;
        const TrophyRow& row = kTrophyRows[id];
        // The points are looked up only for a trophy being made, so a missing property is not
        // reported for one the profile already holds.
        const TrophyPtr trophy = row.make(thresholds, TrophyPoints(row.points), row.name);
        trophy->sDesc = row.description;
        trophy->sIcoName = row.icon;
        // Has to be set before the trophy is added: a new trophy starts with id 0 and would
        // otherwise be taken for the first row's.
        trophy->iID = id;
        profile->AddTrophyIfMissing(trophy);
    }
}

void RebuildUnfinishedTrophies(const std::shared_ptr<PlayerProfile>& profile)
{
    if (!profile)
        return;
    std::vector<std::shared_ptr<Trophy>>& trophies = profile->mTrophies;
    // Runs from the back, so an erase shifts only entries already visited and the kept ones stay
    // in order. The test lowers i before the body uses it: a size of 3 visits 2, 1, 0 and stops
    // without going below zero.
    for (std::size_t i = trophies.size(); i-- > 0;) {
        const auto* trophy = dynamic_cast<const TrophyBase*>(trophies[i].get());
        // Failed trophies go too, as bFinished stays false for them, and so does any entry that is
        // not a TrophyBase.
        if (trophy == nullptr || !trophy->bFinished)
            trophies.erase(trophies.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The erased trophies stop listening before the fresh ones join.
    profile->RewireStats();
    // The erased ids are now missing from the profile, so the table makes them again with zero
    // counts. A profile that earned 4 and then 2 ends up with 4, 2, 0, 1, 3, 5 and so on to 18.
    TrophyTable(profile);
}

} // namespace Brio
